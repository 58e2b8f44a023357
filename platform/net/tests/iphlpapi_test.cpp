// Tests of the IP Helper substitute: the two-call protocol and the loopback interface's entries.
#include "platform/net/iphlpapi.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace iphlpapi;

namespace {

DWORD loopback_index()
{
    winsock::sockaddr_in to{};
    to.sin_family = winsock::AF_INET;
    to.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    DWORD index = 0;
    EXPECT_EQ(GetBestInterfaceEx(reinterpret_cast<winsock::sockaddr*>(&to), &index), ERROR_SUCCESS);
    return index;
}

}  // namespace

TEST(IpHelper, AdaptersInfoListsLoopbackAfterSizeQuery)
{
    ULONG size = 0;
    ASSERT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_BUFFER_OVERFLOW);
    ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
    std::vector<BYTE> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // One byte short is the tightest failing case. The separate variable matters because a failed
    // call writes the needed size back, and size must keep its value for the next call.
    ULONG small = size - 1;
    EXPECT_EQ(GetAdaptersInfo(list, &small), ERROR_BUFFER_OVERFLOW);
    ASSERT_EQ(GetAdaptersInfo(list, &size), ERROR_SUCCESS);
    bool found = false;
    for (IP_ADAPTER_INFO* a = list; a; a = a->Next)
        if (a->Type == MIB_IF_TYPE_LOOPBACK) {
            found = true;
            EXPECT_STREQ(a->IpAddressList.IpAddress, "127.0.0.1");
            EXPECT_STREQ(a->IpAddressList.IpMask, "255.0.0.0");
            // The adapter list and the best-interface lookup must number the interface alike.
            EXPECT_EQ(a->Index, loopback_index());
        }
    EXPECT_TRUE(found);
}

TEST(IpHelper, AdaptersAddressesForIpv6HoldLoopbackUnicast)
{
    ULONG size = 0;
    // The flags 0x1E combine 0x02, 0x04, 0x08 and 0x10: skip anycast, multicast and DNS server
    // entries, and include prefixes. Unicast addresses are not skipped, so the check below can
    // rely on them.
    ASSERT_EQ(GetAdaptersAddresses(winsock::AF_INET6, 0x1E, nullptr, nullptr, &size), ERROR_BUFFER_OVERFLOW);
    std::vector<BYTE> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    ASSERT_EQ(GetAdaptersAddresses(winsock::AF_INET6, 0x1E, nullptr, list, &size), ERROR_SUCCESS);
    bool found = false;
    for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
        if (a->IfType != MIB_IF_TYPE_LOOPBACK) continue;
        ASSERT_NE(a->FirstUnicastAddress, nullptr);
        const winsock::sockaddr* address = a->FirstUnicastAddress->Address.lpSockaddr;
        ASSERT_EQ(address->sa_family, winsock::AF_INET6);
        const auto* in6 = reinterpret_cast<const winsock::sockaddr_in6*>(address);
        // The address ::1 is fifteen zero bytes followed by a one, so the last byte identifies it.
        EXPECT_EQ(in6->sin6_addr.s6_addr[15], 1);
        // The index came from an IPv4 lookup, so this also requires one number for both protocols.
        EXPECT_EQ(a->Ipv6IfIndex, loopback_index());
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST(IpHelper, RouteAndAddressTablesHoldTheLoopbackNetwork)
{
    const DWORD lo = loopback_index();
    ULONG size = 0;
    ASSERT_EQ(GetIpForwardTable(nullptr, &size, TRUE), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(size);
    auto* routes = reinterpret_cast<MIB_IPFORWARDTABLE*>(buffer.data());
    ASSERT_EQ(GetIpForwardTable(routes, &size, TRUE), ERROR_SUCCESS);
    bool host_route = false, network_route = false;
    for (DWORD k = 0; k < routes->dwNumEntries; ++k) {
        const MIB_IPFORWARDROW& r = routes->table[k];
        if (r.dwForwardIfIndex != lo) continue;
        // The flags gather matches over all rows, since the two routes are separate entries in no
        // assumed order. An all-ones mask reads the same in either byte order and needs no
        // conversion.
        host_route |= r.dwForwardDest == winsock::inet_addr("127.0.0.1") && r.dwForwardMask == 0xffffffffu;
        network_route |= r.dwForwardDest == winsock::inet_addr("127.0.0.0") && r.dwForwardMask == winsock::inet_addr("255.0.0.0");
    }
    EXPECT_TRUE(host_route);
    EXPECT_TRUE(network_route);

    // The size still holds the route table's byte count, so it is cleared before the next query.
    size = 0;
    ASSERT_EQ(GetIpAddrTable(nullptr, &size, FALSE), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> address_buffer(size);
    auto* addresses = reinterpret_cast<MIB_IPADDRTABLE*>(address_buffer.data());
    ASSERT_EQ(GetIpAddrTable(addresses, &size, FALSE), ERROR_SUCCESS);
    bool found = false;
    for (DWORD k = 0; k < addresses->dwNumEntries; ++k)
        found |= addresses->table[k].dwIndex == lo && addresses->table[k].dwAddr == winsock::inet_addr("127.0.0.1");
    EXPECT_TRUE(found);

    DWORD count = 0;
    EXPECT_EQ(GetNumberOfInterfaces(&count), ERROR_SUCCESS);
    EXPECT_GE(count, 1u);
    size = 0;
    ASSERT_EQ(GetIfTable(nullptr, &size, TRUE), ERROR_INSUFFICIENT_BUFFER);
    // The count field takes 4 bytes and the rows follow without padding; two interfaces give 4 + 2
    // * 860 = 1724.
    EXPECT_EQ(size, 4 + count * sizeof(MIB_IFROW));
}

// Without a size pointer there is nowhere to report the needed size, so the calls must refuse
// rather than answer with a buffer error.
TEST(IpHelper, NullSizeIsInvalidParameter)
{
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetAdaptersAddresses(winsock::AF_INET6, 0, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetIpForwardTable(nullptr, nullptr, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetBestInterfaceEx(nullptr, nullptr), ERROR_INVALID_PARAMETER);
}
