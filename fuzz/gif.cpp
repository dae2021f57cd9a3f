// A GIF file opened as `GIFAnim` opens it, every frame played and drawn.
#include "harness.h"

#include "gifanim.dxelib/gif.h"
#include "gifanim.dxelib/gif_draw.h"

#include <memory>
#include <vector>

namespace {

// The callback that `gif_open_file` is given. It needs the canvas that `fuzz::start_media` makes,
// and shifts each line by 3 across and 2 down.
void draw_line(const kaxo::gif::gif_draw_info* line) {
    kaxo::gif::draw_line(*line, fuzz::canvas(), 3, 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kaxo::gif;
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "gif");
    auto state = std::make_unique<gif_state>();
    gif_init(state.get(), gif_rgb565);
    if (!gif_open_file(state.get(), path.c_str(), draw_line)) return 0;
    (void)gif_get_info(state.get());
    constexpr int most_frames = 64;
    // The cap bounds the run for a file with many frames; a result other than 1 stops it sooner.
    for (int frame = 0; frame < most_frames; ++frame) {
        std::int32_t delay = 0;
        if (gif_play_frame(state.get(), &delay, nullptr) != 1) break;
    }
    // The extra char keeps the buffer from being empty when the comment's length is 0.
    std::vector<char> comment(static_cast<std::size_t>(state->comment_length) + 1);
    gif_get_comment(state.get(), comment.data());
    gif_close(state.get());
    return 0;
}
