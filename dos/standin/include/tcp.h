// The TCP/IP kit: its start-up and configuration queries, its own socket calls over a socket
// record of the caller's (`tcp_Socket`), its resolver, and the calls of its BSD interface that
// differ from the usual ones by name.
#pragma once

#include <sys/select.h>
#include <unistd.h>

extern "C" {

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned long DWORD;

// The kit's socket records; their contents are the kit's own.
typedef struct {
    unsigned char kit[4470];
} tcp_Socket;
typedef struct {
    unsigned char kit[1740];
} udp_Socket;
typedef tcp_Socket sock_type;

// A handler for data as it arrives; the program passes none.
typedef int (*ProtoHandler)(void* socket, const BYTE* data, unsigned length, const void* tcp,
                            const void* ip);
typedef int (*UserHandler)(void* socket);

// Start-up results.
enum {
    WERR_NO_ERROR = 0,
    WERR_ILL_DOSX = 1,
    WERR_NO_MEM = 2,
    WERR_NO_DRIVER = 3,
    WERR_PKT_ERROR = 4,
    WERR_BOOTP_FAIL = 5,
    WERR_DHCP_FAIL = 6,
    WERR_RARP_FAIL = 7,
    WERR_NO_IPADDR = 8,
    WERR_PPPOE_DISC = 9,
};

// Socket mode bits of `sock_mode`.
enum {
    TCP_MODE_BINARY = 0x00,
    TCP_MODE_ASCII = 0x01,
    UDP_MODE_NOCHK = 0x02,
    TCP_MODE_NONAGLE = 0x04,
};

// The kit's default time-out for opening and closing connections, in seconds; its configuration
// sets it.
extern int sock_delay;

// Starts the kit with the program's record sizes: 0, or a result above.
int watt_sock_init(unsigned tcp_record_size, unsigned udp_record_size, unsigned time_size);
// The text of a start-up result.
const char* sock_init_err(int result);
// While set, a failing start ends the program.
extern int _watt_do_exit;
// The own address and network mask, host byte order.
extern DWORD my_ip_addr;
extern DWORD sin_mask;
// Dotted-quad text of a host-order address, into `text` (16 bytes).
char* _inet_ntoa(char* text, DWORD address);
const char* wattcpVersion(void);
const char* wattcpCapabilities(void);
// The host name; 0 on success. The domain name comes from the BSD interface's getdomainname,
// empty when the configuration gives none.
int _get_machine_name(char* buffer, int size);

// Resolving: a host-order address, 0 when none; the reason is kept in `dom_errno`.
DWORD resolve(const char* name);
extern int dom_errno;
const char* dom_strerror(int error);
// The name of a host-order address; non-zero when one was found.
int reverse_resolve_ip4(DWORD address, char* name, int size);

// Opens: non-zero on success. A passive open waits for a client for `timeout` seconds, 0 for
// ever; the connection comes up while the stack is serviced.
int tcp_open(tcp_Socket* s, WORD local_port, DWORD address, WORD port, ProtoHandler handler);
int tcp_listen(tcp_Socket* s, WORD local_port, DWORD address, WORD port, ProtoHandler handler,
               WORD timeout);
int udp_open(udp_Socket* s, WORD local_port, DWORD address, WORD port, ProtoHandler handler);

// Services the stack: for one socket, or for all with null; 0 once that socket has closed.
WORD tcp_tick(sock_type* s);
int sock_established(sock_type* s);
WORD sock_dataready(sock_type* s);
// Reads n bytes, waiting for them while the connection lasts; the count read.
int sock_read(sock_type* s, BYTE* buffer, int n);
// Reads what is there, at most n bytes.
int sock_fastread(sock_type* s, BYTE* buffer, int n);
// One line without its line end, when a whole one is there; its length, or 0.
int sock_gets(sock_type* s, BYTE* buffer, int n);
int sock_getc(sock_type* s);
int sock_write(sock_type* s, const BYTE* data, int n);
int sock_puts(sock_type* s, const BYTE* text);
BYTE sock_putc(sock_type* s, BYTE c);
void sock_flush(sock_type* s);
void sock_noflush(sock_type* s);
void sock_flushnext(sock_type* s);
WORD sock_mode(sock_type* s, WORD mode);
// Bytes still waiting in the send buffer.
unsigned sock_tbused(sock_type* s);
int sock_abort(sock_type* s);
int sock_close(sock_type* s);
// The text of the socket's last error, or null.
const char* sockerr(sock_type* s);
// Local port and peer; 0 on success.
WORD sock_local_port(sock_type* s);
int sock_peer(sock_type* s, DWORD* address, WORD* port);

// Waits with `seconds` as the time-out: for the connection (0), for input (1), for the close
// (2). 0 when the awaited state came, else -1 (timed out) or 1 (closed); the status is also
// stored through `status` when it is not null.
int _ip_delay0(sock_type* s, int seconds, UserHandler handler, int* status);
int _ip_delay1(sock_type* s, int seconds, UserHandler handler, int* status);
int _ip_delay2(sock_type* s, int seconds, UserHandler handler, int* status);

// The BSD interface's own names.
int close_s(int socket);
int read_s(int socket, char* buffer, int size);
int select_s(int count, fd_set* read, fd_set* write, fd_set* except, struct timeval* timeout);
int ioctlsocket(int socket, long command, char* argument);
}
