// A ZIP archive as the program reads its entries: each entry whole, tested and as a stream.
#include "harness.h"

#include "core/zip_names.h"

#include <allegro.h>
#include <zip.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::start_media();
    const std::string path = fuzz::as_file({data, size}, "zip");
    std::vector<std::string> names;
    int error = 0;
    // Names are copied because those from `zip_get_name` belong to the archive and die with it at
    // `zip_discard`. The reads further down work from the path alone.
    if (zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error)) {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        constexpr zip_int64_t most_entries = 8;
        for (zip_int64_t i = 0; i < count && i < most_entries; ++i)
            if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0))
                names.emplace_back(name);
        zip_discard(archive);
    }
    // A fixed name follows the archive's own, so the readers run at least once even when
    // `zip_open` fails or finds no entries.
    names.emplace_back("a.txt");
    for (const std::string& name : names) {
        const kaxo::Buffer entry = kaxo::read_zip_entry(path.c_str(), name.c_str());
        // Reads one byte beyond `size()`, so it relies on the buffer holding a byte after the
        // entry's contents.
        if (entry) fuzz::touch(entry.data(), entry.size() + 1);
        (void)check_zipfile2(path.c_str(), name.c_str());
        if (PACKFILE* stream = open_zipfile2(path.c_str(), name.c_str())) {
            while (pack_getc(stream) != EOF) {
            }
            pack_fclose(stream);
        }
    }
    return 0;
}
