// `GetNetworkInterfaces`, which only the Linux program has, and its host-function registration.
#include "linux/network.h"

#include "net/net.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <memory>

namespace kaxo::linux_program {

namespace {

// The nodes of the list come from one getifaddrs() call and are freed together, from the first one
// on.
struct InterfaceListDeleter {
    void operator()(ifaddrs* list) const noexcept { freeifaddrs(list); }
};

std::uint32_t host_order(const sockaddr* address) {
    if (!address) return 0;
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

void get_network_interfaces(script::Call& call) {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) script::fail("getifaddrs() failed");
    // Owns the list from here on, so that it is freed on return and also when an exception leaves
    // the function.
    const std::unique_ptr<ifaddrs, InterfaceListDeleter> list(first);
    js_State* J = call.state();
    script::push_new_object(J);
    // Every IPv4 address sets its interface's property; the last one listed wins.
    for (const ifaddrs* i = list.get(); i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        script::push_new_object(J);
        net_push_ip(J, host_order(i->ifa_addr));
        script::set_property(J, -2, "inet");
        net_push_ip(J, host_order(i->ifa_netmask));
        script::set_property(J, -2, "netmask");
        // With both addresses stored, the inner object is on top and -2 is the outer one, which
        // stays on the stack as the result.
        script::set_property(J, -2, i->ifa_name);
    }
    call.result_pushed();
}

constexpr script::Function functions[] = {
    {"GetNetworkInterfaces", 0, script::native<get_network_interfaces>},
};

} // namespace

void init_network(js_State* J) {
    init_network_with(J, functions);
}

} // namespace kaxo::linux_program
