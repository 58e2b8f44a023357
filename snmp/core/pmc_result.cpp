// Names of the framework's result codes, for logs and test output.
#include "snmp/core/pmc_result.h"

#include <cstddef>

namespace {

// Turns a result code into the spelling of its constant by scanning a small static table of code
// and name pairs. The lookup takes the first matching row and returns its string literal, so the
// caller gets static storage and must not free it.
struct ResultName {
    PmcResult code;
    const char* name;
};

// The lookup derives nothing from the constants themselves, so a code added to the header needs
// its own row here or its name comes back null.
static const ResultName kResultNames[] = {
    {PMC_OK, "PMC_OK"},
    {PMC_E_FAILED, "PMC_E_FAILED"},
    {PMC_E_INVALID_ARG, "PMC_E_INVALID_ARG"},
    {PMC_E_NO_MEMORY, "PMC_E_NO_MEMORY"},
    {PMC_E_NO_INTERFACE, "PMC_E_NO_INTERFACE"},
    {PMC_E_NOT_SUPPORTED, "PMC_E_NOT_SUPPORTED"},
    {PMC_E_NO_CATEGORY, "PMC_E_NO_CATEGORY"},
    {PMC_E_NO_VALUE, "PMC_E_NO_VALUE"},
    {PMC_E_NOT_READY, "PMC_E_NOT_READY"},
    {PMC_E_LOAD_FAILED, "PMC_E_LOAD_FAILED"},
    {PMC_E_INDEX_RANGE, "PMC_E_INDEX_RANGE"},
    {PMC_E_SNMP_LIBRARY, "PMC_E_SNMP_LIBRARY"},
    {PMC_E_SOCKET_CREATE, "PMC_E_SOCKET_CREATE"},
    {PMC_E_SOCKET_BIND, "PMC_E_SOCKET_BIND"},
    {PMC_E_TIMEOUT, "PMC_E_TIMEOUT"},
    {PMC_E_RECEIVE, "PMC_E_RECEIVE"},
    {PMC_E_SEND, "PMC_E_SEND"},
    {PMC_E_TOO_BIG, "PMC_E_TOO_BIG"},
    {PMC_E_PACKET_TOO_LARGE, "PMC_E_PACKET_TOO_LARGE"},
    {PMC_E_CANNOT_SPLIT, "PMC_E_CANNOT_SPLIT"},
    {PMC_E_SECURITY, "PMC_E_SECURITY"},
    {PMC_E_DECODE, "PMC_E_DECODE"},
    {PMC_E_OTHER_REQUEST, "PMC_E_OTHER_REQUEST"},
    {PMC_E_INDEX_SHORT, "PMC_E_INDEX_SHORT"},
};

}  // namespace

const char* pmc_result_name(PmcResult code)
{
    for (const ResultName& row : kResultNames) {
        if (row.code == code)
            return row.name;
    }
    // Reached for numbers in the gaps, such as -9. Test for null before passing the result to a %s
    // format.
    return nullptr;
}
