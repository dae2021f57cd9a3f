// The conversion families' edge cases, the queries, and buffers that the GL leaves unfilled.
// program: linux
Include("check.js");

function Zeros(n) {
    var list = [];
    for (var i = 0; i < n; ++i) list.push(0);
    return list;
}

function WithoutContext() {
    // No context: the GL writes nothing, and nothing reads as anything but zeros.
    CheckEqual(glGetString(GL.VENDOR), null, "no string without a context");
    CheckEqual(glReadPixels(0, 0, 3, 2), Zeros(6), "unread pixels");
    CheckEqual(glGetInteger(GL.VIEWPORT), Zeros(16), "unanswered query");
    CheckEqual(glGetBoolean(GL.DEPTH_TEST)[0], false, "booleans too");
    CheckEqual(glGetPolygonStipple(), Zeros(128), "no stipple");
    CheckEqual(glGetLight(GL.LIGHT0, GL.POSITION), [0, 0, 0, 0], "no light");
    CheckEqual(glGenTextures(3), [0, 0, 0], "no names");
    CheckEqual(glGetPixelMap(GL.PIXEL_MAP_R_TO_R), [], "no map");
    var image = glGetTexImage(GL.TEXTURE_2D, 0);
    CheckEqual([image.width, image.height], [0, 0], "no texture image");
}

function Families() {
    CheckThrows(function () { glVertex3([1, 2]); }, "Array must contain at least 3 values!");
    CheckThrows(function () { glTexCoord1([]); }, "Array must contain at least 1 values!");
    CheckThrows(function () { glMultMatrix(Zeros(15)); },
                "parameter must be an array of at least 16 numbers");
    CheckThrows(function () { glClipPlane(GL.CLIP_PLANE0, 5); },
                "parameter must be an array of at least 4 numbers");
    CheckThrows(function () { glPolygonStipple(Zeros(127)); },
                "parameter must be an array of at least 128 numbers");
    CheckThrows(function () { glCallLists(3); }, "Array expected");
    CheckThrows(function () { glPixelMap(GL.PIXEL_MAP_R_TO_R, 1); }, "Array expected");
    CheckThrows(function () { glBitmap(9, 2, 0, 0, 0, 0, 5); }, "Array expected");
    CheckThrows(function () { glBitmap(9, 2, 0, 0, 0, 0, [1, 2, 3]); },
                "Image array must have at least 4 entries");
    CheckThrows(function () { glBitmap(0, 2, 0, 0, 0, 0, [1, 2, 3]); },
                "width and height must be >=1");
    CheckThrows(function () { glBitmap(0x80000000, 2, 0, 0, 0, 0, []); },
                "width and height must be >=1");
    CheckThrows(function () { glGetPixelMap(0); }, "unkown pixel map: 0");
    CheckThrows(function () { glGetPixelMap(-1); }, "unkown pixel map: -1");
    CheckThrows(function () { glGenTextures(0); }, "Number of textures must be >=1");
    CheckThrows(function () { glTexImage2D(0, GL.RGBA, 0, {}); }, "parameter must be a bitmap");
    CheckThrows(function () { glDrawPixels(); }, "parameter must be a bitmap");
    CheckThrows(function () { glTexImage1D(0, GL.RGBA, 0); }, "parameter must be an bitmap");
    CheckThrows(function () { glGetTexImage(-1, 0); }, "GL state error 1280");
    glCallLists([]);
}

function Queries() {
    glViewport(1, 2, 300, 200);
    CheckEqual(glGetInteger(GL.VIEWPORT, "ignored").slice(0, 5), [1, 2, 300, 200, 0],
               "four values, then zeros");
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL.MODELVIEW);
    glLoadMatrix([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17]);
    CheckEqual(glGetFloat(GL.MODELVIEW_MATRIX),
               [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16], "column-major as given");
    glMultMatrix([2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1]);
    CheckEqual(glGetDouble(GL.MODELVIEW_MATRIX)[0], 2, "multiplied");
    glLoadIdentity();
    glEnable(GL.LIGHTING);
    CheckEqual(glGetBoolean(GL.LIGHTING), [true].concat(Zeros(15).map(Boolean)), "booleans");
    glDisable(GL.LIGHTING);

    glClipPlane(GL.CLIP_PLANE0, [1, 2, 3, 4, 5]);
    CheckEqual(glGetClipPlane(GL.CLIP_PLANE0), [1, 2, 3, 4], "the clip plane");
    glLight(GL.LIGHT0, GL.SPOT_DIRECTION, [0, 0, 1]);
    CheckEqual(glGetLight(GL.LIGHT0, GL.SPOT_DIRECTION), [0, 0, 1, 0], "a short vector");
    glLight(GL.LIGHT0, GL.SPOT_EXPONENT, 7);
    CheckEqual(glGetLight(GL.LIGHT0, GL.SPOT_EXPONENT)[0], 7, "a scalar");
    glMaterial(GL.FRONT, GL.DIFFUSE, [0.5, 0.25, 1, 1, 9]);
    CheckEqual(glGetMaterial(GL.FRONT, GL.DIFFUSE), [0.5, 0.25, 1, 1], "material");
    glLightModel(GL.LIGHT_MODEL_AMBIENT, [0.5]);
    CheckEqual(glGetFloat(GL.LIGHT_MODEL_AMBIENT).slice(0, 4), [0.5, 0, 0, 0], "vector form");
    glLightModel(GL.LIGHT_MODEL_TWO_SIDE, 1);
    CheckEqual(glGetBoolean(GL.LIGHT_MODEL_TWO_SIDE)[0], true, "scalar form");
    glFog(GL.FOG_COLOR, [1, 0.5]);
    CheckEqual(glGetFloat(GL.FOG_COLOR).slice(0, 4), [1, 0.5, 0, 0], "fog colour");
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_BORDER_COLOR, [1, 1, 1, 1]);
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_BORDER_COLOR, []);
    CheckEqual(glGetTexParameter(GL.TEXTURE_2D, GL.TEXTURE_BORDER_COLOR), [0, 0, 0, 0],
               "an empty array gives zeros");
    glTexEnv(GL.TEXTURE_ENV, GL.TEXTURE_ENV_COLOR, [0, 1, 0, 1]);
    CheckEqual(glGetTexEnv(GL.TEXTURE_ENV, GL.TEXTURE_ENV_COLOR), [0, 1, 0, 1], "env colour");
    glTexGen(GL.S, GL.OBJECT_PLANE, [1, 2, 3, 4]);
    CheckEqual(glGetTexGen(GL.S, GL.OBJECT_PLANE), [1, 2, 3, 4], "generation plane");

    glPolygonStipple(Zeros(128).map(function (z, i) { return i === 5 ? 0x1FF : 256; }));
    var stipple = glGetPolygonStipple();
    CheckEqual([stipple[0], stipple[5]], [0, 255], "only the low 8 bits");

    glPixelMap(GL.PIXEL_MAP_R_TO_R, [0, 0.5, 1]);
    CheckEqual(glGetPixelMap(GL.PIXEL_MAP_R_TO_R), [0, 0.5, 1], "a pixel map");
    glPixelMap(GL.PIXEL_MAP_R_TO_R + 0.7, [1]);
    CheckEqual(glGetPixelMap(GL.PIXEL_MAP_R_TO_R), [1], "the map number truncated");

    var names = glGenTextures(2);
    CheckEqual(names.length, 2, "two names");
    glBindTexture(GL.TEXTURE_2D, names[0]);
    glBindTexture(GL.TEXTURE_2D, names[1]);
    glBindTexture(GL.TEXTURE_2D, 0);
    glDeleteTextures(names);
    Check(!glIsTexture(names[0]) && !glIsTexture(names[1]), "both deleted");

    // A level without an image is a bitmap of no pixels.
    var empty = glGetTexImage(GL.TEXTURE_2D, 3);
    CheckEqual([empty.width, empty.height], [0, 0], "an empty level");

    CheckEqual(glRenderMode(GL.RENDER), 0, "render mode count");
    CheckEqual(glGetError(), GL.NO_ERROR, "no GL error");
}

function Setup() {
    WithoutContext();
    glInit();
    Families();
    Queries();
    glShutdown();
    WithoutContext();
    Pass();
}
