// Every GL function with its declared length, and the GL constants object, on a 320-wide screen.
// program: linux
// flags: -w 320
Include("check.js");

var LENGTHS = {
    glInit: 0, glShutdown: 0, glFlush: 0, glFinish: 0,
    glEnd: 0, glEndList: 0, glLoadIdentity: 0, glPopAttrib: 0, glPopClientAttrib: 0,
    glPopMatrix: 0, glPushMatrix: 0, glutSolidDodecahedron: 0, glutSolidIcosahedron: 0,
    glutSolidOctahedron: 0, glutSolidTetrahedron: 0, glutWireDodecahedron: 0,
    glutWireIcosahedron: 0, glutWireOctahedron: 0, glutWireTetrahedron: 0,
    glBegin: 1, glCallList: 1, glClear: 1, glClearDepth: 1, glClearIndex: 1, glClearStencil: 1,
    glCullFace: 1, glDepthFunc: 1, glDepthMask: 1, glDisable: 1, glDisableClientState: 1,
    glDrawBuffer: 1, glEdgeFlag: 1, glEnable: 1, glEnableClientState: 1, glFrontFace: 1,
    glIndex: 1, glIndexMask: 1, glLineWidth: 1, glListBase: 1, glLogicOp: 1, glMatrixMode: 1,
    glPointSize: 1, glPushAttrib: 1, glPushClientAttrib: 1, glReadBuffer: 1, glShadeModel: 1,
    glStencilMask: 1, glutSolidCube: 1, glutWireCube: 1,
    glAccum: 2, glAlphaFunc: 2, glBindTexture: 2, glBlendFunc: 2, glColorMaterial: 2,
    glDeleteLists: 2, glDepthRange: 2, glHint: 2, glLineStipple: 2, glNewList: 2,
    glPixelStore: 2, glPixelTransfer: 2, glPixelZoom: 2, glPolygonMode: 2, glPolygonOffset: 2,
    glScale: 3, glStencilFunc: 3, glStencilOp: 3, glTranslate: 3, glutSolidSphere: 3,
    glutWireSphere: 3, glClearAccum: 4, glClearColor: 4, glColorMask: 4, glRect: 4,
    glRotate: 4, glScissor: 4, gluOrtho2D: 4, gluPerspective: 4, glutSolidCone: 4,
    glutSolidTorus: 4, glutWireCone: 4, glutWireTorus: 4, glViewport: 4, glCopyPixels: 5,
    glFrustum: 6, glOrtho: 6, gluLookAt: 9,
    glGetError: 0, glRenderMode: 1, glGenLists: 1, glIsEnabled: 1, glIsList: 1,
    glIsTexture: 1, glGetString: 1,
    glVertex2: 2, glVertex3: 3, glVertex4: 4, glColor3: 3, glColor4: 4, glTexCoord1: 1,
    glTexCoord2: 2, glTexCoord3: 3, glTexCoord4: 4, glRasterPos2: 2, glRasterPos3: 3,
    glRasterPos4: 4, glNormal3: 3,
    glTexParameter: 3, glTexEnv: 3, glTexGen: 3, glLight: 3, glMaterial: 3, glFog: 2,
    glLightModel: 3,
    glClipPlane: 2, glMultMatrix: 1, glLoadMatrix: 1, glPolygonStipple: 1,
    glCallLists: 1, glPixelMap: 2, glDeleteTextures: 1,
    glGetInteger: 2, glGetFloat: 2, glGetDouble: 2, glGetBoolean: 2, glGetClipPlane: 2,
    glGetLight: 2, glGetMaterial: 2, glGetTexParameter: 2, glGetTexEnv: 2, glGetTexGen: 2,
    glGetTexLevelParameter: 3, glGetPolygonStipple: 0, glGetPixelMap: 1, glGenTextures: 1,
    glTexImage2D: 4, glTexImage1D: 3, glDrawPixels: 1, glReadPixels: 4, glGetTexImage: 2,
    glBitmap: 7
};

function Functions() {
    var count = 0;
    for (var name in LENGTHS) {
        ++count;
        CheckEqual(typeof global[name], "function", name);
        CheckEqual(global[name].length, LENGTHS[name], name + ".length");
        var d = Object.getOwnPropertyDescriptor(global, name);
        Check(d.writable && d.enumerable && d.configurable, name + " is a plain global");
    }
    CheckEqual(count, 141, "functions in the table");
    var found = 0;
    for (var g in global)
        if (/^glu?t?[A-Z]/.test(g) && typeof global[g] === "function") ++found;
    CheckEqual(found, 141, "GL functions defined");
}

function Constants() {
    var names = Object.keys(GL);
    CheckEqual(names.length, 1511 + 2, "enumerants and the window size");
    CheckEqual(GL.WIDTH, 640, "the window is 640 wide on a 320 screen");
    CheckEqual(GL.HEIGHT, 480);
    for (var i = 0; i < names.length; ++i) {
        var v = GL[names[i]];
        Check(typeof v === "number" && v >= 0 && v === Math.floor(v), names[i] + " = " + v);
    }
    var values = {
        "2D": 1536, "3_BYTES": 5128, ALL_ATTRIB_BITS: 4294967295,
        ALL_CLIENT_ATTRIB_BITS: 4294967295, TEXCOORD4_BIT_PGI: 2147483648, ZERO: 0, NONE: 0,
        FALSE: 0, NO_ERROR: 0, POINTS: 0, TEXTURE_2D: 3553, RGBA: 6408, UNSIGNED_BYTE: 5121,
        LIGHT0: 16384, COLOR_BUFFER_BIT: 16384, "1PASS_EXT": 32929, "1PASS_SGIS": 32929,
        BGRA: 32993, BGRA_EXT: 32993, TEXTURE0_ARB: 33984, MULTISAMPLE_ARB: 32925,
        UNPACK_ALIGNMENT: 3317, PACK_ALIGNMENT: 3333
    };
    for (var n in values) CheckEqual(GL[n], values[n], "GL." + n);
    CheckEqual(GL.TEXTURE0, undefined, "no core names from 1.3 on");
    CheckEqual(GL.MULTISAMPLE, undefined);
    GL.TEXTURE_2D = 1; // a script's own change, which the binding never reads
    CheckEqual(GL.TEXTURE_2D, 1);
}

function Window() {
    glInit();
    CheckEqual(glGetInteger(GL.VIEWPORT), [0, 0, 640, 480, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
               "the GL window is 640 x 480 with 16 entries");
    glPushAttrib(0xFFFFFFFF);
    CheckEqual(glGetInteger(GL.ATTRIB_STACK_DEPTH)[0], 1, "all 32 bits pushed");
    CheckEqual(glGetError(), 0, "a valid mask");
    glPopAttrib();
    glInit(); // a second window takes the drawing
    glClearColor(0, 0, 1, 1);
    glClear(GL.COLOR_BUFFER_BIT);
    CheckEqual(glReadPixels(5, 5, 1, 1)[0], (255 << 24) | 255, "drawn in the second window");
    glFlush();
    glShutdown();
    glFlush(); // no window to swap: harmless
    CheckEqual(glGetString(GL.VENDOR), null, "no context after glShutdown");
    glInit(); // the window library starts again, the shape library goes on
    Check(typeof glGetString(GL.VERSION) === "string", "a new context");
    glClearColor(0, 0, 0, 1);
    glClear(GL.COLOR_BUFFER_BIT);
    glColor3(1, 0, 0);
    glutSolidCube(1);
    CheckEqual(glReadPixels(320, 240, 1, 1)[0], (255 << 24) | (255 << 16), "a shape drawn");
    glShutdown();
}

function Setup() {
    Functions();
    Constants();
    Window();
    glEnd = 5; // a script may replace a function for its run
    CheckEqual(glEnd, 5);
    Pass();
}
