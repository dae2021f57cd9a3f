// The DOS program's own way to the file system where saving needs more than every platform has:
// its C library makes no folders of its own, so the program names them itself.
#include "core/save.h"

#include <gtest/gtest.h>
#include <kaxo_files.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    std::filesystem::create_directories(path);
    return path;
}

// Folders made one after another from one pattern each get a name of their own, for the user
// alone, with the pattern's X's replaced; a pattern without room for them is refused.
TEST(PrivateFolders, EachHasANameOfItsOwn) {
    const auto base = scratch();
    const std::string pattern = (base / "kaxo.XXXXXX").string();
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        std::string name = pattern;
        ASSERT_TRUE(kaxo::platform::make_private_folder(name)) << std::strerror(errno);
        EXPECT_EQ(name.substr(0, name.size() - 6), pattern.substr(0, pattern.size() - 6));
        EXPECT_EQ(name.find('X', pattern.size() - 6), std::string::npos) << name;
        EXPECT_TRUE(std::filesystem::is_directory(name));
        EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        made.insert(name);
    }
    EXPECT_EQ(made.size(), 20u);
    std::string short_pattern = "XX";
    errno = 0;
    EXPECT_FALSE(kaxo::platform::make_private_folder(short_pattern));
    EXPECT_EQ(errno, EINVAL);
    std::filesystem::remove_all(base);
}

// A saver that writes only to a name of its own goes through such a folder, which is gone
// afterwards, and the file gets what it wrote.
TEST(PrivateFolders, SavingThroughAFolderLeavesOnlyTheFile) {
    const auto base = scratch();
    const std::string target = (base / "picture.pdf").string();
    std::string used;
    const kaxo::Saved saved = kaxo::save_through_file(target.c_str(), [&](const char* name) {
        used = name;
        std::ofstream(name) << "written";
        return true;
    });
    ASSERT_FALSE(saved.error) << saved.message();
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "written");
    EXPECT_NE(used, target);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(used).parent_path()));
    std::filesystem::remove_all(base);
}

} // namespace
