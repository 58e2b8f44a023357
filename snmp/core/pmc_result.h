// The one result-code space shared by every layer of the SNMP framework and its callers.
#pragma once

using PmcResult = int;

constexpr PmcResult PMC_OK = 0;
constexpr PmcResult PMC_E_FAILED = -1;           // a system call or internal step failed
constexpr PmcResult PMC_E_INVALID_ARG = -2;      // null pointer, unparsable text, wrong type or version
constexpr PmcResult PMC_E_NO_MEMORY = -3;
constexpr PmcResult PMC_E_NO_INTERFACE = -4;
constexpr PmcResult PMC_E_NOT_SUPPORTED = -5;
constexpr PmcResult PMC_E_NO_CATEGORY = -6;
constexpr PmcResult PMC_E_NO_VALUE = -7;
constexpr PmcResult PMC_E_NOT_READY = -8;
constexpr PmcResult PMC_E_LOAD_FAILED = -10;
constexpr PmcResult PMC_E_INDEX_RANGE = -11;
constexpr PmcResult PMC_E_SNMP_LIBRARY = -200;
constexpr PmcResult PMC_E_SOCKET_CREATE = -201;
constexpr PmcResult PMC_E_SOCKET_BIND = -202;
constexpr PmcResult PMC_E_TIMEOUT = -203;
constexpr PmcResult PMC_E_RECEIVE = -204;
constexpr PmcResult PMC_E_SEND = -205;
constexpr PmcResult PMC_E_TOO_BIG = -210;        // handled inside the session; a GETBULK's goes to its client
constexpr PmcResult PMC_E_PACKET_TOO_LARGE = -211;
constexpr PmcResult PMC_E_CANNOT_SPLIT = -212;
constexpr PmcResult PMC_E_SECURITY = -214;
constexpr PmcResult PMC_E_DECODE = -250;
constexpr PmcResult PMC_E_OTHER_REQUEST = -251;  // dropped inside the session unless only such answers came
constexpr PmcResult PMC_E_INDEX_SHORT = -401;

// Short name of a code ("PMC_E_TIMEOUT"), or null for a code outside the space.
const char* pmc_result_name(PmcResult code);
