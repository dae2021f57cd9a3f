// The DOS program's way to the file system where saving needs more than every platform has:
// its files all have names from the start, so new bytes go into a file of a name of their own
// beside the target, which takes the target's place or name only once it is whole.
#include "core/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

namespace {

std::filesystem::path scratch() {
    const auto path =
        std::filesystem::temp_directory_path() / ("kaxo-dos-files-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A new file and a replaced one get their bytes, and nothing else stays in the folder.
TEST(DosSaving, NewBytesLeaveOnlyTheFile) {
    const auto base = scratch();
    const std::string target = (base / "picture.pdf").string();
    const kaxo::Saved first = kaxo::save_file(target.c_str(), bytes_of("first"));
    ASSERT_TRUE(first) << first.message();
    EXPECT_EQ(read(target), "first");
    ASSERT_TRUE(kaxo::save_file(target.c_str(), bytes_of("second")));
    EXPECT_EQ(read(target), "second");
    ASSERT_TRUE(kaxo::create_file((base / "new.js").c_str(), bytes_of("template")));
    EXPECT_EQ(read(base / "new.js"), "template");
    EXPECT_EQ(names_in(base), (std::set<std::string>{"new.js", "picture.pdf"}));
    std::filesystem::remove_all(base);
}

// What a save cut short left is removed at the next start; a file of any other name stays, and
// so does a copy of old bytes, which is the user's to take.
TEST(DosSaving, LeftoversOfACutSaveAreCleared) {
    const auto base = scratch();
    for (const char* name : {"picture.pdf", "picture.pdf.kaxo-new-a1b2c3", ".kaxo-new-zz0099",
                             "picture.pdf.kaxo-new-a1b2c", "picture.pdf.kaxo-new-A1B2C3",
                             "picture.pdf.kaxo-old-q9w8e7"})
        std::ofstream(base / name) << "bytes";
    kaxo::clear_leftovers((base / "picture.pdf").c_str());
    EXPECT_EQ(names_in(base), (std::set<std::string>{"picture.pdf", "picture.pdf.kaxo-new-a1b2c",
                                                     "picture.pdf.kaxo-new-A1B2C3",
                                                     "picture.pdf.kaxo-old-q9w8e7"}));
    EXPECT_EQ(kaxo::kept_copies((base / "picture.pdf").c_str()),
              (std::vector<std::string>{(base / "picture.pdf.kaxo-old-q9w8e7").string()}));
    std::filesystem::remove_all(base);
}

} // namespace
