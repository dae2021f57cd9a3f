// The 3dfx functions over the simulated driver: what reaches it, with which arguments and vertex
// offsets; queries, fog tables, state snapshots and textures from 3DF files and ZIP entries.
// program: dos
// dist: GLIDE3X.DXE
// env: KAXO_GLIDE_JOURNAL=GLIDE.LOG
// fixture: 3df
// expect: ^>>> 3dfx cards detected: 1$
// expect: ^>>> GR_VENDOR: Kaxo stand-in$
// expect: ^>>> GR_NUM_TMU: 1$
// expect: ^>>> GR_MEMORY_FB: 4194304$
// expect: ^>>> \[GLIDE error\] grBufferSwap: no screen is open$
Include("check.js");

// The driver's calls since the last look, one line each.
var journal_seen = 0;
function Calls() {
    var lines = Read("GLIDE.LOG").split("\n");
    lines.pop();
    var fresh = lines.slice(journal_seen);
    journal_seen = lines.length;
    return fresh;
}

function CheckCalls(expected) {
    CheckEqual(Calls(), expected);
}

// The board count was asked at start-up, before any script code ran.
CheckEqual(Calls()[0], "grGet 0x0f 4");

CheckEqual(typeof FX_WIDTH, "object");
CheckEqual(FX_WIDTH * FX_HEIGHT, 307200);
Check(FX_WIDTH !== 640, "a Number object");

// Before a screen is open the driver knows only the number of boards.
CheckEqual(fxGetNumBoards(), 1);
CheckThrows(function () { fxGetFogTableEntries(); }, "Can't determine value.");
CheckThrows(function () { new FxState(); }, "Can't determine value.");
CheckThrows(function () { fxFogGenerateExp(0.5); }, "Can't determine value.");
CheckThrows(function () { fxGetZDepthMinMax(); }, "Can't determine values.");
Calls();

CheckThrows(function () { fxDrawPoint([1, 2]); }, "Vertex is undefined, use fxVertexLayout() first!");

fxInit();
var opening = Calls();
CheckEqual(opening.slice(0, 5), ["grGlideInit", "grSstSelect 0", "grSstWinOpen 0 7 0 0 0 2 1",
                                 "grErrorSetCallback", "grCoordinateSpace 0"]);

// Vertices: XY at byte 0, RGB at byte 8.
fxResetVertexLayout();
fxVertexLayout([GR_PARAM_XY, GR_PARAM_RGB]);
CheckEqual(fxGetVertexSize(), 5);
CheckCalls(["grReset 0x29", "grVertexLayout 0x01 0 1", "grVertexLayout 0x20 8 1"]);
fxDrawTriangle([10, 20, 1, 0.5, 0, 99], [30, 40, 0, 1, 0], [50.25, 60, 0, 0, 1]);
fxDrawLine([1, 2, 3, 4, 5], [6, 7, 8, 9, 10]);
fxDrawPoint([-1, -2, 0, 0, 0]);
fxAADrawTriangle([0, 0, 0, 0, 0], [1, 0, 0, 0, 0], [0, 1, 0, 0, 0], 1, 0, "yes");
CheckCalls(["grDrawTriangle [10 20 1 0.5 0] [30 40 0 1 0] [50.25 60 0 0 1]",
            "grDrawLine [1 2 3 4 5] [6 7 8 9 10]", "grDrawPoint [-1 -2 0 0 0]",
            "grAADrawTriangle [0 0 0 0 0] [1 0 0 0 0] [0 1 0 0 0] 1 0 1"]);
CheckThrows(function () { fxDrawTriangle([1, 2, 3, 4, 5], [1, 2, 3, 4], [1, 2, 3, 4, 5]); },
            "Parameter is no array of length >= 5");
CheckThrows(function () { fxDrawPoint("12345"); }, "Parameter is no array of length >= 5");
CheckEqual(Calls(), []);

fxDrawVertexArray(GR_TRIANGLES, []);
fxDrawVertexArray(GR_LINES, [[1, 2, 3, 4, 5], [6, 7, 8, 9, 10]]);
CheckCalls(["grDrawVertexArrayContiguous 6 0 80", "grDrawVertexArrayContiguous 2 2 80",
            "  vertex 0 [1 2 3 4 5]", "  vertex 1 [6 7 8 9 10]"]);
CheckThrows(function () { fxDrawVertexArray(GR_LINES, 5); }, "Vertex list parameter is no array.");
var endless = [];
endless.length = 2097152;
CheckThrows(function () { fxDrawVertexArray(GR_LINES, endless); }, "Out of memory");
CheckThrows(function () { fxDrawVertexArray(GR_LINES, [[1, 2, 3, 4, 5], [1]]); },
            "Parameter is no array of length >= 5");
Calls();

// A second layout continues behind the first; refused codes stop it where they stand.
fxVertexLayout([GR_PARAM_XY, GR_PARAM_A]);
CheckEqual(fxGetVertexSize(), 8);
CheckCalls(["grVertexLayout 0x01 20 1", "grVertexLayout 0x10 28 1"]);
fxResetVertexLayout();
CheckThrows(function () { fxVertexLayout([GR_PARAM_Z, GR_PARAM_XY]); },
            "GR_PARAM.XY must be first argument!");
CheckEqual(fxGetVertexSize(), 1);
CheckThrows(function () { fxVertexLayout([0x30]); }, "Parameter type not supported: 48");
CheckThrows(function () { fxVertexLayout(GR_PARAM_XY); }, "Array expected");
// A vertex holds at most 20 floats.
fxResetVertexLayout();
fxVertexLayout([GR_PARAM_XY, GR_PARAM_RGB, GR_PARAM_ST0, GR_PARAM_ST1, GR_PARAM_ST2, GR_PARAM_Z,
                GR_PARAM_W, GR_PARAM_Q, GR_PARAM_A]);
CheckEqual(fxGetVertexSize(), 15);
CheckThrows(function () { fxVertexLayout([GR_PARAM_RGB, GR_PARAM_RGB]); },
            "Vertex layout exceeds 20 floats");
CheckEqual(fxGetVertexSize(), 18);
Calls();

// Arguments converted and passed on.
fxBufferClear(0x11223344, 257, -1);
fxAlphaTestReferenceValue(300);
fxViewport(1.9, -2.7, 640, 480);
fxColorMask(0, "x");
fxTexCombine(GR_TMU0, 1.9, 2, 3, 4, 0, 1);
fxTexDetailControl(0, -1, 258, 0.5);
fxSplash(1.5, 2, 3, 4, 7);
fxConstantColorValue(FxColor(255, 128, 0));
fxFlush();
CheckCalls(["grBufferClear 0x11223344 1 4294967295", "grAlphaTestReferenceValue 44",
            "grViewport 1 -2 640 480", "grColorMask 0 1", "grTexCombine 0 1 2 3 4 0 1",
            "grTexDetailControl 0 -1 2 0.5", "grSplash 1.5 2 3 4 7",
            "grConstantColorValue 0xffff8000", "grFlush"]);
CheckEqual(fxTexCalcMemRequired(GR_LOD_LOG2_1, GR_LOD_LOG2_256, GR_ASPECT_LOG2_1x1,
                                GR_TEXFMT_RGB_565), 174762);
CheckEqual(fxTexMinAddress(0), 0);
CheckEqual(fxTexMaxAddress(0), 2097152 - 131072);

// Queries.
CheckEqual(fxGetNumTmu(), 1);
CheckEqual(fxGetBitsDepth(), 16);
CheckEqual(fxIsBusy(), 0);
var a = fxGetZDepthMinMax(), b = fxGetZDepthMinMax();
CheckEqual(a, [65535, 0]);
Check(a !== b, "a new array each time");
CheckEqual(fxGetWDepthMinMax(), [1, 65535]);

// Fog tables.
CheckEqual(fxGetFogTableEntries(), 64);
var w = fxFogTableIndexToW();
CheckEqual(w.length, 64);
CheckEqual(w[0], 1);
var linear = fxFogGenerateLinear(0, w[63]);
CheckEqual(linear.length, 64);
CheckEqual(linear[0], 0);
CheckEqual(linear[63], 255);
var exp = fxFogGenerateExp(0.001);
for (var i = 1; i < 64; i++) Check(exp[i] >= exp[i - 1], "fog grows with distance");
Calls();
var table = [256, 257];
for (var i = 2; i < 64; i++) table.push(i);
fxFogTable(table);
CheckEqual(Calls(), ["grGet 0x04 4", "grFogTable 0 1 " + table.slice(2).join(" ")]);
CheckThrows(function () { fxFogTable([1, 2]); }, "Parameter is no array of length >= 64");

// State snapshots, restored in any order.
fxCullMode(GR_CULL_NEGATIVE);
var first = new FxState();
fxCullMode(GR_CULL_POSITIVE);
fxDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
var second = FxState();
Calls();
first.Set();
second.Set();
first.Set();
CheckCalls(["grGlideSetState cull 1 depth 0 fog 0 constant 0xffff8000",
            "grGlideSetState cull 2 depth 2 fog 0 constant 0xffff8000",
            "grGlideSetState cull 1 depth 0 fog 0 constant 0xffff8000"]);
CheckThrows(function () { FxState.prototype.Set.call({}); });
CheckEqual(Calls(), []);

// Textures from 3DF files and ZIP entries.
function CheckTexture(t, name, large, small, aspect, format, table, size) {
    CheckEqual([t.filename, t.largeLod, t.smallLod, t.aspectRatio, t.format, t.tableType,
                t.textureSize, t.address, t.tmu],
               [name, large, small, aspect, format, table, size, 4294967295, -1]);
}
var rgb = new TexInfo("3df/rgb565.3df");
CheckTexture(rgb, "3df/rgb565.3df", 4, 0, 0, GR_TEXFMT_RGB_565, 4294967295, 682);
var zipped = new TexInfo("3df/textures.zip=rgb565.3df");
CheckTexture(zipped, "3df/textures.zip=rgb565.3df", 4, 0, 0, GR_TEXFMT_RGB_565, 4294967295, 682);
CheckEqual(rgb.MemRequired(GR_MIPMAPLEVELMASK_BOTH), 682);
CheckEqual(rgb.MemRequired(GR_MIPMAPLEVELMASK_EVEN), 546);
CheckThrows(function () { rgb.Source(GR_MIPMAPLEVELMASK_BOTH); }, "Texture not downloaded to TMU!");
Calls();
rgb.DownloadMipMap(GR_TMU0, 4096, GR_MIPMAPLEVELMASK_BOTH);
CheckEqual([rgb.address, rgb.tmu], [4096, 0]);
rgb.address = 5;
rgb.Source(GR_MIPMAPLEVELMASK_BOTH);
// The file's texels, most significant byte first, arrive as 16-bit words.
CheckCalls(["grTexDownloadMipMap 0 4096 3 0 4 0 10 1234 1235 1236 1237 1238 1239 123a 123b",
            "grTexSource 0 4096 3 0 4 0 10"]);
rgb.MarkUnused();
CheckEqual([rgb.address, rgb.tmu], [4294967295, -1]);
CheckThrows(function () { rgb.Source(3); }, "Texture not downloaded to TMU!");

var palette = new TexInfo("3df/textures.zip=p8.3df");
CheckTexture(palette, "3df/textures.zip=p8.3df", 5, 3, 1, GR_TEXFMT_P_8, GR_TEXTABLE_PALETTE, 672);
Calls();
palette.DownloadMipMap(1, 0, 3);
CheckCalls(["grTexDownloadMipMap 1 0 3 3 5 1 5", "grTexDownloadTable 2 00 00 00 ff"]);

var bad = ["3df/none.3df", "3df/textures.zip=none.3df", "3df/cut.3df", "3df/foreign.3df",
           "3df/textures.zip"];
for (var i = 0; i < bad.length; i++)
    CheckThrows(function () { new TexInfo(bad[i]); }, "Can't load '" + bad[i] + "'!");
CheckThrows(function () { TexInfo.prototype.Source.call({}, 0); });

// Closing twice closes the screen once.
fxShutdown();
fxShutdown();
var closing = Calls();
CheckEqual(closing.filter(function (l) { return l.indexOf("grSstWinClose") == 0; }).length, 1);
CheckEqual(closing[closing.length - 1], "grGlideShutdown");
// What Glide itself finds wrong goes to the log.
fxBufferSwap(1);

function Setup() { Pass(); }
