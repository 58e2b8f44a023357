// The client objects: one target and one request PDU per object, one dispatcher per request.
#include "snmp/client/pmc_get_data.h"

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "snmp/session/session_dispatcher.h"
#include "snmp/transport/pmc_network_address.h"
#include "snmp/transport/pmc_network_service.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Runs SNMP requests for two kinds of client, a getter and a broadcast finder, which both forward
// to one state class. That class keeps a single PDU that is request and answer in turn: names go
// in, an exchange replaces them with the agent's reply, and the getter reads or pulls values out
// of it. The order of calls matters: set_community before init, which hands the community to the
// target, then the object names, then a request. A walk repeats the exchange, copying each row
// into the caller's list and naming the last row in the next request.
constexpr std::size_t udp_packet_limit = 1400;
constexpr std::size_t ipx_packet_limit = 546;
constexpr unsigned target_number_limit = 0x7FFFFFFF;

// What both clients hold: the community, the peer, the target of their version, the PDU.
class CPmcClientState {
public:
    CPmcClientState() { pmc_default_community(community_, sizeof community_); }
    ~CPmcClientState()
    {
        // The community is a secret of sorts: leave nothing of it behind.
        std::memset(community_, 0, sizeof community_);
        // init may have stopped halfway, so each pointer can still be null; whatever it had
        // created by then is released here, which is why init itself frees nothing on failure.
        if (peer_) peer_->release();
        if (pdu_) pdu_->release();
        if (community_target_) community_target_->release();
        if (usm_target_) usm_target_->release();
    }

    void set_community(const char* community)
    {
        // Null means an empty community, not a return to the default. strncpy fills the rest of
        // its range with zeros, which also wipes a longer earlier text, but adds no terminator
        // when the text fills that range, hence the last line.
        if (!community) community = "";
        std::strncpy(community_, community, sizeof community_ - 1);
        community_[sizeof community_ - 1] = '\0';
    }

    // Meant for one call per object, since peer_, the target and pdu_ are assigned without
    // releasing earlier ones. Each new object goes into its member before the next step that can
    // fail, so the destructor finds it.
    int init(const char* address, int protocol, unsigned short port, int version, const PmcUsmParam* usm,
             unsigned timeout_ms, unsigned retries, unsigned max_bytes)
    {
        if (!address || (version == PMS_SNMP_V3 && !usm)) return PMC_E_INVALID_ARG;
        // A target keeps both as signed 32-bit numbers: larger ones would turn into a wait of
        // no time or into no try at all.
        if (timeout_ms > target_number_limit || retries > target_number_limit) return PMC_E_INVALID_ARG;
        int result = PMC_OK;
        peer_ = pmc_create_network_address(&result);
        if (!peer_) return result;
        peer_->set_protocol(protocol);
        if ((result = peer_->set_address(address)) != PMC_OK) return result;
        peer_->set_port(port);

        const std::size_t limit = protocol == IPmcNetworkAddress::PROTOCOL_UDP || protocol == IPmcNetworkAddress::PROTOCOL_UDP6
                                      ? udp_packet_limit
                                      : ipx_packet_limit;
        // Zero asks for the limit and a larger wish is cut to it: over UDP 0 and 4000 both give
        // 1400 while 500 stays 500; over another protocol 1000 becomes 546.
        const std::size_t max_size = max_bytes == 0 || max_bytes > limit ? limit : max_bytes;
        version_ = version;
        long error = 0;
        IPmsSnmpTarget* target = nullptr;
        if (version == PMS_SNMP_V3) {
            CPmsUsmTarget* usm_target = pms_create_usm_target(&error);
            if (!usm_target) return PMC_E_NO_MEMORY;
            usm_target_ = target = usm_target;
            target->set_timeout(static_cast<long>(timeout_ms));
            target->set_retries(static_cast<long>(retries));
            target->set_version(PMS_SNMP_V3);
            if ((result = static_cast<int>(target->set_address(peer_))) != PMC_OK) return result;
            if ((result = static_cast<int>(usm_target->set_security_name(usm->user_name))) != PMC_OK) return result;
            usm_target->set_security_level(usm->security_level);
            usm_target->set_auth_protocol(usm->auth_protocol);
            usm_target->set_priv_protocol(usm->priv_protocol);
            if ((result = static_cast<int>(usm_target->set_auth_pass_phrase(usm->auth_pass_phrase))) != PMC_OK ||
                (result = static_cast<int>(usm_target->set_priv_pass_phrase(usm->priv_pass_phrase))) != PMC_OK ||
                (result = static_cast<int>(usm_target->set_context_name(usm->context_name))) != PMC_OK)
                return result;
        } else {
            CPmsCommunityTarget* community_target = pms_create_community_target(&error);
            if (!community_target) return PMC_E_NO_MEMORY;
            community_target_ = target = community_target;
            target->set_timeout(static_cast<long>(timeout_ms));
            target->set_retries(static_cast<long>(retries));
            // A caller asking for SNMPv2c gets SNMPv2c messages; every other code is SNMPv1.
            target->set_version(version == PMS_SNMP_V2C ? PMS_SNMP_V2C : PMS_SNMP_V1);
            if ((result = static_cast<int>(community_target->set_community(community_))) != PMC_OK) return result;
            if ((result = static_cast<int>(target->set_address(peer_))) != PMC_OK) return result;
        }
        target->set_max_size(max_size);
        // Created last, so a PDU exists only after the rest succeeded; the other methods test pdu_
        // alone to tell whether init is complete.
        pdu_ = pms_create_pdu(&error);
        return pdu_ ? PMC_OK : static_cast<int>(error);
    }

    // Takes over `value` at once: every early return releases it, so callers must not touch it
    // after the call, whatever the result. A null value becomes one of type NULL, as a request
    // that only names its object needs; a null suffix leaves the name as given.
    int add_varbind(const char* oid_text, const char* suffix, IPmsValue* value)
    {
        if (!pdu_) {
            if (value) value->release();
            return PMC_E_NOT_READY;
        }
        long error = 0;
        IPmsOid* oid = oid_text ? pms_create_oid_from_string(oid_text, &error) : nullptr;
        if (!oid) {
            if (value) value->release();
            return oid_text ? static_cast<int>(error) : PMC_E_INVALID_ARG;
        }
        long result = suffix ? oid->append_text(suffix) : PMC_OK;
        if (result != PMC_OK) {
            oid->release();
            if (value) value->release();
            return static_cast<int>(result);
        }
        if (!value) value = pms_create_value(PMS_TYPE_NULL, &error);
        if (!value) {
            oid->release();
            return PMC_E_NO_MEMORY;
        }
        return static_cast<int>(pdu_->add_varbind(oid, value));
    }

    // One exchange of the current PDU as `type` (a GETBULK asks for `repetitions` rows); the PDU
    // holds the answer afterwards.
    int request(long type, std::size_t repetitions = 0)
    {
        if (!pdu_) return PMC_E_NOT_READY;
        // A SET must keep its values, since they are what the agent is to store.
        if (type != PMS_PDU_SET) {
            const int cleared = clear_values();
            if (cleared != PMC_OK) return cleared;
        }
        pdu_->set_type(type);
        // A request's own numbers: none but a GETBULK's non-repeaters and max-repetitions, never
        // the last answer's error.
        pdu_->set_error_status(0);
        // With 0 non-repeaters every name is repeated: 3 columns and 10 repetitions ask for up to
        // 30 varbinds.
        pdu_->set_error_index(type == PMS_PDU_GET_BULK ? repetitions : 0);
        long error = 0;
        SessionDispatcher* dispatcher = pms_create_session_dispatcher(&error);
        if (!dispatcher) return static_cast<int>(error);
        dispatcher->share_socket(shared_);
        const int result = dispatcher->send_sync(pdu_, target());
        dispatcher->release();
        return result;
    }

    // The socket is borrowed: this class never deletes it, so its owner must keep it until the
    // client's last request is over.
    void share_socket(PmsSharedSocket* shared) { shared_ = shared; }
    // SNMPv1 has no GETBULK.
    bool walks_in_bulk() const { return target() && target()->get_version() != PMS_SNMP_V1; }

    // Unlike request, this sends the values as they stand and gives the dispatcher no shared
    // socket; the replies go to `answers` and are not examined here.
    int broadcast(IPmsSnmpPacketList** answers)
    {
        if (!answers) return PMC_E_INVALID_ARG;
        if (!pdu_) return PMC_E_NOT_READY;
        pdu_->set_type(PMS_PDU_GET);
        long error = 0;
        SessionDispatcher* dispatcher = pms_create_session_dispatcher(&error);
        if (!dispatcher) return static_cast<int>(error);
        const int result = dispatcher->send_broad_cast_sync(pdu_, target(), answers);
        dispatcher->release();
        return result;
    }

    // Before init, version_ is -1 and both pointers are null, so the result is null.
    IPmsSnmpTarget* target() const { return version_ == PMS_SNMP_V3 ? usm_target_ : community_target_; }
    IPmsPdu* pdu() const { return pdu_; }

private:
    // A request that only names its objects carries NULL values: after a walk's step the PDU
    // holds the answer, whose values must not go back (a long text would outgrow the limit).
    int clear_values()
    {
        IPmsVarBindList* varbinds = pdu_->get_varbind_list();
        for (std::size_t k = 0; varbinds && k < varbinds->get_count(); ++k) {
            IPmsVarBind* varbind = varbinds->at(k);
            if (varbind->get_value() && varbind->get_value()->get_type() == PMS_TYPE_NULL) continue;
            long error = 0;
            IPmsValue* null = pms_create_value(PMS_TYPE_NULL, &error);
            if (!null) return static_cast<int>(error);
            varbind->set_value(null);
        }
        return PMC_OK;
    }

    char community_[PMC_TEXT_BUFFER_SIZE];
    IPmcNetworkAddress* peer_ = nullptr;
    IPmsPdu* pdu_ = nullptr;
    IPmsSnmpTarget* community_target_ = nullptr;
    IPmsSnmpTarget* usm_target_ = nullptr;
    int version_ = -1;
    PmsSharedSocket* shared_ = nullptr;
};

// Orders two dotted identifiers by their numbers (-1, 0, 1): "1.10" comes after "1.9".
int compare_numerically(const char* a, const char* b)
{
    while (*a || *b) {
        if (!*a) return -1;
        if (!*b) return 1;
        char* end_a = nullptr;
        char* end_b = nullptr;
        const unsigned long x = std::strtoul(a, &end_a, 10);
        const unsigned long y = std::strtoul(b, &end_b, 10);
        // Text that is not a number is compared as plain characters from this point on.
        if (end_a == a || end_b == b) return std::strcmp(a, b) < 0 ? -1 : std::strcmp(a, b) > 0 ? 1 : 0;
        // For "1.10" and "1.9" the first round finds 1 and 1 and skips the dots; the second finds
        // 10 and 9 and returns 1, where a character comparison would put "1.10" first.
        if (x != y) return x < y ? -1 : 1;
        a = end_a;
        b = end_b;
        if (*a == '.') ++a;
        if (*b == '.') ++b;
    }
    return 0;
}

bool is_exception_value(const IPmsValue* value)
{
    // Treats the codes from noSuchObject to endOfMibView as one unbroken range, so a type code
    // placed between them would count as an exception too. A null value is none.
    return value && value->get_type() >= PMS_TYPE_NO_SUCH_OBJECT && value->get_type() <= PMS_TYPE_END_OF_MIB_VIEW;
}

// A GET answer that carries values: an agent's refusal (an error status such as noSuchName)
// is a failure, not an empty success.
int check_get_answer(int result, const IPmsPdu* answer)
{
    // Tested before `answer` is used, because the PDU is null when init has not completed.
    if (result != PMC_OK) return result;
    return answer->get_error_status() == 0 ? PMC_OK : PMC_E_NO_VALUE;
}

// The value of the answer's first varbind, taken out of the PDU (the caller releases it).
IPmsValue* take_first_value(IPmsPdu* pdu)
{
    // Removes the varbind from the PDU, so repeated calls give the values in order, and a name
    // read this way has to be added again before another request.
    IPmsVarBind* varbind = pdu->pop_first_varbind();
    if (!varbind) return nullptr;
    IPmsOid* oid = nullptr;
    IPmsValue* value = nullptr;
    varbind->take(&oid, &value);
    if (oid) oid->release();
    varbind->release();
    return value;
}

int client_get_protocol(const char* address, int* protocol)
{
    if (!address || !protocol) return PMC_E_INVALID_ARG;
    IPmcNetworkService* service = nullptr;
    const int result = pmc_get_network_service(&service);
    return result == PMC_OK ? service->get_protocol(address, protocol) : result;
}

// One object serves a read, a write or a walk over the names added to it. The PDU is left holding
// the last answer, so after a walk the object no longer names what it began with.
class CPmcGetData final : public IPmcGetData {
public:
    void release() override { delete this; }
    void set_community(const char* community) override { state_.set_community(community); }
    int init(const char* address, int protocol, unsigned short port, int version, const PmcUsmParam* usm,
             unsigned timeout_ms, unsigned retries, unsigned max_bytes) override
    {
        return state_.init(address, protocol, port, version, usm, timeout_ms, retries, max_bytes);
    }
    int add_oid_string(const char* oid, bool append_instance_zero) override
    {
        // A scalar object has the single instance 0 in SNMP, which the suffix names; without the
        // flag the name goes out as given, as a walk's column does.
        return state_.add_varbind(oid, append_instance_zero ? "0" : nullptr, nullptr);
    }
    int add_oid_string(const char* oid, const char* suffix, long value) override
    {
        long error = 0;
        IPmsValue* integer = pms_create_value_from_integer(static_cast<unsigned long>(value), PMS_TYPE_INTEGER, &error);
        if (!integer) return static_cast<int>(error);
        // add_varbind is responsible for the value from here on, so nothing is released after a
        // failure.
        return state_.add_varbind(oid, suffix, integer);
    }

    int set_data() override
    {
        const int result = state_.request(PMS_PDU_SET);
        if (result != PMC_OK) return result;
        // Every refusal of the agent is a failure, not only noSuchName and noAccess; an agent
        // may also refuse one object by an exception value in its place.
        if (state_.pdu()->get_error_status() != 0) return PMC_E_NO_VALUE;
        const IPmsVarBindList* varbinds = state_.pdu()->get_varbind_list();
        for (std::size_t k = 0; varbinds && k < varbinds->get_count(); ++k)
            if (is_exception_value(varbinds->at(k)->get_value())) return PMC_E_NO_VALUE;
        return PMC_OK;
    }

    // The walk: GET-NEXT row by row over SNMPv1; over SNMPv2c and SNMPv3 GETBULK, each answer
    // holding several rows, which go into the list one PDU per row as GET-NEXT steps would.
    int get_data(IPmcPtrList<IPmsPdu>* list, const char* prefix_text) override
    {
        if (!list || !prefix_text) return PMC_E_INVALID_ARG;
        if (!state_.pdu()) return PMC_E_NOT_READY;
        long error = 0;
        std::unique_ptr<IPmsOid, void (*)(IPmsOid*)> prefix(pms_create_oid_from_string(prefix_text, &error),
                                                             [](IPmsOid* o) {
                                                                 if (o) o->release();
                                                             });
        if (!prefix) return static_cast<int>(error);
        const IPmsVarBindList* asked = state_.pdu()->get_varbind_list();
        // Counted once, before the first exchange, because the answers replace the list; the width
        // of a row must stay the number of names asked for.
        const std::size_t columns = asked ? asked->get_count() : 0;
        std::size_t repetitions = 0;
        // Keeps rows times columns within PMC_BULK_VARBINDS; with more columns than that the
        // quotient is 0 and a single row is asked for.
        std::size_t most = columns && PMC_BULK_VARBINDS / columns ? PMC_BULK_VARBINDS / columns : 1;
        if (state_.walks_in_bulk() && columns != 0) repetitions = most < PMC_BULK_FIRST_ROWS ? most : PMC_BULK_FIRST_ROWS;
        std::string previous = prefix_text;
        std::size_t kept = 0;
        while (kept < PMC_WALK_STEP_LIMIT) {
            const int result = repetitions ? bulk_step(columns, &repetitions, &most) : state_.request(PMS_PDU_GET_NEXT);
            // Rows added before a failure stay in the caller's list.
            if (result != PMC_OK) return result;
            IPmsPdu* answer = state_.pdu();
            IPmsVarBindList* varbinds = answer->get_varbind_list();
            const IPmsVarBind* first = varbinds && varbinds->get_count() ? varbinds->at(0) : nullptr;
            if (!first || !first->get_oid()) return PMC_E_NO_VALUE;
            // The end of the agent's MIB: noSuchName (v1) or an endOfMibView value, both
            // with the request's own name, which still lies under the prefix.
            if (answer->get_error_status() != 0) return PMC_OK;
            // Read after the step, because bulk_step can set repetitions to 0 and so turn this
            // walk over to GET-NEXT.
            const bool bulk = repetitions != 0;
            // An incomplete last row is dropped and asked for again by the next request: 8
            // varbinds for 3 columns make 2 rows. There is at least one row, as bulk_step treats a
            // shorter answer as too big and an empty one has already returned above.
            const std::size_t rows = bulk ? varbinds->get_count() / columns : 1;
            for (std::size_t row = 0; row < rows; ++row) {
                // The first column alone decides where the walk ends. With 3 columns, row 2 starts
                // at index 6; a GET-NEXT answer is one row at index 0.
                first = varbinds->at(row * (bulk ? columns : 0));
                if (!first || !first->get_oid()) return PMC_E_NO_VALUE;
                if (is_exception_value(first->get_value())) return PMC_OK;
                long compare_error = 0;
                const long relation = first->get_oid()->compare(prefix.get(), &compare_error);
                if (compare_error != PMC_OK) return static_cast<int>(compare_error);
                // Go on only while the answers lie under the prefix and keep moving forward:
                // an agent that answers an ancestor or the same name again would loop for ever.
                if (relation != PMS_OID_UNDER_OTHER) return PMC_OK;
                if (compare_numerically(first->get_oid()->text(), previous.c_str()) <= 0) return PMC_OK;
                previous = first->get_oid()->text();
                IPmsPdu* copy = bulk ? row_of(answer, row * columns, columns, &error) : answer->clone(&error);
                if (!copy) return static_cast<int>(error);
                const int added = list->add_tail(copy);
                if (added != PMC_OK) return added;
                // Reaching the limit is reported as a failure although this row is already in the
                // list; it bounds a walk whose names keep moving forward without leaving the
                // prefix.
                if (++kept >= PMC_WALK_STEP_LIMIT) return PMC_E_FAILED;
            }
            // The next GETBULK names the last row, as the next GET-NEXT names the last answer.
            if (bulk) {
                IPmsVarBindList* next = names_of(varbinds, (rows - 1) * columns, columns, &error);
                if (!next) return static_cast<int>(error);
                // `varbinds` and `first` belong to the list being replaced, so the new one has to
                // be complete before this call and neither may be used after it.
                answer->set_varbind_list(next);
                // If the walk starts with 10 repetitions and `most` is 25, the steps ask for 10,
                // 20 and then 25 rows.
                repetitions = 2 * repetitions < most ? 2 * repetitions : most;
            }
        }
        return PMC_E_FAILED;
    }

    int get_data(char* text) override
    {
        if (!text) return PMC_E_INVALID_ARG;
        // The two arguments may be evaluated in either order; that does not matter, as request
        // changes the PDU's content but not the pointer.
        const int result = check_get_answer(state_.request(PMS_PDU_GET), state_.pdu());
        if (result != PMC_OK) return result;
        IPmsValue* value = take_first_value(state_.pdu());
        if (!value) return PMC_E_NO_VALUE;
        if (is_exception_value(value)) {
            value->release();
            return PMC_E_NO_VALUE;
        }
        long error = 0;
        CPmcByteString* form = value->to_text(&error);
        value->release();
        if (!form) return static_cast<int>(error);
        const char* chars = form->c_str() ? form->c_str() : "";
        std::size_t length = std::strlen(chars);
        // `text` must have room for PMC_TEXT_BUFFER_SIZE bytes; a longer value is cut to one less,
        // plus the terminator.
        if (length > PMC_TEXT_BUFFER_SIZE - 1) length = PMC_TEXT_BUFFER_SIZE - 1;
        std::memcpy(text, chars, length);
        text[length] = '\0';
        form->release();
        return PMC_OK;
    }

    int get_data(long* values, int count) override
    {
        if (!values || count < 0) return PMC_E_INVALID_ARG;
        const int result = check_get_answer(state_.request(PMS_PDU_GET), state_.pdu());
        if (result != PMC_OK) return result;
        // Values are stored as they are reached, so when the answer has fewer than `count` or
        // holds an exception, the earlier places are already written. A count of 0 still makes the
        // exchange but stores nothing.
        for (int k = 0; k < count; ++k) {
            IPmsValue* value = take_first_value(state_.pdu());
            if (!value) return PMC_E_NO_VALUE;
            if (is_exception_value(value)) {
                value->release();
                return PMC_E_NO_VALUE;
            }
            long error = 0;
            values[k] = value->get_long(&error);
            value->release();
        }
        return PMC_OK;
    }

    int get_data(long* value) override { return get_data(value, 1); }

    int get_protocol(const char* address, int* protocol) override { return client_get_protocol(address, protocol); }

    IPmsSnmpTarget* target() const { return state_.target(); }
    void share_socket(PmsSharedSocket* shared) { state_.share_socket(shared); }

private:
    // Private, so that outside code can destroy a client only through release(), which needs an
    // object made with new.
    ~CPmcGetData() override = default;

    // One GETBULK step of a walk. An answer too big to come (or with less than one row) is asked
    // again with half the repetitions, which also become the most the walk asks for; with one
    // repetition still too big, the walk goes on with GET-NEXT (*repetitions becomes 0), which
    // the session may split by columns.
    int bulk_step(std::size_t columns, std::size_t* repetitions, std::size_t* most)
    {
        long error = 0;
        // The exchange replaces the PDU's list with the answer, so the names are kept aside for
        // another try.
        IPmsVarBindList* names = state_.pdu()->get_varbind_list()->clone(&error);
        if (!names) return static_cast<int>(error);
        std::unique_ptr<IPmsVarBindList, void (*)(IPmsVarBindList*)> kept(names, [](IPmsVarBindList* l) { l->release(); });
        for (;;) {
            const int result = state_.request(PMS_PDU_GET_BULK, *repetitions);
            const IPmsVarBindList* got = state_.pdu()->get_varbind_list();
            // Too big shows in three ways: the session says so, the agent answers tooBig, or an
            // answer without error holds less than one row, such as 2 varbinds for 3 columns. An
            // empty answer is not among them and goes back to the walk, which reports
            // PMC_E_NO_VALUE.
            const bool too_big = result == PMC_E_TOO_BIG ||
                                 (result == PMC_OK && (state_.pdu()->get_error_status() == error_status_too_big ||
                                                       (state_.pdu()->get_error_status() == 0 && got &&
                                                        got->get_count() != 0 && got->get_count() < columns)));
            if (!too_big) return result;
            // Each try needs a fresh clone, because the PDU takes the one it is given. Starting
            // from 8, the tries ask for 8, 4, 2 and 1 rows, then one GET-NEXT follows, each
            // sending the same names.
            IPmsVarBindList* again = names->clone(&error);
            if (!again) return static_cast<int>(error);
            state_.pdu()->set_varbind_list(again);
            if (*repetitions == 1) {
                *repetitions = 0;
                return state_.request(PMS_PDU_GET_NEXT);
            }
            *repetitions /= 2;
            *most = *repetitions;
        }
    }

    // A PDU of one row of a GETBULK answer: its header and clones of `count` varbinds from `start`.
    static IPmsPdu* row_of(const IPmsPdu* answer, std::size_t start, std::size_t count, long* error)
    {
        IPmsPdu* row = pms_create_pdu(error);
        if (!row) return nullptr;
        IPmsVarBindList* varbinds = answer->get_varbind_list()->copy_range(start, count, error);
        long result = varbinds ? row->assign_header(answer) : *error;
        if (result != PMC_OK) {
            if (varbinds) varbinds->release();
            row->release();
            *error = result;
            return nullptr;
        }
        row->set_varbind_list(varbinds);
        return row;
    }

    // A request list naming `count` varbinds from `start`, each with a NULL value.
    static IPmsVarBindList* names_of(const IPmsVarBindList* varbinds, std::size_t start, std::size_t count,
                                     long* error)
    {
        IPmsVarBindList* names = pms_create_varbind_list(error);
        for (std::size_t k = 0; names && k < count; ++k) {
            IPmsOid* name = varbinds->at(start + k)->get_oid()->clone_oid(error);
            const long added = name ? names->add_varbind(name, nullptr) : *error;
            if (added != PMC_OK) {
                // A name that was not added still belongs to this function; those added before go
                // with the list.
                if (name) name->release();
                names->release();
                *error = added;
                return nullptr;
            }
        }
        return names;
    }

    // The number of tooBig in SNMP's error-status field.
    static constexpr long error_status_too_big = 1;
    CPmcClientState state_;
};

// Uses the same state as the getter, but its only exchange is a broadcast, which several devices
// may answer; hence a list of packets instead of values read from the PDU.
class CPmcFindDeviceSnmp final : public IPmcFindDeviceSnmp {
public:
    void release() override { delete this; }
    void set_community(const char* community) override { state_.set_community(community); }
    int init(const char* address, int protocol, unsigned short port, int version, const PmcUsmParam* usm,
             unsigned timeout_ms, unsigned retries, unsigned max_bytes) override
    {
        return state_.init(address, protocol, port, version, usm, timeout_ms, retries, max_bytes);
    }
    int add_oid_string(const char* oid) override { return state_.add_varbind(oid, "0", nullptr); }
    int send_broad_cast(IPmsSnmpPacketList** answers) override { return state_.broadcast(answers); }
    int get_protocol(const char* address, int* protocol) override { return client_get_protocol(address, protocol); }

private:
    ~CPmcFindDeviceSnmp() override = default;
    CPmcClientState state_;
};

}  // namespace

void pmc_default_community(char* out, std::size_t size)
{
    if (!out || size == 0) return;
    const char* setting = std::getenv("PMC_SNMP_DEFAULT_COMMUNITY");
    // A variable that is set but empty gives an empty community; only an unset one falls back to
    // the built-in text.
    std::strncpy(out, setting ? setting : "kervin", size - 1);
    out[size - 1] = '\0';
}

IPmcGetData* pmc_client_create_get_data(long* error)
{
    IPmcGetData* client = new (std::nothrow) CPmcGetData();
    if (error) *error = client ? PMC_OK : PMC_E_NO_MEMORY;
    return client;
}

IPmcFindDeviceSnmp* pmc_client_create_find_device_snmp(long* error)
{
    IPmcFindDeviceSnmp* client = new (std::nothrow) CPmcFindDeviceSnmp();
    if (error) *error = client ? PMC_OK : PMC_E_NO_MEMORY;
    return client;
}

IPmcPtrList<IPmsPdu>* pmc_client_create_pdu_list(long* error) { return pms_create_pdu_list(error); }

IPmsSnmpTarget* pmc_client_target(IPmcGetData* client)
{
    // Gives null for a null client as well as for another implementation of the interface. The
    // target stays the client's: it is null before init and must not be used after the client's
    // release.
    auto* own = dynamic_cast<CPmcGetData*>(client);
    return own ? own->target() : nullptr;
}

PmsSharedSocket* pmc_create_shared_socket(long* error)
{
    PmsSharedSocket* shared = new (std::nothrow) PmsSharedSocket();
    if (error) *error = shared ? PMC_OK : PMC_E_NO_MEMORY;
    return shared;
}

// Clients keep a plain pointer to the socket, so each must be detached or past its last request
// before this; null is allowed.
void pmc_release_shared_socket(PmsSharedSocket* shared) { delete shared; }

int pmc_client_share_socket(IPmcGetData* client, PmsSharedSocket* shared)
{
    auto* own = dynamic_cast<CPmcGetData*>(client);
    if (!own) return PMC_E_INVALID_ARG;
    own->share_socket(shared);
    return PMC_OK;
}
