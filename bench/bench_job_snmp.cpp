// A timed SNMP GET with Net-SNMP's library.
#include "bench/bench_job_snmp.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <chrono>
#include <string>

bool bench_snmp_get_ms(const char* address, unsigned port, const char* oid_text, double& ms)
{
    static const bool initialised = [] {
        init_snmp("bench_job_path");
        return true;
    }();
    (void)initialised;
    netsnmp_session setup;
    snmp_sess_init(&setup);
    std::string peer = std::string(address) + ":" + std::to_string(port);
    setup.peername = peer.data();
    setup.version = SNMP_VERSION_1;
    setup.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    setup.community_len = 6;
    setup.timeout = 1000000;
    setup.retries = 0;
    void* session = snmp_sess_open(&setup);
    if (session == nullptr) return false;
    oid name[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    read_objid(oid_text, name, &length);
    netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(request, name, length);
    netsnmp_pdu* answer = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int status = snmp_sess_synch_response(session, request, &answer);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool ok = status == STAT_SUCCESS && answer != nullptr && answer->errstat == SNMP_ERR_NOERROR;
    if (answer != nullptr) snmp_free_pdu(answer);
    snmp_sess_close(session);
    return ok;
}
