// Joysticks on a machine without one: the functions do nothing and the constants say so.
Include("check.js");

function Setup() {
    CheckEqual(JOYSTICK_AVAILABLE.valueOf(), false);
    Check(JOYSTICK_AVAILABLE, "an object is true as a condition");
    CheckEqual(NUM_JOYSTICKS.valueOf(), 0);
    CheckEqual(JoystickPoll(0), undefined);
    CheckEqual(JoystickCalibrateName(0), undefined);
    JoystickCalibrate(5);
    JoystickLoadData("nope.dat");
    JoystickSaveData("no/such/dir/joy.dat");
    Pass();
}
