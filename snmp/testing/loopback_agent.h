// A real SNMP agent (snmpsimd) on loopback serving our printer's MIB values, for tests.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace snmp_testing {

// One row of an agent's data: OID, snmprec type tag ("2", "4", "6", "4:writecache" ...) and value.
struct AgentRecord {
    const char* oid;
    const char* type;
    const char* value;
};

// The printer's Host Resources and Printer MIB values, in OID order.
const std::vector<AgentRecord>& printer_mib_records();

// An SNMPv3 user of the agent; an empty protocol means none (noAuth or noPriv).
struct AgentUser {
    std::string name;
    std::string auth_protocol;  // "MD5", "SHA" or ""
    std::string auth_key;
    std::string priv_protocol;  // "DES", "AES" or ""
    std::string priv_key;
};

// The agent program: snmpsimd serves the records; Net-SNMP's snmpd serves its own MIB, but
// answers SNMPv3 refusals with reports (wrong digest, unknown user, unsupported level) where
// snmpsimd stays silent.
enum class AgentProgram { snmpsim, snmpd };

struct AgentOptions {
    AgentProgram program = AgentProgram::snmpsim;
    // IPv4 address of the agent; empty picks 127.0.0.N from the process id so that test
    // programs running side by side do not meet.
    std::string address;
    bool ipv6 = true;                 // also serve [::1] on the same port
    bool broadcast = false;           // also serve 127.255.255.255 and 127.0.0.1 on the same port
    unsigned short port = 0;          // 0 picks a free one
    std::vector<std::string> communities{"public"};  // each serves the printer data (and is a v3 context)
    std::vector<AgentUser> users;
    std::vector<AgentRecord> records;  // empty: printer_mib_records() (snmpsim only)
};

class LoopbackAgent {
public:
    LoopbackAgent() = default;
    ~LoopbackAgent() { stop(); }
    LoopbackAgent(const LoopbackAgent&) = delete;
    LoopbackAgent& operator=(const LoopbackAgent&) = delete;

    // Writes the data, starts the agent and waits until it answers (at most about 20 s).
    // False with a reason in error() when it could not be started.
    bool start(const AgentOptions& options);
    // Stops the agent and removes its files; also done by the destructor. An agent also ends,
    // and its files go, when the process that started it ends in any way.
    void stop();

    const std::string& address() const { return address_; }
    unsigned short port() const { return port_; }
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // The agent's data, configuration and log.
    const std::string& directory() const { return directory_; }

private:
    bool answers(const std::string& community) const;

    pid_t pid_ = -1;     // the keeper that starts and stops the agent
    int lifeline_ = -1;  // the keeper's pipe: closing it stops the agent
    std::string address_;
    unsigned short port_ = 0;
    std::string directory_;
    std::string error_;
};

// The agent of this test program, started on first use with the printer data, the community
// "public" and one v3 user per security level (see the source for names and keys), stopped when
// the program's tests end. Null (with the reason printed) when it cannot be started.
LoopbackAgent* shared_printer_agent();

// The v3 users of the shared agent.
const std::vector<AgentUser>& shared_agent_users();

// A loopback port nobody answers on (bound and kept by this process, so nobody can take it).
unsigned short silent_port(const std::string& address = "127.0.0.1");

}  // namespace snmp_testing
