// Network ports: the SNMP plug-in binding against a loopback agent, the version state and
// its fall-back, and the device id read over SNMP decoded into status values.
#include <cstring>
#include <string>
#include <vector>

#include "language_monitor/lm_entry.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "language_monitor/tests/network_peers.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"
#include "snmp/testing/loopback_agent.h"

namespace {

using network_peers::set_dword;
using network_peers::set_text;

// Builds the device id the agent serves and the tests expect. The code goes into bytes 2 and 3 of
// the record, high byte first: 0x1300 becomes 0x13, 0x00. The simulator then turns the record into
// the text of the STS field.
std::string device_id_for(unsigned code)
{
    std::vector<std::uint8_t> record(60, 0);
    record[2] = static_cast<std::uint8_t>(code >> 8);
    record[3] = static_cast<std::uint8_t>(code);
    return "MFG:QUARN;CMD:PJL;MDL:QX-M470;CLS:PRINTER;STS:" + printer_sim::status_field_from_record(record) + ";";
}

// One agent for the program: v1 with "public" and the v3 user "aesuser", serving the device id.
// It is stopped when the program ends (the agent runs as a process of its own).
snmp_testing::LoopbackAgent* agent()
{
    static snmp_testing::LoopbackAgent shared;
    // The initialiser runs once, at the first call. A failed start is remembered too: later calls
    // return null without trying again, and SetUp then fails each test.
    static const bool started = [] {
        // Static, so that the pointer from c_str() put into the record below stays valid after
        // this initialiser returns.
        static std::string id = device_id_for(0x1300);
        static std::vector<snmp_testing::AgentRecord> records = {
            {"1.3.6.1.2.1.1.1.0", "4", "Colour laser"},
            {LM_DEVICE_ID_OID, "4", id.c_str()},
        };
        snmp_testing::AgentOptions options;
        options.records = records;
        // These names and pass phrases must match the settings written in SetUp, or v3 requests
        // fail.
        options.users = {{"aesuser", "SHA", "aesauthpass", "AES", "aesprivpass"}};
        const bool ok = shared.start(options);
        // Callers see just a null pointer, so the reason is printed here.
        if (!ok) std::fprintf(stderr, "agent: %s\n", shared.error().c_str());
        return ok;
    }();
    return started ? &shared : nullptr;
}

class SnmpStatus : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        ASSERT_NE(agent(), nullptr);
        network_peers::use_agent(*agent());
        // Written again for each test, because some tests replace or delete these settings.
        set_text("SnmpUserName", "aesuser");
        set_text("SnmpAuthPassPhrase", "aesauthpass");
        set_text("SnmpPrivPassPhrase", "aesprivpass");
        set_text("SnmpContextName", "public");  // the agent's context of its data
    }
    // Registers a TCP port with the given address in the spooler's store and opens it by name.
    // Returns null when the open fails; a failed port is not added to the list.
    LmPortContext* open_network_port(const std::string& address)
    {
        spooler::PortRecord tcp;
        tcp.name = u"IP_AGENT";
        tcp.monitor = u"TCPMON.DLL";
        tcp.address = win32::utf8_to_wide(address);
        // The record must be stored before open, which is given nothing but the port's name.
        spooler::store_put_port(tcp);
        LmPortContext* port = open(u"IP_AGENT");
        if (port != nullptr) ports_.push_back(port);
        return port;
    }
    std::vector<LmPortContext*> ports_;  // closed by the fixture, which also ends their SNMP clients
};

}  // namespace

TEST_F(SnmpStatus, NetworkPortReadsTheDeviceIdOverSnmp)
{
    LmPortContext* port = open_network_port(agent()->address());
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port->portKind & LM_PORT_STANDARD_TCP, 0u);
    EXPECT_EQ(PollDeviceStatus(port), 1);
    // The code put into the served device id comes back as a status value, which proves the whole
    // way from SNMP answer to decoded status.
    EXPECT_EQ(LmStatusWord(port, "FWStatus"), 0x1300u);
    EXPECT_EQ(LmPrinterStatusWord(port, 2), 0x20001u);
    EXPECT_EQ(LmStatusWord(port, "IconState"), 2u);
    // The agent serves both v1 and v3; with working settings for both, the state ends at v1.
    EXPECT_EQ(LmSnmpVersionState(), LM_SNMP_V1);
    // No device id was asked for through the port's own device channel, so the answer came over
    // SNMP.
    EXPECT_EQ(fake_device().count("getdata:" + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID)), 0);
}

TEST_F(SnmpStatus, SilentAgentShowsTheMissingAnswer)
{
    // The address stays that of the agent and just the port number changes. It is set after SetUp,
    // which would overwrite it, and before the port is opened.
    set_dword("SnmpPort", snmp_testing::silent_port(agent()->address()));
    LmPortContext* port = open_network_port(agent()->address());
    ASSERT_NE(port, nullptr);
    // The failed poll shows in three places: the return value 0, the second printer status word,
    // and the error flag in the port's job flags.
    EXPECT_EQ(PollDeviceStatus(port), 0);
    EXPECT_EQ(LmPrinterStatusWord(port, 0), 0u);
    EXPECT_EQ(LmPrinterStatusWord(port, 1), 0x10000u);
    EXPECT_EQ(LmPrinterStatusWord(port, 2), 0u);
    EXPECT_NE(port->jobFlags & LM_JOB_DEVICE_ERROR, 0u);
}

TEST_F(SnmpStatus, PrinterOnlyOnV3IsReachedByTheRetryAndV3StaysFirst)
{
    // The agent does not serve this community, so v1 gets no value, while the v3 user from SetUp
    // is still good. The one SnmpGetValue call below has to make the second attempt itself.
    set_text("SnmpCommunity", "not-served");
    SnmpPluginClient* client = CreateSnmpClient(agent()->address().c_str(), nullptr);
    ASSERT_NE(client, nullptr);
    char text[256] = {};
    EXPECT_EQ(SnmpGetValue(client, text, sizeof text, nullptr, "1.3.6.1.2.1.1.1.0"), 1);
    EXPECT_STREQ(text, "Colour laser");
    // The version state belongs to the process and not to one client, which is why the second
    // client below is affected by what the first one found.
    EXPECT_EQ(LmSnmpVersionState(), LM_SNMP_V3);
    // Another port's first attempt now starts with v3.
    SnmpPluginClient* other = CreateSnmpClient(agent()->address().c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    long value = 0;
    EXPECT_EQ(SnmpGetValue(other, text, sizeof text, &value, "1.3.6.1.2.1.1.1.0"), 0);  // one output only
    // Six bytes hold five characters and the terminator, so "Colour laser" is cut to "Colou" and
    // the call still succeeds.
    EXPECT_EQ(SnmpGetValue(other, text, 6, nullptr, "1.3.6.1.2.1.1.1.0"), 1);
    EXPECT_STREQ(text, "Colou");  // cut to the caller's buffer
    // Neither the refused call nor the shortened answer moves the state away from v3.
    EXPECT_EQ(LmSnmpVersionState(), LM_SNMP_V3);
    ReleaseSnmpClient(other);
    ReleaseSnmpClient(client);
}

TEST_F(SnmpStatus, FallBackToV1OnlyWhenTheSettingAllowsIt)
{
    struct Case {
        DWORD fallBack;
        LONG stateAfter;
        int result;
    };
    // With the setting at 1 the failed v3 request is followed by v1, which answers, and the state
    // moves to v1. With 0 the request fails and the state stays at v3.
    const Case cases[] = {{1, LM_SNMP_V1, 1}, {0, LM_SNMP_V3, 0}};
    for (const Case& c : cases) {
        set_dword("SnmpFallBackToV1", c.fallBack);
        // Just the privacy pass phrase is wrong, so v3 is broken while v1 can still be served.
        set_text("SnmpPrivPassPhrase", "wrong-pass");  // v3 fails
        // The first case leaves the state at v1, so each round has to set v3 again. The client is
        // made after the settings and the state are in place.
        LmSetSnmpVersionState(LM_SNMP_V3);
        SnmpPluginClient* client = CreateSnmpClient(agent()->address().c_str(), nullptr);
        ASSERT_NE(client, nullptr);
        char text[256] = {};
        EXPECT_EQ(SnmpGetValue(client, text, sizeof text, nullptr, "1.3.6.1.2.1.1.1.0"), c.result) << c.fallBack;
        EXPECT_EQ(LmSnmpVersionState(), c.stateAfter) << c.fallBack;
        ReleaseSnmpClient(client);
    }
}

TEST_F(SnmpStatus, SettingsDefaultsAndHostProtocol)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    // SetUp has written some of these values, and they must be gone before the defaults can show.
    for (const char* name : {"SnmpCommunity", "SnmpUserName", "SnmpPort", "SnmpTimeout", "SnmpAuthPassPhrase",
                             "SnmpPrivPassPhrase", "SnmpContextName"})
        RegDeleteValueA(key, name);
    RegCloseKey(key);
    set_text("SnmpTimeout", "900");  // four bytes, but not a number: the default stays
    // The structure is not initialised here, so LmReadSnmpSettings itself has to fill each field
    // checked below.
    LmSnmpSettings s;
    LmReadSnmpSettings(&s);
    EXPECT_STREQ(s.community, "kervin");
    EXPECT_STREQ(s.userName, "Qdrivers");
    EXPECT_EQ(s.securityLevel, 2u);
    EXPECT_EQ(s.authProtocol, 2u);
    EXPECT_EQ(s.privProtocol, 2u);
    EXPECT_STREQ(s.authPassPhrase, "");
    EXPECT_STREQ(s.contextName, "");
    EXPECT_EQ(s.fallBackToV1, 1u);
    EXPECT_EQ(s.port, 161u);
    // The text "900" with its terminator is as long as a DWORD, so a check of the size alone would
    // take its bytes for a number. The expected 3000 shows that the value's type counts.
    EXPECT_EQ(s.timeoutMs, 3000u);

    struct Case {
        const char* host;
        int protocol;
        const char* numeric;
    };
    // An IPv6 literal gives protocol 4 and an IPv4 literal protocol 1, and the client keeps the
    // numeric address as its host.
    const Case cases[] = {{"::1", 4, "::1"}, {"127.0.0.1", 1, "127.0.0.1"}};
    for (const Case& c : cases) {
        SnmpPluginClient* client = CreateSnmpClient(c.host, nullptr);
        ASSERT_NE(client, nullptr) << c.host;
        EXPECT_EQ(client->protocol, c.protocol) << c.host;
        EXPECT_STREQ(client->host, c.numeric);
        ReleaseSnmpClient(client);
    }
    // An empty host gives no client, so callers must be ready for null.
    EXPECT_EQ(CreateSnmpClient("", nullptr), nullptr);
}

TEST_F(SnmpStatus, V3ReadsTheDeviceIdOverBothFamilies)
{
    for (const std::string& host : {std::string("::1"), agent()->address()}) {
        LmSetSnmpVersionState(LM_SNMP_V3);
        // With the fall-back off, v1 cannot step in and hide a v3 failure on either address.
        set_dword("SnmpFallBackToV1", 0);
        SnmpPluginClient* client = CreateSnmpClient(host.c_str(), nullptr);
        ASSERT_NE(client, nullptr);
        char text[256] = {};
        EXPECT_EQ(SnmpGetValue(client, text, sizeof text, nullptr, LM_DEVICE_ID_OID), 1) << host;
        // The comparison covers the whole id, so an answer cut to the buffer would fail here.
        EXPECT_EQ(std::string(text), device_id_for(0x1300)) << host;
        ReleaseSnmpClient(client);
    }
}

namespace {

// MSVC builds a function's signature into its decorated name, so a factory whose return type or
// parameters change gets another export name, and these strings must change with it.
const char kPduListDecorated[] = "?pms_create_pdu_list@@YAPEAV?$IPmcPtrList@VIPmsPdu@@@@PEAJ@Z";
const char kGetDataDecorated[] = "?pmc_create_get_data@@YAPEAVIPmcGetData@@PEAJ@Z";

// These factories create nothing; the test compares their addresses to see which export was bound.
IPmcGetData* no_get_data(long*) { return nullptr; }
IPmcPtrList<IPmsPdu>* no_pdu_list(long*) { return nullptr; }
FARPROC get_data_proc() { return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&no_get_data)); }
FARPROC pdu_list_proc() { return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&no_pdu_list)); }

}  // namespace

// The plug-in's factories are taken by their decorated names; only "pms_create_pdu_list" may
// come by its plain name instead.
TEST(SnmpPluginBinding, FactoriesComeByTheirDecoratedNamesAndOnlyThePduListByItsPlainOne)
{
    struct Case {
        const char* module;
        const char* get_data;
        const char* pdu_list;
        bool bound;
    };
    // The last two modules fail for the same reason: their get-data factory has just its plain
    // name. The plain list name is no obstacle, as the second case shows.
    const Case cases[] = {
        {"decorated_plugin.dll", kGetDataDecorated, kPduListDecorated, true},
        {"plain_list_plugin.dll", kGetDataDecorated, "pms_create_pdu_list", true},
        {"plain_plugin.dll", "pmc_create_get_data", "pms_create_pdu_list", false},
        {"plain_get_data_plugin.dll", "pmc_create_get_data", kPduListDecorated, false},
    };
    // A registered module is handed a bare pointer to its table, so the tables are static and
    // outlive the test. When the outer vector grows it moves the inner ones, which keep their
    // buffers, so pointers given out earlier stay valid.
    static std::vector<std::vector<win32::BuiltinExport>> tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // The null pair marks the end of the table, since no count is passed with it.
        tables.push_back({{c.get_data, get_data_proc()}, {c.pdu_list, pdu_list_proc()}, {nullptr, nullptr}});
        win32::register_builtin_module(c.module, tables.back().data());
        HMODULE module = LoadLibraryA(c.module);
        ASSERT_NE(module, nullptr);
        SnmpPluginClient client{};
        EXPECT_EQ(BindSnmpPlugin(module, &client), c.bound);
        if (c.bound) {
            EXPECT_EQ(reinterpret_cast<void*>(client.createGetData), reinterpret_cast<void*>(&no_get_data));
            EXPECT_EQ(reinterpret_cast<void*>(client.createPduList), reinterpret_cast<void*>(&no_pdu_list));
        }
        FreeLibrary(module);
    }

    // Our plug-in offers both under their decorated names.
    HMODULE plugin = LoadLibraryA("dorvkzis.dll");
    ASSERT_NE(plugin, nullptr);
    SnmpPluginClient client{};
    ASSERT_TRUE(BindSnmpPlugin(plugin, &client));
    // The client must hold the very addresses the module exports, looked up here independently of
    // BindSnmpPlugin.
    EXPECT_EQ(reinterpret_cast<void*>(client.createPduList), reinterpret_cast<void*>(GetProcAddress(plugin, kPduListDecorated)));
    EXPECT_EQ(reinterpret_cast<void*>(client.createGetData), reinterpret_cast<void*>(GetProcAddress(plugin, kGetDataDecorated)));
    // Starting from -1 makes the check for 0 meaningful: the factory must have written the result.
    long error = -1;
    IPmcGetData* object = client.createGetData(&error);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(error, 0);
    // Both objects are released before FreeLibrary, because their code lives in the plug-in and
    // may be gone once it is unloaded.
    object->release();
    IPmcPtrList<IPmsPdu>* list = client.createPduList(&error);
    ASSERT_NE(list, nullptr);
    list->release();
    FreeLibrary(plugin);
}
