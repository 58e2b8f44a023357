// PDUs, varbinds, varbind lists and packets: ownership moves, equality, copies and marks.
#include <gtest/gtest.h>

#include <vector>

#include "codec_test_support.h"
#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pms_oid.h"

namespace {

// Pins down how PDUs, varbinds, lists and packets hand objects over, compare and copy. Objects
// given to a successful set or add call belong to the receiver, so the tests do not release them;
// take, pop and remove with an output pointer give them back to the caller, who must. list_of()
// builds lists whose values equal their starting index, and numbers() reads them back, so the
// remaining entries and their order show in one comparison. The result -2 marks a refused argument
// or index.
IPmsOid* oid(const char* text) { return pms_create_oid_from_string(text, nullptr); }

IPmsValue* integer(long n) { return pms_create_value_from_integer(static_cast<unsigned long>(n), PMS_TYPE_INTEGER, nullptr); }

// A list of n varbinds named 1.3.<i> holding INTEGER i.
Owned<IPmsVarBindList> list_of(int n)
{
    Owned<IPmsVarBindList> list(pms_create_varbind_list(nullptr));
    for (int i = 0; i < n; ++i) {
        std::string name = "1.3." + std::to_string(i);
        EXPECT_EQ(list->add_varbind(oid(name.c_str()), integer(i)), 0);
    }
    return list;
}

std::vector<long> numbers(const IPmsVarBindList* list)
{
    std::vector<long> out;
    for (std::size_t i = 0; i < list->get_count(); ++i)
        out.push_back(list->at(i)->get_value()->get_long(nullptr));
    return out;
}

}  // namespace

TEST(Pdu, FreshAndReset)
{
    long err = 1;
    Owned<IPmsPdu> pdu(pms_create_pdu(&err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(pdu->get_type(), -1);
    EXPECT_EQ(pdu->get_request_id(), 0);
    EXPECT_EQ(pdu->get_error_status(), 0);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    pdu->set_request_id(77);
    pdu->set_type(PMS_PDU_GET);
    pdu->add_varbind(oid("1.3"), nullptr);
    pdu->reset();
    // reset() does not restore the fresh state: the error status becomes -1 instead of 0, and the
    // request ID is kept.
    EXPECT_EQ(pdu->get_error_status(), -1);
    EXPECT_EQ(pdu->get_request_id(), 77);
    EXPECT_EQ(pdu->get_type(), -1);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
}

TEST(Pdu, AddVarbindMakesListAndNullValue)
{
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    // The first varbind creates the list, and the missing value is replaced by one of type NULL.
    EXPECT_EQ(pdu->add_varbind(oid("1.3.6.1.2.1.1.5.0"), nullptr), 0);
    ASSERT_NE(pdu->get_varbind_list(), nullptr);
    EXPECT_EQ(pdu->get_varbind_list()->at(0)->get_value()->get_type(), PMS_TYPE_NULL);
    EXPECT_EQ(pdu->add_varbind(static_cast<IPmsOid*>(nullptr), nullptr), -2);
    // Inserts at the front, so 1.1 takes index 0 from the OID added before.
    EXPECT_EQ(pdu->insert_varbind(oid("1.1"), integer(3)), 0);
    EXPECT_STREQ(pdu->get_varbind_list()->at(0)->get_oid()->text(), "1.1");
}

TEST(Pdu, TakeFirstVarbind)
{
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    pdu->add_varbind(oid("1.3"), integer(9));
    IPmsValue* value = nullptr;
    pdu->take_first_varbind(nullptr, &value);  // the OID is released
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->get_long(nullptr), 9);
    value->release();
    // Taking the last varbind leaves an empty list, not a null one.
    EXPECT_EQ(pdu->get_varbind_list()->get_count(), 0u);
    // The address 1 is a marker that is never dereferenced; finding it unchanged shows that an
    // empty list leaves both outputs untouched.
    IPmsOid* o = reinterpret_cast<IPmsOid*>(1);
    IPmsValue* v = reinterpret_cast<IPmsValue*>(1);
    pdu->take_first_varbind(&o, &v);
    EXPECT_EQ(o, reinterpret_cast<IPmsOid*>(1));
    EXPECT_EQ(v, reinterpret_cast<IPmsValue*>(1));
}

TEST(Pdu, TimeStampAndEnterpriseTypes)
{
    Owned<IPmsPdu> pdu(pms_create_pdu(nullptr));
    IPmsValue* counter = pms_create_value(PMS_TYPE_COUNTER32, nullptr);
    // A Counter32 is refused as time stamp and stays with the caller, who must release it.
    EXPECT_EQ(pdu->set_time_stamp(counter), -2);
    counter->release();
    EXPECT_EQ(pdu->set_time_stamp(pms_create_value(PMS_TYPE_TIME_TICKS, nullptr)), 0);
    IPmsOid* enterprise = oid("1.3.6.1.4.1.9");
    EXPECT_EQ(pdu->set_enterprise(enterprise), 0);
    EXPECT_EQ(pdu->get_enterprise(), enterprise);
    // The refused null leaves the earlier enterprise in place, as the take below shows.
    EXPECT_EQ(pdu->set_enterprise(nullptr), -2);
    Owned<IPmsOid> taken(pdu->take_enterprise());
    EXPECT_EQ(taken.get(), enterprise);
    EXPECT_EQ(pdu->get_enterprise(), nullptr);
}

TEST(Pdu, Equality)
{
    auto trap = [](long id) {
        IPmsPdu* p = pms_create_pdu(nullptr);
        p->set_type(PMS_PDU_TRAP);
        p->set_request_id(id);
        IPmsValue* stamp = pms_create_value(PMS_TYPE_TIME_TICKS, nullptr);
        stamp->set_unsigned(5);
        p->set_time_stamp(stamp);
        p->set_enterprise(pms_create_oid_from_string("1.3.6.1.4.1.1.0.3", nullptr));
        return Owned<IPmsPdu>(p);
    };
    // Traps with request IDs 1 and 2 are equal: the ID does not count for this type, while for the
    // GET PDUs below it does.
    EXPECT_TRUE(trap(1)->equals(trap(2).get()));
    auto get = [](long id) {
        IPmsPdu* p = pms_create_pdu(nullptr);
        p->set_type(PMS_PDU_GET);
        p->set_request_id(id);
        p->add_varbind(pms_create_oid_from_string("1.3", nullptr), nullptr);
        return Owned<IPmsPdu>(p);
    };
    EXPECT_FALSE(get(1)->equals(get(2).get()));
    EXPECT_TRUE(get(1)->equals(get(1).get()));
    Owned<IPmsPdu> unset(pms_create_pdu(nullptr));
    EXPECT_FALSE(unset->equals(unset.get()));
    Owned<IPmsPdu> no_list(pms_create_pdu(nullptr));
    no_list->set_type(PMS_PDU_GET);
    no_list->set_request_id(1);
    // Tried both ways round, since a missing list on either side must give false.
    EXPECT_FALSE(get(1)->equals(no_list.get()));
    EXPECT_FALSE(no_list->equals(get(1).get()));
    Owned<IPmsPdu> copy(get(4)->clone(nullptr));
    EXPECT_TRUE(copy->equals(get(4).get()));
    Owned<IPmsPdu> trap_copy(trap(3)->clone(nullptr));
    EXPECT_TRUE(trap_copy->equals(trap(3).get()));
    // Trap equality ignores the ID, so the copy's ID needs its own check.
    EXPECT_EQ(trap_copy->get_request_id(), 3);
}

TEST(VarBindList, CopyRangeSplitRemove)
{
    auto list = list_of(5);
    long err = 0;
    // Valid start indexes are 0 to 4 here; a start equal to the count is refused with a null
    // result.
    EXPECT_EQ(list->copy_range(5, 1, &err), nullptr);
    EXPECT_EQ(err, -2);
    // A count beyond the end is cut short: 10 from index 3 gives the two entries left. The source
    // keeps its five.
    Owned<IPmsVarBindList> tail(list->copy_range(3, 10, &err));
    ASSERT_TRUE(tail);
    EXPECT_EQ(numbers(tail.get()), (std::vector<long>{3, 4}));
    EXPECT_EQ(list->get_count(), 5u);

    auto three = list_of(3);
    Owned<IPmsVarBindList> front(three->split_front(2, &err));
    EXPECT_EQ(numbers(front.get()), (std::vector<long>{0, 1}));
    EXPECT_EQ(numbers(three.get()), (std::vector<long>{2}));

    auto again = list_of(3);
    EXPECT_EQ(again->remove(3, nullptr), -2);
    IPmsVarBind* out = nullptr;
    // With an output pointer the removed varbind goes to the caller; the null used below drops it.
    // The list goes from {0, 1, 2} to {0, 2} to {2}.
    EXPECT_EQ(again->remove(1, &out), 0);
    EXPECT_EQ(out->get_value()->get_long(nullptr), 1);
    out->release();
    EXPECT_EQ(again->remove(0, nullptr), 0);
    EXPECT_EQ(numbers(again.get()), (std::vector<long>{2}));
    Owned<IPmsVarBind> popped(again->pop_first_varbind());
    EXPECT_EQ(again->pop_first_varbind(), nullptr);
    EXPECT_EQ(again->at(0), nullptr);
}

TEST(VarBindList, MarkStatus)
{
    struct Case {
        long status;
        std::size_t position;
        std::vector<long> statuses;
    };
    // Positions count from 1: status 5 at position 3 lands on index 2, and the other entries get
    // 100. Position 0 and position 4 of 3 match no entry, so all get 100.
    const Case cases[] = {{2, 1, {2, 100, 100}}, {5, 3, {100, 100, 5}}, {2, 0, {100, 100, 100}}, {2, 4, {100, 100, 100}}};
    for (const Case& c : cases) {
        auto list = list_of(3);
        EXPECT_EQ(list->mark_status(c.status, c.position), 3u);
        std::vector<long> got;
        for (std::size_t i = 0; i < 3; ++i)
            got.push_back(list->at(i)->get_status());
        EXPECT_EQ(got, c.statuses) << c.position;
    }
    auto list = list_of(2);
    list->set_status_all(7);
    Owned<IPmsVarBindList> copy(list->clone(nullptr));
    EXPECT_EQ(copy->at(0)->get_status(), 0);  // clones start at 0
    // Status takes part in equality: 0 against 7 differs though names and values agree.
    EXPECT_FALSE(copy->equals(list.get()));
    list->set_status_all(0);
    EXPECT_TRUE(copy->equals(list.get()));
    Owned<IPmsVarBindList> empty(pms_create_varbind_list(nullptr)), empty2(pms_create_varbind_list(nullptr));
    EXPECT_TRUE(empty->equals(empty2.get()));
    Owned<IPmsVarBindList> empty_copy(empty->clone(nullptr));
    EXPECT_EQ(empty_copy->get_count(), 0u);
}

TEST(VarBind, SetTakeAndEquals)
{
    Owned<IPmsVarBind> a(pms_create_varbind(nullptr)), b(pms_create_varbind(nullptr));
    EXPECT_TRUE(a->equals(b.get()));
    EXPECT_FALSE(a->equals(nullptr));
    a->set(oid("1.3"), integer(1));
    b->set2(oid("1.3"), integer(1));
    EXPECT_TRUE(a->equals(b.get()));
    b->set_status(3);
    EXPECT_FALSE(a->equals(b.get()));
    Owned<IPmsVarBind> c(b->clone(nullptr));
    EXPECT_EQ(c->get_status(), 0);
    // The clone dropped b's status 3 and so matches a, whose status was never set.
    EXPECT_TRUE(c->equals(a.get()));
    IPmsOid* o = nullptr;
    // A null output does not keep the value in place: the varbind loses both parts.
    a->take(&o, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->text(), "1.3");
    o->release();
    EXPECT_EQ(a->get_oid(), nullptr);
    EXPECT_EQ(a->get_value(), nullptr);
}

TEST(PacketAndLists, OwnershipAndClone)
{
    Owned<IPmsSnmpPacket> empty(pms_create_snmp_packet(nullptr)), empty2(pms_create_snmp_packet(nullptr));
    EXPECT_TRUE(empty->equals(empty2.get()));
    Owned<IPmsSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    pdu->set_type(PMS_PDU_GET);
    packet->set_pdu(pdu);
    long err = 1;
    Owned<IPmsSnmpPacket> copy(packet->clone(&err));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(copy->get_target(), nullptr);
    // The copy must own a PDU of its own, or both packets would release the same one.
    EXPECT_NE(copy->get_pdu(), pdu);
    EXPECT_TRUE(copy->equals(packet.get()));
    CPmsCommunityTarget* target = pms_create_community_target(nullptr);
    packet->set_target(target);
    EXPECT_FALSE(copy->equals(packet.get()));
    Owned<IPmsSnmpTarget> taken(packet->take_target());
    EXPECT_EQ(taken.get(), target);
    EXPECT_EQ(packet->get_target(), nullptr);

    // Releasing a PDU list releases every PDU in it.
    IPmcPtrList<IPmsPdu>* pdus = pms_create_pdu_list(&err);
    ASSERT_NE(pdus, nullptr);
    for (int i = 0; i < 3; ++i)
        pdus->add_tail(pms_create_pdu(nullptr));
    pdus->release();  // leak-checked under the sanitizer build
    IPmsSnmpPacketList* packets = pms_create_snmp_packet_list(nullptr);
    // This is unique_ptr's release(), which gives up the pointer without freeing it, so the list
    // becomes the sole owner.
    packets->add_tail(packet.release());
    packets->release();
}
