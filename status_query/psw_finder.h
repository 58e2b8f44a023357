// CPSWFinder: broadcasts for sysObjectID.0 and keeps the answers of the supported model.
#pragma once

#include "snmp/client/pmc_get_data.h"
#include "status_query/psw_tables.h"

class IPSWPluginUSM;

struct PSWFoundDevice {
    char sys_object_id[64];
    char model_name[64];
    char address[64];
    PSWFoundDevice* next;
};

// Latest answer first.
struct PSWFoundList {
    int count;
    int position;
    PSWFoundDevice* head;
};

class CPSWFinder {
public:
    static constexpr int FILTER_SLOTS = 50;

    CPSWFinder();
    ~CPSWFinder();
    CPSWFinder(const CPSWFinder&) = delete;
    CPSWFinder& operator=(const CPSWFinder&) = delete;

    void set_community(const char* community);
    // Forgets the earlier discovery and prepares a new client for the target text.
    int prepare(int protocol, const char* target, IPSWPluginUSM* usm, unsigned long timeout_ms,
                unsigned long retries, unsigned long max_size);
    // Broadcasts and keeps the matching answers; *count is the number kept.
    int find(const PSWSupportedModel* models, int* count);
    // Keeps the answers of one broadcast that match a model row and the filters.
    void collect(IPmsSnmpPacketList* answers, const PSWSupportedModel* models);

    // 1 and the next device, or 0 when none is left.
    int get_next(char* address, char* model_name, char* flag, char* sys_object_id);
    void reset_position();
    void add_filter(const char* prefix);
    void clear_filters();

private:
    void free_results();
    bool passes_filters(const char* sys_object_id) const;

    IPmcFindDeviceSnmp* m_find = nullptr;
    PSWFoundList* m_results = nullptr;
    char m_filters[FILTER_SLOTS][64];
    const PSWSupportedModel* m_models = nullptr;
    char m_community[256];
};
