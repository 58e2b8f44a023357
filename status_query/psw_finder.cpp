// Discovery: one broadcast GET of sysObjectID.0, answers matched against the model table and filters.
#include "status_query/psw_finder.h"

#include <cstring>
#include <new>

#include "snmp/client/pmc_client_api.h"
#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_network_address.h"
#include "snmp/core/pms_message.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_target.h"
#include "snmp/transport/pmc_network_address.h"
#include "status_query/psw_client.h"
#include "status_query/psw_usm.h"

// Finds printers with one SNMP broadcast and hands them out one at a time. prepare drops the
// earlier results and sets up a new client and an empty list; find sends the request and passes
// the answers to collect, which keeps those that match a model row and the filters. get_next then
// reads the list by a position that reset_position sets back to 0. The community must be set
// before prepare, which hands it to the client, and the filters before find, since collect applies
// them while it builds the list.
CPSWFinder::CPSWFinder()
{
    std::memset(m_filters, 0, sizeof m_filters);
    std::memset(m_community, 0, sizeof m_community);
}

CPSWFinder::~CPSWFinder()
{
    if (m_find) m_find->release();
    free_results();
}

void CPSWFinder::set_community(const char* community) { psw_copy_text(m_community, community); }

// Deletes the nodes and then the list header; next is read before the node that holds it is
// deleted. Clearing m_results makes a second call harmless and makes find and get_next refuse to
// work until prepare succeeds again.
void CPSWFinder::free_results()
{
    if (!m_results) return;
    for (PSWFoundDevice* at = m_results->head; at;) {
        PSWFoundDevice* next = at->next;
        delete at;
        at = next;
    }
    delete m_results;
    m_results = nullptr;
}

int CPSWFinder::prepare(int protocol, const char* target, IPSWPluginUSM* usm, unsigned long timeout_ms,
                        unsigned long retries, unsigned long max_size)
{
    if (m_find) {
        m_find->release();
        m_find = nullptr;
    }
    free_results();
    long error = 0;
    m_find = pmc_create_find_device_snmp(&error);
    if (!m_find) {
        psw_log_failure("pmc_create_find_device_snmp()");
        return error ? static_cast<int>(error) : PMC_E_NO_MEMORY;
    }
    int found_protocol = 0;
    int result = m_find->get_protocol(target, &found_protocol);
    if (result != PMC_OK) return result;
    // The protocol that the client derives from the target text must be the one the caller asked
    // for.
    if (found_protocol != protocol) return PMC_E_INVALID_ARG;
    const PmcUsmParam param = psw_usm_param(usm);
    const unsigned short port = protocol == 2 ? 36879 : 161;
    // An empty community is not passed on, so the client keeps its own setting.
    if (m_community[0]) m_find->set_community(m_community);
    result = m_find->init(target, protocol, port, usm->get_version(), &param, static_cast<unsigned>(timeout_ms),
                          static_cast<unsigned>(retries), static_cast<unsigned>(max_size));
    if (result != PMC_OK) {
        psw_log_failure("m_pFindDeviceSnmp->init()");
        return result;
    }
    // The list is made last, so after any failed step m_results is null and find answers
    // PMC_E_NOT_READY.
    m_results = new (std::nothrow) PSWFoundList{0, 0, nullptr};
    return m_results ? PMC_OK : PMC_E_NO_MEMORY;
}

bool CPSWFinder::passes_filters(const char* sys_object_id) const
{
    // Slots are filled from the front, so an empty first slot means there are no filters and every
    // answer passes.
    if (!m_filters[0][0]) return true;
    for (const auto& filter : m_filters)
        if (filter[0] && std::strncmp(sys_object_id, filter, std::strlen(filter)) == 0) return true;
    return false;
}

void CPSWFinder::collect(IPmsSnmpPacketList* answers, const PSWSupportedModel* models)
{
    if (!m_results || !answers) return;
    long error = 0;
    IPmcListPosition* at = answers->create_position(&error);
    if (!at) return;
    // The step to the next packet sits in the loop header, so each continue below still moves on.
    for (IPmsSnmpPacket* packet = answers->get_at(at); packet; answers->next(at), packet = answers->get_at(at)) {
        char address[256] = {};
        char sys_object_id[256] = {};
        const IPmsSnmpTarget* target = packet->get_target();
        if (target) psw_copy_text(address, pmc_address_text(target->get_address()));
        IPmsPdu* pdu = packet->get_pdu();
        if (!pdu) continue;
        IPmsOid* oid = nullptr;
        IPmsValue* value = nullptr;
        pdu->take_first_varbind(&oid, &value);
        if (oid) oid->release();
        if (!value) continue;
        const long type = value->get_type();
        // The SNMP exception types carry no value; for them the text stays empty.
        if (type < PMS_TYPE_NO_SUCH_OBJECT || type > PMS_TYPE_END_OF_MIB_VIEW) psw_value_text(value, sys_object_id);
        value->release();
        const PSWSupportedModel* model = models;
        while (model->model_name && !psw_oid_has_prefix(sys_object_id, model->sys_object_id)) ++model;
        // The model table ends with a row whose model_name is null; the first row whose OID is a
        // prefix of the answer wins.
        if (!model->model_name || !passes_filters(sys_object_id)) continue;
        PSWFoundDevice* found = new (std::nothrow) PSWFoundDevice{};
        if (!found) break;
        psw_copy_text(found->sys_object_id, sys_object_id);
        psw_copy_text(found->model_name, model->model_name);
        psw_copy_text(found->address, address);
        // Inserting at the head makes get_next return the latest answer first.
        found->next = m_results->head;
        m_results->head = found;
        ++m_results->count;
    }
    answers->release_position(at);
}

int CPSWFinder::find(const PSWSupportedModel* models, int* count)
{
    *count = 0;
    m_models = models;
    if (!m_find || !m_results) return PMC_E_NOT_READY;
    int result = m_find->add_oid_string("1.3.6.1.2.1.1.2");
    if (result != PMC_OK) {
        psw_log_failure("m_pFindDeviceSnmp->add_oid_string()");
        return result;
    }
    IPmsSnmpPacketList* answers = nullptr;
    result = m_find->send_broad_cast(&answers);
    if (result != PMC_OK) {
        psw_log_failure("m_pFindDeviceSnmp->send_broad_cast()");
        // A failed broadcast may still have delivered a list, which has to be released here too.
        if (answers) answers->release();
        return result;
    }
    collect(answers, models);
    if (answers) answers->release();
    *count = m_results->count;
    return PMC_OK;
}

int CPSWFinder::get_next(char* address, char* model_name, char* flag, char* sys_object_id)
{
    if (!address || !model_name || !flag || !sys_object_id) return 0;
    if (!m_results || m_results->count == 0 || m_results->position >= m_results->count) return 0;
    PSWFoundDevice* at = m_results->head;
    // Walks from the head on each call: with position 2 it takes two steps and returns the third
    // device. The text buffers must hold 64 bytes each.
    for (int k = 0; k < m_results->position && at; ++k) at = at->next;
    if (!at) return 0;
    psw_copy_text(address, 64, at->address);
    psw_copy_text(model_name, 64, at->model_name);
    psw_copy_text(sys_object_id, 64, at->sys_object_id);
    *flag = 0;
    ++m_results->position;
    return 1;
}

void CPSWFinder::reset_position()
{
    if (m_results) m_results->position = 0;
}

// Uses the first free slot; once all 50 are taken, a further prefix is ignored.
void CPSWFinder::add_filter(const char* prefix)
{
    for (auto& filter : m_filters) {
        if (!filter[0]) {
            psw_copy_text(filter, prefix);
            return;
        }
    }
}

void CPSWFinder::clear_filters() { std::memset(m_filters, 0, sizeof m_filters); }
