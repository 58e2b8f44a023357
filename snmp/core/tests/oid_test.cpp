// Object identifiers: validity, comparison, prefix removal, erasing, taking index values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pms_oid.h"

namespace {

// Deleter for unique_ptr that calls release() where the default deleter would use delete, so an
// object is handed back through its own method. The templated call operator lets this one type
// serve the OID, value and byte string aliases below.
struct Releaser {
    template <class T>
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};
using Oid = std::unique_ptr<IPmsOid, Releaser>;
using Value = std::unique_ptr<IPmsValue, Releaser>;
using Text = std::unique_ptr<CPmcByteString, Releaser>;

// err starts at 1, so the check against 0 also proves that the factory wrote it. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; after a
// failure the caller may therefore get an empty pointer.
Oid oid(const char* text)
{
    long err = 1;
    Oid o(pms_create_oid_from_string(text, &err));
    EXPECT_EQ(err, 0) << text;
    return o;
}

}  // namespace

TEST(Oid, Validity)
{
    for (const char* good : {"1.3.6.1", "0", "0.0", "1.3.6.1.4294967296", "10.20"})
        EXPECT_TRUE(oid(good)) << good;
    // One broken rule at a time: an empty part, a dot at the end or the start, a leading zero (in
    // the first part and in a later one), a letter, a sign, a blank. err starts at 0 here so that
    // -2 has to come from the factory.
    for (const char* bad : {"1.3..6", "1.3.6.", ".1.3", "01.3", "1.3.a", "1.3.-6", " 1.3", "1.03"}) {
        long err = 0;
        EXPECT_EQ(pms_create_oid_from_string(bad, &err), nullptr) << bad;
        EXPECT_EQ(err, -2) << bad;
    }
    Oid empty = oid("");
    EXPECT_EQ(empty->get_count(), 0u);
    // Null text is accepted like empty text: the helper expects err 0 and the result reads back as
    // "".
    Oid from_null = oid(nullptr);
    EXPECT_STREQ(from_null->text(), "");
    // 4294967296 is 2^32, one more than a 32-bit sub-identifier holds, so the fifth element reads
    // as 0 although the text counts as valid.
    Oid wrap = oid("1.3.6.1.4294967296");
    EXPECT_EQ(wrap->get_element(4, nullptr), 0u);
    // set_text takes any text; is_valid tells.
    wrap->set_text("1..2");
    EXPECT_FALSE(wrap->is_valid());
}

TEST(Oid, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        long relation;
    };
    // Relation codes: 0 equal, 1 a is a prefix of b, 2 b is a prefix of a, 3 a sorts first, 4 b
    // sorts first. Order goes by characters and not by number, so "...10" sorts before "...9". A
    // prefix must end at a dot: "1.3.6.1.3" against "1.3.6.1.34" gives 3, not 1. Empty text is not
    // treated as a prefix; it just sorts first.
    const Case cases[] = {
        {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1", 2}, {"1.3.6.1.2.1", "1.3.6.1.2.1.1.2.0", 1},
        {"1.3.6.1", "1.3.6.1", 0},                {"1.3.6.1.2.1.10", "1.3.6.1.2.1.9", 3},
        {"1.3.6.1.34", "1.3.6.1.3", 4},           {"1.3.6.1.3", "1.3.6.1.34", 3},
        {"", "1.3", 3},                           {"1.3", "", 4},
    };
    for (const Case& c : cases) {
        Oid a = oid(c.a), b = oid(c.b);
        long err = 1;
        EXPECT_EQ(a->compare(c.b, &err), c.relation) << c.a << " vs " << c.b;
        EXPECT_EQ(err, 0);
        // The overload that takes an object must agree with the one that takes text, and the error
        // pointer may be null.
        EXPECT_EQ(a->compare(b.get(), nullptr), c.relation);
    }
    long err = 0;
    // The cast picks the text overload, since a bare nullptr would fit both. The answer is -1
    // because 0 to 4 are all real relations.
    EXPECT_EQ(oid("1")->compare(static_cast<const char*>(nullptr), &err), -1);
    EXPECT_EQ(err, -2);
}

TEST(Oid, RemovePrefix)
{
    const char* column = "1.3.6.1.2.1.25.3.2.1.3";
    Oid o = oid("1.3.6.1.2.1.25.3.2.1.3.1");
    // The dot after the prefix goes too, which leaves "1" and not ".1".
    EXPECT_EQ(o->remove_prefix(column), 0);
    EXPECT_STREQ(o->text(), "1");
    EXPECT_EQ(o->get_count(), 1u);
    Oid other = oid("1.3.6.1.2.1.25.3.2.1.4.1");
    // The eleventh sub-identifier is 4 where the prefix has 3, so the call fails with -2 and must
    // leave the text as it was.
    EXPECT_EQ(other->remove_prefix(column), -2);
    EXPECT_STREQ(other->text(), "1.3.6.1.2.1.25.3.2.1.4.1");
    Oid same = oid(column);
    Oid prefix = oid(column);
    // Removing an equal OID succeeds and leaves an empty one.
    EXPECT_EQ(same->remove_prefix(prefix.get()), 0);
    EXPECT_STREQ(same->text(), "");
    EXPECT_EQ(same->remove_prefix(static_cast<const char*>(nullptr)), -2);
}

TEST(Oid, Erase)
{
    struct Case {
        const char* text;
        std::size_t start, count;
        long rc;
        const char* left;
    };
    // start must be below the element count, so 5 on five elements, or 0 on an empty OID, gives -2
    // and changes nothing. count is cut to what is left: start 3 with count 9 removes only "1.2".
    // A count of 0 at a valid start succeeds without a change.
    const Case cases[] = {
        {"1.3.6.1.2", 1, 2, 0, "1.1.2"}, {"1.3.6.1.2", 0, PMS_ALL, 0, ""}, {"1.3.6.1.2", 5, 1, -2, "1.3.6.1.2"},
        {"1.3.6.1.2", 0, 2, 0, "6.1.2"}, {"1.3.6.1.2", 3, 9, 0, "1.3.6"}, {"1.3.6.1.2", 2, 0, 0, "1.3.6.1.2"},
        {"", 0, 1, -2, ""},
    };
    for (const Case& c : cases) {
        Oid o = oid(c.text);
        EXPECT_EQ(o->erase(c.start, c.count), c.rc) << c.text << " " << c.start;
        EXPECT_STREQ(o->text(), c.left);
        // The left-over text is parsed anew to get a count that does not depend on the erase.
        Oid fresh = oid(c.left);
        EXPECT_EQ(o->get_count(), fresh->get_count()) << c.left;  // cached count stays exact
    }
}

TEST(Oid, TakeFront)
{
    struct Case {
        std::size_t count;
        const char* front;
        const char* left;
    };
    // Asking for more than there is takes everything: 5 of four elements gives the whole OID and
    // no error. A count of 0 gives an empty front and leaves the source alone.
    const Case cases[] = {{2, "1.3", "6.1"}, {4, "1.3.6.1", ""}, {5, "1.3.6.1", ""}, {0, "", "1.3.6.1"}};
    for (const Case& c : cases) {
        Oid o = oid("1.3.6.1");
        long err = 1;
        Oid front(o->take_front(c.count, &err));
        ASSERT_TRUE(front);
        EXPECT_EQ(err, 0);
        EXPECT_STREQ(front->text(), c.front);
        EXPECT_STREQ(o->text(), c.left);
        // take_front has already shortened the first OID, so the text variant needs a new one.
        Oid o2 = oid("1.3.6.1");
        Text t(o2->take_front_text(c.count, &err));
        // The result may have a null c_str() when nothing was taken, and std::string must not be
        // built from null.
        EXPECT_EQ(std::string(t->c_str() ? t->c_str() : ""), c.front);
        EXPECT_STREQ(o2->text(), c.left);
    }
    Oid o = oid("7.8");
    long err = 1;
    EXPECT_EQ(o->take_sub_id(&err), 7u);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(o->take_sub_id(&err), 8u);
    // 0xFFFFFFFF is also a legal sub-identifier, so only err = -8 tells that the OID had run
    // empty.
    EXPECT_EQ(o->take_sub_id(&err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -8);
}

TEST(Oid, TakeValue)
{
    long err = 1;
    Oid o = oid("5.7");
    // The arguments are the type, the error, whether the length is implied, and how many
    // sub-identifiers to use. An integer uses one, so "5.7" gives 5 and leaves "7".
    Value v(o->take_value(2, &err, false, PMS_ALL));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->get_long(nullptr), 5);
    EXPECT_STREQ(o->text(), "7");

    Oid s = oid("3.97.98.99.1");
    // Without implied, the first sub-identifier is the length: 3, then 97, 98, 99 as bytes, which
    // leaves "1" in the source.
    Value octets(s->take_value(4, &err, false, PMS_ALL));
    ASSERT_TRUE(octets);
    std::size_t length = 0;
    const unsigned char* bytes = octets->get_octets(&length, nullptr);
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "abc");
    EXPECT_STREQ(s->text(), "1");

    Oid bad = oid("4.97.98");
    // The length says 4 but only two bytes follow. The failed read must not use up any of the
    // source, as the text check below shows.
    EXPECT_EQ(bad->take_value(4, &err, false, PMS_ALL), nullptr);
    EXPECT_EQ(err, -401);
    EXPECT_STREQ(bad->text(), "4.97.98");

    Oid implied = oid("97.98.99");
    // With implied there is no length in front, so the count argument sets the end: two bytes are
    // taken and "99" stays.
    Value two(implied->take_value(4, &err, true, 2));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->get_count(), 2u);
    EXPECT_STREQ(implied->text(), "99");

    Oid ip = oid("192.168.0.1.9");
    // An address has a fixed size, so even PMS_ALL takes only four sub-identifiers and leaves the
    // 9.
    Value address(ip->take_value(64, &err, true, PMS_ALL));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->get_unsigned(nullptr), 0xC0A80001ul);
    EXPECT_STREQ(ip->text(), "9");

    Oid peek = oid("2.1.3");
    // get_value reads as take_value does but leaves the source whole: 2 is the count, and 1.3 the
    // nested OID.
    Value nested(peek->get_value(6, &err, false));
    ASSERT_TRUE(nested);
    EXPECT_STREQ(nested->get_oid()->text(), "1.3");
    EXPECT_STREQ(peek->text(), "2.1.3");
}

TEST(Oid, ValueSide)
{
    long err = 1;
    Oid o = oid("");
    // An empty OID answers -8 for a position, whereas one with elements answers -7 for a position
    // past its end, as the next block shows.
    EXPECT_EQ(o->get_element(0, &err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -8);
    EXPECT_EQ(o->set_unsigned(7), 0);
    EXPECT_EQ(o->get_unsigned(&err), 7u);
    EXPECT_EQ(o->get_count(), 1u);
    Oid four = oid("1.2.3.4");
    EXPECT_EQ(four->get_element(4, &err), 0xFFFFFFFFul);
    EXPECT_EQ(err, -7);
    EXPECT_EQ(four->get_element(3, &err), 4u);

    Oid a = oid("1.3");
    EXPECT_EQ(a->append_sub_id(4294967295ul), 0);
    EXPECT_STREQ(a->text(), "1.3.4294967295");
    EXPECT_EQ(a->get_count(), 3u);

    Oid b = oid("1.3");
    Value ab(pms_create_value(4, nullptr));
    const unsigned char bytes[] = {97, 98};
    ab->set_octets(bytes, 2);
    // Not implied, so the length goes in before the two bytes: "2.97.98" turns two sub-identifiers
    // into five.
    EXPECT_EQ(b->append_value(ab.get(), false), 0);
    EXPECT_STREQ(b->text(), "1.3.2.97.98");
    EXPECT_EQ(b->get_count(), 5u);
    EXPECT_EQ(b->append_value_text("10.0.0.1", 64, true), 0);
    EXPECT_STREQ(b->text(), "1.3.2.97.98.10.0.0.1");
    // Type 3 is refused with -2 and nothing is appended; the count of 10 further down is 5, plus 4
    // for the address, plus 1 for "0".
    EXPECT_EQ(b->append_value_text("x", 3, true), -2);
    EXPECT_EQ(b->append_text("0"), 0);
    EXPECT_EQ(b->get_count(), 10u);
    // The source grows while it is being read, so the append has to stop at the ten elements it
    // began with.
    EXPECT_EQ(b->append_oid(b.get()), 0);  // itself
    EXPECT_EQ(b->get_count(), 20u);

    Oid c = oid("1.3.6.1"), d = oid("1.3.6.1");
    d->set_text("1.3.6.01");
    EXPECT_FALSE(c->equals(d.get()));
    Value counter(pms_create_value(65, nullptr));
    EXPECT_EQ(c->assign(counter.get()), -2);
    EXPECT_EQ(d->assign(c.get()), 0);
    EXPECT_TRUE(c->equals(d.get()));
    std::size_t length = 0;
    // The length pointer is required here; without it the call returns null and -2.
    EXPECT_EQ(c->get_octets(nullptr, &err), nullptr);
    EXPECT_EQ(err, -2);
    // The octets of an OID are the characters of its text, with a terminating zero that this
    // string comparison relies on.
    EXPECT_STREQ(reinterpret_cast<const char*>(c->get_octets(&length, &err)), "1.3.6.1");

    // An OID as an index: its count first unless implied.
    Oid index = oid("");
    EXPECT_EQ(c->write_index(index.get(), false), 0);
    EXPECT_STREQ(index->text(), "4.1.3.6.1");
    Oid back = oid("");
    EXPECT_EQ(back->read_index(index.get(), false, PMS_ALL), 0);
    EXPECT_STREQ(back->text(), "1.3.6.1");
    // The count says 5 but only two sub-identifiers follow.
    Oid short_index = oid("5.1.3");
    EXPECT_EQ(back->read_index(short_index.get(), false, PMS_ALL), -401);
    void* view = nullptr;
    c->query_interface(6, &view);
    EXPECT_EQ(view, static_cast<void*>(c.get()));
}

// The codec reads and writes sub-identifiers; the text is made from them when asked for, and a
// text that is not their plain form comes back exactly as it was given.
TEST(Oid, SubIdentifiersAndText)
{
    struct Case {
        const char* text;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {"1.3.6.1.2.1.1.5.0", {1, 3, 6, 1, 2, 1, 1, 5, 0}},
        {"", {}},
        {"1.3.6.1.4294967295", {1, 3, 6, 1, 4294967295u}},
        {"1.3.6.1.4294967296", {1, 3, 6, 1, 0}},  // read modulo 2^32, text kept
        {"1.3.6.01", {1, 3, 6, 1}},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        Oid o(pms_create_oid(nullptr));
        ASSERT_EQ(o->set_text(c.text), 0);
        std::size_t count = 99;
        const std::uint32_t* ids = o->sub_ids(&count);
        ASSERT_EQ(count, c.ids.size()) << c.text;
        EXPECT_TRUE(std::equal(c.ids.begin(), c.ids.end(), ids)) << c.text;
        // Reading the numbers first must not make the text be rebuilt from them, or "4294967296"
        // would come back as "0".
        EXPECT_STREQ(o->text(), c.text);
        EXPECT_EQ(o->get_count(), c.ids.size()) << c.text;
    }
    Oid made(pms_create_oid(nullptr));
    const std::uint32_t ids[] = {1, 3, 6, 1, 4, 1, 64781, 8, 59, 6, 1, 1, 4, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(made->set_sub_ids(ids, 20), 0);
    EXPECT_STREQ(made->text(), "1.3.6.1.4.1.64781.8.59.6.1.1.4.1.2.3.4.5.6.7");
    // Changes after the text was made show in the next text.
    EXPECT_EQ(made->erase(0, 9), 0);
    // The first nine of twenty sub-identifiers are gone, so eleven remain, and the text made
    // before the erase must not be returned.
    EXPECT_STREQ(made->text(), "6.1.1.4.1.2.3.4.5.6.7");
    EXPECT_EQ(made->append_text("8.9"), 0);
    EXPECT_STREQ(made->text(), "6.1.1.4.1.2.3.4.5.6.7.8.9");
    EXPECT_EQ(made->get_count(), 13u);
    // Appending text that is no plain form keeps the whole text as given.
    EXPECT_EQ(made->append_text("010"), 0);
    EXPECT_STREQ(made->text(), "6.1.1.4.1.2.3.4.5.6.7.8.9.010");
    EXPECT_EQ(made->get_count(), 14u);
    // "010" is read as decimal 10, not as octal 8.
    EXPECT_EQ(made->get_element(13, nullptr), 10u);
    Oid copy(made->clone_oid(nullptr));
    // equals looks at the kept text, so the clone must carry "010" over and not only the numbers.
    EXPECT_TRUE(copy->equals(made.get()));
    EXPECT_STREQ(copy->text(), made->text());
}
