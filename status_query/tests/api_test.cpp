// The PSW interface in process: handles, commands, protocol codes, user object, finder rules and -8 before opening.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/transport/pmc_network_address.h"
#include "status_query/psw_api.h"
#include "status_query/psw_context.h"
#include "status_query/psw_settings.h"
#include "status_query/tests/psw_test_agent.h"

namespace {

// Exercises the library inside the test process, mostly without a device. The context tests go
// through the exported C functions and pin which error wins when several apply, while the user
// object and settings are tested directly. The FinderAnswers fixture builds reply packets in
// memory and feeds them to a CPSWFinder, so matching, order and filters can be checked without a
// network. Tests that touch environment variables unset them again, because others expect the
// defaults.
constexpr const char* MODEL = "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48";

// Catches what the size check in the header cannot, such as two swapped fields of the same width.
// The offsets add up: 64 for the user, three codes of 4 to reach 76, then two texts of 64 to reach
// 140 and 204.
TEST(PswParam, LayoutIsFixed)
{
    EXPECT_EQ(offsetof(PSWSnmpV3Param, user), 0u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, security_level), 64u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, auth_protocol), 68u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, priv_protocol), 72u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, auth_pass_phrase), 76u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, priv_pass_phrase), 140u);
    EXPECT_EQ(offsetof(PSWSnmpV3Param, context), 204u);
}

// Follows one user object through three stages: freshly built, set from a partly usable block, and
// set again without a block.
TEST(PswUserObject, DefaultsAndTheCallersBlock)
{
    CPSWDefaultUSM usm;
    EXPECT_EQ(usm.get_version(), -1);
    EXPECT_STREQ(usm.get_user_name(), "Qdrivers");
    EXPECT_EQ(usm.get_security_level(), 2);
    EXPECT_EQ(usm.get_auth_protocol(), 1);
    EXPECT_EQ(usm.get_priv_protocol(), 1);
    // The pass phrase checks hold only while the PSW_SNMPV3 variables are unset in the environment
    // running the tests.
    EXPECT_STREQ(usm.get_auth_pass_phrase(), "k9WopLx2RtnB7cVsq4Ye");
    EXPECT_STREQ(usm.get_priv_pass_phrase(), "Hg5MxwT8pZrN3yaKd6Lo");
    EXPECT_STREQ(usm.get_context_name(), "");

    PSWSnmpV3Param param;
    // A zeroed block has empty texts, and an empty text means "keep the default"; that is why the
    // user name and authentication phrase are unchanged below.
    std::memset(&param, 0, sizeof param);
    // 7 and -1 lie outside 0 to 2 and are passed over one by one, while the valid authentication
    // protocol 2 between them is still taken.
    param.security_level = 7;
    param.auth_protocol = 2;
    param.priv_protocol = -1;
    std::strcpy(param.priv_pass_phrase, "own privacy");
    std::memset(param.context, 'c', sizeof param.context);  // unterminated: cut to the field
    usm.set(2, &param);
    EXPECT_EQ(usm.get_version(), 2);
    EXPECT_STREQ(usm.get_user_name(), "Qdrivers");
    EXPECT_EQ(usm.get_security_level(), 2);
    EXPECT_EQ(usm.get_auth_protocol(), 2);
    EXPECT_EQ(usm.get_priv_protocol(), 1);
    EXPECT_STREQ(usm.get_auth_pass_phrase(), "k9WopLx2RtnB7cVsq4Ye");
    EXPECT_STREQ(usm.get_priv_pass_phrase(), "own privacy");
    // The field is 512 bytes wide and its last byte is never read, so 511 characters remain.
    EXPECT_EQ(std::strlen(usm.get_context_name()), 511u);

    // Every set starts from the defaults again; an unknown version stays "not set".
    usm.set(5, nullptr);
    EXPECT_EQ(usm.get_version(), -1);
    // The previous set had changed this to 2; reading 1 again shows that old values do not leak
    // into the next set.
    EXPECT_EQ(usm.get_auth_protocol(), 1);
    EXPECT_STREQ(usm.get_priv_pass_phrase(), "Hg5MxwT8pZrN3yaKd6Lo");
}

TEST(PswSettings, WriteCommunityAndPassPhrasesComeFromTheSettings)
{
    char community[256];
    psw_setting_write_community(community, sizeof community);
    EXPECT_STREQ(community, "tolvern");
    ::setenv("PSW_SNMP_WRITE_COMMUNITY", "site-write", 1);
    psw_setting_write_community(community, sizeof community);
    EXPECT_STREQ(community, "site-write");
    ::unsetenv("PSW_SNMP_WRITE_COMMUNITY");

    ::setenv("PSW_SNMPV3_AUTH_PASS_PHRASE", "configured auth", 1);
    ::setenv("PSW_SNMPV3_PRIV_PASS_PHRASE", "configured priv", 1);
    // Must be built after the variables are set: the constructor copies the pass phrases, and an
    // existing object would see new values only at its next set.
    CPSWDefaultUSM usm;
    EXPECT_STREQ(usm.get_auth_pass_phrase(), "configured auth");
    EXPECT_STREQ(usm.get_priv_pass_phrase(), "configured priv");
    ::unsetenv("PSW_SNMPV3_AUTH_PASS_PHRASE");
    ::unsetenv("PSW_SNMPV3_PRIV_PASS_PHRASE");
}

// Covers creating contexts, the string commands that store communities in them, and the integer
// command, which refuses every name tried here.
TEST(PswContext, HandlesAndCommands)
{
    EXPECT_EQ(PSWInit(nullptr), PMC_E_INVALID_ARG);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(PSWInit(&first), PMC_OK);
    ASSERT_EQ(PSWInit(&second), PMC_OK);
    // Two handles must be separate contexts; the last string check below relies on this to show
    // that a community set on one does not reach the other.
    ASSERT_NE(first, second);

    EXPECT_EQ(PSWCommandString(first, "CmdSetCommunityFind", "findme"), PMC_OK);
    // Command names are compared exactly: a trailing space or a different letter case makes the
    // name unknown.
    EXPECT_EQ(PSWCommandString(first, "CmdSetCommunityFind ", "x"), PMC_E_NOT_SUPPORTED);
    EXPECT_EQ(PSWCommandString(first, "cmdsetcommunityfind", "x"), PMC_E_NOT_SUPPORTED);
    EXPECT_EQ(PSWCommandString(first, nullptr, "x"), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWCommandString(first, "CmdSetCommunityWrite", nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWCommandString(nullptr, "CmdSetCommunityWrite", "x"), PMC_E_INVALID_ARG);
    // 300 characters are accepted without an error but stored as 255, so a caller is not told that
    // the text was cut.
    const std::string long_text(300, 'w');
    EXPECT_EQ(PSWCommandString(first, "CmdSetCommunityWrite", long_text.c_str()), PMC_OK);
    EXPECT_EQ(PSWCommandString(first, "CmdSetCommunityGetOption", "reader"), PMC_OK);
    // The opaque handle is the address of the CPSWContext itself, which lets the test look at
    // fields that have no getter in the C interface.
    const CPSWContext* context = static_cast<const CPSWContext*>(first);
    EXPECT_STREQ(context->find_community, "findme");
    EXPECT_EQ(std::string(context->write_community), std::string(255, 'w'));
    EXPECT_STREQ(context->option_community, "reader");
    EXPECT_STREQ(static_cast<const CPSWContext*>(second)->find_community, "");

    long value = 0;
    EXPECT_EQ(PSWCommandInteger(first, "Anything", &value), PMC_E_NOT_SUPPORTED);
    // A missing value pointer is reported ahead of the unknown name, which alone would have given
    // PMC_E_NOT_SUPPORTED.
    EXPECT_EQ(PSWCommandInteger(first, "Anything", nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWCommandInteger(nullptr, "Anything", &value), PMC_E_INVALID_ARG);

    PSWUnInit(first);
    PSWUnInit(second);
    // Closing a null handle has to be harmless, so callers may clean up without testing it.
    PSWUnInit(nullptr);
}

TEST(PswContext, ProtocolCodes)
{
    struct Case {
        int code, framework;
        short available;
    };
    // Public codes and framework codes differ: public 5 becomes framework 4, while public 4 has no
    // counterpart and gives -1.
    const Case cases[] = {{1, 1, 1}, {2, 2, 0}, {3, 3, 0}, {4, -1, 0}, {5, 4, 1}, {0, -1, 0}, {6, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(psw_map_protocol(c.code), c.framework) << c.code;
        // For codes 2 and 5 only the mapping is asserted; the test fixes no answer about their
        // availability.
        if (c.code != 2 && c.code != 5) {
            EXPECT_EQ(PSWTransportAvailable(c.code), c.available) << c.code;
        }
    }
    EXPECT_EQ(PSWTransportAvailable(1), 1);
    EXPECT_STREQ(psw_default_target(1), "255.255.255.255");
    EXPECT_STREQ(psw_default_target(2), "255.255.255.255");
    // The argument here is the framework's number, not the public one: 4 is what public code 5
    // maps to, and it yields the IPv6 all-nodes multicast address.
    EXPECT_STREQ(psw_default_target(4), "ff02::1");

    void* handle = nullptr;
    ASSERT_EQ(PSWInit(&handle), PMC_OK);
    int count = 5;
    // Code 4 maps to nothing and is an invalid argument, whereas code 3 does map but cannot be
    // used for a search, which gives a different error.
    EXPECT_EQ(PSWFindDeviceSNMP(handle, "127.0.0.1", 4, 100, 0, &count), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWFindDeviceSNMP(handle, "127.0.0.1", 3, 100, 0, &count), PMC_E_NOT_SUPPORTED);
    EXPECT_EQ(PSWFindDeviceSNMP(handle, "127.0.0.1", 1, 100, 0, nullptr), PMC_E_INVALID_ARG);
    // An IPv6 text under the IPv4 code is refused before anything is sent.
    EXPECT_EQ(PSWFindDeviceSNMP(handle, "::1", 1, 100, 0, &count), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWInitDevice(handle, "127.0.0.1", 4, 100, 0), PMC_E_INVALID_ARG);
    // Opening a device answers PMC_E_INVALID_ARG for code 3, unlike the search above, which
    // answers PMC_E_NOT_SUPPORTED.
    EXPECT_EQ(PSWInitDevice(handle, "127.0.0.1", 3, 100, 0), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWInitDevice(handle, nullptr, 1, 100, 0), PMC_E_INVALID_ARG);
    PSWUnInit(handle);
}

// The error code shows how far a call got: PMC_E_INVALID_ARG means it was refused at once, and
// PMC_E_TIMEOUT means a request went out and found nobody.
TEST(PswContext, ArgumentsOutOfRangeAreRefusedBeforeAnyRequest)
{
    // Nobody answers here: a request that goes out ends as a time-out.
    const std::string silent = psw_testing::own_loopback_address(7);
    void* handle = nullptr;
    ASSERT_EQ(PSWInit(&handle), PMC_OK);
    PSWSnmpV3Param v3;
    std::memset(&v3, 0, sizeof v3);
    v3.security_level = 2;
    v3.auth_protocol = 1;
    v3.priv_protocol = 1;
    struct Case {
        const char* what;
        int version;
        int level, auth, priv;
        unsigned timeout_ms, retries;
        int result;
    };
    // 0x80000000 is the first value that no longer fits a signed 32-bit int, so it marks the edge
    // of the accepted range. The last two rows are the counter-check: valid settings pass, and
    // wrong codes do no harm while the version is not 2.
    const Case cases[] = {
        {"time-out of 2^31", 0, 2, 1, 1, 0x80000000u, 0, PMC_E_INVALID_ARG},
        {"largest time-out", 0, 2, 1, 1, 0xFFFFFFFFu, 0, PMC_E_INVALID_ARG},
        {"retries of 2^31", 0, 2, 1, 1, 200, 0x80000000u, PMC_E_INVALID_ARG},
        {"security level 7", 2, 7, 1, 1, 200, 0, PMC_E_INVALID_ARG},
        {"authentication protocol 99", 2, 2, 99, 1, 200, 0, PMC_E_INVALID_ARG},
        {"privacy protocol 99", 2, 2, 1, 99, 200, 0, PMC_E_INVALID_ARG},
        {"negative security level", 2, -1, 1, 1, 200, 0, PMC_E_INVALID_ARG},
        {"settings in range", 2, 2, 1, 1, 200, 0, PMC_E_TIMEOUT},
        {"a v1 request leaves the block unread", 0, 7, 99, 99, 200, 0, PMC_E_TIMEOUT},
    };
    for (const Case& c : cases) {
        v3.security_level = c.level;
        v3.auth_protocol = c.auth;
        v3.priv_protocol = c.priv;
        EXPECT_EQ(PSWInitDeviceEx(handle, silent.c_str(), 1, c.version, v3, c.timeout_ms, c.retries), c.result)
            << c.what;
        // Starts at a value no search here would produce, so the check for 0 below proves that the
        // call wrote it.
        int count = 5;
        // A search that nobody answers is a success with no devices, so the time-out that opening
        // reports becomes PMC_OK here.
        EXPECT_EQ(PSWFindDeviceSNMPEx(handle, silent.c_str(), 1, c.version, v3, c.timeout_ms, c.retries, &count),
                  c.result == PMC_E_TIMEOUT ? PMC_OK : c.result)
            << c.what;
        // After a refusal the test makes no claim about the count.
        if (c.result != PMC_E_INVALID_ARG) {
            EXPECT_EQ(count, 0) << c.what;
        }
    }
    PSWUnInit(handle);
}

// Fixes the order of checks on a context without an open device: null or out-of-range arguments
// are reported first, and only a well-formed call gets PMC_E_NOT_READY.
TEST(PswContext, EverythingWaitsForAnOpening)
{
    void* handle = nullptr;
    ASSERT_EQ(PSWInit(&handle), PMC_OK);
    char address[64], model[64], flag = 9, oid[64];
    // Listing devices before any search is not an error; the list is just empty, and resetting the
    // position does not change that.
    EXPECT_EQ(PSWGetDeviceNext(handle, address, model, &flag, oid), 0);
    PSWFindResetPosition(handle);
    EXPECT_EQ(PSWGetDeviceNext(handle, address, model, &flag, oid), 0);

    int count = 0;
    short yes = 0;
    long number = 0;
    unsigned long unsigned_number = 0;
    char text[256];
    EXPECT_EQ(PSWRefreshOptions(handle), PMC_E_NOT_READY);
    EXPECT_EQ(PSWRefreshOptions(nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetOptionValueBoolean(handle, "HardDisk", 0, &yes), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetOptionValueInteger(handle, "MemorySizeInKByte", 0, &number), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetOptionValueUInteger(handle, "x", 0, &unsigned_number), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetOptionValueString(handle, "SysName", 0, text), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetOptionValueString(handle, nullptr, 0, text), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetOptionValueBoolean(handle, "HardDisk", 0, nullptr), PMC_E_INVALID_ARG);
    // This query answers 0, meaning "not supported", rather than PMC_E_NOT_READY, so a caller
    // cannot tell the two cases apart from the result.
    EXPECT_EQ(PSWIsSupportedOID(handle, ""), 0);
    EXPECT_EQ(PSWIsSupportedOID(handle, "1.3"), 0);
    EXPECT_EQ(PSWIsSupportedOID(nullptr, "1.3"), PMC_E_INVALID_ARG);

    EXPECT_EQ(PSWGetNumberOfStorageInfo(handle, &count), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetNumberOfAlertInfo(handle, &count), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetNumberOfAlertInfo(handle, nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetNumberOfAlertInfo(nullptr, &count), PMC_E_INVALID_ARG);
    // Kind 3 lies past the last counting kind and is refused before the readiness check; kind 2 is
    // valid and so gets the other error.
    EXPECT_EQ(PSWGetNumberOfJobInfo(handle, 3, &count), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetNumberOfJobInfo(handle, 2, &count), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetCharSet(handle, 2, &count), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetCharSet(handle, 1, &count), PMC_E_NOT_READY);
    PSWJobInfo job;
    PSWPrinterInfo printer;
    EXPECT_EQ(PSWGetJobInfo(handle, 0, &job), PMC_E_NOT_READY);
    EXPECT_EQ(PSWGetJobInfo(handle, 0, nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWGetPrinterInfo(handle, &printer), PMC_E_NOT_READY);
    EXPECT_EQ(PSWCancelJob(handle, "AB"), PMC_E_NOT_READY);
    EXPECT_EQ(PSWCancelJob(handle, nullptr), PMC_E_INVALID_ARG);
    EXPECT_EQ(PSWFindAddFilter(handle, nullptr), PMC_E_INVALID_ARG);
    PSWUnInit(handle);
}

// Broadcast answers made in memory: (responder, sysObjectID) in arrival order.
class FinderAnswers : public ::testing::Test {
protected:
    // Some tests also call this by hand to start a new search on the same finder. That empties the
    // device list but keeps the filters.
    void SetUp() override
    {
        CPSWDefaultUSM usm;
        usm.set(0, nullptr);
        ASSERT_EQ(finder.prepare(1, "127.0.0.1", &usm, 100, 0, 0), PMC_OK);
    }

    // Wraps each pair in a response packet with one varbind, sysObjectID.0, and the responder's
    // address as target, then lets the finder judge the whole list. The return value counts every
    // device now listed, including those from earlier calls.
    int collect(const std::vector<std::pair<const char*, const char*>>& answers)
    {
        long error = 0;
        IPmsSnmpPacketList* list = pms_create_snmp_packet_list(&error);
        for (const auto& [address, sys_object_id] : answers) {
            IPmsPdu* pdu = pms_create_pdu(&error);
            IPmsOid* name = pms_create_oid_from_string("1.3.6.1.2.1.1.2.0", &error);
            IPmsValue* value = pms_create_value_from_string(sys_object_id, PMS_TYPE_OID, &error);
            pdu->add_varbind(name, value);
            CPmsCommunityTarget* target = pms_create_community_target(&error);
            int code = 0;
            IPmcNetworkAddress* peer = pmc_create_network_address_from_text(address, 161, &code);
            target->set_address(peer);
            peer->release();
            IPmsSnmpPacket* packet = pms_create_snmp_packet(&error);
            packet->set_pdu(pdu);
            packet->set_target(target);
            list->add_tail(packet);
        }
        finder.collect(list, PSWSupportedModelTable);
        // The packets are given up before found() reads the devices, so the finder's results must
        // not depend on this list.
        list->release();
        return static_cast<int>(found().size());
    }

    // Reads the list from the current position to its end and then rewinds, so it can be called
    // again and returns the same devices.
    std::vector<std::string> found()
    {
        std::vector<std::string> out;
        // The flag starts at 9 so that the check for 0 shows get_next really writes it.
        char address[64], model[64], flag = 9, oid[64];
        while (finder.get_next(address, model, &flag, oid)) {
            EXPECT_EQ(flag, 0);
            EXPECT_STREQ(model, "QX-M470");
            out.push_back(std::string(address) + " " + oid);
        }
        finder.reset_position();
        return out;
    }

    CPSWFinder finder;
};

// A reply counts when its OID equals the model's or continues it after a dot. Appending "1"
// without a dot turns the last sub-identifier 48 into 481, which is another OID; the shortened and
// the foreign one fail as well.
TEST_F(FinderAnswers, ModelMatchesWholeSubIdentifiers)
{
    const std::string model = MODEL;
    EXPECT_EQ(collect({{"127.0.0.11", MODEL},
                       {"127.0.0.12", (model + ".1").c_str()},
                       {"127.0.0.13", (model + "1").c_str()},
                       {"127.0.0.14", "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55"},
                       {"127.0.0.15", "1.3.6.1.4.1.9.1.1"}}),
              2);
    const auto devices = found();
    ASSERT_EQ(devices.size(), 2u);
    // The second reply is listed before the first, since later answers go to the front.
    EXPECT_EQ(devices[0], "127.0.0.12 " + model + ".1");
    EXPECT_EQ(devices[1], "127.0.0.11 " + model);
}

// Reads through get_next directly to check the order, the 0 at the end of the list, and that a
// reset goes back to the newest device.
TEST_F(FinderAnswers, LatestAnswerComesFirst)
{
    collect({{"127.0.0.21", MODEL}, {"127.0.0.22", MODEL}, {"127.0.0.23", MODEL}});
    char address[64], model[64], flag, oid[64];
    const char* expected[] = {"127.0.0.23", "127.0.0.22", "127.0.0.21"};
    for (const char* e : expected) {
        ASSERT_EQ(finder.get_next(address, model, &flag, oid), 1);
        EXPECT_STREQ(address, e);
    }
    EXPECT_EQ(finder.get_next(address, model, &flag, oid), 0);
    EXPECT_EQ(finder.get_next(nullptr, model, &flag, oid), 0);
    finder.reset_position();
    ASSERT_EQ(finder.get_next(address, model, &flag, oid), 1);
    EXPECT_STREQ(address, "127.0.0.23");
}

// Walks one finder through several filter sets. Where a fresh count is needed, SetUp is called
// again, as the device list outlives a change of filters.
TEST_F(FinderAnswers, FiltersArePlainPrefixesInFiftySlots)
{
    finder.add_filter("1.3.6.1.4.1.64783.1.2");
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 1);

    finder.clear_filters();
    finder.add_filter("1.3.6.1.4.1.9");
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 1);  // the earlier answer is still listed
    SetUp();
    // The filter from before SetUp is still in force, so the same reply is now dropped and the
    // count is 0.
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 0);

    // A character prefix, no dot rule: "1.3.6.1.4.1.6478" passes.
    SetUp();
    finder.clear_filters();
    finder.add_filter("1.3.6.1.4.1.6478");
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 1);

    // The 51st filter is not stored.
    SetUp();
    finder.clear_filters();
    // Identical filters are not merged: each one takes a slot, so this loop fills them all with a
    // prefix the reply does not have.
    for (int k = 0; k < CPSWFinder::FILTER_SLOTS; ++k) finder.add_filter("1.3.6.1.4.1.9");
    finder.add_filter("1.3.6.1.4.1.64783");
    // Had the extra filter been stored, it would have matched the reply and the count would be 1.
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 0);
    finder.clear_filters();
    SetUp();
    // With no filters at all, every supported model passes.
    EXPECT_EQ(collect({{"127.0.0.31", MODEL}}), 1);
}

// The C interface does not report a full filter table: the 51st call answers PMC_OK like the
// others, although the filter is dropped.
TEST(PswContext, AddFilterAnswersZeroAlsoWhenFull)
{
    void* handle = nullptr;
    ASSERT_EQ(PSWInit(&handle), PMC_OK);
    for (int k = 0; k < 51; ++k) EXPECT_EQ(PSWFindAddFilter(handle, "1.3.6.1.4.1.9"), PMC_OK);
    PSWFindClearFilter(handle);
    PSWFindClearFilter(nullptr);
    PSWUnInit(handle);
}

}  // namespace
