// Encodes and decodes the same printer-MIB-sized GetResponse with our BER codec and with
// Net-SNMP's, in one run, so the two lines can be compared.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_oid.h"

namespace {

// One row of the answer: column OID under the printer MIB, a type and a value.
struct Row {
    std::string name;
    long type;
    std::string text;
};

// 48 varbinds: supplies, input trays and markers as a status poll reads them.
std::vector<Row> answer_rows()
{
    std::vector<Row> rows;
    for (int i = 1; i <= 8; ++i) {
        std::string index = ".1." + std::to_string(i);
        rows.push_back({"1.3.6.1.2.1.43.11.1.1.6" + index, PMS_TYPE_OCTET_STRING, "Toner Cartridge " + std::to_string(i)});
        rows.push_back({"1.3.6.1.2.1.43.11.1.1.8" + index, PMS_TYPE_INTEGER, "20000"});
        rows.push_back({"1.3.6.1.2.1.43.11.1.1.9" + index, PMS_TYPE_INTEGER, std::to_string(1000 * i)});
        rows.push_back({"1.3.6.1.2.1.43.8.2.1.10" + index, PMS_TYPE_INTEGER, "-3"});
        rows.push_back({"1.3.6.1.2.1.43.10.2.1.4" + index, PMS_TYPE_COUNTER32, std::to_string(123456 * i)});
        rows.push_back({"1.3.6.1.2.1.25.3.2.1.5" + index, PMS_TYPE_INTEGER, "2"});
    }
    return rows;
}

std::vector<oid> sub_ids(const std::string& text)
{
    std::vector<oid> ids;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        ids.push_back(std::strtoul(text.substr(start, dot - start).c_str(), nullptr, 10));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return ids;
}

IPmsPdu* our_answer(const std::vector<Row>& rows)
{
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    pdu->set_type(PMS_PDU_RESPONSE);
    pdu->set_request_id(4711);
    for (const Row& row : rows)
        pdu->add_varbind(pms_create_oid_from_string(row.name.c_str(), nullptr),
                         pms_create_value_from_string(row.text.c_str(), row.type, nullptr));
    return pdu;
}

netsnmp_pdu* netsnmp_answer(const std::vector<Row>& rows)
{
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = 4711;
    pdu->community = static_cast<u_char*>(std::malloc(6));  // freed with the PDU
    std::memcpy(pdu->community, "public", 6);
    pdu->community_len = 6;
    for (const Row& row : rows) {
        std::vector<oid> name = sub_ids(row.name);
        if (row.type == PMS_TYPE_OCTET_STRING) {
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, row.text.data(), row.text.size());
        } else {
            long number = std::strtol(row.text.c_str(), nullptr, 10);
            u_char type = row.type == PMS_TYPE_COUNTER32 ? ASN_COUNTER : ASN_INTEGER;
            snmp_pdu_add_variable(pdu, name.data(), name.size(), type, &number, sizeof number);
        }
    }
    return pdu;
}

void BM_OurCodecEncodeDecode(benchmark::State& state)
{
    std::vector<Row> rows = answer_rows();
    IPmsPdu* answer = our_answer(rows);
    CPmsCommunityTarget* target = pms_create_community_target(nullptr);
    target->set_community("public");
    target->set_version(0);
    target->set_max_size(1400 * 4);
    IPmsPdu* decoded = pms_create_pdu(nullptr);
    CPmcComponentRegistry* registry = pmc_get_component_registry();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CPmcByteBuffer buffer;
        if (registry->encode(answer, target, &buffer, nullptr) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        bytes = buffer.get_size();
        if (registry->decode(&buffer, decoded, target, 0) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(decoded->get_varbind_list());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["varbinds"] = static_cast<double>(rows.size());
    decoded->release();
    target->release();
    answer->release();
}

void BM_NetSnmpEncodeDecode(benchmark::State& state)
{
    std::vector<Row> rows = answer_rows();
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;
    netsnmp_pdu* answer = netsnmp_answer(rows);
    std::vector<u_char> packet(1400 * 4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        u_char* start = packet.data();
        size_t length = packet.size();
        size_t offset = 0;
        if (snmp_build(&start, &length, &offset, &session, answer) != 0) {
            state.SkipWithError("snmp_build failed");
            break;
        }
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
        u_char* message = start + length - offset;
#else
        u_char* message = start;
#endif
        bytes = offset;
        size_t left = offset;
        u_char community[64];
        size_t community_length = sizeof community;
        long version = 0;
        u_char* at = snmp_comstr_parse(message, &left, community, &community_length, &version);
        netsnmp_pdu* decoded = snmp_pdu_create(SNMP_MSG_RESPONSE);
        if (!at || snmp_pdu_parse(decoded, at, &left) != 0) {
            snmp_free_pdu(decoded);
            state.SkipWithError("snmp_pdu_parse failed");
            break;
        }
        benchmark::DoNotOptimize(decoded->variables);
        snmp_free_pdu(decoded);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["varbinds"] = static_cast<double>(rows.size());
    snmp_free_pdu(answer);
}

}  // namespace

BENCHMARK(BM_OurCodecEncodeDecode);
BENCHMARK(BM_NetSnmpEncodeDecode);
BENCHMARK_MAIN();
