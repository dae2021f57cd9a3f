// The TCP/IP kit over the host's sockets. Its socket calls keep their state inside the caller's
// socket record, as the kit does; the packet driver and the kit's own address come from the
// PC's configuration. Opens and closes take effect while the stack is serviced or waited on,
// so the program's waits for a connection, for input and for the close do real work here.
#include "dos/standin/pc.h"

#include <tcp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace {

// Maps the kit's calls onto host descriptors held in a KitSocket, which is laid over the caller's
// own record. An open goes through `prepare`, creates a descriptor, binds it if needed and enters
// the record in `open_sockets`; watt_sock_init must have succeeded before, or the open is refused.
// From then on `service` moves the state along: it takes a waiting client and notices the end of a
// stream, and it runs from tcp_tick, the status queries and the waits. Errors are kept as text in
// the record for sockerr. Nothing here runs in the background, so a connection's state is only as
// fresh as the last such call.
constexpr unsigned own_tcp_record = sizeof(tcp_Socket);
constexpr unsigned own_udp_record = sizeof(udp_Socket);
constexpr unsigned own_time_size = 4;
constexpr int milliseconds_per_second = 1000;
constexpr int no_socket = -1;
constexpr WORD most_ready = 0xFFFF;

enum class Kind : std::uint8_t { none, tcp, udp };

// What the kit keeps in a socket record. A zeroed record is a socket that was never opened.
struct KitSocket {
    // Stays `none` only in a zeroed record that was never opened; sock_peer relies on that.
    Kind kind;
    // True from a successful listen until accept_pending has taken a client.
    bool listening;
    // Once set, it stays set until the record is opened again. It stops further probing in
    // notice_end and makes sock_established answer 0.
    bool peer_closed;
    // Set by the first sock_close, which ends only the sending side; the second call sees it and
    // releases the descriptor.
    bool closing;
    bool noflush;
    bool flushnext;
    WORD mode;
    WORD local_port;
    WORD peer_port;
    DWORD peer_address;
    // Host descriptors, stored one above their value so that zero means none.
    int data_plus_one;
    int listen_plus_one;
    // The host's errno, 0 while none occurred. A refusal by `prepare` leaves it 0 and fills only
    // the text.
    int error;
    char error_text[64];
};
// One KitSocket layout serves both record types, so it has to fit the smaller, 1740 bytes against
// 4470.
static_assert(sizeof(KitSocket) <= sizeof(udp_Socket));

bool started = false;
// Records that tcp_tick(nullptr) services. These are pointers into the caller's memory, so a
// record must stay in place until close_descriptors has removed it.
std::set<KitSocket*> open_sockets;

KitSocket* kit(void* record) {
    return static_cast<KitSocket*>(record);
}
int data_fd(const KitSocket* k) {
    return k->data_plus_one - 1;
}
int listen_fd(const KitSocket* k) {
    return k->listen_plus_one - 1;
}

void set_error(KitSocket* k, int error) {
    k->error = error;
    std::snprintf(k->error_text, sizeof k->error_text, "%s", std::strerror(error));
}

// The one place that takes a record out of `open_sockets`. It may be called repeatedly, because
// the zeroed fields make a second call close nothing. It must not be reached from `service`, since
// tcp_tick is iterating over the set at that moment.
void close_descriptors(KitSocket* k) {
    if (k->data_plus_one) close(data_fd(k));
    if (k->listen_plus_one) close(listen_fd(k));
    k->data_plus_one = k->listen_plus_one = 0;
    open_sockets.erase(k);
}

// Takes host byte order and produces network order. The cast matters where DWORD is 64 bits wide:
// htonl works on 32.
sockaddr_in address_of(DWORD address, WORD port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(static_cast<std::uint32_t>(address));
    return a;
}

// Asks the host which port the descriptor really has; after a bind or connect with port 0 that is
// the one the host picked. 0 when the query fails.
WORD bound_port(int fd) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
    return ntohs(a.sin_port);
}

// Changes O_NONBLOCK alone and leaves the descriptor's other flags as they were.
void set_blocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// A fresh record of `kind`; false, with the reason kept, when the kit cannot open one.
bool prepare(KitSocket* k, Kind kind) {
    // Wipes the whole record, descriptors included, without closing them; a record that is still
    // open has to be closed before it is opened anew.
    std::memset(k, 0, sizeof *k);
    k->kind = kind;
    if (!started) {
        std::snprintf(k->error_text, sizeof k->error_text, "%s", sock_init_err(WERR_NO_DRIVER));
        return false;
    }
    return true;
}

bool bind_local(KitSocket* k, int fd, DWORD address, WORD local_port) {
    const int on = 1;
    // Allows a port to be bound again while an earlier connection on it is still in the host's
    // TIME_WAIT state.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in local = address_of(address, local_port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        set_error(k, errno);
        return false;
    }
    k->local_port = bound_port(fd);
    return true;
}

// Takes a waiting client of a listening socket; the socket is that connection from then on.
void accept_pending(KitSocket* k) {
    // With a client already taken there is nothing to accept; the second test keeps its descriptor
    // from being overwritten.
    if (!k->listening || k->data_plus_one) return;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int client =
        accept4(listen_fd(k), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    // The listening descriptor is non-blocking, so having no client yet also ends here, and the
    // record stays as it is for the next service.
    if (client < 0) return;
    // Closes the listener directly and not through close_descriptors, which would remove the
    // record from `open_sockets`. One listen yields one connection; the next client needs a new
    // tcp_listen.
    close(listen_fd(k));
    k->listen_plus_one = 0;
    k->listening = false;
    k->data_plus_one = client + 1;
    k->peer_address = ntohl(peer.sin_addr.s_addr);
    k->peer_port = ntohs(peer.sin_port);
}

// Looks whether the peer has ended a TCP stream that has nothing left to read.
void notice_end(KitSocket* k) {
    if (k->kind != Kind::tcp || !k->data_plus_one || k->peer_closed) return;
    char byte;
    // Peeks, so the byte stays in the stream for the real read. 0 means an orderly end with
    // nothing left to read, while data still waiting gives 1 and postpones the end.
    const ssize_t got = recv(data_fd(k), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0) k->peer_closed = true;
    // These three codes mean only that nothing has arrived yet. Other errors, such as a reset or a
    // refused connect, count as the end of the connection.
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        set_error(k, errno);
        k->peer_closed = true;
    }
}

void service(KitSocket* k) {
    accept_pending(k);
    notice_end(k);
}

int wait_for(int fd, short events, int milliseconds) {
    pollfd p{fd, events, 0};
    int ready;
    // A signal restarts the poll with the full time-out, so the wait can last longer than asked.
    while ((ready = poll(&p, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    // The events that occurred, 0 on time-out or failure. POLLERR and POLLHUP can appear without
    // being requested, so a non-zero result does not prove that the requested event came.
    return ready > 0 ? p.revents : 0;
}

using Clock = std::chrono::steady_clock;

int milliseconds_left(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // Clamped at 0 because a negative time-out would make poll wait for ever. Less than a whole
    // millisecond counts as 0, which the callers treat as expired.
    return static_cast<int>(std::max<long long>(0, left.count()));
}

int status_of(int value, int* status) {
    if (status) *status = value;
    return value;
}

// Connects the socket's descriptor to its peer and counts it as open; 0 (descriptor closed)
// when that fails. A TCP connection may still be on its way.
int connect_to(KitSocket* k, int fd, DWORD address, WORD port, bool may_be_in_progress) {
    const sockaddr_in peer = address_of(address, port);
    // A non-blocking TCP connect normally reports EINPROGRESS; sock_established finds out later
    // how it ended. A UDP connect only fixes the peer and finishes at once, so there the code
    // would be a failure.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
        !(may_be_in_progress && errno == EINPROGRESS)) {
        // The reason is saved before the descriptors are closed, because close may change errno.
        set_error(k, errno);
        close_descriptors(k);
        return 0;
    }
    // Read again after the connect: a tcp_open with local port 0 skipped the bind and gets its
    // port only here.
    k->local_port = bound_port(fd);
    k->peer_address = address;
    k->peer_port = port;
    open_sockets.insert(k);
    return 1;
}

} // namespace

extern "C" {

// Non-zero by default, so a program that wants the result of a failed start must clear it before
// watt_sock_init.
int _watt_do_exit = 1;
int sock_delay = 30;
DWORD my_ip_addr = 0;
DWORD sin_mask = 0;
int dom_errno = 0;

int watt_sock_init(unsigned tcp_record_size, unsigned udp_record_size, unsigned time_size) {
    // Cleared first, so that a failed second start also makes later opens fail.
    started = false;
    int result = WERR_NO_ERROR;
    // The caller passes the sizes it was compiled with. A difference from the sizes here means
    // that the two sides disagree about the records, and the start is refused before any record is
    // touched.
    if (tcp_record_size != own_tcp_record || udp_record_size != own_udp_record ||
        time_size != own_time_size)
        result = WERR_ILL_DOSX;
    else if (!standin::pc().network.packet_driver)
        result = WERR_NO_DRIVER;
    if (result != WERR_NO_ERROR) {
        if (_watt_do_exit) {
            std::fprintf(stderr, "%s\n", sock_init_err(result));
            std::exit(1);
        }
        return result;
    }
    my_ip_addr = standin::pc().network.address;
    sin_mask = standin::pc().network.netmask;
    sock_delay = standin::pc().network.timeout;
    started = true;
    return WERR_NO_ERROR;
}

const char* sock_init_err(int result) {
    switch (result) {
    case WERR_NO_ERROR: return "No error";
    case WERR_ILL_DOSX: return "Illegal DOS-extender or record sizes";
    case WERR_NO_MEM: return "No memory for buffers";
    case WERR_NO_DRIVER: return "No PKTDRVR found";
    case WERR_PKT_ERROR: return "Error in PKTDRVR interface";
    case WERR_BOOTP_FAIL: return "BOOTP protocol failed";
    case WERR_DHCP_FAIL: return "DHCP protocol failed";
    case WERR_RARP_FAIL: return "RARP protocol failed";
    case WERR_NO_IPADDR: return "Failed to get an IP-address";
    case WERR_PPPOE_DISC: return "PPPoE discovery failed";
    default: return "Unknown error";
    }
}

char* _inet_ntoa(char* text, DWORD address) {
    std::snprintf(text, 16, "%lu.%lu.%lu.%lu", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

const char* wattcpVersion(void) {
    return "TCP/IP kit over the host's sockets, version 1.0";
}

const char* wattcpCapabilities(void) {
    return "/TCP/UDP/resolver/loopback/";
}

int _get_machine_name(char* buffer, int size) {
    if (size <= 0 || gethostname(buffer, static_cast<std::size_t>(size)) != 0) return -1;
    // gethostname need not terminate a name that it had to cut, so the last byte is set here.
    buffer[size - 1] = '\0';
    return 0;
}

// The kit's domain name is the one its configuration gives, none by default.
int __wrap_getdomainname(char* buffer, std::size_t size) {
    if (size == 0) return -1;
    std::snprintf(buffer, size, "%s", standin::pc().network.domain.c_str());
    return 0;
}

DWORD resolve(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(name, nullptr, &hints, &found);
    if (error != 0) {
        dom_errno = error;
        return 0;
    }
    // Only the first address found is used. The value is copied out before the list that holds it
    // is freed.
    const DWORD address =
        ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    if (address == 0) dom_errno = EAI_NONAME;
    return address;
}

const char* dom_strerror(int error) {
    return gai_strerror(error);
}

int reverse_resolve_ip4(DWORD address, char* name, int size) {
    const sockaddr_in a = address_of(address, 0);
    char found[NI_MAXHOST];
    // NI_NAMEREQD makes the lookup fail when there is no name; without it the dotted address would
    // come back and pass for one.
    if (size <= 0 || getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, found,
                                 sizeof found, nullptr, 0, NI_NAMEREQD) != 0)
        return 0;
    std::snprintf(name, static_cast<std::size_t>(size), "%s", found);
    return 1;
}

int tcp_open(tcp_Socket* s, WORD local_port, DWORD address, WORD port, ProtoHandler) {
    KitSocket* k = kit(s);
    if (!prepare(k, Kind::tcp)) return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        set_error(k, errno);
        return 0;
    }
    k->data_plus_one = fd + 1;
    // Port 0 leaves the choice to the host at connect time, so no bind is needed.
    if (local_port != 0 && !bind_local(k, fd, INADDR_ANY, local_port)) {
        close_descriptors(k);
        return 0;
    }
    return connect_to(k, fd, address, port, true);
}

int tcp_listen(tcp_Socket* s, WORD local_port, DWORD address, WORD, ProtoHandler, WORD) {
    KitSocket* k = kit(s);
    if (!prepare(k, Kind::tcp)) return 0;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        set_error(k, errno);
        return 0;
    }
    k->listen_plus_one = fd + 1;
    if (!bind_local(k, fd, address, local_port) || listen(fd, 1) != 0) {
        // A failed bind has already stored its reason; only a failed listen still has to take
        // errno, and it must do so before close_descriptors runs.
        if (!k->error) set_error(k, errno);
        close_descriptors(k);
        return 0;
    }
    k->listening = true;
    open_sockets.insert(k);
    return 1;
}

int udp_open(udp_Socket* s, WORD local_port, DWORD address, WORD port, ProtoHandler) {
    KitSocket* k = kit(s);
    if (!prepare(k, Kind::udp)) return 0;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        set_error(k, errno);
        return 0;
    }
    k->data_plus_one = fd + 1;
    // Binds even for port 0, unlike tcp_open: the host then assigns a free port right away.
    if (!bind_local(k, fd, INADDR_ANY, local_port)) {
        close_descriptors(k);
        return 0;
    }
    return connect_to(k, fd, address, port, false);
}

WORD tcp_tick(sock_type* s) {
    if (!s) {
        for (KitSocket* k : open_sockets)
            service(k);
        return 1;
    }
    KitSocket* k = kit(s);
    service(k);
    // Stays 1 while a descriptor is held. A stream that the peer has ended still gives 1 until it
    // is closed here as well.
    return k->data_plus_one || k->listen_plus_one ? 1 : 0;
}

int sock_established(sock_type* s) {
    KitSocket* k = kit(s);
    service(k);
    if (k->kind == Kind::udp) return k->data_plus_one != 0;
    if (!k->data_plus_one || k->peer_closed || k->closing) return 0;
    // An active open is up once the host's connect has completed.
    const int events = wait_for(data_fd(k), POLLOUT, 0);
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it in the host, so the value is stored in the record at once.
    getsockopt(data_fd(k), SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
        set_error(k, error);
        k->peer_closed = true;
        return 0;
    }
    return (events & POLLOUT) != 0;
}

WORD sock_dataready(sock_type* s) {
    KitSocket* k = kit(s);
    service(k);
    int count = 0;
    if (!k->data_plus_one || ioctl(data_fd(k), FIONREAD, &count) != 0 || count < 0) return 0;
    // Capped before the cast: 65536 waiting bytes would otherwise become 0 in a 16-bit WORD and
    // look like no data.
    return static_cast<WORD>(std::min(count, static_cast<int>(most_ready)));
}

int sock_fastread(sock_type* s, BYTE* buffer, int n) {
    KitSocket* k = kit(s);
    if (!k->data_plus_one || n <= 0) return 0;
    const ssize_t got = recv(data_fd(k), buffer, static_cast<std::size_t>(n), MSG_DONTWAIT);
    // For TCP a read of 0 is the end of the stream; for UDP it can be an empty datagram and must
    // not close anything.
    if (got == 0 && k->kind == Kind::tcp) k->peer_closed = true;
    return got > 0 ? static_cast<int>(got) : 0;
}

int sock_read(sock_type* s, BYTE* buffer, int n) {
    KitSocket* k = kit(s);
    if (!k->data_plus_one || n <= 0) return 0;
    // Blocking only for this loop, which waits until n bytes have come, the stream ends or an
    // error occurs. The result can therefore be smaller than n.
    set_blocking(data_fd(k), true);
    int got = 0;
    while (got < n) {
        const ssize_t part = recv(data_fd(k), buffer + got, static_cast<std::size_t>(n - got), 0);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) {
            if (part < 0) set_error(k, errno);
            if (k->kind == Kind::tcp) k->peer_closed = true;
            break;
        }
        got += static_cast<int>(part);
        // A datagram is read whole or not at all.
        if (k->kind == Kind::udp) break;
    }
    set_blocking(data_fd(k), false);
    return got;
}

int sock_gets(sock_type* s, BYTE* buffer, int n) {
    KitSocket* k = kit(s);
    if (!k->data_plus_one || n <= 0) return 0;
    service(k);
    // One byte is kept for the terminator.
    const int room = n - 1;
    int length = 0;
    if (k->kind == Kind::udp) {
        length = sock_fastread(s, buffer, room);
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            --length;
    } else {
        // A line is taken only once it is there whole, or fills the buffer, or the stream ended.
        const ssize_t seen =
            recv(data_fd(k), buffer, static_cast<std::size_t>(room), MSG_PEEK | MSG_DONTWAIT);
        if (seen <= 0) {
            buffer[0] = '\0';
            return 0;
        }
        // The peek has copied the bytes but not taken them. For "abc\r\nde" the newline is found
        // at index 4, so `take` is 5 and `length` 4, and dropping the carriage return leaves 3;
        // "de" stays in the stream for the next call.
        const BYTE* end = static_cast<const BYTE*>(std::memchr(buffer, '\n', seen));
        if (!end && seen < room && !k->peer_closed) {
            buffer[0] = '\0';
            return 0;
        }
        const int take = end ? static_cast<int>(end - buffer) + 1 : static_cast<int>(seen);
        // Fetches the same bytes again, this time removing them, line end included.
        sock_fastread(s, buffer, take);
        length = end ? take - 1 : take;
        if (length > 0 && buffer[length - 1] == '\r') --length;
    }
    buffer[length] = '\0';
    return length;
}

int sock_getc(sock_type* s) {
    BYTE byte;
    return sock_read(s, &byte, 1) == 1 ? byte : -1;
}

int sock_write(sock_type* s, const BYTE* data, int n) {
    KitSocket* k = kit(s);
    if (!k->data_plus_one || n < 0) return -1;
    // Blocks until the host has accepted the whole buffer, so the caller need not handle partial
    // writes.
    set_blocking(data_fd(k), true);
    int sent = 0;
    while (sent < n) {
        const ssize_t put =
            send(data_fd(k), data + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            set_error(k, errno);
            break;
        }
        sent += static_cast<int>(put);
    }
    set_blocking(data_fd(k), false);
    // All or nothing: after an error the result is -1 even if some bytes have already gone out.
    return sent == n ? n : -1;
}

int sock_puts(sock_type* s, const BYTE* text) {
    const int length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(text)));
    if (length == 0) return 0;
    // A failed write is reported as 0, the same as an empty text.
    return std::max(0, sock_write(s, text, length));
}

BYTE sock_putc(sock_type* s, BYTE c) {
    sock_write(s, &c, 1);
    return c;
}

void sock_flush(sock_type* s) {
    KitSocket* k = kit(s);
    k->flushnext = false;
}

void sock_noflush(sock_type* s) {
    kit(s)->noflush = true;
}

void sock_flushnext(sock_type* s) {
    kit(s)->flushnext = true;
}

WORD sock_mode(sock_type* s, WORD mode) {
    KitSocket* k = kit(s);
    // Has to follow the open, because `prepare` zeroes the stored mode. Only TCP_MODE_NONAGLE
    // reaches the host; the other bits are just stored.
    k->mode = mode;
    if (k->kind == Kind::tcp && k->data_plus_one) {
        const int no_delay = (mode & TCP_MODE_NONAGLE) ? 1 : 0;
        setsockopt(data_fd(k), IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    }
    return k->mode;
}

unsigned sock_tbused(sock_type* s) {
    KitSocket* k = kit(s);
    int queued = 0;
    // On Linux TIOCOUTQ counts bytes that the peer has not yet acknowledged, so 0 means that they
    // have arrived and not merely left.
    if (k->kind != Kind::tcp || !k->data_plus_one || ioctl(data_fd(k), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued > 0 ? static_cast<unsigned>(queued) : 0;
}

int sock_abort(sock_type* s) {
    KitSocket* k = kit(s);
    if (k->data_plus_one && k->kind == Kind::tcp) {
        // A reset rather than an orderly end.
        const linger hard{1, 0};
        // Lingering for 0 seconds makes the close discard unsent data and send a reset; it has to
        // be set before close_descriptors.
        setsockopt(data_fd(k), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    close_descriptors(k);
    return 0;
}

int sock_close(sock_type* s) {
    KitSocket* k = kit(s);
    if (k->kind == Kind::tcp && k->data_plus_one && !k->closing) {
        // Ends only the sending side, so the peer's remaining data can still be read. _ip_delay2
        // or a second sock_close then releases the descriptor. UDP sockets and listeners skip this
        // step and are closed at once.
        shutdown(data_fd(k), SHUT_WR);
        k->closing = true;
        return 0;
    }
    close_descriptors(k);
    return 0;
}

const char* sockerr(sock_type* s) {
    const KitSocket* k = kit(s);
    // Points into the socket's record: the text changes with the next error and disappears when
    // the record is reopened.
    return k->error_text[0] ? k->error_text : nullptr;
}

WORD sock_local_port(sock_type* s) {
    return kit(s)->local_port;
}

int sock_peer(sock_type* s, DWORD* address, WORD* port) {
    const KitSocket* k = kit(s);
    if (k->kind == Kind::none) return -1;
    *address = k->peer_address;
    *port = k->peer_port;
    return 0;
}

// For the connection.
int _ip_delay0(sock_type* s, int seconds, UserHandler, int* status) {
    KitSocket* k = kit(s);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Also services the socket, which is how a waiting client gets accepted inside this loop.
        // It is checked before the time, so a wait of 0 seconds still succeeds when the connection
        // is already up.
        if (sock_established(s)) return status_of(0, status);
        if (k->peer_closed || (!k->data_plus_one && !k->listening)) return status_of(1, status);
        const int left = milliseconds_left(end);
        if (left == 0) return status_of(-1, status);
        // A listener becomes readable when a client waits, an active open becomes writable when it
        // completes. Slices of at most 100 ms bring the loop back to check the state again, and
        // after an accept it watches the new descriptor.
        wait_for(k->listening ? listen_fd(k) : data_fd(k), k->listening ? POLLIN : POLLOUT,
                 std::min(left, 100));
    }
}

// For input.
int _ip_delay1(sock_type* s, int seconds, UserHandler, int* status) {
    KitSocket* k = kit(s);
    service(k);
    // A listener without a client has no data descriptor even after the service above, so this
    // returns 1 at once and does not wait for one.
    if (!k->data_plus_one) return status_of(1, status);
    const int events =
        wait_for(data_fd(k), POLLIN, seconds > 0 ? seconds * milliseconds_per_second : 0);
    if (events == 0) return status_of(-1, status);
    // Data takes precedence over the end of the stream, so what the peer sent before closing is
    // still reported as input.
    if (k->kind == Kind::udp || sock_dataready(s) > 0) return status_of(0, status);
    notice_end(k);
    return status_of(k->peer_closed ? 1 : 0, status);
}

// For the close: the socket is closed once everything sent has left it, or the peer is gone.
int _ip_delay2(sock_type* s, int seconds, UserHandler, int* status) {
    KitSocket* k = kit(s);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    // UDP sockets and listeners have nothing to drain and go straight to the close.
    while (k->data_plus_one && k->kind == Kind::tcp) {
        notice_end(k);
        if (sock_tbused(s) == 0 || k->error) break;
        const int left = milliseconds_left(end);
        // On time-out the descriptor stays open, so the caller can wait again or use sock_abort.
        if (left == 0) return status_of(-1, status);
        wait_for(data_fd(k), POLLIN, std::min(left, 10));
    }
    close_descriptors(k);
    return status_of(0, status);
}

// This and the next three work on plain host descriptors, outside KitSocket and `open_sockets`;
// tcp_tick does not see such sockets.
int close_s(int socket) {
    return close(socket);
}

int read_s(int socket, char* buffer, int size) {
    return static_cast<int>(read(socket, buffer, static_cast<std::size_t>(size)));
}

int select_s(int count, fd_set* read, fd_set* write, fd_set* except, struct timeval* timeout) {
    return select(count, read, write, except, timeout);
}

int ioctlsocket(int socket, long command, char* argument) {
    return ioctl(socket, static_cast<unsigned long>(command), argument);
}
}
