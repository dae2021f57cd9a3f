// What a typed character costs deep in a large file compared with a small one: the editor over
// the in-memory console, typing at line 20,000 of 40,000 lines and at line 10 of 20 lines. The
// figure is the ratio of the two, measured in one run; it should stay near 1.
#include "edit/editor.h"
#include "linux/linux_keys.h"
#include "memory_console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kaxo::edit;
using namespace kaxo::linux_program;

namespace {

constexpr int key_down = 0x5500;
constexpr int key_backspace = 8;
constexpr int samples = 31;
constexpr int keys_per_sample = 2000;

struct Bench {
    MemoryConsole console;
    Terminal term{console, linux_look, linux_keys, linux_viewer_keys};
    LoopState state;
    edi* e = nullptr;
    std::string path;

    Bench(int lines, int cursor_line) {
        path = (std::filesystem::temp_directory_path() /
                ("kaxo-bench-" + std::to_string(lines) + ".js"))
                   .string();
        std::ofstream out(path);
        for (int i = 0; i < lines; ++i)
            out << "    var value" << i << " = Compute(" << i << ", \"text\"); // note\n";
        out.close();
        e = lin_newedi(path.c_str(), term);
        edi_load(e, path.c_str());
        edi_redraw(e);
        for (int i = 1; i < cursor_line; ++i)
            edi_key(e, state, key_down, false);
        e->x = 20;
    }
    ~Bench() {
        lin_freeedi(e);
        std::filesystem::remove(path);
    }
    // Nanoseconds per typed character: a character and the Backspace that takes it away.
    double sample() {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < keys_per_sample; ++i) {
            edi_key(e, state, 'x', false);
            edi_key(e, state, key_backspace, false);
        }
        const std::chrono::duration<double, std::nano> t = std::chrono::steady_clock::now() - start;
        return t.count() / (2.0 * keys_per_sample);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    Bench small(20, 10), large(40000, 20000);
    std::vector<double> a, b;
    // Interleaved, so that a change of the machine's speed hits both alike.
    for (int i = 0; i < samples; ++i) {
        a.push_back(small.sample());
        b.push_back(large.sample());
    }
    const double small_ns = median(a), large_ns = median(b);
    std::printf("typed character, 20-line file:          %8.0f ns\n", small_ns);
    std::printf("typed character, line 20,000 of 40,000: %8.0f ns\n", large_ns);
    std::printf("RATIO editor_typing %.3f\n", large_ns / small_ns);
    return 0;
}
