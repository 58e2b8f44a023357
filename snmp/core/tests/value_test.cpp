// SNMP values: factories, text forms and parsers, numbers, octets, index forms, visitors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"

namespace {

// Hands factory results back through release(), so that a failed ASSERT, which leaves the test
// early, does not leak them.
struct Releaser {
    template <class T>
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};
using Value = std::unique_ptr<IPmsValue, Releaser>;
using Oid = std::unique_ptr<IPmsOid, Releaser>;
using Text = std::unique_ptr<CPmcByteString, Releaser>;

// Creates a value of the given type and reports the type if the factory sets an error. Callers
// that dereference the result at once rely on the type being one the factory knows.
Value make(long type)
{
    long err = 1;
    Value v(pms_create_value(type, &err));
    EXPECT_EQ(err, 0) << type;
    return v;
}

// Turns the byte string from to_text into a std::string. An empty answer has a null c_str(), so
// that case gives an empty string, and the length is passed along so that a zero byte inside would
// not cut the text.
std::string text_of(const IPmsValue* v)
{
    long err = 1;
    Text t(v->to_text(&err));
    EXPECT_EQ(err, 0);
    return t && t->c_str() ? std::string(t->c_str(), t->get_length()) : std::string();
}

Oid oid(const char* text)
{
    long err = 1;
    Oid o(pms_create_oid_from_string(text, &err));
    EXPECT_EQ(err, 0) << text;
    return o;
}

}  // namespace

TEST(ValueFactory, TypesAndRefusals)
{
    const long types[] = {2, 4, 5, 6, 64, 65, 66, 67, 68, 70, 72, 128, 129, 130, 0xFF02, 0xFF03};
    for (long type : types) {
        Value v = make(type);
        ASSERT_TRUE(v) << type;
        EXPECT_EQ(v->get_type(), type);
        long err = 1;
        Value copy(v->clone(&err));
        ASSERT_TRUE(copy);
        EXPECT_EQ(err, 0);
        // A clone must equal its source for each type, even where the value is still in its
        // initial state.
        EXPECT_TRUE(copy->equals(v.get())) << type;
        void* view = nullptr;
        v->query_interface(PMS_IID_VALUE, &view);
        // The value interface has to come back at the same address as the object itself. The base
        // interface below is only checked for not being null.
        EXPECT_EQ(view, static_cast<void*>(v.get()));
        v->query_interface(PMS_IID_VALUE_BASE, &view);
        EXPECT_NE(view, nullptr);
    }
    long err = 0;
    EXPECT_EQ(pms_create_value(3, &err), nullptr);
    EXPECT_EQ(err, -2);
    // The refusal codes differ: a type that cannot be built from an integer here gives -5, while
    // an unknown type or text that does not parse gives -2.
    EXPECT_EQ(pms_create_value_from_integer(5, 66, &err), nullptr);
    EXPECT_EQ(err, -5);
    EXPECT_EQ(pms_create_value_from_string("1.2.3", 64, &err), nullptr);
    EXPECT_EQ(err, -2);
    EXPECT_EQ(pms_create_value_from_string(nullptr, 2, &err), nullptr);
    EXPECT_EQ(err, -2);
    EXPECT_EQ(pms_create_value_from_string("1..3", 6, &err), nullptr);  // not a valid OID
    EXPECT_EQ(err, -2);
    // The parameter is unsigned, so -5 travels as its wrapped form and must come out as -5 again.
    Value five(pms_create_value_from_integer(static_cast<unsigned long>(-5), 2, &err));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->get_long(nullptr), -5);
}

TEST(ValueText, ParseAndWriteBack)
{
    struct Case {
        long type;
        const char* in;
        long rc;
        const char* out;  // text written back after the parse
    };
    // Types 2, 65, 66 and 67 parse loosely: "abc" is 0 without an error, text after the digits is
    // ignored, and numbers wrap at 2^32, so "4294967295" becomes -1 for type 2. Type 70 and the
    // addresses report -2 but keep what was read up to the fault, as in "12x" giving 12 or "1.2.3"
    // giving 1.2.3.0. Type 72 wants eight groups, does not know "::", and keeps the low 16 bits of
    // a group, so 1FFFF becomes ffff.
    const Case cases[] = {
        {2, "abc", 0, "0"},
        {2, "-5", 0, "-5"},
        {2, "  +42xyz", 0, "42"},
        {2, "4294967295", 0, "-1"},
        {66, "4294967296", 0, "0"},
        {66, "-1", 0, "4294967295"},
        {65, "7", 0, "7"},
        {67, "123456", 0, "123456"},
        {70, "4294967296", 0, "4294967296"},
        {70, "12x", -2, "12"},
        {70, "", 0, "0"},
        {64, "1.2.3.4.5", 0, "1.2.3.4"},
        {64, "1.2.3", -2, "1.2.3.0"},
        {64, "1.2.3.256", -2, "1.2.3.0"},
        {64, " 10. 0.0.1", 0, "10.0.0.1"},
        {0xFF02, "10.0.0.1/161", 0, "10.0.0.1/161"},
        {0xFF02, "10.0.0.1/65536", -2, "10.0.0.1/0"},
        {0xFF02, "10.0.0.1", -2, "10.0.0.1/0"},
        {72, "fe80::1", -2, "0:0:0:0:0:0:0:0"},
        {72, "fe80:0:0:0:0:0:0:1", 0, "fe80:0:0:0:0:0:0:1"},
        {72, "FE80:A:B:C:D:E:F:1FFFF", 0, "fe80:a:b:c:d:e:f:ffff"},
        {0xFF03, "0000000a:0123456789ab/451", 0, "0000000a:0123456789ab/451"},
        {0xFF03, "a:0123456789ab/451", -2, "0a000000:000000000000/0"},
        {0xFF03, "0000000a:0123456789ab/10000", -2, "0000000a:0123456789ab/0"},
        {4, "hello", 0, "hello"},
        {68, "op", 0, "op"},
        {6, "1.3.6", 0, "1.3.6"},
    };
    for (const Case& c : cases) {
        Value v = make(c.type);
        EXPECT_EQ(v->set_text(c.in), c.rc) << c.type << " " << c.in;
        // The text is checked after failed parses too, since part of the input may already have
        // been stored.
        EXPECT_EQ(text_of(v.get()), c.out) << c.type << " " << c.in;
    }
    // Null is refused even by the types that take empty or senseless text without an error.
    for (long type : {2L, 66L, 70L, 64L, 72L, 0xFF02L, 0xFF03L})
        EXPECT_EQ(make(type)->set_text(static_cast<const char*>(nullptr)), -2) << type;
}

TEST(ValueText, IpxTextIsTwentyFiveCharacters)
{
    Value v = make(0xFF03);
    // Four bytes, six bytes and a two-byte port. The text writes the first two parts with all
    // their digits and the port in hex without leading zeros, so 04 51 becomes "451" and the total
    // is 8 + 1 + 12 + 1 + 3 = 25.
    const unsigned char octets[] = {0, 0, 0, 0x0A, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0x04, 0x51};
    ASSERT_EQ(v->set_octets(octets, sizeof octets), 0);
    long err = 1;
    Text t(v->to_text(&err));
    EXPECT_EQ(t->get_length(), 25u);
    EXPECT_STREQ(t->c_str(), "0000000a:0123456789ab/451");
    Value back = make(0xFF03);
    ASSERT_EQ(back->set_text(t->c_str()), 0);
    EXPECT_TRUE(back->equals(v.get()));
    EXPECT_EQ(back->get_port(nullptr), 0x451);
    // Twelve bytes do not fit one number, so the getter answers 0xFFFFFFFF with -5.
    EXPECT_EQ(back->get_unsigned(&err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -5);
}

TEST(ValueNumbers, GettersSettersAndUnsupported)
{
    long err = 0;
    Value ip = make(64);
    ip->set_text("192.168.0.1");
    // The first part of the address is the highest byte: 192 is C0, 168 is A8, then 00 and 01.
    EXPECT_EQ(ip->get_unsigned(&err), 0xC0A80001ul);
    EXPECT_EQ(ip->set_unsigned(0x0A000001), 0);
    EXPECT_EQ(text_of(ip.get()), "10.0.0.1");
    // An address takes exactly four bytes, so three are refused.
    EXPECT_EQ(ip->set_octets(reinterpret_cast<const unsigned char*>("abc"), 3), -2);

    Value udp = make(0xFF02);
    udp->set_text("10.0.0.1/161");
    EXPECT_EQ(udp->get_port(&err), 161);
    EXPECT_EQ(udp->get_unsigned(nullptr), 0x0A000001ul);
    // The pointer starts out non-null to prove that a refused interface id sets it to null.
    void* view = reinterpret_cast<void*>(1);
    udp->query_interface(PMS_IID_CLASS + 64, &view);  // not offered as an IpAddress
    EXPECT_EQ(view, nullptr);
    udp->query_interface(PMS_IID_CLASS + 4, &view);
    EXPECT_NE(view, nullptr);

    Value c64 = make(70);
    // High 1 and low 0 stand for 1 * 2^32 + 0, which is 4294967296. get_unsigned returns the low
    // half alone, hence 0.
    c64->set_high(1);
    c64->set_low(0);
    EXPECT_EQ(text_of(c64.get()), "4294967296");
    EXPECT_EQ(c64->get_unsigned(&err), 0u);
    // Setting a 32-bit number must clear the high half, or the earlier 1 would remain in it.
    c64->set_unsigned(9);
    EXPECT_EQ(c64->get_high(nullptr), 0u);
    EXPECT_EQ(c64->get_low(nullptr), 9u);
    // Type 70 cannot be used as an index, so the answer is -5 even though the target is null.
    EXPECT_EQ(c64->append_index(nullptr, false), -5);

    // Signed and unsigned access do not stand in for each other: type 2 refuses the unsigned calls
    // and type 66 the signed ones, each with -5.
    Value i = make(2);
    EXPECT_EQ(i->get_unsigned(&err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -5);
    EXPECT_EQ(i->set_unsigned(1), -5);
    Value g = make(66);
    EXPECT_EQ(g->get_long(&err), -1);
    EXPECT_EQ(err, -5);
    EXPECT_EQ(g->set_long(1), -5);
    void* gauge_view = nullptr;
    // The temporary value is released at the end of this statement, so the pointer may be checked
    // for null but must not be dereferenced.
    make(65)->query_interface(PMS_IID_CLASS + 66, &gauge_view);  // Counter32 answers the Gauge32 id
    EXPECT_NE(gauge_view, nullptr);
}

TEST(ValueCompare, AssignAndEqualsNeedTheSameType)
{
    Value gauge = make(66), counter = make(65);
    gauge->set_unsigned(5);
    // Answering the Gauge32 interface id does not make a Counter32 assignable from a Gauge32; the
    // types must be the same.
    EXPECT_EQ(counter->assign(gauge.get()), -2);
    EXPECT_EQ(counter->assign(nullptr), -2);
    Value integer(pms_create_value_from_integer(5, 2, nullptr));
    // Both hold 5, but equality needs the same type as well as the same content.
    EXPECT_FALSE(integer->equals(gauge.get()));
    Value other = make(66);
    EXPECT_EQ(other->assign(gauge.get()), 0);
    EXPECT_TRUE(other->equals(gauge.get()));
    EXPECT_FALSE(other->equals(nullptr));
    Value s1 = make(4), s2 = make(4), opaque = make(68);
    s1->set_text("ab");
    s2->set_text("ab");
    opaque->set_text("ab");
    EXPECT_TRUE(s1->equals(s2.get()));
    EXPECT_FALSE(s1->equals(opaque.get()));
    EXPECT_EQ(s2->assign(opaque.get()), -2);
    // These types differ only in their number, so that number must take part in equals and assign.
    Value e128 = make(128), e129 = make(129);
    EXPECT_FALSE(e128->equals(e129.get()));
    EXPECT_EQ(e128->assign(e129.get()), -2);
    EXPECT_EQ(make(128)->assign(e128.get()), 0);
}

TEST(ValueOctets, EmptyAndGrowing)
{
    Value s = make(4);
    long err = 1;
    // Starts at 99 so that the 0 must have been written by the call.
    std::size_t length = 99;
    s->get_octets(&length, &err);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(err, 0);
    Text t(s->to_text(&err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(t->c_str(), nullptr);  // an empty answer has no text at all
    std::string big(300, 'q');
    ASSERT_EQ(s->set_text(big.c_str()), 0);
    Text octets(s->to_octets(&err));
    EXPECT_EQ(octets->get_length(), 300u);
    EXPECT_EQ(s->get_element(299, &err), static_cast<unsigned long>('q'));
    // Positions count from 0, so 300 is one past the last byte. The error is -2 here, where an OID
    // answers -7.
    EXPECT_EQ(s->get_element(300, &err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -2);
    s->clear();
    EXPECT_EQ(s->get_count(), 0u);
    EXPECT_EQ(s->write_octets(nullptr), -2);

    Value null_value = make(5);
    // Type 5 has no text form, yet the caller still gets an empty byte string along with -5, and
    // has to release it.
    Text none(null_value->to_text(&err));
    EXPECT_EQ(err, -5);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->get_length(), 0u);
}

TEST(ValueIndex, OctetStringForms)
{
    Value s = make(4);
    const unsigned char ab[] = {97, 98};
    s->set_octets(ab, 2);
    Oid o = oid("");
    // append_index adds to the OID, whereas write_index further down replaces its content:
    // "2.97.98" becomes "97.98" and not "2.97.98.97.98".
    EXPECT_EQ(s->append_index(o.get(), false), 0);
    EXPECT_STREQ(o->text(), "2.97.98");
    // Two bytes and the length in front of them; the implied form has no length and needs only 2.
    EXPECT_EQ(s->get_index_length(false), 3u);
    EXPECT_EQ(s->write_index(o.get(), true), 0);
    EXPECT_STREQ(o->text(), "97.98");
    EXPECT_EQ(s->get_index_length(true), 2u);

    struct Case {
        const char* source;
        bool implied;
        std::size_t count;
        long rc;
        std::size_t length;
    };
    // "3.97.98" and "4.97.98" hold three sub-identifiers each, the length included. A claimed
    // length of 3 ends in -7, and one of 4 in -401. 300 does not fit a byte and gives -401 too,
    // while an empty source gives -8. In the implied form the count argument limits how much is
    // read.
    const Case cases[] = {
        {"2.97.98", false, PMS_ALL, 0, 2},  {"3.97.98", false, PMS_ALL, -7, 0}, {"4.97.98", false, PMS_ALL, -401, 0},
        {"2.97.300", false, PMS_ALL, -401, 0}, {"97.98.99", true, PMS_ALL, 0, 3}, {"97.98.99", true, 2, 0, 2},
        {"", false, PMS_ALL, -8, 0},
    };
    for (const Case& c : cases) {
        Value v = make(4);
        Oid src = oid(c.source);
        EXPECT_EQ(v->read_index(src.get(), c.implied, c.count), c.rc) << c.source;
        // The length is compared only after a successful read; failed cases state just their code.
        if (c.rc == 0) {
            EXPECT_EQ(v->get_count(), c.length) << c.source;
        }
    }
}

TEST(ValueIndex, AddressAndNumberForms)
{
    struct Case {
        long type;
        const char* text;
        const char* index;
        const char* implied_index;
    };
    // The plain form puts the byte count in front: 4, 6, 12 or 16. Types 0xFF02 and 0xFF03 have
    // one more number ahead of it, 1 or 5, and the implied form drops the count but keeps that
    // number. Ports take two bytes, high byte first: 161 is 0.161, and 0x451 is 4.81. Numbers are
    // a single sub-identifier in both forms, so -1 is written as 4294967295.
    const Case cases[] = {
        {64, "1.2.3.4", "4.1.2.3.4", "1.2.3.4"},
        {0xFF02, "1.2.3.4/161", "1.6.1.2.3.4.0.161", "1.1.2.3.4.0.161"},
        {0xFF03, "0000000a:0123456789ab/451", "5.12.0.0.0.10.1.35.69.103.137.171.4.81",
         "5.0.0.0.10.1.35.69.103.137.171.4.81"},
        {72, "fe80:0:0:0:0:0:0:1", "16.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1", "254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1"},
        {2, "-1", "4294967295", "4294967295"},
        {66, "77", "77", "77"},
    };
    for (const Case& c : cases) {
        Value v = make(c.type);
        ASSERT_EQ(v->set_text(c.text), 0) << c.text;
        Oid o = oid("");
        EXPECT_EQ(v->write_index(o.get(), false), 0);
        EXPECT_STREQ(o->text(), c.index);
        // The announced length must match what write_index really produced, the count and the
        // leading number included.
        EXPECT_EQ(v->get_index_length(false), o->get_count()) << c.text;
        Value back = make(c.type);
        EXPECT_EQ(back->read_index(o.get(), false, PMS_ALL), 0) << c.index;
        EXPECT_TRUE(back->equals(v.get())) << c.index;
        // write_index starts the OID afresh, so the plain form from above does not have to be
        // cleared first.
        EXPECT_EQ(v->write_index(o.get(), true), 0);
        EXPECT_STREQ(o->text(), c.implied_index);
        Value back2 = make(c.type);
        EXPECT_EQ(back2->read_index(o.get(), true, PMS_ALL), 0) << c.implied_index;
        EXPECT_TRUE(back2->equals(v.get())) << c.implied_index;
    }
    struct Bad {
        long type;
        const char* index;
    };
    // Each index breaks one rule: a wrong byte count (5 for 4, 5 for 6, 15 for 16), a byte above
    // 255, or a wrong leading number (2 for 1, 4 for 5).
    const Bad bad[] = {{64, "5.1.2.3.4"}, {64, "4.1.2.3.256"}, {0xFF02, "2.6.1.2.3.4.0.161"},
                       {0xFF02, "1.5.1.2.3.4.0.161"}, {0xFF03, "4.12.0.0.0.0.0.0.0.0.0.0.0.0"},
                       {72, "15.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0"}};
    for (const Bad& b : bad) {
        Value v = make(b.type);
        Oid o = oid(b.index);
        EXPECT_EQ(v->read_index(o.get(), false, PMS_ALL), -401) << b.index;
    }
}

namespace {

// Notes which operation was called and returns a different number from each, so a test can check
// both the dispatch and that accept passes the visitor's result back unchanged.
struct RecordingVisitor final : IPmsValueVisitor {
    std::vector<std::string> calls;
    IPmsOid* oid_seen = nullptr;
    // The comma operator runs the steps from left to right and returns the last operand, here 1.
    long visit_oid(IPmsOid* v) override { return oid_seen = v, calls.push_back("oid"), 1; }
    long visit_octet_string(IPmsValue*) override { return calls.push_back("octets"), 2; }
    long visit_integer(IPmsValue*) override { return calls.push_back("integer"), 3; }
    long visit_null(IPmsValue*) override { return calls.push_back("null"), 4; }
    long visit_counter32(IPmsValue*) override { return calls.push_back("counter32"), 5; }
    long visit_gauge32(IPmsValue*) override { return calls.push_back("gauge32"), 6; }
    long visit_time_ticks(IPmsValue*) override { return calls.push_back("ticks"), 7; }
    long visit_counter64(IPmsValue*) override { return calls.push_back("counter64"), 8; }
    long visit_ip_address(IPmsValue*) override { return calls.push_back("ip"), 9; }
    long visit_ipv6_address(IPmsValue*) override { return calls.push_back("ipv6"), 10; }
    long visit_udp_address(IPmsValue*) override { return calls.push_back("udp"), 11; }
    long visit_ipx_address(IPmsValue*) override { return calls.push_back("ipx"), 12; }
    long visit_exception(IPmsValue*) override { return calls.push_back("exception"), 13; }
};

}  // namespace

TEST(ValueVisitor, EachClassCallsItsOperation)
{
    struct Case {
        long type;
        const char* call;
        long result;
    };
    // Types 4 and 68 share one operation, so a visitor that must tell them apart has to ask the
    // value for its type.
    const Case cases[] = {{6, "oid", 1},        {4, "octets", 2},   {68, "octets", 2},  {2, "integer", 3},
                          {5, "null", 4},       {65, "counter32", 5}, {66, "gauge32", 6}, {67, "ticks", 7},
                          {70, "counter64", 8}, {64, "ip", 9},        {72, "ipv6", 10},   {0xFF02, "udp", 11},
                          {0xFF03, "ipx", 12},  {129, "exception", 13}};
    for (const Case& c : cases) {
        // A new visitor for each case keeps the log to one entry, which makes the size check below
        // meaningful.
        RecordingVisitor visitor;
        Value v = make(c.type);
        EXPECT_EQ(v->accept(&visitor), c.result);
        ASSERT_EQ(visitor.calls.size(), 1u);
        EXPECT_EQ(visitor.calls[0], c.call);
        // An OID reaches its visitor as IPmsOid, and that pointer must be the one get_oid()
        // returns.
        if (c.type == 6) {
            EXPECT_EQ(visitor.oid_seen, v->get_oid());
        }
    }
}
