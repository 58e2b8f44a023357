// The client objects: IPmcGetData (get, walk, set on one agent) and IPmcFindDeviceSnmp (broadcast).
// Their slot order is the plug-in contract of the language monitor: do not reorder.
#pragma once

#include <cstddef>

#include "snmp/core/pmc_ptr_list.h"

class IPmsPdu;
class IPmsSnmpPacket;
class IPmsSnmpTarget;
class IPmcNetworkAddress;
class PmsSharedSocket;
using IPmsSnmpPacketList = IPmcPtrList<IPmsSnmpPacket>;

// SNMPv3 user parameters for init (read only with version 2).
struct PmcUsmParam {
    const char* user_name;
    int security_level;      // 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv
    int auth_protocol;       // 1 HMAC-MD5-96, 2 HMAC-SHA-96
    int priv_protocol;       // 1 DES-CBC, 2 AES-128-CFB
    const char* auth_pass_phrase;
    const char* priv_pass_phrase;
    const char* context_name;
};
static_assert(sizeof(PmcUsmParam) == 48);

// get_data(char*) writes at most this many bytes, the terminator included.
constexpr std::size_t PMC_TEXT_BUFFER_SIZE = 256;
// A walk ends with -1 after this many rows, so a faulty agent cannot keep it going.
constexpr std::size_t PMC_WALK_STEP_LIMIT = 10000;
// Over SNMPv2c and SNMPv3 a walk asks for several rows at once (SNMPv1 has one row per GET-NEXT):
// at first this many, since a printer's tables are short and every row past a table's end is work
// for the agent, then twice as many each time a table goes on, up to as many rows as make about
// PMC_BULK_VARBINDS varbinds (an answer of about a thousand bytes).
constexpr std::size_t PMC_BULK_FIRST_ROWS = 8;
constexpr std::size_t PMC_BULK_VARBINDS = 48;

class IPmcGetData {
public:
    virtual void release() = 0;
    virtual void set_community(const char* community) = 0;
    virtual int init(const char* address, int protocol, unsigned short port, int version, const PmcUsmParam* usm,
                     unsigned timeout_ms, unsigned retries, unsigned max_bytes) = 0;
    virtual int add_oid_string(const char* oid, bool append_instance_zero) = 0;
    virtual int add_oid_string(const char* oid, const char* suffix, long value) = 0;
    virtual int set_data() = 0;
    virtual int get_data(IPmcPtrList<IPmsPdu>* list, const char* prefix) = 0;
    // The caller's buffer holds PMC_TEXT_BUFFER_SIZE bytes; longer texts are cut.
    virtual int get_data(char* text) = 0;
    virtual int get_data(long* values, int count) = 0;
    virtual int get_data(long* value) = 0;
    virtual int get_protocol(const char* address, int* protocol) = 0;
    virtual ~IPmcGetData() = default;
};

class IPmcFindDeviceSnmp {
public:
    virtual void release() = 0;
    virtual void set_community(const char* community) = 0;
    virtual int init(const char* address, int protocol, unsigned short port, int version, const PmcUsmParam* usm,
                     unsigned timeout_ms, unsigned retries, unsigned max_bytes) = 0;
    virtual int add_oid_string(const char* oid) = 0;
    virtual int send_broad_cast(IPmsSnmpPacketList** answers) = 0;
    virtual int get_protocol(const char* address, int* protocol) = 0;
    virtual ~IPmcFindDeviceSnmp() = default;
};

// The read community a new client starts with: the setting PMC_SNMP_DEFAULT_COMMUNITY
// (environment), else "kervin". Copied into out (at most size - 1 characters).
void pmc_default_community(char* out, std::size_t size);

// C++ factories behind the exported entry points.
IPmcGetData* pmc_client_create_get_data(long* error);
IPmcFindDeviceSnmp* pmc_client_create_find_device_snmp(long* error);
IPmcPtrList<IPmsPdu>* pmc_client_create_pdu_list(long* error);

// The target that init built for this client (null before init); for tests and diagnostics.
IPmsSnmpTarget* pmc_client_target(IPmcGetData* client);

// One socket for all the requests of one device handle: made by the handle, given to each of its
// clients before their first request, released by the handle after its last client.
PmsSharedSocket* pmc_create_shared_socket(long* error);
void pmc_release_shared_socket(PmsSharedSocket* shared);
// The client's v1/v2c requests go through the shared socket (SNMPv3 requests keep the library's
// own socket for each exchange); -2 for a client that is not ours.
int pmc_client_share_socket(IPmcGetData* client, PmsSharedSocket* shared);
