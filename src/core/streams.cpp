/*
 * Lets the media library read and write memory as if it were a file, by giving it tables of
 * callbacks. For reading, open_stream puts a Stream on the heap, and the callbacks get it back
 * through the void pointer until close deletes it. For writing, the MemoryOutput itself is that
 * state, so the bytes it gathers are still there after the stream is closed. Reading streams
 * refuse writes, and writing streams refuse reads and seeks.
 */
#include "core/streams.h"

#include <allegro.h>

#include <algorithm>
#include <new>

namespace kaxo {

namespace {

// A forward-only reader over bytes that a `Source` names at every call.
template <class Source> struct Stream {
    Source source;
    std::uint64_t position = 0;

    std::uint64_t size() const { return source.size(); }
    const std::uint8_t* data() const { return source.data(); }
    // If a ByteArray has shrunk since the last call, position can lie past the end; the test keeps
    // the subtraction from wrapping round to a huge count.
    std::uint64_t left() const { return position < size() ? size() - position : 0; }

    static Stream& of(void* p) { return *static_cast<Stream*>(p); }

    static int close(void* p) {
        delete &of(p);
        return 0;
    }
    static int getc(void* p) {
        Stream& s = of(p);
        return s.left() ? s.data()[s.position++] : EOF;
    }
    static int ungetc(int c, void* p) {
        Stream& s = of(p);
        // Only the byte just read can go back, as nothing is stored; the bounds keep position - 1
        // inside the bytes.
        if (s.position == 0 || s.position > s.size() || s.data()[s.position - 1] != c) return EOF;
        --s.position;
        return c;
    }
    static long fread(void* out, long n, void* p) {
        Stream& s = of(p);
        if (n <= 0) return 0;
        const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s.left());
        std::copy_n(s.data() + s.position, count, static_cast<std::uint8_t*>(out));
        s.position += count;
        return static_cast<long>(count);
    }
    static int putc(int, void*) { return EOF; }
    static long fwrite(const void*, long, void*) { return 0; }
    static int fseek(void* p, int offset) {
        Stream& s = of(p);
        const auto wanted = static_cast<std::uint64_t>(static_cast<unsigned int>(offset));
        // With 10 bytes and position 8, an offset of 5 moves 2 to the end and returns -1.
        const auto step = std::min(wanted, s.left());
        s.position += step;
        return step == wanted ? 0 : -1;
    }
    static int feof(void* p) { return of(p).position >= of(p).size(); }
    static int ferror(void*) { return 0; }

    static inline PACKFILE_VTABLE vtable = {close,  getc,  ungetc, fread, putc,
                                            fwrite, fseek, feof,   ferror};
};

struct OwnedBytes {
    Buffer bytes;
    std::uint64_t size() const { return bytes.size(); }
    const std::uint8_t* data() const { return bytes.data(); }
};

struct ArrayBytes {
    ByteArray* array;
    std::uint64_t size() const { return array->length; }
    const std::uint8_t* data() const { return array->data; }
};

// The state of a stream over a ZIP entry's bytes, and of one over a ByteArray.
using memfile_info = Stream<OwnedBytes>;
using bytearray_stream = Stream<ArrayBytes>;

template <class Source> PACKFILE* open_stream(Source source) {
    auto* state = new (std::nothrow) Stream<Source>{std::move(source)};
    if (!state) return nullptr;
    PACKFILE* file = pack_fopen_vtable(&Stream<Source>::vtable, state);
    // Without a PACKFILE nothing would ever call close, so the state is freed here.
    if (!file) delete state;
    return file;
}

} // namespace

PACKFILE* open_memory_stream(Buffer bytes) noexcept {
    if (!bytes) return nullptr;
    return open_stream(OwnedBytes{std::move(bytes)});
}

int MemoryOutput::close(void*) {
    return 0;
}

int MemoryOutput::getc(void*) {
    return EOF;
}

int MemoryOutput::ungetc(int, void*) {
    return EOF;
}

long MemoryOutput::fread(void*, long, void*) {
    return 0;
}

// Called from the library's C code, which no exception may cross.
int MemoryOutput::putc(int c, void* p) {
    // The cast keeps the result within 0 to 255, so that writing 0xFF is not taken for EOF.
    const auto byte = static_cast<std::uint8_t>(c);
    return fwrite(&byte, 1, p) == 1 ? byte : EOF;
}

long MemoryOutput::fwrite(const void* data, long n, void* p) {
    auto& out = *static_cast<MemoryOutput*>(p);
    // After one failure every later write is refused, so the bytes gathered have no gap in them.
    if (n <= 0 || out.failed_) return 0;
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.bytes_.insert(out.bytes_.end(), bytes, bytes + n);
        return n;
    } catch (const std::exception&) {
        out.failed_ = true;
        return 0;
    }
}

int MemoryOutput::fseek(void*, int) {
    return -1;
}

int MemoryOutput::feof(void*) {
    return 0;
}

int MemoryOutput::ferror(void* p) {
    return static_cast<MemoryOutput*>(p)->failed_;
}

PACKFILE* MemoryOutput::open() noexcept {
    // The table is static because the PACKFILE keeps pointing to it; the object's own address is
    // the state, so it must not move while a stream is open.
    static PACKFILE_VTABLE vtable = {close, getc, ungetc, fread, putc, fwrite, fseek, feof, ferror};
    return pack_fopen_vtable(&vtable, this);
}

} // namespace kaxo

// The array must outlive the stream, which looks up its length and data anew at each call.
extern "C" PACKFILE* open_bytearray(ByteArray* array) {
    return array ? kaxo::open_stream(kaxo::ArrayBytes{array}) : nullptr;
}
