// The module loader on damaged files: every cut and thousands of damaged copies of real modules
// are refused with a reason before they run, or run as the module would; names keep the object
// format's spelling, and one file is one module, by whatever name it is opened.
#include <dlfcn.h>

#include "script/interpreter.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <mujs.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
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

TEST_F(Loader, OneFileIsOneModuleByWhateverNameItIsOpened) {
    const std::string path = write("same.dxe", module_.size());
    fs::create_hard_link(path, folder_ / "other.dxe");
    void* first = dlopen((folder_ / "SAME.DXE").c_str(), RTLD_LOCAL);
    ASSERT_NE(first, nullptr) << dlerror();
    EXPECT_EQ(dlopen(path.c_str(), RTLD_GLOBAL), first);
    EXPECT_EQ(dlopen((folder_ / "other.dxe").c_str(), RTLD_GLOBAL), first);
    // A copy is another file, and another module.
    const std::string copy = write("copy.dxe", module_.size());
    void* second = dlopen(copy.c_str(), RTLD_LOCAL);
    ASSERT_NE(second, nullptr) << dlerror();
    EXPECT_NE(second, first);
}

TEST_F(Loader, AFolderOrADeviceIsRefusedWithTheSystemsReason) {
    fs::create_directory(folder_ / "folder.dxe");
    EXPECT_EQ(dlopen((folder_ / "folder.dxe").c_str(), RTLD_GLOBAL), nullptr);
    EXPECT_EQ(std::string(dlerror()), (folder_ / "folder.dxe").string() + ": Is a directory");
    EXPECT_EQ(dlopen("/dev/null", RTLD_GLOBAL), nullptr);
    EXPECT_EQ(std::string(dlerror()), "/dev/null: not a module");
}

// The parts of a module file that tell the loader where things are: the headers, the dynamic
// section, the symbol, hash and relocation tables and the section table. The code and data that
// they point to are left alone, and so are the names: no loader can tell a damaged instruction,
// and a module whose import is renamed to another of the program's functions is another module.
std::vector<std::pair<std::size_t, std::size_t>> structure(const std::vector<char>& file) {
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<std::pair<std::size_t, std::size_t>> parts = {
        {0, sizeof header},
        {header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr)},
        {header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr)},
    };
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, file.data() + header.e_shoff + i * sizeof section, sizeof section);
        switch (section.sh_type) {
        case SHT_DYNAMIC:
        case SHT_DYNSYM:
        case SHT_HASH:
        case SHT_GNU_HASH:
        case SHT_RELA: parts.emplace_back(section.sh_offset, section.sh_size); break;
        default: break;
        }
    }
    return parts;
}

// The file offsets of the addresses of the module's own functions in its symbol table. The
// loader holds each to the module's code; which instruction of it a function starts at is the
// one thing that no loader can tell.
std::vector<std::size_t> function_addresses(const std::vector<char>& file) {
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<std::size_t> fields;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, file.data() + header.e_shoff + i * sizeof section, sizeof section);
        if (section.sh_type != SHT_DYNSYM) continue;
        for (std::size_t at = section.sh_offset; at < section.sh_offset + section.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + at, sizeof sym);
            if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_shndx != SHN_UNDEF)
                fields.push_back(at + offsetof(Elf64_Sym, st_value));
        }
    }
    return fields;
}

// Seeded damage to the module `counter`: bytes set at random, bits flipped and whole fields
// replaced by small and large numbers; a function's address is moved away from where it was by
// far. A damaged copy either is refused with the loader's reason or loads, starts, answers and
// shuts down as the module does; under the sanitizers nothing may read or jump anywhere else.
TEST_F(Loader, DamagedModulesAreRefusedBeforeTheyRun) {
    module_ = read_all(fs::path(KAXO_TEST_MODULES) / "counter.dxe");
    const auto parts = structure(module_);
    const auto functions = function_addresses(module_);
    ASSERT_EQ(functions.size(), 3u) << "init, shutdown and counter_total";
    std::mt19937 random(29);
    auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    int refused = 0, loaded = 0;
    for (int n = 0; n < 3000; ++n) {
        std::vector<char> damaged = module_;
        const int changes = 1 + static_cast<int>(below(3));
        for (int c = 0; c < changes; ++c) {
            const auto& [start, size] = parts[below(parts.size())];
            std::size_t at = start + below(size);
            const auto function = std::find_if(functions.begin(), functions.end(), [&](auto f) {
                return at >= f && at < f + sizeof(Elf64_Addr);
            });
            if (function != functions.end()) {
                Elf64_Addr value;
                std::memcpy(&value, &damaged[*function], sizeof value);
                const Elf64_Addr far[] = {0, ~Elf64_Addr{0}, value + 0x100000, random() | 0x100000};
                value = far[below(std::size(far))];
                std::memcpy(&damaged[*function], &value, sizeof value);
                continue;
            }
            switch (below(4)) {
            case 0: damaged[at] = static_cast<char>(below(256)); break;
            case 1: damaged[at] = static_cast<char>(damaged[at] ^ (1 << below(8))); break;
            default: {
                // A whole field: its 2, 4 or 8 bytes, aligned as fields are.
                const std::size_t width = std::size_t{2} << below(3);
                at -= at % width;
                if (at + width > damaged.size()) break;
                std::uint64_t value = 0;
                std::memcpy(&value, &damaged[at], width);
                const std::uint64_t choices[] = {
                    0,         1,         value + 1,      value - 1,
                    value + 8, value * 2, value + 0x1000, ~std::uint64_t{0},
                    random()};
                value = choices[below(std::size(choices))];
                std::memcpy(&damaged[at], &value, width);
            }
            }
        }
        const std::string name = "damaged" + std::to_string(n) + ".dxe";
        std::ofstream(folder_ / name, std::ios::binary)
            .write(damaged.data(), static_cast<long>(damaged.size()));
        void* handle = dlopen((folder_ / name).c_str(), RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(std::string(error).rfind((folder_ / name).string() + ": ", 0), 0u) << error;
            ++refused;
            continue;
        }
        using Init = void (*)(js_State*);
        using Shutdown = void (*)();
        const auto init = reinterpret_cast<Init>(dlsym(handle, "_init_counter"));
        const auto shutdown = reinterpret_cast<Shutdown>(dlsym(handle, "_shutdown_counter"));
        dlerror();
        if (!init) continue;
        ++loaded;
        script::State state = script::create_state({});
        js_State* J = state.get();
        init(J);
        ASSERT_EQ(js_ploadstring(J, "[test]", "CounterInits() + CounterJoin('a', 'b')"), 0);
        js_pushundefined(J);
        ASSERT_EQ(js_pcall(J, 0), 0) << "damage " << n;
        EXPECT_STREQ(js_tostring(J, -1), "1a+b") << "damage " << n;
        if (shutdown) shutdown();
    }
    EXPECT_GT(refused, 1000);
    EXPECT_GT(loaded, 100) << "damage that changes nothing the module does leaves it loadable";

    // Damage anywhere, the code included, never misleads the loader itself.
    for (int n = 0; n < 1000; ++n) {
        std::vector<char> damaged = module_;
        damaged[below(damaged.size())] = static_cast<char>(below(256));
        const std::string name = "anywhere" + std::to_string(n) + ".dxe";
        std::ofstream(folder_ / name, std::ios::binary)
            .write(damaged.data(), static_cast<long>(damaged.size()));
        if (void* handle = dlopen((folder_ / name).c_str(), RTLD_LOCAL)) {
            dlsym(handle, "_init_counter");
            dlsym(handle, "_shutdown_counter");
        }
        dlerror();
    }
}

} // namespace
