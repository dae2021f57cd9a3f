// The TCP/IP kit's own calls beside its BSD socket interface.
#pragma once

#include <sys/select.h>

extern "C" {

// Starts the kit with the program's record sizes: 0, or a result code.
int watt_sock_init(unsigned tcp_record_size, unsigned udp_record_size, unsigned time_size);
// While set, a failing start ends the program.
extern int _watt_do_exit;

int close_s(int socket);
int read_s(int socket, char* buffer, int size);
int select_s(int count, fd_set* read, fd_set* write, fd_set* except, struct timeval* timeout);
int ioctlsocket(int socket, long command, char* argument);
}
