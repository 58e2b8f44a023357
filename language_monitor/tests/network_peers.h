// The peers of a network port for the monitor's tests: a loopback SNMP agent that answers
// as our printer (device id, job table, panel language) and the monitor's settings that
// point its SNMP and raw TCP clients at loopback peers with short time-outs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "language_monitor/port/lm_settings.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/win32/registry.h"
#include "snmp/testing/loopback_agent.h"

namespace network_peers {

// Job table rows of the agent: column 3 the job's name, column 9 its state.
inline const char kJobDone[] = "JCIDDONE00000000000017";
inline const char kJobEnded[] = "JCIDENDED0000000000014";
inline const char kJobPrinting[] = "JCIDPRINTING0000000005";
inline const char kPanelLanguage[] = "3";

inline void set_dword(const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

inline void set_text(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// The device id of our printer, idle and ready.
inline std::string ready_device_id()
{
    std::vector<std::uint8_t> record(60, 0);
    record[3] = 0x05;
    return "MFG:QUARN;CMD:PJL,PCLXL;MDL:QX-M470;CLS:PRINTER;STS:" + printer_sim::status_field_from_record(record) +
           ";";
}

// The agent of the test program on 127.0.0.1, started on first use and stopped when the
// program ends; null when it cannot run.
inline snmp_testing::LoopbackAgent* printer_agent()
{
    static snmp_testing::LoopbackAgent agent;
    static const bool started = [] {
        static const std::string id = ready_device_id();
        // In identifier order.
        static const std::vector<snmp_testing::AgentRecord> records = {
            {"1.3.6.1.2.1.1.1.0", "4", "Colour laser"},
            {"1.3.6.1.2.1.43.5.1.1.10.1", "2", kPanelLanguage},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.3.1", "4", "OTHERHOSTJOB-0001"},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.3.2", "4", kJobDone},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.3.3", "4", kJobEnded},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.3.4", "4", kJobPrinting},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.4.1", "2", "1"},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.9.1", "2", "17"},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.9.2", "2", "17"},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.9.3", "2", "14"},
            {"1.3.6.1.4.1.64781.8.59.6.1.1.9.4", "2", "5"},
            {LM_DEVICE_ID_OID, "4", id.c_str()},
        };
        snmp_testing::AgentOptions options;
        options.address = "127.0.0.1";
        options.ipv6 = false;
        options.records = records;
        const bool ok = agent.start(options);
        if (!ok) std::fprintf(stderr, "agent: %s\n", agent.error().c_str());
        return ok;
    }();
    return started ? &agent : nullptr;
}

// Points the monitor's SNMP client at the agent with v1 and a short time-out.
inline void use_agent(const snmp_testing::LoopbackAgent& agent)
{
    LmSetSnmpVersionState(LM_SNMP_VERSION_UNSET);
    set_dword("SnmpPort", agent.port());
    set_dword("SnmpTimeout", 300);
    set_text("SnmpCommunity", "public");
}

// Points the raw TCP client at the simulated printer with a short receive time-out (long
// enough for a busy machine to see the printer's answer first).
inline void use_printer(printer_sim::Printer* printer, DWORD receiveTimeoutMs = 1000)
{
    set_dword("TcpPort", printer_sim::tcp_port(printer));
    set_dword("TcpReceiveTimeout", receiveTimeoutMs);
}

}  // namespace network_peers
