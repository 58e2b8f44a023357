// IP Helper functions over getifaddrs, /proc/net/route and a connected probe socket.
#include "platform/net/host_net.h"

#include "platform/net/iphlpapi.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace iphlpapi {

namespace {

// Answers questions about adapters, addresses, routes and interfaces by reading the host afresh on
// each call. read_interfaces gathers the host's entries into HostInterface records, and the public
// functions translate these. The two adapter functions write linked records into the caller's
// buffer through Layout, while the table functions collect rows, sort them on request and hand
// them to copy_table. Nothing is cached, so the host may change between a call that asks for the
// size and the one that fetches the data. Addresses and masks stay in network order and are
// swapped only for comparing.
struct HostAddress4 {
    DWORD address;  // network order, as in_addr
    DWORD mask;
};

struct HostInterface {
    std::string name;
    DWORD index = 0;
    bool loopback = false;
    bool up = false;
    // Zero beyond mac_length, so copying the whole array never carries stray bytes.
    BYTE mac[8] = {};
    UINT mac_length = 0;
    std::vector<HostAddress4> v4;
    std::vector<::sockaddr_in6> v6;
};

// Finds the record for a name or appends one, which is how several host entries become one
// interface. The reference points into the vector and is good only until the next append, so
// callers fetch it anew for each entry.
HostInterface& interface_named(std::vector<HostInterface>& list, const char* name)
{
    for (HostInterface& i : list)
        if (i.name == name) return i;
    list.push_back({});
    list.back().name = name;
    list.back().index = ::if_nametoindex(name);
    return list.back();
}

// The host's interfaces in the order the kernel lists them.
std::vector<HostInterface> read_interfaces()
{
    std::vector<HostInterface> list;
    ::ifaddrs* all = nullptr;
    // On failure the list is empty, which GetAdaptersInfo, for one, turns into ERROR_NO_DATA.
    if (::getifaddrs(&all) != 0) return list;
    // getifaddrs gives one entry per address, so an interface with a link address, an IPv4 and an
    // IPv6 address comes by three times and is filled in piece by piece.
    for (const ::ifaddrs* p = all; p; p = p->ifa_next) {
        HostInterface& i = interface_named(list, p->ifa_name);
        i.loopback = (p->ifa_flags & host::iff_loopback) != 0;
        i.up = (p->ifa_flags & host::iff_up) != 0;
        // An entry may have no address at all; its name and flags have been kept by now, so the
        // interface is still listed.
        if (!p->ifa_addr) continue;
        if (p->ifa_addr->sa_family == host::af_inet) {
            HostAddress4 a{};
            a.address = reinterpret_cast<const ::sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr;
            if (p->ifa_netmask) a.mask = reinterpret_cast<const ::sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr;
            i.v4.push_back(a);
        } else if (p->ifa_addr->sa_family == host::af_inet6) {
            i.v6.push_back(*reinterpret_cast<const ::sockaddr_in6*>(p->ifa_addr));
        } else if (p->ifa_addr->sa_family == host::af_packet) {
            const auto* link = reinterpret_cast<const ::sockaddr_ll*>(p->ifa_addr);
            // sll_addr holds 8 bytes, as does mac, so a longer reported length is cut to what can
            // be copied.
            i.mac_length = std::min<UINT>(link->sll_halen, 8);
            std::memcpy(i.mac, link->sll_addr, i.mac_length);
        }
    }
    ::freeifaddrs(all);
    return list;
}

// Loopback is decided by flag, tunnels by how the name begins: "tun0" and "sit0" are tunnels.
// Whatever is left, "eth0" and "wlan0" alike, counts as Ethernet.
UINT interface_type(const HostInterface& i)
{
    if (i.loopback) return MIB_IF_TYPE_LOOPBACK;
    if (i.name.rfind("tun", 0) == 0 || i.name.rfind("sit", 0) == 0 || i.name.rfind("gre", 0) == 0) return IF_TYPE_TUNNEL;
    return MIB_IF_TYPE_ETHERNET;
}

void text_of(DWORD network_order, char (&out)[16])
{
    ::in_addr in{};
    in.s_addr = network_order;
    ::inet_ntop(host::af_inet, &in, out, sizeof out);
}

// Appends records into a caller buffer, or only counts the bytes when there is no room,
// so that one pass serves both calls of the two-call protocol.
struct Layout {
    BYTE* base;
    ULONG capacity;
    ULONG used = 0;

    // Returns zeroed space, or null when it does not fit, and adds the size either way. Once a
    // request fails, used is above capacity and stays there, so later requests fail too and fits()
    // reports it at the end.
    void* take(ULONG size)
    {
        // Each record starts at a multiple of 8 from base: after a 3-byte name used is 3, and the
        // next record begins at 8. The records are thus aligned only if the caller's buffer is.
        used = (used + 7) & ~7u;
        void* place = nullptr;
        if (base && used + size <= capacity) {
            place = base + used;
            std::memset(place, 0, size);
        }
        used += size;
        return place;
    }
    bool fits() const { return base && used <= capacity; }
};

// Widens byte by byte without decoding, so "lo" takes three units with its terminator. Null means
// no room, but the bytes have been counted.
WCHAR* wide_copy(Layout& layout, const std::string& text)
{
    auto* out = static_cast<WCHAR*>(layout.take(static_cast<ULONG>((text.size() + 1) * sizeof(WCHAR))));
    if (out) {
        // Going through unsigned char keeps a byte above 0x7f from being sign-extended into a
        // different unit.
        for (size_t k = 0; k < text.size(); ++k) out[k] = static_cast<unsigned char>(text[k]);
        out[text.size()] = 0;
    }
    return out;
}

// The three addresses are in network order, as the kernel's table and HostAddress4 both supply
// them.
struct Route {
    DWORD destination, mask, next_hop, if_index, type;
};

// Main table from the kernel, plus the local routes every address implies (Linux keeps them in
// its separate local table, Windows in the one route table).
std::vector<Route> read_routes(const std::vector<HostInterface>& interfaces)
{
    std::vector<Route> routes;
    if (FILE* f = std::fopen("/proc/net/route", "r")) {
        char line[512];
        // The first line holds the column headings and is read only to be dropped.
        if (std::fgets(line, sizeof line, f)) {
            while (std::fgets(line, sizeof line, f)) {
                char name[64];
                unsigned destination, gateway, flags, mask;
                // The hex columns are the kernel's network-order words printed as numbers, so the
                // parsed values can be stored unswapped. The three skipped columns lie between
                // flags and mask, and 5 counts only the stored fields; a line that gives fewer is
                // passed over.
                if (std::sscanf(line, "%63s %x %x %x %*d %*d %*d %x", name, &destination, &gateway, &flags, &mask) != 5)
                    continue;
                if (!(flags & 1)) continue;  // not up
                routes.push_back({destination, mask, gateway, ::if_nametoindex(name),
                                  gateway ? MIB_IPROUTE_TYPE_INDIRECT : MIB_IPROUTE_TYPE_DIRECT});
            }
        }
        std::fclose(f);
    }
    for (const HostInterface& i : interfaces) {
        for (const HostAddress4& a : i.v4) {
            routes.push_back({a.address, 0xffffffffu, a.address, i.index, MIB_IPROUTE_TYPE_DIRECT});
            const DWORD network = a.address & a.mask;
            const bool known = std::any_of(routes.begin(), routes.end(), [&](const Route& r) {
                // The interface is part of the match, so two interfaces on the same network each
                // keep their route.
                return r.destination == network && r.mask == a.mask && r.if_index == i.index;
            });
            if (!known && a.mask != 0xffffffffu)
                routes.push_back({network, a.mask, a.address, i.index, MIB_IPROUTE_TYPE_DIRECT});
        }
    }
    return routes;
}

// Second half of the size protocol for the table functions. A null or too small buffer receives
// only the needed size and ERROR_INSUFFICIENT_BUFFER; otherwise the rows are copied whole, so Row
// must be the table's own element type.
template <typename Table, typename Row>
DWORD copy_table(const std::vector<Row>& rows, Table* table, ULONG* size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    // Counted from where the row array begins, so an empty table needs just the part before it.
    const ULONG needed = static_cast<ULONG>(offsetof(Table, table) + rows.size() * sizeof(Row));
    if (!table || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!rows.empty()) std::memcpy(table->table, rows.data(), rows.size() * sizeof(Row));
    return ERROR_SUCCESS;
}

}  // namespace

DWORD GetAdaptersInfo(IP_ADAPTER_INFO* adapters, ULONG* size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    const std::vector<HostInterface> interfaces = read_interfaces();
    if (interfaces.empty()) return ERROR_NO_DATA;
    // A null buffer gets capacity 0 whatever *size says, so it can never be written to.
    Layout layout{reinterpret_cast<BYTE*>(adapters), adapters ? *size : 0};
    IP_ADAPTER_INFO* previous = nullptr;
    DWORD combo = 1;
    for (const HostInterface& i : interfaces) {
        auto* a = static_cast<IP_ADAPTER_INFO*>(layout.take(sizeof(IP_ADAPTER_INFO)));
        if (!a) continue;
        if (previous) previous->Next = a;
        previous = a;
        a->ComboIndex = combo++;
        std::snprintf(a->AdapterName, sizeof a->AdapterName, "%s", i.name.c_str());
        std::snprintf(a->Description, sizeof a->Description, "%s", i.name.c_str());
        a->AddressLength = i.mac_length;
        std::memcpy(a->Address, i.mac, sizeof a->Address);
        a->Index = i.index;
        a->Type = interface_type(i);
        std::strcpy(a->IpAddressList.IpAddress, "0.0.0.0");
        std::strcpy(a->IpAddressList.IpMask, "0.0.0.0");
        std::strcpy(a->GatewayList.IpAddress, "0.0.0.0");
        std::strcpy(a->GatewayList.IpMask, "0.0.0.0");
        if (!i.v4.empty()) {
            text_of(i.v4[0].address, a->IpAddressList.IpAddress);
            text_of(i.v4[0].mask, a->IpAddressList.IpMask);
        }
        // Further addresses chain behind the first, each in its own record of the buffer.
        IP_ADDR_STRING* tail = &a->IpAddressList;
        for (size_t k = 1; k < i.v4.size(); ++k) {
            auto* extra = static_cast<IP_ADDR_STRING*>(layout.take(sizeof(IP_ADDR_STRING)));
            if (!extra) continue;
            text_of(i.v4[k].address, extra->IpAddress);
            text_of(i.v4[k].mask, extra->IpMask);
            tail->Next = extra;
            tail = extra;
        }
    }
    // Records may already have been written when this fails, so the caller must not use the buffer
    // after an overflow. A null buffer ends here as well.
    if (!layout.fits()) {
        *size = layout.used;
        return ERROR_BUFFER_OVERFLOW;
    }
    return ERROR_SUCCESS;
}

ULONG GetAdaptersAddresses(ULONG family, ULONG flags, void* reserved, IP_ADAPTER_ADDRESSES* adapters, ULONG* size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    if (family != winsock::AF_UNSPEC && family != winsock::AF_INET && family != winsock::AF_INET6)
        return ERROR_INVALID_PARAMETER;
    const std::vector<HostInterface> interfaces = read_interfaces();
    Layout layout{reinterpret_cast<BYTE*>(adapters), adapters ? *size : 0};
    IP_ADAPTER_ADDRESSES* previous = nullptr;
    size_t listed = 0;
    for (const HostInterface& i : interfaces) {
        // The family filter drops interfaces that have no address of that family. With AF_UNSPEC
        // even an interface without addresses is listed.
        const bool has4 = !i.v4.empty(), has6 = !i.v6.empty();
        if ((family == winsock::AF_INET && !has4) || (family == winsock::AF_INET6 && !has6)) continue;
        ++listed;
        auto* a = static_cast<IP_ADAPTER_ADDRESSES*>(layout.take(sizeof(IP_ADAPTER_ADDRESSES)));
        if (a) {
            if (previous) previous->Next = a;
            previous = a;
            a->Length = sizeof(IP_ADAPTER_ADDRESSES);
            // The two index fields also tell which families are present: 0 means the interface has
            // no address of that family.
            a->IfIndex = has4 ? i.index : 0;
            a->Ipv6IfIndex = has6 ? i.index : 0;
            a->PhysicalAddressLength = i.mac_length;
            std::memcpy(a->PhysicalAddress, i.mac, sizeof a->PhysicalAddress);
            a->Mtu = 1500;
            a->IfType = interface_type(i);
            a->OperStatus = i.up ? 1 : 2;
        }
        // The strings are requested even when the adapter record did not fit, because the size
        // returned on overflow has to include them. The order of requests must therefore not
        // depend on what was granted.
        auto* name = static_cast<char*>(layout.take(static_cast<ULONG>(i.name.size() + 1)));
        if (name) std::memcpy(name, i.name.c_str(), i.name.size() + 1);
        WCHAR* description = wide_copy(layout, i.name);
        WCHAR* friendly = wide_copy(layout, i.name);
        WCHAR* suffix = wide_copy(layout, "");
        if (a) {
            a->AdapterName = name;
            a->Description = description;
            a->FriendlyName = friendly;
            a->DnsSuffix = suffix;
        }
        if (flags & GAA_FLAG_SKIP_UNICAST) continue;
        // Points at the link to fill next: first the adapter's own field, then the Next of the
        // last address, so the first address needs no special case.
        IP_ADAPTER_UNICAST_ADDRESS** tail = a ? &a->FirstUnicastAddress : nullptr;
        auto add_unicast = [&](const void* host_address) {
            auto* u = static_cast<IP_ADAPTER_UNICAST_ADDRESS*>(layout.take(sizeof(IP_ADAPTER_UNICAST_ADDRESS)));
            // Both requests come before the test for null, so a failed record does not hide the
            // size of its address. The slot has the size of an IPv6 address for either family,
            // which makes the count the same for both.
            auto* address = static_cast<winsock::sockaddr*>(layout.take(sizeof(winsock::sockaddr_in6)));
            if (!u || !address) return;
            u->Length = sizeof(IP_ADAPTER_UNICAST_ADDRESS);
            u->Address.lpSockaddr = address;
            u->Address.iSockaddrLength = winsock::from_host_sockaddr(host_address, address, sizeof(winsock::sockaddr_in6));
            if (tail) {
                *tail = u;
                tail = &u->Next;
            }
        };
        // IPv4 addresses come ahead of IPv6 ones in the chain. They are stored as bare words, so a
        // host sockaddr is rebuilt around each before the conversion.
        if (family != winsock::AF_INET6)
            for (const HostAddress4& v4 : i.v4) {
                ::sockaddr_in in{};
                in.sin_family = host::af_inet;
                in.sin_addr.s_addr = v4.address;
                add_unicast(&in);
            }
        if (family != winsock::AF_INET)
            for (const ::sockaddr_in6& v6 : i.v6) add_unicast(&v6);
    }
    // Tested before the size, so a query that matches nothing returns ERROR_NO_DATA and leaves
    // *size alone.
    if (listed == 0) return ERROR_NO_DATA;
    if (!layout.fits()) {
        *size = layout.used;
        return ERROR_BUFFER_OVERFLOW;
    }
    return ERROR_SUCCESS;
}

DWORD GetBestInterfaceEx(winsock::sockaddr* destination, DWORD* index)
{
    if (!destination || !index) return ERROR_INVALID_PARAMETER;
    ::sockaddr_storage target{};
    const int length = winsock::to_host_sockaddr(destination, sizeof(winsock::SOCKADDR_STORAGE), &target, sizeof target);
    if (length == 0) return ERROR_INVALID_PARAMETER;
    // Connecting a datagram socket only chooses the route; nothing is sent.
    const int fd = ::socket(target.ss_family, SOCK_DGRAM, 0);
    if (fd < 0) return ERROR_NOT_SUPPORTED;
    // A zero port is replaced in the local copy only; the caller's structure is not touched.
    if (target.ss_family == host::af_inet && reinterpret_cast<::sockaddr_in*>(&target)->sin_port == 0)
        reinterpret_cast<::sockaddr_in*>(&target)->sin_port = ::htons(9);
    if (target.ss_family == host::af_inet6 && reinterpret_cast<::sockaddr_in6*>(&target)->sin6_port == 0)
        reinterpret_cast<::sockaddr_in6*>(&target)->sin6_port = ::htons(9);
    ::sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    const bool routed = ::connect(fd, reinterpret_cast<::sockaddr*>(&target), length) == 0 &&
                        ::getsockname(fd, reinterpret_cast<::sockaddr*>(&local), &local_length) == 0;
    ::close(fd);
    // The socket is closed by now, so this return and the later ones leak nothing.
    if (!routed) return ERROR_NETWORK_UNREACHABLE;
    for (const HostInterface& i : read_interfaces()) {
        if (local.ss_family == host::af_inet) {
            const DWORD address = reinterpret_cast<::sockaddr_in*>(&local)->sin_addr.s_addr;
            // The comma expression stores the index and then yields ERROR_SUCCESS. If two
            // interfaces have the same address, the first the kernel listed wins.
            for (const HostAddress4& a : i.v4)
                if (a.address == address) return *index = i.index, ERROR_SUCCESS;
        } else {
            // The address is compared as 16 raw bytes of the whole structure, since host_net.h
            // removes the s6_addr macro that would name the array.
            const auto& address = reinterpret_cast<::sockaddr_in6*>(&local)->sin6_addr;
            for (const ::sockaddr_in6& a : i.v6)
                if (std::memcmp(&a.sin6_addr, &address, 16) == 0) return *index = i.index, ERROR_SUCCESS;
        }
    }
    return ERROR_NOT_FOUND;
}

DWORD GetIpForwardTable(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL sort)
{
    std::vector<Route> routes = read_routes(read_interfaces());
    if (sort)
        std::stable_sort(routes.begin(), routes.end(), [](const Route& a, const Route& b) {
            if (a.destination != b.destination) return ::ntohl(a.destination) < ::ntohl(b.destination);
            return ::ntohl(a.mask) < ::ntohl(b.mask);
        });
    std::vector<MIB_IPFORWARDROW> rows;
    for (const Route& r : routes) {
        MIB_IPFORWARDROW row{};
        row.dwForwardDest = r.destination;
        row.dwForwardMask = r.mask;
        row.dwForwardNextHop = r.next_hop;
        row.dwForwardIfIndex = r.if_index;
        row.dwForwardType = r.type;
        row.dwForwardProto = 2;  // local
        row.dwForwardMetric1 = 1;
        rows.push_back(row);
    }
    return copy_table(rows, table, size);
}

// Counts loopback and interfaces that are down as well, the same set that GetIfTable lists.
DWORD GetNumberOfInterfaces(DWORD* count)
{
    if (!count) return ERROR_INVALID_PARAMETER;
    *count = static_cast<DWORD>(read_interfaces().size());
    return ERROR_SUCCESS;
}

DWORD GetIfTable(MIB_IFTABLE* table, ULONG* size, BOOL sort)
{
    std::vector<HostInterface> interfaces = read_interfaces();
    if (sort)
        std::stable_sort(interfaces.begin(), interfaces.end(),
                         [](const HostInterface& a, const HostInterface& b) { return a.index < b.index; });
    std::vector<MIB_IFROW> rows;
    for (const HostInterface& i : interfaces) {
        MIB_IFROW row{};
        // At most 255 characters are copied into a zeroed row, so a cut name leaves the rest of
        // its field zero.
        for (size_t k = 0; k < i.name.size() && k < 255; ++k) row.wszName[k] = static_cast<unsigned char>(i.name[k]);
        row.dwIndex = i.index;
        row.dwType = interface_type(i);
        row.dwMtu = 1500;
        row.dwPhysAddrLen = i.mac_length;
        std::memcpy(row.bPhysAddr, i.mac, sizeof row.bPhysAddr);
        row.dwAdminStatus = i.up ? 1 : 2;
        row.dwOperStatus = i.up ? 5 : 2;
        // The length excludes any terminator and has the same limit of 255 as the wide name.
        row.dwDescrLen = static_cast<DWORD>(std::min<size_t>(i.name.size(), 255));
        std::memcpy(row.bDescr, i.name.data(), row.dwDescrLen);
        rows.push_back(row);
    }
    return copy_table(rows, table, size);
}

DWORD GetIpAddrTable(MIB_IPADDRTABLE* table, ULONG* size, BOOL sort)
{
    std::vector<MIB_IPADDRROW> rows;
    for (const HostInterface& i : read_interfaces())
        for (const HostAddress4& a : i.v4) {
            MIB_IPADDRROW row{};
            row.dwAddr = a.address;
            row.dwIndex = i.index;
            row.dwMask = a.mask;
            row.dwBCastAddr = 1;
            row.dwReasmSize = 65535;
            row.wType = 1;
            rows.push_back(row);
        }
    if (sort)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MIB_IPADDRROW& a, const MIB_IPADDRROW& b) { return ::ntohl(a.dwAddr) < ::ntohl(b.dwAddr); });
    return copy_table(rows, table, size);
}

}  // namespace iphlpapi
