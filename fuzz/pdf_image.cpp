// An image file placed on a page of a PDF document as the document's `Image` method places it.
#include "harness.h"

#include "genpdf.dxelib/pdf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::as_file({data, size}, "img");
    const auto document = kaxo::pdf::Document::create(200, 200, {});
    if (!document) return 0;
    try {
        document->image_file(10, 10, 50, 40, path);
    } catch (const kaxo::pdf::Failure&) {
    }
    return 0;
}
