// Real rendering on the GL window, each result read back through glReadPixels.
// program: linux
Include("check.js");

function Rgba(r, g, b, a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
var BLACK = Rgba(0, 0, 0, 255), RED = Rgba(255, 0, 0, 255), GREEN = Rgba(0, 255, 0, 255);
var BLUE = Rgba(0, 0, 255, 255);

function Pixel(x, y) {
    var p = glReadPixels(x, y, 1, 1);
    CheckEqual(p.length, 1, "one pixel");
    return p[0];
}

// Window coordinates, the origin at the lower left.
function Flat() {
    glViewport(0, 0, GL.WIDTH, GL.HEIGHT);
    glMatrixMode(GL.PROJECTION);
    glLoadIdentity();
    glOrtho(0, GL.WIDTH, 0, GL.HEIGHT, -1, 1);
    glMatrixMode(GL.MODELVIEW);
    glLoadIdentity();
}

function Clear() {
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL.COLOR_BUFFER_BIT | GL.DEPTH_BUFFER_BIT);
}

function Triangle() {
    Clear();
    glColor3(1, 0, 0);
    glBegin(GL.TRIANGLES);
    glVertex2(100, 100);
    glVertex2([300, 100]);
    glVertex3(200, 300, 0);
    glEnd();
    CheckEqual(Pixel(200, 150), RED, "inside the triangle");
    CheckEqual(Pixel(50, 50), BLACK, "outside the triangle");
    CheckEqual(Pixel(290, 290), BLACK, "beside the apex");
}

function Quad(z, r, g, b) {
    glColor3([r, g, b]);
    glBegin(GL.QUADS);
    glVertex3(10, 10, z);
    glVertex3(110, 10, z);
    glVertex3(110, 110, z);
    glVertex3(10, 110, z);
    glEnd();
}

function DepthTest() {
    Check(glGetInteger(GL.DEPTH_BITS)[0] > 0, "the window has a depth buffer");
    glEnable(GL.DEPTH_TEST);
    Check(glIsEnabled(GL.DEPTH_TEST) === true, "depth test on");
    glDepthFunc(GL.LESS);
    Clear();
    Quad(0.5, 0, 1, 0); // near
    Quad(-0.5, 0, 0, 1); // farther: hidden
    CheckEqual(Pixel(60, 60), GREEN, "the nearer quad stays in front");
    glDepthFunc(GL.ALWAYS);
    Quad(-0.5, 0, 0, 1);
    CheckEqual(Pixel(60, 60), BLUE, "with ALWAYS the later quad wins");
    glDisable(GL.DEPTH_TEST);
    Check(glIsEnabled(GL.DEPTH_TEST) === false, "depth test off");
}

function DisplayList() {
    Clear();
    var list = glGenLists(1);
    Check(list > 0, "a list name");
    glNewList(list, GL.COMPILE);
    glColor3(0, 0, 1);
    glRect(200, 200, 260, 260);
    glEndList();
    CheckEqual(Pixel(230, 230), BLACK, "compiling draws nothing");
    Check(glIsList(list), "the list exists");
    glCallList(list);
    CheckEqual(Pixel(230, 230), BLUE, "the list draws");
    Clear();
    glListBase(1000); // not applied: each name is called as given
    glCallLists([list]);
    CheckEqual(Pixel(230, 230), BLUE, "glCallLists ignores the list base");
    glListBase(0);
    glDeleteLists(list, 1);
    Check(!glIsList(list), "the list is gone");
}

function Shape() {
    Clear();
    glPushMatrix();
    glTranslate(320, 240, 0);
    glScale(1, 1, 0.001); // flat enough for the depth range
    glColor3(0, 1, 0);
    glutSolidCube(100);
    glPopMatrix();
    CheckEqual(Pixel(320, 240), GREEN, "the cube covers the centre");
    CheckEqual(Pixel(400, 240), BLACK, "and no more than its size");

    Clear();
    glPushMatrix();
    glTranslate(320, 240, 0);
    glScale(100, 100, 0.001);
    glutSolidSphere(1, 16, 16);
    glutSolidTorus(0.2, 0.5, -3, 1e9);
    glutWireSphere(1, -1, -1);
    glutSolidCone(1, 1, 0x7fffffff, -0x80000000);
    glPopMatrix();
    CheckEqual(Pixel(320, 240), GREEN, "the sphere draws");
}

// The pixel of a Bitmap as the GL reads it back.
function BitmapPixel(bitmap, x, y) {
    return bitmap.GetPixel(x, y) | 0;
}

function Texture() {
    // Top row red, green; bottom row blue, white.
    var WHITE = Rgba(255, 255, 255, 255);
    var image = new Bitmap([RED, GREEN, BLUE, WHITE], 2, 2);
    var names = glGenTextures(1);
    CheckEqual(names.length, 1, "one texture name");
    glBindTexture(GL.TEXTURE_2D, names[0]);
    Check(glIsTexture(names[0]), "the name is a texture once bound");
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.NEAREST);
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST);
    glTexImage2D(0, GL.RGBA, 0, image);
    CheckEqual(glGetTexLevelParameter(GL.TEXTURE_2D, 0, GL.TEXTURE_WIDTH), [2], "texture width");
    CheckEqual(glGetTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER)[0], GL.NEAREST);

    Clear();
    glEnable(GL.TEXTURE_2D);
    glTexEnv(GL.TEXTURE_ENV, GL.TEXTURE_ENV_MODE, GL.REPLACE);
    glBegin(GL.QUADS);
    glTexCoord2(0, 0); glVertex2(0, 0);
    glTexCoord2(1, 0); glVertex2(200, 0);
    glTexCoord2(1, 1); glVertex2(200, 200);
    glTexCoord2([0, 1]); glVertex2(0, 200);
    glEnd();
    glDisable(GL.TEXTURE_2D);
    // The bitmap's top row is the texture's t = 0 row: the bottom of the quad.
    CheckEqual(Pixel(50, 50), RED, "lower left");
    CheckEqual(Pixel(150, 50), GREEN, "lower right");
    CheckEqual(Pixel(50, 150), BLUE, "upper left");
    CheckEqual(Pixel(150, 150), WHITE, "upper right");
    CheckEqual(Pixel(50, 50), Color(255, 0, 0) | 0, "packed like Color");

    var back = glGetTexImage(GL.TEXTURE_2D, 0);
    CheckEqual([back.width, back.height], [2, 2], "the texture's size");
    CheckEqual([BitmapPixel(back, 0, 0), BitmapPixel(back, 1, 0), BitmapPixel(back, 0, 1),
                BitmapPixel(back, 1, 1)], [RED, GREEN, BLUE, WHITE], "read back unflipped");
    glDeleteTextures(names[0]);
    Check(!glIsTexture(names[0]), "deleted");

    // A column becomes a 1D texture, read from the top.
    var column = new Bitmap([RED, GREEN, BLUE, WHITE, RED, GREEN, BLUE, WHITE], 1, 8);
    CheckThrows(function () { glTexImage1D(0, GL.RGBA, 0, image); },
                "one dimension of the bitmap must be 1");
    glTexImage1D(0, GL.RGBA, 0, column);
    var row = glGetTexImage(GL.TEXTURE_1D, 0);
    CheckEqual([row.width, row.height], [8, 1], "the 1D texture");
    CheckEqual(BitmapPixel(row, 2, 0), BLUE, "third texel");

    // The bitmap's top row is drawn at the raster position, rows going up.
    Clear();
    glRasterPos2(300, 300);
    glDrawPixels(image);
    CheckEqual(glReadPixels(300, 300, 2, 2), [RED, GREEN, BLUE, WHITE], "drawn pixels");
}

function Setup() {
    glInit();
    Flat();
    Triangle();
    DepthTest();
    DisplayList();
    Shape();
    Texture();
    CheckEqual(glGetError(), GL.NO_ERROR, "no GL error on the way");
    glFlush();
    Pass();
}
