// Net-SNMP's library as the benchmarks' peer in their own process: a timed GET, and a walk of
// a subtree by GETBULK as snmpbulkwalk makes it; kept apart from the Windows types its macros
// clash with.
#pragma once

// The time in milliseconds of one SNMPv1 GET of `oid` from address:port (community "public");
// false when no answer came within a second.
bool bench_snmp_get_ms(const char* address, unsigned port, const char* oid, double& ms);

// Walks the subtree at `root` from address:port by SNMPv2c GETBULK requests of 10 repetitions
// (community "public"), one request after the other's answer, as snmpbulkwalk does; the rows
// found, or -1 when an answer failed or none came within `timeout_ms`.
int bench_snmp_bulk_walk(const char* address, unsigned port, const char* root, unsigned timeout_ms);
