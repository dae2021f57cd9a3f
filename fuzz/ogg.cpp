// An Ogg Vorbis file opened as `Ogg` opens it, decoded as `Play` decodes it, then sought.
#include "harness.h"

#include "vorbis.dxelib/ogg_open.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::as_file({data, size}, "ogg");
    int error = 0;
    const kaxo::vorbis::Decoder ogg = kaxo::vorbis::open_ogg(path.c_str(), &error);
    if (!ogg) return 0;
    stb_vorbis* v = ogg.get();
    (void)stb_vorbis_get_info(v);
    const stb_vorbis_comment comment = stb_vorbis_get_comment(v);
    for (int i = 0; i < comment.comment_list_length; ++i)
        fuzz::touch(comment.comment_list[i], std::strlen(comment.comment_list[i]));
    const unsigned length = stb_vorbis_stream_length_in_samples(v);
    (void)stb_vorbis_stream_length_in_seconds(v);
    std::vector<short> samples(4096);
    short* channel = samples.data();
    constexpr int most_buffers = 64;
    for (int i = 0; i < most_buffers; ++i)
        if (stb_vorbis_get_samples_short(v, 1, &channel, static_cast<int>(samples.size())) <= 0)
            break;
    if (length > 0) stb_vorbis_seek(v, length / 2);
    stb_vorbis_seek_start(v);
    (void)stb_vorbis_get_samples_short(v, 1, &channel, static_cast<int>(samples.size()));
    return 0;
}
