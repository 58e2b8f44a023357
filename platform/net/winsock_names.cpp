// Windows Sockets name functions over the host resolver: addrinfo, nameinfo, hostent, servent.
#include "platform/net/host_net.h"

#include "platform/net/winsock.h"
#include "platform/win32/last_error.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace winsock {

namespace {

struct EaiMap {
    int host;
    int windows;
};

// Searched from the top, and the first match wins, so if a host gives two of these names the same
// number, the earlier row decides.
const EaiMap eai_table[] = {
    {host::eai_noname, WSAHOST_NOT_FOUND}, {host::eai_again, WSATRY_AGAIN},
    {host::eai_fail, WSANO_RECOVERY},      {host::eai_family, WSAEAFNOSUPPORT},
    {host::eai_memory, WSA_NOT_ENOUGH_MEMORY}, {host::eai_service, WSATYPE_NOT_FOUND},
    {host::eai_socktype, WSAESOCKTNOSUPPORT},  {host::eai_badflags, WSAEINVAL},
    {host::eai_nodata, WSANO_DATA},
};

int error_from_eai(int code)
{
    // The resolver's own code says only that a system call failed, with the reason in errno.
    // Callers must therefore come here before any other call can change errno.
    if (code == host::eai_system) return error_from_errno(errno);
    for (const EaiMap& row : eai_table)
        if (row.host == code) return row.windows;
    // A code without a row still has to yield a nonzero error, or callers would take the failure
    // for success.
    return WSANO_RECOVERY;
}

struct FlagMap {
    int windows;
    int host;
};

const FlagMap ai_flags[] = {
    {AI_PASSIVE, host::ai_passive},
    {AI_CANONNAME, host::ai_canonname},
    {AI_NUMERICHOST, host::ai_numerichost},
    {AI_NUMERICSERV, host::ai_numericserv},
};

const FlagMap ni_flags[] = {
    {NI_NOFQDN, host::ni_nofqdn},       {NI_NUMERICHOST, host::ni_numerichost},
    {NI_NAMEREQD, host::ni_namereqd},   {NI_NUMERICSERV, host::ni_numericserv},
    {NI_DGRAM, host::ni_dgram},
};

// N is deduced from the table, so a new row needs no change here. Bits without a row are dropped:
// 0x03 with ai_flags gives ai_passive | ai_canonname, while an unlisted 0x100 adds nothing.
template <size_t N>
int map_flags(int flags, const FlagMap (&table)[N])
{
    int out = 0;
    for (const FlagMap& row : table)
        if (flags & row.windows) out |= row.host;
    return out;
}

int host_family(int family)
{
    if (family == AF_INET) return host::af_inet;
    if (family == AF_INET6) return host::af_inet6;
    if (family == AF_UNSPEC) return host::af_unspec;
    // Zero cannot mark failure because it is AF_UNSPEC's Windows value, so callers test for a
    // negative result. AF_IPX, for example, ends here.
    return -1;
}

int windows_family(int family)
{
    if (family == host::af_inet) return AF_INET;
    if (family == host::af_inet6) return AF_INET6;
    return AF_UNSPEC;
}

// The storage behind the hostent and servent that the old functions hand out, one per thread
// as with the Windows library.
struct HostEntry {
    // Holds pointers into the members below, so the object must stay in place and those members
    // must not change while a caller still uses the record.
    hostent entry{};
    std::string name;
    std::vector<std::string> addresses;
    std::vector<char*> address_pointers;
    // A list holding just its end marker, so callers can walk h_aliases without testing it for
    // null.
    char* no_aliases[1] = {nullptr};
};

struct ServiceEntry {
    servent entry{};
    std::string name;
    std::string protocol;
    char* no_aliases[1] = {nullptr};
};

thread_local HostEntry host_entry;
thread_local ServiceEntry service_entry;
thread_local char ntoa_buffer[16];

// Copies the data into this thread's entry and then points the record at the copies. Both callers
// supply IPv4 addresses of 4 bytes, which the fixed family and length rely on.
hostent* fill_host_entry(const std::string& name, const std::vector<std::string>& addresses)
{
    HostEntry& h = host_entry;
    h.name = name;
    h.addresses = addresses;
    h.address_pointers.clear();
    // Pointers are taken only after the strings are in their final place; short strings keep their
    // bytes inside the string object, so moving one would leave its pointer dangling.
    for (std::string& a : h.addresses) h.address_pointers.push_back(a.data());
    h.address_pointers.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.no_aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.address_pointers.data();
    return &h.entry;
}

}  // namespace

// Translates family and flags, asks the host resolver, then copies its list into Windows records
// so that the host list can be released before returning.
int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (!result) return WSAEFAULT;
    *result = nullptr;
    ::addrinfo host_hints{};
    if (hints) {
        const int family = host_family(hints->ai_family);
        if (family < 0) return WSAEAFNOSUPPORT;
        host_hints.ai_family = family;
        host_hints.ai_socktype = hints->ai_socktype;
        host_hints.ai_protocol = hints->ai_protocol;
        host_hints.ai_flags = map_flags(hints->ai_flags, ai_flags);
    }
    ::addrinfo* list = nullptr;
    // Without caller hints the host gets null rather than a zeroed record, because resolvers may
    // apply different defaults to the two.
    const int rc = ::getaddrinfo(node, service, hints ? &host_hints : nullptr, &list);
    if (rc != 0) {
        const int code = error_from_eai(rc);
        SetLastError(static_cast<DWORD>(code));
        return code;
    }
    // Each Windows node is one allocation: the record, its socket address and its name.
    addrinfo** tail = result;
    for (const ::addrinfo* p = list; p; p = p->ai_next) {
        const size_t name_length = p->ai_canonname ? std::strlen(p->ai_canonname) + 1 : 0;
        // Zeroed memory leaves ai_next null, which ends the list, and ai_canonname null when there
        // is no name. A 4-letter name takes 48 + 128 + 5 = 181 bytes.
        auto* node_out = static_cast<addrinfo*>(std::calloc(1, sizeof(addrinfo) + sizeof(SOCKADDR_STORAGE) + name_length));
        if (!node_out) {
            ::freeaddrinfo(list);
            // The unqualified call is this namespace's function and frees the nodes linked so far;
            // the host's list needs the host's own function.
            freeaddrinfo(*result);
            *result = nullptr;
            return WSA_NOT_ENOUGH_MEMORY;
        }
        auto* address = reinterpret_cast<sockaddr*>(node_out + 1);
        const int length = from_host_sockaddr(p->ai_addr, address, sizeof(SOCKADDR_STORAGE));
        // An address family that has no Windows record is left out instead of failing the whole
        // lookup.
        if (length == 0) {
            std::free(node_out);
            continue;
        }
        node_out->ai_flags = hints ? hints->ai_flags : 0;
        node_out->ai_family = windows_family(p->ai_family);
        node_out->ai_socktype = p->ai_socktype;
        node_out->ai_protocol = p->ai_protocol;
        node_out->ai_addrlen = static_cast<size_t>(length);
        node_out->ai_addr = address;
        if (name_length) {
            node_out->ai_canonname = reinterpret_cast<char*>(address) + sizeof(SOCKADDR_STORAGE);
            std::memcpy(node_out->ai_canonname, p->ai_canonname, name_length);
        }
        *tail = node_out;
        // The tail is the address of the link to fill next, at first the caller's result itself,
        // so the first node needs no special case and skipped ones leave no gap.
        tail = &node_out->ai_next;
    }
    ::freeaddrinfo(list);
    // The host did answer, but every entry was dropped in conversion.
    if (!*result) return WSAHOST_NOT_FOUND;
    return 0;
}

void freeaddrinfo(addrinfo* list)
{
    while (list) {
        // The link lives inside the block being freed, so it is read first. That one free also
        // releases the socket address and the name.
        addrinfo* next = list->ai_next;
        std::free(list);
        list = next;
    }
}

int getnameinfo(const sockaddr* address, int length, char* host_text, DWORD host_size, char* service,
                DWORD service_size, int flags)
{
    ::sockaddr_storage host_address{};
    const int host_length = to_host_sockaddr(address, length, &host_address, sizeof host_address);
    if (host_length == 0) {
        // A conversion length of 0 does not say why it failed, so the pointer is tested to
        // separate a null address from an unsupported family.
        const int code = address ? WSAEAFNOSUPPORT : WSAEFAULT;
        SetLastError(static_cast<DWORD>(code));
        return code;
    }
    const int rc = ::getnameinfo(reinterpret_cast<::sockaddr*>(&host_address), host_length, host_text, host_size,
                                 service, service_size, map_flags(flags, ni_flags));
    if (rc != 0) {
        const int code = error_from_eai(rc);
        SetLastError(static_cast<DWORD>(code));
        return code;
    }
    return 0;
}

int gethostname(char* name, int length)
{
    // A length of zero or less would turn into zero or a huge size_t in the host call and put the
    // final write outside the buffer.
    if (!name || length <= 0) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (::gethostname(name, static_cast<size_t>(length)) != 0) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // POSIX does not promise a terminator when the name is cut short, so the last byte is forced
    // to null.
    name[length - 1] = '\0';
    return 0;
}

hostent* gethostbyname(const char* name)
{
    if (!name) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = host::af_inet;
    // Naming one socket kind keeps the resolver from listing the same address once for each kind.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = host::ai_canonname;
    ::addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &list);
    if (rc != 0) {
        SetLastError(static_cast<DWORD>(error_from_eai(rc)));
        return nullptr;
    }
    std::vector<std::string> addresses;
    for (const ::addrinfo* p = list; p; p = p->ai_next) {
        const auto* in = reinterpret_cast<const ::sockaddr_in*>(p->ai_addr);
        addresses.emplace_back(reinterpret_cast<const char*>(&in->sin_addr), 4);
    }
    // Copied before the host list that owns the text is freed. The resolver puts the canonical
    // name on the first node only; without one, the name asked for is used.
    const std::string canonical = list && list->ai_canonname ? list->ai_canonname : name;
    ::freeaddrinfo(list);
    return fill_host_entry(canonical, addresses);
}

hostent* gethostbyaddr(const char* address, int length, int family)
{
    if (!address || family != AF_INET || length != 4) {
        SetLastError(address ? WSAEAFNOSUPPORT : WSAEFAULT);
        return nullptr;
    }
    ::sockaddr_in in{};
    in.sin_family = host::af_inet;
    std::memcpy(&in.sin_addr, address, 4);
    char name[NI_MAXHOST];
    // Requiring a name makes an address without one fail here; otherwise the resolver would return
    // its numeric text as if it were a host name.
    const int rc = ::getnameinfo(reinterpret_cast<::sockaddr*>(&in), sizeof in, name, sizeof name, nullptr, 0,
                                 host::ni_namereqd);
    if (rc != 0) {
        SetLastError(static_cast<DWORD>(error_from_eai(rc)));
        return nullptr;
    }
    return fill_host_entry(name, {std::string(address, 4)});
}

servent* getservbyname(const char* name, const char* protocol)
{
    if (!name) {
        SetLastError(WSAEFAULT);
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = host::af_inet;
    // A null protocol is looked up as a datagram service and is reported as udp below.
    hints.ai_socktype = protocol && std::strcmp(protocol, "tcp") == 0 ? SOCK_STREAM : SOCK_DGRAM;
    ::addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(nullptr, name, &hints, &list);
    if (rc != 0 || !list) {
        SetLastError(WSANO_DATA);
        return nullptr;
    }
    ServiceEntry& s = service_entry;
    s.name = name;
    s.protocol = protocol ? protocol : "udp";
    s.entry.s_name = s.name.data();
    s.entry.s_aliases = s.no_aliases;
    s.entry.s_proto = s.protocol.data();
    // Copied without swapping, as callers expect network order: on a little-endian host port 80
    // reads as 20480 until ntohs is applied.
    s.entry.s_port = static_cast<short>(reinterpret_cast<const ::sockaddr_in*>(list->ai_addr)->sin_port);
    ::freeaddrinfo(list);
    return &s.entry;
}

u_long inet_addr(const char* text)
{
    if (!text) return INADDR_NONE;
    ::in_addr out{};
    // Unlike most socket calls, inet_aton answers 0 for failure. It also accepts short forms such
    // as 127.1, and its result is already in network order.
    if (::inet_aton(text, &out) == 0) return INADDR_NONE;
    return out.s_addr;
}

char* inet_ntoa(in_addr address)
{
    ::in_addr in{};
    in.s_addr = address.s_addr;
    ::inet_ntop(host::af_inet, &in, ntoa_buffer, sizeof ntoa_buffer);
    // The next call on this thread overwrites the text, so two results used in one expression
    // would show the same address.
    return ntoa_buffer;
}

}  // namespace winsock
