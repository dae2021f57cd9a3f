// The host functions: names of this host, and forward and reverse resolution.
#include "net/backend.h"
#include "net/net.h"

#include "core/kaxo.h"
#include "core/log.h"

#include <cstring>
#include <string>

namespace kaxo {

namespace {

// Answers script calls about host names and address lookups by asking the socket backend and
// turning what it gives into script values. Inside the program an address is one number in host
// order, with its first dotted value in the top byte. `net_push_ip` and `net_get_ip` convert
// between that number and a script array, for the functions here and for the socket class. Lookups
// that fail throw to the script. `init_network_with` starts the network layer before it registers
// the functions that depend on it.
constexpr std::size_t name_size = 1024;
constexpr int ip_values = 4;
constexpr std::uint32_t byte_mask = 0xFF;

// The address as it lies in a socket address: its first dotted value in the first byte.
std::uint32_t network_order(std::uint32_t address) {
    const std::uint8_t bytes[ip_values] = {
        static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    std::uint32_t stored;
    std::memcpy(&stored, bytes, sizeof stored);
    return stored;
}

void get_hostname(script::Call& call) {
    char name[name_size];
    // A failed query gives the script an empty string here, whereas `get_domainname` gives null.
    if (!net_host_name(name, sizeof name)) name[0] = '\0';
    call.result(static_cast<const char*>(name));
}

void get_domainname(script::Call& call) {
    char name[name_size];
    if (net_domain_name(name, sizeof name)) {
        call.result(static_cast<const char*>(name));
    } else {
        call.result_null();
    }
}

void resolve(script::Call& call) {
    const std::string name = call.string(1);
    const std::uint32_t address = net_resolve(name.c_str());
    if (address == 0)
        script::fail("Can't resolve '%s': %s", name.c_str(),
                     net_resolver_error_text(net_resolver_error()));
    net_push_ip(call.state(), address);
    call.result_pushed();
}

void resolve_ip(script::Call& call) {
    const std::uint32_t address = net_get_ip(call.state(), 1);
    char name[name_size];
    if (!net_reverse_lookup(network_order(address), name, sizeof name))
        script::fail("Can't reverse lookup '%u.%u.%u.%u'", address >> 24,
                     (address >> 16) & byte_mask, (address >> 8) & byte_mask, address & byte_mask);
    call.result(static_cast<const char*>(name));
}

constexpr script::Function functions[] = {
    {"GetHostname", 0, script::native<get_hostname>},
    {"GetDomainname", 0, script::native<get_domainname>},
    {"Resolve", 1, script::native<resolve>},
    {"ResolveIp", 1, script::native<resolve_ip>},
};

} // namespace

void net_push_ip(js_State* J, std::uint32_t address) {
    script::push_new_array(J);
    for (int i = 0; i < ip_values; ++i) {
        const int shift = 8 * (ip_values - 1 - i);
        script::push(J, static_cast<double>((address >> shift) & byte_mask));
        script::set_index(J, -2, i);
    }
}

std::uint32_t net_get_ip(js_State* J, int index) {
    if (!js_isarray(J, index)) script::fail("Array expected");
    int length = 0;
    script::guard(J, [&] { length = js_getlength(J, index); });
    if (length < ip_values) script::fail("IP address must have 4 values");
    std::uint32_t address = 0;
    for (int i = 0; i < ip_values; ++i) {
        std::uint16_t value = 0;
        script::guard(J, [&] {
            js_getindex(J, index, i);
            value = js_touint16(J, -1);
            // The pop restores the stack height on each turn, so a negative `index` keeps meaning
            // the same array.
            js_pop(J, 1);
        });
        // [10, 0, 0, 7] grows as 0x0A, 0x0A00, 0x0A0000, 0x0A000007. A value of 260 enters as 4.
        address = (address << 8) | (value & byte_mask);
    }
    return address;
}

void init_network_with(js_State* J, std::span<const script::Function> platform_functions) {
    if (Kaxo.no_tcpip) {
        message(">>> TCP/IP stack disabled\n");
        return;
    }
    net_start();
    script::define_functions(J, platform_functions);
    script::define_functions(J, functions);
}

} // namespace kaxo
