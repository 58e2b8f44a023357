// Loopback agents for the status query tests: our printer's full data, and an odd device.
#pragma once

#include <string>
#include <vector>

#include "snmp/testing/loopback_agent.h"

namespace psw_testing {

constexpr const char* SUPPORTED_OID = "1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48";

// An address 127.16.x.y of this process alone, so that agents of parallel tests on port 161 never meet.
std::string own_loopback_address(unsigned salt = 0);

// Our printer: trays, toner and drum, a sparse alert table, jobs with their texts, character sets,
// options. Served to the communities "public" and "tolvern" (the latter may write the job cancel).
std::vector<snmp_testing::AgentRecord> printer_records();

// A device of another model ("...52.55.481") with 22 input trays whose NetWare name answers too late.
std::vector<snmp_testing::AgentRecord> odd_device_records();

// Our printer with an alert row and a job's localized text that the agent answers only after
// 3 seconds, so that a reading stops part-way.
std::vector<snmp_testing::AgentRecord> stopping_agent_records();

// The rows of an snmprec file ("OID|type|value" a line, "#" starts a comment), put in OID order;
// empty, with the reason printed, when the file cannot be read or a line is no such row.
std::vector<snmp_testing::AgentRecord> records_from_file(const std::string& path);

// The records of a device recorded from a real printer, kept in tests/data/<name>.snmprec.
// Empty (with the reason printed) when the file cannot be read.
std::vector<snmp_testing::AgentRecord> recorded_records(const char* name);

// Starts an agent on port 161 of a fresh address of this process; false (with the reason printed).
bool start_agent(snmp_testing::LoopbackAgent& agent, const std::vector<snmp_testing::AgentRecord>& records,
                 unsigned salt, bool broadcast = false);

}  // namespace psw_testing
