// Tests of the client objects against the loopback agent and a scripted responder.
#include "snmp/client/pmc_client_api.h"
#include "snmp/session/tests/session_fixture.h"
#include "snmp/testing/loopback_agent.h"

#include "snmp/core/pmc_result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

using namespace session_test;

namespace {

// A client ends through release(), so the smart pointer needs this deleter in place of plain
// delete.
struct ClientDeleter {
    void operator()(IPmcGetData* c) const
    {
        if (c) c->release();
    }
};
using Client = std::unique_ptr<IPmcGetData, ClientDeleter>;

struct ListDeleter {
    void operator()(IPmcPtrList<IPmsPdu>* l) const
    {
        if (l) l->release();
    }
};
using PduList = std::unique_ptr<IPmcPtrList<IPmsPdu>, ListDeleter>;

Client client()
{
    // error starts at -1 so that a factory which never writes it fails the check. The check is
    // EXPECT and not ASSERT because a fatal gtest assertion can only stand in a function that
    // returns void.
    long error = -1;
    Client c(pmc_create_get_data(&error));
    EXPECT_EQ(error, PMC_OK);
    return c;
}

PduList pdu_list()
{
    long error = -1;
    PduList list(pms_create_pdu_list(&error));
    EXPECT_EQ(error, PMC_OK);
    return list;
}

// version takes init's numbers: 0 for SNMPv1, 1 for SNMPv2c. Version 2 does not work here, since
// no user parameters are passed. The result is null if there is no shared agent, so a test has to
// check it before the first use.
Client agent_client(int version = 0)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    if (!agent) return nullptr;
    Client c = client();
    // The community has to be set before init, which fixes it for the target it builds.
    c->set_community("public");
    EXPECT_EQ(c->init(agent->address().c_str(), 1, agent->port(), version, nullptr, 2000, 1, 0), PMC_OK);
    return c;
}

// The first varbind's identifier of every PDU of a walk.
std::vector<std::string> walked(IPmcPtrList<IPmsPdu>* list)
{
    std::vector<std::string> out;
    long error = 0;
    IPmcListPosition* at = list->create_position(&error);
    // get_at returns null past the last PDU, and that ends the loop. Each PDU must hold at least
    // one varbind, because at(0) is read without a check.
    for (IPmsPdu* pdu; (pdu = list->get_at(at)) != nullptr; list->next(at))
        out.push_back(oid_text(pdu->get_varbind_list()->at(0)) + "=" + value_text(pdu->get_varbind_list()->at(0)));
    list->release_position(at);
    return out;
}

// A responder that answers every request with one varbind of the given name and text.
Responder::Script answer_with(std::string oid, std::string text, long error_status = 0)
{
    // The lambda captures by copy because it runs long after answer_with has returned and its
    // parameters are gone. It never looks at the name asked for, so GET, GET-NEXT, GETBULK and SET
    // requests all get the same answer.
    return [=](IPmsPdu* r, CPmsCommunityTarget* t, int) {
        long error = 0;
        IPmsPdu* reply = pms_create_pdu(&error);
        reply->set_type(PMS_PDU_RESPONSE);
        // A manager matches a response to its request by this id, so it has to be copied from the
        // request.
        reply->set_request_id(r->get_request_id());
        reply->set_error_status(error_status);
        // SNMP counts varbinds from 1 in the error index, so 1 blames the first varbind; 0 goes
        // with a response without an error.
        reply->set_error_index(error_status ? 1 : 0);
        reply->add_varbind(pms_create_oid_from_string(oid.c_str(), &error),
                           pms_create_value_from_string(text.c_str(), PMS_TYPE_OCTET_STRING, &error));
        // Raised before encoding, since tests answer with texts of 1500 bytes, more than the 1400
        // a client's own request may take.
        t->set_max_size(65000);
        std::vector<Reply> replies{{Responder::encode(reply, t)}};
        reply->release();
        return replies;
    };
}

// No retries are allowed, so each exchange adds one entry to peer.seen(), and the tests that count
// requests depend on that. The default version is 1 (SNMPv2c), while agent_client defaults to 0.
Client responder_client(const Responder& peer, int version = 1)
{
    Client c = client();
    c->set_community("public");
    EXPECT_EQ(c->init("127.0.0.1", 1, peer.port(), version, nullptr, 300, 0, 0), PMC_OK);
    return c;
}

// Turns "1.3.10" into {1, 3, 10}. Names have to be compared as numbers: as text "10" would sort
// before "9", which would break the order that GET-NEXT follows. The input is expected to hold
// digits and dots alone.
std::vector<std::uint32_t> sub_ids(const std::string& text)
{
    std::vector<std::uint32_t> ids;
    for (const char* p = text.c_str(); *p;) {
        char* end = nullptr;
        ids.push_back(static_cast<std::uint32_t>(std::strtoul(p, &end, 10)));
        // Steps over the dot after a number; at the end of the text p stays on the terminator and
        // the loop stops.
        p = *end ? end + 1 : end;
    }
    return ids;
}

// A scripted agent of a few objects in name order that answers GET-NEXT and GETBULK as an agent
// does (non-repeaters 0; past its last object noSuchName over v1, endOfMibView over v2c). A
// GETBULK asking for more than `most_rows` repetitions is refused as tooBig, and with `cut` a
// GETBULK's answer holds no more than that many varbinds.
struct TableAgent {
    // Must stay in ascending name order, because next() takes the first greater entry as the
    // successor.
    std::vector<std::pair<std::vector<std::uint32_t>, std::string>> objects;
    std::size_t most_rows = 1000;
    std::size_t cut = 1000;

    // columns x rows of texts under 1.3.6.1.4.1.9.1.<column>.<row>, then one object after them.
    TableAgent(int columns, int rows)
    {
        // Columns on the outside and rows on the inside give ascending order: 1.1, 1.2, up to the
        // last row, then 2.1. This is also why the successor of a column's last row is the first
        // row of the next column.
        for (int c = 1; c <= columns; ++c)
            for (int r = 1; r <= rows; ++r)
                objects.push_back({sub_ids("1.3.6.1.4.1.9.1." + std::to_string(c) + "." + std::to_string(r)),
                                   "c" + std::to_string(c) + "r" + std::to_string(r)});
        // Gives the last column a successor outside the table, so a walk over it meets a foreign
        // name before it meets the end of the objects.
        objects.push_back({sub_ids("1.3.6.1.4.1.10.1.0"), "after"});
    }

    // The first object after the name, or null past the last.
    const std::pair<std::vector<std::uint32_t>, std::string>* next(const std::string& name) const
    {
        const std::vector<std::uint32_t> ids = sub_ids(name);
        // Vectors compare number by number and a shorter prefix counts as smaller, so the bare
        // column 1.3.6.1.4.1.9.1.1 is followed by its first row 1.3.6.1.4.1.9.1.1.1.
        for (const auto& object : objects)
            if (object.first > ids) return &object;
        return nullptr;
    }

    // Builds the answer row by row. names starts as the names asked for, and every repetition
    // replaces each name by its successor, so the next repetition goes on from there. GET-NEXT is
    // the same loop run once.
    std::vector<Reply> operator()(IPmsPdu* request, CPmsCommunityTarget* target, int) const
    {
        long error = 0;
        Owned<IPmsPdu> reply(pms_create_pdu(&error));
        reply->set_type(PMS_PDU_RESPONSE);
        reply->set_request_id(request->get_request_id());
        const IPmsVarBindList* asked = request->get_varbind_list();
        const bool bulk = request->get_type() == PMS_PDU_GET_BULK;
        // A GETBULK PDU has the layout of the other PDUs, with max-repetitions in the place of the
        // error index and non-repeaters in the place of the error status. That is why the count is
        // read through get_error_index().
        const std::size_t repetitions = bulk ? request->get_error_index() : 1;
        if (bulk && repetitions > most_rows) {
            // Status 1 is tooBig. The answer then carries no varbinds, so the client learns
            // nothing but that it asked for too much.
            reply->set_error_status(1);
        } else {
            std::vector<std::string> names;
            for (std::size_t k = 0; k < asked->get_count(); ++k) names.push_back(oid_text(asked->at(k)));
            for (std::size_t r = 0; r < repetitions; ++r) {
                for (std::string& name : names) {
                    const auto* found = next(name);
                    IPmsValue* value = nullptr;
                    if (found) {
                        // The name is rewritten in place, both for this varbind and as the
                        // starting point of the next repetition. Without a successor it keeps its
                        // old text, so the error or the end marker goes back under the name that
                        // was asked for.
                        name.clear();
                        for (std::uint32_t id : found->first) name += (name.empty() ? "" : ".") + std::to_string(id);
                        value = pms_create_value_from_string(found->second.c_str(), PMS_TYPE_OCTET_STRING, &error);
                    } else if (target->get_version() == PMS_SNMP_V1) {
                        // Status 2 is noSuchName. SNMPv1 has no exception values, so the end can
                        // only be told through the status, and value stays null.
                        reply->set_error_status(2);
                        reply->set_error_index(1);
                    } else {
                        value = pms_create_value(PMS_TYPE_END_OF_MIB_VIEW, &error);
                    }
                    // The list is tested for null first, as nothing may have been added yet. With
                    // cut = 2 and three columns the answer ends after the second column of the
                    // first row, so it holds no whole row.
                    if (bulk && reply->get_varbind_list() && reply->get_varbind_list()->get_count() >= cut) {
                        // A value that goes into the reply is handed over to add_varbind; one that
                        // is left out still belongs to this function and has to be released here.
                        if (value) value->release();
                        continue;
                    }
                    reply->add_varbind(pms_create_oid_from_string(name.c_str(), &error), value);
                }
            }
        }
        target->set_max_size(65000);
        return {{Responder::encode(reply.get(), target)}};
    }
};

// Every row of a walk: the name and value of each varbind of each PDU.
std::vector<std::string> walked_rows(IPmcPtrList<IPmsPdu>* list)
{
    std::vector<std::string> out;
    long error = 0;
    IPmcListPosition* at = list->create_position(&error);
    for (IPmsPdu* pdu; (pdu = list->get_at(at)) != nullptr; list->next(at)) {
        std::string row;
        // A space follows every varbind, the last one too, so the expected rows in the tests end
        // with a space.
        for (std::size_t k = 0; k < pdu->get_varbind_list()->get_count(); ++k)
            row += oid_text(pdu->get_varbind_list()->at(k)) + "=" + value_text(pdu->get_varbind_list()->at(k)) + " ";
        out.push_back(row);
    }
    list->release_position(at);
    return out;
}

}  // namespace

// The limit is the lower of the transport's own ceiling and max_bytes, where 0 leaves the ceiling
// alone. With protocol 1, 2000 is held at 1400 and 600 is taken as it is; with protocol 2 the
// ceiling is 546, so even 600 is cut down.
TEST(GetData, InitLimitsPacketSizeAndKeepsTheCommunityVersion)
{
    struct Case {
        const char* address;
        int protocol;
        unsigned max_bytes;
        std::size_t limit;
    } cases[] = {
        {"10.0.0.1", 1, 0, 1400},  {"10.0.0.1", 1, 2000, 1400}, {"10.0.0.1", 1, 600, 600},
        {"fe80::1", 4, 0, 1400},   {"00000000:000000000001", 2, 0, 546}, {"00000000:000000000001", 2, 600, 546},
    };
    for (const Case& c : cases) {
        Client get = client();
        ASSERT_EQ(get->init(c.address, c.protocol, 161, 1, nullptr, 3000, 1, c.max_bytes), PMC_OK) << c.address;
        IPmsSnmpTarget* target = pmc_client_target(get.get());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->get_max_size(), c.limit) << c.address << " " << c.max_bytes;
        EXPECT_EQ(target->get_version(), PMS_SNMP_V2C);
        EXPECT_EQ(target->get_kind(), PMS_TARGET_COMMUNITY);
    }
    Client v1 = client();
    ASSERT_EQ(v1->init("10.0.0.1", 1, 161, 0, nullptr, 3000, 1, 0), PMC_OK);
    EXPECT_EQ(pmc_client_target(v1.get())->get_version(), PMS_SNMP_V1);
    Client bad = client();
    EXPECT_EQ(bad->init("printer", 1, 161, 0, nullptr, 3000, 1, 0), PMC_E_FAILED);  // names are not addresses
}

// The highest accepted value for both the time-out and the retries is 0x7FFFFFFF, the largest
// signed 32-bit number; 0x80000000 is the first one refused. Both kinds of target are tried,
// community (version 0) and user-based (version 2). The accepted extremes cost no waiting, because
// those clients never send a request.
TEST(GetData, InitRefusesTimeOutsAndRetriesBeyondTheTargetsRange)
{
    Responder peer(answer_with("1.3.6.1.2.1.1.5.0", "named"));
    struct Case {
        unsigned timeout_ms, retries;
        int result;
    } cases[] = {
        {0x80000000u, 0, PMC_E_INVALID_ARG}, {0xFFFFFFFFu, 0, PMC_E_INVALID_ARG},
        {300, 0x80000000u, PMC_E_INVALID_ARG}, {300, 0xFFFFFFFFu, PMC_E_INVALID_ARG},
        {0x7FFFFFFFu, 0, PMC_OK}, {300, 0x7FFFFFFFu, PMC_OK},
    };
    for (const Case& c : cases) {
        for (int version : {0, 2}) {
            PmcUsmParam usm{"md5user", 1, 1, 0, "md5authpass", "", "public"};
            Client get = client();
            EXPECT_EQ(get->init("127.0.0.1", 1, peer.port(), version, &usm, c.timeout_ms, c.retries, 0), c.result)
                << c.timeout_ms << " " << c.retries << " v" << version;
        }
    }
    // A refused init leaves nothing to send.
    Client refused = client();
    ASSERT_EQ(refused->init("127.0.0.1", 1, peer.port(), 0, nullptr, 0x80000000u, 0, 0), PMC_E_INVALID_ARG);
    // The result is ignored on purpose of the check below: whatever this call reports, get_data
    // must answer PMC_E_NOT_READY and the responder must see no datagram.
    refused->add_oid_string("1.3.6.1.2.1.1.5", true);
    char text[PMC_TEXT_BUFFER_SIZE];
    EXPECT_EQ(refused->get_data(text), PMC_E_NOT_READY);
    EXPECT_TRUE(peer.seen().empty());
}

// The environment belongs to the whole process, so the setting is cleared before the first client
// is made and again after the configured one; otherwise the outcome would depend on the shell or
// on an earlier test.
TEST(GetData, CommunityDefaultsToTheSettingAndIsFixedAtInit)
{
    ::unsetenv("PMC_SNMP_DEFAULT_COMMUNITY");
    Client plain = client();
    ASSERT_EQ(plain->init("10.0.0.1", 1, 161, 0, nullptr, 3000, 1, 0), PMC_OK);
    auto* community = dynamic_cast<CPmsCommunityTarget*>(pmc_client_target(plain.get()));
    ASSERT_NE(community, nullptr);
    EXPECT_STREQ(community->get_community(), "kervin");
    // The target built by init keeps the community it was given, so a change afterwards does not
    // reach it. Callers have to use the order set_community, then init.
    plain->set_community("later");
    EXPECT_STREQ(community->get_community(), "kervin");

    ::setenv("PMC_SNMP_DEFAULT_COMMUNITY", "site-read", 1);
    Client configured = client();
    ASSERT_EQ(configured->init("10.0.0.1", 1, 161, 0, nullptr, 3000, 1, 0), PMC_OK);
    EXPECT_STREQ(dynamic_cast<CPmsCommunityTarget*>(pmc_client_target(configured.get()))->get_community(), "site-read");
    ::unsetenv("PMC_SNMP_DEFAULT_COMMUNITY");

    // An over-long community is cut to the buffer.
    Client long_one = client();
    // The argument is a temporary that is gone after this statement, so the client has to keep its
    // own copy. Of the 400 characters 255 remain, which with the terminator make 256 bytes.
    long_one->set_community(std::string(400, 'c').c_str());
    ASSERT_EQ(long_one->init("10.0.0.1", 1, 161, 0, nullptr, 3000, 1, 0), PMC_OK);
    EXPECT_EQ(std::strlen(dynamic_cast<CPmsCommunityTarget*>(pmc_client_target(long_one.get()))->get_community()), 255u);
}

// The cast to CPmsUsmTarget gives null for any other kind of target, so it also checks which kind
// init built.
TEST(GetData, Version2BuildsAUsmTargetAndRefusesLongUserNames)
{
    PmcUsmParam usm{"user", 2, 2, 2, "authpass", "privpass", ""};
    Client v3 = client();
    ASSERT_EQ(v3->init("10.0.0.1", 1, 161, 2, &usm, 3000, 1, 0), PMC_OK);
    auto* target = dynamic_cast<CPmsUsmTarget*>(pmc_client_target(v3.get()));
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->get_security_name(), "user");
    EXPECT_EQ(target->get_security_level(), 2);
    EXPECT_EQ(target->get_version(), PMS_SNMP_V3);

    // SNMPv3 user names hold at most 32 octets, so 33 is the shortest length that must fail. The
    // security level is 0, so the empty pass phrases cannot be the cause of the refusal.
    const std::string name33(33, 'u');
    PmcUsmParam too_long{name33.c_str(), 0, 1, 1, "", "", ""};
    Client refused = client();
    EXPECT_EQ(refused->init("10.0.0.1", 1, 161, 2, &too_long, 3000, 1, 0), PMC_E_INVALID_ARG);
    // Null user parameters are fine for versions 0 and 1 but an invalid argument for version 2,
    // which cannot build its target without them.
    Client no_param = client();
    EXPECT_EQ(no_param->init("10.0.0.1", 1, 161, 2, nullptr, 3000, 1, 0), PMC_E_INVALID_ARG);
}

TEST(GetData, ReadsTextsAndIntegersFromTheAgent)
{
    Client text = agent_client();
    ASSERT_TRUE(text);
    // With true the instance ".0" is appended, so the scalar 1.3.6.1.2.1.1.2.0 is read. Its value
    // is an object identifier, which get_data hands out as dotted text.
    ASSERT_EQ(text->add_oid_string("1.3.6.1.2.1.1.2", true), PMC_OK);
    char buffer[PMC_TEXT_BUFFER_SIZE];
    ASSERT_EQ(text->get_data(buffer), PMC_OK);
    EXPECT_STREQ(buffer, "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48");

    Client one = agent_client(1);
    ASSERT_EQ(one->add_oid_string("1.3.6.1.2.1.43.11.1.1.9.1.4", false), PMC_OK);
    long level = 0;
    ASSERT_EQ(one->get_data(&level), PMC_OK);
    EXPECT_EQ(level, 95);

    Client two = agent_client();
    two->add_oid_string("1.3.6.1.2.1.43.11.1.1.9.1.1", false);
    two->add_oid_string("1.3.6.1.2.1.43.11.1.1.9.1.2", false);
    // The -1 entries show which places were written. Two objects are asked for and three values
    // wanted, so the call fails, yet the first two values are delivered and the third keeps its
    // -1. A caller can therefore find valid numbers next to a failure result.
    long values[3] = {-1, -1, -1};
    EXPECT_EQ(two->get_data(values, 3), PMC_E_NO_VALUE);
    EXPECT_EQ(values[0], 80);
    EXPECT_EQ(values[1], 45);
    EXPECT_EQ(values[2], -1);

    Client none = agent_client();
    // No object was added to this client, so there is nothing to read and the call reports
    // PMC_E_NO_VALUE, the same result as for an object that the agent lacks.
    EXPECT_EQ(none->get_data(&level), PMC_E_NO_VALUE);
    EXPECT_EQ(none->add_oid_string("1.3.6.x", false), PMC_E_INVALID_ARG);
    // Names can only be added after init; before it even a valid name is refused.
    Client not_ready = client();
    EXPECT_EQ(not_ready->add_oid_string("1.3.6.1", false), PMC_E_NOT_READY);
}

// An object the agent does not have is a failure over both versions (noSuchName in v1, an
// exception value in v2c), never an empty text or a made-up number.
TEST(GetData, MissingObjectIsAFailureOverV1AndV2c)
{
    for (int version : {0, 1}) {
        Client text = agent_client(version);
        ASSERT_TRUE(text);
        ASSERT_EQ(text->add_oid_string("1.3.6.1.2.1.1.99", true), PMC_OK);
        char buffer[PMC_TEXT_BUFFER_SIZE] = "unchanged";
        EXPECT_EQ(text->get_data(buffer), PMC_E_NO_VALUE) << "version " << version;

        Client number = agent_client(version);
        ASSERT_EQ(number->add_oid_string("1.3.6.1.2.1.43.11.1.1.9.1.99", false), PMC_OK);
        // A number that is no plausible level, so that the check after the call shows the caller's
        // variable was left alone on failure.
        long level = 12345;
        EXPECT_EQ(number->get_data(&level), PMC_E_NO_VALUE) << "version " << version;
        EXPECT_EQ(level, 12345) << "version " << version;
    }
}

TEST(GetData, WalksATableColumnAndStopsAtItsEnd)
{
    Client walk = agent_client();
    ASSERT_TRUE(walk);
    // The added name is where the walk starts, and the prefix given to get_data decides where it
    // stops. Here they are equal, so the whole column is listed.
    walk->add_oid_string("1.3.6.1.2.1.43.11.1.1.9", false);
    PduList list = pdu_list();
    ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.2.1.43.11.1.1.9"), PMC_OK);
    EXPECT_EQ(walked(list.get()), (std::vector<std::string>{
                                      "1.3.6.1.2.1.43.11.1.1.9.1.1=80", "1.3.6.1.2.1.43.11.1.1.9.1.2=45",
                                      "1.3.6.1.2.1.43.11.1.1.9.1.3=10", "1.3.6.1.2.1.43.11.1.1.9.1.4=95"}));

    // The first answer already lies outside the prefix.
    Client outside = agent_client();
    // This walk starts at a row instead of the column, so its first answer is already past the
    // column. Reaching the end at once is a success with an empty list, not an error.
    outside->add_oid_string("1.3.6.1.2.1.43.18.1.1.8.1.1", false);
    PduList empty = pdu_list();
    ASSERT_EQ(outside->get_data(empty.get(), "1.3.6.1.2.1.43.18.1.1.8"), PMC_OK);
    EXPECT_EQ(empty->get_count(), 0u);
}

// Answers far larger than a request may be: whole texts in datagrams of any size, over every
// version, and walks whose steps name the last answer without sending its value back.
TEST(GetData, LongAnswersArriveWholeOverEveryVersion)
{
    // Both texts are declared before the records and the agent and so outlive them, which keeps
    // the c_str() pointers in the records valid.
    const std::string long_text(3000, 'L');
    const std::string longer_text(6000, 'M');
    const std::vector<snmp_testing::AgentRecord> records = {
        {"1.3.6.1.2.1.1.1.0", "4", long_text.c_str()},
        {"1.3.6.1.2.1.1.3.0", "67", "1"},
        {"1.3.6.1.2.1.43.18.1.1.8.1.1", "4", long_text.c_str()},
        {"1.3.6.1.2.1.43.18.1.1.8.1.2", "4", longer_text.c_str()},
        {"1.3.6.1.2.1.43.18.1.1.8.1.3", "4", "short"},
        {"1.3.6.1.6.3.10.2.1.3.0", "2", "1000"},
    };
    // This test needs records of its own, so it starts a separate agent instead of using the
    // shared one. The agent stops with the test, when the variable goes out of scope.
    snmp_testing::AgentOptions options;
    options.ipv6 = false;
    options.records = records;
    options.users = snmp_testing::shared_agent_users();
    snmp_testing::LoopbackAgent agent;
    ASSERT_TRUE(agent.start(options)) << agent.error();
    PmcUsmParam usm{"aesuser", 2, 2, 2, "aesauthpass", "aesprivpass", "public"};
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        Client get = client();
        get->set_community("public");
        ASSERT_EQ(get->init(agent.address().c_str(), 1, agent.port(), version, &usm, 2000, 0, 0), PMC_OK);
        get->add_oid_string("1.3.6.1.2.1.1.1", true);
        char text[PMC_TEXT_BUFFER_SIZE];
        ASSERT_EQ(get->get_data(text), PMC_OK);
        // The single read can only show the first 255 characters because of the caller's buffer.
        // That the full 3000 and 6000 characters arrive is checked by the walk below, whose PDUs
        // keep the whole values.
        EXPECT_EQ(std::string(text), long_text.substr(0, PMC_TEXT_BUFFER_SIZE - 1));

        Client walk = client();
        walk->set_community("public");
        ASSERT_EQ(walk->init(agent.address().c_str(), 1, agent.port(), version, &usm, 2000, 0, 0), PMC_OK);
        walk->add_oid_string("1.3.6.1.2.1.43.18.1.1.8", false);
        PduList list = pdu_list();
        ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.2.1.43.18.1.1.8"), PMC_OK);
        EXPECT_EQ(walked(list.get()), (std::vector<std::string>{"1.3.6.1.2.1.43.18.1.1.8.1.1=" + long_text,
                                                               "1.3.6.1.2.1.43.18.1.1.8.1.2=" + longer_text,
                                                               "1.3.6.1.2.1.43.18.1.1.8.1.3=short"}));
    }
}

TEST(GetData, RequestsCarryNullValuesNotTheLastAnswers)
{
    // The responder answers with a long text and records what each request carried.
    std::vector<std::string> carried;
    std::mutex lock;
    // The script works on carried and lock by reference, so both are declared before the responder
    // and destroyed after it. The mutex guards the vector between the script and the checks at the
    // end of the test.
    Responder peer([&](IPmsPdu* r, CPmsCommunityTarget* t, int index) {
        {
            std::lock_guard<std::mutex> hold(lock);
            const IPmsValue* value = r->get_varbind_list()->at(0)->get_value();
            // "none" keeps a varbind without a value object apart from one that carries an
            // explicit null, which is what is wanted here.
            carried.push_back(value ? std::to_string(value->get_type()) : "none");
        }
        // Two rows of texts longer than a request may be, then the end of the column.
        const std::string name = index < 2 ? "1.3.6.1.4.1.9.1." + std::to_string(index + 1) : "1.3.6.1.4.1.10.1";
        // Requests 0 and 1 get rows 1 and 2, and request 2 gets 1.3.6.1.4.1.10.1, which lies
        // outside the prefix. The answer holds one varbind even when the walk asks for several
        // rows, so two rows take three requests.
        return answer_with(name, std::string(1500, 'z'))(r, t, index);
    });
    Client walk = responder_client(peer);
    walk->add_oid_string("1.3.6.1.4.1.9.1", false);
    PduList list = pdu_list();
    ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.4.1.9.1"), PMC_OK);
    EXPECT_EQ(list->get_count(), 2u);
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(carried.size(), 3u);
    for (const std::string& type : carried) EXPECT_EQ(type, std::to_string(PMS_TYPE_NULL));
}

// A name is kept only if it lies under the prefix and comes after the one before. In the first
// case 9.1.5 is kept once, and its repetition in the second answer ends the walk. The prefix
// itself is no step forward from the start, and an error status counts for more than a fitting
// name. Each of these ends is reported as PMC_OK with the rows found so far.
TEST(GetData, WalkEndsWhenAnAgentDoesNotMoveForward)
{
    struct Case {
        const char* name;
        const char* answer;
        long error_status;
        std::size_t kept;
    } cases[] = {
        {"same name again and again", "1.3.6.1.4.1.9.1.5", 0, 1},
        {"an ancestor of the prefix", "1.3.6.1.4", 0, 0},
        {"the prefix itself", "1.3.6.1.4.1.9", 0, 0},
        {"noSuchName with a name under the prefix", "1.3.6.1.4.1.9.1.5", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Responder peer(answer_with(c.answer, "x", c.error_status));
        Client walk = responder_client(peer);
        walk->add_oid_string("1.3.6.1.4.1.9", false);
        PduList list = pdu_list();
        EXPECT_EQ(walk->get_data(list.get(), "1.3.6.1.4.1.9"), PMC_OK);
        EXPECT_EQ(list->get_count(), c.kept);
        // The bound matters as much as the rows: an agent that stands still must be noticed by the
        // second answer, long before PMC_WALK_STEP_LIMIT.
        EXPECT_LE(peer.seen().size(), 2u);
    }
}

// The statuses are noSuchName (2), readOnly (4), genErr (5) and noAccess (6). The client maps them
// all to PMC_E_NO_VALUE, so a caller cannot tell from the result why a set failed.
TEST(GetData, SetSucceedsOnlyWithoutAnErrorStatus)
{
    struct Case {
        long error_status;
        int result;
    } cases[] = {{0, PMC_OK}, {2, PMC_E_NO_VALUE}, {4, PMC_E_NO_VALUE}, {5, PMC_E_NO_VALUE}, {6, PMC_E_NO_VALUE}};
    for (const Case& c : cases) {
        Responder peer(answer_with("1.3.6.1.4.1.9.1.0", "", c.error_status));
        Client set = responder_client(peer);
        // This overload joins the name and the suffix with a dot and takes the integer to write,
        // so the request names 1.3.6.1.4.1.9.1.0, as the check on the seen names confirms.
        ASSERT_EQ(set->add_oid_string("1.3.6.1.4.1.9.1", "0", 3), PMC_OK);
        EXPECT_EQ(set->set_data(), c.result) << "error status " << c.error_status;
        ASSERT_EQ(peer.seen().size(), 1u);
        EXPECT_EQ(peer.seen()[0].oids, std::vector<std::string>{"1.3.6.1.4.1.9.1.0"});
    }

    Client real = agent_client();
    ASSERT_TRUE(real);
    ASSERT_EQ(real->add_oid_string("1.3.6.1.2.1.1.5", "0", 7), PMC_OK);  // sysName is read-only
    EXPECT_EQ(real->set_data(), PMC_E_NO_VALUE);
}

TEST(GetData, TextIsCutToTheCallersBuffer)
{
    Responder peer(answer_with("1.3.6.1.4.1.9.1.0", std::string(400, 't')));
    Client get = responder_client(peer);
    get->add_oid_string("1.3.6.1.4.1.9.1", true);
    // The 16 extra bytes lie beyond what get_data may write. The 400-character answer fills
    // indexes 0 to 254 and the terminator goes to 255, so every '#' from index 256 on must still
    // be there.
    char buffer[PMC_TEXT_BUFFER_SIZE + 16];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(get->get_data(buffer), PMC_OK);
    EXPECT_EQ(std::strlen(buffer), PMC_TEXT_BUFFER_SIZE - 1);
    for (std::size_t k = PMC_TEXT_BUFFER_SIZE; k < sizeof buffer; ++k) EXPECT_EQ(buffer[k], '#');
}

TEST(EntryPoints, NetworkServiceForwarders)
{
    EXPECT_EQ(pmc_get_network_service(), PMC_OK);
    int protocol = 0;
    EXPECT_EQ(pmc_get_protocol("::1", &protocol), PMC_OK);
    EXPECT_EQ(protocol, 4);
    bool yes = false;
    EXPECT_EQ(pmc_is_same_address("0::1", "::1", &yes), PMC_OK);
    EXPECT_TRUE(yes);
    // yes is still true from the check before, so reading false afterwards proves that the call
    // wrote its result.
    EXPECT_EQ(pmc_is_transport_available(2, &yes), PMC_OK);
    EXPECT_FALSE(yes);
    // The address comes back in its short form, in a string that the caller has to release.
    CPmcByteString* text = nullptr;
    ASSERT_EQ(pmc_resolve_address("0:0::1", &text), PMC_OK);
    EXPECT_STREQ(text->c_str(), "::1");
    text->release();
    // get_protocol needs no init: it works from the address text alone, here on a fresh client.
    Client get = client();
    EXPECT_EQ(get->get_protocol("10.0.0.1", &protocol), PMC_OK);
    EXPECT_EQ(protocol, 1);
    EXPECT_NE(pmc_export_get_log_manager(), nullptr);
}

TEST(GetData, Version2ReadsAndWalksOverSnmpV3)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    // Security level 2 with MD5 and DES. No community is set on these clients, because SNMPv3
    // identifies the user through these parameters.
    PmcUsmParam usm{"desuser", 2, 1, 1, "desauthpass", "desprivpass", "public"};
    Client get = client();
    ASSERT_EQ(get->init(agent->address().c_str(), 1, agent->port(), 2, &usm, 2000, 1, 0), PMC_OK);
    ASSERT_EQ(get->add_oid_string("1.3.6.1.2.1.43.11.1.1.9.1.4", false), PMC_OK);
    long level = 0;
    ASSERT_EQ(get->get_data(&level), PMC_OK);
    EXPECT_EQ(level, 95);

    Client walk = client();
    // The same agent and port are reached over IPv6 here (protocol 4), so this walk covers the
    // second transport as well.
    ASSERT_EQ(walk->init("::1", 4, agent->port(), 2, &usm, 2000, 1, 0), PMC_OK);
    walk->add_oid_string("1.3.6.1.2.1.43.8.2.1.13", false);
    PduList list = pdu_list();
    ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.2.1.43.8.2.1.13"), PMC_OK);
    EXPECT_EQ(walked(list.get()), (std::vector<std::string>{"1.3.6.1.2.1.43.8.2.1.13.1.1=Tray 1",
                                                           "1.3.6.1.2.1.43.8.2.1.13.1.2=Bypass"}));

    // A wrong privacy pass phrase does not show at init, which succeeds; it fails only when a
    // request is made. The short time-out without retries limits the wait, and the check accepts
    // any failure code.
    PmcUsmParam wrong{"desuser", 2, 1, 1, "desauthpass", "wrong-privacy", "public"};
    Client refused = client();
    ASSERT_EQ(refused->init(agent->address().c_str(), 1, agent->port(), 2, &wrong, 800, 0, 0), PMC_OK);
    refused->add_oid_string("1.3.6.1.2.1.1.5.0", false);
    char text[PMC_TEXT_BUFFER_SIZE];
    EXPECT_NE(refused->get_data(text), PMC_OK);
}

TEST(FindDeviceSnmp, BroadcastFindsTheAgentOnceOverV1AndV3)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    PmcUsmParam usm{"shauser", 1, 2, 1, "shaauthpass", "", "public"};
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        long error = -1;
        IPmcFindDeviceSnmp* find = pmc_create_find_device_snmp(&error);
        ASSERT_EQ(error, PMC_OK);
        find->set_community("public");
        ASSERT_EQ(find->init("127.255.255.255", 1, agent->port(), version, &usm, 500, 0, 0), PMC_OK);
        ASSERT_EQ(find->add_oid_string("1.3.6.1.2.1.1.2"), PMC_OK);
        IPmsSnmpPacketList* answers = nullptr;
        ASSERT_EQ(find->send_broad_cast(&answers), PMC_OK);
        ASSERT_NE(answers, nullptr);
        EXPECT_EQ(answers->get_count(), 1u);
        IPmcListPosition* at = answers->create_position(&error);
        IPmsSnmpPacket* packet = answers->get_at(at);
        // Only the position is given back here. The packet still belongs to the list, so it has to
        // be read before answers->release() below.
        answers->release_position(at);
        // Stops the test before the packet is used: the count above is only an EXPECT, so an empty
        // list would get this far.
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(value_text(packet->get_pdu()->get_varbind_list()->at(0)),
                  "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48");
        int protocol = 0;
        EXPECT_EQ(find->get_protocol("127.255.255.255", &protocol), PMC_OK);
        EXPECT_EQ(protocol, 1);
        answers->release();
        find->release();
    }
}

// Over SNMPv2c a walk asks for many rows at once; over SNMPv1 it asks row by row. Both list the
// same rows, one PDU each.
TEST(GetData, WalksInBulkOverV2cAndRowByRowOverV1)
{
    TableAgent table(3, 10);
    std::vector<std::string> rows[2];
    for (int version : {0, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        // std::cref keeps the responder from copying the table; the table is declared outside the
        // loop and outlives every responder.
        Responder peer(std::cref(table));
        Client walk = responder_client(peer, version);
        for (const char* column : {"1.3.6.1.4.1.9.1.1", "1.3.6.1.4.1.9.1.2", "1.3.6.1.4.1.9.1.3"})
            walk->add_oid_string(column, false);
        PduList list = pdu_list();
        // The prefix is that of the first column alone, and it decides the end for the whole row.
        // After row 10 the first column moves on to 1.3.6.1.4.1.9.1.2.1, and the row that starts
        // with it is dropped.
        ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.4.1.9.1.1"), PMC_OK);
        rows[version] = walked_rows(list.get());
        const std::vector<Seen> seen = peer.seen();
        if (version == 0) {
            ASSERT_EQ(seen.size(), 11u);  // ten rows and the end
            for (const Seen& s : seen) EXPECT_EQ(s.type, PMS_PDU_GET_NEXT);
        } else {
            // Eight rows first, then twice as many: two requests for the ten rows and the end.
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].type, PMS_PDU_GET_BULK);
            EXPECT_EQ(seen[0].error_index, 8u);
            // Twice the first 8 rows is 16, which is also the ceiling for three columns: 48
            // varbinds divided by 3. The request goes on from row 8, the last one received, and
            // its answer holds rows 9 and 10 and the end.
            EXPECT_EQ(seen[1].error_index, 16u);
            EXPECT_EQ(seen[1].oids, (std::vector<std::string>{"1.3.6.1.4.1.9.1.1.8", "1.3.6.1.4.1.9.1.2.8",
                                                              "1.3.6.1.4.1.9.1.3.8"}));
        }
    }
    ASSERT_EQ(rows[0].size(), 10u);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[1][9], "1.3.6.1.4.1.9.1.1.10=c1r10 1.3.6.1.4.1.9.1.2.10=c2r10 1.3.6.1.4.1.9.1.3.10=c3r10 ");
}

// An agent that refuses a GETBULK as tooBig, or cuts its answer short of a row, still gets walked
// to the end: with fewer repetitions, and at last with GET-NEXT.
TEST(GetData, BulkWalkAsksForFewerRowsWhenAnAnswerIsTooBig)
{
    struct Case {
        const char* name;
        std::size_t most_rows, cut;
        std::size_t last_repetitions;
    } cases[] = {
        {"tooBig above three rows", 3, 1000, 2},
        {"answers cut to two varbinds", 1000, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableAgent table(3, 5);
        // Both limits are set before the responder exists, because it reads this very table
        // through the reference and not a copy.
        table.most_rows = c.most_rows;
        table.cut = c.cut;
        Responder peer(std::cref(table));
        Client walk = responder_client(peer);
        for (const char* column : {"1.3.6.1.4.1.9.1.1", "1.3.6.1.4.1.9.1.2", "1.3.6.1.4.1.9.1.3"})
            walk->add_oid_string(column, false);
        PduList list = pdu_list();
        ASSERT_EQ(walk->get_data(list.get(), "1.3.6.1.4.1.9.1.1"), PMC_OK);
        const std::vector<std::string> rows = walked_rows(list.get());
        ASSERT_EQ(rows.size(), 5u);
        // The last row complete, together with the count of five, shows that no row was lost or
        // listed twice while the requests shrank.
        EXPECT_EQ(rows[4], "1.3.6.1.4.1.9.1.1.5=c1r5 1.3.6.1.4.1.9.1.2.5=c2r5 1.3.6.1.4.1.9.1.3.5=c3r5 ");
        const std::vector<Seen> seen = peer.seen();
        ASSERT_FALSE(seen.empty());
        // Only the last request is checked, so the test leaves open how many attempts it takes to
        // get there.
        const Seen& last = seen.back();
        EXPECT_EQ(last.type, c.last_repetitions ? PMS_PDU_GET_BULK : PMS_PDU_GET_NEXT);
        if (c.last_repetitions) {
            EXPECT_EQ(last.error_index, c.last_repetitions);
        }
    }
}

// The clients of one device handle ask from one socket; clients of their own each from theirs.
TEST(GetData, ClientsOfASharedSocketAskFromOnePort)
{
    Responder peer(answer_with("1.3.6.1.2.1.1.5.0", "name"));
    long error = 0;
    PmsSharedSocket* shared = pmc_create_shared_socket(&error);
    ASSERT_TRUE(shared);
    // Each client is destroyed at the end of its round, so all of them are gone before the shared
    // socket is released below, as its contract demands.
    for (bool share : {true, true, false, false}) {
        Client get = responder_client(peer);
        if (share) {
            // Has to come before the client's first request, which is the get_data call below.
            ASSERT_EQ(pmc_client_share_socket(get.get(), shared), PMC_OK);
        }
        get->add_oid_string("1.3.6.1.2.1.1.5", true);
        char text[PMC_TEXT_BUFFER_SIZE];
        ASSERT_EQ(get->get_data(text), PMC_OK);
        EXPECT_STREQ(text, "name");
    }
    pmc_release_shared_socket(shared);
    const std::vector<Seen> seen = peer.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].source_port, seen[1].source_port);
    // The shared socket stays open during all four rounds and holds its port, so the other clients
    // cannot get the same one. They are not compared with each other: the third client is gone
    // when the fourth asks, and the system may hand out its port again.
    EXPECT_NE(seen[2].source_port, seen[0].source_port);
    EXPECT_NE(seen[3].source_port, seen[0].source_port);
}
