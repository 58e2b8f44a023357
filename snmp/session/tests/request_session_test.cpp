// Tests of the dispatcher and the v1/v2c session: a real agent on loopback and a scripted responder.
#include "session_fixture.h"

#include "snmp/core/pmc_result.h"
#include "snmp/session/session_dispatcher.h"
#include "snmp/testing/loopback_agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace session_test;

namespace {

// Runs requests through a fresh dispatcher and checks what comes back in the PDU, the result code
// and, with a scripted peer, what was sent. The printer agent, shared between tests, covers
// ordinary get, get-next, set and broadcast. A Responder runs a function for each request it
// receives and sends the replies that function lists, which lets a test send wrong, damaged or
// repeated answers. The session writes the answer into the request's own PDU, so the helpers read
// values and OIDs from the same object that was sent.
Owned<SessionDispatcher> dispatcher()
{
    long error = 0;
    return Owned<SessionDispatcher>(pms_create_session_dispatcher(&error));
}

std::vector<std::string> values_of(const IPmsPdu* pdu)
{
    std::vector<std::string> out;
    const IPmsVarBindList* list = pdu->get_varbind_list();
    // The check of list sits in the loop condition, so a PDU without a varbind list gives an empty
    // vector and the comparison fails instead of the test crashing.
    for (std::size_t k = 0; list && k < list->get_count(); ++k) out.push_back(value_text(list->at(k)));
    return out;
}

std::vector<std::string> oids_of(const IPmsPdu* pdu)
{
    std::vector<std::string> out;
    const IPmsVarBindList* list = pdu->get_varbind_list();
    for (std::size_t k = 0; list && k < list->get_count(); ++k) out.push_back(oid_text(list->at(k)));
    return out;
}

// OIDs under a prefix of `depth` more sub-identifiers, numbered from 1.
std::vector<std::string> numbered_oids(int count, int depth = 6)
{
    std::string prefix = "1.3.6.1.4.1.64783.";
    // Each further "7." adds one byte to the encoded OID, so depth sets the size of a varbind.
    // With depth 6, number 5 is 1.3.6.1.4.1.64783.7.7.7.7.7.7.5.
    for (int k = 0; k < depth; ++k) prefix += "7.";
    std::vector<std::string> oids;
    for (int k = 1; k <= count; ++k) oids.push_back(prefix + std::to_string(k));
    return oids;
}

std::vector<std::string> expected_values(const std::vector<std::string>& oids)
{
    std::vector<std::string> out;
    // The scripted answers carry the letter v and the varbind's own OID as value, so a value
    // merged into the wrong place shows up.
    for (const std::string& o : oids) out.push_back("v" + o);
    return out;
}

}  // namespace

// The four cases cross IPv4 and IPv6 with v1 and v2c, each with a new dispatcher, so no session or
// socket carries over from one case to the next.
TEST(RequestSession, GetNextSetAndWalkAgainstTheRealAgent)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    struct Case {
        std::string address;
        long version;
    } cases[] = {{agent->address(), PMS_SNMP_V1}, {agent->address(), PMS_SNMP_V2C}, {"::1", PMS_SNMP_V1}, {"::1", PMS_SNMP_V2C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " v" + std::to_string(c.version));
        auto session = dispatcher();
        Owned<IPmsSnmpTarget> target(make_target(c.address.c_str(), agent->port(), "public", c.version, 2000, 1));

        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.43.11.1.1.9.1.3"}));
        ASSERT_EQ(session->send_sync(get.get(), target.get()), PMC_OK);
        // The type has changed from GET to RESPONSE because the answer replaced the contents of
        // the request. That is why each step below builds a new PDU.
        EXPECT_EQ(get->get_type(), PMS_PDU_RESPONSE);
        EXPECT_EQ(values_of(get.get()), (std::vector<std::string>{"QX-M470", "10"}));

        Owned<IPmsPdu> next(make_pdu(PMS_PDU_GET_NEXT, {"1.3.6.1.2.1.1.5"}));
        ASSERT_EQ(session->send_sync(next.get(), target.get()), PMC_OK);
        EXPECT_EQ(oids_of(next.get()), (std::vector<std::string>{"1.3.6.1.2.1.1.5.0"}));

        // The agent keeps what is set from one case to the next. With address and version in the
        // text, a value left by an earlier case cannot pass for this one.
        const std::string location = "Lab " + c.address + std::to_string(c.version);
        Owned<IPmsPdu> set(make_pdu(PMS_PDU_SET, {}));
        long error = 0;
        set->add_varbind(pms_create_oid_from_string("1.3.6.1.2.1.1.6.0", &error),
                         pms_create_value_from_string(location.c_str(), PMS_TYPE_OCTET_STRING, &error));
        ASSERT_EQ(session->send_sync(set.get(), target.get()), PMC_OK);
        EXPECT_EQ(set->get_error_status(), 0);
        Owned<IPmsPdu> check(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.6.0"}));
        ASSERT_EQ(session->send_sync(check.get(), target.get()), PMC_OK);
        EXPECT_EQ(values_of(check.get()), std::vector<std::string>{location});

        // Walk the toner levels column by get-next until the answer leaves it.
        std::vector<std::string> levels;
        std::string at = "1.3.6.1.2.1.43.11.1.1.9";
        // The limit of 20 steps ends the walk even if the agent kept answering with the same OID.
        // Four rows need only five steps.
        for (int step = 0; step < 20; ++step) {
            Owned<IPmsPdu> walk(make_pdu(PMS_PDU_GET_NEXT, {at}));
            ASSERT_EQ(session->send_sync(walk.get(), target.get()), PMC_OK);
            // A v1 agent reports the end of its data through the error status, while send_sync
            // itself still returns PMC_OK.
            if (walk->get_error_status() != 0) break;
            at = oid_text(walk->get_varbind_list()->at(0));
            // The dot at the end of the prefix matters: without it, a neighbouring column such as
            // 1.3.6.1.2.1.43.11.1.1.90 would count as part of this one.
            if (at.rfind("1.3.6.1.2.1.43.11.1.1.9.", 0) != 0) break;
            levels.push_back(value_text(walk->get_varbind_list()->at(0)));
        }
        // The third level agrees with the direct GET of row 3 above, which gave 10.
        EXPECT_EQ(levels, (std::vector<std::string>{"80", "45", "10", "95"}));
    }
}

TEST(RequestSession, WrongCommunityTimesOut)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    auto session = dispatcher();
    Owned<IPmsSnmpTarget> target(make_target(agent->address().c_str(), agent->port(), "wrong", PMS_SNMP_V2C, 300, 0));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
    // An agent does not answer a community it does not accept, so the caller sees only a timeout,
    // here after a single try of 300 ms.
    EXPECT_EQ(session->send_sync(get.get(), target.get()), PMC_E_TIMEOUT);
}

TEST(RequestSession, SilentPeerGetsEveryTryWithTheSameIdThenTimeout)
{
    Responder silent([](IPmsPdu*, CPmsCommunityTarget*, int) { return std::vector<Reply>{}; });
    auto session = dispatcher();
    // One retry means two tries of 150 ms each, so the timeout is due after about 300 ms.
    Owned<IPmsSnmpTarget> target(make_target("127.0.0.1", silent.port(), "public", PMS_SNMP_V1, 150, 1));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session->send_sync(get.get(), target.get()), PMC_E_TIMEOUT);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound is 10 ms under the nominal 300 to allow for coarse timers. The upper one
    // leaves room for a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(290));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
    const std::vector<Seen> seen = silent.seen();
    ASSERT_EQ(seen.size(), 2u);
    // Both tries carry one id, so a late answer to the first still counts while the second is
    // waiting.
    EXPECT_EQ(seen[0].request_id, seen[1].request_id);
}

TEST(RequestSession, OnlyTheRightIdFromThePeerIsAccepted)
{
    struct Case {
        const char* name;
        std::function<std::vector<Reply>(IPmsPdu*, CPmsCommunityTarget*)> script;
        int result;
    } cases[] = {
        {"foreign id first, then the answer",
         [](IPmsPdu* r, CPmsCommunityTarget* t) {
             // The foreign id comes first, so the session has to drop it and go on receiving
             // within the same try: the target below allows no retry.
             return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id() + 1000)},
                                       {Responder::answer(r, t, r->get_request_id())}};
         },
         PMC_OK},
        {"oversize datagram first, then the answer",
         [](IPmsPdu* r, CPmsCommunityTarget* t) {
             return std::vector<Reply>{{std::string(3000, '\x30')}, {Responder::answer(r, t, r->get_request_id())}};
         },
         PMC_OK},
        {"garbage first, then the answer",
         [](IPmsPdu* r, CPmsCommunityTarget* t) {
             // The sequence announces three bytes but only two follow, and the integer inside
             // lacks its value, so decoding has to fail without ending the wait.
             return std::vector<Reply>{{std::string("\x30\x03\x02\x01", 4)}, {Responder::answer(r, t, r->get_request_id())}};
         },
         PMC_OK},
        {"only foreign ids", [](IPmsPdu* r, CPmsCommunityTarget* t) {
             // The result differs from a plain timeout: something did answer, but for another
             // request.
             return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id() + 1)}};
         },
         PMC_E_OTHER_REQUEST},
        {"right id but from another port", [](IPmsPdu* r, CPmsCommunityTarget* t) {
             // The true in the reply sends it from a different port. Its id is right, yet it
             // counts as no answer at all, so the result is the timeout and not
             // PMC_E_OTHER_REQUEST.
             return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id()), true}};
         },
         PMC_E_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Responder peer([&](IPmsPdu* r, CPmsCommunityTarget* t, int) { return c.script(r, t); });
        auto session = dispatcher();
        Owned<IPmsSnmpTarget> target(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V2C, 300, 0));
        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
        EXPECT_EQ(session->send_sync(get.get(), target.get()), c.result);
        if (c.result == PMC_OK) {
            EXPECT_EQ(values_of(get.get()), std::vector<std::string>{"v1.3.6.1.2.1.1.5.0"});
        }
        // The peer of the target never changes to an answer's source.
        EXPECT_EQ(target->get_address()->get_port(), peer.port());
    }
}

TEST(RequestSession, AnswersThatDoNotMatchTheRequestAreDropped)
{
    // A short answer to a v1 GET of sysName by "public": version at byte 4, community from
    // byte 7, PDU tag at byte 13. Each damaged one also carries another value ("x..."), so a
    // damaged answer taken as data shows.
    auto damaged = [](IPmsPdu* r, CPmsCommunityTarget* t, const std::function<void(std::string&)>& damage) {
        std::string bytes = Responder::answer(r, t, r->get_request_id());
        // The OIDs are encoded as binary numbers, so this text occurs only in the value, and the
        // search cannot hit the varbind's name.
        bytes[bytes.find("v1.3.6")] = 'x';
        damage(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"version 1 to a version 0 request", [](std::string& b) { b[4] = 1; }},
        {"another community", [](std::string& b) { b[7] = 'q'; }},
        {"a GetRequest in place of the response", [](std::string& b) { b[13] = '\xA0'; }},
        {"a SetRequest in place of the response", [](std::string& b) { b[13] = '\xA3'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Responder peer([&](IPmsPdu* r, CPmsCommunityTarget* t, int index) {
            // Both targets have no retries, so each send is one request: index 0 gets the damaged
            // answer alone, index 1 gets it followed by the good one.
            std::vector<Reply> replies{{damaged(r, t, c.damage)}};
            // The second try is answered properly too.
            if (index == 1) replies.push_back({Responder::answer(r, t, r->get_request_id())});
            return replies;
        });
        auto session = dispatcher();
        Owned<IPmsSnmpTarget> once(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V1, 300, 0));
        Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
        EXPECT_NE(session->send_sync(get.get(), once.get()), PMC_OK);
        // Nothing of the damaged answer reaches the request or its target.
        EXPECT_EQ(values_of(get.get()), std::vector<std::string>{""});
        EXPECT_EQ(once->get_version(), PMS_SNMP_V1);

        Owned<IPmsSnmpTarget> twice(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V1, 300, 0));
        // The same PDU is sent again, which works only because the failed exchange left it a GET
        // with its varbind in place.
        ASSERT_EQ(session->send_sync(get.get(), twice.get()), PMC_OK);
        EXPECT_EQ(values_of(get.get()), std::vector<std::string>{"v1.3.6.1.2.1.1.5.0"});
    }
}

TEST(RequestSession, TooBigSplitsInTwoAndMergesWithErrorIndex)
{
    // tooBig for any request of more than 4 varbinds; an error at the second varbind of the
    // piece that starts with varbind 5.
    Responder peer([](IPmsPdu* r, CPmsCommunityTarget* t, int) {
        const std::size_t count = r->get_varbind_list()->get_count();
        // Error status 1 is tooBig. The session answers it by sending the halves as requests of
        // their own.
        if (count > 4) return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id(), 1, 0)}};
        const bool second_piece = oid_text(r->get_varbind_list()->at(0)) == "1.3.6.1.4.1.64783.7.7.7.7.7.7.5";
        // For the piece with varbinds 5 to 8, this reports status 2 at index 2, counted within
        // that piece.
        return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id(), second_piece ? 2 : 0, second_piece ? 2 : 0)}};
    });
    auto session = dispatcher();
    Owned<IPmsSnmpTarget> target(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V2C, 500, 0));
    const std::vector<std::string> oids = numbered_oids(8);
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, oids));
    // An error status from the agent is part of the answer, so the call itself succeeds and the
    // caller has to look into the PDU.
    ASSERT_EQ(session->send_sync(get.get(), target.get()), PMC_OK);
    EXPECT_EQ(values_of(get.get()), expected_values(oids));
    EXPECT_EQ(get->get_error_status(), 2);
    // The index is moved back to the whole request: four varbinds in the first piece plus 2 gives
    // 6.
    EXPECT_EQ(get->get_error_index(), 6u);
    const std::vector<Seen> seen = peer.seen();
    // One whole request that was refused, then the two pieces.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].oids.size(), 4u);
    EXPECT_EQ(seen[2].oids.size(), 4u);
    // Each piece has an id of its own, so an answer to the first cannot be taken for the second.
    EXPECT_NE(seen[1].request_id, seen[2].request_id);

    // Five varbinds answered tooBig become 3 and 2; a single one cannot be split.
    Owned<IPmsPdu> five(make_pdu(PMS_PDU_GET, numbered_oids(5)));
    ASSERT_EQ(session->send_sync(five.get(), target.get()), PMC_OK);
    const std::vector<Seen> after = peer.seen();
    // The three requests from before plus three new ones: number 3 is the whole request, 4 and 5
    // are its pieces.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[4].oids.size(), 3u);
    EXPECT_EQ(after[5].oids.size(), 2u);

    Responder always_too_big([](IPmsPdu* r, CPmsCommunityTarget* t, int) {
        return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id(), 1, 0)}};
    });
    Owned<IPmsSnmpTarget> small(make_target("127.0.0.1", always_too_big.port(), "public", PMS_SNMP_V1, 500, 0));
    Owned<IPmsPdu> one(make_pdu(PMS_PDU_GET, numbered_oids(1)));
    // One varbind is the smallest request there is, so tooBig ends in an error here instead of
    // another round.
    EXPECT_EQ(session->send_sync(one.get(), small.get()), PMC_E_CANNOT_SPLIT);
}

TEST(RequestSession, RequestLargerThanTheLimitIsSplitByWhatFits)
{
    // Varbinds longer than the message header, so that a request of four fills the limit
    // and no fifth varbind fits.
    const std::vector<std::string> oids = numbered_oids(10, 40);
    // This target serves only to measure an encoded request. Nothing is sent to it, and its limit
    // of 65000 keeps the size out of the way.
    Owned<IPmsSnmpTarget> probe(make_target("127.0.0.1", 161, "public", PMS_SNMP_V2C, 500, 0, 65000));
    Owned<IPmsPdu> four(make_pdu(PMS_PDU_GET, numbered_oids(4, 40)));
    // Room for the longest request id as well.
    four->set_request_id(0x3fffffff);
    // The limit is exactly the size of a request with four varbinds, so four still fit and a fifth
    // goes over.
    const std::size_t limit = Responder::encode(four.get(), probe.get()).size();

    Responder peer([](IPmsPdu* r, CPmsCommunityTarget* t, int) {
        return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id())}};
    });
    auto session = dispatcher();
    Owned<IPmsSnmpTarget> target(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V2C, 500, 0, limit));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, oids));
    ASSERT_EQ(session->send_sync(get.get(), target.get()), PMC_OK);
    EXPECT_EQ(values_of(get.get()), expected_values(oids));
    std::vector<std::size_t> sizes;
    for (const Seen& s : peer.seen()) sizes.push_back(s.oids.size());
    // Ten varbinds at four a piece need three pieces, and they are shared out evenly as 4, 3 and
    // 3, not as 4, 4 and 2. The whole request was never sent, or a size of 10 would come first.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 3, 3}));

    // Nothing fits at all: refused without traffic.
    Owned<IPmsSnmpTarget> tiny(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V2C, 500, 0, 20));
    Owned<IPmsPdu> again(make_pdu(PMS_PDU_GET, oids));
    EXPECT_EQ(session->send_sync(again.get(), tiny.get()), PMC_E_CANNOT_SPLIT);
    // Still the three pieces of the first request, so the refusal came before anything was sent.
    EXPECT_EQ(peer.seen().size(), 3u);
}

TEST(RequestSession, BroadcastCollectsOneAnswerPerAgent)
{
    snmp_testing::LoopbackAgent* agent = snmp_testing::shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    auto session = dispatcher();
    // Two tries: the agent answers both, and is listed once.
    Owned<IPmsSnmpTarget> target(make_target("127.255.255.255", agent->port(), "public", PMS_SNMP_V1, 400, 1));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.2.0"}));
    IPmsSnmpPacketList* answers = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(get.get(), target.get(), &answers), PMC_OK);
    // The list belongs to the caller, and the holder releases it even when a check below ends the
    // test early.
    Owned<IPmsSnmpPacketList> list(answers);
    ASSERT_EQ(list->get_count(), 1u);
    long error = 0;
    IPmcListPosition* at = list->create_position(&error);
    IPmsSnmpPacket* packet = list->get_at(at);
    // The position is a separate object that has to be given back to its list. The packet is still
    // used after that.
    list->release_position(at);
    EXPECT_EQ(values_of(packet->get_pdu()), std::vector<std::string>{"1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48"});
    const IPmcNetworkAddress* source = packet->get_target()->get_address();
    // The packet names the agent that answered, not the address the request went to. Only the
    // start is compared, as the system picks the loopback address it answers from.
    EXPECT_EQ(std::string(pmc_address_text(source)).rfind("127.", 0), 0u);
    EXPECT_EQ(source->get_port(), agent->port());
}

TEST(RequestSession, BroadcastKeepsOnlyAnswersToItsRequest)
{
    // In order: a foreign id, the right answer, the same from another port, and a repeat of the
    // second. Unlike a single request, a broadcast accepts a source other than the target, so the
    // third counts as another device.
    Responder peer([](IPmsPdu* r, CPmsCommunityTarget* t, int) {
        return std::vector<Reply>{{Responder::answer(r, t, r->get_request_id() + 7)},
                                  {Responder::answer(r, t, r->get_request_id())},
                                  {Responder::answer(r, t, r->get_request_id()), true},
                                  {Responder::answer(r, t, r->get_request_id())}};
    });
    auto session = dispatcher();
    Owned<IPmsSnmpTarget> target(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V1, 300, 0));
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.2.0"}));
    IPmsSnmpPacketList* answers = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(get.get(), target.get(), &answers), PMC_OK);
    Owned<IPmsSnmpPacketList> list(answers);
    EXPECT_EQ(list->get_count(), 2u);  // two sources, each once; the foreign id is no device

    // Retries -1 sends nothing and answers an empty list.
    Owned<IPmsSnmpTarget> never(make_target("127.0.0.1", peer.port(), "public", PMS_SNMP_V1, 300, -1));
    const std::size_t before = peer.seen().size();
    answers = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(get.get(), never.get(), &answers), PMC_OK);
    Owned<IPmsSnmpPacketList> empty(answers);
    // A broadcast that found nobody still succeeds and hands out a list, which the caller has to
    // release like a full one.
    EXPECT_EQ(empty->get_count(), 0u);
    EXPECT_EQ(peer.seen().size(), before);
}

TEST(SessionDispatcher, ChoosesTheSessionByKindAndVersion)
{
    auto session = dispatcher();
    Owned<IPmsPdu> get(make_pdu(PMS_PDU_GET, {"1.3.6.1.2.1.1.5.0"}));
    // The community kind with v3 is a pair that neither session serves, so the dispatcher refuses
    // it without sending.
    Owned<IPmsSnmpTarget> v3_community(make_target("127.0.0.1", 161, "public", PMS_SNMP_V3, 100, 0));
    EXPECT_EQ(session->send_sync(get.get(), v3_community.get()), PMC_E_INVALID_ARG);
    EXPECT_EQ(session->send_sync(get.get(), nullptr), PMC_E_INVALID_ARG);
    long error = 0;
    // Kind and version are fine here, so the dispatcher passes the request on. It is the session
    // that refuses it, for want of a peer address.
    Owned<IPmsSnmpTarget> no_peer(pms_create_community_target(&error));
    no_peer->set_version(PMS_SNMP_V1);
    EXPECT_EQ(session->send_sync(get.get(), no_peer.get()), PMC_E_INVALID_ARG);
    IPmsRequestSession* a = nullptr;
    IPmsRequestSession* b = nullptr;
    Owned<IPmsSnmpTarget> v1(make_target("127.0.0.1", 161, "public", PMS_SNMP_V1, 100, 0));
    Owned<IPmsSnmpTarget> v2c(make_target("127.0.0.1", 161, "public", PMS_SNMP_V2C, 100, 0));
    // Asking for the session sends nothing, so no agent is needed on port 161.
    ASSERT_EQ(session->get_session(v1.get(), &a), PMC_OK);
    ASSERT_EQ(session->get_session(v2c.get(), &b), PMC_OK);
    // v1 and v2c share one slot, so the second call returns the session the first one made.
    EXPECT_EQ(a, b);
}

TEST(RequestId, IdsAreConsecutiveFromARandomStart)
{
    const long first = pmc_next_request_id();
    // This holds as long as nothing else in the process draws an id between the two calls.
    EXPECT_EQ(pmc_next_request_id(), first + 1);
    // The start is random, so only its sign can be checked, not its value.
    EXPECT_GE(first, 0);
}
