#include "transfer.h"

#include <algorithm>
#include <cstring>

namespace kaxo {

std::size_t append_bytes(ByteArray& array, std::span<const std::uint8_t> bytes) noexcept {
    // The capacity that pushing the bytes one at a time would reach, found at once.
    const std::uint64_t needed = static_cast<std::uint64_t>(array.length) + bytes.size();
    std::uint32_t capacity = array.alloc_size;
    while (capacity < needed) {
        const std::uint32_t next = grown_capacity<std::uint8_t>(capacity);
        if (next == 0) break;
        capacity = next;
    }
    // realloc can move a large buffer without copying it; the new room is zeroed as the
    // array's allocations always are.
    if (capacity > array.alloc_size) {
        if (auto* data = static_cast<std::uint8_t*>(std::realloc(array.data, capacity))) {
            std::memset(data + array.alloc_size, 0, capacity - array.alloc_size);
            array.data = data;
            array.alloc_size = capacity;
        }
    }
    const std::size_t fitted = std::min<std::size_t>(bytes.size(), array.alloc_size - array.length);
    std::memcpy(array.data + array.length, bytes.data(), fitted);
    array.length += static_cast<std::uint32_t>(fitted);
    return fitted;
}

extern "C" std::size_t Curl_write_callback(char* bytes, std::size_t size, std::size_t count,
                                           void* target) {
    if (!target) return 0;
    return append_bytes(*static_cast<ByteArray*>(target),
                        {reinterpret_cast<const std::uint8_t*>(bytes), size * count});
}

extern "C" std::size_t Curl_read_callback(char* buffer, std::size_t size, std::size_t count,
                                          void* source) {
    auto* upload = static_cast<UploadSource*>(source);
    if (!upload || !upload->put_source || size * count == 0) return 0;
    const ByteArray& array = *upload->put_source;
    if (upload->put_position >= array.length) return 0;
    const std::size_t n = std::min<std::size_t>(size * count, array.length - upload->put_position);
    std::memcpy(buffer, array.data + upload->put_position, n);
    upload->put_position += static_cast<std::uint32_t>(n);
    return n;
}

std::unique_ptr<CURL, EasyDeleter> new_easy_handle(UploadSource* upload) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return easy;
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 1L);
    // Time-outs without signals: the program has its own uses for them.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Curl_write_callback);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, Curl_read_callback);
    curl_easy_setopt(e, CURLOPT_READDATA, upload);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, Curl_write_callback);
    curl_easy_setopt(e, CURLOPT_CAINFO, default_ca_file);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_SSLENGINE, "all");
    curl_easy_setopt(e, CURLOPT_SSLENGINE_DEFAULT, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, default_user_agent);
    // A server that redirects to itself would otherwise keep a request going for ever, and one
    // that redirects to another protocol (FTP, mail, a local file) would make the request
    // something other than the script's HTTP request.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, default_max_redirects);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols);
    return easy;
}

} // namespace kaxo
