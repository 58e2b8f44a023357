// Fuzzes SNMPv3 messages as the SNMPv3 session takes them in: the library's parse of a whole
// message (header, security parameters, scoped PDU), and the conversion of the PDU it yields,
// or of a PDU parsed from the bytes alone, into the framework's PDU and USM target.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/session/v3_request_session.h"

// The library last: its headers define macros of their own.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace {

void convert(const netsnmp_pdu* answer)
{
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    CPmsUsmTarget* target = pms_create_usm_target(nullptr);
    if (pdu && target) pms_v3_convert_answer(answer, pdu, target);
    if (target) target->release();
    if (pdu) pdu->release();
}

// The whole message, as the library reads a datagram of a v3 session.
void parse_message(std::vector<u_char> bytes)
{
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_3;
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    if (!pdu) return;
    size_t length = bytes.size();
    if (snmpv3_parse(pdu, bytes.data(), &length, nullptr, &session) == SNMPERR_SUCCESS) convert(pdu);
    snmp_free_pdu(pdu);
}

// The bytes as a scoped PDU alone: every value type and varbind list the converter may meet.
void parse_pdu(std::vector<u_char> bytes, int level)
{
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    if (!pdu) return;
    size_t length = bytes.size();
    if (snmp_pdu_parse(pdu, bytes.data(), &length) == SNMPERR_SUCCESS) {
        pdu->version = SNMP_VERSION_3;
        pdu->securityLevel = level;
        convert(pdu);
    }
    snmp_free_pdu(pdu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (pms_v3_start_library(), true);
    (void)started;
    const std::vector<u_char> bytes(data, data + size);
    parse_message(bytes);
    parse_pdu(bytes, size ? 1 + data[0] % 4 : SNMP_SEC_LEVEL_NOAUTH);
    return 0;
}
