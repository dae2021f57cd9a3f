// How much the binding's glVertex3 costs next to the plainest native function that does the same:
// a bare interpreter C function that converts three numbers and calls glVertex3f. Both run the
// same script loop in one interpreter, interleaved, and the best of several rounds is compared.
// Also counts the interpreter's allocations during the binding's loop. With a display, the calls
// go to a real GL context; without one, to the GL library's no-context stubs.
#include "gl_module.h"
#include "script/interpreter.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int rounds = 7;
constexpr double limit = 1.2;

long allocations = 0;

void* counting_alloc(void*, void* block, int size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    ++allocations;
    return std::realloc(block, static_cast<std::size_t>(size));
}

void bare_vertex3(js_State* J) {
    glVertex3f(static_cast<GLfloat>(js_tonumber(J, 1)), static_cast<GLfloat>(js_tonumber(J, 2)),
               static_cast<GLfloat>(js_tonumber(J, 3)));
    js_pushundefined(J);
}

// A loop of a million calls in batches of points, so that the GL flushes as it would in use.
constexpr const char* loop_source = R"(
function Run(vertex) {
    for (var batch = 0; batch < 1000; ++batch) {
        glBegin(GL.POINTS);
        for (var i = 0; i < 1000; ++i) vertex(i, batch, 0.5);
        glEnd();
    }
}
function RunBare() { Run(bare_vertex3); }
function RunBinding() { Run(glVertex3); }
)";

// Calls a global function of the loop without compiling anything.
double seconds_of(js_State* J, const char* function) {
    const auto start = std::chrono::steady_clock::now();
    js_getglobal(J, function);
    js_pushnull(J);
    if (js_pcall(J, 0) != 0) std::exit(1);
    js_pop(J, 1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    script::State state = script::create_state({counting_alloc, nullptr, nullptr});
    js_State* J = state.get();
    kaxo::init_gl(J);
    js_newcfunction(J, bare_vertex3, "bare_vertex3", 3);
    js_setglobal(J, "bare_vertex3");
    if (js_dostring(J, loop_source) != 0) return 1;
    const bool window = std::getenv("DISPLAY") && js_dostring(J, "glInit()") == 0;

    double binding = 1e9;
    double bare = 1e9;
    long binding_allocations = 0;
    for (int r = 0; r < rounds; ++r) {
        bare = std::min(bare, seconds_of(J, "RunBare"));
        const long before = allocations;
        binding = std::min(binding, seconds_of(J, "RunBinding"));
        binding_allocations = std::max(binding_allocations, allocations - before);
    }
    js_dostring(J, "glShutdown()");
    const double ratio = binding / bare;
    std::printf("glVertex3 (%s): binding %.1f ns, bare C function %.1f ns a call\n",
                window ? "GL window" : "no context", binding * 1e3, bare * 1e3);
    std::printf("ratio binding / bare: %.3f (at most %.2f)\n", ratio, limit);
    std::printf("interpreter allocations in a million binding calls: %ld\n", binding_allocations);
    std::printf("RATIO gl_vertex %.3f\n", ratio);
    return ratio <= limit && binding_allocations == 0 ? 0 : 1;
}
