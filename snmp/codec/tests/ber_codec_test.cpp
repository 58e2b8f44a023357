// The BER codec through the component registry: exact bytes, value forms, every decode
// check, traps, reuse of the request's varbinds and the size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "snmp/codec/pms_ber_codec.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_buffer.h"
#include "snmp/core/pmc_component.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pms_oid.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The size limit is given a default here because a new target starts at 0, which leaves no room
// for any varbind.
Owned<CPmsCommunityTarget> target(const char* community, long version = 0, std::size_t max_size = 1400)
{
    Owned<CPmsCommunityTarget> t(pms_create_community_target(nullptr));
    t->set_community(community);
    t->set_version(version);
    t->set_max_size(max_size);
    return t;
}

// The PDU takes over the value. A null name gives a PDU without varbinds, and a null value is
// encoded as NULL, as the exact bytes below show.
Owned<IPmsPdu> pdu_with(long type, long id, const char* name, IPmsValue* value)
{
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    pdu->set_type(type);
    pdu->set_request_id(id);
    if (name)
        pdu->add_varbind(pms_create_oid_from_string(name, nullptr), value);
    return pdu;
}

// The count is reported even when encoding fails, which the size limit test needs; out is written
// only on success and otherwise keeps its earlier bytes.
int encode(IPmsPdu* pdu, IPmsSnmpTarget* t, Bytes* out, std::size_t* count = nullptr)
{
    CPmcByteBuffer buffer;
    std::size_t encoded = 0;
    int rc = pmc_get_component_registry()->encode(pdu, t, &buffer, &encoded);
    if (count)
        *count = encoded;
    if (rc == 0)
        out->assign(buffer.get_data_pointer(), buffer.get_data_pointer() + buffer.get_size());
    return rc;
}

int decode(const Bytes& bytes, IPmsPdu* pdu, IPmsSnmpTarget* t)
{
    CPmcByteBuffer buffer;
    // The buffer only borrows the vector's bytes, so the vector must outlive the decode call. The
    // cast is needed because attach takes a non-const pointer.
    buffer.attach(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), CPmcByteBuffer::OWNER_NONE);
    return pmc_get_component_registry()->decode(&buffer, pdu, t, 0);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds one tag, length and content unit. Content under 128 bytes gets a single length byte;
// longer content gets 0x82 and two bytes, so 300 becomes 82 01 2C. Content must stay below 65536
// bytes.
Bytes tlv(std::uint8_t tag, const Bytes& content)
{
    Bytes out{tag};
    if (content.size() < 128) {
        out.push_back(static_cast<std::uint8_t>(content.size()));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(content.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// The complete encoding of 1.3.6.1.2.1.1.5.0. The first two arcs share a byte, 1 * 40 + 3 = 0x2B,
// so nine arcs take 8 bytes.
const Bytes kSysName = {0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00};

// A v1 Response with the given header numbers and varbinds.
Bytes response(long id, std::uint8_t status, std::uint8_t index, const Bytes& varbinds, std::uint8_t version = 0)
{
    // The id is written as one byte, so tests must keep it between 0 and 127 for it to read back
    // as the same number.
    Bytes header = concat({{0x02, 0x01, static_cast<std::uint8_t>(id)}, {0x02, 0x01, status}, {0x02, 0x01, index}});
    Bytes pdu = tlv(0xA2, concat({header, tlv(0x30, varbinds)}));
    return tlv(0x30, concat({{0x02, 0x01, version}, tlv(0x04, {'p', 'u', 'b', 'l', 'i', 'c'}), pdu}));
}

// Both arguments must be complete units with tag and length. They are not checked, which lets the
// decode tests pass in broken ones.
Bytes varbind(const Bytes& name, const Bytes& value) { return tlv(0x30, concat({name, value})); }

}  // namespace

// Nothing here registers the component: static initialisation in the codec must already have done
// so, and the tests below rely on it.
TEST(BerCodec, TransStreamIsRegisteredAndCurrent)
{
    EXPECT_STREQ(pmc_get_component_registry()->get_component_name(), "TransStream");
    int error = 1;
    EXPECT_EQ(pmc_get_component_registry()->find_component("TransStream", &error), pms_trans_stream_component());
}

TEST(BerCodec, GetRequestExactBytes)
{
    auto t = target("public");
    auto pdu = pdu_with(PMS_PDU_GET, 5, "1.3.6.1.2.1.1.5.0", nullptr);
    Bytes out;
    std::size_t count = 0;
    ASSERT_EQ(encode(pdu.get(), t.get(), &out, &count), 0);
    EXPECT_EQ(count, 1u);
    // The lengths build up from the inside: OID 10 bytes and NULL 2 give 0x0C, with the varbind
    // header 0x0E; adding the list header and 9 bytes for the three numbers gives 0x19, and with
    // version and community the message content is 0x26.
    const Bytes expected = {0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
                            0x19, 0x02, 0x01, 0x05, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                            0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00, 0x05, 0x00};
    // Compares the whole message, so a change in the form of a length, such as 81 26 instead of
    // 26, fails here although a decoder might accept it.
    EXPECT_EQ(out, expected);
    // The caller keeps its PDU and target.
    EXPECT_EQ(pdu->get_varbind_list()->get_count(), 1u);
    EXPECT_STREQ(t->get_community(), "public");
}

// Checks each value type in both directions: the encoded bytes must match the table, and decoding
// them must give an equal value.
TEST(BerCodec, ValueEncodings)
{
    auto value = [](long type, const char* text) {
        IPmsValue* v = pms_create_value(type, nullptr);
        v->set_text(text);
        return v;
    };
    // The two halves are 32 bits each, so (1, 0) stands for 4294967296 and needs five content
    // bytes.
    auto counter64 = [](unsigned long high, unsigned long low) {
        IPmsValue* v = pms_create_value(PMS_TYPE_COUNTER64, nullptr);
        v->set_high(high);
        v->set_low(low);
        return v;
    };
    struct Case {
        IPmsValue* value;
        Bytes bytes;
    };
    // The type numbers equal the BER tags, for instance 66 = 0x42 and 130 = 0x82. Integers use the
    // fewest bytes that keep the sign: 128 needs 00 80, since 80 alone would read as -128, and
    // unsigned types get the same leading zero. In the last OID with arcs, 200 = 1 * 128 + 72
    // becomes 81 48.
    const Case cases[] = {
        {value(2, "128"), {0x02, 0x02, 0x00, 0x80}},
        {value(2, "-129"), {0x02, 0x02, 0xFF, 0x7F}},
        {value(2, "0"), {0x02, 0x01, 0x00}},
        {value(2, "-1"), {0x02, 0x01, 0xFF}},
        {value(2, "127"), {0x02, 0x01, 0x7F}},
        {value(2, "-2147483648"), {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
        {value(66, "2147483648"), {0x42, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}},
        {value(65, "4294967295"), {0x41, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {value(67, "256"), {0x43, 0x02, 0x01, 0x00}},
        {counter64(0, 200), {0x46, 0x02, 0x00, 0xC8}},
        {counter64(1, 0), {0x46, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {counter64(0x80000000, 1), {0x46, 0x09, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 1}},
        {value(4, "ab"), {0x04, 0x02, 'a', 'b'}},
        {value(68, "x"), {0x44, 0x01, 'x'}},
        {value(64, "10.0.0.1"), {0x40, 0x04, 10, 0, 0, 1}},
        {pms_create_value(5, nullptr), {0x05, 0x00}},
        {pms_create_value(130, nullptr), {0x82, 0x00}},
        {value(6, "1.3.6.1.4.1.200"), {0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x48}},
        {value(6, ""), {0x06, 0x00}},
    };
    for (const Case& c : cases) {
        auto t = target("public");
        auto pdu = pdu_with(PMS_PDU_RESPONSE, 1, "1.3", c.value);
        Bytes out;
        ASSERT_EQ(encode(pdu.get(), t.get(), &out), 0);
        ASSERT_GE(out.size(), c.bytes.size());
        // The only varbind is the last thing in the message and its value is the last thing in the
        // varbind, so the value's bytes are the tail of the output.
        EXPECT_EQ(Bytes(out.end() - static_cast<std::ptrdiff_t>(c.bytes.size()), out.end()), c.bytes)
            << "type " << pdu->get_varbind_list()->at(0)->get_value()->get_type();

        // and back: a fresh PDU decodes the same value
        Owned<IPmsPdu> answer(pms_create_pdu(nullptr));
        auto t2 = target("public");
        ASSERT_EQ(decode(out, answer.get(), t2.get()), 0);
        EXPECT_TRUE(answer->get_varbind_list()->at(0)->get_value()->equals(pdu->get_varbind_list()->at(0)->get_value()));
        EXPECT_EQ(answer->get_request_id(), 1);
        EXPECT_EQ(answer->get_type(), PMS_PDU_RESPONSE);
    }
}

TEST(BerCodec, EncodeRefusals)
{
    auto t = target("public");
    Bytes out;
    auto one = pdu_with(PMS_PDU_GET, 1, nullptr, nullptr);
    // An OID with one arc cannot be encoded, because BER packs the first two arcs into one byte.
    IPmsOid* single = pms_create_oid_from_string("1", nullptr);
    one->add_varbind(single, nullptr);
    EXPECT_EQ(encode(one.get(), t.get(), &out), -2);

    auto udp = pdu_with(PMS_PDU_SET, 1, "1.3", pms_create_value(PMS_TYPE_UDP_ADDRESS, nullptr));
    EXPECT_EQ(encode(udp.get(), t.get(), &out), -5);
    auto ipx = pdu_with(PMS_PDU_SET, 1, "1.3", pms_create_value(PMS_TYPE_IPX_ADDRESS, nullptr));
    EXPECT_EQ(encode(ipx.get(), t.get(), &out), -5);

    auto v2_trap = pdu_with(PMS_PDU_TRAP, 1, "1.3", nullptr);
    // Version number 1 on the wire is SNMPv2c. The PDU type alone is not the reason for -5: the
    // same type encodes with a version 0 target in TrapsBothWays.
    auto v2 = target("public", 1);
    EXPECT_EQ(encode(v2_trap.get(), v2.get(), &out), -5);

    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    // Given a real limit so that the -5 below comes from the form of the target and not from a
    // lack of room.
    usm->set_max_size(1400);
    auto get = pdu_with(PMS_PDU_GET, 1, "1.3", nullptr);
    EXPECT_EQ(encode(get.get(), usm.get(), &out), -5);

    auto unset = pdu_with(PMS_PDU_NONE, 1, "1.3", nullptr);
    EXPECT_EQ(encode(unset.get(), t.get(), &out), -2);
    // The PDU is the usable one from above; the missing target, buffer and count are what make
    // this an invalid argument.
    EXPECT_EQ(pmc_get_component_registry()->encode(get.get(), nullptr, nullptr, nullptr), -2);

    // A PDU without a list is given an empty one.
    auto bare = pdu_with(PMS_PDU_GET, 1, nullptr, nullptr);
    EXPECT_EQ(encode(bare.get(), t.get(), &out), 0);
    EXPECT_NE(bare->get_varbind_list(), nullptr);
}

// When a message does not fit, encode returns -211 and the count tells how many whole varbinds did
// fit, so a caller can split the request there.
TEST(BerCodec, SizeLimitCountsWholeVarbinds)
{
    auto pdu = pdu_with(PMS_PDU_GET, 1, nullptr, nullptr);
    // Each of these encodes to 18 bytes: 12 for the OID, 2 for its header, 2 for the NULL and 2
    // for the varbind's own header.
    for (int i = 0; i < 10; ++i)
        pdu->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.43.11.1.1.9.1.1", nullptr), nullptr);
    Bytes out;
    std::size_t count = 0;
    auto roomy = target("public", 0, 1400);
    ASSERT_EQ(encode(pdu.get(), roomy.get(), &out, &count), 0);
    EXPECT_EQ(count, 10u);
    std::size_t full = out.size();
    // Each varbind takes 17 bytes and is written before the header: 40 bytes short of
    // the whole message, nine varbinds still fit before the header overflows.
    auto tight = target("public", 0, full - 40);
    EXPECT_EQ(encode(pdu.get(), tight.get(), &out, &count), -211);
    EXPECT_EQ(count, 9u);
    // A limit of 73 bytes: four varbinds take 72, and the fifth finds one byte left.
    auto tighter = target("public", 0, 17 * 4 + 5);
    EXPECT_EQ(encode(pdu.get(), tighter.get(), &out, &count), -211);
    EXPECT_EQ(count, 4u);
    // A limit of 0 means no room at all, not "no limit".
    auto tiny = target("public", 0, 0);
    EXPECT_EQ(encode(pdu.get(), tiny.get(), &out, &count), -211);
    EXPECT_EQ(count, 0u);
}

// A v1 trap has separate enterprise, generic and specific fields, while the PDU keeps one OID.
// This checks the split when encoding and the joining when decoding.
TEST(BerCodec, TrapsBothWays)
{
    struct Case {
        const char* trap;
        std::uint8_t generic;
        std::uint8_t specific;
        Bytes enterprise;
    };
    // Under 1.3.6.1.6.3.1.1.5 the last arc minus one is the generic number: .0.1 gives 0 and .0.3
    // gives 2, with specific 0. Any other enterprise gives generic 6 and keeps the last arc as the
    // specific number, 7 in the third row. The 0 before the last arc is dropped from the
    // enterprise and put back by the decoder.
    const Case cases[] = {
        {"1.3.6.1.6.3.1.1.5.0.1", 0, 0, {0x06, 0x08, 0x2B, 6, 1, 6, 3, 1, 1, 5}},
        {"1.3.6.1.6.3.1.1.5.0.3", 2, 0, {0x06, 0x08, 0x2B, 6, 1, 6, 3, 1, 1, 5}},
        {"1.3.6.1.4.1.99.0.7", 6, 7, {0x06, 0x06, 0x2B, 6, 1, 4, 1, 99}},
    };
    for (const Case& c : cases) {
        auto pdu = pdu_with(PMS_PDU_TRAP, 0, "1.3.6.1.2.1.1.3.0", nullptr);
        pdu->set_enterprise(pms_create_oid_from_string(c.trap, nullptr));
        IPmsValue* stamp = pms_create_value(PMS_TYPE_TIME_TICKS, nullptr);
        stamp->set_unsigned(1000);
        pdu->set_time_stamp(stamp);
        auto t = target("public");
        Bytes out;
        ASSERT_EQ(encode(pdu.get(), t.get(), &out), 0) << c.trap;
        Bytes header = concat({c.enterprise, {0x40, 0x04, 0, 0, 0, 0}, {0x02, 0x01, c.generic}, {0x02, 0x01, c.specific},
                               {0x43, 0x02, 0x03, 0xE8}});
        EXPECT_NE(std::search(out.begin(), out.end(), header.begin(), header.end()), out.end()) << c.trap;
        // Offset 13 is the PDU tag: 2 bytes of message header, 3 of version, 2 of community header
        // and the 6 letters of "public" come before it. This holds while the message content is
        // under 128 bytes.
        EXPECT_EQ(out[13], 0xA4);

        Owned<IPmsPdu> back(pms_create_pdu(nullptr));
        auto t2 = target("public");
        ASSERT_EQ(decode(out, back.get(), t2.get()), 0);
        EXPECT_EQ(back->get_type(), PMS_PDU_TRAP);
        ASSERT_NE(back->get_enterprise(), nullptr);
        EXPECT_STREQ(back->get_enterprise()->text(), c.trap);
        EXPECT_EQ(back->get_time_stamp()->get_unsigned(nullptr), 1000u);
        EXPECT_EQ(back->get_varbind_list()->at(0)->get_status(), 0);
    }
    // The arc before the last is 1 instead of 0, so the OID cannot be split into enterprise and
    // specific number.
    auto bad = pdu_with(PMS_PDU_TRAP, 0, nullptr, nullptr);
    bad->set_enterprise(pms_create_oid_from_string("1.3.6.1.4.1.99.1.7", nullptr));
    bad->set_time_stamp(pms_create_value(PMS_TYPE_TIME_TICKS, nullptr));
    auto t = target("public");
    Bytes out;
    EXPECT_EQ(encode(bad.get(), t.get(), &out), -2);
    // A good trap OID but no time stamp, which the trap header cannot do without.
    auto no_stamp = pdu_with(PMS_PDU_TRAP, 0, nullptr, nullptr);
    no_stamp->set_enterprise(pms_create_oid_from_string("1.3.6.1.4.1.99.0.7", nullptr));
    EXPECT_EQ(encode(no_stamp.get(), t.get(), &out), -2);
}

// Each bad row changes one thing in an otherwise good message, so the failure can be traced to one
// check.
TEST(BerCodec, DecodeChecks)
{
    // Offsets used with patched() count from the start of the good message: 0 is its outer tag, 13
    // the PDU tag and 14 the PDU length.
    const Bytes good_varbind = varbind(kSysName, {0x04, 0x02, 'h', 'i'});
    const Bytes good = response(9, 0, 0, good_varbind);
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    auto patched = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int rc;
    };
    // Some rows sit right at a limit. FF 7F FF FF FF is -2147483649, one below the 32-bit range.
    // The length in five bytes is refused although its value, 5, is right. In the OID that runs
    // out, 86 announces another byte that never comes. The varbind with length 0E holds a whole
    // name and value in 12 bytes, and the 2 bytes after them are the error. Status 18 is the
    // highest that SNMP defines, so 19 fails.
    const Case cases[] = {
        {"good", good, 0},
        {"four trailing bytes", concat({good, {1, 2, 3, 4}}), 0},
        {"cut inside the varbind list", cut(good, 3), -250},
        {"empty datagram", {}, -250},
        {"not a sequence", patched(good, 0, 0x31), -250},
        {"indefinite length", {0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00}, -250},
        {"five length bytes", {0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x05, 0x02, 0x01, 0x00, 0x00, 0x00}, -250},
        {"huge four-byte length", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xF0, 0x02, 0x01, 0x00}, -250},
        {"version 3", response(9, 0, 0, good_varbind, 3), -250},
        {"unknown pdu tag", patched(good, 13, 0xA9), -250},
        {"pdu length wrong", patched(good, 14, static_cast<std::uint8_t>(good[14] - 1)), -250},
        {"error status 19", response(9, 19, 0, good_varbind), -250},
        {"unknown asn type", response(9, 0, 0, varbind(kSysName, {0x47, 0x00})), -250},
        {"null with content", response(9, 0, 0, varbind(kSysName, {0x05, 0x01, 0x00})), -250},
        {"integer of six bytes", response(9, 0, 0, varbind(kSysName, {0x02, 0x06, 1, 0, 0, 0, 0, 0})), -250},
        {"integer below the 32-bit range", response(9, 0, 0, varbind(kSysName, {0x02, 0x05, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF})), -250},
        {"five-byte integer not led by zero", response(9, 0, 0, varbind(kSysName, {0x02, 0x05, 1, 0, 0, 0, 0})), -250},
        {"ip address of three bytes", response(9, 0, 0, varbind(kSysName, {0x40, 0x03, 1, 2, 3})), -250},
        {"oid group runs out", response(9, 0, 0, varbind({0x06, 0x02, 0x2B, 0x86}, {0x05, 0x00})), -250},
        {"varbind length too long", response(9, 0, 0, Bytes{0x30, 0x0E, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00}), -250},
        {"counter64 of ten bytes", response(9, 0, 0, varbind(kSysName, {0x46, 0x0A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0})), -250},
    };
    for (const Case& c : cases) {
        Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
        auto t = target("public");
        EXPECT_EQ(decode(c.bytes, pdu.get(), t.get()), c.rc) << c.what;
    }
}

TEST(BerCodec, IntegersWithRedundantLeadingBytesAreRead)
{
    // Agents do not always send the fewest bytes: every number that fits its field is read.
    struct Case {
        Bytes value;
        const char* text;
    };
    // The check is on the number, not on how many bytes it takes: eight bytes holding -2 are read,
    // while the six-byte 2^40 in DecodeChecks is refused. No content at all reads as 0.
    const Case cases[] = {
        {{0x02, 0x05, 0xFF, 0x80, 0x00, 0x00, 0x00}, "-2147483648"},
        {{0x02, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
        {{0x02, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}, "5"},
        {{0x02, 0x02, 0x00, 0x7F}, "127"},
        {{0x02, 0x00}, "0"},
        {{0x42, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {{0x43, 0x03, 0x00, 0x00, 0x64}, "100"},
        {{0x46, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, "256"},
    };
    for (const Case& c : cases) {
        Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
        auto t = target("public");
        ASSERT_EQ(decode(response(9, 0, 0, varbind(kSysName, c.value)), pdu.get(), t.get()), 0) << c.text;
        CPmcByteString* text = pdu->get_varbind_list()->at(0)->get_value()->to_text(nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->c_str(), c.text);
        // to_text gives a string that the caller owns.
        text->release();
    }
    // The header's numbers too: a request id of three bytes.
    Bytes header = concat({{0x02, 0x03, 0x00, 0x00, 0x09}, {0x02, 0x01, 0x00}, {0x02, 0x01, 0x00}});
    // Built by hand because response() can write only a one-byte id.
    Bytes padded = tlv(0x30, concat({{0x02, 0x01, 0x00}, tlv(0x04, {'p', 'u', 'b', 'l', 'i', 'c'}),
                                     tlv(0xA2, concat({header, tlv(0x30, varbind(kSysName, {0x05, 0x00}))}))}));
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    auto t = target("public");
    ASSERT_EQ(decode(padded, pdu.get(), t.get()), 0);
    EXPECT_EQ(pdu->get_request_id(), 9);
}

// Decoding into the request's own PDU refills the varbinds already there, adds more when the
// answer has more, and drops those left over when it has fewer.
TEST(BerCodec, AnswerReusesRequestVarbinds)
{
    auto request = pdu_with(PMS_PDU_GET, 9, "1.3.6.1.2.1.1.5.0", nullptr);
    request->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.1.6.0", nullptr), nullptr);
    // Kept only to compare addresses after decoding; the list still owns it.
    IPmsVarBind* first = request->get_varbind_list()->at(0);
    auto t = target("public");
    const Bytes three = concat({varbind(kSysName, {0x04, 0x01, 'a'}), varbind(kSysName, {0x02, 0x01, 0x07}),
                                varbind(kSysName, {0x43, 0x01, 0x09})});
    ASSERT_EQ(decode(response(9, 0, 0, three), request.get(), t.get()), 0);
    IPmsVarBindList* list = request->get_varbind_list();
    ASSERT_EQ(list->get_count(), 3u);
    // The same object, not merely an equal one, so callers holding this pointer see the answer's
    // value in it.
    EXPECT_EQ(list->at(0), first);
    EXPECT_EQ(list->at(1)->get_value()->get_long(nullptr), 7);
    EXPECT_EQ(list->at(2)->get_value()->get_type(), PMS_TYPE_TIME_TICKS);
    ASSERT_EQ(decode(response(9, 0, 0, varbind(kSysName, {0x04, 0x00})), request.get(), t.get()), 0);
    // The list pointer was fetched before this second decode, so it also shows that the list
    // object itself is kept while it shrinks from 3 to 1.
    ASSERT_EQ(list->get_count(), 1u);
    // An empty OCTET STRING answer: no text at all.
    long err = 1;
    Owned<CPmcByteString> text(list->at(0)->get_value()->to_text(&err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(text->c_str(), nullptr);
}

// The error index names one varbind, counted from 1, and decoding passes this on as a status on
// each varbind.
TEST(BerCodec, ErrorStatusMarksVarbinds)
{
    Bytes four;
    for (int i = 0; i < 4; ++i)
        four = concat({four, varbind(kSysName, {0x05, 0x00})});
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    auto t = target("public");
    ASSERT_EQ(decode(response(4, 2, 3, four), pdu.get(), t.get()), 0);
    std::vector<long> statuses;
    for (std::size_t i = 0; i < 4; ++i)
        statuses.push_back(pdu->get_varbind_list()->at(i)->get_status());
    // Index 3 is the third varbind, which gets the status 2; the others get 100, the mark for
    // varbinds the error does not point to.
    EXPECT_EQ(statuses, (std::vector<long>{100, 100, 2, 100}));
    EXPECT_EQ(pdu->get_error_status(), 2);
    EXPECT_EQ(pdu->get_error_index(), 3u);
}

// An answer with another community is still decoded, but it must not change the target that the
// request was sent with.
TEST(BerCodec, AnswerDoesNotChooseTheCommunity)
{
    Bytes answer = response(1, 0, 0, varbind(kSysName, {0x05, 0x00}));
    // The community text starts at offset 7. The new word also has six letters, so no length in
    // the message needs changing.
    std::copy(std::begin("secret"), std::begin("secret") + 6, answer.begin() + 7);
    auto request_target = target("public");
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    ASSERT_EQ(decode(answer, pdu.get(), request_target.get()), 0);
    EXPECT_STREQ(request_target->get_community(), "public");
    // A target made for the answer takes the community it carries.
    CPmcByteBuffer buffer;
    buffer.attach(answer.data(), answer.size(), CPmcByteBuffer::OWNER_NONE);
    Owned<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(pmc_get_component_registry()->decode_packet(&buffer, packet.get(), 0), 0);
    void* view = nullptr;
    // Kind 3 yields a CPmsCommunityTarget pointer, which is the type the cast below expects.
    packet->get_target()->query_interface(3, &view);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(static_cast<CPmsCommunityTarget*>(view)->get_community(), "secret");
    // Lets go of the borrowed bytes before the same buffer object is attached again.
    buffer.detach(nullptr);

    Owned<IPmsSnmpPacket> untyped(pms_create_snmp_packet(nullptr));
    buffer.attach(answer.data(), answer.size(), CPmcByteBuffer::OWNER_NONE);
    // Fails on the last argument alone: the same bytes were decoded with 0 just above.
    EXPECT_EQ(pmc_get_component_registry()->decode_packet(&buffer, untyped.get(), -1), -2);
    buffer.detach(nullptr);
}

// Reads only the request id and error status, without a PDU or a target.
TEST(BerCodec, DecodeHeaderOnly)
{
    Bytes answer = response(42, 5, 1, varbind(kSysName, {0x05, 0x00}));
    CPmcByteBuffer buffer;
    buffer.attach(answer.data(), answer.size(), CPmcByteBuffer::OWNER_NONE);
    int status = -1, id = -1;
    ASSERT_EQ(pmc_get_component_registry()->decode_header(&buffer, &status, &id, 0), 0);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(status, 5);
    buffer.detach(nullptr);
    // The header alone is enough even when the varbinds are broken.
    Bytes broken = response(43, 0, 0, varbind(kSysName, {0x47, 0x00}));
    buffer.attach(broken.data(), broken.size(), CPmcByteBuffer::OWNER_NONE);
    ASSERT_EQ(pmc_get_component_registry()->decode_header(&buffer, &status, &id, 0), 0);
    EXPECT_EQ(id, 43);
    buffer.detach(nullptr);
}

namespace {

// Keeps log records in memory so a test can look at them. It lives on the test's stack, which is
// why release() does nothing.
class RecordingAppender final : public IPmcLogAppender {
public:
    int query_interface(const char*, void** out) override { return *out = nullptr, -4; }
    int get_interface(const char* id, void** out) override { return query_interface(id, out); }
    int reserved() override { return -5; }
    void release() override {}
    const char* get_type() override { return "recording"; }
    const char* get_name() override { return "recording"; }
    // Copies the text, so the record need not stay valid after the call; the comma expression then
    // returns 0 for success.
    int write(const char* record) override { return records.emplace_back(record), 0; }
    std::vector<std::string> records;
};

}  // namespace

// Each problem must give exactly one log record, and the trimmed packet must log at info level
// while still decoding.
TEST(BerCodec, DecodeFailuresAreLoggedToSnmpAtErrorLevel)
{
    RecordingAppender appender;
    IPmcLogCategory* snmp = pmc_snmp_log();
    // Both levels are switched on because the first row expects an info record and the others
    // errors.
    snmp->set_level(PMC_LOG_ERROR | PMC_LOG_INFO);
    snmp->set_flags(0);
    snmp->add_appender(&appender);
    const Bytes good = response(9, 0, 0, varbind(kSysName, {0x05, 0x00}));
    Bytes short_message = good;
    // The outer length now claims one byte more than the message has, so the decoder sees a packet
    // that was cut short.
    short_message[1] = static_cast<std::uint8_t>(short_message[1] + 1);
    struct Case {
        Bytes bytes;
        int rc;
        const char* record;
    };
    // Versions 0 and 1 are the ones decoded, so 2 is enough to set off the version message; status
    // 20 is past the last defined one, 18.
    const Case cases[] = {
        {concat({good, {0, 0}}), 0, "Info , received packet is redundancy. be cut down."},
        {short_message, -250, "Error, decode error: lack of received packet. can't go on decoding any more."},
        {response(9, 0, 0, varbind(kSysName, {0x05, 0x00}), 2), -250, "Error, decode error: unsupported snmp version."},
        {response(9, 20, 0, varbind(kSysName, {0x05, 0x00})), -250, "Error, decode error: error_status's value is wrong."},
        {response(9, 0, 0, varbind(kSysName, {0x47, 0x00})), -250, "Error, decode error: unknown asn type."},
    };
    for (const Case& c : cases) {
        // The appender is shared by all rows, so the count of one below holds only if it starts
        // empty each time.
        appender.records.clear();
        Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
        auto t = target("public");
        EXPECT_EQ(decode(c.bytes, pdu.get(), t.get()), c.rc) << c.record;
        ASSERT_EQ(appender.records.size(), 1u) << c.record;
        EXPECT_NE(appender.records[0].find(c.record), std::string::npos) << appender.records[0];
    }
    // The appender is a local of this test, so this comes after the last decode and before it goes
    // out of scope.
    pmc_get_log_manager()->reset();
}

// Both cases return -5, unlike the -250 for broken bytes: the message may be well formed, but this
// codec does not handle it.
TEST(BerCodec, V2TrapAndUsmTargetAreNotDecoded)
{
    Bytes header = concat({{0x02, 0x01, 0x01}, {0x02, 0x01, 0x00}, {0x02, 0x01, 0x00}});
    // 0xA7 is the tag of an SNMPv2 trap, sent here with version number 1, which is v2c.
    Bytes pdu_bytes = tlv(0xA7, concat({header, tlv(0x30, varbind(kSysName, {0x05, 0x00}))}));
    Bytes v2_trap = tlv(0x30, concat({{0x02, 0x01, 0x01}, tlv(0x04, {'p'}), pdu_bytes}));
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    auto t = target("p");
    EXPECT_EQ(decode(v2_trap, pdu.get(), t.get()), -5);
    // The type is set although the call fails, so a caller can still tell that a trap arrived.
    EXPECT_EQ(pdu->get_type(), PMS_PDU_TRAP);

    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    // These bytes decode with a community target, so the user-based target alone causes the
    // refusal.
    EXPECT_EQ(decode(response(1, 0, 0, varbind(kSysName, {0x05, 0x00})), pdu.get(), usm.get()), -5);
}

// A decoded answer's varbinds, names and values are made together; each still lives on its own:
// what a caller takes out of the answer outlives the answer, in any order of release.
TEST(BerCodec, DecodedPartsOutliveTheirAnswer)
{
    // 22 content bytes with one long arc: 83 FA 0D is 3 * 16384 + 122 * 128 + 13 = 64781.
    const Bytes long_name = {0x06, 0x16, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0xFA, 0x0D, 0x08, 0x3B, 0x0A,
                             0x01, 0x01, 0x07, 0x01, 0x05, 0x4A, 0x4F, 0x42, 0x30, 0x31, 0x02};
    Bytes text(200, 'x');
    // 200 does not fit the short form, which ends at 127, so the length is 81 followed by the byte
    // 200.
    Bytes long_text = {0x04, 0x81, 200};
    long_text.insert(long_text.end(), text.begin(), text.end());
    const Bytes answer = response(
        9, 0, 0,
        concat({varbind(kSysName, {0x04, 0x05, 'T', 'o', 'n', 'e', 'r'}), varbind(long_name, long_text),
                varbind(kSysName, {0x02, 0x02, 0x4E, 0x20}), varbind(kSysName, {0x06, 0x03, 0x2B, 0x06, 0x01})}));
    auto t = target("public");
    IPmsVarBind* first = nullptr;
    IPmsOid* second_name = nullptr;
    IPmsValue* second_value = nullptr;
    IPmsValue* kept = nullptr;
    {
        Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
        ASSERT_EQ(decode(answer, pdu.get(), t.get()), 0);
        ASSERT_EQ(pdu->get_varbind_list()->get_count(), 4u);
        // Three ways of taking parts out are tried: the whole varbind, its OID and value apart,
        // and a value taken from a varbind that stays in the list.
        first = pdu->pop_first_varbind();
        pdu->take_first_varbind(&second_name, &second_value);
        IPmsOid* name = nullptr;
        // Two varbinds are gone by now, so index 1 is the fourth of the answer, the one whose
        // value is an OID. Its emptied varbind stays in the list and ends with the PDU.
        pdu->get_varbind_list()->at(1)->take(&name, &kept);  // the caller's now
        name->release();
    }
    // The PDU is gone from here on, so everything read below must still be alive by itself.
    ASSERT_TRUE(first && second_name && second_value && kept);
    EXPECT_STREQ(second_name->text(), "1.3.6.1.4.1.64781.8.59.10.1.1.7.1.5.74.79.66.48.49.2");
    std::size_t length = 0;
    const unsigned char* octets = second_value->get_octets(&length, nullptr);
    ASSERT_EQ(length, 200u);
    EXPECT_TRUE(std::all_of(octets, octets + length, [](unsigned char c) { return c == 'x'; }));
    // A value whose octets came with the answer grows on its own.
    Bytes more(300, 'y');
    // 300 bytes are more than the 200 that came with the answer, so the value needs new room while
    // its neighbours are still in use.
    ASSERT_EQ(second_value->set_octets(more.data(), more.size()), 0);
    EXPECT_EQ(second_value->get_count(), 300u);
    EXPECT_EQ(kept->get_type(), PMS_TYPE_OID);
    EXPECT_STREQ(kept->get_oid()->text(), "1.3.6.1");
    // Released before its neighbours are read, and the rest in yet another order, so an error in
    // the shared bookkeeping would show up as damaged text or a bad release.
    second_name->release();
    Owned<CPmcByteString> toner(first->get_value()->to_text(nullptr));
    EXPECT_STREQ(toner->c_str(), "Toner");
    first->release();
    second_value->release();
    kept->release();
}
