// The socket operations of the network API over the TCP/IP kit. Every socket, whatever its
// type, lives in one of the kit's TCP socket records; the kit opens, services and closes it.
#include "net/backend.h"

#include <tcp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The record is the only member because the handle needs no type tag: a UDP socket is opened in
// the same memory, and the calls after opening reach it through kit() alike.
struct net_socket {
    tcp_Socket record;
};

namespace {

sock_type* kit(net_socket* s) {
    return &s->record;
}

// The kit's waits hand their status back; no handler runs meanwhile.
constexpr UserHandler no_handler = nullptr;

} // namespace

extern "C" {

net_socket* net_socket_create() {
    // The record starts zeroed. Null comes back when memory runs out, so the caller must test the
    // handle before opening it.
    return static_cast<net_socket*>(std::calloc(1, sizeof(net_socket)));
}

void net_socket_destroy(net_socket* socket) {
    // Gives back the memory and nothing else. The kit works on the record in place, so it must be
    // done with the socket before this call.
    std::free(socket);
}

int net_start() {
    // init_network starts the kit, so no work is left here.
    return 0;
}

std::uint32_t net_resolve(const char* host) {
    return static_cast<std::uint32_t>(resolve(host));
}

int net_resolver_error() {
    return dom_errno;
}

const char* net_resolver_error_text(int error) {
    return dom_strerror(error);
}

bool net_reverse_lookup(std::uint32_t address, char* buffer, std::size_t size) {
    // The kit takes the address in host byte order.
    std::uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    // The first byte in memory becomes the highest, whatever the machine's byte order: bytes 1, 2,
    // 3, 4 give 0x01020304.
    const DWORD host_order =
        DWORD{bytes[0]} << 24 | DWORD{bytes[1]} << 16 | DWORD{bytes[2]} << 8 | DWORD{bytes[3]};
    char name[1024];
    if (!reverse_resolve_ip4(host_order, name, sizeof name)) return false;
    net_copy_name(name, buffer, size);
    return true;
}

bool net_host_name(char* buffer, std::size_t size) {
    char name[256] = {};
    if (_get_machine_name(name, sizeof name) != 0) return false;
    net_copy_name(name, buffer, size);
    return true;
}

bool net_domain_name(char* buffer, std::size_t size) {
    char name[256] = {};
    // Passing one byte less than the array holds keeps its last zero in place as a terminator. An
    // empty domain counts as having none.
    if (getdomainname(name, sizeof name - 1) != 0 || name[0] == '\0') return false;
    net_copy_name(name, buffer, size);
    return true;
}

int net_tcp_connect(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                    std::uint16_t port) {
    // The handshake is still under way when this returns; net_is_established or
    // net_wait_established tells when it is complete. With no data handler, input waits in the
    // record for the read functions.
    return tcp_open(&socket->record, local_port, address, port, nullptr);
}

int net_tcp_listen(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                   std::uint16_t port) {
    // The timeout of 0 lets the socket listen without a time limit.
    return tcp_listen(&socket->record, local_port, address, port, nullptr, 0);
}

int net_udp_open(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                 std::uint16_t port) {
    // The cast relies on a udp_Socket fitting into a tcp_Socket; the sizes given to the kit in
    // dos/network.cpp are 1740 and 4470 bytes.
    return udp_open(reinterpret_cast<udp_Socket*>(&socket->record), local_port, address, port,
                    nullptr);
}

bool net_is_established(net_socket* socket) {
    return sock_established(kit(socket)) != 0;
}

std::uint16_t net_bytes_ready(net_socket* socket) {
    return sock_dataready(kit(socket));
}

// The kit's read waits for all n bytes while the connection lasts.
std::size_t net_read(net_socket* socket, std::uint8_t* buffer, std::size_t n) {
    const int got = sock_read(kit(socket), buffer, static_cast<int>(n));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t net_read_line(net_socket* socket, char* buffer, std::size_t size) {
    if (size == 0) return 0;
    const int got = sock_gets(kit(socket), reinterpret_cast<BYTE*>(buffer), static_cast<int>(size));
    // A line of 5 characters gets its terminator at index 5. A result of 0 or less leaves an empty
    // string, so an empty line and a failure look alike to the caller.
    buffer[got > 0 ? got : 0] = '\0';
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

int net_read_byte(net_socket* socket) {
    return sock_getc(kit(socket));
}

int net_local_port(net_socket* socket, std::uint16_t* port) {
    *port = sock_local_port(kit(socket));
    return 0;
}

int net_peer_address(net_socket* socket, std::uint32_t* address, std::uint16_t* port) {
    DWORD a = 0;
    WORD p = 0;
    // The caller's variables are written only after the kit has named a peer; on -1 they keep
    // their old values.
    if (sock_peer(kit(socket), &a, &p) != 0) return -1;
    *address = static_cast<std::uint32_t>(a);
    *port = p;
    return 0;
}

long net_write(net_socket* socket, const std::uint8_t* data, std::size_t n) {
    return sock_write(kit(socket), data, static_cast<int>(n));
}

std::size_t net_write_string(net_socket* socket, const char* text) {
    const int sent = sock_puts(kit(socket), reinterpret_cast<const BYTE*>(text));
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

int net_write_byte(net_socket* socket, std::uint8_t byte) {
    sock_putc(kit(socket), byte);
    return 1;
}

int net_wait_input(net_socket* socket, int seconds) {
    int status = 0;
    _ip_delay1(kit(socket), seconds, no_handler, &status);
    return status;
}

void net_flush(net_socket* socket) {
    sock_flush(kit(socket));
}

void net_abort(net_socket* socket) {
    sock_abort(kit(socket));
}

void net_close(net_socket* socket) {
    sock_close(kit(socket));
}

int net_tick(net_socket* socket) {
    // A null socket services all the kit's sockets without asking after a particular one.
    return tcp_tick(socket ? kit(socket) : nullptr);
}

const char* net_socket_error_text(net_socket* socket) {
    const char* text = sockerr(kit(socket));
    return text ? text : "";
}

bool net_set_mode(net_socket* socket, std::uint16_t bits) {
    sock_mode(kit(socket), bits);
    return true;
}

void net_wait_flushed(net_socket* socket) {
    // The tick does the sending that empties the transmit buffer, so it must run on each pass. It
    // returns 0 once the connection is gone, which ends the loop even with bytes left.
    while (sock_tbused(kit(socket)) > 0 && tcp_tick(kit(socket))) {
    }
}

void net_no_flush(net_socket* socket) {
    sock_noflush(kit(socket));
}

void net_flush_next(net_socket* socket) {
    sock_flushnext(kit(socket));
}

int net_wait_established(net_socket* socket) {
    int status = 0;
    _ip_delay0(kit(socket), sock_delay, no_handler, &status);
    return status;
}

int net_wait_closed(net_socket* socket) {
    int status = 0;
    _ip_delay2(kit(socket), sock_delay, no_handler, &status);
    // Here the close is the awaited event, so every status but the timeout counts as success.
    return status == -1 ? net_timed_out : net_input_ready;
}
}
