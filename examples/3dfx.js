// 3dfx Glide (DOS program, with GLIDE3X.DXE beside it): a spinning triangle of three colours
// in fog, drawn by the card. Press Esc to leave.
var angle = 0;

function Setup() {
    if (typeof fxDrawTriangle != "function") {
        Println("No 3dfx driver: put GLIDE3X.DXE beside KAXO.EXE.");
        Stop();
        return;
    }
    fxInit();
    Println("3dfx: " + fxGetNumTmu() + " texture unit(s), " + fxGetMemoryFb() + " bytes");
    fxResetVertexLayout();
    fxVertexLayout([GR_PARAM_XY, GR_PARAM_Q, GR_PARAM_RGB]);
    fxColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_LOCAL_ITERATED,
                   GR_COMBINE_OTHER_NONE, false);
    fxCullMode(GR_CULL_DISABLE);
    fxFogColorValue(FxColor(0, 0, 48));
    fxFogMode(GR_FOG_WITH_TABLE_ON_Q);
    fxFogTable(fxFogGenerateExp(0.002));
}

// A corner at `turn` thirds of a circle, its depth going back and forth with the spin.
function Corner(turn, red, green, blue) {
    var a = angle + turn * 2 * Math.PI / 3;
    var x = FX_WIDTH / 2 + Math.cos(a) * 200;
    var y = FX_HEIGHT / 2 + Math.sin(a) * 200;
    var q = 1 / (50 + 400 * (1 + Math.sin(a * 2)) / 2);
    return [x, y, q, red, green, blue];
}

function Loop() {
    fxBufferClear(FxColor(0, 0, 48), 0, 0);
    fxDrawTriangle(Corner(0, 255, 0, 0), Corner(1, 0, 255, 0), Corner(2, 0, 0, 255));
    angle += 0.03;
    // The frame ends with the buffer swap: the card shows what was drawn.
}

function OnExit() {
    if (typeof fxShutdown == "function") fxShutdown();
}
