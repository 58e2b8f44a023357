// Library settings: the write community and the SNMPv3 pass phrases used when the caller gives none.
#pragma once

#include <cstddef>

// Each setting is read from the environment; unset, it takes the documented default.
//   PSW_SNMP_WRITE_COMMUNITY      default write community ("tolvern")
//   PSW_SNMPV3_AUTH_PASS_PHRASE   default authentication pass phrase
//   PSW_SNMPV3_PRIV_PASS_PHRASE   default privacy pass phrase
// The value is copied into out (at most size - 1 characters).
void psw_setting_write_community(char* out, std::size_t size);
void psw_setting_auth_pass_phrase(char* out, std::size_t size);
void psw_setting_priv_pass_phrase(char* out, std::size_t size);
