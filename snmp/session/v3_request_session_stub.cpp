// Until the SNMPv3 session is built, USM targets are refused as not supported.
#include "snmp/session/request_session.h"

#include "snmp/core/pmc_result.h"

IPmsRequestSession* pms_create_v3_request_session(long* error)
{
    if (error) *error = PMC_E_NOT_SUPPORTED;
    return nullptr;
}
