// The module loader on damaged files: every cut of a real module is refused with a reason, and
// names keep the object format's spelling.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<char> read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("dxe-loader-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        module_ = read_all(fs::path(KAXO_TEST_MODULES) / "noinit.dxe");
        ASSERT_GT(module_.size(), 1000u);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, std::size_t size) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary).write(module_.data(), static_cast<long>(size));
        return path.string();
    }

    fs::path folder_;
    std::vector<char> module_;
};

TEST_F(Loader, RefusesEveryCutOfAModule) {
    // The section table at the file's end tells the number of symbols; cuts into it are refused
    // as well as cuts into the headers, the segments and the dynamic section.
    for (std::size_t size = 0; size < module_.size(); size += 61) {
        const std::string path = write("cut.dxe", size);
        EXPECT_EQ(dlopen(path.c_str(), RTLD_GLOBAL), nullptr) << "cut at " << size;
        const char* error = dlerror();
        ASSERT_NE(error, nullptr) << "cut at " << size;
        EXPECT_NE(std::string(error).find("module"), std::string::npos) << error;
    }
}

TEST_F(Loader, FindsFilesWithoutRegardToCaseAndSpellsNamesWithAnUnderscore) {
    write("whole.dxe", module_.size());
    void* handle = dlopen((folder_ / "WHOLE.DXE").c_str(), RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "_start_noinit"), nullptr);
    EXPECT_EQ(dlsym(handle, "start_noinit"), nullptr);
    EXPECT_NE(dlerror(), nullptr);
    EXPECT_EQ(dlerror(), nullptr) << "an error is reported once";
}

} // namespace
