// A timed SNMP GET with Net-SNMP's library, kept apart from the Windows types its macros clash with.
#pragma once

// The time in milliseconds of one SNMPv1 GET of `oid` from address:port (community "public");
// false when no answer came within a second.
bool bench_snmp_get_ms(const char* address, unsigned port, const char* oid, double& ms);
