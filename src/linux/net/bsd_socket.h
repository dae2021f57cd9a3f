// The Linux program's socket record behind the operations of `net/backend.h`: blocking BSD
// sockets of the system library. Its layout is visible so that tests can hand it descriptors.
#pragma once

#include "net/backend.h"

#include <netinet/in.h>

#include <cstdint>

extern "C" {

enum bsd_socket_kind : std::int32_t { bsd_tcp = 1, bsd_udp = 2 };

struct net_socket {
    std::int32_t kind;
    // The system error number of this socket's last failure.
    std::int32_t error;
    // A listening TCP socket, or -1.
    std::int32_t listening;
    // The descriptor that carries data (client, UDP or accepted socket), or -1.
    std::int32_t connected;
    sockaddr_in local;
    sockaddr_in remote;
};
}
