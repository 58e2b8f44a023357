// The exported C entry points of the SNMP framework's client side.
#pragma once

#include "snmp/client/pmc_get_data.h"
#include "snmp/transport/pmc_network_service.h"

class CPmcByteString;
class IPmcLogManager;

extern "C" {
IPmcGetData* pmc_create_get_data(long* error);
IPmcFindDeviceSnmp* pmc_create_find_device_snmp(long* error);
// Makes sure the network service exists: 0 or -3.
int pmc_get_network_service(void);
int pmc_resolve_address(const char* text, CPmcByteString** out);
int pmc_get_protocol(const char* text, int* protocol);
int pmc_is_transport_available(int protocol, bool* out);
// pmc_is_address_text and pmc_is_same_address: snmp/transport/pmc_network_service.h.
}

// Exported under the C names "pms_create_pdu_list", "pmc_get_log_manager" and "pmc_log", which
// the framework's own C++ functions of those names serve inside the library.
extern "C" IPmcPtrList<IPmsPdu>* pmc_export_create_pdu_list(long* error) __asm__("pms_create_pdu_list");
extern "C" IPmcLogManager* pmc_export_get_log_manager(void) __asm__("pmc_get_log_manager");
extern "C" int pmc_export_log(const char* category, int level, const char* format, ...) __asm__("pmc_log")
    __attribute__((format(printf, 3, 4)));
