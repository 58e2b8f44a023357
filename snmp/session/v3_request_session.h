// The SNMPv3 (USM) request session over Net-SNMP's library.
#pragma once

#include <string>

#include "snmp/session/request_session.h"

class CPmsUsmTarget;

class v3RequestSession final : public IPmsRequestSession {
public:
    v3RequestSession() = default;

    void release() override;
    int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) override;
    int send_sync(IPmsSnmpPacket* packet) override;
    int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) override;
    int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) override;

private:
    ~v3RequestSession() override = default;
};

// The library's peer name for a target address: "a.b.c.d:port", "udp6:[text]:port" or
// "ipx:text/port"; an address without port gets 161. 0, or -2 for another protocol.
int pms_v3_peer_name(const IPmcNetworkAddress* address, std::string* out);
// The framework code of a library error code.
int pms_v3_map_library_error(int library_error);

// Starts the library for this process with the session's settings (no configuration files,
// no persistent state, no MIB files), once; for callers that parse messages with it directly.
void pms_v3_start_library();

struct snmp_pdu;
// A library answer into the framework PDU and USM target: 0, -2 for an answer that is not
// SNMPv3 or has an unknown security level, -10 for a value type the framework has no value for.
int pms_v3_convert_answer(const struct snmp_pdu* answer, IPmsPdu* pdu, CPmsUsmTarget* target);
