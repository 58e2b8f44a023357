// The two network services (IPv6-capable and IPv4-only) and their shared adapter scans.
#include "snmp/transport/pmc_network_service.h"

#include "snmp/core/pmc_result.h"
#include "snmp/transport/datagram_socket.h"
#include "snmp/transport/pmc_network_address.h"
#include "snmp/transport/route_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>
#include <vector>

namespace {

using iphlpapi::IP_ADAPTER_ADDRESSES;
using iphlpapi::IP_ADAPTER_INFO;

// The bit 0x01, which would leave out unicast addresses, stays clear because the scans below read
// FirstUnicastAddress. Both calls of a size-then-fill pair must pass the same flags, or the size
// from the first would not fit the second.
constexpr ULONG adapter_flags_v6 = 0x1E;  // skip anycast, multicast, DNS servers; include prefixes

// Starts the socket library for one operation and ends it on every way out.
class StartupBracket {
public:
    // The startup result is kept so that the destructor can tell whether there is anything to
    // undo. Callers must test result() before they use the socket library.
    explicit StartupBracket(WORD version) : result_(pmc_socket_startup(version)) {}
    ~StartupBracket()
    {
        // Winsock counts startups, so a cleanup may only answer a startup that succeeded. One
        // after a failed startup could end the library for another user in the process.
        if (result_ == PMC_OK) pmc_socket_cleanup();
    }
    int result() const { return result_; }

private:
    int result_;
};

// Builds a byte string that the caller must release. A string that cannot be created and one that
// cannot take the text both end as PMC_E_NO_MEMORY with a null result, so the detail in code is
// dropped.
CPmcByteString* new_text(const char* text, int* error)
{
    long code = 0;
    CPmcByteString* out = pmc_create_byte_string(&code);
    if (!out || out->set(text) != PMC_OK) {
        // A string that was created but not filled is still owned here and has to be given back
        // before the null return.
        if (out) out->release();
        *error = PMC_E_NO_MEMORY;
        return nullptr;
    }
    *error = PMC_OK;
    return out;
}

// Owns the adapter lists of one query and frees them at its end.
class CPmcAdapterTable {
public:
    // 0 with the list (null when there are none), -10 without the IP Helper, -7 when a
    // query fails, -3 when memory runs out.
    int fetch_v4(IP_ADAPTER_INFO** list)
    {
        *list = nullptr;
        const NPmcIpHelpAPI* api = helper();
        if (!api || !api->GetAdaptersInfo) return PMC_E_LOAD_FAILED;
        ULONG size = 0;
        // The call without a buffer only asks for the size, so ERROR_BUFFER_OVERFLOW is the good
        // answer here. ERROR_NO_DATA means a machine without adapters and counts as success with a
        // null list, which callers' loops treat as empty.
        const DWORD first = api->GetAdaptersInfo(nullptr, &size);
        if (first == ERROR_NO_DATA) return PMC_OK;
        if (first != ERROR_BUFFER_OVERFLOW) return PMC_E_NO_VALUE;
        // The list handed out points into this buffer, and so do its Next links. It stays valid
        // only while the table lives and until the next fetch_v4.
        v4_.assign(size, 0);
        if (api->GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(v4_.data()), &size) != ERROR_SUCCESS)
            return PMC_E_NO_VALUE;
        *list = reinterpret_cast<IP_ADAPTER_INFO*>(v4_.data());
        return PMC_OK;
    }

    // Same size-then-fill pattern as fetch_v4, with one difference: there is no case for
    // ERROR_NO_DATA. A machine without addresses of the family therefore yields PMC_E_NO_VALUE,
    // not an empty list.
    int fetch_v6(ULONG family, IP_ADAPTER_ADDRESSES** list)
    {
        *list = nullptr;
        const NPmcIpHelpAPI* api = helper();
        if (!api || !api->GetAdaptersAddresses) return PMC_E_LOAD_FAILED;
        ULONG size = 0;
        if (api->GetAdaptersAddresses(family, adapter_flags_v6, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW)
            return PMC_E_NO_VALUE;
        // A separate buffer from v4_, so fetching one list leaves the other intact.
        v6_.assign(size, 0);
        if (api->GetAdaptersAddresses(family, adapter_flags_v6, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(v6_.data()), &size) != ERROR_SUCCESS)
            return PMC_E_NO_VALUE;
        *list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(v6_.data());
        return PMC_OK;
    }

private:
    // Folds "library not loaded" and "no function table" into one null, so each fetch needs a
    // single test before it looks at the entry it wants.
    static const NPmcIpHelpAPI* helper() { return pmc_load_ip_helper() == PMC_OK ? pmc_ip_help_api() : nullptr; }

    // Raw bytes that the fetches view as adapter structures. The vector's heap block is aligned
    // for ordinary types, which those casts rely on.
    std::vector<unsigned char> v4_;
    std::vector<unsigned char> v6_;
};

// The filter shared by the IPv6 branches that count adapters, look up a MAC address and test for
// transport. has_mac_address and get_local_address_for do not apply it, so they can also match
// loopback and tunnel adapters.
bool usable_v6_adapter(const IP_ADAPTER_ADDRESSES* a)
{
    return a->IfType != iphlpapi::MIB_IF_TYPE_LOOPBACK && a->IfType != iphlpapi::IF_TYPE_TUNNEL;
}

// Tells an unassigned address from a real one: "::" has sixteen zero bytes and gives true, while
// "::1" ends in a 1 and gives false. A null address counts as unassigned, so callers need no test
// of their own.
bool all_zero(const winsock::sockaddr* address)
{
    if (!address) return true;
    const BYTE* bytes = address->sa_family == winsock::AF_INET6
                            ? reinterpret_cast<const winsock::sockaddr_in6*>(address)->sin6_addr.s6_addr
                            : reinterpret_cast<const BYTE*>(&reinterpret_cast<const winsock::sockaddr_in*>(address)->sin_addr);
    // Any family but AF_INET6 is read as IPv4, which has four address bytes.
    const int length = address->sa_family == winsock::AF_INET6 ? 16 : 4;
    for (int k = 0; k < length; ++k)
        if (bytes[k]) return false;
    return true;
}

// Six pairs of digits and five hyphens make 17 characters, and the terminator makes 18, hence the
// array size in the signature. The input must hold at least six bytes. Has_mac_address compares
// against this exact layout, so a change here changes which texts it accepts.
void mac_text(const BYTE* mac, char (&out)[18])
{
    std::snprintf(out, sizeof out, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// Four unsigned decimal numbers below 256 separated by dots, and nothing else.
bool read_dotted_quad(const char* text, unsigned (&parts)[4])
{
    const char* p = text;
    for (int k = 0; k < 4; ++k) {
        // At least one digit is required for each part, which rejects "1..2.3", signs and blanks.
        if (*p < '0' || *p > '9') return false;
        unsigned long value = 0;
        while (*p >= '0' && *p <= '9') {
            // Digits are read as decimal whatever zeros lead them, so "010" gives 10 and not the
            // octal 8.
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (value > 0xffffffffUL) return false;
            ++p;
        }
        parts[k] = static_cast<unsigned>(value);
        if (k < 3) {
            if (*p != '.') return false;
            ++p;
        }
    }
    return *p == '\0';
}

winsock::addrinfo hints_for(int flags, int family)
{
    // getaddrinfo requires the unused members of the hints to be zero, which the empty braces
    // ensure. Fixing the socket type keeps it from returning the same address once for each type.
    winsock::addrinfo hints{};
    hints.ai_flags = flags;
    hints.ai_family = family;
    hints.ai_socktype = winsock::SOCK_DGRAM;
    return hints;
}

}  // namespace

bool pmc_is_ipx_text(const char* text)
{
    // Eight hex digits of network, a colon and twelve digits of node make 21 characters, as in
    // "0000000A:00A0C9123456". The length test also turns away most other texts cheaply.
    if (!text || std::strlen(text) != 21) return false;
    unsigned v[10];
    int consumed = 0;
    // sscanf returns 10 for the ten pairs, since %n is not counted. As the length is known to be
    // 21, a consumed count of 21 shows that nothing follows the last pair. It starts at 0 because
    // an early stop leaves it unwritten. The values in v are not used further.
    return std::sscanf(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                       &v[7], &v[8], &v[9], &consumed) == 10 &&
           consumed == 21;
}

// ---- IPv6-capable service ----

int CPmcNetworkServiceV6::normalize_address(const char* text, CPmcByteString** out)
{
    if (!text || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    int error = PMC_OK;
    // IPX text is returned unchanged and before the startup, because getaddrinfo does not know
    // that form.
    if (pmc_is_ipx_text(text)) {
        *out = new_text(text, &error);
        return error;
    }
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    // AI_NUMERICHOST keeps a host name from being looked up: anything but a literal address fails
    // at once, without network traffic.
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE | winsock::AI_NUMERICHOST, winsock::AF_UNSPEC);
    winsock::addrinfo* list = nullptr;
    if (api_->getaddrinfo(text, nullptr, &hints, &list) != 0 || !list) return PMC_E_FAILED;
    char host[winsock::NI_MAXHOST], service[winsock::NI_MAXSERV];
    // Turning the text into a socket address and back gives one spelling for each address. For
    // example "0:0:0:0:0:0:0:1" comes back as "::1", which is what pmc_is_same_address builds on.
    const int rc = api_->getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), host, sizeof host, service,
                                     sizeof service, winsock::NI_NUMERICHOST | winsock::NI_NUMERICSERV);
    // Freed before rc is tested so that both outcomes release the list; host already holds its own
    // copy of the text.
    api_->freeaddrinfo(list);
    if (rc != 0) return PMC_E_FAILED;
    *out = new_text(host, &error);
    return error;
}

// The family that the numeric parse reports decides the protocol. When the text does not parse,
// the protocol is set to PROTOCOL_NONE and PMC_E_FAILED is returned; when the startup fails, the
// output is left untouched.
int CPmcNetworkServiceV6::get_protocol(const char* text, int* protocol)
{
    if (!text || !protocol) return PMC_E_INVALID_ARG;
    if (pmc_is_ipx_text(text)) {
        *protocol = IPmcNetworkAddress::PROTOCOL_IPX;
        return PMC_OK;
    }
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE | winsock::AI_NUMERICHOST, winsock::AF_UNSPEC);
    winsock::addrinfo* list = nullptr;
    if (api_->getaddrinfo(text, nullptr, &hints, &list) != 0 || !list) {
        *protocol = IPmcNetworkAddress::PROTOCOL_NONE;
        return PMC_E_FAILED;
    }
    *protocol = pmc_protocol_of_family(list->ai_family);
    api_->freeaddrinfo(list);
    return PMC_OK;
}

// Resolves a name to numeric addresses. The result is all or nothing in respect of creating,
// filling and adding entries: a failure there discards the list. Entries that cannot be turned
// into text are merely skipped, so a successful result may hold fewer addresses than were found,
// or none.
int CPmcNetworkServiceV6::get_addresses_by_name(const char* name, IPmcPtrList<IPmcNetworkAddress>** out)
{
    if (!name || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    // Without AI_NUMERICHOST a real name lookup takes place, and AF_UNSPEC lets IPv4 and IPv6
    // results appear in the same list.
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE, winsock::AF_UNSPEC);
    winsock::addrinfo* found = nullptr;
    if (api_->getaddrinfo(name, nullptr, &hints, &found) != 0) return PMC_E_FAILED;
    long code = 0;
    IPmcPtrList<IPmcNetworkAddress>* list = pmc_create_owning_list<IPmcNetworkAddress>(&code);
    if (!list) {
        api_->freeaddrinfo(found);
        return PMC_E_NO_MEMORY;
    }
    int result = PMC_OK;
    for (const winsock::addrinfo* p = found; p && result == PMC_OK; p = p->ai_next) {
        char host[winsock::NI_MAXHOST], service[winsock::NI_MAXSERV];
        if (api_->getnameinfo(p->ai_addr, static_cast<int>(p->ai_addrlen), host, sizeof host, service, sizeof service,
                              winsock::NI_NUMERICHOST | winsock::NI_NUMERICSERV) != 0)
            continue;
        // A failed creation stores its error in result before the break, which leads to the
        // cleanup after the loop.
        IPmcNetworkAddress* address = pmc_create_network_address(&result);
        if (!address) break;
        // No service was asked for, so the port in the text is "0" and the address gets port 0.
        result = address->set(host, pmc_protocol_of_family(p->ai_family),
                              static_cast<unsigned short>(std::atoi(service)));
        // Only an address whose set failed is released here. Once add_tail has been called, the
        // owning list is the one responsible for it.
        if (result == PMC_OK) result = list->add_tail(address);
        else address->release();
    }
    api_->freeaddrinfo(found);
    if (result != PMC_OK) {
        list->release();
        return result;
    }
    *out = list;
    return PMC_OK;
}

int CPmcNetworkServiceV6::get_host_name(const char* text, CPmcByteString** out)
{
    if (!text || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    // The input must be a literal address. A host name is refused here rather than resolved and
    // then looked up in reverse.
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE | winsock::AI_NUMERICHOST, winsock::AF_UNSPEC);
    winsock::addrinfo* list = nullptr;
    if (api_->getaddrinfo(text, nullptr, &hints, &list) != 0 || !list) return PMC_E_FAILED;
    char host[winsock::NI_MAXHOST];
    // Without NI_NAMEREQD an address that has no name would come back as its own digits and look
    // like a success. With it, such an address gives PMC_E_FAILED.
    const int rc = api_->getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), host, sizeof host, nullptr, 0,
                                     winsock::NI_NAMEREQD);
    api_->freeaddrinfo(list);
    if (rc != 0) return PMC_E_FAILED;
    int error = PMC_OK;
    *out = new_text(host, &error);
    return error;
}

// Finds the machine's own address by resolving its host name for the family of the protocol. Of
// several addresses the first in the resolver's order is taken, so on a machine with more than one
// adapter this need not be the one that reaches a given peer; get_local_address_for serves that
// case. The port is 0 and the caller owns the result.
int CPmcNetworkServiceV6::get_local_address(int protocol, IPmcNetworkAddress** out)
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    if (protocol == IPmcNetworkAddress::PROTOCOL_IPX) return PMC_E_NOT_SUPPORTED;
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    char name[256];
    if (api_->gethostname(name, sizeof name) != 0) return PMC_E_FAILED;
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE, pmc_family_of_protocol(protocol));
    winsock::addrinfo* list = nullptr;
    if (api_->getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return PMC_E_FAILED;
    char host[winsock::NI_MAXHOST];
    const int rc = api_->getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), host, sizeof host, nullptr, 0,
                                     winsock::NI_NUMERICHOST);
    // Copied out because the node is gone after freeaddrinfo, while the family is still needed to
    // set the protocol.
    const int family = list->ai_family;
    api_->freeaddrinfo(list);
    if (rc != 0) return PMC_E_FAILED;
    int result = PMC_OK;
    IPmcNetworkAddress* address = pmc_create_network_address(&result);
    if (!address) return result;
    result = address->set(host, pmc_protocol_of_family(family), 0);
    if (result != PMC_OK) {
        address->release();
        return result;
    }
    *out = address;
    return PMC_OK;
}

int CPmcNetworkServiceV6::get_service_port(const char* service, int protocol, unsigned short* port)
{
    if (!service || !port) return PMC_E_INVALID_ARG;
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE, pmc_family_of_protocol(protocol));
    winsock::addrinfo* list = nullptr;
    // A null host with a service name makes getaddrinfo look up the port alone. The datagram hint
    // selects the UDP entry, so "snmp" normally yields 161.
    if (api_->getaddrinfo(nullptr, service, &hints, &list) != 0 || !list) return PMC_E_FAILED;
    char number[winsock::NI_MAXSERV];
    // NI_NUMERICSERV returns the port as digits in host order, ready for atoi, whatever the family
    // of the socket address.
    const int rc = api_->getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), nullptr, 0, number,
                                     sizeof number, winsock::NI_NUMERICSERV);
    api_->freeaddrinfo(list);
    if (rc != 0) return PMC_E_FAILED;
    *port = static_cast<unsigned short>(std::atoi(number));
    return PMC_OK;
}

// ---- IPv4-only service ----

int CPmcNetworkServiceV4::normalize_address(const char* text, CPmcByteString** out)
{
    if (!text || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    int error = PMC_OK;
    if (pmc_is_ipx_text(text)) {
        *out = new_text(text, &error);
        return error;
    }
    unsigned parts[4];
    if (!read_dotted_quad(text, parts)) return PMC_E_NO_VALUE;
    char rewritten[32];
    std::snprintf(rewritten, sizeof rewritten, "%u.%u.%u.%u", parts[0], parts[1], parts[2], parts[3]);
    *out = new_text(rewritten, &error);
    return error;
}

int CPmcNetworkServiceV4::get_protocol(const char* text, int* protocol)
{
    if (!text || !protocol) return PMC_E_INVALID_ARG;
    unsigned parts[4];
    if (read_dotted_quad(text, parts) && parts[0] < 256 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256) {
        *protocol = IPmcNetworkAddress::PROTOCOL_UDP;
        return PMC_OK;
    }
    if (pmc_is_ipx_text(text)) {
        *protocol = IPmcNetworkAddress::PROTOCOL_IPX;
        return PMC_OK;
    }
    *protocol = IPmcNetworkAddress::PROTOCOL_NONE;
    return PMC_E_NO_VALUE;
}

int CPmcNetworkServiceV4::get_addresses_by_name(const char* name, IPmcPtrList<IPmcNetworkAddress>** out)
{
    if (!name || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    StartupBracket bracket(PMC_SOCKET_VERSION_1_1);
    if (bracket.result() != PMC_OK) return bracket.result();
    // The entry belongs to the socket library and is overwritten by later lookups on the same
    // thread, so it is neither freed nor kept beyond this call.
    const winsock::hostent* entry = api_->gethostbyname(name);
    if (!entry) return PMC_E_FAILED;
    long code = 0;
    IPmcPtrList<IPmcNetworkAddress>* list = pmc_create_owning_list<IPmcNetworkAddress>(&code);
    if (!list) return PMC_E_NO_MEMORY;
    int result = PMC_OK;
    // h_addr_list ends with a null pointer rather than a count. Testing result in the condition
    // stops the walk at the first entry that fails.
    for (char** p = entry->h_addr_list; p && *p && result == PMC_OK; ++p) {
        winsock::in_addr in{};
        // The entries are plain char pointers, so the four bytes are copied into a proper in_addr
        // instead of being read through a cast.
        std::memcpy(&in, *p, sizeof in);
        // inet_ntoa reuses its buffer, so this text has to be consumed before the next round calls
        // it again.
        const char* text = api_->inet_ntoa(in);
        if (!text) {
            result = PMC_E_FAILED;
            break;
        }
        IPmcNetworkAddress* address = pmc_create_network_address(&result);
        if (!address) break;
        result = address->set(text, pmc_protocol_of_family(entry->h_addrtype), 0);
        if (result == PMC_OK) result = list->add_tail(address);
        else address->release();
    }
    // A partly filled list is not handed out; releasing it also disposes of the addresses it owns.
    if (result != PMC_OK) {
        list->release();
        return result;
    }
    *out = list;
    return PMC_OK;
}

int CPmcNetworkServiceV4::get_host_name(const char* text, CPmcByteString** out)
{
    if (!text || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    StartupBracket bracket(PMC_SOCKET_VERSION_1_1);
    if (bracket.result() != PMC_OK) return bracket.result();
    const winsock::u_long address = api_->inet_addr(text);
    // inet_addr reports an error with INADDR_NONE, which is 0xFFFFFFFF and thus also the value of
    // the broadcast address. Comparing the text lets that one valid address through.
    if (address == winsock::INADDR_NONE && std::strcmp(text, "255.255.255.255") != 0) return PMC_E_FAILED;
    // The address stays in network byte order, as inet_addr returned it and gethostbyaddr expects
    // it; 4 is its length in bytes.
    const winsock::hostent* entry = api_->gethostbyaddr(reinterpret_cast<const char*>(&address), 4, winsock::AF_INET);
    if (!entry || !entry->h_name) return PMC_E_FAILED;
    int error = PMC_OK;
    *out = new_text(entry->h_name, &error);
    return error;
}

// The IPv4 counterpart resolves the host name with gethostbyname and takes the first address
// listed. IPX is refused before the startup, and the caller owns the address returned.
int CPmcNetworkServiceV4::get_local_address(int protocol, IPmcNetworkAddress** out)
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    if (protocol == IPmcNetworkAddress::PROTOCOL_IPX) return PMC_E_NOT_SUPPORTED;
    StartupBracket bracket(PMC_SOCKET_VERSION_1_1);
    if (bracket.result() != PMC_OK) return bracket.result();
    char name[256];
    if (api_->gethostname(name, sizeof name) != 0) return PMC_E_FAILED;
    const winsock::hostent* entry = api_->gethostbyname(name);
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) return PMC_E_FAILED;
    winsock::in_addr in{};
    // Copied out of the library's own storage before further calls are made.
    std::memcpy(&in, entry->h_addr_list[0], sizeof in);
    int result = PMC_OK;
    IPmcNetworkAddress* address = pmc_create_network_address(&result);
    if (!address) return result;
    result = address->set(api_->inet_ntoa(in), pmc_protocol_of_family(entry->h_addrtype), 0);
    if (result != PMC_OK) {
        address->release();
        return result;
    }
    *out = address;
    return PMC_OK;
}

int CPmcNetworkServiceV4::get_service_port(const char* service, int protocol, unsigned short* port)
{
    if (!service || !port) return PMC_E_INVALID_ARG;
    StartupBracket bracket(PMC_SOCKET_VERSION_1_1);
    if (bracket.result() != PMC_OK) return bracket.result();
    // The lookup is for "udp" whatever the protocol argument says.
    const winsock::servent* entry = api_->getservbyname(service, "udp");
    if (!entry) return PMC_E_FAILED;
    *port = api_->ntohs(static_cast<winsock::u_short>(entry->s_port));
    return PMC_OK;
}

// ---- shared ----

int CPmcNetworkServiceBase::get_local_address_for(IPmcNetworkAddress* destination, IPmcNetworkAddress** out)
{
    if (!destination || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    const int protocol = destination->get_protocol();
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP || protocol == IPmcNetworkAddress::PROTOCOL_IPX) {
        CPmcRouteTable* routes = nullptr;
        const int result = pmc_get_route_table(&routes);
        if (result != PMC_OK) return result;
        return routes->find_local_address(destination, out);
    }
    if (protocol != IPmcNetworkAddress::PROTOCOL_UDP6) return PMC_E_INVALID_ARG;

    const NPmcIpHelpAPI* helper = pmc_load_ip_helper() == PMC_OK ? pmc_ip_help_api() : nullptr;
    // These entries are tested one by one because an IP Helper library can be present without
    // them; the answer is then PMC_E_NOT_SUPPORTED, before any socket work begins.
    if (!helper || !helper->GetBestInterfaceEx || !helper->GetAdaptersAddresses) return PMC_E_NOT_SUPPORTED;
    StartupBracket bracket(PMC_SOCKET_VERSION_2_2);
    if (bracket.result() != PMC_OK) return bracket.result();
    const char* text = pmc_address_text(destination);
    if (!text || !api_ || !api_->getaddrinfo) return PMC_E_INVALID_ARG;
    const winsock::addrinfo hints = hints_for(winsock::AI_PASSIVE | winsock::AI_NUMERICHOST, winsock::AF_UNSPEC);
    winsock::addrinfo* resolved = nullptr;
    if (api_->getaddrinfo(text, nullptr, &hints, &resolved) != 0 || !resolved) return PMC_E_FAILED;
    DWORD index = 0;
    // The family and the best interface are both taken from the resolved node, so they must be
    // read before it is freed.
    const int family = resolved->ai_family;
    const DWORD best = helper->GetBestInterfaceEx(resolved->ai_addr, &index);
    api_->freeaddrinfo(resolved);
    if (best != ERROR_SUCCESS) return PMC_E_NOT_SUPPORTED;
    // The table owns the memory behind list and must therefore outlive the loop below.
    CPmcAdapterTable table;
    IP_ADAPTER_ADDRESSES* list = nullptr;
    int result = table.fetch_v6(static_cast<ULONG>(family), &list);
    if (result != PMC_OK) return result;
    for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
        // Windows keeps separate interface indexes for IPv6 and IPv4, so the one compared must
        // belong to the family that GetBestInterfaceEx was asked about.
        const DWORD adapter_index = family == winsock::AF_INET6 ? a->Ipv6IfIndex : a->IfIndex;
        // An adapter without a unicast address is passed over even when its index matches; if no
        // other fits, the result is PMC_E_FAILED.
        if (adapter_index != index || !a->FirstUnicastAddress) continue;
        char host[winsock::NI_MAXHOST];
        const iphlpapi::SOCKET_ADDRESS& unicast = a->FirstUnicastAddress->Address;
        if (api_->getnameinfo(unicast.lpSockaddr, unicast.iSockaddrLength, host, sizeof host, nullptr, 0,
                              winsock::NI_NUMERICHOST) != 0)
            return PMC_E_FAILED;
        IPmcNetworkAddress* address = pmc_create_network_address(&result);
        if (!address) return result;
        result = address->set(host, protocol, destination->get_port());
        if (result != PMC_OK) {
            address->release();
            return result;
        }
        *out = address;
        return PMC_OK;
    }
    return PMC_E_FAILED;
}

// Reports "not available" through the output with PMC_OK; only a null output pointer is an error.
// IPv4 trusts the adapter list when it can be read and otherwise tries a socket. IPv6 treats an
// unreadable list as unavailable and does not try one. Other protocols go straight to the socket.
int CPmcNetworkServiceBase::is_transport_available(int protocol, bool* out)
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = false;
    const NPmcIpHelpAPI* helper = pmc_load_ip_helper() == PMC_OK ? pmc_ip_help_api() : nullptr;
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP) {
        if (helper && helper->GetAdaptersInfo) {
            ULONG size = 0;
            const DWORD first = helper->GetAdaptersInfo(nullptr, &size);
            // No adapters at all is a definite answer, so the output stays false and no socket is
            // tried.
            if (first == ERROR_NO_DATA) return PMC_OK;
            if (first == ERROR_BUFFER_OVERFLOW) {
                std::vector<unsigned char> buffer(size);
                auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
                if (helper->GetAdaptersInfo(list, &size) == ERROR_SUCCESS) {
                    for (IP_ADAPTER_INFO* a = list; a; a = a->Next)
                        if (a->Type != iphlpapi::MIB_IF_TYPE_LOOPBACK &&
                            std::strcmp(a->IpAddressList.IpAddress, "0.0.0.0") != 0)
                            *out = true;
                    // Returned only once the list has been read. Any failure before this point
                    // falls through to the socket attempt.
                    return PMC_OK;
                }
            }
        }
        // Without a usable adapter list, a socket that opens is proof enough.
    } else if (protocol == IPmcNetworkAddress::PROTOCOL_UDP6) {
        if (!helper || !helper->GetAdaptersAddresses) return PMC_OK;
        ULONG size = 0;
        if (helper->GetAdaptersAddresses(winsock::AF_INET6, adapter_flags_v6, nullptr, nullptr, &size) !=
            ERROR_BUFFER_OVERFLOW)
            return PMC_OK;
        std::vector<unsigned char> buffer(size);
        auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        if (helper->GetAdaptersAddresses(winsock::AF_INET6, adapter_flags_v6, nullptr, list, &size) != ERROR_SUCCESS)
            return PMC_OK;
        // Here an adapter needs a usable type and a first unicast address that is not all zero.
        for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next)
            if (usable_v6_adapter(a) && a->FirstUnicastAddress && !all_zero(a->FirstUnicastAddress->Address.lpSockaddr))
                *out = true;
        return PMC_OK;
    }
    DataGramSocket* socket = nullptr;
    if (pmc_create_datagram_socket(protocol, 0, &socket) == PMC_OK) {
        *out = true;
        // The socket was opened only as a test and is given up at once.
        socket->release();
    }
    return PMC_OK;
}

int CPmcNetworkServiceBase::get_adapter_count(int protocol, int* count)
{
    if (!count) return PMC_E_INVALID_ARG;
    *count = 0;
    CPmcAdapterTable table;
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP) {
        IP_ADAPTER_INFO* list = nullptr;
        const int result = table.fetch_v4(&list);
        if (result != PMC_OK) return result;
        for (IP_ADAPTER_INFO* a = list; a; a = a->Next)
            if (a->Type != iphlpapi::MIB_IF_TYPE_LOOPBACK) ++*count;
        return PMC_OK;
    }
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP6) {
        IP_ADAPTER_ADDRESSES* list = nullptr;
        const int result = table.fetch_v6(winsock::AF_INET6, &list);
        if (result != PMC_OK) return result;
        for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next)
            if (usable_v6_adapter(a) && a->FirstUnicastAddress) ++*count;
        return PMC_OK;
    }
    return PMC_E_INVALID_ARG;
}

int CPmcNetworkServiceBase::get_mac_address(int protocol, const char* address_text, CPmcByteString** out)
{
    if (!address_text || !out) return PMC_E_INVALID_ARG;
    *out = nullptr;
    // Declared outside the branches because found points into its buffers and is read by mac_text
    // after they end.
    CPmcAdapterTable table;
    const BYTE* found = nullptr;
    if (protocol == IPmcNetworkAddress::PROTOCOL_UDP) {
        IP_ADAPTER_INFO* list = nullptr;
        const int result = table.fetch_v4(&list);
        if (result != PMC_OK) return result;
        // IPv4 text is compared exactly and against the first address of each adapter, so the
        // caller must pass the plain form without leading zeros.
        for (IP_ADAPTER_INFO* a = list; a && !found; a = a->Next)
            if (a->Type != iphlpapi::MIB_IF_TYPE_LOOPBACK && std::strcmp(a->IpAddressList.IpAddress, address_text) == 0)
                found = a->Address;
    } else if (protocol == IPmcNetworkAddress::PROTOCOL_UDP6) {
        IP_ADAPTER_ADDRESSES* list = nullptr;
        const int result = table.fetch_v6(winsock::AF_INET6, &list);
        if (result != PMC_OK) return result;
        for (IP_ADAPTER_ADDRESSES* a = list; a && !found; a = a->Next) {
            if (!usable_v6_adapter(a)) continue;
            // Unlike the IPv4 branch, this one tries each unicast address of the adapter until one
            // matches.
            for (auto* u = a->FirstUnicastAddress; u && !found; u = u->Next) {
                const winsock::sockaddr* sa = u->Address.lpSockaddr;
                if (!sa || sa->sa_family != winsock::AF_INET6 || all_zero(sa)) continue;
                const auto* in6 = reinterpret_cast<const winsock::sockaddr_in6*>(sa);
                const BYTE* b = in6->sin6_addr.s6_addr;
                char raw[64];
                // Writes all sixteen bytes in full, 39 characters, as input for the service's own
                // normalize_address, which gives the short form to compare with. The caller's text
                // is not normalized, so it must already be in that form: "fe80::1" can match,
                // "fe80:0::1" cannot.
                std::snprintf(raw, sizeof raw,
                              "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x", b[0], b[1],
                              b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
                CPmcByteString* normal = nullptr;
                if (normalize_address(raw, &normal) != PMC_OK || !normal) continue;
                const char* text = normal->c_str() ? normal->c_str() : "";
                char scoped[96];
                // Adds the zone in the usual notation. An address fe80::1 with scope 12 matches
                // both "fe80::1" and "fe80::1%12"; with scope 0 only the plain form is accepted.
                // Case is ignored in both comparisons.
                std::snprintf(scoped, sizeof scoped, "%s%%%u", text, static_cast<unsigned>(in6->sin6_scope_id));
                if (strcasecmp(text, address_text) == 0 || (in6->sin6_scope_id && strcasecmp(scoped, address_text) == 0))
                    found = a->PhysicalAddress;
                // Released last because text points into this string.
                normal->release();
            }
        }
    } else {
        return PMC_E_INVALID_ARG;
    }
    // The lists were read but no adapter has the address, which is kept apart from a failed query
    // only by where it arises, as fetch_v4 and fetch_v6 can return the same code.
    if (!found) return PMC_E_NO_VALUE;
    char text[18];
    mac_text(found, text);
    int error = PMC_OK;
    *out = new_text(text, &error);
    return error;
}

// The text must have the form that mac_text writes, such as "00-1A-2B-3C-4D-5E", in either case; a
// form with colons does not match. Not finding it is a success with false.
int CPmcNetworkServiceBase::has_mac_address(const char* mac, bool* out)
{
    if (!mac || !out) return PMC_E_INVALID_ARG;
    *out = false;
    CPmcAdapterTable table;
    IP_ADAPTER_INFO* v4 = nullptr;
    char text[18];
    int result = table.fetch_v4(&v4);
    // The IPv6 list is a fallback for when the IPv4 query fails, not an addition to it. An empty
    // IPv4 list counts as success and ends the search with false.
    if (result == PMC_OK) {
        for (IP_ADAPTER_INFO* a = v4; a; a = a->Next) {
            mac_text(a->Address, text);
            if (strcasecmp(text, mac) == 0) *out = true;
        }
        return PMC_OK;
    }
    IP_ADAPTER_ADDRESSES* v6 = nullptr;
    result = table.fetch_v6(winsock::AF_INET6, &v6);
    if (result != PMC_OK) return result;
    for (IP_ADAPTER_ADDRESSES* a = v6; a; a = a->Next) {
        mac_text(a->PhysicalAddress, text);
        if (strcasecmp(text, mac) == 0) *out = true;
    }
    return PMC_OK;
}

// ---- the process's service ----

namespace {

// Owns the single service and deletes it when static objects are destroyed at process exit.
// Pointers given out by pmc_get_network_service are borrowed and must not be deleted by callers.
struct ServiceHolder {
    std::mutex lock;
    IPmcNetworkService* service = nullptr;
    ~ServiceHolder() { delete service; }
};

ServiceHolder& service_holder()
{
    // A local static is built on first use, and the language makes that safe across threads. The
    // service can thus also be requested while other static objects are still being set up.
    static ServiceHolder holder;
    return holder;
}

}  // namespace

int pmc_get_network_service(IPmcNetworkService** out)
{
    if (!out) return PMC_E_INVALID_ARG;
    ServiceHolder& holder = service_holder();
    // Held across both test and creation, so two threads arriving together cannot each build a
    // service.
    std::lock_guard<std::mutex> hold(holder.lock);
    if (!holder.service) {
        // The choice is made once and stays for the life of the process. If the allocation fails,
        // the holder stays empty and the next call tries again.
        const bool v6 = pmc_socket_library_has_ipv6();
        const NPmcSocketAPI* api = pmc_socket_api();
        // The cast gives both branches of the conditional a common type, as pointers to two
        // sibling classes have none by themselves.
        holder.service = v6 ? static_cast<IPmcNetworkService*>(new (std::nothrow) CPmcNetworkServiceV6(api))
                            : new (std::nothrow) CPmcNetworkServiceV4(api);
        if (!holder.service) return PMC_E_NO_MEMORY;
    }
    *out = holder.service;
    return PMC_OK;
}

int pmc_is_address_text(const char* text, bool* out)
{
    if (!out) return PMC_E_INVALID_ARG;
    *out = false;
    IPmcNetworkService* service = nullptr;
    int result = pmc_get_network_service(&service);
    if (result != PMC_OK) return result;
    int protocol = IPmcNetworkAddress::PROTOCOL_NONE;
    // For text that is no address the services return an error, so the caller sees false together
    // with PMC_E_FAILED or PMC_E_NO_VALUE, depending on the service. A null text is refused by
    // get_protocol.
    result = service->get_protocol(text, &protocol);
    if (result != PMC_OK) return result;
    *out = protocol != IPmcNetworkAddress::PROTOCOL_NONE;
    return PMC_OK;
}

// Compares the normalized forms, so different spellings of one address are equal: with the
// IPv6-capable service, "0:0:0:0:0:0:0:1" and "::1" give true. If either text cannot be
// normalized, its error is returned and the output stays false.
int pmc_is_same_address(const char* first, const char* second, bool* out)
{
    if (!first || !second || !out) return PMC_E_INVALID_ARG;
    *out = false;
    IPmcNetworkService* service = nullptr;
    int result = pmc_get_network_service(&service);
    if (result != PMC_OK) return result;
    CPmcByteString* a = nullptr;
    CPmcByteString* b = nullptr;
    result = service->normalize_address(first, &a);
    if (result == PMC_OK) result = service->normalize_address(second, &b);
    // Reached with PMC_OK only when both strings exist, which makes the call through a valid.
    if (result == PMC_OK) *out = a->equals(b);
    // The first string may exist although the second failed, so each is released on its own test.
    if (a) a->release();
    if (b) b->release();
    return result;
}
