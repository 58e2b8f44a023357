// The one result-code space shared by every layer of the SNMP framework and its callers.
#pragma once

using PmcResult = int;

enum : PmcResult {
    PMC_OK = 0,
    PMC_E_FAILED = -1,           // a system call or internal step failed
    PMC_E_INVALID_ARG = -2,      // null pointer, unparsable text, wrong type or version
    PMC_E_NO_MEMORY = -3,
    PMC_E_NO_INTERFACE = -4,
    PMC_E_NOT_SUPPORTED = -5,
    PMC_E_NO_CATEGORY = -6,
    PMC_E_NO_VALUE = -7,
    PMC_E_NOT_READY = -8,
    PMC_E_LOAD_FAILED = -10,
    PMC_E_INDEX_RANGE = -11,
    PMC_E_SNMP_LIBRARY = -200,
    PMC_E_SOCKET_CREATE = -201,
    PMC_E_SOCKET_BIND = -202,
    PMC_E_TIMEOUT = -203,
    PMC_E_RECEIVE = -204,
    PMC_E_SEND = -205,
    PMC_E_TOO_BIG = -210,        // handled inside the session, never returned
    PMC_E_PACKET_TOO_LARGE = -211,
    PMC_E_CANNOT_SPLIT = -212,
    PMC_E_SECURITY = -214,
    PMC_E_DECODE = -250,
    PMC_E_OTHER_REQUEST = -251,  // dropped inside the session unless only such answers came
    PMC_E_INDEX_SHORT = -401,
};

// Short name of a code ("PMC_E_TIMEOUT"), or null for a code outside the space.
const char* pmc_result_name(PmcResult code);
