// Tests of the SNMPv3 session against the loopback agent's users.
#include "session_fixture.h"

#include "snmp/core/pmc_result.h"
#include "snmp/session/session_dispatcher.h"
#include "snmp/session/v3_request_session.h"
#include "snmp/testing/loopback_agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace session_test;

namespace {

// Builds a complete SNMPv3 target that the caller must release. The level is 0 for no security, 1
// for authentication and 2 for authentication with privacy; unused protocols are passed as 0 and
// unused pass phrases as empty strings.
CPmsUsmTarget* usm_target(const std::string& address, unsigned short port, const char* user, int level, int auth,
                          int priv, const char* auth_phrase, const char* priv_phrase, long timeout_ms = 1500)
{
    long error = 0;
    CPmsUsmTarget* target = pms_create_usm_target(&error);
    target->set_timeout(timeout_ms);
    // Without retries an unanswered request waits for a single time-out, which keeps the silent
    // cases short and the timing checks meaningful.
    target->set_retries(0);
    target->set_version(PMS_SNMP_V3);
    target->set_max_size(1400);
    int code = 0;
    IPmcNetworkAddress* peer = pmc_create_network_address_from_text(address.c_str(), port, &code);
    target->set_address(peer);
    peer->release();
    target->set_security_name(user);
    target->set_security_level(level);
    target->set_auth_protocol(auth);
    target->set_priv_protocol(priv);
    target->set_auth_pass_phrase(auth_phrase);
    target->set_priv_pass_phrase(priv_phrase);
    // The context the shared agent is asked in. A test against an agent without this context has
    // to replace it after the call.
    target->set_context_name("public");
    return target;
}

// An answer without varbinds gives an empty string, so the comparison with the expected value
// fails instead of reading past the list.
std::string first_value(const IPmsPdu* pdu)
{
    const IPmsVarBindList* list = pdu->get_varbind_list();
    return list && list->get_count() ? value_text(list->at(0)) : "";
}

}  // namespace

TEST(V3Session, PeerNamesAndErrorCodes)
{
    struct Case {
        const char* text;
        unsigned short port;
        const char* name;
    } cases[] = {{"192.168.1.20", 161, "192.168.1.20:161"},
                 {"fe80::1", 161, "udp6:[fe80::1]:161"},
                 {"00000000:000000000001", 36879, "ipx:00000000:000000000001/36879"},
                 {"10.0.0.9", 0, "10.0.0.9:161"}};
    for (const Case& c : cases) {
        int error = 0;
        IPmcNetworkAddress* address = pmc_create_network_address_from_text(c.text, c.port, &error);
        std::string name;
        EXPECT_EQ(pms_v3_peer_name(address, &name), PMC_OK);
        EXPECT_EQ(name, c.name);
        address->release();
    }
    // Each row holds the library's code and the framework code expected for it. Zero stays zero,
    // and the last row shows a code without a mapping of its own falling back to -200.
    const int map[][2] = {{0, 0}, {-24, -203}, {-12, -205}, {-62, -3}, {-35, -214}, {-66, -10}, {-25, -204}, {-13, -250}, {-999, -200}};
    for (const auto& row : map) EXPECT_EQ(pms_v3_map_library_error(row[0]), row[1]) << row[0];
}

// Sends a GET and a GETNEXT for each user through one dispatcher, so keys and engine data of
// earlier users are already present when the next one is served. The ::1 rows take the same path
// over IPv6.
TEST(V3Session, EverySecurityLevelAgainstTheAgent)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    struct Case {
        const char* user;
        int level, auth, priv;
        const char* auth_phrase;
        const char* priv_phrase;
        std::string address;
    } cases[] = {
        {"plainuser", 0, 0, 0, "", "", agent->address()},
        {"md5user", 1, 1, 0, "md5authpass", "", agent->address()},
        {"shauser", 1, 2, 0, "shaauthpass", "", "::1"},
        {"desuser", 2, 1, 1, "desauthpass", "desprivpass", agent->address()},
        {"aesuser", 2, 2, 2, "aesauthpass", "aesprivpass", "::1"},
    };
    long error = 0;
    Owned<SessionDispatcher> session(pms_create_session_dispatcher(&error));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Owned<IPmsSnmpTarget> target(usm_target(c.address, agent->port(), c.user, c.level, c.auth, c.priv,
                                                c.auth_phrase, c.priv_phrase));
        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.43.11.1.1.9.1.2"}));
        ASSERT_EQ(session->send_sync(get.get(), target.get()), PMC_OK);
        // The answer is written into the request object itself: a PDU sent as a GET comes back
        // with the response type and filled-in values.
        EXPECT_EQ(get->get_type(), PMS_PDU_RESPONSE);
        EXPECT_EQ(first_value(get.get()), "QX-M470");
        EXPECT_EQ(value_text(get->get_varbind_list()->at(1)), "45");
        // The engine ID was not set by the test. It is found during the exchange and stored on the
        // caller's target.
        EXPECT_GT(dynamic_cast<CPmsUsmTarget*>(target.get())->get_engine_id()->get_length(), 0u);

        // Reuses the target that now carries an engine ID, so this request also covers the case
        // where the engine is already known. The name 1.3.6.1.2.1.1.5 is replaced in place by its
        // successor, 1.3.6.1.2.1.1.5.0.
        Owned<IPmsPdu> next(make_pdu(PMS_PDU_GET_NEXT, {"1.3.6.1.2.1.1.5"}));
        ASSERT_EQ(session->send_sync(next.get(), target.get()), PMC_OK);
        EXPECT_EQ(oid_text(next->get_varbind_list()->at(0)), "1.3.6.1.2.1.1.5.0");
    }
}

// The order of the rows is the point of this test. The wrong pass phrase follows a success for the
// same user, so leftover keys would let it through, and the last row shows that the failures do
// not spoil later requests of that user.
TEST(V3Session, WrongPassPhraseAndUnknownUserAreSecurityFailures)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    long error = 0;
    Owned<SessionDispatcher> session(pms_create_session_dispatcher(&error));
    struct Case {
        const char* name;
        const char* user;
        const char* auth_phrase;
        int result;
    } cases[] = {
        {"right first", "shauser", "shaauthpass", PMC_OK},
        // The keys of the first exchange must not linger in the library for the second.
        {"wrong pass phrase", "shauser", "not-the-phrase", PMC_E_SECURITY},
        // This agent does not answer users it does not know.
        {"unknown user", "nobody", "whatever1", PMC_E_TIMEOUT},
        {"right again", "shauser", "shaauthpass", PMC_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new target, so anything carried over between rows can come only from the
        // session or the library. The 800 ms limit is what the unknown user's row waits for.
        Owned<IPmsSnmpTarget> target(usm_target(agent->address(), agent->port(), c.user, 1, 2, 0, c.auth_phrase, "", 800));
        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
        const int result = session->send_sync(get.get(), target.get());
        EXPECT_EQ(result, c.result);
    }
}

// An agent's refusal ends the request as a security failure as soon as it arrives: a report
// (snmpd reports a wrong digest, an unknown user, an unsupported level) or an answer that fails
// authentication here (snmpsimd answers a wrong authentication pass phrase at authPriv so).
// Only an agent that stays silent makes the request wait for its time-out.
TEST(V3Session, RefusalsEndTheRequestAtOnceOnlySilenceIsATimeOut)
{
    // Two agents are needed because they refuse differently: for an unknown user the simulator
    // stays silent, while snmpd sends a report.
    snmp_testing::LoopbackAgent* simulator = snmp_testing::shared_printer_agent();
    ASSERT_NE(simulator, nullptr);
    snmp_testing::AgentOptions options;
    options.program = snmp_testing::AgentProgram::snmpd;
    options.ipv6 = false;
    // Both agents get the same users, so a difference in the result comes from the agent and not
    // from its accounts.
    options.users = snmp_testing::shared_agent_users();
    snmp_testing::LoopbackAgent snmpd;
    // Prints the agent's own error text when it fails to start; nothing below can run without it.
    ASSERT_TRUE(snmpd.start(options)) << snmpd.error();

    const long timeout_ms = 2000;
    struct Case {
        const char* name;
        snmp_testing::LoopbackAgent* agent;
        const char* user;
        int level, auth, priv;
        const char* auth_phrase;
        const char* priv_phrase;
        int result;
    } cases[] = {
        {"snmpsimd, authPriv, wrong authentication pass phrase", simulator, "desuser", 2, 1, 1, "not-the-phrase",
         "desprivpass", PMC_E_SECURITY},
        {"snmpsimd, authNoPriv, wrong pass phrase", simulator, "shauser", 1, 2, 0, "not-the-phrase", "", PMC_E_SECURITY},
        {"snmpsimd, wrong privacy pass phrase: silence", simulator, "aesuser", 2, 2, 2, "aesauthpass", "not-the-phrase",
         PMC_E_TIMEOUT},
        {"snmpsimd, right pass phrases", simulator, "desuser", 2, 1, 1, "desauthpass", "desprivpass", PMC_OK},
        {"snmpd, wrong digest", &snmpd, "shauser", 1, 2, 0, "not-the-phrase", "", PMC_E_SECURITY},
        {"snmpd, authPriv, wrong authentication pass phrase", &snmpd, "desuser", 2, 1, 1, "not-the-phrase",
         "desprivpass", PMC_E_SECURITY},
        {"snmpd, unknown user", &snmpd, "nobody", 1, 2, 0, "whatever1", "", PMC_E_SECURITY},
        {"snmpd, unsupported security level", &snmpd, "shauser", 2, 2, 1, "shaauthpass", "privpass1", PMC_E_SECURITY},
        {"snmpd, right pass phrases", &snmpd, "aesuser", 2, 2, 2, "aesauthpass", "aesprivpass", PMC_OK},
    };
    // One dispatcher serves all rows and both agents. The rows with right pass phrases come after
    // refusals, so they also show that a refusal leaves the session usable.
    long error = 0;
    Owned<SessionDispatcher> session(pms_create_session_dispatcher(&error));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<IPmsSnmpTarget> target(usm_target(c.agent->address(), c.agent->port(), c.user, c.level, c.auth, c.priv,
                                                c.auth_phrase, c.priv_phrase, timeout_ms));
        // snmpd serves no contexts of its own.
        if (c.agent == &snmpd) dynamic_cast<CPmsUsmTarget*>(target.get())->set_context_name("");
        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
        // Measured around the send alone, on a clock that does not jump when the system time is
        // set.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(session->send_sync(get.get(), target.get()), c.result);
        if (c.result == PMC_E_SECURITY) {
            // The result code by itself would not show whether the request first waited. A refusal
            // has to arrive in less than the 2000 ms time-out, which with no retries is the whole
            // waiting time.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(timeout_ms));
        }
        if (c.result == PMC_OK) {
            EXPECT_EQ(first_value(get.get()), "QX-M470");
        }
    }
}

// Uses the version 3 session directly, without the dispatcher, so that its own argument checks are
// what refuses the request.
TEST(V3Session, RefusesTargetsThatAreNotVersion3WithoutTraffic)
{
    // The script answers nothing, but the responder still records each request it can decode,
    // which is what the final check relies on.
    Responder peer([](IPmsPdu*, CPmsCommunityTarget*, int) { return std::vector<Reply>{}; });
    Owned<IPmsSnmpTarget> target(usm_target("127.0.0.1", peer.port(), "user", 0, 0, 0, "", ""));
    // The target is otherwise complete, so the version is the only reason left for the refusal.
    target->set_version(PMS_SNMP_V1);
    long error = 0;
    Owned<IPmsRequestSession> v3(pms_create_v3_request_session(&error));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
    EXPECT_EQ(v3->send_sync(get.get(), target.get()), PMC_E_INVALID_ARG);
    // Here the version is right and the level is not: 7 lies outside the levels 0 to 2 used
    // elsewhere in these tests.
    Owned<IPmsSnmpTarget> bad_level(usm_target("127.0.0.1", peer.port(), "user", 7, 0, 0, "", ""));
    EXPECT_EQ(v3->send_sync(get.get(), bad_level.get()), PMC_E_INVALID_ARG);
    EXPECT_TRUE(peer.seen().empty());
}

// Sends to the broadcast address of the loopback network, where the engine is not known
// beforehand. It has to be discovered before the authenticated and encrypted request can be
// answered.
TEST(V3Session, BroadcastDiscoversTheEngineAndAsksIt)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    long error = 0;
    Owned<SessionDispatcher> session(pms_create_session_dispatcher(&error));
    Owned<IPmsSnmpTarget> target(usm_target("127.255.255.255", agent->port(), "aesuser", 2, 2, 2, "aesauthpass",
                                            "aesprivpass", 600));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.2.0"}));
    IPmsSnmpPacketList* answers = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(get.get(), target.get(), &answers), PMC_OK);
    // Takes ownership before the next assertion, so the list is released even when the count is
    // wrong and the test returns early.
    Owned<IPmsSnmpPacketList> list(answers);
    ASSERT_EQ(list->get_count(), 1u);
    IPmcListPosition* at = list->create_position(&error);
    IPmsSnmpPacket* packet = list->get_at(at);
    // The position is an object of its own and has to be given back to the list. The packet is
    // used afterwards, so it does not depend on the position, but it must not be used once the
    // list is gone.
    list->release_position(at);
    EXPECT_EQ(first_value(packet->get_pdu()), "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48");
    void* usm = nullptr;
    // Asks the packet's target for its USM form instead of assuming it; the pointer starts as
    // null, so an unsupported interface is caught by the assertion.
    packet->get_target()->query_interface(PMS_TARGET_IID_USM, &usm);
    ASSERT_NE(usm, nullptr);
    // Checks the target inside the answer, which identifies the responding engine, and not the
    // broadcast target the request was sent to.
    EXPECT_GT(static_cast<CPmsUsmTarget*>(usm)->get_engine_id()->get_length(), 0u);
}

// The library's headers come last: they define macros of their own.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

// Feeds hand-built library PDUs to the conversion, with no network involved. An error status above
// 18 is stored as 100, as the row with 25 shows. The rows that must fail carry -1 as stored
// status, which is never compared because those checks run only for PMC_OK.
TEST(V3Session, AnswersAreConvertedWithTheirTypesAndStatus)
{
    struct Case {
        const char* name;
        long version;
        int level;
        long error_status;
        u_char type;
        int result;
        long stored_status;
    } cases[] = {
        {"gauge and an error status above 18", SNMP_VERSION_3, SNMP_SEC_LEVEL_AUTHPRIV, 25, 0x47, PMC_OK, 100},
        {"plain answer", SNMP_VERSION_3, SNMP_SEC_LEVEL_NOAUTH, 0, ASN_INTEGER, PMC_OK, 0},
        {"not an SNMPv3 answer", SNMP_VERSION_2c, SNMP_SEC_LEVEL_NOAUTH, 0, ASN_INTEGER, PMC_E_INVALID_ARG, -1},
        {"a value type with no framework value", SNMP_VERSION_3, SNMP_SEC_LEVEL_NOAUTH, 0, 0x45, PMC_E_LOAD_FAILED, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        netsnmp_pdu* answer = snmp_pdu_create(SNMP_MSG_RESPONSE);
        answer->version = c.version;
        answer->securityLevel = c.level;
        answer->errstat = c.error_status;
        // Error indexes count varbinds from 1, and this answer has just one; 0 goes with an answer
        // without error.
        answer->errindex = c.error_status ? 1 : 0;
        const oid name[] = {1, 3, 6, 1, 2, 1, 1, 7, 0};
        const u_char engine[] = {0x80, 0, 0x1f, 0x88, 4};
        // Must be a heap copy, because snmp_free_pdu() frees the engine ID together with the PDU.
        // Pointing at the local array would make it free stack memory.
        answer->securityEngineID = static_cast<u_char*>(netsnmp_memdup(engine, sizeof engine));
        answer->securityEngineIDLen = sizeof engine;
        const long number = 72;
        // The 9 counts the numbers of the OID, not its bytes, while the value's size is given in
        // bytes. The library copies both, so the locals may go out of scope.
        snmp_pdu_add_variable(answer, name, 9, c.type, &number, sizeof number);
        long error = 0;
        Owned<IPmsPdu> pdu(pms_create_pdu(&error));
        Owned<CPmsUsmTarget> target(pms_create_usm_target(&error));
        // Fills two objects from one answer: type, status and varbinds go to the PDU, engine ID
        // and version to the target.
        EXPECT_EQ(pms_v3_convert_answer(answer, pdu.get(), target.get()), c.result);
        if (c.result == PMC_OK) {
            EXPECT_EQ(pdu->get_type(), PMS_PDU_RESPONSE);
            EXPECT_EQ(pdu->get_error_status(), c.stored_status);
            ASSERT_EQ(pdu->get_varbind_list()->get_count(), 1u);
            EXPECT_EQ(oid_text(pdu->get_varbind_list()->at(0)), "1.3.6.1.2.1.1.7.0");
            EXPECT_EQ(value_text(pdu->get_varbind_list()->at(0)), "72");
            EXPECT_EQ(target->get_engine_id()->get_length(), sizeof engine);
            EXPECT_EQ(target->get_version(), PMS_SNMP_V3);
        }
        // The conversion leaves the library PDU with its caller, so it is freed here for accepted
        // and refused answers alike.
        snmp_free_pdu(answer);
    }
}

// Runs four users in parallel, three requests each, with different security levels. Each thread
// has its own dispatcher, target and PDUs, so what the threads share is the agent and whatever the
// library keeps for the process.
TEST(V3Session, RequestsOnSeveralThreadsAtOnceAllSucceed)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    struct User {
        const char* name;
        int level, auth, priv;
        const char* auth_phrase;
        const char* priv_phrase;
    } users[] = {{"md5user", 1, 1, 0, "md5authpass", ""}, {"aesuser", 2, 2, 2, "aesauthpass", "aesprivpass"},
                 {"plainuser", 0, 0, 0, "", ""}, {"desuser", 2, 1, 1, "desauthpass", "desprivpass"}};
    // One slot per thread: each thread writes only its own element and the vector is not resized,
    // so no lock is needed. The 4 here, in the loop and in the final check must match the number
    // of users.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The thread number is captured by value, since the loop variable moves on while the
            // thread runs. The objects captured by reference stay valid because the threads are
            // joined before the function ends.
            const User& u = users[t];
            long error = 0;
            Owned<SessionDispatcher> session(pms_create_session_dispatcher(&error));
            for (int k = 0; k < 3; ++k) {
                Owned<IPmsSnmpTarget> target(usm_target(agent->address(), agent->port(), u.name, u.level, u.auth, u.priv,
                                                        u.auth_phrase, u.priv_phrase));
                Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
                // A wrong value counts as a failure just like an error code, which would reveal
                // answers mixed up between threads. The value is read only after a successful
                // send.
                if (session->send_sync(get.get(), target.get()) != PMC_OK || first_value(get.get()) != "QX-M470")
                    ++failures[t];
            }
        });
    // The counters may be read only after all the joins, which also make the threads' writes
    // visible here.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
