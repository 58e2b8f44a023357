// Interoperability with Net-SNMP's message code: what we encode Net-SNMP parses with the
// same values, and what Net-SNMP builds we decode, for every value type.
#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pms_oid.h"

namespace {


// Runs one table of values through two SNMP implementations in both directions and compares the
// results. The first test encodes each value with our registry and lets Net-SNMP parse the bytes;
// expect_same() then compares the two forms of the value. The second gives the same value to
// Net-SNMP, builds a message there and decodes it with ours. Both get their values from
// make_value() and use the same variable name, so a new row in kCases is covered in both
// directions.
struct Case {
    const char* name;
    long type;
    u_char asn;
    std::vector<u_char> raw;  // Net-SNMP's value bytes (host numbers for numeric types)
    const char* text;         // our text form
};

// The caller owns the result. Counter64 has no text in the table and gets the halves 1 and 5, that
// is 1 * 2^32 + 5 = 4294967301, so swapped halves would show. Other rows without text keep the
// value as created.
IPmsValue* make_value(const Case& c)
{
    IPmsValue* v = pms_create_value(c.type, nullptr);
    if (c.type == PMS_TYPE_COUNTER64) {
        v->set_high(1);
        v->set_low(5);
    } else if (c.text) {
        v->set_text(c.text);
    }
    return v;
}

// 4294967295 is 2^32 - 1 and 2147483648 is 2^31; neither fits a signed 32-bit integer, so a sign
// slip on either side shows up.
const Case kCases[] = {
    {"integer", PMS_TYPE_INTEGER, ASN_INTEGER, {}, "-123456"},
    {"octets", PMS_TYPE_OCTET_STRING, ASN_OCTET_STR, {}, "printer"},
    {"null", PMS_TYPE_NULL, ASN_NULL, {}, nullptr},
    {"oid", PMS_TYPE_OID, ASN_OBJECT_ID, {}, "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1"},
    {"ip", PMS_TYPE_IP_ADDRESS, ASN_IPADDRESS, {}, "192.168.1.20"},
    {"counter32", PMS_TYPE_COUNTER32, ASN_COUNTER, {}, "4294967295"},
    {"gauge32", PMS_TYPE_GAUGE32, ASN_GAUGE, {}, "2147483648"},
    {"timeticks", PMS_TYPE_TIME_TICKS, ASN_TIMETICKS, {}, "8640000"},
    {"opaque", PMS_TYPE_OPAQUE, ASN_OPAQUE, {}, "zz"},
    {"counter64", PMS_TYPE_COUNTER64, ASN_COUNTER64, {}, nullptr},
    {"noSuchObject", PMS_TYPE_NO_SUCH_OBJECT, SNMP_NOSUCHOBJECT, {}, nullptr},
    {"noSuchInstance", PMS_TYPE_NO_SUCH_INSTANCE, SNMP_NOSUCHINSTANCE, {}, nullptr},
    {"endOfMibView", PMS_TYPE_END_OF_MIB_VIEW, SNMP_ENDOFMIBVIEW, {}, nullptr},
};

// Must stay the same OID as the dotted text "1.3.6.1.2.1.43.11.1.1.9.1.1" in both tests.
const oid kName[] = {1, 3, 6, 1, 2, 1, 43, 11, 1, 1, 9, 1, 1};

// Checks that Net-SNMP's variable holds the same value as ours.
void expect_same(const netsnmp_variable_list* var, const IPmsValue* ours, const Case& c)
{
    // The type decides which union member of val is valid, so a mismatch leaves the helper here.
    // ASSERT returns from this function only; the calling test goes on and still frees the PDU.
    ASSERT_EQ(var->type, c.asn) << c.name;
    switch (c.type) {
    case PMS_TYPE_INTEGER:
        EXPECT_EQ(*var->val.integer, ours->get_long(nullptr)) << c.name;
        break;
    case PMS_TYPE_COUNTER32:
    case PMS_TYPE_GAUGE32:
    case PMS_TYPE_TIME_TICKS:
        // Net-SNMP keeps these in a signed long. The mask keeps the low 32 bits, so a stored -1
        // still compares as 4294967295.
        EXPECT_EQ(static_cast<unsigned long>(*var->val.integer) & 0xFFFFFFFFul, ours->get_unsigned(nullptr)) << c.name;
        break;
    case PMS_TYPE_COUNTER64:
        EXPECT_EQ(var->val.counter64->high, ours->get_high(nullptr));
        EXPECT_EQ(var->val.counter64->low, ours->get_low(nullptr));
        break;
    case PMS_TYPE_OID: {
        std::string text;
        // val_len counts bytes, so it is divided by the element size to get the number of
        // subidentifiers.
        for (size_t i = 0; i < var->val_len / sizeof(oid); ++i)
            text += (i ? "." : "") + std::to_string(var->val.objid[i]);
        EXPECT_EQ(text, const_cast<IPmsValue*>(ours)->get_oid()->text());
        break;
    }
    case PMS_TYPE_OCTET_STRING:
    case PMS_TYPE_OPAQUE:
    case PMS_TYPE_IP_ADDRESS: {
        std::size_t length = 0;
        const unsigned char* octets = ours->get_octets(&length, nullptr);
        // Must stop on unequal lengths, or memcmp could read past the shorter value.
        ASSERT_EQ(var->val_len, length) << c.name;
        EXPECT_EQ(std::memcmp(var->val.string, octets, length), 0) << c.name;
        break;
    }
    default:
        // NULL and the three exception values have no content; the type check above tells them
        // apart.
        EXPECT_EQ(var->val_len, 0u) << c.name;
        break;
    }
}

}  // namespace

TEST(NetSnmpInterop, OurMessagesParseInNetSnmp)
{
    for (const Case& c : kCases) {
        Owned<CPmsCommunityTarget> target(pms_create_community_target(nullptr));
        target->set_community("public");
        // 1 is the SNMPv2c number on the wire. SNMPv1 has neither Counter64 nor the exception
        // values, so those rows need it.
        target->set_version(1);
        target->set_max_size(1400);
        Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
        pdu->set_type(PMS_PDU_RESPONSE);
        pdu->set_request_id(1234);
        pdu->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.43.11.1.1.9.1.1", nullptr), make_value(c));
        CPmcByteBuffer buffer;
        ASSERT_EQ(pmc_get_component_registry()->encode(pdu.get(), target.get(), &buffer, nullptr), 0) << c.name;

        std::vector<u_char> bytes(buffer.get_data_pointer(), buffer.get_data_pointer() + buffer.get_size());
        size_t length = bytes.size();
        u_char community[64];
        // Capacity on the way in, actual length on the way out.
        size_t community_length = sizeof community;
        long version = -1;
        // Returns the position just after the community, where the PDU begins, and lowers length
        // to the bytes left; snmp_pdu_parse() needs both.
        u_char* at = snmp_comstr_parse(bytes.data(), &length, community, &community_length, &version);
        ASSERT_NE(at, nullptr) << c.name;
        EXPECT_EQ(version, 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(community), community_length), "public");
        netsnmp_pdu* parsed = snmp_pdu_create(SNMP_MSG_RESPONSE);
        ASSERT_EQ(snmp_pdu_parse(parsed, at, &length), 0) << c.name;
        EXPECT_EQ(parsed->command, SNMP_MSG_RESPONSE);
        EXPECT_EQ(parsed->reqid, 1234);
        ASSERT_NE(parsed->variables, nullptr);
        EXPECT_EQ(snmp_oid_compare(parsed->variables->name, parsed->variables->name_length, kName,
                                   sizeof kName / sizeof kName[0]),
                  0);
        expect_same(parsed->variables, pdu->get_varbind_list()->at(0)->get_value(), c);
        snmp_free_pdu(parsed);
    }
}

TEST(NetSnmpInterop, NetSnmpMessagesDecodeInOurs)
{
    for (const Case& c : kCases) {
        // Serves twice: as the source of the value given to Net-SNMP and as the expected result of
        // the decode.
        Owned<IPmsValue> ours(make_value(c));
        netsnmp_session session;
        snmp_sess_init(&session);
        session.version = SNMP_VERSION_2c;
        static char community[] = "public";
        session.community = reinterpret_cast<u_char*>(community);
        session.community_len = std::strlen(community);
        netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
        pdu->version = SNMP_VERSION_2c;
        pdu->community = static_cast<u_char*>(std::malloc(6));  // freed with the PDU
        std::memcpy(pdu->community, "public", 6);
        pdu->community_len = 6;
        pdu->reqid = 77;
        pdu->errstat = 0;
        pdu->errindex = 0;

        // value points into one of these locals, so they are declared outside the switch to live
        // until snmp_pdu_add_variable() has copied the data.
        long number = 0;
        struct counter64 wide = {1, 5};
        oid object[MAX_OID_LEN];
        size_t object_length = 0;
        std::vector<u_char> octets;
        const void* value = nullptr;
        size_t value_length = 0;
        switch (c.type) {
        case PMS_TYPE_INTEGER:
            number = ours->get_long(nullptr);
            value = &number, value_length = sizeof number;
            break;
        case PMS_TYPE_COUNTER32:
        case PMS_TYPE_GAUGE32:
        case PMS_TYPE_TIME_TICKS:
            number = static_cast<long>(ours->get_unsigned(nullptr));
            value = &number, value_length = sizeof number;
            break;
        case PMS_TYPE_COUNTER64:
            value = &wide, value_length = sizeof wide;
            break;
        case PMS_TYPE_OID: {
            IPmsOid* o = ours->get_oid();
            object_length = o->get_count();
            for (size_t i = 0; i < object_length; ++i)
                object[i] = o->get_element(i, nullptr);
            // The length is in bytes: the table's OID has 15 subidentifiers, so 120 bytes where
            // oid is 8 bytes wide.
            value = object, value_length = object_length * sizeof(oid);
            break;
        }
        case PMS_TYPE_OCTET_STRING:
        case PMS_TYPE_OPAQUE:
        case PMS_TYPE_IP_ADDRESS: {
            std::size_t n = 0;
            const unsigned char* p = ours->get_octets(&n, nullptr);
            octets.assign(p, p + n);
            value = octets.data(), value_length = n;
            break;
        }
        // No content: value stays null with length 0.
        default:
            break;
        }
        ASSERT_NE(snmp_pdu_add_variable(pdu, kName, sizeof kName / sizeof kName[0], c.asn, value, value_length), nullptr);

        std::vector<u_char> packet(2048);
        u_char* start = packet.data();
        size_t packet_length = packet.size();
        size_t offset = 0;
        // Builds backwards from the end of the buffer; `offset` bytes are used.
        ASSERT_EQ(snmp_build(&start, &packet_length, &offset, &session, pdu), 0) << c.name << " " << snmp_errno;
        std::vector<u_char> bytes;
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
        // The message sits at the end: with 2048 bytes and an offset of 50 it is bytes 1998 to
        // 2047.
        bytes.assign(start + packet_length - offset, start + packet_length);
#else
        bytes.assign(start, start + offset);
#endif
        snmp_free_pdu(pdu);

        CPmcByteBuffer buffer;
        // The vector keeps ownership of the memory; the buffer only borrows it and lets go in
        // detach() below.
        buffer.attach(bytes.data(), bytes.size(), CPmcByteBuffer::OWNER_NONE);
        Owned<IPmsPdu> decoded(pms_create_pdu(nullptr));
        Owned<CPmsCommunityTarget> target(pms_create_community_target(nullptr));
        ASSERT_EQ(pmc_get_component_registry()->decode(&buffer, decoded.get(), target.get(), 0), 0) << c.name;
        buffer.detach(nullptr);
        EXPECT_EQ(decoded->get_request_id(), 77);
        EXPECT_EQ(target->get_version(), 1);
        EXPECT_STREQ(target->get_community(), "public");
        IPmsVarBind* vb = decoded->get_varbind_list()->at(0);
        ASSERT_NE(vb, nullptr);
        EXPECT_STREQ(vb->get_oid()->text(), "1.3.6.1.2.1.43.11.1.1.9.1.1");
        EXPECT_TRUE(vb->get_value()->equals(ours.get())) << c.name;
    }
}
