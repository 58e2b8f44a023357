// Our BER codec against Net-SNMP's on the same 48-varbind GetResponse (the same 1105 bytes):
// encoding, and decoding into a new PDU as a session does with every answer.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmp_impl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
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
    // Numbers are kept as decimal text too, so one row can feed both builders: ours parses the
    // text by type, the Net-SNMP one calls strtol on it.
    std::string text;
};

// 48 varbinds: supplies, input trays and markers as a status poll reads them.
std::vector<Row> answer_rows()
{
    std::vector<Row> rows;
    // Eight indexes times six columns give the 48 rows. For i = 3 the names end in .1.3, the level
    // is 3000 and the counter 370368.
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

// Splits a dotted name into numbers, so "1.3.6" gives 1, 3, 6. The names must not begin with a
// dot, because the empty piece before it would become an extra leading 0.
std::vector<oid> sub_ids(const std::string& text)
{
    std::vector<oid> ids;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        // For the last piece dot is npos, and the huge count is cut by substr to the end of the
        // text, so that piece needs no case of its own.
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
    // The request id is part of the message, so it must equal the one in netsnmp_answer or the
    // byte comparison fails.
    pdu->set_request_id(4711);
    for (const Row& row : rows)
        pdu->add_varbind(pms_create_oid_from_string(row.name.c_str(), nullptr),
                         pms_create_value_from_string(row.text.c_str(), row.type, nullptr));
    return pdu;
}

netsnmp_pdu* netsnmp_answer(const std::vector<Row>& rows)
{
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    // Version, request id and community repeat what our_answer and make_target set; a change on
    // one side has to be made on the other.
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = 4711;
    pdu->community = static_cast<u_char*>(std::malloc(6));  // freed with the PDU
    std::memcpy(pdu->community, "public", 6);
    pdu->community_len = 6;
    for (const Row& row : rows) {
        std::vector<oid> name = sub_ids(row.name);
        // The length comes from the text itself, so the string goes out without a terminating
        // zero.
        if (row.type == PMS_TYPE_OCTET_STRING) {
            snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OCTET_STR, row.text.data(), row.text.size());
        } else {
            long number = std::strtol(row.text.c_str(), nullptr, 10);
            // Whatever is neither a string nor a Counter32 is sent as an INTEGER; a row of a new
            // type needs its own case here.
            u_char type = row.type == PMS_TYPE_COUNTER32 ? ASN_COUNTER : ASN_INTEGER;
            // Net-SNMP copies the name and the value into the PDU, so the locals name and number
            // may go out of scope after the call.
            snmp_pdu_add_variable(pdu, name.data(), name.size(), type, &number, sizeof number);
        }
    }
    return pdu;
}

// What both codecs encode once and then decode again and again.
struct Fixture {
    // Members are initialised in declaration order, and both PDUs are built from rows, so rows has
    // to stay first.
    std::vector<Row> rows = answer_rows();
    IPmsPdu* ours = our_answer(rows);
    CPmsCommunityTarget* target = make_target();
    netsnmp_pdu* theirs = netsnmp_answer(rows);
    netsnmp_session session = make_session();
    std::vector<unsigned char> our_bytes;
    std::vector<unsigned char> their_bytes;

    Fixture()
    {
        CPmcByteBuffer buffer;
        // A failed encoding leaves our_bytes empty, which same_message reports later. The bytes
        // are copied out because the buffer ends with this constructor.
        if (pmc_get_component_registry()->encode(ours, target, &buffer, nullptr) == 0)
            our_bytes.assign(buffer.get_data_pointer(), buffer.get_data_pointer() + buffer.get_size());
        std::vector<u_char> packet(kCapacity);
        // snmp_build takes these three by address and may change them; message() then finds the
        // encoded bytes from their new values, and offset is the message's length.
        u_char* start = packet.data();
        size_t length = packet.size();
        size_t offset = 0;
        if (snmp_build(&start, &length, &offset, &session, theirs) == 0)
            their_bytes.assign(message(start, length, offset), message(start, length, offset) + offset);
    }
    ~Fixture()
    {
        snmp_free_pdu(theirs);
        target->release();
        ours->release();
    }

    // Room for either encoder: 5600 bytes, well above the 1105 of the message. It is both our
    // target's maximum size and the size of Net-SNMP's packet buffer.
    static constexpr std::size_t kCapacity = 1400 * 4;

    static CPmsCommunityTarget* make_target()
    {
        CPmsCommunityTarget* t = pms_create_community_target(nullptr);
        t->set_community("public");
        t->set_version(0);
        t->set_max_size(kCapacity);
        return t;
    }
    static netsnmp_session make_session()
    {
        netsnmp_session s;
        // snmp_sess_init fills the whole structure with defaults, so the version has to be set
        // after it.
        snmp_sess_init(&s);
        s.version = SNMP_VERSION_1;
        return s;
    }
    // Where snmp_build put the message in its buffer.
    static u_char* message(u_char* start, size_t length, size_t offset)
    {
#ifdef NETSNMP_USE_REVERSE_ASNENCODING
        // The reverse encoder writes from the end of the buffer towards its start, so the message
        // is the last offset bytes: 5600 - 1105 puts its start at 4495.
        return start + length - offset;
#else
        (void)length;
        (void)offset;
        return start;
#endif
    }
};

Fixture& fixture()
{
    // Built on the first call, which the benchmarks make before their timed loops, and then shared
    // by them whatever subset is run.
    static Fixture f;
    return f;
}

// Both codecs must write the same message, or the pair compares different work.
bool same_message(benchmark::State& state)
{
    const Fixture& f = fixture();
    // If both encoders failed, two empty vectors would compare equal, hence the separate test for
    // empty.
    if (f.our_bytes.empty() || f.our_bytes != f.their_bytes) {
        state.SkipWithError("the two encodings differ");
        return false;
    }
    return true;
}

void BM_OurEncode(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!same_message(state))
        return;
    CPmcComponentRegistry* registry = pmc_get_component_registry();
    for (auto _ : state) {
        // The buffer is made and destroyed inside the loop, so its cost counts in each iteration.
        CPmcByteBuffer buffer;
        if (registry->encode(f.ours, f.target, &buffer, nullptr) != 0) {
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            state.SkipWithError("encode failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.get_data_pointer());
    }
    state.counters["bytes"] = static_cast<double>(f.our_bytes.size());
}

void BM_NetSnmpEncode(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!same_message(state))
        return;
    std::vector<u_char> packet(Fixture::kCapacity);
    for (auto _ : state) {
        // Reset on each pass, since the previous snmp_build changed them and would otherwise leave
        // a used offset behind.
        u_char* start = packet.data();
        size_t length = packet.size();
        size_t offset = 0;
        if (snmp_build(&start, &length, &offset, &f.session, f.theirs) != 0) {
            state.SkipWithError("snmp_build failed");
            break;
        }
        benchmark::DoNotOptimize(start);
    }
    state.counters["bytes"] = static_cast<double>(f.their_bytes.size());
}

// Decodes the answer again and again, into a new PDU each time as a session does with every
// answer, or into the one PDU of a walk's request, which becomes each answer in turn.
void our_decode(benchmark::State& state, bool fresh)
{
    Fixture& f = fixture();
    if (!same_message(state))
        return;
    CPmcComponentRegistry* registry = pmc_get_component_registry();
    CPmcByteBuffer buffer;
    // The buffer points into the fixture's bytes, which outlive it, and the one buffer serves each
    // iteration.
    buffer.attach(f.our_bytes.data(), f.our_bytes.size(), 0);  // not owned
    // Null in fresh mode, so the release after the loop applies only to the reused PDU.
    IPmsPdu* decoded = fresh ? nullptr : pms_create_pdu(nullptr);
    for (auto _ : state) {
        IPmsPdu* into = fresh ? pms_create_pdu(nullptr) : decoded;
        const int result = registry->decode(&buffer, into, f.target, 0);
        benchmark::DoNotOptimize(into->get_varbind_list());
        // Released before the result is tested, so a failed decode does not leak the PDU; the
        // varbind list has to be read before this.
        if (fresh)
            into->release();
        if (result != 0) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    if (decoded)
        decoded->release();
}

void BM_OurDecodeFresh(benchmark::State& state) { our_decode(state, true); }
void BM_OurDecodeReused(benchmark::State& state) { our_decode(state, false); }

void BM_NetSnmpDecodeFresh(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!same_message(state))
        return;
    for (auto _ : state) {
        // The parsers count left down as they consume the message, and community_length goes in as
        // capacity and comes out as length, so both start anew on each pass.
        size_t left = f.their_bytes.size();
        u_char community[64];
        size_t community_length = sizeof community;
        long version = 0;
        u_char* at = snmp_comstr_parse(f.their_bytes.data(), &left, community, &community_length, &version);
        netsnmp_pdu* decoded = snmp_pdu_create(SNMP_MSG_RESPONSE);
        // A null pointer means the version and community header did not parse; the test order
        // keeps it from reaching snmp_pdu_parse.
        if (!at || snmp_pdu_parse(decoded, at, &left) != 0) {
            snmp_free_pdu(decoded);
            state.SkipWithError("snmp_pdu_parse failed");
            break;
        }
        benchmark::DoNotOptimize(decoded->variables);
        snmp_free_pdu(decoded);
    }
}

}  // namespace

BENCHMARK(BM_OurEncode);
BENCHMARK(BM_NetSnmpEncode);
BENCHMARK(BM_OurDecodeFresh);
BENCHMARK(BM_NetSnmpDecodeFresh);
// The reused decode has no Net-SNMP counterpart here, so it is in none of the pairs below.
BENCHMARK(BM_OurDecodeReused);

int main(int argc, char** argv)
{
    // The names must match the registered functions letter for letter; renaming a benchmark means
    // changing its string here.
    static const BenchGooglePair pairs[] = {
        {"snmp.ber.encode", "BM_OurEncode", "BM_NetSnmpEncode", "<=1.0"},
        {"snmp.ber.decode_fresh", "BM_OurDecodeFresh", "BM_NetSnmpDecodeFresh", "<=1.0"},
    };
    return bench_google_main(argc, argv, pairs, sizeof pairs / sizeof pairs[0]);
}
