// The socket operations that the socket class and the host functions are written against. Each
// program links its own implementation: the Linux program a thin layer over BSD sockets, the DOS
// program its TCP/IP kit. Addresses and ports cross this interface in host byte order, with the
// first dotted value of an address in the most significant byte.
//
// Reads and writes block: a read waits until data arrives, a write until every byte was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {

// One TCP or UDP socket; its layout belongs to the implementation.
struct net_socket;

// A zeroed record, or nullptr when memory runs out; `net_socket_destroy` frees it.
net_socket* net_socket_create();
void net_socket_destroy(net_socket* socket);

// Starts the network layer; 0 on success.
int net_start();

// The first IPv4 address of `host`, or 0 when it cannot be resolved; the reason is then kept as
// the resolver error number.
std::uint32_t net_resolve(const char* host);
int net_resolver_error();
const char* net_resolver_error_text(int error);
// The name of `address` (network byte order) into `buffer`, cut to `size` - 1 characters and
// terminated; false when there is none.
bool net_reverse_lookup(std::uint32_t address, char* buffer, std::size_t size);
// The host and domain names; false when the system gives none.
bool net_host_name(char* buffer, std::size_t size);
bool net_domain_name(char* buffer, std::size_t size);

// Opening; each returns non-zero on success and keeps the failure's error in the record.
int net_tcp_connect(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                    std::uint16_t port);
// Listens on address:local_port; `port` is unused. 0.0.0.0 listens on every interface.
int net_tcp_listen(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                   std::uint16_t port);
// A datagram socket whose peer is address:port; reads and writes go to and come from it only.
int net_udp_open(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                 std::uint16_t port);

// Whether the connection is up; a listening socket takes one pending client here.
bool net_is_established(net_socket* socket);
// Bytes waiting to be read, at most 65535.
std::uint16_t net_bytes_ready(net_socket* socket);
// One read of at most `n` bytes; 0 when nothing was read.
std::size_t net_read(net_socket* socket, std::uint8_t* buffer, std::size_t n);
// One line without its line end into `buffer`, terminated; stores at most `size` - 1 bytes and
// gives their count.
std::size_t net_read_line(net_socket* socket, char* buffer, std::size_t size);
// The next byte, or -1 when none was read.
int net_read_byte(net_socket* socket);
// 0 on success.
int net_local_port(net_socket* socket, std::uint16_t* port);
int net_peer_address(net_socket* socket, std::uint32_t* address, std::uint16_t* port);

// Sends all `n` bytes; gives `n`, or -1 on failure.
long net_write(net_socket* socket, const std::uint8_t* data, std::size_t n);
// Sends the text without its terminator; the bytes sent, 0 on failure.
std::size_t net_write_string(net_socket* socket, const char* text);
int net_write_byte(net_socket* socket, std::uint8_t byte);

// Statuses of `net_wait_input`.
enum net_wait_status { net_input_ready = 0, net_timed_out = -1, net_connection_ended = 1 };
// Waits up to `seconds` for input.
int net_wait_input(net_socket* socket, int seconds);

void net_flush(net_socket* socket);
void net_abort(net_socket* socket);
void net_close(net_socket* socket);
// Runs the network stack once, for one socket or (nullptr) for all.
int net_tick(net_socket* socket);
// The text of the socket's last error.
const char* net_socket_error_text(net_socket* socket);

// Settings and waits that a stack with send buffers of its own has; a layer without them answers
// as a socket whose every byte has left at once.
// Sets the socket's mode bits; false where sockets have no modes.
bool net_set_mode(net_socket* socket, std::uint16_t bits);
// Services the stack until a TCP socket's send buffer is empty.
void net_wait_flushed(net_socket* socket);
// Holds back or pushes out the next writes.
void net_no_flush(net_socket* socket);
void net_flush_next(net_socket* socket);
// After a TCP connect: waits for the connection, a `net_wait_status`.
int net_wait_established(net_socket* socket);
// After `net_close`: waits until the socket is done, `net_input_ready` or `net_timed_out`.
int net_wait_closed(net_socket* socket);
}

// For the implementations: `name` into `buffer`, cut to `size` - 1 characters and terminated,
// as the name functions above hand it back.
inline void net_copy_name(const char* name, char* buffer, std::size_t size) {
    if (size == 0) return;
    std::strncpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
}
