// The script class `Curl`: option setters, the request method and `DoRequest`, which performs
// the whole transfer before it returns [body, headers, code].
#include "curl_module.h"
#include "transfer.h"

#include "script/define.h"
#include "script/text.h"

#include <string>

namespace kaxo {

namespace {

// Keeps the array being uploaded reachable until `DoRequest` reads it.
constexpr const char* put_data = "__put_data__";

curl_state& state_of(script::Call& call) {
    return call.self<curl_state>();
}

void construct(script::Call& call) {
    js_State* J = call.state();
    // A collection comes first, so that `Curl` objects no longer reachable can give up their
    // handles before another is made.
    script::collect_garbage(J);
    auto state = std::make_unique<curl_state>();
    // The handle is given the address of `upload` inside the state. Moving the `unique_ptr` into
    // the record leaves the state where it is on the heap, so that address stays good; moving the
    // state itself would break it.
    state->easy = new_easy_handle(&state->upload);
    if (!state->easy) throw std::bad_alloc();
    script::push_record(J, std::move(state), script::Prototype::constructor);
    script::push_null(J);
    // Hidden from enumeration and not deletable, but still writable, since `SetPut` and the other
    // method setters replace the null.
    script::define_property(J, -2, put_data, JS_DONTENUM | JS_DONTCONF);
    call.result_pushed();
}

// A text that goes into a request's head as it stands. A line break in it would end the header
// and start one of the script's choosing, and the library passes it on, so it is refused; so
// is a zero character, which the interpreter holds as the two bytes C0 80.
std::string header_text(const script::Call& call, int i) {
    std::string text = call.string(i);
    if (text.find_first_of("\r\n") != std::string::npos ||
        text.find("\xC0\x80") != std::string::npos)
        script::fail("Header text must not hold a line break or a zero");
    return text;
}

// Whether a text option passes through `header_text` first: `header` for values such as the user
// agent and cookies, `any` for the rest.
enum class Text { any, header };

// A text option: an empty or missing text returns the option to the library's default.
template <TextOption which, CURLoption option, Text kind = Text::any>
void set_text(script::Call& call) {
    // Noted apart from the text, so that whatever a missing argument converts to is never set as
    // the option. The conversion comes before any change, so a refused text leaves the earlier
    // setting alone.
    const bool given = !call.is_undefined(1);
    const std::string text = kind == Text::header ? header_text(call, 1) : call.string(1);
    curl_state& state = state_of(call);
    std::string& copy = state.texts[static_cast<std::size_t>(which)];
    copy.clear();
    if (given && !text.empty()) {
        copy = text;
        curl_easy_setopt(state.easy.get(), option, copy.c_str());
    } else {
        curl_easy_setopt(state.easy.get(), option, static_cast<const char*>(nullptr));
    }
}

// Zero is accepted and has its libcurl meaning: no time limit for `SetTimeout`, no redirect
// followed for `SetMaxRedirs`. A value of -1, which libcurl would take as unlimited redirects,
// fails here. The cast matters because `curl_easy_setopt` is variadic and reads a `long`.
template <CURLoption option> void set_non_negative(script::Call& call) {
    const std::int32_t value = call.int32(1);
    if (value < 0) script::fail("Non negative number expected: %ld", static_cast<long>(value));
    curl_easy_setopt(state_of(call).easy.get(), option, static_cast<long>(value));
}

template <CURLoption option> void set_flag(script::Call& call) {
    const long on = call.boolean(1) ? 1 : 0;
    curl_easy_setopt(state_of(call).easy.get(), option, on);
}

void set_proxy_port(script::Call& call) {
    const std::uint32_t port = call.uint32(1);
    curl_easy_setopt(state_of(call).easy.get(), CURLOPT_PROXYPORT, static_cast<long>(port));
}

void set_socks_proxy(script::Call& call) {
    // With SOCKS5 the host name is resolved on this side, not by the proxy. False goes back to an
    // HTTP proxy, the library's default.
    const long type = call.boolean(1) ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP;
    curl_easy_setopt(state_of(call).easy.get(), CURLOPT_PROXYTYPE, type);
}

void set_ssl_verify(script::Call& call) {
    const bool verify = call.boolean(1);
    CURL* easy = state_of(call).easy.get();
    // 2: the certificate must name the host that was asked for.
    constexpr long check_name = 2;
    // The two checks are switched together: the first covers the certificate's chain of trust, the
    // second its name, and either alone would accept a certificate that the other refuses.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verify ? check_name : 0L);
}

void clear_headers(script::Call& call) {
    // The handle may still hold the address of the freed list. `do_request` sets the header option
    // again before each transfer, so the old address is not followed.
    state_of(call).headers.reset();
}

void add_header(script::Call& call) {
    const std::string line = header_text(call, 1);
    curl_state& state = state_of(call);
    // The append copies the line, so the local string may go. On failure it returns null and
    // leaves the existing list whole and still owned by the state.
    curl_slist* list = curl_slist_append(state.headers.get(), line.c_str());
    if (!list) throw std::bad_alloc();
    // Appending keeps the head of a list; the first append makes one.
    if (!state.headers) state.headers.reset(list);
}

void clear_post_data(script::Call& call) {
    state_of(call).form.reset();
}

// Adds one part to the form, making the form on first use. The arguments are converted and checked
// before the form is touched, so a refused content type leaves no half-built part behind.
// Arguments 3 and 4, the type and file name, count only when they are strings.
void add_post_data(script::Call& call) {
    js_State* J = call.state();
    const std::string name = call.string(1);
    const ByteArray* bytes = to_bytearray(J, 2);
    const std::string text = bytes ? std::string() : script::outside_text(call.string(2));
    const bool has_type = call.is_string(3);
    const std::string type = has_type ? header_text(call, 3) : std::string();
    const bool has_file_name = call.is_string(4);
    const std::string file_name = has_file_name ? call.string(4) : std::string();

    curl_state& state = state_of(call);
    if (!state.form) state.form.reset(curl_mime_init(state.easy.get()));
    if (!state.form) throw std::bad_alloc();
    curl_mimepart* part = curl_mime_addpart(state.form.get());
    if (!part) throw std::bad_alloc();
    curl_mime_name(part, name.c_str());
    if (bytes) {
        // The part gets its own copy, made by length, so zero bytes survive and later changes to
        // the array do not reach the form.
        curl_mime_data(part, reinterpret_cast<const char*>(bytes->data), bytes->length);
    } else {
        curl_mime_data(part, text.data(), text.size());
    }
    if (has_type) curl_mime_type(part, type.c_str());
    if (has_file_name) curl_mime_filename(part, file_name.c_str());
}

// Takes the value on top of the interpreter's stack, so callers push the array or a null first.
// Index 0 is the script's `this`.
void set_put_data(script::Call& call) {
    script::set_property(call.state(), 0, put_data);
}

template <Method method> void set_method(script::Call& call) {
    curl_state& state = state_of(call);
    // Replacing the array with null lets the collector take one left from an earlier `SetPut`.
    script::push_null(call.state());
    set_put_data(call);
    state.method = method;
}

void set_put(script::Call& call) {
    js_State* J = call.state();
    // Checked first, so a wrong argument leaves the earlier method and array in force.
    if (!to_bytearray(J, 1)) script::fail("%s expected", bytearray_tag);
    curl_state& state = state_of(call);
    // This copies the reference, not the bytes: changes that the script makes to the array before
    // `DoRequest` are what gets sent.
    script::guard(J, [&] { js_copy(J, 1); });
    set_put_data(call);
    state.method = Method::put;
}

// Chooses the request's method on the handle. Each branch sets the upload flag itself, so that
// a method chosen earlier never lingers into a later request.
void prepare_method(js_State* J, curl_state& state) {
    CURL* easy = state.easy.get();
    switch (state.method) {
    case Method::post:
        // Must come before the form is set: clearing the upload flag turns an HTTP request back
        // into a GET, and `CURLOPT_MIMEPOST` then makes it a POST.
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, state.form.get());
        break;
    case Method::put: {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READDATA, &state.upload);
        const ByteArray* source = nullptr;
        script::guard(J, [&] { js_getproperty(J, 0, put_data); });
        // The pointer outlives the pop because the property still refers to the array, which keeps
        // it from being collected during the transfer.
        source = to_bytearray(J, -1);
        script::pop(J, 1);
        state.upload = {source, 0};
        // libcurl reads this option as a `curl_off_t`, so the variable has that type and not the
        // array's own length type. Without an array the size is 0.
        const curl_off_t size = source ? source->length : 0;
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, size);
        break;
    }
    case Method::get:
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    }
}

void do_request(script::Call& call) {
    js_State* J = call.state();
    const std::string url = call.string(1);
    curl_state& state = state_of(call);
    // Both arrays exist before anything is sent, so running out of memory here costs no request.
    // They are owned locally, so a failed transfer frees whatever had arrived.
    ByteArrayPtr body(ByteArray_create());
    ByteArrayPtr headers(ByteArray_create());
    if (!body || !headers) throw std::bad_alloc();

    prepare_method(J, state);
    CURL* easy = state.easy.get();
    // The list, the two arrays and the address are set for every request, replacing pointers that
    // the handle kept from the last one.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers.get());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, body.get());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, headers.get());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    const CURLcode code = curl_easy_perform(easy);
    // Cleared before the result is looked at, so that neither success nor failure leaves the state
    // pointing at an array the script may let go.
    state.upload = {};
    if (code != CURLE_OK) script::fail("[%d] %s", code, curl_easy_strerror(code));

    long response = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    // Each value is pushed above the array, which is then at -2, and stored by index. The byte
    // arrays pass to the interpreter here. A page that was found gives [body, headers, 200].
    script::push_new_array(J);
    push_bytearray(J, std::move(body));
    script::set_index(J, -2, 0);
    push_bytearray(J, std::move(headers));
    script::set_index(J, -2, 1);
    script::push(J, static_cast<double>(response));
    script::set_index(J, -2, 2);
    call.result_pushed();
}

void get_last_url(script::Call& call) {
    const char* url = nullptr;
    curl_easy_getinfo(state_of(call).easy.get(), CURLINFO_EFFECTIVE_URL, &url);
    // After followed redirects this is the last address reached; a null from the library becomes
    // an empty text.
    call.result(url ? url : "");
}

void get_response_code(script::Call& call) {
    // Stays 0 when no response code was received. As `DoRequest` returns nothing when it fails,
    // this is how a script can read a code that came before the failure.
    long response = 0;
    curl_easy_getinfo(state_of(call).easy.get(), CURLINFO_RESPONSE_CODE, &response);
    call.result(static_cast<double>(response));
}

// `SetKeyPassword` and `SetCertificatePassword` keep separate texts but set the same
// `CURLOPT_KEYPASSWD`, so the later call decides, and an empty text from either clears it.
constexpr script::Function methods[] = {
    {"SetProxy", 1, script::native<set_text<TextOption::proxy, CURLOPT_PROXY>>},
    {"SetProxyPort", 1, script::native<set_proxy_port>},
    {"SetProxyUser", 1, script::native<set_text<TextOption::proxy_userpwd, CURLOPT_PROXYUSERPWD>>},
    {"SetSocksProxy", 1, script::native<set_socks_proxy>},
    {"SetUserPw", 1, script::native<set_text<TextOption::userpwd, CURLOPT_USERPWD>>},
    {"SetUserAgent", 1,
     script::native<set_text<TextOption::user_agent, CURLOPT_USERAGENT, Text::header>>},
    {"SetReferer", 1, script::native<set_text<TextOption::referer, CURLOPT_REFERER, Text::header>>},
    {"SetMaxRedirs", 1, script::native<set_non_negative<CURLOPT_MAXREDIRS>>},
    {"SetUnrestrictedAuth", 1, script::native<set_flag<CURLOPT_UNRESTRICTED_AUTH>>},
    {"SetFollowLocation", 1, script::native<set_flag<CURLOPT_FOLLOWLOCATION>>},
    {"SetCookies", 1, script::native<set_text<TextOption::cookies, CURLOPT_COOKIE, Text::header>>},
    {"SetKeyPassword", 1, script::native<set_text<TextOption::key_password, CURLOPT_KEYPASSWD>>},
    {"SetKey", 1, script::native<set_text<TextOption::key, CURLOPT_SSLKEY>>},
    {"SetCertificatePassword", 1,
     script::native<set_text<TextOption::certificate_password, CURLOPT_KEYPASSWD>>},
    {"SetCertificate", 1, script::native<set_text<TextOption::certificate, CURLOPT_SSLCERT>>},
    {"SetCaFile", 1, script::native<set_text<TextOption::ca_file, CURLOPT_CAINFO>>},
    {"SetConnectTimeout", 1, script::native<set_non_negative<CURLOPT_CONNECTTIMEOUT>>},
    {"SetTimeout", 1, script::native<set_non_negative<CURLOPT_TIMEOUT>>},
    {"SetSslVerify", 1, script::native<set_ssl_verify>},
    {"ClearHeaders", 0, script::native<clear_headers>},
    {"AddHeader", 1, script::native<add_header>},
    {"ClearPostData", 0, script::native<clear_post_data>},
    {"AddPostData", 2, script::native<add_post_data>},
    {"SetGet", 0, script::native<set_method<Method::get>>},
    {"SetPost", 0, script::native<set_method<Method::post>>},
    {"SetPut", 1, script::native<set_put>},
    {"DoRequest", 1, script::native<do_request>},
    {"GetLastUrl", 0, script::native<get_last_url>},
    {"GetResponseCode", 0, script::native<get_response_code>},
};

} // namespace

void init_curl(js_State* J) {
    // Comes before the class is defined, so that no script can make a handle before the library is
    // ready.
    curl_global_init(CURL_GLOBAL_ALL);
    script::define_class(J, {curl_state::tag, "Curl", 0, script::native<construct>, methods});
}

// Call it only once the `Curl` objects are gone, since their easy handles must be freed before the
// library's global state is.
void shutdown_curl() {
    curl_global_cleanup();
}

} // namespace kaxo
