// Checks the agent fixture with Net-SNMP's own command-line tools.
#include "snmp/testing/loopback_agent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace snmp_testing;

namespace {

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string peer(const LoopbackAgent& agent) { return agent.address() + ":" + std::to_string(agent.port()); }

}  // namespace

TEST(LoopbackAgent, ServesPrinterDataOverV1V2cV3AndIpv6)
{
    LoopbackAgent* agent = shared_printer_agent();
    ASSERT_NE(agent, nullptr);
    const std::string get = "snmpget -Ovq -t 1 -r 1 ";
    EXPECT_EQ(run(get + "-v2c -c public " + peer(*agent) + " 1.3.6.1.2.1.1.2.0"),
              "iso.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48");
    EXPECT_EQ(run(get + "-v1 -c public udp6:[::1]:" + std::to_string(agent->port()) + " 1.3.6.1.2.1.1.5.0"),
              "\"QX-M470\"");
    EXPECT_EQ(run(get + "-v3 -u aesuser -l authPriv -a SHA -A aesauthpass -x AES -X aesprivpass -n public " +
                  peer(*agent) + " 1.3.6.1.2.1.43.11.1.1.9.1.3"),
              "10");
    EXPECT_EQ(run(get + "-v3 -u plainuser -l noAuthNoPriv -n public " + peer(*agent) + " 1.3.6.1.2.1.1.5.0"),
              "\"QX-M470\"");
    EXPECT_NE(run(get + "-v2c -c wrong " + peer(*agent) + " 1.3.6.1.2.1.1.5.0").find("Timeout"), std::string::npos);
}

TEST(LoopbackAgent, StopEndsTheAgent)
{
    LoopbackAgent agent;
    AgentOptions options;
    options.ipv6 = false;
    options.communities = {"alpha"};
    ASSERT_TRUE(agent.start(options)) << agent.error();
    const std::string target = peer(agent);
    EXPECT_EQ(run("snmpget -Ovq -t 1 -r 0 -v2c -c alpha " + target + " 1.3.6.1.2.1.1.5.0"), "\"QX-M470\"");
    agent.stop();
    EXPECT_FALSE(agent.running());
    EXPECT_NE(run("snmpget -Ovq -t 0.3 -r 0 -v2c -c alpha " + target + " 1.3.6.1.2.1.1.5.0").find("Timeout"),
              std::string::npos);
}
