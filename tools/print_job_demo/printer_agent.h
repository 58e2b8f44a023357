// The network side of the simulated printer for the demos: a loopback SNMP agent answering with
// the printer's device id, and the language monitor's settings pointed at it.
#pragma once

#include <string>
#include <vector>

#include "language_monitor/port/lm_settings.h"
#include "platform/win32/registry.h"
#include "snmp/testing/loopback_agent.h"

namespace print_demo {

// Where the printer's device id lies in its own MIB.
inline constexpr char kDeviceIdOid[] = "1.3.6.1.4.1.64781.8.64.4.2.1.7.2.28110202";

inline void set_setting(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, LM_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// The network printer's SNMP agent on loopback, answering with the simulated printer's device id;
// the monitor is pointed at it by its settings.
inline bool start_agent(snmp_testing::LoopbackAgent& agent, const std::string& device_id)
{
    const std::vector<snmp_testing::AgentRecord> records = {
        {"1.3.6.1.2.1.1.1.0", "4", "Colour laser"},
        {kDeviceIdOid, "4", device_id.c_str()},
    };
    snmp_testing::AgentOptions options;
    options.address = "127.0.0.1";
    options.ipv6 = false;
    options.records = records;
    if (!agent.start(options)) return false;
    const DWORD port = agent.port();
    const DWORD timeout = 1000;
    set_setting("SnmpPort", REG_DWORD, &port, sizeof port);
    set_setting("SnmpTimeout", REG_DWORD, &timeout, sizeof timeout);
    set_setting("SnmpCommunity", REG_SZ, "public", 7);
    return true;
}

}  // namespace print_demo
