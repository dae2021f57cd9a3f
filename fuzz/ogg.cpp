// An Ogg Vorbis file opened as `Ogg` opens it, decoded as `Play` decodes it, then sought; once
// as it comes and once more with its pages' checksums made right. A file that opens must have
// had its headers sized within the decoder's buffer: the decoder's own count of its setup
// tables and work space may not exceed what the check of its headers planned.
#include "harness.h"

#include "vorbis.dxelib/ogg_open.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The same bytes with the checksum of every whole page made right, so that mutations reach the
// checks and the decoder behind the pages' checksums.
std::vector<std::uint8_t> with_checksums_mended(fuzz::Bytes bytes) {
    constexpr std::size_t page_header = 27;
    std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    for (std::size_t at = 0; file.size() - at >= page_header;) {
        std::uint8_t* page = file.data() + at;
        const std::size_t segments = page[26];
        if (file.size() - at - page_header < segments) break;
        std::size_t size = page_header + segments;
        for (std::size_t s = 0; s < segments; ++s)
            size += page[page_header + s];
        if (file.size() - at < size) break;
        const std::uint32_t crc = kaxo::vorbis::page_checksum({page, size});
        for (int i = 0; i < 4; ++i)
            page[kaxo::vorbis::checksum_field + i] = static_cast<std::uint8_t>(crc >> 8 * i);
        at += size;
    }
    return file;
}

void open_and_play(fuzz::Bytes bytes) {
    const std::string path = fuzz::as_file(bytes, "ogg");
    int error = 0;
    const kaxo::vorbis::Decoder ogg = kaxo::vorbis::open_ogg(path.c_str(), &error);
    if (!ogg) return;
    stb_vorbis* v = ogg.get();
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const auto planned = kaxo::vorbis::decoder_memory(bytes);
    if (!planned || info.setup_memory_required > planned->setup ||
        info.temp_memory_required > planned->work)
        std::abort();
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    open_and_play({data, size});
    const std::vector<std::uint8_t> mended = with_checksums_mended({data, size});
    if (!std::equal(mended.begin(), mended.end(), data)) open_and_play(mended);
    return 0;
}
