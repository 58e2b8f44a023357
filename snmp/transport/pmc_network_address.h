// CPmcNetworkAddress: address text (lower case), protocol and port, and its factories.
#pragma once

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_network_address.h"

// Protocol codes and the Windows address families they stand for.
int pmc_family_of_protocol(int protocol);
int pmc_protocol_of_family(int family);

class CPmcNetworkAddress final : public IPmcNetworkAddress {
public:
    CPmcNetworkAddress() = default;

    void release() override;
    int set_address(const char* text) override;
    int set(const char* text, int protocol, unsigned short port) override;
    CPmcByteString* get_text_object() const override;
    int get(CPmcByteString** text, int* protocol, unsigned short* port) const override;
    int set_protocol(int protocol) override;
    int set_port(unsigned short port) override;
    int get_protocol() const override;
    unsigned short get_port() const override;
    bool equals(const IPmcNetworkAddress* other) const override;
    int clone(IPmcNetworkAddress** out) const override;
    bool is_valid() const override;
    int normalize() override;
    // The stored text, null when there is none.
    const char* get_text() const;

private:
    ~CPmcNetworkAddress() override;
    int store_text(const char* text);

    CPmcByteString* text_ = nullptr;
    int protocol_ = PROTOCOL_NONE;
    unsigned short port_ = 0;
};

// An empty address: 0, or -3 and null.
IPmcNetworkAddress* pmc_create_network_address(int* error);
// An address from a text whose protocol the network service recognises, with a port.
IPmcNetworkAddress* pmc_create_network_address_from_text(const char* text, unsigned short port, int* error);
// The text of any address (null when it has none).
const char* pmc_address_text(const IPmcNetworkAddress* address);
