// Net-SNMP's library: a timed GET and a bulk walk.
#include "bench/bench_job_snmp.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <string>

namespace {

// Measures a Net-SNMP client against an agent given by address and port, once as a single timed
// GET and once as a GETBULK walk that counts rows. Both entry points go through the one-time
// library set-up first, then open a session of their own, exchange synchronous requests on it and
// close it before they return.
void initialise_once()
{
    static const bool initialised = [] {
        // Numeric OIDs only: no configuration files, no MIB modules (and none of their warnings).
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        // The final 0 keeps a MIBS value the environment already holds; this has to run before
        // init_snmp, which reads it.
        setenv("MIBS", "", 0);
        init_snmp("bench");
        return true;
    }();
    (void)initialised;
}

}  // namespace

int bench_snmp_bulk_walk(const char* address, unsigned port, const char* root_text, unsigned timeout_ms)
{
    initialise_once();
    netsnmp_session setup;
    snmp_sess_init(&setup);
    std::string peer = std::string(address) + ":" + std::to_string(port);
    setup.peername = peer.data();
    setup.version = SNMP_VERSION_2c;
    setup.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    setup.community_len = 6;
    // Net-SNMP counts timeouts in microseconds, so 250 ms becomes 250000. With no retries this
    // bounds the wait for one answer, not for the walk.
    setup.timeout = static_cast<long>(timeout_ms) * 1000;
    setup.retries = 0;
    void* session = snmp_sess_open(&setup);
    if (session == nullptr) return -1;
    oid root[MAX_OID_LEN];
    size_t root_length = MAX_OID_LEN;
    if (read_objid(root_text, root, &root_length) == 0) {
        snmp_sess_close(session);
        return -1;
    }
    // The name whose successors the next request asks for: the root at first, then the last row
    // accepted.
    oid next[MAX_OID_LEN];
    size_t next_length = root_length;
    std::copy(root, root + root_length, next);
    int rows = 0;
    for (bool more = true; more;) {
        netsnmp_pdu* request = snmp_pdu_create(SNMP_MSG_GETBULK);
        request->non_repeaters = 0;
        request->max_repetitions = 10;
        snmp_add_null_var(request, next, next_length);
        netsnmp_pdu* answer = nullptr;
        const int status = snmp_sess_synch_response(session, request, &answer);
        if (status != STAT_SUCCESS || answer == nullptr || answer->errstat != SNMP_ERR_NOERROR) {
            if (answer != nullptr) snmp_free_pdu(answer);
            snmp_sess_close(session);
            return -1;
        }
        more = answer->variables != nullptr;
        for (netsnmp_variable_list* v = answer->variables; v != nullptr && more; v = v->next_variable) {
            // The length test comes first because the comparison reads root_length parts of the
            // row's name. The type tests are needed as well: an end-of-view entry repeats the name
            // asked for, which may lie under the root.
            const bool inside = v->name_length >= root_length &&
                                snmp_oid_compare(root, root_length, v->name, root_length) == 0 &&
                                v->type != SNMP_ENDOFMIBVIEW && v->type != SNMP_NOSUCHOBJECT &&
                                v->type != SNMP_NOSUCHINSTANCE;
            if (!inside) {
                more = false;
                break;
            }
            // With 23 rows under the root and others after them, the answers add 10, 10 and 3, and
            // the first row outside ends the walk.
            ++rows;
            // The name belongs to the answer, so it is copied out before snmp_free_pdu releases
            // it.
            std::copy(v->name, v->name + v->name_length, next);
            next_length = v->name_length;
        }
        snmp_free_pdu(answer);
    }
    snmp_sess_close(session);
    return rows;
}

bool bench_snmp_get_ms(const char* address, unsigned port, const char* oid_text, double& ms)
{
    initialise_once();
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
    // Session and request are ready by now, so the clock covers the exchange alone; ms is set even
    // when that fails.
    const auto start = std::chrono::steady_clock::now();
    const int status = snmp_sess_synch_response(session, request, &answer);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool ok = status == STAT_SUCCESS && answer != nullptr && answer->errstat == SNMP_ERR_NOERROR;
    if (answer != nullptr) snmp_free_pdu(answer);
    snmp_sess_close(session);
    return ok;
}
