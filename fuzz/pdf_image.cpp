// An image file placed on a page of a PDF document as the document's `Image` method places it,
// with the pictures that the document leaves to its caller decoded as the program decodes them.
#include "harness.h"

#include "genpdf.dxelib/pdf_document.h"
#include "media/picture.h"

namespace {

kaxo::pdf::RgbImage decode(std::span<const std::uint8_t> bytes, const char* kind) {
    const auto picture = kaxo::media::decode_picture(bytes, kind);
    if (!picture) throw kaxo::pdf::Failure("damaged picture");
    kaxo::pdf::RgbImage image;
    image.width = picture->width;
    image.height = picture->height;
    image.rgb.reserve(picture->pixels.size() * 3);
    for (const std::uint32_t c : picture->pixels)
        for (const int shift : {16, 8, 0})
            image.rgb.push_back(static_cast<std::uint8_t>(c >> shift));
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "img");
    const auto document = kaxo::pdf::Document::create(200, 200, {});
    if (!document) return 0;
    try {
        document->image_file(10, 10, 50, 40, path, decode);
    } catch (const kaxo::pdf::Failure&) {
    }
    return 0;
}
