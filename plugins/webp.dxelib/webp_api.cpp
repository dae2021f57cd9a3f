// The WEBP module: WEBP bitmaps for the media library (file types "webp", "web" and "wep" and
// three datafile objects), and `SaveWebpImage`, which writes the render target.
#include "webp.h"

#include "core/log.h"
#include "media/bitmap.h"

#include <allegro.h>

#include <cstring>
#include <memory>
#include <string>

namespace kaxo::webp {

namespace {

struct PackCloser {
    void operator()(PACKFILE* f) const noexcept { pack_fclose(f); }
};

// The palette argument of Allegro's loader signature is ignored, because a 32-bit bitmap has none.
BITMAP* load_file(const char* name, RGB*) {
    const std::unique_ptr<PACKFILE, PackCloser> stream(pack_fopen(name, F_READ));
    // The packfile is closed once `load_pf` has returned, whether or not it decoded a picture.
    return stream ? load_pf(stream.get()) : nullptr;
}

// The object's size is not needed, since `load_pf` reads the stream by itself; nullptr tells
// Allegro that the object could not be loaded.
void* load_datafile(PACKFILE* stream, long) {
    return load_pf(stream);
}

void destroy_datafile(void* data) {
    destroy_bitmap(static_cast<BITMAP*>(data));
}

void save_webp_image(script::Call& call) {
    const std::string path = call.string(1);
    if (const Saved saved = save_bitmap(media::target(), path.c_str()); !saved)
        script::fail("Can't save screen to WEBP file '%s': %s", path.c_str(),
                     saved.message().c_str());
}

constexpr script::Function functions[] = {
    {"SaveWebpImage", 1, script::native<save_webp_image>},
};

} // namespace

void init_webp(js_State* J) {
    message(">>> %s\n", "init_webp");
    // No saver is registered, so Allegro's own `save_bitmap` cannot write these types;
    // `SaveWebpImage` calls the saver of this namespace directly.
    for (const char* type : {"webp", "web", "wep"})
        register_bitmap_file_type(type, load_file, nullptr);
    // A datafile id packs exactly four characters, hence the space that pads the three-letter
    // names.
    register_datafile_object(DAT_ID('W', 'E', 'P', ' '), load_datafile, destroy_datafile);
    register_datafile_object(DAT_ID('W', 'E', 'B', ' '), load_datafile, destroy_datafile);
    register_datafile_object(DAT_ID('W', 'E', 'B', 'P'), load_datafile, destroy_datafile);
    script::define_functions(J, functions);
}

} // namespace kaxo::webp
