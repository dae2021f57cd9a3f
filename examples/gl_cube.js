// A lit, textured cube turning in the GL window. Run with: ./run -r examples/gl_cube.js
// The texture is a Bitmap drawn by the script; Escape ends the program.

var TEXTURE_SIZE = 64;
var CHECKS = 8;
var texture;
var started;

// A checkerboard of two colours with a border, as a Bitmap.
function MakeTexture() {
    var colours = [];
    var cell = TEXTURE_SIZE / CHECKS;
    for (var y = 0; y < TEXTURE_SIZE; ++y) {
        for (var x = 0; x < TEXTURE_SIZE; ++x) {
            var edge = x < 2 || y < 2 || x >= TEXTURE_SIZE - 2 || y >= TEXTURE_SIZE - 2;
            var dark = (Math.floor(x / cell) + Math.floor(y / cell)) % 2 === 0;
            colours.push(edge ? Color(255, 255, 255) : dark ? Color(200, 60, 30) : Color(250, 200, 40));
        }
    }
    return new Bitmap(colours, TEXTURE_SIZE, TEXTURE_SIZE);
}

// Each face: its normal and its four corners, counter-clockwise seen from outside.
var FACES = [
    [[0, 0, 1], [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]]],
    [[0, 0, -1], [[1, -1, -1], [-1, -1, -1], [-1, 1, -1], [1, 1, -1]]],
    [[1, 0, 0], [[1, -1, 1], [1, -1, -1], [1, 1, -1], [1, 1, 1]]],
    [[-1, 0, 0], [[-1, -1, -1], [-1, -1, 1], [-1, 1, 1], [-1, 1, -1]]],
    [[0, 1, 0], [[-1, 1, 1], [1, 1, 1], [1, 1, -1], [-1, 1, -1]]],
    [[0, -1, 0], [[-1, -1, -1], [1, -1, -1], [1, -1, 1], [-1, -1, 1]]]
];
var CORNERS = [[0, 0], [1, 0], [1, 1], [0, 1]];

function DrawCube() {
    glBegin(GL.QUADS);
    for (var f = 0; f < FACES.length; ++f) {
        glNormal3(FACES[f][0]);
        for (var c = 0; c < 4; ++c) {
            glTexCoord2(CORNERS[c]);
            glVertex3(FACES[f][1][c]);
        }
    }
    glEnd();
}

function Setup() {
    glInit();
    glViewport(0, 0, GL.WIDTH, GL.HEIGHT);
    glMatrixMode(GL.PROJECTION);
    glLoadIdentity();
    gluPerspective(45, GL.WIDTH / GL.HEIGHT, 0.1, 100);
    glMatrixMode(GL.MODELVIEW);

    glEnable(GL.DEPTH_TEST);
    glEnable(GL.CULL_FACE);
    glShadeModel(GL.SMOOTH);

    glEnable(GL.LIGHTING);
    glEnable(GL.LIGHT0);
    glLightModel(GL.LIGHT_MODEL_AMBIENT, [0.25, 0.25, 0.3, 1]);
    glLight(GL.LIGHT0, GL.DIFFUSE, [1, 1, 0.95, 1]);
    glLight(GL.LIGHT0, GL.SPECULAR, [1, 1, 1, 1]);
    glMaterial(GL.FRONT, GL.AMBIENT_AND_DIFFUSE, [1, 1, 1, 1]);
    glMaterial(GL.FRONT, GL.SPECULAR, [0.6, 0.6, 0.6, 1]);
    glMaterial(GL.FRONT, GL.SHININESS, 40);

    texture = glGenTextures(1)[0];
    glBindTexture(GL.TEXTURE_2D, texture);
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MIN_FILTER, GL.LINEAR);
    glTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.LINEAR);
    glTexImage2D(0, GL.RGBA, 0, MakeTexture());
    glTexEnv(GL.TEXTURE_ENV, GL.TEXTURE_ENV_MODE, GL.MODULATE);
    glEnable(GL.TEXTURE_2D);

    started = MsecTime();
    SetFramerate(30);
}

function Loop() {
    var seconds = (MsecTime() - started) / 1000;
    glClearColor(0.08, 0.1, 0.16, 1);
    glClear(GL.COLOR_BUFFER_BIT | GL.DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // The light stays put while the cube turns.
    glLight(GL.LIGHT0, GL.POSITION, [3, 4, 5, 0]);
    gluLookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);
    glRotate(seconds * 50, 1, 0, 0);
    glRotate(seconds * 70, 0, 1, 0);
    glRotate(20, 0, 0, 1);
    DrawCube();
    glFlush();
}

function OnExit() {
    glDeleteTextures(texture);
    glShutdown();
}
