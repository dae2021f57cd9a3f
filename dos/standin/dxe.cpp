// The runtime library's dynamic-module loader. A module is a position-independent shared object
// that needs no library of its own; the loader maps it, reads its imports itself and binds each
// through the registered symbol tables, then the modules already loaded with global visibility,
// then the unresolved-symbol hook. Nothing else is searched: a name that the host's C library
// has but no table exports leaves the module unloadable.
//
// Names are spelled as the DOS object format spells them, with one leading underscore: the
// module's function `init_foo` is found as "_init_foo", and its import `malloc` is looked up
// as "_malloc".
#include <dlfcn.h>
#include <sys/dxe.h>

#include <dirent.h>
#include <elf.h>
#include <strings.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

void* (*_dlsymresolver)(const char* symbol) = nullptr;

namespace {

constexpr std::size_t page_size = 4096;

struct Module {
    std::string file;
    std::byte* base = nullptr;
    std::size_t span = 0;
    // Exported names in the object format's spelling.
    std::unordered_map<std::string, void*> exports;
};

std::vector<const dxe_symbol_table*> tables;
std::vector<std::unique_ptr<Module>> global_modules;
std::vector<std::unique_ptr<Module>> local_modules;
std::string last_error;
bool error_pending = false;

void* fail(std::string text) {
    last_error = std::move(text);
    error_pending = true;
    return nullptr;
}

// `name` as it stands, or the entry of its folder whose name matches without regard to case.
std::string find_file(const std::string& name) {
    if (std::ifstream(name)) return name;
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return {};
    while (const dirent* entry = readdir(dir.get())) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0)
            return slash == std::string::npos ? entry->d_name : folder + "/" + entry->d_name;
    }
    return {};
}

void* look_up(const std::string& name) {
    for (const dxe_symbol_table* table : tables) {
        for (const dxe_symbol_table* entry = table; entry->name; ++entry) {
            if (entry->offset && name == entry->name) return entry->offset;
        }
    }
    for (const auto& module : global_modules) {
        if (auto it = module->exports.find(name); it != module->exports.end()) return it->second;
    }
    return _dlsymresolver ? _dlsymresolver(name.c_str()) : nullptr;
}

struct Unmap {
    std::size_t span;
    void operator()(std::byte* base) const noexcept { munmap(base, span); }
};

// Maps and binds one module; null with the error text set when it cannot be used.
std::unique_ptr<Module> load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    auto bad = [&](const char* why) {
        fail(path + ": " + why);
        return nullptr;
    };
    if (file.size() < sizeof(Elf64_Ehdr)) return bad("not a module");
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN ||
        header.e_machine != EM_X86_64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return bad("not a module");
    auto table_in_file = [&](std::uint64_t offset, std::uint64_t count, std::size_t size) {
        return offset <= file.size() && count <= (file.size() - offset) / size;
    };
    if (!table_in_file(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr)))
        return bad("damaged module");
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    std::memcpy(segments.data(), file.data() + header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr));

    std::uint64_t low = UINT64_MAX, high = 0;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type != PT_LOAD) continue;
        if (s.p_filesz > s.p_memsz || !table_in_file(s.p_offset, s.p_filesz, 1) ||
            s.p_vaddr + s.p_memsz < s.p_vaddr)
            return bad("damaged module");
        low = std::min(low, s.p_vaddr & ~(page_size - 1));
        high = std::max(high, s.p_vaddr + s.p_memsz);
    }
    if (low >= high || high - low > (1u << 30)) return bad("damaged module");
    const std::size_t span = (high - low + page_size - 1) & ~(page_size - 1);
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return bad("out of memory");
    std::unique_ptr<std::byte, Unmap> image(static_cast<std::byte*>(mapped), Unmap{span});
    std::byte* const bias = image.get() - low;
    auto inside = [&](std::uint64_t vaddr, std::uint64_t size) {
        return vaddr >= low && vaddr - low <= span && size <= span - (vaddr - low);
    };
    const Elf64_Dyn* dynamic = nullptr;
    std::size_t dynamic_count = 0;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type == PT_LOAD)
            std::memcpy(bias + s.p_vaddr, file.data() + s.p_offset, s.p_filesz);
        if (s.p_type == PT_DYNAMIC) {
            if (!inside(s.p_vaddr, s.p_memsz)) return bad("damaged module");
            dynamic = reinterpret_cast<const Elf64_Dyn*>(bias + s.p_vaddr);
            dynamic_count = s.p_memsz / sizeof(Elf64_Dyn);
        }
    }
    if (!dynamic) return bad("not a module");

    std::uint64_t symtab = 0, strtab = 0, strsz = 0, rela = 0, relasz = 0, jmprel = 0, pltrelsz = 0,
                  init = 0, init_array = 0, init_arraysz = 0, hash = 0;
    for (std::size_t i = 0; i < dynamic_count && dynamic[i].d_tag != DT_NULL; ++i) {
        const std::uint64_t v = dynamic[i].d_un.d_val;
        switch (dynamic[i].d_tag) {
        case DT_NEEDED: return bad("needs a library of its own");
        case DT_SYMTAB: symtab = v; break;
        case DT_STRTAB: strtab = v; break;
        case DT_STRSZ: strsz = v; break;
        case DT_RELA: rela = v; break;
        case DT_RELASZ: relasz = v; break;
        case DT_JMPREL: jmprel = v; break;
        case DT_PLTRELSZ: pltrelsz = v; break;
        case DT_INIT: init = v; break;
        case DT_INIT_ARRAY: init_array = v; break;
        case DT_INIT_ARRAYSZ: init_arraysz = v; break;
        case DT_HASH: hash = v; break;
        default: break;
        }
    }
    // The number of symbols: from the section table when there is one, else from the hash.
    std::uint64_t symbol_count = 0;
    if (header.e_shentsize == sizeof(Elf64_Shdr) &&
        table_in_file(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr))) {
        for (int i = 0; i < header.e_shnum; ++i) {
            Elf64_Shdr section;
            std::memcpy(&section, file.data() + header.e_shoff + i * sizeof section,
                        sizeof section);
            if (section.sh_type == SHT_DYNSYM) symbol_count = section.sh_size / sizeof(Elf64_Sym);
        }
    } else if (hash && inside(hash, 8)) {
        symbol_count = reinterpret_cast<const std::uint32_t*>(bias + hash)[1];
    }
    if (symbol_count == 0 || !inside(symtab, symbol_count * sizeof(Elf64_Sym)) ||
        !inside(strtab, strsz) || !strsz || !inside(rela, relasz) || !inside(jmprel, pltrelsz))
        return bad("damaged module");
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bias + symtab);
    const char* names = reinterpret_cast<const char*>(bias + strtab);
    if (names[strsz - 1] != '\0') return bad("damaged module");

    auto module = std::make_unique<Module>();
    module->file = path;
    std::vector<void*> values(symbol_count);
    std::string missing;
    for (std::uint64_t i = 1; i < symbol_count; ++i) {
        const Elf64_Sym& sym = symbols[i];
        if (sym.st_name >= strsz) return bad("damaged module");
        const std::string name = std::string("_") + (names + sym.st_name);
        const int binding = ELF64_ST_BIND(sym.st_info);
        if (sym.st_shndx == SHN_UNDEF) {
            if (name.size() == 1) continue;
            values[i] = look_up(name);
            if (!values[i] && binding != STB_WEAK) missing += (missing.empty() ? "" : ", ") + name;
        } else if (ELF64_ST_TYPE(sym.st_info) == STT_TLS) {
            return bad("uses thread-local data");
        } else {
            values[i] = sym.st_shndx == SHN_ABS ? reinterpret_cast<void*>(sym.st_value)
                                                : static_cast<void*>(bias + sym.st_value);
            if ((binding == STB_GLOBAL || binding == STB_WEAK) &&
                ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT)
                module->exports.emplace(name, values[i]);
        }
    }
    if (!missing.empty()) {
        fail(path + ": undefined symbols: " + missing);
        return nullptr;
    }

    // The reason a relocation table cannot be applied, or null.
    auto relocate = [&](std::uint64_t at, std::uint64_t size) -> const char* {
        const auto* entries = reinterpret_cast<const Elf64_Rela*>(bias + at);
        for (std::uint64_t i = 0; i < size / sizeof(Elf64_Rela); ++i) {
            const Elf64_Rela& r = entries[i];
            const std::uint64_t symbol = ELF64_R_SYM(r.r_info);
            if (!inside(r.r_offset, sizeof(std::uint64_t)) || (symbol && symbol >= symbol_count))
                return "damaged module";
            const auto s = reinterpret_cast<std::uint64_t>(symbol ? values[symbol] : nullptr);
            std::uint64_t value;
            switch (ELF64_R_TYPE(r.r_info)) {
            case R_X86_64_NONE: continue;
            case R_X86_64_RELATIVE:
                value = reinterpret_cast<std::uint64_t>(bias) + r.r_addend;
                break;
            case R_X86_64_64: value = s + r.r_addend; break;
            case R_X86_64_GLOB_DAT:
            case R_X86_64_JUMP_SLOT: value = s; break;
            default: return "unsupported relocation";
            }
            std::memcpy(bias + r.r_offset, &value, sizeof value);
        }
        return nullptr;
    };
    for (const auto& [at, size] : {std::pair{rela, relasz}, std::pair{jmprel, pltrelsz}}) {
        if (const char* why = relocate(at, size)) return bad(why);
    }

    for (const Elf64_Phdr& s : segments) {
        if (s.p_type != PT_LOAD) continue;
        const int protection = (s.p_flags & PF_R ? PROT_READ : 0) |
                               (s.p_flags & PF_W ? PROT_WRITE : 0) |
                               (s.p_flags & PF_X ? PROT_EXEC : 0);
        std::byte* start = bias + (s.p_vaddr & ~(page_size - 1));
        const std::size_t length = (bias + s.p_vaddr + s.p_memsz) - start;
        mprotect(start, length, protection);
    }
    module->base = image.release();
    module->span = span;
    using Constructor = void (*)();
    if (init && inside(init, 1)) reinterpret_cast<Constructor>(bias + init)();
    if (init_array && inside(init_array, init_arraysz)) {
        const auto* constructors = reinterpret_cast<const Constructor*>(bias + init_array);
        for (std::uint64_t i = 0; i < init_arraysz / sizeof(Constructor); ++i)
            constructors[i]();
    }
    return module;
}

} // namespace

extern "C" {

int dlregsym(const dxe_symbol_table* table) {
    try {
        tables.push_back(table);
        return static_cast<int>(tables.size() - 1);
    } catch (...) {
        return -1;
    }
}

void* dlopen(const char* file, int mode) {
    const std::string path = find_file(file ? file : "");
    if (path.empty()) return fail(std::string(file ? file : "") + ": file not found");
    std::unique_ptr<Module> module = load(path);
    if (!module) return nullptr;
    Module* handle = module.get();
    (mode & RTLD_GLOBAL ? global_modules : local_modules).push_back(std::move(module));
    return handle;
}

void* dlsym(void* handle, const char* symbol) {
    const auto* module = static_cast<const Module*>(handle);
    if (module && symbol) {
        if (auto it = module->exports.find(symbol); it != module->exports.end()) return it->second;
    }
    return fail(std::string(symbol ? symbol : "") + ": symbol not found");
}

const char* dlerror() {
    if (!error_pending) return nullptr;
    error_pending = false;
    return last_error.c_str();
}

// Modules stay mapped until the program ends: others may have bound to their exports.
int dlclose(void*) {
    return 0;
}

} // extern "C"
