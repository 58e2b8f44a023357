// SNMP targets: defaults, the factories, assign across forms, equality, interfaces.
#include <gtest/gtest.h>

#include <string>

#include "codec_test_support.h"
#include "snmp/codec/pms_snmp_target.h"

// Pins down the behaviour of the SNMP target objects as callers see it through the factories. The
// tests build plain, community and USM targets, drive their setters and getters, then check how
// assign, clone, equals and query_interface treat the part common to the forms and the part
// special to one. Each test makes its own targets, so no state passes between them. Result codes
// are compared as plain numbers: 0 for success, -2 for a refused argument.
TEST(Target, FactoriesAndDefaults)
{
    long err = 0;
    EXPECT_EQ(pms_create_target(1, &err), nullptr);
    EXPECT_EQ(err, -2);
    // err still holds -2 from the refused call, so the 0 expected below shows that a successful
    // call writes the code as well.
    Owned<IPmsSnmpTarget> target(pms_create_target(0, &err));
    ASSERT_TRUE(target);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(target->get_kind(), 0);
    EXPECT_EQ(target->get_version(), -1);
    EXPECT_EQ(target->get_timeout(), -1);
    EXPECT_EQ(target->get_retries(), 0);
    EXPECT_EQ(target->get_max_size(), 0u);
    EXPECT_EQ(target->get_address(), nullptr);
    EXPECT_EQ(target->get_local_port(), 0);
    // The USM factory must accept a null error pointer.
    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    EXPECT_EQ(usm->get_kind(), 1);
    EXPECT_STREQ(usm->get_security_name(), "");
    EXPECT_EQ(usm->get_engine_id()->get_length(), 0u);
}

TEST(Target, CommunityAndAddress)
{
    Owned<CPmsCommunityTarget> a(pms_create_community_target(nullptr)), b(pms_create_community_target(nullptr));
    EXPECT_EQ(a->set_community("public"), 0);
    EXPECT_STREQ(a->get_community(), "public");
    // Null is a valid argument that removes the community; the getter then returns null, not an
    // empty string.
    EXPECT_EQ(a->set_community(nullptr), 0);
    EXPECT_EQ(a->get_community(), nullptr);
    a->set_community("public");
    a->clear();
    EXPECT_EQ(a->get_community(), nullptr);

    a->set_community("public");
    b->set_community("public");
    TestAddress* first = new TestAddress("10.0.0.1");
    TestAddress* second = new TestAddress("10.0.0.2");
    EXPECT_EQ(a->set_address(first), 0);
    EXPECT_EQ(b->set_address(second), 0);
    // The target keeps its own copy, which is why the test still has to release both of its
    // address objects.
    EXPECT_NE(a->get_address(), first);  // a copy
    first->release();
    second->release();
    EXPECT_TRUE(a->equals(b.get()));  // addresses are not compared
    b->set_community("private");
    EXPECT_FALSE(a->equals(b.get()));
    EXPECT_EQ(a->set_address(nullptr), 0);
    EXPECT_EQ(a->get_address(), nullptr);
}

TEST(Target, SecurityNameLimit)
{
    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    // 32 characters is the longest name accepted and 33 the shortest refused. The two strings use
    // different letters, so a refused call that overwrote even part of the stored name would show
    // in the comparison below.
    std::string name32(32, 'n'), name33(33, 'm');
    EXPECT_EQ(usm->set_security_name(name32.c_str()), 0);
    EXPECT_EQ(usm->set_security_name(name33.c_str()), -2);
    EXPECT_EQ(std::string(usm->get_security_name()), name32);
    // Unlike a null community, a null security name reads back as an empty string.
    EXPECT_EQ(usm->set_security_name(nullptr), 0);
    EXPECT_STREQ(usm->get_security_name(), "");
    const unsigned char engine[] = {0x80, 0, 0x1f, 0x88};
    usm->set_engine_id(engine, 4);
    // The pointer is kept to show that a later set_engine_id changes the same byte string in
    // place; length 0 empties it without replacing the object.
    CPmcByteString* held = usm->get_engine_id();
    EXPECT_EQ(held->get_length(), 4u);
    usm->set_engine_id(engine, 0);
    EXPECT_EQ(usm->get_engine_id(), held);
    EXPECT_EQ(held->get_length(), 0u);
}

TEST(Target, AssignAcrossFormsCopiesCommonPartFirst)
{
    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    usm->set_version(2);
    usm->set_timeout(1500);
    usm->set_retries(3);
    usm->set_max_size(1400);
    usm->set_local_port(5000);
    TestAddress* address = new TestAddress("10.1.1.1");
    usm->set_address(address);
    address->release();
    Owned<CPmsCommunityTarget> community(pms_create_community_target(nullptr));
    community->set_community("keep");
    // The -2 reports that the forms differ, yet the common fields have been copied by then. A
    // caller must not take this code to mean that the target is unchanged.
    EXPECT_EQ(community->assign(usm.get()), -2);
    EXPECT_EQ(community->get_version(), 2);
    EXPECT_EQ(community->get_timeout(), 1500);
    EXPECT_EQ(community->get_retries(), 3);
    EXPECT_EQ(community->get_max_size(), 1400u);
    EXPECT_EQ(community->get_local_port(), 5000);
    ASSERT_NE(community->get_address(), nullptr);
    // The community belongs to the special part, so the failed assign leaves it alone.
    EXPECT_STREQ(community->get_community(), "keep");
    EXPECT_EQ(community->assign(nullptr), -2);
    // The common fields checked above already match, yet targets of different forms must compare
    // unequal, whichever side is asked.
    EXPECT_FALSE(community->equals(usm.get()));
    EXPECT_FALSE(usm->equals(community.get()));
}

TEST(Target, UsmCloneAndEquality)
{
    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    usm->set_security_name("admin");
    usm->set_security_level(2);
    usm->set_auth_protocol(2);
    usm->set_priv_protocol(2);
    usm->set_auth_pass_phrase("authpass1");
    usm->set_priv_pass_phrase("privpass1");
    usm->set_context_name("ctx");
    // Starts at a value other than 0, so the check after clone proves that the code was written.
    long err = 1;
    Owned<IPmsSnmpTarget> copy(usm->clone(&err));
    ASSERT_TRUE(copy);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(copy->equals(usm.get()));
    void* view = nullptr;
    copy->query_interface(5, &view);
    ASSERT_NE(view, nullptr);
    // The view names the same object as copy, so a change made through usm_copy shows up in
    // copy->equals.
    auto* usm_copy = static_cast<CPmsUsmTarget*>(view);
    EXPECT_STREQ(usm_copy->get_auth_pass_phrase(), "authpass1");
    usm_copy->set_priv_pass_phrase("other");
    EXPECT_FALSE(copy->equals(usm.get()));
    // The engine id is not compared.
    const unsigned char engine[] = {1, 2};
    // Restores the phrase first, so that the engine id is the one difference left when equality is
    // checked again.
    usm_copy->set_priv_pass_phrase("privpass1");
    usm_copy->set_engine_id(engine, 2);
    EXPECT_TRUE(copy->equals(usm.get()));
}

TEST(Target, QueryInterfaceKinds)
{
    Owned<CPmsCommunityTarget> community(pms_create_community_target(nullptr));
    Owned<CPmsUsmTarget> usm(pms_create_usm_target(nullptr));
    struct Case {
        long kind;
        bool community_answers;
        bool usm_answers;
    };
    // Kinds 0 and 1 are answered by both forms, 2 and 3 by the community form, 4 and 5 by the USM
    // form, and 6 by neither.
    const Case cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {3, true, false},
                          {4, false, true}, {5, false, true}, {6, false, false}};
    for (const Case& c : cases) {
        // The non-null start value makes the test fail if an unsupported kind leaves the output
        // untouched instead of setting it to null.
        void* view = reinterpret_cast<void*>(1);
        community->query_interface(c.kind, &view);
        EXPECT_EQ(view != nullptr, c.community_answers) << c.kind;
        view = reinterpret_cast<void*>(1);
        usm->query_interface(c.kind, &view);
        EXPECT_EQ(view != nullptr, c.usm_answers) << c.kind;
    }
    // A null output pointer must be tolerated; there is nothing to compare, so returning at all is
    // the check.
    community->query_interface(0, nullptr);
}
