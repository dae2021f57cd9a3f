// The native side of one `Curl` object: its easy handle with the header list and form that it
// owns, and the callbacks that move a transfer's bytes into and out of `ByteArray` records.
#pragma once

#include "core/arrays.h"

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kaxo {

struct EasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
struct FormDeleter {
    void operator()(curl_mime* form) const noexcept { curl_mime_free(form); }
};

enum class Method : std::int32_t { get = 0, post = 1, put = 2 };

// The text options that a record keeps its own copy of.
enum class TextOption {
    proxy,
    proxy_userpwd,
    userpwd,
    user_agent,
    referer,
    ca_file,
    certificate,
    certificate_password,
    key,
    key_password,
    cookies,
    count
};

// What the upload callback reads: the array being sent and the next byte of it. Set only while
// a PUT runs.
struct UploadSource {
    const ByteArray* put_source = nullptr;
    std::uint32_t put_position = 0;
};

struct curl_state {
    static constexpr const char* tag = "Curl";
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    std::unique_ptr<curl_mime, FormDeleter> form;
    UploadSource upload;
    Method method = Method::get;
    std::array<std::string, static_cast<std::size_t>(TextOption::count)> texts;
};

// The user agent that every new handle sends.
inline constexpr const char* default_user_agent = "Kaxo/V1.12 (Ovarix 1.2) cURL/8.5.0";
// Where a new handle looks for the certificate authorities: beside the program's working folder.
inline constexpr const char* default_ca_file = "cacert.pem";
// The most redirects that a request follows until the script sets its own limit: as many as the
// curl command follows.
inline constexpr long default_max_redirects = 50;
// The only protocols that a redirect may lead to.
inline constexpr const char* redirect_protocols = "http,https";

// A new handle with the options that every `Curl` object starts with; empty when the library
// cannot make one.
std::unique_ptr<CURL, EasyDeleter> new_easy_handle(UploadSource* upload);

// Appends the bytes, growing the array by its own rule; gives how many fitted.
std::size_t append_bytes(ByteArray& array, std::span<const std::uint8_t> bytes) noexcept;

extern "C" {
// Appends the received bytes to the `ByteArray` record `target`; a short count aborts.
std::size_t Curl_write_callback(char* bytes, std::size_t size, std::size_t count, void* target);
// Hands the next bytes of an `UploadSource` to the library; 0 at the end.
std::size_t Curl_read_callback(char* buffer, std::size_t size, std::size_t count, void* source);
}

} // namespace kaxo
