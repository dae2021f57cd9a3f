// The script class `GIFAnim` over the GIF decoder: each frame is drawn over what the render
// target already holds, at the offset given to `PlayFrame`, without applying disposal.
#include "gifanim_api.h"

#include "gif.h"
#include "gif_draw.h"

#include "core/log.h"
#include "media/bitmap.h"
#include "script/define.h"

#include <memory>
#include <string>
#include <vector>

namespace kaxo {

namespace {

using namespace gif;

// One decoder and its playback settings, owned by the script object. `open` is true exactly while
// `state` holds a GIF that still has to be closed.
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

void gif_draw_line(const gif_draw_info* line) {
    // `user` is the record that `next_frame` hands to `gif_play_frame`.
    const auto& record = *static_cast<const GifAnimRecord*>(line->user);
    // A skipped frame is still decoded, so the decoder moves on, but none of its lines reach the
    // target.
    if (record.skip) return;
    if (BITMAP* bmp = media::target()) draw_line(*line, bmp, record.x_offset, record.y_offset);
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
    // Set before the record is handed over, so that its destructor closes the GIF if a later step
    // fails.
    record->open = true;
    // `record` is null after the move below; this reference stays good because only the ownership
    // moves, not the object.
    GifAnimRecord& r = *record;
    script::push_record(J, std::move(record), script::Prototype::constructor);
    const gif_frame_info info = gif_get_info(&r.state);
    script::push(J, std::string_view(path));
    script::define_property(J, -2, "filename", script::descriptive_attributes);
    // Copied once here, so scripts can still read these values after `Close`.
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
    // Result 1 gives the frame's delay and 0 gives -1, which keeps a delay of 0 distinct from it.
    call.result(result == 1 ? delay : -1);
}

void play_frame(script::Call& call) {
    // Both offsets are converted before the open check, since a conversion may run script code
    // that closes this GIF. Negative values wrap: -1 is stored as 65535.
    const auto x = static_cast<std::uint16_t>(call.int16(1));
    const auto y = static_cast<std::uint16_t>(call.int16(2));
    GifAnimRecord& record = open_record(call);
    record.x_offset = x;
    record.y_offset = y;
    // An earlier `SkipFrame` leaves this set.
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
    // One byte more than the comment, so a length of 20 gives 21 bytes; a negative length counts
    // as 0 and still gives one.
    std::vector<char> buffer(
        static_cast<std::size_t>(std::max<std::int16_t>(record.state.comment_length, 0)) + 1);
    const int length = gif_get_comment(&record.state, buffer.data());
    call.result(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

void close(script::Call& call) {
    // Does not go through `open_record`, so closing twice does nothing instead of failing.
    GifAnimRecord& record = call.self<GifAnimRecord>();
    if (!record.open) return;
    gif_close(&record.state);
    // Keeps the destructor from closing the decoder again and makes the other methods fail with
    // "GIF is closed".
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
