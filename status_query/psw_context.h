// CPSWContext: what stands behind a caller's handle, and its discovery and device opening.
#pragma once

#include "status_query/psw_device.h"
#include "status_query/psw_finder.h"
#include "status_query/psw_option.h"
#include "status_query/psw_usm.h"

struct CPSWContext {
    CPSWSolvaVTCQXOption* option = nullptr;
    CPSWFinder* finder = nullptr;
    char find_community[256] = {};
    char option_community[256] = {};
    char write_community[256] = {};
    CPSWDevice* device = nullptr;
    // Discovery's user object, rewritten by every discovery.
    CPSWDefaultUSM* usm = nullptr;
    // The opened device's own user object: a later discovery cannot change its credentials.
    CPSWDefaultUSM* device_usm = nullptr;

    ~CPSWContext();
    int find_devices(const char* address, int protocol, int version, const PSWSnmpV3Param* param,
                     unsigned timeout_ms, unsigned retries, int* count);
    int init_device(const char* address, int protocol, int version, const PSWSnmpV3Param* param,
                    unsigned timeout_ms, unsigned retries);
};

// Interface protocol code to framework code (1, 2, 3 or 4), or -1 for an unknown code.
int psw_map_protocol(int protocol);

// The broadcast text of a discovery without address, for framework protocol codes 1, 2 and 4.
const char* psw_default_target(int framework);
