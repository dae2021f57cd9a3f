// The socket operations over blocking BSD sockets. Every failing system call keeps its error
// number in the record; a failed receive closes the data descriptor, so that later reads give
// nothing and the connection no longer counts as established.
#include "linux/net/bsd_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int listen_backlog = 1;
// How long `net_is_established` looks for a pending client on a listening socket.
constexpr int accept_poll_milliseconds = 100;
constexpr std::uint16_t most_bytes_ready = std::numeric_limits<std::uint16_t>::max();

int resolver_error = 0;
// The system error behind a resolver error of EAI_SYSTEM.
int resolver_system_error = 0;

sockaddr_in make_address(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// Clears everything after the kind, as every open does first.
void reset(net_socket* s, bsd_socket_kind kind) {
    *s = net_socket{};
    s->kind = kind;
    s->listening = -1;
    s->connected = -1;
}

// Keeps the error of the call that just failed and closes `descriptor`; gives 0 for the opens.
int fail(net_socket* s, int& descriptor) {
    s->error = errno;
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
    return 0;
}

// A failed receive: the descriptor is closed, so the socket reads nothing from now on.
void fail_receive(net_socket* s) {
    s->error = errno;
    if (s->connected >= 0) close(s->connected);
    s->connected = -1;
}

bool bind_to(int descriptor, const sockaddr_in& address) {
    const int on = 1;
    return setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
           bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The port that the system gave a socket bound to port 0.
std::uint16_t bound_port(int descriptor) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

// A connect that a signal interrupted goes on in the background: wait for its outcome.
bool connect_to(int descriptor, const sockaddr_in& address) {
    if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINTR) return false;
    pollfd p{descriptor, POLLOUT, 0};
    while (poll(&p, 1, -1) < 0)
        if (errno != EINTR) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    errno = error;
    return error == 0;
}

// Milliseconds left until `deadline` for a poll: 0 once it passed.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// Polls one descriptor, going on after a signal; the poll's result.
int poll_for(pollfd& p, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int ready;
    while ((ready = poll(&p, 1, milliseconds)) < 0 && errno == EINTR)
        milliseconds = milliseconds_until(deadline);
    return ready;
}

// Takes a client that is pending on the listening socket, or one that arrives within
// `milliseconds`; true when the socket has its client. A failed accept keeps its error.
bool accept_pending(net_socket* s, int milliseconds) {
    if (s->listening < 0) return false;
    pollfd p{s->listening, POLLIN, 0};
    if (poll_for(p, milliseconds) <= 0 || !(p.revents & POLLIN)) return false;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int client =
        accept4(s->listening, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (client < 0) {
        s->error = errno;
        return false;
    }
    s->remote = peer;
    s->connected = client;
    return true;
}

// The client side of TCP and UDP: a socket of `type` bound to the local port when one is given,
// connected to address:port.
int open_client(net_socket* s, int type, std::uint16_t local_port, std::uint32_t address,
                std::uint16_t port) {
    s->connected = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s->connected < 0) return fail(s, s->connected);
    s->remote = make_address(address, port);
    s->local = make_address(INADDR_ANY, local_port);
    if (local_port != 0 && !bind_to(s->connected, s->local)) return fail(s, s->connected);
    if (!connect_to(s->connected, s->remote)) return fail(s, s->connected);
    return 1;
}

ssize_t receive(int descriptor, void* buffer, std::size_t n, int flags = 0) {
    ssize_t got;
    do {
        got = recv(descriptor, buffer, n, flags);
    } while (got < 0 && errno == EINTR);
    return got;
}

// One receive on the data descriptor; a failure closes it. Gives the count, 0 at the end.
std::size_t receive_some(net_socket* s, void* buffer, std::size_t n) {
    if (s->connected < 0) {
        s->error = ENOTCONN;
        return 0;
    }
    const ssize_t got = receive(s->connected, buffer, n);
    if (got < 0) {
        fail_receive(s);
        return 0;
    }
    return static_cast<std::size_t>(got);
}

} // namespace

extern "C" {

net_socket* net_socket_create() {
    auto* s = static_cast<net_socket*>(std::calloc(1, sizeof(net_socket)));
    if (s) {
        s->listening = -1;
        s->connected = -1;
    }
    return s;
}

void net_socket_destroy(net_socket* socket) {
    std::free(socket);
}

int net_start() {
    return 0;
}

std::uint32_t net_resolve(const char* host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host, nullptr, &hints, &found);
    if (error != 0) {
        resolver_error = error;
        resolver_system_error = errno;
        return 0;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const std::uint32_t result = ntohl(address->sin_addr.s_addr);
    freeaddrinfo(found);
    // 0.0.0.0 is the failure value of this interface, so a name that means it is not found.
    if (result == 0) resolver_error = EAI_NONAME;
    return result;
}

int net_resolver_error() {
    return resolver_error;
}

const char* net_resolver_error_text(int error) {
    if (error == EAI_SYSTEM) return std::strerror(resolver_system_error);
    return gai_strerror(error);
}

bool net_reverse_lookup(std::uint32_t address, char* buffer, std::size_t size) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    char name[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return false;
    net_copy_name(name, buffer, size);
    return true;
}

bool net_host_name(char* buffer, std::size_t size) {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    net_copy_name(name, buffer, size);
    return true;
}

bool net_domain_name(char* buffer, std::size_t size) {
    char name[HOST_NAME_MAX + 1] = {};
    if (getdomainname(name, sizeof name - 1) != 0) return false;
    // The kernel's word for an unset domain name.
    if (name[0] == '\0' || std::strcmp(name, "(none)") == 0) return false;
    net_copy_name(name, buffer, size);
    return true;
}

int net_tcp_connect(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                    std::uint16_t port) {
    reset(socket, bsd_tcp);
    return open_client(socket, SOCK_STREAM, local_port, address, port);
}

int net_udp_open(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                 std::uint16_t port) {
    reset(socket, bsd_udp);
    return open_client(socket, SOCK_DGRAM, local_port, address, port);
}

int net_tcp_listen(net_socket* socket, std::uint16_t local_port, std::uint32_t address,
                   std::uint16_t) {
    reset(socket, bsd_tcp);
    socket->listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket->listening < 0) return fail(socket, socket->listening);
    socket->local = make_address(address, local_port);
    if (!bind_to(socket->listening, socket->local) ||
        listen(socket->listening, listen_backlog) != 0)
        return fail(socket, socket->listening);
    // A listener on port 0 reports the port that clients can reach.
    if (local_port == 0) socket->local.sin_port = htons(bound_port(socket->listening));
    return 1;
}

bool net_is_established(net_socket* socket) {
    if (socket->connected < 0) accept_pending(socket, accept_poll_milliseconds);
    return socket->connected >= 0;
}

std::uint16_t net_bytes_ready(net_socket* socket) {
    int count = 0;
    if (ioctl(socket->connected, FIONREAD, &count) != 0) {
        socket->error = errno;
        return 0;
    }
    if (count < 0) return 0;
    return count > most_bytes_ready ? most_bytes_ready : static_cast<std::uint16_t>(count);
}

std::size_t net_read(net_socket* socket, std::uint8_t* buffer, std::size_t n) {
    return receive_some(socket, buffer, n);
}

std::size_t net_read_line(net_socket* socket, char* buffer, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t room = size - 1;
    std::size_t stored = 0;
    if (socket->kind == bsd_udp) {
        stored = receive_some(socket, buffer, room);
        // A datagram is one line; its line end is not part of it.
        while (stored > 0 && (buffer[stored - 1] == '\n' || buffer[stored - 1] == '\r'))
            --stored;
    } else {
        while (stored < room) {
            char byte;
            if (receive_some(socket, &byte, 1) == 0 || byte == '\n') break;
            if (byte != '\r') buffer[stored++] = byte;
        }
    }
    buffer[stored] = '\0';
    return stored;
}

int net_read_byte(net_socket* socket) {
    std::uint8_t byte;
    return receive_some(socket, &byte, 1) == 1 ? byte : -1;
}

int net_local_port(net_socket* socket, std::uint16_t* port) {
    *port = ntohs(socket->local.sin_port);
    return 0;
}

int net_peer_address(net_socket* socket, std::uint32_t* address, std::uint16_t* port) {
    *address = ntohl(socket->remote.sin_addr.s_addr);
    *port = ntohs(socket->remote.sin_port);
    return 0;
}

long net_write(net_socket* socket, const std::uint8_t* data, std::size_t n) {
    std::size_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL: a peer that went away is an error to report, not a signal that ends
        // the program.
        const ssize_t put = send(socket->connected, data + sent, n - sent, MSG_NOSIGNAL);
        if (put < 0) {
            if (errno == EINTR) continue;
            socket->error = errno;
            return -1;
        }
        sent += static_cast<std::size_t>(put);
    }
    return static_cast<long>(n);
}

std::size_t net_write_string(net_socket* socket, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length == 0) {
        socket->error = ENODATA;
        return 0;
    }
    const long sent = net_write(socket, reinterpret_cast<const std::uint8_t*>(text), length);
    return sent < 0 ? 0 : static_cast<std::size_t>(sent);
}

int net_write_byte(net_socket* socket, std::uint8_t byte) {
    return static_cast<int>(net_write(socket, &byte, 1));
}

int net_wait_input(net_socket* socket, int seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
    // A listener that has not had its client yet waits for one first, within the same time;
    // once a client was there and its connection ended, the wait says so.
    const bool never_had_client = socket->remote.sin_family == 0;
    if (socket->connected < 0 && socket->listening >= 0 && never_had_client &&
        !accept_pending(socket, milliseconds_until(deadline)))
        return net_timed_out;
    if (socket->connected < 0) return net_connection_ended;
    pollfd p{socket->connected, POLLIN, 0};
    const int ready = poll_for(p, milliseconds_until(deadline));
    if (ready == 0) return net_timed_out;
    if (ready < 0) {
        socket->error = errno;
        return net_connection_ended;
    }
    // Readable with nothing to read is the end of a TCP stream; a datagram may be empty. A
    // reset is a failed receive like any other: the peek took the pending error from the
    // system, so it has to end the connection here or no later call would see it.
    char byte;
    const ssize_t peeked = receive(socket->connected, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0 || (peeked == 0 && socket->kind == bsd_udp)) return net_input_ready;
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return (p.revents & POLLIN) ? net_input_ready : net_connection_ended;
    if (peeked < 0) fail_receive(socket);
    return net_connection_ended;
}

void net_flush(net_socket*) {}

void net_abort(net_socket*) {}

void net_close(net_socket* socket) {
    if (socket->connected >= 0) close(socket->connected);
    if (socket->listening >= 0) close(socket->listening);
    socket->connected = -1;
    socket->listening = -1;
}

int net_tick(net_socket*) {
    return 0;
}

const char* net_socket_error_text(net_socket* socket) {
    return std::strerror(socket->error);
}

// Sends leave at once here and have no modes; opening a connection is complete when it returns.
bool net_set_mode(net_socket*, std::uint16_t) {
    return false;
}
void net_wait_flushed(net_socket*) {}
void net_no_flush(net_socket*) {}
void net_flush_next(net_socket*) {}
int net_wait_established(net_socket*) {
    return net_input_ready;
}
int net_wait_closed(net_socket*) {
    return net_input_ready;
}
}
