// The exported entry points: factories and the network-service and logging forwarders.
#include "snmp/client/pmc_client_api.h"

#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"

#include <cstdarg>

// Forwards each exported C call to the framework's client factories, network service or log
// manager and keeps no state of its own; the address calls first fetch the service and, when that
// fails, return its error with the output argument left as it was.
IPmcGetData* pmc_create_get_data(long* error) { return pmc_client_create_get_data(error); }

IPmcFindDeviceSnmp* pmc_create_find_device_snmp(long* error) { return pmc_client_create_find_device_snmp(error); }

int pmc_get_network_service(void)
{
    // The call below is the C++ overload with an output argument, not this function again; the
    // pointer is dropped because only the result is wanted.
    IPmcNetworkService* service = nullptr;
    return pmc_get_network_service(&service);
}

int pmc_resolve_address(const char* text, CPmcByteString** out)
{
    IPmcNetworkService* service = nullptr;
    const int result = pmc_get_network_service(&service);
    return result == PMC_OK ? service->normalize_address(text, out) : result;
}

int pmc_get_protocol(const char* text, int* protocol)
{
    IPmcNetworkService* service = nullptr;
    const int result = pmc_get_network_service(&service);
    return result == PMC_OK ? service->get_protocol(text, protocol) : result;
}

int pmc_is_transport_available(int protocol, bool* out)
{
    IPmcNetworkService* service = nullptr;
    const int result = pmc_get_network_service(&service);
    return result == PMC_OK ? service->is_transport_available(protocol, out) : result;
}

IPmcPtrList<IPmsPdu>* pmc_export_create_pdu_list(long* error) { return pmc_client_create_pdu_list(error); }

IPmcLogManager* pmc_export_get_log_manager(void) { return pmc_get_log_manager(); }

int pmc_export_log(const char* category, int level, const char* format, ...)
{
    int error = 0;
    IPmcLogCategory* log = category ? pmc_get_log_manager()->get_category(category, &error) : nullptr;
    // A null category ends here with 0 and nothing logged; a category that cannot be had returns
    // the manager's error.
    if (!log) return error;
    va_list args;
    va_start(args, format);
    const int result = log->logv(level, format, args);
    va_end(args);
    return result;
}
