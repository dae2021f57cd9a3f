// The script class `GIFAnim` over the GIF decoder: each frame is drawn over what the render
// target already holds, at the offset given to `PlayFrame`, without applying disposal.
#include "gifanim_api.h"

#include "gif.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "script/define.h"

#include <allegro.h>

#include <memory>
#include <string>
#include <vector>

namespace kaxo {

namespace {

using namespace gif;

struct GifAnimRecord {
    static constexpr const char* tag = "GIFAnim";
    gif_state state{};
    bool open = false;
    std::uint16_t x_offset = 0;
    std::uint16_t y_offset = 0;
    bool skip = false;

    ~GifAnimRecord() {
        if (open) gif_close(&state);
    }
};

constexpr int opaque = 255;

// An RGB565 colour widened to 8 bits a channel, packed with the 32-bit colour shifts.
int widened(std::uint16_t c) {
    return makeacol32(((c >> 11) & 31) * 8, ((c >> 5) & 63) * 4, (c & 31) * 8, opaque);
}

void gif_put_pixel(BITMAP* bmp, int x, int y, int colour, std::uint16_t x_offset,
                   std::uint16_t y_offset) {
    putpixel(bmp, x + x_offset, y + y_offset, colour);
}

void gif_draw_line(const gif_draw_info* line) {
    const auto& record = *static_cast<const GifAnimRecord*>(line->user);
    if (record.skip) return;
    BITMAP* bmp = media::target();
    if (!bmp) return;
    const int row = line->frame_y + line->line_y;
    const int y = row + record.y_offset;
    const int x0 = line->frame_x + record.x_offset;
    const bool keyed = line->has_transparency;
    if (bitmap_color_depth(bmp) == 32 && is_memory_bitmap(bmp)) {
        // The same pixels as the pixel-put, written straight into the clipped row.
        if (y < bmp->ct || y >= bmp->cb) return;
        auto* out = reinterpret_cast<std::uint32_t*>(bmp->line[y]);
        const int from = std::max(0, bmp->cl - x0);
        const int to = std::min(line->frame_width, bmp->cr - x0);
        for (int i = from; i < to; ++i) {
            const std::uint8_t index = line->pixels[i];
            if (keyed && index == line->transparent_index) continue;
            out[x0 + i] =
                static_cast<std::uint32_t>(widened(gif_palette_entry(line->palette, index)));
        }
        return;
    }
    for (int i = 0; i < line->frame_width; ++i) {
        const std::uint8_t index = line->pixels[i];
        if (keyed && index == line->transparent_index) continue;
        gif_put_pixel(bmp, line->frame_x + i, row, widened(gif_palette_entry(line->palette, index)),
                      record.x_offset, record.y_offset);
    }
}

GifAnimRecord& open_record(script::Call& call) {
    GifAnimRecord& record = call.self<GifAnimRecord>();
    if (!record.open) script::fail("GIF is closed");
    return record;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    script::collect_garbage(J);
    const std::string path = call.string(1);
    auto record = std::make_unique<GifAnimRecord>();
    gif_init(&record->state, gif_rgb565);
    // The decoder closes what it opened when it fails.
    if (!gif_open_file(&record->state, path.c_str(), gif_draw_line))
        script::fail("Could not open GIF '%s'.", path.c_str());
    record->open = true;
    GifAnimRecord& r = *record;
    script::push_record(J, std::move(record), script::Prototype::constructor);
    const gif_frame_info info = gif_get_info(&r.state);
    script::push(J, std::string_view(path));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"width", r.state.canvas_width},  {"height", r.state.canvas_height},
        {"frameCount", info.frame_count}, {"duration", info.duration},
        {"maxDelay", info.max_delay},     {"minDelay", info.min_delay}};
    for (const auto& [name, value] : numbers) {
        script::push(J, static_cast<double>(value));
        script::define_property(J, -2, name, script::descriptive_attributes);
    }
    call.result_pushed();
}

void next_frame(script::Call& call, GifAnimRecord& record) {
    std::int32_t delay = 0;
    const int result = gif_play_frame(&record.state, &delay, &record);
    if (result < 0) script::fail("Error decoding frame");
    call.result(result == 1 ? delay : -1);
}

void play_frame(script::Call& call) {
    const auto x = static_cast<std::uint16_t>(call.int16(1));
    const auto y = static_cast<std::uint16_t>(call.int16(2));
    GifAnimRecord& record = open_record(call);
    record.x_offset = x;
    record.y_offset = y;
    record.skip = false;
    next_frame(call, record);
}

void skip_frame(script::Call& call) {
    GifAnimRecord& record = open_record(call);
    record.skip = true;
    next_frame(call, record);
}

void get_comment(script::Call& call) {
    GifAnimRecord& record = open_record(call);
    std::vector<char> buffer(
        static_cast<std::size_t>(std::max<std::int16_t>(record.state.comment_length, 0)) + 1);
    const int length = gif_get_comment(&record.state, buffer.data());
    call.result(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

void close(script::Call& call) {
    GifAnimRecord& record = call.self<GifAnimRecord>();
    if (!record.open) return;
    gif_close(&record.state);
    record.open = false;
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},
    {"GetComment", 0, script::native<get_comment>},
    {"PlayFrame", 2, script::native<play_frame>},
    {"SkipFrame", 0, script::native<skip_frame>},
};

} // namespace

void init_gifanim(js_State* J) {
    message(">>> %s\n", "init_gifanim");
    script::define_class(J, {"GIFAnim", "GIF", 1, script::native<construct>, methods});
}

} // namespace kaxo
