// The BSD socket layer on real descriptors: socket pairs and loopback TCP.
#include "linux/net/bsd_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The address as a number with its first byte highest, the form in which net_resolve returns it.
constexpr std::uint32_t loopback = 0x7F000001;

// A record whose data descriptor is one end of a socket pair; the other end is `peer`.
struct Paired {
    net_socket socket{};
    int peer = -1;

    // The ends are connected from the start, without a network. The kind has to fit the socket
    // type. The listening field needs -1 because the 0 left by the initialiser is a valid
    // descriptor.
    explicit Paired(int type, bsd_socket_kind kind = bsd_tcp) {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, type, 0, ends), 0);
        socket.kind = kind;
        socket.listening = -1;
        socket.connected = ends[0];
        peer = ends[1];
    }
    // A test that closes the peer itself sets it to -1, so that the same number is not closed
    // twice.
    ~Paired() {
        net_close(&socket);
        if (peer >= 0) close(peer);
    }
    void send_text(const std::string& text) const {
        ASSERT_EQ(write(peer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string line(std::size_t size = 64) {
        std::vector<char> buffer(size);
        // The returned length leaves out the terminator, so it is at most size - 1 and buffer[n]
        // stays in range.
        const std::size_t n = net_read_line(&socket, buffer.data(), buffer.size());
        EXPECT_EQ(buffer[n], '\0');
        return std::string(buffer.data(), n);
    }
};

bool is_open(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1;
}

TEST(BsdSocket, LinesEndAtLineFeedsAndSkipCarriageReturns) {
    Paired p(SOCK_STREAM);
    p.send_text("ab\r\ncd\nx\ry\n\n");
    EXPECT_EQ(p.line(), "ab");
    EXPECT_EQ(p.line(), "cd");
    EXPECT_EQ(p.line(), "xy");
    EXPECT_EQ(p.line(), "");
    // An empty line and the end of the stream both come back as length 0. Without the shutdown the
    // next read would wait for more bytes.
    shutdown(p.peer, SHUT_WR);
    EXPECT_EQ(p.line(), "") << "the end of the stream";
}

TEST(BsdSocket, ALineNeverWritesPastItsBuffer) {
    for (bsd_socket_kind kind : {bsd_tcp, bsd_udp}) {
        Paired p(kind == bsd_tcp ? SOCK_STREAM : SOCK_DGRAM, kind);
        p.send_text("abcdefghijkl\n");
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        constexpr std::size_t size = 8;
        // Size 8 holds seven characters and the terminator; bytes 8 to 15 have to keep their '#'.
        EXPECT_EQ(net_read_line(&p.socket, buffer, size), size - 1);
        EXPECT_STREQ(buffer, "abcdefg");
        for (std::size_t i = size; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i << " of kind " << kind;
        EXPECT_EQ(net_read_line(&p.socket, buffer, 0), 0u);
        EXPECT_EQ(buffer[0], 'a') << "a buffer of no size is not written";
    }
}

TEST(BsdSocket, ADatagramIsOneLine) {
    Paired p(SOCK_DGRAM, bsd_udp);
    p.send_text("hello\r\n");
    // There is no line feed here: the end of the datagram ends the line.
    p.send_text("second");
    EXPECT_EQ(p.line(), "hello");
    EXPECT_EQ(p.line(), "second");
}

TEST(BsdSocket, AFailedReceiveClosesItsDescriptor) {
    net_socket s{};
    s.kind = bsd_tcp;
    s.listening = -1;
    // A stream socket that never connected: every receive fails.
    s.connected = ::socket(AF_INET, SOCK_STREAM, 0);
    // Kept aside because the failed read sets the record's field to -1.
    const int descriptor = s.connected;
    std::uint8_t byte;
    EXPECT_EQ(net_read(&s, &byte, 1), 0u);
    EXPECT_EQ(s.connected, -1);
    EXPECT_FALSE(is_open(descriptor));
    EXPECT_EQ(s.error, ENOTCONN);
    EXPECT_FALSE(net_is_established(&s));
    EXPECT_EQ(net_read_byte(&s), -1) << "later reads give nothing";
}

TEST(BsdSocket, WritingToAClosedPeerIsAnError) {
    // The default action of SIGPIPE would end this test program.
    Paired p(SOCK_STREAM);
    close(p.peer);
    p.peer = -1;
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(net_write(&p.socket, data, sizeof data), -1);
    EXPECT_EQ(p.socket.error, EPIPE);
    EXPECT_STREQ(net_socket_error_text(&p.socket), "Broken pipe");
    EXPECT_EQ(net_write_string(&p.socket, "text"), 0u);
}

TEST(BsdSocket, AnEmptyTextIsAFailedWrite) {
    Paired p(SOCK_STREAM);
    // A failed write returns 0 as well, so the error text has to say that something went wrong.
    EXPECT_EQ(net_write_string(&p.socket, ""), 0u);
    EXPECT_STRNE(net_socket_error_text(&p.socket), "Success");
}

// The handler runs in the writer thread while the test thread reads the count. Nothing else
// depends on its order, so relaxed is enough.
std::atomic<int> interruptions{0};
void count_interruption(int) {
    interruptions.fetch_add(1, std::memory_order_relaxed);
}

TEST(BsdSocket, AnInterruptedWriteGoesOnWithTheRest) {
    // No SA_RESTART: a signal cuts the send short.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = count_interruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    Paired p(SOCK_STREAM);
    // 8 MiB is far more than a socket pair buffers by default, so the send blocks until the loop
    // below reads, and signals can arrive in the middle of it.
    constexpr std::size_t total = 8 << 20;
    std::vector<std::uint8_t> data(total);
    // The first term repeats every 256 bytes; i >> 12 moves the pattern on by one for each 4096
    // bytes, so a lost or repeated chunk of that size shows.
    for (std::size_t i = 0; i < total; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 12));
    long written = 0;
    std::atomic<bool> done{false};
    pthread_t writer_thread{};
    std::atomic<bool> started{false};
    std::thread writer([&] {
        writer_thread = pthread_self();
        // Set after the thread id, because the test thread sends signals to that id once it sees
        // this flag.
        started = true;
        written = net_write(&p.socket, data.data(), data.size());
        done = true;
    });
    while (!started)
        std::this_thread::yield();

    std::vector<std::uint8_t> received;
    received.reserve(total);
    std::uint8_t chunk[4096];
    // Reads until everything came, or until the writer gave up and nothing more arrives.
    constexpr int quiet_milliseconds = 500;
    while (received.size() < total) {
        if (!done) pthread_kill(writer_thread, SIGUSR1);
        pollfd readable{p.peer, POLLIN, 0};
        // A timeout alone does not end the loop, since the writer may only be slow. With the
        // writer done as well nothing more can come, and the totals below fail instead of the read
        // blocking.
        if (poll(&readable, 1, quiet_milliseconds) <= 0 && done) break;
        const ssize_t got = read(p.peer, chunk, sizeof chunk);
        ASSERT_GT(got, 0);
        received.insert(received.end(), chunk, chunk + got);
    }
    writer.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(written, static_cast<long>(total));
    EXPECT_TRUE(received == data) << "every byte arrived, in order";
    EXPECT_GT(interruptions.load(), 0);
}

TEST(BsdSocket, ReadyBytesStopAt65535) {
    // A loopback connection whose receiver buffers more than 16 bits can count.
    net_socket server{};
    ASSERT_NE(net_tcp_listen(&server, 0, loopback, 0), 0);
    std::uint16_t port = 0;
    net_local_port(&server, &port);
    ASSERT_NE(port, 0) << "a listener on port 0 reports the port it got";
    net_socket client{};
    ASSERT_NE(net_tcp_connect(&client, 0, loopback, port), 0);
    // This call accepts the waiting client and fills server.connected; the next one has to keep
    // that descriptor.
    ASSERT_TRUE(net_is_established(&server));
    const int accepted = server.connected;
    EXPECT_TRUE(net_is_established(&server));
    EXPECT_EQ(server.connected, accepted) << "one client is accepted once";

    // Cut to 16 bits, 70000 would read as 4464; the reported count has to stop at 65535 instead.
    constexpr std::size_t waiting = 70000;
    const std::vector<std::uint8_t> data(waiting, 'x');
    // The send may block until the server reads, so it needs a thread of its own.
    std::thread writer([&] { net_write(&client, data.data(), data.size()); });
    std::uint16_t ready = 0;
    // Bytes arrive in pieces, so the count is polled for up to 200 x 10 ms.
    for (int tries = 0; tries < 200 && ready < 65535; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready = net_bytes_ready(&server);
    }
    EXPECT_EQ(ready, 65535);
    std::vector<std::uint8_t> sink(waiting);
    std::size_t got = 0;
    while (got < waiting) {
        const std::size_t n = net_read(&server, sink.data() + got, waiting - got);
        ASSERT_GT(n, 0u);
        got += n;
    }
    writer.join();
    EXPECT_EQ(net_bytes_ready(&server), 0);
    net_close(&client);
    // The input is already drained, so what the wait finds is the closed client and not leftover
    // bytes.
    EXPECT_EQ(net_wait_input(&server, 1), net_connection_ended);
    net_close(&server);
}

TEST(BsdSocket, TheResolverGivesItsOwnReason) {
    EXPECT_EQ(net_resolve("localhost"), loopback);
    // A failed lookup also returns 0, so the number alone does not tell this address from a
    // failure.
    EXPECT_EQ(net_resolve("0.0.0.0"), 0u);
    EXPECT_STREQ(net_resolver_error_text(net_resolver_error()), "Name or service not known");
    // Cleared so that a leftover errno cannot supply the text checked below.
    errno = 0;
    // A label longer than 63 characters fails before any query is sent.
    EXPECT_EQ(net_resolve((std::string(70, 'a') + ".x").c_str()), 0u);
    EXPECT_STRNE(net_resolver_error_text(net_resolver_error()), "Success");
}

} // namespace
