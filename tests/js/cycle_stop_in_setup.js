// Stop() in Setup() skips the frame loop; OnExit() still runs.
Include("check.js");
function Setup() { Stop(); }
function Loop() { Fail("no frame may run"); }
function OnExit() { Pass(); }
