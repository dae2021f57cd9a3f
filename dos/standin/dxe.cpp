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
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

void* (*_dlsymresolver)(const char* symbol) = nullptr;

namespace {

constexpr std::size_t page_size = 4096;
constexpr std::size_t largest_image = std::size_t{1} << 30;

struct Module {
    std::string file;
    // The file it was read from: one file is one module, whatever name it is opened by.
    dev_t device = 0;
    ino_t inode = 0;
    bool global = false;
    std::byte* base = nullptr;
    std::size_t span = 0;
    // Exported names in the object format's spelling.
    std::unordered_map<std::string, void*> exports;
};

std::vector<const dxe_symbol_table*> tables;
// In the order of loading, which is the order in which their exports are searched.
std::vector<std::unique_ptr<Module>> modules;
std::string last_error;
bool error_pending = false;

void* fail(std::string text) {
    last_error = std::move(text);
    error_pending = true;
    return nullptr;
}

bool exists(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0;
}

// `name` as it stands, or the entry of its folder whose name matches without regard to case.
std::string find_file(const std::string& name) {
    if (exists(name)) return name;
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
    for (const auto& module : modules) {
        if (!module->global) continue;
        if (auto it = module->exports.find(name); it != module->exports.end()) return it->second;
    }
    return _dlsymresolver ? _dlsymresolver(name.c_str()) : nullptr;
}

struct Unmap {
    std::size_t span;
    void operator()(std::byte* base) const noexcept { munmap(base, span); }
};

struct CloseFd {
    void operator()(const int* fd) const noexcept { ::close(*fd); }
};

// The bytes of a regular file, or the reason why there are none.
struct FileBytes {
    std::vector<unsigned char> bytes;
    struct stat info {};
    std::string error;
};

FileBytes read_file(const std::string& path) {
    FileBytes out;
    // Opened without waiting, so that a FIFO or a device is refused rather than waited for.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        out.error = std::strerror(errno);
        return out;
    }
    const std::unique_ptr<const int, CloseFd> closer(&fd);
    if (::fstat(fd, &out.info) != 0) {
        out.error = std::strerror(errno);
    } else if (S_ISDIR(out.info.st_mode)) {
        out.error = std::strerror(EISDIR);
    } else if (!S_ISREG(out.info.st_mode)) {
        out.error = "not a module";
    } else if (static_cast<std::uint64_t>(out.info.st_size) > largest_image) {
        out.error = "not a module";
    } else {
        out.bytes.resize(static_cast<std::size_t>(out.info.st_size));
        std::size_t got = 0;
        while (got < out.bytes.size()) {
            const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.bytes.resize(got);
    }
    return out;
}

bool aligned(std::uint64_t value, std::uint64_t alignment) {
    return value % alignment == 0;
}

// Maps and binds one module read from `path`; null with the error text set when it cannot be
// used. Everything that the module's bytes tell the loader is checked before the module runs:
// every table lies in the file's part of a segment and is aligned for its entries, relocations
// write only the module's writable data and once each, relative addresses stay inside the
// module, exported functions lie in its code, and every import is bound.
std::unique_ptr<Module> load(const std::string& path, const std::vector<unsigned char>& file) {
    auto bad = [&](const std::string& why) {
        fail(path + ": " + why);
        return nullptr;
    };
    if (file.size() < sizeof(Elf64_Ehdr)) return bad("not a module");
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_machine != EM_X86_64 ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
        return bad("not a module");
    auto table_in_file = [&](std::uint64_t offset, std::uint64_t count, std::size_t size) {
        return offset <= file.size() && count <= (file.size() - offset) / size;
    };
    if (!aligned(header.e_phoff, alignof(Elf64_Phdr)) ||
        !table_in_file(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr)))
        return bad("damaged module");
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    std::memcpy(segments.data(), file.data() + header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr));

    // The loaded segments follow each other in memory and in the file, each at an offset in the
    // file that agrees with its address within the page.
    std::uint64_t low = UINT64_MAX, high = 0, file_end = 0;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type != PT_LOAD) continue;
        if (s.p_filesz > s.p_memsz || !table_in_file(s.p_offset, s.p_filesz, 1) ||
            s.p_vaddr + s.p_memsz < s.p_vaddr || s.p_vaddr < high ||
            (s.p_filesz && s.p_offset < file_end) ||
            s.p_offset % page_size != s.p_vaddr % page_size || !(s.p_flags & PF_R))
            return bad("damaged module");
        low = std::min(low, s.p_vaddr & ~(page_size - 1));
        high = s.p_vaddr + s.p_memsz;
        if (s.p_filesz) file_end = s.p_offset + s.p_filesz;
    }
    if (low >= high || high - low > largest_image) return bad("damaged module");
    const std::size_t span = (high - low + page_size - 1) & ~(page_size - 1);

    // Whether [vaddr, vaddr + size) lies in one loaded segment with all of `flags`, in its part
    // that comes from the file or (`memory`) anywhere in it.
    auto in_segment = [&](std::uint64_t vaddr, std::uint64_t size, std::uint32_t flags,
                          bool memory) {
        for (const Elf64_Phdr& s : segments) {
            if (s.p_type != PT_LOAD || (s.p_flags & flags) != flags) continue;
            const std::uint64_t extent = memory ? s.p_memsz : s.p_filesz;
            if (vaddr >= s.p_vaddr && vaddr - s.p_vaddr <= extent &&
                size <= extent - (vaddr - s.p_vaddr))
                return true;
        }
        return false;
    };
    auto in_file = [&](std::uint64_t vaddr, std::uint64_t size) {
        return in_segment(vaddr, size, 0, false);
    };
    auto in_code = [&](std::uint64_t vaddr, std::uint64_t size) {
        return in_segment(vaddr, size, PF_X, false);
    };
    auto in_image = [&](std::uint64_t vaddr, std::uint64_t size) {
        return vaddr >= low && vaddr - low <= span && size <= span - (vaddr - low);
    };
    // A table of `count` entries of `size` bytes at `vaddr`, aligned for them.
    auto table_in_image = [&](std::uint64_t vaddr, std::uint64_t count, std::size_t size,
                              std::size_t alignment) {
        return aligned(vaddr, alignment) && count <= UINT64_MAX / size &&
               in_file(vaddr, count * size);
    };

    const Elf64_Phdr* dynamic_segment = nullptr;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type == PT_DYNAMIC) dynamic_segment = &s;
    }
    if (!dynamic_segment) return bad("not a module");
    const std::uint64_t dynamic_count = dynamic_segment->p_memsz / sizeof(Elf64_Dyn);
    if (!table_in_image(dynamic_segment->p_vaddr, dynamic_count, sizeof(Elf64_Dyn),
                        alignof(Elf64_Dyn)))
        return bad("damaged module");

    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return bad("out of memory");
    std::unique_ptr<std::byte, Unmap> image(static_cast<std::byte*>(mapped), Unmap{span});
    std::byte* const bias = image.get() - low;
    for (const Elf64_Phdr& s : segments) {
        if (s.p_type == PT_LOAD && s.p_filesz)
            std::memcpy(bias + s.p_vaddr, file.data() + s.p_offset, s.p_filesz);
    }
    const auto* dynamic = reinterpret_cast<const Elf64_Dyn*>(bias + dynamic_segment->p_vaddr);

    std::uint64_t symtab = 0, strtab = 0, strsz = 0, rela = 0, relasz = 0, jmprel = 0, pltrelsz = 0,
                  pltrel = DT_RELA, pltgot = 0, init = 0, init_array = 0, init_arraysz = 0,
                  hash = 0;
    for (std::uint64_t i = 0; i < dynamic_count && dynamic[i].d_tag != DT_NULL; ++i) {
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
        case DT_PLTREL: pltrel = v; break;
        case DT_PLTGOT: pltgot = v; break;
        case DT_REL:
        case DT_RELR: return bad("unsupported relocation");
        case DT_INIT: init = v; break;
        case DT_INIT_ARRAY: init_array = v; break;
        case DT_INIT_ARRAYSZ: init_arraysz = v; break;
        case DT_HASH: hash = v; break;
        default: break;
        }
    }
    if (pltrel != DT_RELA) return bad("unsupported relocation");
    // The number of symbols: from the section table when there is one, else from the hash.
    std::vector<Elf64_Shdr> sections;
    if (header.e_shentsize == sizeof(Elf64_Shdr) && header.e_shnum &&
        table_in_file(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr))) {
        sections.resize(header.e_shnum);
        std::memcpy(sections.data(), file.data() + header.e_shoff,
                    sections.size() * sizeof(Elf64_Shdr));
    }
    // Each section of the image is where the segments put it, in one whose rights it needs,
    // and one that the file has no bytes for (zeros) beyond the file's part; the table of global
    // offsets is found by its name.
    const Elf64_Shdr* names_section =
        header.e_shstrndx < sections.size() ? &sections[header.e_shstrndx] : nullptr;
    if (names_section && !table_in_file(names_section->sh_offset, names_section->sh_size, 1))
        names_section = nullptr;
    auto section_name = [&](const Elf64_Shdr& section) -> std::string_view {
        if (!names_section || section.sh_name >= names_section->sh_size) return {};
        const char* at = reinterpret_cast<const char*>(file.data()) + names_section->sh_offset;
        const std::size_t room = names_section->sh_size - section.sh_name;
        return {at + section.sh_name, strnlen(at + section.sh_name, room)};
    };
    const Elf64_Shdr* got = nullptr;
    for (const Elf64_Shdr& section : sections) {
        if (!(section.sh_flags & SHF_ALLOC) || !section.sh_size) continue;
        const bool bits = section.sh_type != SHT_NOBITS;
        const std::uint32_t needs = PF_R | (section.sh_flags & SHF_WRITE ? PF_W : 0) |
                                    (section.sh_flags & SHF_EXECINSTR ? PF_X : 0);
        bool placed = false;
        for (const Elf64_Phdr& s : segments) {
            const std::uint64_t extent = bits ? s.p_filesz : s.p_memsz;
            placed =
                placed || (s.p_type == PT_LOAD && (s.p_flags & needs) == needs &&
                           section.sh_addr >= s.p_vaddr && section.sh_addr - s.p_vaddr <= extent &&
                           section.sh_size <= extent - (section.sh_addr - s.p_vaddr) &&
                           (bits ? section.sh_offset - section.sh_addr == s.p_offset - s.p_vaddr
                                 : section.sh_addr - s.p_vaddr >= s.p_filesz));
        }
        if (!placed) return bad("damaged module");
        if (section_name(section) == ".got") got = &section;
    }
    std::uint64_t symbol_count = 0;
    if (!sections.empty()) {
        for (const Elf64_Shdr& section : sections) {
            if (section.sh_type == SHT_DYNSYM) symbol_count = section.sh_size / sizeof(Elf64_Sym);
        }
    } else if (hash && table_in_image(hash, 2, sizeof(std::uint32_t), alignof(std::uint32_t))) {
        symbol_count = reinterpret_cast<const std::uint32_t*>(bias + hash)[1];
    }
    // Where the section table tells, a defined symbol lies in the section that it names.
    auto in_its_section = [&](const Elf64_Sym& sym) {
        if (sections.empty()) return true;
        if (sym.st_shndx >= sections.size()) return false;
        const Elf64_Shdr& section = sections[sym.st_shndx];
        if (!(section.sh_flags & SHF_ALLOC)) return false;
        return sym.st_value >= section.sh_addr &&
               sym.st_value - section.sh_addr <= section.sh_size &&
               sym.st_size <= section.sh_size - (sym.st_value - section.sh_addr);
    };
    auto relocations_in_file = [&](std::uint64_t at, std::uint64_t size) {
        return aligned(size, sizeof(Elf64_Rela)) && (at || !size) &&
               table_in_image(at, size / sizeof(Elf64_Rela), sizeof(Elf64_Rela),
                              alignof(Elf64_Rela));
    };
    if (symbol_count == 0 ||
        !table_in_image(symtab, symbol_count, sizeof(Elf64_Sym), alignof(Elf64_Sym)) || !strsz ||
        !in_file(strtab, strsz) || !relocations_in_file(rela, relasz) ||
        !relocations_in_file(jmprel, pltrelsz))
        return bad("damaged module");
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bias + symtab);
    const char* names = reinterpret_cast<const char*>(bias + strtab);
    if (names[strsz - 1] != '\0') return bad("damaged module");

    auto module = std::make_unique<Module>();
    module->file = path;
    std::vector<void*> values(symbol_count);
    // The imports, which a relocation must bind before the module can run.
    std::vector<bool> unbound(symbol_count);
    // The symbols whose value may be null: absolute ones.
    std::vector<bool> may_be_null(symbol_count);
    std::set<std::string> imports;
    std::string missing;
    for (std::uint64_t i = 1; i < symbol_count; ++i) {
        const Elf64_Sym& sym = symbols[i];
        if (sym.st_name >= strsz) return bad("damaged module");
        const std::string name = std::string("_") + (names + sym.st_name);
        const int binding = ELF64_ST_BIND(sym.st_info);
        const int type = ELF64_ST_TYPE(sym.st_info);
        if (sym.st_shndx == SHN_UNDEF) {
            if (name.size() == 1) continue;
            // An import is global or weak, and named once.
            if ((binding != STB_GLOBAL && binding != STB_WEAK) || !imports.insert(name).second)
                return bad("damaged module: " + name);
            values[i] = look_up(name);
            unbound[i] = true;
            // Weak or not, the module was made to call what it imports.
            if (!values[i]) missing += (missing.empty() ? "" : ", ") + name;
            continue;
        }
        if (type == STT_TLS) return bad("uses thread-local data");
        if (type == STT_GNU_IFUNC) return bad("unsupported symbol " + name);
        const bool exported = (binding == STB_GLOBAL || binding == STB_WEAK) &&
                              ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT;
        if (sym.st_shndx == SHN_ABS) {
            if (type == STT_FUNC) return bad("damaged module: " + name + " lies outside it");
            values[i] = reinterpret_cast<void*>(sym.st_value);
            may_be_null[i] = true;
        } else {
            const bool placed = type == STT_FUNC
                                    ? in_code(sym.st_value, std::max<std::uint64_t>(sym.st_size, 1))
                                    : in_image(sym.st_value, sym.st_size);
            if (!placed || !in_its_section(sym))
                return bad("damaged module: " + name + " lies outside its code");
            values[i] = bias + sym.st_value;
        }
        if (exported) module->exports.emplace(name, values[i]);
    }
    if (!missing.empty()) return bad("undefined symbols: " + missing);

    // The reason a relocation table cannot be applied, or null. The table of calls binds the
    // slots of the procedure linkage table's part of the global offsets in their order, after
    // its three reserved entries; the table of data binds the global offsets that the module
    // reads and the addresses in its data.
    constexpr std::uint64_t reserved_slots = 3;
    std::set<std::uint64_t> written;
    auto relocate = [&](std::uint64_t at, std::uint64_t size, bool calls) -> const char* {
        const auto* entries = reinterpret_cast<const Elf64_Rela*>(bias + at);
        for (std::uint64_t i = 0; i < size / sizeof(Elf64_Rela); ++i) {
            const Elf64_Rela& r = entries[i];
            const std::uint64_t symbol = ELF64_R_SYM(r.r_info);
            const auto type = ELF64_R_TYPE(r.r_info);
            if (calls != (type == R_X86_64_JUMP_SLOT) ||
                (calls && (!pltgot || r.r_offset != pltgot + (reserved_slots + i) * 8)) ||
                (type == R_X86_64_GLOB_DAT && got &&
                 !(r.r_offset >= got->sh_addr && r.r_offset - got->sh_addr < got->sh_size)))
                return "damaged module";
            // Each writes one aligned address of the module's writable data, and no two the
            // same.
            if (symbol >= symbol_count || !aligned(r.r_offset, sizeof(std::uint64_t)) ||
                !in_segment(r.r_offset, sizeof(std::uint64_t), PF_W, true) ||
                !written.insert(r.r_offset).second)
                return "damaged module";
            const auto s = reinterpret_cast<std::uint64_t>(values[symbol]);
            std::uint64_t value;
            switch (type) {
            case R_X86_64_RELATIVE:
                if (symbol || !in_image(static_cast<std::uint64_t>(r.r_addend), 0))
                    return "damaged module";
                value = reinterpret_cast<std::uint64_t>(bias) + r.r_addend;
                break;
            case R_X86_64_64: value = s + r.r_addend; break;
            case R_X86_64_JUMP_SLOT:
                // A call: to the program's functions or the module's own code.
                if (symbols[symbol].st_shndx != SHN_UNDEF && !in_code(symbols[symbol].st_value, 1))
                    return "damaged module";
                value = s;
                break;
            case R_X86_64_GLOB_DAT: value = s; break;
            default: return "unsupported relocation";
            }
            // A binding to no symbol, or to one that has no address.
            if (symbol == 0 ? type == R_X86_64_GLOB_DAT || type == R_X86_64_JUMP_SLOT
                            : !values[symbol] && !may_be_null[symbol])
                return "damaged module";
            if (symbol) unbound[symbol] = false;
            std::memcpy(bias + r.r_offset, &value, sizeof value);
        }
        return nullptr;
    };
    for (const auto& [at, size, calls] :
         {std::tuple{rela, relasz, false}, std::tuple{jmprel, pltrelsz, true}}) {
        if (const char* why = relocate(at, size, calls)) return bad(why);
    }
    // Every global offset is bound: none is left as the file has it.
    for (std::uint64_t slot = 0; got && slot + 8 <= got->sh_size; slot += 8) {
        if (!written.count(got->sh_addr + slot)) return bad("damaged module");
    }
    for (std::uint64_t i = 1; i < symbol_count; ++i) {
        if (unbound[i])
            return bad("damaged module: the import _" + std::string(names + symbols[i].st_name) +
                       " is never bound");
    }

    using Constructor = void (*)();
    std::vector<Constructor> constructors;
    if (init) {
        if (!in_code(init, 1)) return bad("damaged module");
        constructors.push_back(reinterpret_cast<Constructor>(bias + init));
    }
    if (init_array || init_arraysz) {
        if (!aligned(init_arraysz, sizeof(Constructor)) ||
            !table_in_image(init_array, init_arraysz / sizeof(Constructor), sizeof(Constructor),
                            alignof(Constructor)))
            return bad("damaged module");
        for (std::uint64_t i = 0; i < init_arraysz / sizeof(Constructor); ++i) {
            std::uint64_t address;
            std::memcpy(&address, bias + init_array + i * sizeof address, sizeof address);
            const std::uint64_t vaddr = address - reinterpret_cast<std::uint64_t>(bias);
            if (!in_code(vaddr, 1)) return bad("damaged module");
            constructors.push_back(reinterpret_cast<Constructor>(address));
        }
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
    for (Constructor constructor : constructors)
        constructor();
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
    const FileBytes read = read_file(path);
    if (!read.error.empty()) return fail(path + ": " + read.error);
    // A file that is open already, by this name or another, gives the module it became; it
    // is seen by later modules from the first open with global visibility on.
    for (const auto& module : modules) {
        if (module->device == read.info.st_dev && module->inode == read.info.st_ino) {
            if (mode & RTLD_GLOBAL) module->global = true;
            return module.get();
        }
    }
    std::unique_ptr<Module> module = load(path, read.bytes);
    if (!module) return nullptr;
    module->device = read.info.st_dev;
    module->inode = read.info.st_ino;
    module->global = (mode & RTLD_GLOBAL) != 0;
    modules.push_back(std::move(module));
    return modules.back().get();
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
