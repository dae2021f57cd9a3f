// The Glide binding in an interpreter of its own, over the simulated driver module: textures
// and frame-buffer writes from bitmaps (which only the media layer makes in the program), the
// classes without the driver, and drawing calls that allocate nothing.
#include "dos/fx.h"
#include "script/define.h"
#include "script/interpreter.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// The sanitizers' allocation hooks see every allocation of the process, C++ and C alike; in a
// build without them the allocation test is skipped.
extern "C" [[gnu::weak]] int
__sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                          void (*free_hook)(const volatile void*));

namespace {

// Atomic because the hooks run on whichever thread allocates.
std::atomic<long> allocations{0};

// Runs inside the allocator, so it must not allocate itself.
void count_allocation(const volatile void*, std::size_t) {
    ++allocations;
}
void ignore_release(const volatile void*) {}

namespace fs = std::filesystem;
using namespace kaxo::dos_program;

// `MakeBitmap(width, height, depth)`: a bitmap whose pixel (x, y) has the raw value x * 0x010203
// + y * 0x102030 (cut to the depth), as the media layer's `Bitmap` would hold it.
void destroy_bitmap_record(js_State*, void* bmp) {
    destroy_bitmap(static_cast<BITMAP*>(bmp));
}

// Builds the pixels first and wraps them in a script object last; from then on the object's
// finalizer destroys the bitmap.
void make_bitmap(script::Call& call) {
    const int w = call.int32(1), h = call.int32(2), depth = call.int32(3);
    BITMAP* bmp = create_bitmap_ex(depth, w, h);
    if (!bmp) script::fail("no bitmap");
    // Depth 32 has a case of its own because shifting a 32-bit `unsigned long` by 32 is undefined.
    // Depth 16 gives 0xFFFF.
    const unsigned long mask = depth == 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            putpixel(bmp, x, y, static_cast<int>((x * 0x010203ul + y * 0x102030ul) & mask));
    js_State* J = call.state();
    try {
        // `js_newuserdata` takes the prototype from the top of the stack, so the constructor below
        // it is dropped first. The guard turns an interpreter error into a C++ exception, which
        // the handler below needs.
        script::guard(J, [&] {
            js_getglobal(J, "Bitmap");
            js_getproperty(J, -1, "prototype");
            js_rot2pop1(J);
            js_newuserdata(J, "Bitmap", bmp, destroy_bitmap_record);
        });
    } catch (...) {
        // When the prototype cannot be fetched, no object owns the bitmap yet, so it is destroyed
        // here.
        destroy_bitmap(bmp);
        throw;
    }
    call.result_pushed();
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. Pixel (3, 1) is 0x132639: red 2, green 9
// and blue 7 give 0x1127.
std::uint16_t rgb565(std::uint32_t p) {
    return static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) |
                                      ((p >> 3) & 0x001F));
}

// Allegro, the folders and the journal are shared by the whole suite, while each test gets a fresh
// interpreter and its working directory back.
class Glide : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0);
        // The colour fields of the graphics modes, which no mode has set here.
        _rgb_r_shift_16 = 11, _rgb_g_shift_16 = 5, _rgb_b_shift_16 = 0;
        _rgb_r_shift_32 = 16, _rgb_g_shift_32 = 8, _rgb_b_shift_32 = 0, _rgb_a_shift_32 = 24;
        folder_ = fs::temp_directory_path() / ("kaxo-glide-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "driver");
        fs::create_directories(folder_ / "none");
        // The driver is put in one folder only; `start` picks the folder, and so whether a driver
        // is found.
        fs::copy_file(fs::path(KAXO_DOS_DIST) / "GLIDE3X.DXE", folder_ / "driver" / "GLIDE3X.DXE",
                      fs::copy_options::overwrite_existing);
        // Set before any test loads the driver; `calls` reads the same file.
        setenv("KAXO_GLIDE_JOURNAL", (folder_ / "journal").c_str(), 1);
    }
    static void TearDownTestSuite() {
        fs::remove_all(folder_);
        allegro_exit();
    }

    void SetUp() override { previous_ = fs::current_path(); }
    void TearDown() override {
        // A skipped test never starts an interpreter, so there may be nothing to shut down. The
        // shutdown comes before the state is freed.
        if (state_) shutdown_fx();
        state_.reset();
        fs::current_path(previous_);
    }

    // A run's interpreter with the 3dfx functions, started beside the driver file or not.
    js_State* start(bool with_driver) {
        // The working directory must be right before `init_fx` looks for the driver.
        fs::current_path(folder_ / (with_driver ? "driver" : "none"));
        state_ = script::create_state({});
        js_State* J = state_.get();
        // Replaces the media layer's class: `MakeBitmap` takes its prototype from here, and
        // `FxDrawLfb` is found on that prototype.
        EXPECT_EQ(js_dostring(J, "var Bitmap = function () {};"), 0);
        static constexpr script::Function helpers[] = {
            {"MakeBitmap", 3, script::native<make_bitmap>}};
        script::define_functions(J, helpers);
        init_fx(J);
        init_texinfo(J);
        init_fxstate(J);
        return J;
    }

    // The text that `code` evaluates to, or "throws: " and the error's message.
    std::string run(const char* code) {
        js_State* J = state_.get();
        // The code is passed to `eval` as a string, so that even its syntax errors are caught and
        // returned as text. Names assigned without `var` become globals and stay for the next
        // `run`.
        const std::string wrapped = std::string("(function(){try{return String(eval(") + '"' +
                                    escaped(code) +
                                    "\"));}catch(e){return 'throws: '+e.message;}})()";
        if (js_ploadstring(J, "[test]", wrapped.c_str()) != 0) return "does not compile";
        js_pushundefined(J);
        if (js_pcall(J, 0) != 0) {
            js_pop(J, 1);
            return "failed";
        }
        // Copied before the pop, since the interpreter owns the characters and may free them once
        // the value is off the stack.
        std::string text = js_tostring(J, -1);
        js_pop(J, 1);
        return text;
    }

    // Makes the code fit between double quotes; a line break is not escaped, so `code` must be a
    // single line.
    static std::string escaped(const char* code) {
        std::string out;
        for (const char* c = code; *c; ++c) {
            if (*c == '"' || *c == '\\') out += '\\';
            out += *c;
        }
        return out;
    }

    // The driver's calls since the last look.
    static std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "journal");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Emptying the file makes the next look start afresh; tests also call this just to drop
        // the lines of their preparation.
        std::ofstream(folder_ / "journal", std::ios::trunc);
        return lines;
    }

    static fs::path folder_;
    fs::path previous_;
    script::State state_;
};

fs::path Glide::folder_;

TEST_F(Glide, SquareBitmapsBecomeRgb565Textures) {
    start(true);
    // A side of 4 gives level 2, as 2 to the power 2 is 4, and 16 texels of two bytes give size
    // 32. 4294967295 is a 32-bit value with all bits set.
    EXPECT_EQ(run("t = new TexInfo(MakeBitmap(4, 4, 32)); [t.filename, t.largeLod, t.smallLod,"
                  " t.aspectRatio, t.format, t.tableType, t.textureSize, t.address, t.tmu].join()"),
              "<<bitmap>>,2,2,0,10,4294967295,32,4294967295,-1");
    calls();
    EXPECT_EQ(run("t.DownloadMipMap(0, 256, 3)"), "undefined");
    std::ostringstream expected;
    expected << "grTexDownloadMipMap 0 256 3 2 2 0 10";
    // The journal line shows the first eight texels, the upper two of the four rows.
    for (int i = 0; i < 8; ++i) {
        const int x = i % 4, y = i / 4;
        expected << ' ' << std::hex << std::setw(4) << std::setfill('0')
                 << rgb565(static_cast<std::uint32_t>(x * 0x010203 + y * 0x102030));
    }
    EXPECT_EQ(calls(), std::vector<std::string>{expected.str()});
    // Side 256 is level 8, and 256 * 256 * 2 = 131072 bytes.
    EXPECT_EQ(run("new TexInfo(MakeBitmap(256, 256, 32)).largeLod + ',' + "
                  "new TexInfo(MakeBitmap(256, 256, 16)).textureSize"),
              "8,131072");
}

// Sides 6 and 100 are even and still refused, so the rule behind the first message is a power of
// two from 2 up. A 4 by 6 bitmap gets the shape message instead, and 512 passes the power rule but
// is too large.
TEST_F(Glide, BitmapsOfOtherSizesAreRefused) {
    start(true);
    const std::pair<const char*, const char*> cases[] = {
        {"new TexInfo(MakeBitmap(1, 1, 32))", "throws: Bitmap size no multiple of 2."},
        {"new TexInfo(MakeBitmap(3, 3, 32))", "throws: Bitmap size no multiple of 2."},
        {"new TexInfo(MakeBitmap(6, 6, 32))", "throws: Bitmap size no multiple of 2."},
        {"new TexInfo(MakeBitmap(100, 100, 32))", "throws: Bitmap size no multiple of 2."},
        {"new TexInfo(MakeBitmap(4, 6, 32))", "throws: Bitmap is not rectangular."},
        {"new TexInfo(MakeBitmap(512, 512, 32))", "throws: Bitmap size exceeds 256x256."},
    };
    for (const auto& [code, result] : cases)
        EXPECT_EQ(run(code), result) << code;
}

TEST_F(Glide, FrameBufferWritesCarryTheBitmapAsRgb565) {
    start(true);
    // The write fails until `fxInit` has run; `b` is assigned before the throw and is used again
    // below.
    EXPECT_EQ(run("b = MakeBitmap(3, 2, 16); b.FxDrawLfb(0, 0, 1, false)"),
              "throws: LfbWriteRegion failed.");
    EXPECT_EQ(run("fxInit()"), "undefined");
    calls();
    EXPECT_EQ(run("b.FxDrawLfb(3, 70000, -1, 'yes')"), "undefined");
    // A 16-bit pixel already holds its colour in 5, 6 and 5 bits: it goes as it stands.
    std::ostringstream expected;
    // The third argument comes first. 70000 is cut to 16 bits, 70000 - 65536 = 4464, 'yes' counts
    // as true and becomes 1, and a row of 3 pixels is 6 bytes.
    expected << "grLfbWriteRegion -1 3 4464 0 3 2 1 6";
    for (int x = 0; x < 3; ++x)
        expected << ' ' << std::hex << std::setw(4) << std::setfill('0')
                 << ((x * 0x010203) & 0xFFFF);
    EXPECT_EQ(calls(), std::vector<std::string>{expected.str()});
    EXPECT_EQ(run("Bitmap.prototype.FxDrawLfb.length"), "4");
    // A receiver that is no bitmap must throw; only the prefix is compared, not the wording.
    EXPECT_EQ(run("Bitmap.prototype.FxDrawLfb.call({}, 0, 0, 0, 0)").rfind("throws: ", 0), 0u);
}

TEST_F(Glide, WithoutTheDriverTheClassesThrowTheMissingDriverText) {
    start(false);
    const std::string missing = std::string("throws: ") + missing_driver_text;
    EXPECT_EQ(run("new TexInfo(MakeBitmap(4, 4, 32))"), missing);
    EXPECT_EQ(run("MakeBitmap(4, 4, 32).FxDrawLfb(0, 0, 0, 0)"), missing);
    EXPECT_EQ(run("new FxState()"), missing);
    // The classes exist without the driver and throw when used, but the drawing functions are not
    // defined at all.
    EXPECT_EQ(run("typeof fxDrawPoint"), "undefined");
}

TEST_F(Glide, PointsLinesAndTrianglesAllocateNothing) {
    // The hook installer is a weak symbol, so its address is null when no sanitizer is linked in.
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "no allocation hooks";
    // Static, so that repeating the test in one process does not install the hooks twice and count
    // double.
    static const bool hooked =
        __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_release);
    ASSERT_TRUE(hooked);
    js_State* J = start(true);
    ASSERT_EQ(
        run("fxInit(); fxResetVertexLayout(); fxVertexLayout([1, 32, 64]);"
            "a = [1, 2, 3, 4, 5, 6, 7], b = [8, 9, 1, 2, 3, 4, 5], c = [0, 0, 0, 0, 0, 0, 0]"),
        "0,0,0,0,0,0,0");
    // Calls through the C interface, with the function, `this` and the arguments pushed in that
    // order, because compiling script text on each call would allocate.
    auto call = [&](const char* name, int count) {
        js_getglobal(J, name);
        js_pushundefined(J);
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < count; ++i)
            js_getglobal(J, names[i]);
        ASSERT_EQ(js_pcall(J, count), 0);
        js_pop(J, 1);
    };
    // Warm up: the first calls may grow the interpreter's own tables.
    call("fxDrawTriangle", 3);
    call("fxDrawLine", 2);
    call("fxDrawPoint", 1);
    // Read after the warm-up, so that only the 300 calls of the loop count.
    const long before = allocations;
    for (int i = 0; i < 100; ++i) {
        call("fxDrawTriangle", 3);
        call("fxDrawLine", 2);
        call("fxDrawPoint", 1);
    }
    EXPECT_EQ(allocations - before, 0);
}

} // namespace
