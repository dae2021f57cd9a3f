// A script that never calls glInit loads no GL driver, even when it calls GL functions.
// program: linux
Include("check.js");

function DriverLoaded() {
    var maps = new File("/proc/self/maps", FILE.READ);
    var found = false;
    for (var line = maps.ReadLine(); line !== null; line = maps.ReadLine())
        if (/_dri\.so|libGLX_mesa|libEGL_mesa/.test(line)) found = true;
    maps.Close();
    return found;
}

function Setup() {
    Check(!DriverLoaded(), "no driver at the start");
    glClear(GL.COLOR_BUFFER_BIT);
    CheckEqual(glGetString(GL.VERSION), null, "no context");
    glutSolidCube(1); // nothing to draw into
    Check(!DriverLoaded(), "calls without a window load no driver");
    glInit();
    Check(DriverLoaded(), "glInit loads the driver");
    Pass();
}
