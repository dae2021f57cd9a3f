// Every GL function that takes a count or a range, with -1, 0, 2^31 - 1 and the limits where the
// binding stops before the GL does: each gives the GL's own answer (read back with glGetError)
// or "Out of memory" before the GL tries, and resident memory stays within what was granted.
// Names that drivers end the program on in a state query answer as an unknown name does.
// program: linux
Include("check.js");

var MAX = 0x7fffffff;

function NoError(what) {
    CheckEqual(glGetError(), GL.NO_ERROR, what);
}

// [what, call, the error the GL sets or the message thrown, the result]; GL exists from Setup().
function Cases() {
    var CASES = [
        ["glGenLists(-1)", function () { return glGenLists(-1); }, GL.INVALID_VALUE, 0],
        ["glGenLists(0)", function () { return glGenLists(0); }, GL.NO_ERROR, 0],
        ["glDeleteLists(1, -1)", function () { glDeleteLists(1, -1); }, GL.INVALID_VALUE],
        ["glDeleteLists(1, 0)", function () { glDeleteLists(1, 0); }, GL.NO_ERROR],
        ["glDeleteLists(1, 2^31 - 1)", function () { glDeleteLists(1, MAX); }, GL.NO_ERROR],
        ["glDeleteLists(2^32 - 1, 2^31 - 1)", function () { glDeleteLists(-1, MAX); }, GL.NO_ERROR],
        ["glNewList(0)", function () { glNewList(0, GL.COMPILE); }, GL.INVALID_VALUE],
        ["glViewport(-1)", function () { glViewport(0, 0, -1, 1); }, GL.INVALID_VALUE],
        ["glScissor(-1)", function () { glScissor(0, 0, 1, -1); }, GL.INVALID_VALUE],
        ["glCopyPixels(-1)", function () { glCopyPixels(0, 0, -1, 1, GL.COLOR); }, GL.INVALID_VALUE],
        ["glReadPixels(0 x 0)", function () { return glReadPixels(0, 0, 0, 0).length; }, GL.NO_ERROR, 0],
        ["glReadPixels(-1 x 1)", function () { return glReadPixels(0, 0, -1, 1); }, "Out of memory"],
        ["glReadPixels(2^31 - 1 x 1)", function () { return glReadPixels(0, 0, MAX, 1); }, "Out of memory"],
        // One row more than the interpreter's longest array, and the largest the binding would read.
        ["glReadPixels(8193 x 8192)", function () { return glReadPixels(0, 0, 8193, 8192); }, "Out of memory"],
        ["glReadPixels(16384 x 16384)", function () { return glReadPixels(0, 0, 16384, 16384); }, "Out of memory"],
        ["glGenTextures(-1)", function () { return glGenTextures(-1); }, "Number of textures must be >=1"],
        ["glGenTextures(2^24)", function () { return glGenTextures(1 << 24); }, "Out of memory"],
        ["glGenTextures(2^31 - 1)", function () { return glGenTextures(MAX); }, "Out of memory"],
        ["glGenLists(2^23)", function () { return glGenLists(1 << 23); }, "Out of memory"],
        ["glGenLists(2^31 - 1)", function () { return glGenLists(MAX); }, "Out of memory"],
        ["glPixelMap(too long)", function () {
            var values = [];
            for (var i = 0; i <= glGetInteger(GL.MAX_PIXEL_MAP_TABLE)[0]; i++) values.push(1);
            glPixelMap(GL.PIXEL_MAP_R_TO_R, values);
        }, GL.INVALID_VALUE],
        ["glBitmap(2^31 - 1 x 1)", function () { glBitmap(MAX, 1, 0, 0, 0, 0, [255]); },
         "Image array must have at least 268435456 entries"],
        ["glBitmap(1 x 2^31 - 1)", function () { glBitmap(1, MAX, 0, 0, 0, 0, [255]); },
         "Image array must have at least 2147483647 entries"],
        ["glBitmap(-1 x 1)", function () { glBitmap(-1, 1, 0, 0, 0, 0, [255]); },
         "width and height must be >=1"],
        ["glLineStipple(-1)", function () { glLineStipple(-1, 0xffff); }, GL.NO_ERROR],
        ["glLineStipple(2^31 - 1)", function () { glLineStipple(MAX, 0xffff); }, GL.NO_ERROR],
        ["glPixelStore(PACK_ALIGNMENT, -1)", function () { glPixelStore(GL.PACK_ALIGNMENT, -1); },
         GL.INVALID_VALUE],
        ["glPixelStore(PACK_ROW_LENGTH, -1)", function () { glPixelStore(GL.PACK_ROW_LENGTH, -1); },
         GL.INVALID_VALUE],
        ["glGetTexImage(level -1)", function () { glGetTexImage(GL.TEXTURE_2D, -1); },
         "GL state error " + 0x501],
        ["glGetTexImage(level 2^31 - 1)", function () { glGetTexImage(GL.TEXTURE_2D, MAX); },
         "GL state error " + 0x501],
        ["glDeleteTextures([-1, 0, 2^31 - 1])", function () { glDeleteTextures([-1, 0, MAX]); },
         GL.NO_ERROR],
        ["glCallLists([-1, 1, 2^31 - 1])", function () { glCallLists([-1, 1, MAX]); }, GL.NO_ERROR],
        ["glutSolidSphere(1, -1, 2^31 - 1)", function () { glutSolidSphere(1, -1, MAX); },
         GL.NO_ERROR],
        ["glutWireTorus(1, 2, 2^31 - 1, 2^31 - 1)", function () { glutWireTorus(1, 2, MAX, MAX); },
         GL.NO_ERROR],
    ];
    CASES.forEach(function (c) {
        var what = c[0], expected = c[2];
        if (typeof expected === "string") {
            CheckThrows(c[1], expected, what);
            NoError(what + " reached the GL");
        } else {
            var result = c[1]();
            CheckEqual(glGetError(), expected, what);
            if (c.length > 3) CheckEqual(result, c[3], what);
        }
    });
}

function Lists() {
    // A range that the GL grants is granted here too, and deleting it deletes every list of it.
    var first = glGenLists(131072);
    NoError("glGenLists(131072)");
    Check(first > 0, "a range of 131072 lists");
    [0, 65536, 70000, 131071].forEach(function (k) {
        glNewList(first + k, GL.COMPILE);
        glEndList();
        Check(glIsList(first + k), "list " + k);
    });
    glDeleteLists(first + 65536, -1);
    CheckEqual(glGetError(), GL.INVALID_VALUE, "a negative range");
    Check(glIsList(first + 70000), "a negative range deletes nothing");
    glDeleteLists(first, 131072);
    NoError("glDeleteLists(first, 131072)");
    [0, 65536, 70000, 131071].forEach(function (k) {
        Check(!glIsList(first + k), "list " + k + " deleted");
    });

    // Lists made by name alone, far apart, and a range that reaches over them.
    [5, 1000000, 0xfffffff0].forEach(function (name) {
        glNewList(name, GL.COMPILE);
        glEndList();
    });
    glDeleteLists(6, MAX);
    Check(glIsList(5), "a list before the range");
    Check(!glIsList(1000000), "a list inside the range");
    Check(glIsList(0xfffffff0), "a list after the range");
    glDeleteLists(0, -1);
    CheckEqual(glGetError(), GL.INVALID_VALUE);
    glDeleteLists(0xfffffff0, 16);
    glDeleteLists(5, 1);
    Check(!glIsList(5) && !glIsList(0xfffffff0), "both deleted");
    var granted = glGenLists(70000);
    NoError("glGenLists(70000)");
    Check(granted > 0, "70000 lists");
    glDeleteLists(granted, 70000);
}

function UnsafeStateNames() {
    // Every name up to 0x1FFFF in each state query: the driver answers or refuses each of them,
    // and none ends the program.
    var queries = [glGetInteger, glGetFloat, glGetDouble, glGetBoolean];
    for (var name = 0; name < 0x20000; name++) {
        for (var q = 0; q < queries.length; q++) queries[q](name);
        while (glGetError() !== GL.NO_ERROR) {}
    }
    [0x9599, 0x959A].forEach(function (name) {
        [glGetInteger, glGetFloat, glGetDouble, glGetBoolean].forEach(function (query, i) {
            var values = query(name);
            CheckEqual(values.length, 16);
            CheckEqual(values.filter(function (v) { return v; }).length, 0, "nothing written");
            CheckEqual(glGetError(), GL.INVALID_ENUM, "query " + i + " of " + name);
        });
    });
    // A known name still answers.
    glViewport(1, 2, 30, 40);
    CheckEqual(glGetInteger(GL.VIEWPORT).slice(0, 4), [1, 2, 30, 40]);
    NoError("the viewport");
}

function Setup() {
    glInit();
    while (glGetError() !== GL.NO_ERROR) {}
    var before = ResidentKiB();
    Cases();
    Lists();
    var grown = (ResidentKiB() - before) / 1024;
    Check(grown < 256, "resident memory grew by " + grown + " MiB");
    UnsafeStateNames();
    glShutdown();
    Pass();
}
