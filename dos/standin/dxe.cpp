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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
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

// An open descriptor, closed with its owner.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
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
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        out.error = std::strerror(errno);
    } else if (::fstat(fd.get(), &out.info) != 0) {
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
            const ssize_t n = ::read(fd.get(), out.bytes.data() + got, out.bytes.size() - got);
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

// Maps and binds one module from its file's bytes. Everything that the bytes tell the loader
// is checked before any of the module runs: every table lies in the file's part of a segment and
// is aligned for its entries, each section is where the segments put it with the rights it
// needs, relocations write only the module's writable data and once each, relative addresses
// stay inside the module, its functions lie in its code, and every import is bound. Each step
// gives the reason why the module cannot be used, or nothing.
class Linker {
  public:
    explicit Linker(const std::vector<unsigned char>& file) : file_(file) {}

    std::unique_ptr<Module> link(const std::string& path) {
        module_ = std::make_unique<Module>();
        module_->file = path;
        for (auto step :
             {&Linker::read_segments, &Linker::read_sections, &Linker::map, &Linker::read_dynamic,
              &Linker::read_symbols, &Linker::relocate, &Linker::find_constructors}) {
            if (const std::string why = (this->*step)(); !why.empty()) {
                fail(path + ": " + why);
                return nullptr;
            }
        }
        protect();
        module_->base = image_.release();
        module_->span = span_;
        for (Constructor constructor : constructors_)
            constructor();
        return std::move(module_);
    }

  private:
    using Constructor = void (*)();
    static constexpr const char* foreign = "not a module";
    static constexpr const char* damaged = "damaged module";
    static constexpr const char* unsupported = "unsupported relocation";

    // A table of `count` entries of `size` bytes at `offset` of the file.
    bool table_in_file(std::uint64_t offset, std::uint64_t count, std::size_t size) const {
        return offset <= file_.size() && count <= (file_.size() - offset) / size;
    }
    // Whether [vaddr, vaddr + size) lies in one loaded segment with all of `flags`, in its part
    // that comes from the file or (`memory`) anywhere in it.
    bool in_segment(std::uint64_t vaddr, std::uint64_t size, std::uint32_t flags,
                    bool memory) const {
        for (const Elf64_Phdr& s : segments_) {
            if (s.p_type != PT_LOAD || (s.p_flags & flags) != flags) continue;
            const std::uint64_t extent = memory ? s.p_memsz : s.p_filesz;
            if (vaddr >= s.p_vaddr && vaddr - s.p_vaddr <= extent &&
                size <= extent - (vaddr - s.p_vaddr))
                return true;
        }
        return false;
    }
    bool in_file(std::uint64_t vaddr, std::uint64_t size) const {
        return in_segment(vaddr, size, 0, false);
    }
    bool in_code(std::uint64_t vaddr, std::uint64_t size) const {
        return in_segment(vaddr, size, PF_X, false);
    }
    bool in_image(std::uint64_t vaddr, std::uint64_t size) const {
        return vaddr >= low_ && vaddr - low_ <= span_ && size <= span_ - (vaddr - low_);
    }
    // A table of `count` entries of `size` bytes at `vaddr` of the image, aligned for them.
    bool table_in_image(std::uint64_t vaddr, std::uint64_t count, std::size_t size,
                        std::size_t alignment) const {
        return aligned(vaddr, alignment) && count <= UINT64_MAX / size &&
               in_file(vaddr, count * size);
    }
    bool relocations_in_image(std::uint64_t at, std::uint64_t size) const {
        return aligned(size, sizeof(Elf64_Rela)) && (at || !size) &&
               table_in_image(at, size / sizeof(Elf64_Rela), sizeof(Elf64_Rela),
                              alignof(Elf64_Rela));
    }
    template <typename T> const T* at(std::uint64_t vaddr) const {
        return reinterpret_cast<const T*>(bias_ + vaddr);
    }

    // The header and the program's segments, which follow each other in memory and in the
    // file, each at an offset in the file that agrees with its address within the page.
    std::string read_segments() {
        if (file_.size() < sizeof(Elf64_Ehdr)) return foreign;
        std::memcpy(&header_, file_.data(), sizeof header_);
        if (std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0 ||
            header_.e_ident[EI_CLASS] != ELFCLASS64 || header_.e_ident[EI_DATA] != ELFDATA2LSB ||
            header_.e_type != ET_DYN || header_.e_machine != EM_X86_64 ||
            header_.e_phentsize != sizeof(Elf64_Phdr) || header_.e_phnum == 0)
            return foreign;
        if (!aligned(header_.e_phoff, alignof(Elf64_Phdr)) ||
            !table_in_file(header_.e_phoff, header_.e_phnum, sizeof(Elf64_Phdr)))
            return damaged;
        segments_.resize(header_.e_phnum);
        std::memcpy(segments_.data(), file_.data() + header_.e_phoff,
                    segments_.size() * sizeof(Elf64_Phdr));
        std::uint64_t high = 0, file_end = 0;
        for (const Elf64_Phdr& s : segments_) {
            if (s.p_type == PT_DYNAMIC) dynamic_segment_ = &s;
            if (s.p_type != PT_LOAD) continue;
            if (s.p_filesz > s.p_memsz || !table_in_file(s.p_offset, s.p_filesz, 1) ||
                s.p_vaddr + s.p_memsz < s.p_vaddr || s.p_vaddr < high ||
                (s.p_filesz && s.p_offset < file_end) ||
                s.p_offset % page_size != s.p_vaddr % page_size || !(s.p_flags & PF_R))
                return damaged;
            low_ = std::min(low_, s.p_vaddr & ~(page_size - 1));
            high = s.p_vaddr + s.p_memsz;
            if (s.p_filesz) file_end = s.p_offset + s.p_filesz;
        }
        if (low_ >= high || high - low_ > largest_image) return damaged;
        span_ = (high - low_ + page_size - 1) & ~(page_size - 1);
        if (!dynamic_segment_) return foreign;
        return {};
    }

    std::string_view section_name(const Elf64_Shdr& section) const {
        if (header_.e_shstrndx >= sections_.size()) return {};
        const Elf64_Shdr& names = sections_[header_.e_shstrndx];
        if (!table_in_file(names.sh_offset, names.sh_size, 1) || section.sh_name >= names.sh_size)
            return {};
        const char* name =
            reinterpret_cast<const char*>(file_.data()) + names.sh_offset + section.sh_name;
        return {name, strnlen(name, names.sh_size - section.sh_name)};
    }

    // The section table, where there is one: each section of the image is where the segments
    // put it, in one whose rights it needs, and one that the file has no bytes for (zeros)
    // beyond the file's part. The table of global offsets is found by its name.
    std::string read_sections() {
        if (header_.e_shentsize != sizeof(Elf64_Shdr) || !header_.e_shnum ||
            !table_in_file(header_.e_shoff, header_.e_shnum, sizeof(Elf64_Shdr)))
            return {};
        sections_.resize(header_.e_shnum);
        std::memcpy(sections_.data(), file_.data() + header_.e_shoff,
                    sections_.size() * sizeof(Elf64_Shdr));
        for (const Elf64_Shdr& section : sections_) {
            if (!(section.sh_flags & SHF_ALLOC) || !section.sh_size) continue;
            const bool bits = section.sh_type != SHT_NOBITS;
            const std::uint32_t needs = PF_R | (section.sh_flags & SHF_WRITE ? PF_W : 0) |
                                        (section.sh_flags & SHF_EXECINSTR ? PF_X : 0);
            bool placed = false;
            for (const Elf64_Phdr& s : segments_) {
                const std::uint64_t extent = bits ? s.p_filesz : s.p_memsz;
                placed = placed ||
                         (s.p_type == PT_LOAD && (s.p_flags & needs) == needs &&
                          section.sh_addr >= s.p_vaddr && section.sh_addr - s.p_vaddr <= extent &&
                          section.sh_size <= extent - (section.sh_addr - s.p_vaddr) &&
                          (bits ? section.sh_offset - section.sh_addr == s.p_offset - s.p_vaddr
                                : section.sh_addr - s.p_vaddr >= s.p_filesz));
            }
            if (!placed) return damaged;
            if (section_name(section) == ".got") got_ = &section;
        }
        return {};
    }

    // Where the section table tells, a defined symbol lies in the section that it names.
    bool in_its_section(const Elf64_Sym& sym) const {
        if (sections_.empty()) return true;
        if (sym.st_shndx >= sections_.size()) return false;
        const Elf64_Shdr& section = sections_[sym.st_shndx];
        return (section.sh_flags & SHF_ALLOC) && sym.st_value >= section.sh_addr &&
               sym.st_value - section.sh_addr <= section.sh_size &&
               sym.st_size <= section.sh_size - (sym.st_value - section.sh_addr);
    }

    // The image in memory, writable until it is bound, with the file's part of each segment.
    std::string map() {
        void* mapped =
            mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return "out of memory";
        image_ = {static_cast<std::byte*>(mapped), Unmap{span_}};
        bias_ = image_.get() - low_;
        for (const Elf64_Phdr& s : segments_) {
            if (s.p_type == PT_LOAD && s.p_filesz)
                std::memcpy(bias_ + s.p_vaddr, file_.data() + s.p_offset, s.p_filesz);
        }
        return {};
    }

    // The dynamic section and the tables that it names.
    std::string read_dynamic() {
        const std::uint64_t count = dynamic_segment_->p_memsz / sizeof(Elf64_Dyn);
        if (!table_in_image(dynamic_segment_->p_vaddr, count, sizeof(Elf64_Dyn),
                            alignof(Elf64_Dyn)))
            return damaged;
        const auto* dynamic = at<Elf64_Dyn>(dynamic_segment_->p_vaddr);
        std::uint64_t hash = 0, pltrel = DT_RELA;
        for (std::uint64_t i = 0; i < count && dynamic[i].d_tag != DT_NULL; ++i) {
            const std::uint64_t v = dynamic[i].d_un.d_val;
            switch (dynamic[i].d_tag) {
            case DT_NEEDED: return "needs a library of its own";
            case DT_SYMTAB: symtab_ = v; break;
            case DT_STRTAB: strtab_ = v; break;
            case DT_STRSZ: strsz_ = v; break;
            case DT_RELA: rela_ = v; break;
            case DT_RELASZ: relasz_ = v; break;
            case DT_JMPREL: jmprel_ = v; break;
            case DT_PLTRELSZ: pltrelsz_ = v; break;
            case DT_PLTREL: pltrel = v; break;
            case DT_PLTGOT: pltgot_ = v; break;
            case DT_REL:
            case DT_RELR: return unsupported;
            case DT_INIT: init_ = v; break;
            case DT_INIT_ARRAY: init_array_ = v; break;
            case DT_INIT_ARRAYSZ: init_arraysz_ = v; break;
            case DT_HASH: hash = v; break;
            default: break;
            }
        }
        if (pltrel != DT_RELA) return unsupported;
        // The number of symbols: from the section table when there is one, else from the hash.
        if (!sections_.empty()) {
            for (const Elf64_Shdr& section : sections_) {
                if (section.sh_type == SHT_DYNSYM)
                    symbol_count_ = section.sh_size / sizeof(Elf64_Sym);
            }
        } else if (hash && table_in_image(hash, 2, sizeof(std::uint32_t), alignof(std::uint32_t))) {
            symbol_count_ = at<std::uint32_t>(hash)[1];
        }
        if (symbol_count_ == 0 ||
            !table_in_image(symtab_, symbol_count_, sizeof(Elf64_Sym), alignof(Elf64_Sym)) ||
            !strsz_ || !in_file(strtab_, strsz_) || !relocations_in_image(rela_, relasz_) ||
            !relocations_in_image(jmprel_, pltrelsz_))
            return damaged;
        symbols_ = at<Elf64_Sym>(symtab_);
        names_ = at<char>(strtab_);
        if (names_[strsz_ - 1] != '\0') return damaged;
        return {};
    }

    // Every symbol's address: an import's from the program or an earlier module, a symbol of
    // the module's own where it lies. The module's global symbols are its exports.
    std::string read_symbols() {
        values_.resize(symbol_count_);
        unbound_.resize(symbol_count_);
        may_be_null_.resize(symbol_count_);
        std::set<std::string> imports;
        std::string missing;
        for (std::uint64_t i = 1; i < symbol_count_; ++i) {
            const Elf64_Sym& sym = symbols_[i];
            if (sym.st_name >= strsz_) return damaged;
            const std::string name = std::string("_") + (names_ + sym.st_name);
            const int binding = ELF64_ST_BIND(sym.st_info);
            const int type = ELF64_ST_TYPE(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF) {
                if (name.size() == 1) continue;
                // An import is global or weak, and named once.
                if ((binding != STB_GLOBAL && binding != STB_WEAK) || !imports.insert(name).second)
                    return std::string(damaged) + ": " + name;
                values_[i] = look_up(name);
                unbound_[i] = true;
                // Weak or not, the module was made to call what it imports.
                if (!values_[i]) missing += (missing.empty() ? "" : ", ") + name;
                continue;
            }
            if (type == STT_TLS) return "uses thread-local data";
            if (type == STT_GNU_IFUNC) return "unsupported symbol " + name;
            if (sym.st_shndx == SHN_ABS) {
                if (type == STT_FUNC)
                    return std::string(damaged) + ": " + name + " lies outside it";
                values_[i] = reinterpret_cast<void*>(sym.st_value);
                may_be_null_[i] = true;
            } else {
                const bool placed =
                    type == STT_FUNC
                        ? in_code(sym.st_value, std::max<std::uint64_t>(sym.st_size, 1))
                        : in_image(sym.st_value, sym.st_size);
                if (!placed || !in_its_section(sym))
                    return std::string(damaged) + ": " + name + " lies outside its code";
                values_[i] = bias_ + sym.st_value;
            }
            if ((binding == STB_GLOBAL || binding == STB_WEAK) &&
                ELF64_ST_VISIBILITY(sym.st_other) == STV_DEFAULT)
                module_->exports.emplace(name, values_[i]);
        }
        if (!missing.empty()) return "undefined symbols: " + missing;
        return {};
    }

    // One relocation, checked and applied. The table of calls (`calls`) binds the slots of the
    // procedure linkage table's part of the global offsets in their order, after its three
    // reserved entries; the other table binds the global offsets that the module reads and the
    // addresses in its data.
    std::string apply(const Elf64_Rela& r, std::uint64_t index, bool calls) {
        constexpr std::uint64_t reserved_slots = 3;
        const std::uint64_t symbol = ELF64_R_SYM(r.r_info);
        const auto type = ELF64_R_TYPE(r.r_info);
        if (calls != (type == R_X86_64_JUMP_SLOT) ||
            (calls && (!pltgot_ || r.r_offset != pltgot_ + (reserved_slots + index) * 8)) ||
            (type == R_X86_64_GLOB_DAT && got_ &&
             !(r.r_offset >= got_->sh_addr && r.r_offset - got_->sh_addr < got_->sh_size)))
            return damaged;
        // Each writes one aligned address of the module's writable data, and no two the same.
        if (symbol >= symbol_count_ || !aligned(r.r_offset, sizeof(std::uint64_t)) ||
            !in_segment(r.r_offset, sizeof(std::uint64_t), PF_W, true) ||
            !written_.insert(r.r_offset).second)
            return damaged;
        const auto s = reinterpret_cast<std::uint64_t>(values_[symbol]);
        std::uint64_t value;
        switch (type) {
        case R_X86_64_RELATIVE:
            if (symbol || !in_image(static_cast<std::uint64_t>(r.r_addend), 0)) return damaged;
            value = reinterpret_cast<std::uint64_t>(bias_) + r.r_addend;
            break;
        case R_X86_64_64: value = s + r.r_addend; break;
        case R_X86_64_JUMP_SLOT:
            // A call: to the program's functions or the module's own code.
            if (symbols_[symbol].st_shndx != SHN_UNDEF && !in_code(symbols_[symbol].st_value, 1))
                return damaged;
            value = s;
            break;
        case R_X86_64_GLOB_DAT: value = s; break;
        default: return unsupported;
        }
        // A binding to no symbol, or to one that has no address.
        if (symbol == 0 ? type == R_X86_64_GLOB_DAT || type == R_X86_64_JUMP_SLOT
                        : !values_[symbol] && !may_be_null_[symbol])
            return damaged;
        if (symbol) unbound_[symbol] = false;
        std::memcpy(bias_ + r.r_offset, &value, sizeof value);
        return {};
    }

    // Both relocation tables; then no global offset is left as the file has it, and no import
    // unbound.
    std::string relocate() {
        for (const auto& [table, size, calls] :
             {std::tuple{rela_, relasz_, false}, std::tuple{jmprel_, pltrelsz_, true}}) {
            const auto* entries = at<Elf64_Rela>(table);
            for (std::uint64_t i = 0; i < size / sizeof(Elf64_Rela); ++i) {
                if (ELF64_R_TYPE(entries[i].r_info) == R_X86_64_NONE && !calls) continue;
                if (std::string why = apply(entries[i], i, calls); !why.empty()) return why;
            }
        }
        for (std::uint64_t slot = 0; got_ && slot + 8 <= got_->sh_size; slot += 8) {
            if (!written_.count(got_->sh_addr + slot)) return damaged;
        }
        for (std::uint64_t i = 1; i < symbol_count_; ++i) {
            if (unbound_[i])
                return std::string(damaged) + ": the import _" + (names_ + symbols_[i].st_name) +
                       " is never bound";
        }
        return {};
    }

    // The module's own constructors, each in its code.
    std::string find_constructors() {
        if (init_) {
            if (!in_code(init_, 1)) return damaged;
            constructors_.push_back(reinterpret_cast<Constructor>(bias_ + init_));
        }
        if (!init_array_ && !init_arraysz_) return {};
        if (!aligned(init_arraysz_, sizeof(Constructor)) ||
            !table_in_image(init_array_, init_arraysz_ / sizeof(Constructor), sizeof(Constructor),
                            alignof(Constructor)))
            return damaged;
        for (std::uint64_t i = 0; i < init_arraysz_ / sizeof(Constructor); ++i) {
            std::uint64_t address;
            std::memcpy(&address, bias_ + init_array_ + i * sizeof address, sizeof address);
            if (!in_code(address - reinterpret_cast<std::uint64_t>(bias_), 1)) return damaged;
            constructors_.push_back(reinterpret_cast<Constructor>(address));
        }
        return {};
    }

    // Each segment gets the rights that it asks for.
    void protect() {
        for (const Elf64_Phdr& s : segments_) {
            if (s.p_type != PT_LOAD) continue;
            const int protection = (s.p_flags & PF_R ? PROT_READ : 0) |
                                   (s.p_flags & PF_W ? PROT_WRITE : 0) |
                                   (s.p_flags & PF_X ? PROT_EXEC : 0);
            std::byte* start = bias_ + (s.p_vaddr & ~(page_size - 1));
            const std::size_t length = (bias_ + s.p_vaddr + s.p_memsz) - start;
            mprotect(start, length, protection);
        }
    }

    const std::vector<unsigned char>& file_;
    std::unique_ptr<Module> module_;
    Elf64_Ehdr header_{};
    std::vector<Elf64_Phdr> segments_;
    std::vector<Elf64_Shdr> sections_;
    const Elf64_Phdr* dynamic_segment_ = nullptr;
    const Elf64_Shdr* got_ = nullptr;
    std::uint64_t low_ = UINT64_MAX;
    std::size_t span_ = 0;
    std::unique_ptr<std::byte, Unmap> image_{nullptr, Unmap{0}};
    std::byte* bias_ = nullptr;
    std::uint64_t symtab_ = 0, strtab_ = 0, strsz_ = 0, rela_ = 0, relasz_ = 0, jmprel_ = 0,
                  pltrelsz_ = 0, pltgot_ = 0, init_ = 0, init_array_ = 0, init_arraysz_ = 0;
    std::uint64_t symbol_count_ = 0;
    const Elf64_Sym* symbols_ = nullptr;
    const char* names_ = nullptr;
    std::vector<void*> values_;
    // The imports, which a relocation must bind before the module can run.
    std::vector<bool> unbound_;
    // The symbols whose value may be null: absolute ones.
    std::vector<bool> may_be_null_;
    std::set<std::uint64_t> written_;
    std::vector<Constructor> constructors_;
};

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
    std::unique_ptr<Module> module = Linker(read.bytes).link(path);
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
