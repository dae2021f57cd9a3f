// The script class `WattSocket`: one TCP connection, TCP listener or UDP socket of the socket
// backend. The program counts its open sockets so that the network tick only runs while one is.
#include "net/backend.h"
#include "net/net.h"

#include "core/arrays.h"
#include "core/kaxo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kaxo {

namespace {

// Gives scripts a socket object whose methods work on one backend socket. The constructor opens
// the backend socket first and only then hands it to the record behind the script object, which
// owns it until `Close` succeeds or the record is destroyed. The other methods fetch the open
// socket, run the network stack once for it, convert their arguments and call the backend. Records
// raise and lower a shared count of open sockets, which decides whether `socket_tick` does any
// work. An opening that fails throws, while a read that brings nothing gives null.
enum class SocketType : std::uint16_t { tcp_client = 0, tcp_server = 1, udp = 2 };
constexpr std::uint16_t last_socket_type = 2;

// `ReadLine` gives at most this many characters.
constexpr std::size_t longest_line = 4097;
// One read takes no more than this, however much a script asks for: a receive never hands
// over more than the system buffered, and the buffer is allocated before it.
constexpr std::int32_t most_bytes_per_read = 1 << 20;
constexpr std::int16_t default_wait_seconds = 1;
constexpr std::uint32_t byte_mask = 0xFF;

// Raised only in `adopt` and lowered only in `forget`, so a socket that `construct` is still
// opening is not counted yet.
int open_sockets = 0;

// Covers the time between `net_socket_create` and `adopt`: when `construct` throws in between, the
// backend record is freed without further code.
struct BackendDeleter {
    void operator()(net_socket* s) const noexcept { net_socket_destroy(s); }
};
using BackendPtr = std::unique_ptr<net_socket, BackendDeleter>;

// The native side of a script socket. `socket` is either an open backend socket that is counted,
// or null once closed. Copying is barred because two records would then close and free the same
// socket.
struct socket_state {
    static constexpr const char* tag = "WattSocket";
    net_socket* socket = nullptr;
    std::uint8_t udp = 0;
    std::uint8_t server = 0;

    socket_state() = default;
    socket_state(const socket_state&) = delete;
    socket_state& operator=(const socket_state&) = delete;
    ~socket_state() { release(); }

    // Takes an opened backend socket; from now on it counts as open.
    void adopt(BackendPtr opened) {
        // Expects a record that holds no socket, since the old pointer is overwritten without
        // being closed.
        socket = opened.release();
        ++open_sockets;
    }
    // Closes the socket and waits until it is done; false, with the socket still open, when
    // that wait timed out.
    bool close_and_wait() noexcept {
        if (!socket) return true;
        net_close(socket);
        // After a timeout the record keeps its socket and its place in the count, so a script may
        // call `Close` again, and the destructor still releases it if the script does not.
        if (net_wait_closed(socket) == net_timed_out) return false;
        forget();
        return true;
    }
    void release() noexcept {
        if (!socket) return;
        net_close(socket);
        // Unlike `close_and_wait`, this goes on to free the socket even when the wait timed out,
        // because after the destructor no one holds the pointer any more.
        net_wait_closed(socket);
        forget();
    }

  private:
    void forget() noexcept {
        // The abort needs the record that the next line frees. Setting the pointer to null then
        // turns a later `release` into a no-op, so the count falls once for each `adopt`.
        net_abort(socket);
        net_socket_destroy(socket);
        socket = nullptr;
        --open_sockets;
    }
};

// The open socket of `this`; throws when it was closed.
net_socket* still_open(script::Call& call) {
    net_socket* s = call.self<socket_state>().socket;
    if (!s) script::fail("Socket was closed!");
    return s;
}

// The open socket of `this`, serviced once; throws when it was closed. Every method but
// `Close` starts here, before it looks at its arguments; a method whose arguments can run
// script code (which may close the socket) asks `still_open` again afterwards.
net_socket* open_socket(script::Call& call) {
    net_socket* s = still_open(call);
    net_tick(s);
    return s;
}

std::uint32_t host_address(script::Call& call, int i) {
    // An array is used as it is, with no lookup and no test for 0, so a listener can pass [0, 0,
    // 0, 0] to listen on every interface. Anything else is taken as a name to resolve.
    if (call.is_array(i)) return net_get_ip(call.state(), i);
    const std::string name = call.string(i);
    const std::uint32_t address = net_resolve(name.c_str());
    if (address == 0)
        script::fail("Can't resolve '%s': %s", name.c_str(),
                     net_resolver_error_text(net_resolver_error()));
    return address;
}

// Drops a socket that never opened, or whose connection did not come up, at once: nothing of
// it stays with the system or the stack once its record is freed.
void discard(net_socket* s) {
    // The record itself is not freed here: the caller's `BackendPtr` still owns it and destroys it
    // when the exception that follows unwinds.
    net_close(s);
    net_abort(s);
}

int open_backend(SocketType type, net_socket* s, std::uint16_t local_port, std::uint32_t address,
                 std::uint16_t port) {
    switch (type) {
    case SocketType::tcp_client: return net_tcp_connect(s, local_port, address, port);
    case SocketType::tcp_server: return net_tcp_listen(s, local_port, address, port);
    case SocketType::udp: return net_udp_open(s, local_port, address, port);
    }
    // No type that `construct` lets through gets here; 0 would count as a failed opening.
    return 0;
}

void construct(script::Call& call) {
    js_State* J = call.state();
    // A collection can destroy socket objects that the script has dropped, whose records then
    // close their sockets before a new one is opened.
    script::collect_garbage(J);
    const std::uint16_t type_number = call.uint16(1);
    // The check must come before the cast, so that the switch in `open_backend` meets only the
    // three named types.
    if (type_number > last_socket_type) script::fail("Illegal socket type: %d", type_number);
    const auto type = static_cast<SocketType>(type_number);
    // All arguments are converted before a backend socket exists, so a failed lookup or a throwing
    // conversion leaves nothing to close.
    const std::uint32_t address = host_address(call, 2);
    const std::uint16_t port = call.uint16(3);
    const std::uint16_t local_port = call.is_number(4) ? call.uint16(4) : 0;

    // Allocated before the socket opens, so that running out of memory here cannot leave an open
    // connection behind.
    auto record = std::make_unique<socket_state>();
    BackendPtr backend(net_socket_create());
    if (!backend) throw std::bad_alloc();
    if (!open_backend(type, backend.get(), local_port, address, port)) {
        // Copied into a string first, because the text belongs to the socket's record and
        // `discard` works on that record.
        const std::string reason = net_socket_error_text(backend.get());
        discard(backend.get());
        script::fail("cannot open tcp socket '%u.%u.%u.%u' (%d->%d): %s", address >> 24,
                     (address >> 16) & byte_mask, (address >> 8) & byte_mask, address & byte_mask,
                     local_port, port, reason.c_str());
    }
    // Only a client has a connection to wait for at this point. A listener takes its client later,
    // through `Established`.
    if (type == SocketType::tcp_client) {
        const int status = net_wait_established(backend.get());
        if (status != net_input_ready) {
            discard(backend.get());
            script::fail(status == net_timed_out ? "Connection timed out" : "Socket closed");
        }
    }
    const bool udp = type == SocketType::udp;
    const bool server = type == SocketType::tcp_server;
    record->udp = udp;
    record->server = server;
    // Ownership moves twice below, into the record and then into the script object, while the
    // socket stays where it is; this plain pointer serves the final tick.
    net_socket* opened = backend.get();
    record->adopt(std::move(backend));
    script::push_record(J, std::move(record), script::Prototype::constructor);
    script::push(J, udp);
    script::define_property(J, -2, "udp", script::descriptive_attributes);
    script::push(J, server);
    script::define_property(J, -2, "server", script::descriptive_attributes);
    net_tick(opened);
    call.result_pushed();
}

void close(script::Call& call) {
    // Only the boolean true asks for a flush; a number or a string is not converted and counts as
    // false.
    const bool flush = js_isboolean(call.state(), 1) && call.boolean(1);
    socket_state& record = call.self<socket_state>();
    // Closing a closed socket does nothing, where the other methods throw.
    if (!record.socket) return;
    if (flush) {
        net_flush(record.socket);
        net_wait_flushed(record.socket);
    }
    if (!record.close_and_wait()) script::fail("Connection timed out");
}

void mode(script::Call& call) {
    open_socket(call);
    const std::uint16_t bits = call.uint16(1);
    // Converting the argument may have run a script's `valueOf` that closed the socket, so the
    // pointer is fetched again and not kept from the first line.
    if (!net_set_mode(still_open(call), bits)) script::fail("Modes not supported on Linux");
}

void wait_flush(script::Call& call) {
    net_wait_flushed(open_socket(call));
}

void no_flush(script::Call& call) {
    net_no_flush(open_socket(call));
}

void flush_next(script::Call& call) {
    net_flush_next(open_socket(call));
}

void flush(script::Call& call) {
    net_socket* s = open_socket(call);
    // Testing and reading a boolean runs no script code, so `s` is still valid afterwards.
    const bool wait = js_isboolean(call.state(), 1) && call.boolean(1);
    net_flush(s);
    if (wait) net_wait_flushed(s);
}

void data_ready(script::Call& call) {
    call.result(static_cast<int>(net_bytes_ready(open_socket(call))));
}

void established(script::Call& call) {
    // On a listening socket this is also the step that accepts: the backend takes one pending
    // client while it answers.
    call.result(net_is_established(open_socket(call)));
}

void read_byte(script::Call& call) {
    const int byte = net_read_byte(open_socket(call));
    // A received zero byte comes back as the number 0, distinct from the null for no byte.
    if (byte < 0) {
        call.result_null();
    } else {
        call.result(byte);
    }
}

// One read of at most n bytes, for the three methods that take a length.
std::vector<std::uint8_t> read_up_to(script::Call& call) {
    open_socket(call);
    const std::int32_t n = call.int32(1);
    net_socket* s = still_open(call);
    if (n <= 0) script::fail("Socket read length must be >= 0");
    // `n` is positive here, so the cast cannot wrap. A request for 5000000 bytes gets a buffer of
    // 1048576, so a script must expect fewer bytes than it asked for.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(n, most_bytes_per_read)));
    // The read runs first, on the full buffer, and its count then cuts the buffer to what arrived.
    // An empty result means nothing was read, which the three callers turn into null.
    buffer.resize(net_read(s, buffer.data(), buffer.size()));
    return buffer;
}

void read_bytes(script::Call& call) {
    const std::vector<std::uint8_t> bytes = read_up_to(call);
    if (bytes.empty()) return call.result_null();
    js_State* J = call.state();
    script::push_new_array(J);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The bytes are given as signed values: 0x7F is 127, 0x80 is -128 and 0xFF is -1.
        script::push(J, static_cast<double>(static_cast<std::int8_t>(bytes[i])));
        script::set_index(J, -2, static_cast<int>(i));
    }
    call.result_pushed();
}

void read_ints(script::Call& call) {
    const std::vector<std::uint8_t> bytes = read_up_to(call);
    if (bytes.empty()) return call.result_null();
    push_bytearray(call.state(), bytes);
    call.result_pushed();
}

void read_string(script::Call& call) {
    const std::vector<std::uint8_t> bytes = read_up_to(call);
    if (bytes.empty()) return call.result_null();
    // The string ends at the first zero byte, and what follows it in this read is dropped. A read
    // that starts with a zero byte gives an empty string, not null.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    call.result(std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<std::size_t>(end - bytes.begin())));
}

void read_line(script::Call& call) {
    net_socket* s = open_socket(call);
    // The extra byte holds the terminator, as `net_read_line` stores at most one byte less than
    // the size it is given.
    char line[longest_line + 1];
    if (net_read_line(s, line, sizeof line) == 0) return call.result_null();
    call.result(static_cast<const char*>(line));
}

void get_local_port(script::Call& call) {
    std::uint16_t port = 0;
    // Here 0 means success, the reverse of the opening functions, which return non-zero for it.
    if (net_local_port(open_socket(call), &port) != 0) script::fail("Could not get local port");
    call.result(static_cast<int>(port));
}

void get_remote_port(script::Call& call) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (net_peer_address(open_socket(call), &address, &port) != 0)
        script::fail("Could not get remote port");
    call.result(static_cast<int>(port));
}

void get_remote_host(script::Call& call) {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (net_peer_address(open_socket(call), &address, &port) != 0)
        script::fail("Could not get remote address");
    net_push_ip(call.state(), address);
    call.result_pushed();
}

void write_byte(script::Call& call) {
    open_socket(call);
    // The mask keeps the low 8 bits: 256 is sent as 0 and -1 as 255, so values from `ReadBytes`
    // can be written back as they are.
    const auto byte = static_cast<std::uint8_t>(call.int16(1) & byte_mask);
    net_write_byte(still_open(call), byte);
}

void write_bytes(script::Call& call) {
    js_State* J = call.state();
    open_socket(call);
    if (!call.is_array(1)) script::fail("Array expected");
    const std::uint32_t count = call.length(1);
    // The whole array is converted before anything is sent, so an element that throws leaves no
    // partial message on the connection.
    std::vector<std::uint8_t> bytes(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        script::get_index(J, 1, static_cast<int>(i));
        bytes[i] = static_cast<std::uint8_t>(call.int16(-1) & byte_mask);
        script::pop(J, 1);
    }
    // Reading the elements can run script code too, hence the second check for a closed socket.
    net_write(still_open(call), bytes.data(), bytes.size());
}

void write_ints(script::Call& call) {
    net_socket* s = open_socket(call);
    const ByteArray* bytes = to_bytearray(call.state(), 1);
    if (!bytes) script::fail("%s expected", bytearray_tag);
    // Sent straight from the byte array's own storage, without the copy that `write_bytes` builds.
    net_write(s, bytes->data, bytes->length);
}

void wait_input(script::Call& call) {
    open_socket(call);
    const std::int16_t seconds = call.is_undefined(1) ? default_wait_seconds : call.int16(1);
    // `script::fail` throws, so the first case does not run on into the second; when input is
    // ready the method simply returns.
    switch (net_wait_input(still_open(call), seconds)) {
    case net_timed_out: script::fail("Connection timed out");
    case net_connection_ended: script::fail("Socket closed");
    default: break;
    }
}

void write_string(script::Call& call) {
    open_socket(call);
    const std::string text = call.string(1);
    net_socket* s = still_open(call);
    // The backend takes a C string, so sending stops at a zero byte; data that contains zeros
    // belongs in `WriteBytes` or `WriteInts`.
    if (net_write_string(s, text.c_str()) == 0)
        script::fail("Error writing: %s", net_socket_error_text(s));
}

constexpr script::Function methods[] = {
    {"Close", 0, script::native<close>},
    {"Mode", 0, script::native<mode>},
    {"WaitFlush", 0, script::native<wait_flush>},
    {"Flush", 0, script::native<flush>},
    {"NoFlush", 0, script::native<no_flush>},
    {"FlushNext", 0, script::native<flush_next>},
    {"DataReady", 0, script::native<data_ready>},
    {"Established", 0, script::native<established>},
    {"ReadByte", 0, script::native<read_byte>},
    {"ReadBytes", 0, script::native<read_bytes>},
    {"ReadInts", 0, script::native<read_ints>},
    {"ReadLine", 0, script::native<read_line>},
    {"GetLocalPort", 0, script::native<get_local_port>},
    {"GetRemotePort", 0, script::native<get_remote_port>},
    {"GetRemoteHost", 0, script::native<get_remote_host>},
    {"WriteByte", 1, script::native<write_byte>},
    {"WriteBytes", 1, script::native<write_bytes>},
    {"WriteInts", 1, script::native<write_ints>},
    {"WaitInput", 1, script::native<wait_input>},
    {"ReadString", 1, script::native<read_string>},
    {"WriteString", 1, script::native<write_string>},
};

} // namespace

void init_socket(js_State* J) {
    if (Kaxo.no_tcpip) return;
    script::define_class(J, {socket_state::tag, "Socket", 3, script::native<construct>, methods});
}

void socket_tick() {
    // With TCP/IP disabled the class is not registered and the count stays 0, so the stack, which
    // was not started, is not run either.
    if (open_sockets > 0) net_tick(nullptr);
}

} // namespace kaxo
