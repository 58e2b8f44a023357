// IP Helper substitute: adapter lists, best interface and the IPv4 route, interface and
// address tables, in the Windows records, over getifaddrs and the host's route table.
#pragma once

#include "platform/net/winsock.h"
#include "platform/win32/types.h"

namespace iphlpapi {

// These declarations give callers the binary layout of the Windows adapter, route, interface and
// address records, with sizes that must match a 64-bit Windows build byte for byte. Adapter
// queries fill chains that the caller walks through Next until null, while table queries fill a
// row count followed by contiguous rows. The interface index ties the results together: the number
// GetBestInterfaceEx returns for a destination can be matched against the index fields of
// adapters, routes and addresses. A static_assert after most records stops the build when a
// changed field shifts the layout.
inline constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
inline constexpr UINT MIB_IF_TYPE_LOOPBACK = 24;
inline constexpr UINT IF_TYPE_TUNNEL = 131;
inline constexpr DWORD MIB_IPROUTE_TYPE_DIRECT = 3;
inline constexpr DWORD MIB_IPROUTE_TYPE_INDIRECT = 4;
inline constexpr ULONG GAA_FLAG_SKIP_UNICAST = 0x01;
inline constexpr ULONG GAA_FLAG_SKIP_ANYCAST = 0x02;
inline constexpr ULONG GAA_FLAG_SKIP_MULTICAST = 0x04;
inline constexpr ULONG GAA_FLAG_SKIP_DNS_SERVER = 0x08;
inline constexpr ULONG GAA_FLAG_INCLUDE_PREFIX = 0x10;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    char IpAddress[16];
    char IpMask[16];
    DWORD Context;
};
// The fields take 8 + 16 + 16 + 4 = 44 bytes, and the alignment of the pointer rounds that up to
// 48.
static_assert(sizeof(IP_ADDR_STRING) == 48);

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[260];
    char Description[132];
    UINT AddressLength;
    BYTE Address[8];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    // The first address node is embedded in the record, so it is read without following a pointer;
    // further nodes hang off its Next.
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    std::int64_t LeaseObtained;
    std::int64_t LeaseExpires;
};
static_assert(sizeof(IP_ADAPTER_INFO) == 704);

struct SOCKET_ADDRESS {
    winsock::sockaddr* lpSockaddr;
    INT iSockaddrLength;
};
static_assert(sizeof(SOCKET_ADDRESS) == 16);

struct IP_ADAPTER_UNICAST_ADDRESS {
    ULONG Length;
    DWORD Flags;
    IP_ADAPTER_UNICAST_ADDRESS* Next;
    SOCKET_ADDRESS Address;
    INT PrefixOrigin;
    INT SuffixOrigin;
    INT DadState;
    ULONG ValidLifetime;
    ULONG PreferredLifetime;
    ULONG LeaseLifetime;
    BYTE OnLinkPrefixLength;
};
static_assert(sizeof(IP_ADAPTER_UNICAST_ADDRESS) == 64);

// The adapter record up to its prefix list (the fields every Windows version has).
struct IP_ADAPTER_ADDRESSES {
    ULONG Length;
    DWORD IfIndex;
    IP_ADAPTER_ADDRESSES* Next;
    char* AdapterName;
    IP_ADAPTER_UNICAST_ADDRESS* FirstUnicastAddress;
    void* FirstAnycastAddress;
    void* FirstMulticastAddress;
    void* FirstDnsServerAddress;
    WCHAR* DnsSuffix;
    WCHAR* Description;
    WCHAR* FriendlyName;
    BYTE PhysicalAddress[8];
    ULONG PhysicalAddressLength;
    ULONG Flags;
    ULONG Mtu;
    ULONG IfType;
    INT OperStatus;
    ULONG Ipv6IfIndex;
    ULONG ZoneIndices[16];
    void* FirstPrefix;
};
static_assert(sizeof(IP_ADAPTER_ADDRESSES) == 184);

struct MIB_IPFORWARDROW {
    // Addresses and masks are held in network byte order, so they compare directly with the result
    // of inet_addr.
    DWORD dwForwardDest;
    DWORD dwForwardMask;
    DWORD dwForwardPolicy;
    DWORD dwForwardNextHop;
    DWORD dwForwardIfIndex;
    DWORD dwForwardType;
    DWORD dwForwardProto;
    DWORD dwForwardAge;
    DWORD dwForwardNextHopAS;
    DWORD dwForwardMetric1;
    DWORD dwForwardMetric2;
    DWORD dwForwardMetric3;
    DWORD dwForwardMetric4;
    DWORD dwForwardMetric5;
};
static_assert(sizeof(MIB_IPFORWARDROW) == 56);

// The one-element array marks where the rows start, and dwNumEntries says how many follow. A table
// of n rows takes 4 + 56 * n bytes, so three rows need 172.
struct MIB_IPFORWARDTABLE {
    DWORD dwNumEntries;
    MIB_IPFORWARDROW table[1];
};

struct MIB_IFROW {
    WCHAR wszName[256];
    DWORD dwIndex;
    DWORD dwType;
    DWORD dwMtu;
    DWORD dwSpeed;
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[8];
    DWORD dwAdminStatus;
    DWORD dwOperStatus;
    DWORD dwLastChange;
    DWORD dwInOctets;
    DWORD dwInUcastPkts;
    DWORD dwInNUcastPkts;
    DWORD dwInDiscards;
    DWORD dwInErrors;
    DWORD dwInUnknownProtos;
    DWORD dwOutOctets;
    DWORD dwOutUcastPkts;
    DWORD dwOutNUcastPkts;
    DWORD dwOutDiscards;
    DWORD dwOutErrors;
    DWORD dwOutQLen;
    DWORD dwDescrLen;
    BYTE bDescr[256];
};
// This holds only with a two-byte WCHAR: the name takes 512 bytes, the numeric fields and hardware
// address 92, and the description 256.
static_assert(sizeof(MIB_IFROW) == 860);

struct MIB_IFTABLE {
    DWORD dwNumEntries;
    MIB_IFROW table[1];
};

struct MIB_IPADDRROW {
    DWORD dwAddr;
    DWORD dwIndex;
    DWORD dwMask;
    DWORD dwBCastAddr;
    DWORD dwReasmSize;
    WORD unused1;
    WORD wType;
};
static_assert(sizeof(MIB_IPADDRROW) == 24);

struct MIB_IPADDRTABLE {
    DWORD dwNumEntries;
    MIB_IPADDRROW table[1];
};

// Each follows the Windows two-call protocol: with a buffer too small (or none) it answers
// ERROR_BUFFER_OVERFLOW / ERROR_INSUFFICIENT_BUFFER and the size needed.
DWORD GetAdaptersInfo(IP_ADAPTER_INFO* adapters, ULONG* size);
ULONG GetAdaptersAddresses(ULONG family, ULONG flags, void* reserved, IP_ADAPTER_ADDRESSES* adapters, ULONG* size);
DWORD GetBestInterfaceEx(winsock::sockaddr* destination, DWORD* index);
// The three table calls report a short buffer as ERROR_INSUFFICIENT_BUFFER, while the two adapter
// calls above use ERROR_BUFFER_OVERFLOW, so a caller's retry loop must test for the right one.
DWORD GetIpForwardTable(MIB_IPFORWARDTABLE* table, ULONG* size, BOOL sort);
DWORD GetNumberOfInterfaces(DWORD* count);
DWORD GetIfTable(MIB_IFTABLE* table, ULONG* size, BOOL sort);
DWORD GetIpAddrTable(MIB_IPADDRTABLE* table, ULONG* size, BOOL sort);

}  // namespace iphlpapi
