// Prepares the library's short-lived SNMP clients and turns walk answers into rows.
#include "status_query/psw_client.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "snmp/client/pmc_client_api.h"
#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pms_message.h"
#include "snmp/core/pms_oid.h"
#include "status_query/psw_tables.h"

void psw_log_failure(const char* step) { pmc_log(PSW_LOG_CATEGORY, PSW_LOG_LEVEL, "%s", step); }

// The caller owns the returned client and must release it, which the code here does by handing it
// to a PSWClientHolder at once.
IPmcGetData* psw_prepare_client(const PSWRequestTarget& target, int* result)
{
    long error = 0;
    IPmcGetData* client = pmc_create_get_data(&error);
    if (!client) {
        // The creator may fail without giving a code. PMC_E_NO_MEMORY then stands in, so that a
        // null client never comes with a result of 0.
        psw_log_failure("pmc_create_get_data()");
        *result = error ? static_cast<int>(error) : PMC_E_NO_MEMORY;
        return nullptr;
    }
    // Community and socket are handed over before init(). A null in either is skipped, which
    // leaves the client with its own default or its own socket.
    if (target.community) client->set_community(target.community);
    if (target.socket) pmc_client_share_socket(client, target.socket);
    // A zeroed copy is passed when the target has no user data, so init() gets a valid pointer in
    // both cases.
    PmcUsmParam usm{};
    if (target.usm) usm = *target.usm;
    const int init = client->init(target.address, target.protocol, target.port, target.version, &usm,
                                  static_cast<unsigned>(target.timeout_ms), static_cast<unsigned>(target.retries),
                                  static_cast<unsigned>(target.max_size));
    if (init != PMC_OK) {
        psw_log_failure("pGetData->init()");
        // No holder has the client yet, so this failure path must release it itself.
        client->release();
        *result = init;
        return nullptr;
    }
    *result = PMC_OK;
    return client;
}

PSWWalkRows::~PSWWalkRows()
{
    // The pointers in values_ lead into the PDUs of this list, so a value taken from a row must
    // not be used after the rows object is gone.
    if (answers_) answers_->release();
}

namespace {

bool is_exception(const IPmsValue* value)
{
    // The range test needs the exception type constants to be contiguous, with no ordinary type
    // between the first and the last.
    const long type = value->get_type();
    return type >= PMS_TYPE_NO_SUCH_OBJECT && type <= PMS_TYPE_END_OF_MIB_VIEW;
}

// The instance of name under column ("" when name is not under it).
std::string instance_under(const char* name, const char* column)
{
    const std::size_t length = std::strlen(column);
    // The dot check stops a longer number from matching: under column "1.3.6.1.2.1.43.5.1.1.2",
    // the name "1.3.6.1.2.1.43.5.1.1.2.1" gives "1", while "1.3.6.1.2.1.43.5.1.1.20.1" has '0'
    // where the dot must be and gives "".
    if (std::strncmp(name, column, length) != 0 || name[length] != '.' || name[length + 1] == '\0') return {};
    return name + length + 1;
}

}  // namespace

// Works in two passes: the first sorts the values into one map per column, keyed by instance, and
// the second joins the maps into rows. Call it once per object, because answers_ is simply
// overwritten.
void PSWWalkRows::build(IPmcPtrList<IPmsPdu>* answers, const char* const* columns, std::size_t column_count)
{
    answers_ = answers;
    std::vector<std::map<std::string, const IPmsValue*>> found(column_count);
    long error = 0;
    IPmcListPosition* at = answers->create_position(&error);
    if (!at) return;
    for (IPmsPdu* pdu = answers->get_at(at); pdu; answers->next(at), pdu = answers->get_at(at)) {
        const IPmsVarBindList* list = pdu->get_varbind_list();
        const std::size_t n = list ? list->get_count() : 0;
        // Varbind k is compared with column k only. A varbind whose name has run past the end of
        // its column has no instance there and is dropped.
        for (std::size_t k = 0; k < n && k < column_count; ++k) {
            const IPmsVarBind* varbind = list->at(k);
            if (!varbind || !varbind->get_oid() || !varbind->get_value() || is_exception(varbind->get_value()))
                continue;
            const std::string instance = instance_under(varbind->get_oid()->text(), columns[k]);
            if (instance.empty()) continue;
            // Only the first column creates rows, in the order the walk met them. The check before
            // the insert keeps a repeated instance from making a second row, and emplace keeps the
            // first value of a duplicate.
            if (k == 0 && !found[0].count(instance)) instances_.push_back(instance);
            found[k].emplace(instance, varbind->get_value());
        }
    }
    answers->release_position(at);
    // Rows are joined only after the last PDU, since a sparse column can deliver the value for a
    // row in a different PDU than the first column did.
    for (const std::string& instance : instances_) {
        std::vector<const IPmsValue*> row(column_count, nullptr);
        for (std::size_t k = 0; k < column_count; ++k) {
            const auto it = found[k].find(instance);
            if (it != found[k].end()) row[k] = it->second;
        }
        values_.push_back(std::move(row));
    }
}

// Needs at least one column, as columns[0] steers the walk. Use a freshly prepared client, because
// the columns are added to whatever it already holds.
int psw_walk(IPmcGetData* client, const char* const* columns, std::size_t column_count, PSWWalkRows* rows)
{
    for (std::size_t k = 0; k < column_count; ++k) {
        const int added = client->add_oid_string(columns[k], false);
        if (added != PMC_OK) {
            psw_log_failure("pGetData->add_oid_string()");
            return added;
        }
    }
    long error = 0;
    IPmcPtrList<IPmsPdu>* answers = pmc_client_create_pdu_list(&error);
    if (!answers) return error ? static_cast<int>(error) : PMC_E_NO_MEMORY;
    const int walked = client->get_data(answers, columns[0]);
    if (walked != PMC_OK) {
        psw_log_failure("pGetData->get_data()");
        // Until build() takes the list over, it belongs to this function and has to be released
        // here.
        answers->release();
        return walked;
    }
    rows->build(answers, columns, column_count);
    return PMC_OK;
}

namespace {

// Out is char for text and long for integers, which selects the matching get_data() overload. Each
// call prepares its own client, and the holder releases it on every return path.
template <class Out>
int get_one(const PSWRequestTarget& target, const char* oid, bool instance_zero, Out* out)
{
    int result = PMC_OK;
    PSWClientHolder client(psw_prepare_client(target, &result));
    if (!client.get()) return result;
    result = client.get()->add_oid_string(oid, instance_zero);
    if (result != PMC_OK) {
        psw_log_failure("pGetData->add_oid_string()");
        return result;
    }
    result = client.get()->get_data(out);
    if (result != PMC_OK) psw_log_failure("pGetData->get_data()");
    return result;
}

}  // namespace

int psw_get_text(const PSWRequestTarget& target, const char* oid, bool instance_zero, char* text)
{
    return get_one(target, oid, instance_zero, text);
}

int psw_get_long(const PSWRequestTarget& target, const char* oid, bool instance_zero, long* value)
{
    return get_one(target, oid, instance_zero, value);
}

int psw_value_long(const IPmsValue* value)
{
    if (!value) return 0;
    long error = 0;
    return static_cast<int>(value->get_long(&error));
}

unsigned psw_value_unsigned(const IPmsValue* value)
{
    if (!value) return 0;
    long error = 0;
    return static_cast<unsigned>(value->get_unsigned(&error));
}

// Writes nothing when there is no value or no text, so the caller must pass a field that is
// already zeroed, as read_jobs() does with its record.
void psw_value_text(const IPmsValue* value, char* out, std::size_t size)
{
    if (!value) return;
    long error = 0;
    CPmcByteString* text = value->to_text(&error);
    if (!text) return;
    // Octet strings may carry NUL octets; the field keeps the text up to the first.
    psw_copy_text(out, size, text->c_str());
    text->release();
}

void psw_value_octets(const IPmsValue* value, unsigned char* out, std::size_t size)
{
    // Clearing first pads short values: with size 4, two octets are followed by two zeros, and six
    // octets are cut to the first four.
    std::memset(out, 0, size);
    if (!value) return;
    std::size_t length = 0;
    long error = 0;
    const unsigned char* octets = value->get_octets(&length, &error);
    if (!octets) return;
    std::memcpy(out, octets, length < size ? length : size);
}

unsigned long psw_first_sub_id(const std::string& instance)
{
    // strtoul stops at the first dot and returns 0 when no digits lead the text, so "12.3" gives
    // 12 and "" gives 0.
    return std::strtoul(instance.c_str(), nullptr, 10);
}
