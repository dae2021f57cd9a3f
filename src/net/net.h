// The network API of every run: the `WattSocket` class, the host functions and the network tick,
// all written against the socket operations of `net/backend.h`.
#pragma once

#include "script/define.h"

#include <mujs.h>

#include <cstdint>
#include <span>

namespace kaxo {

// Registers the host functions, after the program's own ones (`platform_functions`); with TCP/IP
// disabled it says so and registers nothing.
void init_network_with(js_State* J, std::span<const script::Function> platform_functions);

// Registers `WattSocket` unless TCP/IP is disabled.
void init_socket(js_State* J);

// Services the network stack while any socket is open; runs once per frame and while `Sleep`
// waits.
void socket_tick();

// Pushes the address (host order) as [a, b, c, d].
void net_push_ip(js_State* J, std::uint32_t address);
// Reads the array at `index` as an address; throws "Array expected" or "IP address must have
// 4 values". Each value is cut to 8 bits; values after the fourth are ignored.
std::uint32_t net_get_ip(js_State* J, int index);

} // namespace kaxo
