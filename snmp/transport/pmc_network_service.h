// The process-wide network service: address texts, name look-ups, adapters, transports.
#pragma once

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_network_address.h"
#include "snmp/core/pmc_ptr_list.h"
#include "snmp/transport/pmc_socket_api.h"

class IPmcNetworkService {
public:
    virtual int normalize_address(const char* text, CPmcByteString** out) = 0;
    virtual int get_protocol(const char* text, int* protocol) = 0;
    virtual int get_addresses_by_name(const char* name, IPmcPtrList<IPmcNetworkAddress>** out) = 0;
    virtual int get_host_name(const char* text, CPmcByteString** out) = 0;
    virtual int get_local_address(int protocol, IPmcNetworkAddress** out) = 0;
    virtual int get_service_port(const char* service, int protocol, unsigned short* port) = 0;
    virtual int get_local_address_for(IPmcNetworkAddress* destination, IPmcNetworkAddress** out) = 0;
    virtual int is_transport_available(int protocol, bool* out) = 0;
    virtual int get_adapter_count(int protocol, int* count) = 0;
    virtual int get_mac_address(int protocol, const char* address_text, CPmcByteString** out) = 0;
    virtual int has_mac_address(const char* mac_text, bool* out) = 0;

    virtual ~IPmcNetworkService() = default;
};

// What both services share: the adapter scans, transports and local addresses.
class CPmcNetworkServiceBase : public IPmcNetworkService {
public:
    explicit CPmcNetworkServiceBase(const NPmcSocketAPI* api) : api_(api) {}

    int get_local_address_for(IPmcNetworkAddress* destination, IPmcNetworkAddress** out) override;
    int is_transport_available(int protocol, bool* out) override;
    int get_adapter_count(int protocol, int* count) override;
    int get_mac_address(int protocol, const char* address_text, CPmcByteString** out) override;
    int has_mac_address(const char* mac_text, bool* out) override;

protected:
    const NPmcSocketAPI* api_;
};

// The service over getaddrinfo and getnameinfo.
class CPmcNetworkServiceV6 final : public CPmcNetworkServiceBase {
public:
    using CPmcNetworkServiceBase::CPmcNetworkServiceBase;
    int normalize_address(const char* text, CPmcByteString** out) override;
    int get_protocol(const char* text, int* protocol) override;
    int get_addresses_by_name(const char* name, IPmcPtrList<IPmcNetworkAddress>** out) override;
    int get_host_name(const char* text, CPmcByteString** out) override;
    int get_local_address(int protocol, IPmcNetworkAddress** out) override;
    int get_service_port(const char* service, int protocol, unsigned short* port) override;
};

// The service of a socket library without the IPv6-era functions.
class CPmcNetworkServiceV4 final : public CPmcNetworkServiceBase {
public:
    using CPmcNetworkServiceBase::CPmcNetworkServiceBase;
    int normalize_address(const char* text, CPmcByteString** out) override;
    int get_protocol(const char* text, int* protocol) override;
    int get_addresses_by_name(const char* name, IPmcPtrList<IPmcNetworkAddress>** out) override;
    int get_host_name(const char* text, CPmcByteString** out) override;
    int get_local_address(int protocol, IPmcNetworkAddress** out) override;
    int get_service_port(const char* service, int protocol, unsigned short* port) override;
};

// The process's service, made on first use (V6 when the library has the IPv6-era functions).
int pmc_get_network_service(IPmcNetworkService** out);
// Exported as they are (C names).
extern "C" {
// Whether the text is an address of a known protocol.
int pmc_is_address_text(const char* text, bool* out);
// Whether two texts normalise to the same text.
int pmc_is_same_address(const char* first, const char* second, bool* out);
}
// Whether the text has the IPX form: 8 hexadecimal digits, a colon and 12 more.
bool pmc_is_ipx_text(const char* text);
