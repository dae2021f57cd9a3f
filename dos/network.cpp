/*
 * Starts the TCP/IP kit unless the settings turn it off, logs the outcome, and then gives scripts
 * the network functions. That last step runs even after a failed or skipped start, so scripts find
 * the same names in every case. The address and mask functions read the kit's own variables at
 * each call.
 */
#include "dos/network.h"

#include "core/kaxo.h"
#include "core/log.h"
#include "net/backend.h"
#include "net/net.h"

#include <tcp.h>

namespace kaxo::dos_program {

namespace {

// The record sizes and the time type that the program was built with for the kit.
constexpr unsigned kit_tcp_record = 4470;
constexpr unsigned kit_udp_record = 1740;
constexpr unsigned kit_time_size = 4;
constexpr std::size_t name_size = 1024;
// The longest dotted address has 15 characters, and one more byte holds the terminator.
constexpr std::size_t dotted_size = 16;

void get_local_ip_address(script::Call& call) {
    net_push_ip(call.state(), static_cast<std::uint32_t>(my_ip_addr));
    call.result_pushed();
}

void get_network_mask(script::Call& call) {
    net_push_ip(call.state(), static_cast<std::uint32_t>(sin_mask));
    call.result_pushed();
}

constexpr script::Function functions[] = {
    {"GetLocalIpAddress", 0, script::native<get_local_ip_address>},
    {"GetNetworkMask", 0, script::native<get_network_mask>},
};

void report_start() {
    char text[dotted_size];
    message(">>> WATTCP init         : %s\n", sock_init_err(0));
    message(">>> WATTCP Address      : %s\n", _inet_ntoa(text, my_ip_addr));
    message(">>> WATTCP Network Mask : %s\n", _inet_ntoa(text, sin_mask));
    char name[name_size] = {};
    if (!net_host_name(name, sizeof name)) name[0] = '\0';
    message(">>> WATTCP hostname     : %s\n", name);
    // The buffer still holds the host name here, so a failed lookup must empty it or that name
    // would be logged as the domain.
    if (!net_domain_name(name, sizeof name)) name[0] = '\0';
    message(">>> WATTCP domainname   : %s\n", name);
    message(">>> WATTCP              : %s / %s\n", wattcpVersion(), wattcpCapabilities());
}

} // namespace

void init_network(js_State* J) {
    if (!Kaxo.no_tcpip) {
        // A failing start is reported, not fatal.
        _watt_do_exit = 0;
        const int result = watt_sock_init(kit_tcp_record, kit_udp_record, kit_time_size);
        if (result != 0) {
            message(">>> WATTCP init: %s\n", sock_init_err(result));
        } else {
            report_start();
        }
    }
    init_network_with(J, functions);
}

} // namespace kaxo::dos_program
