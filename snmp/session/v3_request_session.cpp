// The SNMPv3 session: framework PDU and USM target to a Net-SNMP session and PDU, and back.
#include "snmp/session/v3_request_session.h"

#include "snmp/codec/pms_pdu.h"
#include "snmp/codec/pms_snmp_target.h"
#include "snmp/core/pmc_byte_string.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"
#include "snmp/transport/pmc_network_address.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// The library last: its headers define macros (TRUE, FALSE ...) that ours must not meet.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/snmpusm.h>
#include <net-snmp/library/transform_oids.h>

namespace {

// ---- tables ----

struct ErrorMap {
    // Compared for equality by pms_v3_map_library_error(). A code without a row becomes
    // PMC_E_SNMP_LIBRARY, so a new row changes what callers see for that code.
    int library;
    int result;
};

// Library error codes and what they mean to the framework.
const ErrorMap library_errors[] = {
    {0, PMC_OK},
    {-66, PMC_E_LOAD_FAILED},
    {-62, PMC_E_NO_MEMORY},
    {-11, PMC_E_DECODE}, {-13, PMC_E_DECODE}, {-29, PMC_E_DECODE}, {-31, PMC_E_DECODE}, {-38, PMC_E_DECODE},
    {-41, PMC_E_DECODE}, {-47, PMC_E_DECODE}, {-48, PMC_E_DECODE}, {-49, PMC_E_DECODE}, {-50, PMC_E_DECODE},
    {-64, PMC_E_DECODE},
    {-3, PMC_E_INVALID_ARG}, {-4, PMC_E_INVALID_ARG}, {-5, PMC_E_INVALID_ARG}, {-14, PMC_E_INVALID_ARG},
    {-17, PMC_E_INVALID_ARG}, {-19, PMC_E_INVALID_ARG}, {-23, PMC_E_INVALID_ARG}, {-27, PMC_E_INVALID_ARG},
    {-28, PMC_E_INVALID_ARG}, {-45, PMC_E_INVALID_ARG}, {-56, PMC_E_INVALID_ARG}, {-57, PMC_E_INVALID_ARG},
    {-58, PMC_E_INVALID_ARG}, {-59, PMC_E_INVALID_ARG}, {-60, PMC_E_INVALID_ARG}, {-61, PMC_E_INVALID_ARG},
    {-30, PMC_E_SECURITY}, {-33, PMC_E_SECURITY}, {-34, PMC_E_SECURITY}, {-35, PMC_E_SECURITY},
    {-36, PMC_E_SECURITY}, {-37, PMC_E_SECURITY}, {-42, PMC_E_SECURITY}, {-43, PMC_E_SECURITY},
    {-44, PMC_E_SECURITY}, {-46, PMC_E_SECURITY},
    {-25, PMC_E_RECEIVE}, {-32, PMC_E_RECEIVE},
    {-24, PMC_E_TIMEOUT},
    {-12, PMC_E_SEND},
};

// Framework PDU types and library commands.
struct CommandMap {
    long type;
    int command;
};

// Used by build() for outgoing PDUs. A framework type without a row here cannot be sent by this
// session.
const CommandMap request_commands[] = {
    {PMS_PDU_GET, SNMP_MSG_GET}, {PMS_PDU_GET_NEXT, SNMP_MSG_GETNEXT}, {PMS_PDU_SET, SNMP_MSG_SET},
    {PMS_PDU_TRAP, SNMP_MSG_TRAP2}, {PMS_PDU_GET_BULK, SNMP_MSG_GETBULK},
};

// Used for received PDUs, so it also has rows for types that build() does not send, such as
// responses and reports.
const CommandMap answer_commands[] = {
    {PMS_PDU_GET, 0xA0},      {PMS_PDU_GET_NEXT, 0xA1}, {PMS_PDU_RESPONSE, 0xA2}, {PMS_PDU_SET, 0xA3},
    {PMS_PDU_GET_BULK, 0xA5}, {PMS_PDU_INFORM, 0xA6},   {PMS_PDU_TRAP, 0xA7},     {PMS_PDU_REPORT, 0xA8},
};

// Library value types and framework value types.
struct TypeMap {
    int library;
    long framework;
};

// Several library types may share one framework type, as 0x42 and 0x47 do, so the table cannot be
// read backwards to recover the library type.
const TypeMap answer_types[] = {
    {0x02, PMS_TYPE_INTEGER},   {0x04, PMS_TYPE_OCTET_STRING}, {0xC4, PMS_TYPE_OCTET_STRING},
    {0x05, PMS_TYPE_NULL},      {0x06, PMS_TYPE_OID},          {0x40, PMS_TYPE_IP_ADDRESS},
    {0x41, PMS_TYPE_COUNTER32}, {0x42, PMS_TYPE_GAUGE32},      {0x47, PMS_TYPE_GAUGE32},
    {0x43, PMS_TYPE_TIME_TICKS}, {0x44, PMS_TYPE_OPAQUE},      {0x46, PMS_TYPE_COUNTER64},
    {0x80, PMS_TYPE_NO_SUCH_OBJECT}, {0x81, PMS_TYPE_NO_SUCH_INSTANCE}, {0x82, PMS_TYPE_END_OF_MIB_VIEW},
};

// The type letters of snmp_add_var for the framework's request values.
struct LetterMap {
    long framework;
    char letter;
};

// PMS_TYPE_NULL has no row because add_value() deals with it before the lookup. Any other type
// without a row is refused with PMC_E_NOT_SUPPORTED.
const LetterMap request_letters[] = {
    {PMS_TYPE_INTEGER, 'i'},   {PMS_TYPE_OCTET_STRING, 's'}, {PMS_TYPE_OPAQUE, 's'}, {PMS_TYPE_OID, 'o'},
    {PMS_TYPE_COUNTER32, 'c'}, {PMS_TYPE_GAUGE32, 'u'},      {PMS_TYPE_TIME_TICKS, 't'}, {PMS_TYPE_COUNTER64, 'C'},
    {PMS_TYPE_IP_ADDRESS, 'a'},
};

// The highest error status passed on unchanged: 18 stays 18, while 19 is reported as
// PMS_STATUS_OTHER.
constexpr long max_error_status = 18;
constexpr unsigned short default_snmp_port = 161;

// ---- library state ----

// Debian's library keeps process-wide state (sessions, the USM user list, its configuration):
// every exchange runs under this one lock.
std::mutex& library_lock()
{
    // A function-local static is constructed on first use, so the lock is ready even for a caller
    // that runs during static initialization. It is not recursive: a function that takes it must
    // not call another that does.
    static std::mutex lock;
    return lock;
}

// The caller must hold library_lock(), since the flag is a plain bool. The options have to be set
// before init_snmp(), which is where the library would read its configuration.
void start_library_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    // No configuration files, no persistent state, no MIB files: the framework hands the
    // library numeric identifiers only.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
    // No MIB modules to look for (the library would otherwise complain about each one).
    setenv("MIBS", "", 1);
    snmp_disable_log();
    init_snmp("pmc");
    // Without a handler of its own the library writes its complaints about received messages
    // to the host program's standard error; nothing of it is kept.
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
}

// Removes the library's USM entries of a user, so that the next exchange derives its keys
// afresh (the library would otherwise keep the first keys it saw for that name).
void forget_user(const char* name)
{
    for (struct usmUser* user = usm_get_userList(); user;) {
        // The successor is fetched first because the entry may be freed below. The walk goes on
        // after a match, as the list can hold the same name once for each engine.
        struct usmUser* next = user->next;
        if (user->name && std::strcmp(user->name, name) == 0) {
            usm_remove_user(user);
            usm_free_user(user);
        }
        user = next;
    }
}

template <typename... Args>
void log_snmp(int level, const char* format, Args... args)
{
    // Without a log category the message is dropped, so callers need no check of their own.
    if (IPmcLogCategory* log = pmc_snmp_log()) log->log(level, format, args...);
}

void log_library_error(const char* call, void* session)
{
    int system_error = 0, library_error = 0;
    char* text = nullptr;
    // The library allocates the text, which is why it is freed below. Without a session it stays
    // null and the line is logged as unknown.
    if (session) snmp_sess_error(session, &system_error, &library_error, &text);
    if (text && library_error) log_snmp(PMC_LOG_ERROR, "%s(): ErrNo = %d, SnmpErrNo = %d, %s", call, system_error, library_error, text);
    else log_snmp(PMC_LOG_ERROR, "%s(): unknown", call);
    SNMP_FREE(text);
}

// The library's counters of incoming messages refused for security reasons.
const int security_statistics[] = {STAT_USMSTATSUNSUPPORTEDSECLEVELS, STAT_USMSTATSNOTINTIMEWINDOWS,
                                   STAT_USMSTATSUNKNOWNUSERNAMES,     STAT_USMSTATSWRONGDIGESTS,
                                   STAT_USMSTATSDECRYPTIONERRORS};

unsigned long security_refusals()
{
    // The counters keep running for the whole process, so the total means nothing by itself.
    // exchange() compares it before and after: a change from 7 to 8 says that one message was
    // refused in between.
    unsigned long total = 0;
    for (int statistic : security_statistics) total += snmp_get_statistic(statistic);
    return total;
}

// Reads the error stored with this session and maps it to a framework code. The text is fetched
// only because the call returns it, and must be freed.
int session_error(void* session)
{
    int system_error = 0, library_error = 0;
    char* text = nullptr;
    snmp_sess_error(session, &system_error, &library_error, &text);
    SNMP_FREE(text);
    return pms_v3_map_library_error(library_error);
}

std::string dotted(const oid* name, size_t length)
{
    std::string text;
    for (size_t k = 0; k < length; ++k) {
        if (k) text += '.';
        text += std::to_string(name[k]);
    }
    return text;
}

// ---- the request builder ----

// Everything one exchange opens: the library session (keys derived from the pass phrases)
// and the request PDU; closed and freed on every way out.
class CPmsV3RequestBuilder {
public:
    // Call open() first, then build(), then send what give_pdu() returns. With probe set, both
    // steps leave out what needs credentials or a request: no keys, no variables, and a plain GET
    // whatever type is asked for.
    explicit CPmsV3RequestBuilder(bool probe) : probe_(probe) {}
    // Runs while the caller still holds library_lock(), which it needs because closing the session
    // and removing users change library state. The PDU is freed here only if give_pdu() was never
    // called.
    ~CPmsV3RequestBuilder()
    {
        if (pdu_) snmp_free_pdu(pdu_);
        if (session_) snmp_sess_close(session_);
        if (!user_.empty()) forget_user(user_.c_str());
        std::memset(&record_, 0, sizeof record_);
    }

    // Fills record_ step by step and opens the session from it at the end. A return before that
    // leaves session_ null, and the destructor copes with it.
    int open(CPmsUsmTarget* target)
    {
        if (target->get_version() != PMS_SNMP_V3) return PMC_E_INVALID_ARG;
        snmp_sess_init(&record_);
        record_.version = SNMP_VERSION_3;
        record_.retries = static_cast<int>(target->get_retries());
        // The library counts time-outs in microseconds, so the target's value is in milliseconds:
        // 1500 becomes 1500000.
        record_.timeout = target->get_timeout() * 1000L;
        user_ = target->get_security_name();
        // record_ holds bare pointers into user_, context_, peer_ and engine_. Those members must
        // not change between here and snmp_sess_open().
        record_.securityName = user_.data();
        record_.securityNameLen = user_.size();

        // An engine probe goes out unauthenticated: the keys need the engine id it asks for.
        switch (probe_ ? 0 : target->get_security_level()) {
        // The framework numbers the levels 0, 1 and 2. pms_v3_convert_answer() applies the reverse
        // mapping, so the two switches must stay in step.
        case 0: record_.securityLevel = SNMP_SEC_LEVEL_NOAUTH; break;
        case 1: record_.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV; break;
        case 2: record_.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV; break;
        default: return PMC_E_INVALID_ARG;
        }
        if (record_.securityLevel != SNMP_SEC_LEVEL_NOAUTH) {
            int result = set_auth(target);
            if (result != PMC_OK) return result;
            // set_auth() has to run before set_priv(), because the privacy key is derived with the
            // authentication protocol that set_auth() stores in record_.
            if (record_.securityLevel == SNMP_SEC_LEVEL_AUTHPRIV && (result = set_priv(target)) != PMC_OK) return result;
        }
        context_ = target->get_context_name();
        if (!context_.empty()) {
            record_.contextName = context_.data();
            record_.contextNameLen = context_.size();
        }
        // The address is checked before anything is opened, so a missing address or an unknown
        // protocol ends here without touching the network.
        const int named = pms_v3_peer_name(target->get_address(), &peer_);
        if (named != PMC_OK) return named;
        record_.peername = peer_.data();
        CPmcByteString* engine = target->get_engine_id();
        // With an engine id from the target the library need not discover one.
        // send_broad_cast_sync() relies on this when it sets the id it collected for each engine.
        if (engine && engine->get_length()) {
            engine_.assign(engine->c_str(), engine->c_str() + engine->get_length());
            record_.securityEngineID = engine_.data();
            record_.securityEngineIDLen = engine_.size();
        }
        // Keeps the library from running its own engine discovery first, since this session is
        // itself the discovery.
        if (probe_) record_.flags |= SNMP_FLAGS_DONT_PROBE;
        session_ = snmp_sess_open(&record_);
        if (!session_) {
            log_snmp(PMC_LOG_ERROR, "snmp_open(): ErrNo = %d, SnmpErrNo = %d, %s", errno, snmp_errno,
                     snmp_api_errstring(snmp_errno));
            const int result = pms_v3_map_library_error(snmp_errno);
            // An error that the table does not know is put down to the target's settings, as the
            // session is built from nothing else.
            return result == PMC_E_SNMP_LIBRARY ? PMC_E_INVALID_ARG : result;
        }
        return PMC_OK;
    }

    // Needs a successful open() only for the credentials; the PDU itself is built without the
    // session. On failure a half-filled PDU stays in pdu_ for the destructor to free.
    int build(IPmsPdu* request)
    {
        // -1 marks a type with no row in request_commands. It skips snmp_pdu_create() and takes
        // the same error return as a failed allocation.
        int command = -1;
        for (const CommandMap& row : request_commands)
            if (row.type == request->get_type()) command = row.command;
        if (probe_) command = SNMP_MSG_GET;
        pdu_ = command < 0 ? nullptr : snmp_pdu_create(command);
        if (!pdu_) {
            log_snmp(PMC_LOG_ERROR, "snmp_pdu_create(): unknown");
            return PMC_E_NO_MEMORY;
        }
        // A probe carries no variables: what matters in the reply is the engine id in its security
        // header.
        if (probe_) return PMC_OK;
        if (command == SNMP_MSG_GETBULK) {
            // A GETBULK carries its non-repeaters and max-repetitions where others carry the
            // error status and index.
            pdu_->non_repeaters = request->get_error_status();
            pdu_->max_repetitions = static_cast<long>(request->get_error_index());
        }
        const IPmsVarBindList* list = request->get_varbind_list();
        for (std::size_t k = 0; list && k < list->get_count(); ++k) {
            const IPmsVarBind* varbind = list->at(k);
            if (!varbind || !varbind->get_oid()) return PMC_E_INVALID_ARG;
            oid name[MAX_OID_LEN];
            // read_objid() takes the capacity of the array in this variable and leaves the parsed
            // length in it, so it must be set afresh for every variable.
            size_t length = MAX_OID_LEN;
            if (!read_objid(varbind->get_oid()->text(), name, &length)) {
                log_snmp(PMC_LOG_ERROR, "snmp_parse_oid(): unknown");
                return PMC_E_INVALID_ARG;
            }
            const int result = add_value(name, length, varbind->get_value());
            if (result != PMC_OK) return result;
        }
        return PMC_OK;
    }

    // The opaque handle of the library's single-session calls. It stays owned by the builder and
    // is valid until the builder is destroyed.
    void* session() const { return session_; }
    // Hands the PDU to the library, which frees it from then on.
    netsnmp_pdu* give_pdu()
    {
        // Clearing pdu_ stops the destructor from freeing the PDU a second time.
        netsnmp_pdu* pdu = pdu_;
        pdu_ = nullptr;
        return pdu;
    }

private:
    // Selects the protocol and turns the pass phrase into the user key Ku. This key does not
    // depend on the engine yet; the library localizes it once the engine id is known.
    int set_auth(CPmsUsmTarget* target)
    {
        switch (target->get_auth_protocol()) {
        case 1:
            record_.securityAuthProto = usmHMACMD5AuthProtocol;
            record_.securityAuthProtoLen = USM_AUTH_PROTO_MD5_LEN;
            break;
        case 2:
            record_.securityAuthProto = usmHMACSHA1AuthProtocol;
            record_.securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
            break;
        default: return PMC_E_INVALID_ARG;
        }
        const char* phrase = target->get_auth_pass_phrase();
        if (!phrase || !*phrase) return PMC_OK;
        // The length goes in as the size of the key buffer and comes back as the size of the key,
        // so it must hold the capacity before the call.
        record_.securityAuthKeyLen = USM_AUTH_KU_LEN;
        const int rc = generate_Ku(record_.securityAuthProto, static_cast<u_int>(record_.securityAuthProtoLen),
                                   reinterpret_cast<const u_char*>(phrase), std::strlen(phrase),
                                   record_.securityAuthKey, &record_.securityAuthKeyLen);
        if (rc != SNMPERR_SUCCESS) {
            log_snmp(PMC_LOG_ERROR, "generate_Ku(): unknown");
            return pms_v3_map_library_error(rc);
        }
        return PMC_OK;
    }

    // Works like set_auth(), but fills the privacy fields and requires that set_auth() has already
    // succeeded.
    int set_priv(CPmsUsmTarget* target)
    {
        switch (target->get_priv_protocol()) {
        case 1:
            record_.securityPrivProto = usmDESPrivProtocol;
            record_.securityPrivProtoLen = USM_PRIV_PROTO_DES_LEN;
            break;
        case 2:
            record_.securityPrivProto = usmAESPrivProtocol;
            record_.securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
            break;
        default: return PMC_E_INVALID_ARG;
        }
        const char* phrase = target->get_priv_pass_phrase();
        if (!phrase || !*phrase) return PMC_OK;
        record_.securityPrivKeyLen = USM_PRIV_KU_LEN;
        // USM derives the privacy key with the hash of the authentication protocol, which is why
        // the securityAuth fields are passed here and not the securityPriv ones.
        const int rc = generate_Ku(record_.securityAuthProto, static_cast<u_int>(record_.securityAuthProtoLen),
                                   reinterpret_cast<const u_char*>(phrase), std::strlen(phrase),
                                   record_.securityPrivKey, &record_.securityPrivKeyLen);
        if (rc != SNMPERR_SUCCESS) {
            log_snmp(PMC_LOG_ERROR, "generate_Ku(): unknown");
            return pms_v3_map_library_error(rc);
        }
        return PMC_OK;
    }

    // Adds one variable to pdu_. The value travels as text: the framework renders it and the
    // library parses it again by the type letter.
    int add_value(const oid* name, size_t length, IPmsValue* value)
    {
        // A varbind without a value object counts as NULL, which is the normal form in GET and
        // GETNEXT requests.
        const long type = value ? value->get_type() : PMS_TYPE_NULL;
        if (type == PMS_TYPE_NULL) {
            snmp_add_null_var(pdu_, name, length);
            return PMC_OK;
        }
        char letter = 0;
        for (const LetterMap& row : request_letters)
            if (row.framework == type) letter = row.letter;
        if (!letter) return PMC_E_NOT_SUPPORTED;
        long error = 0;
        CPmcByteString* text = value->to_text(&error);
        // When no text comes back, the code that to_text() left in error becomes the result.
        if (!text) return static_cast<int>(error);
        const int rc = snmp_add_var(pdu_, name, length, letter, text->c_str() ? text->c_str() : "");
        // The text is owned here, and released before the result is checked so that both ways out
        // are covered.
        text->release();
        if (rc != SNMPERR_SUCCESS) {
            log_snmp(PMC_LOG_ERROR, "snmp_add_var(): unknown");
            return pms_v3_map_library_error(rc);
        }
        return PMC_OK;
    }

    bool probe_;
    // Value-initialized, so that it is well defined for the destructor even when open() returned
    // before snmp_sess_init().
    netsnmp_session record_{};
    void* session_ = nullptr;
    netsnmp_pdu* pdu_ = nullptr;
    std::string user_, context_, peer_;
    std::vector<u_char> engine_;
};

// ---- the answer converter ----

long framework_type_of(int library_type)
{
    for (const TypeMap& row : answer_types)
        if (row.library == library_type) return row.framework;
    // -1 marks a type with no row; pms_v3_convert_answer() gives up the whole answer on it.
    return -1;
}

// The framework type picks the member of the library's value union to read. value must therefore
// have been created with the type that framework_type_of() gave for this same variable.
int set_value(IPmsValue* value, const netsnmp_variable_list* variable)
{
    switch (value->get_type()) {
    case PMS_TYPE_INTEGER: return static_cast<int>(value->set_long(*variable->val.integer));
    case PMS_TYPE_COUNTER32:
    case PMS_TYPE_GAUGE32:
    case PMS_TYPE_TIME_TICKS: return static_cast<int>(value->set_unsigned(static_cast<unsigned long>(*variable->val.integer)));
    case PMS_TYPE_OCTET_STRING:
    case PMS_TYPE_OPAQUE:
    case PMS_TYPE_IP_ADDRESS: return static_cast<int>(value->set_octets(variable->val.string, variable->val_len));
    case PMS_TYPE_COUNTER64: {
        // The 64-bit counter arrives as two 32-bit halves. The low half is set only if the high
        // half was accepted, and the first failure is returned.
        long rc = value->set_high(variable->val.counter64->high);
        return static_cast<int>(rc == PMC_OK ? value->set_low(variable->val.counter64->low) : rc);
    }
    case PMS_TYPE_OID:
        // val_len counts bytes, while dotted() wants sub-identifiers: with an 8-byte oid type, 72
        // bytes are 9 of them.
        return static_cast<int>(
            value->set_text(dotted(variable->val.objid, variable->val_len / sizeof(oid)).c_str()));
    default: return PMC_OK;  // NULL and the exception values carry nothing
    }
}

}  // namespace

// Writes a received PDU into the caller's pdu and target. The target is updated first and pdu only
// after every variable has been converted, so a failure in the variables leaves pdu as it was
// while the target may already have changed.
int pms_v3_convert_answer(const netsnmp_pdu* answer, IPmsPdu* pdu, CPmsUsmTarget* target)
{
    if (answer->version != SNMP_VERSION_3) return PMC_E_INVALID_ARG;
    int level;
    switch (answer->securityLevel) {
    case SNMP_SEC_LEVEL_NOAUTH: level = 0; break;
    case SNMP_SEC_LEVEL_AUTHNOPRIV: level = 1; break;
    case SNMP_SEC_LEVEL_AUTHPRIV: level = 2; break;
    default: return PMC_E_INVALID_ARG;
    }
    target->set_version(PMS_SNMP_V3);
    // The length is passed along because the library's names are counted strings that need not end
    // in a zero byte. The context name below is treated alike.
    const std::string name(answer->securityName ? answer->securityName : "", answer->securityNameLen);
    if (target->set_security_name(name.c_str()) != PMC_OK) return PMC_E_INVALID_ARG;
    target->set_security_level(level);
    const std::string context(answer->contextName ? answer->contextName : "", answer->contextNameLen);
    target->set_context_name(context.c_str());
    // The peer stays the address the request went to: a noAuth answer proves nothing of its source.
    if (answer->securityEngineID && answer->securityEngineIDLen)
        target->set_engine_id(answer->securityEngineID, answer->securityEngineIDLen);

    long error = 0;
    IPmsVarBindList* list = pms_create_varbind_list(&error);
    if (!list) return PMC_E_NO_MEMORY;
    for (const netsnmp_variable_list* variable = answer->variables; variable; variable = variable->next_variable) {
        const long type = framework_type_of(variable->type);
        // One variable of an unknown type fails the whole answer; the values already converted are
        // dropped with the list.
        if (type < 0) {
            list->release();
            return PMC_E_LOAD_FAILED;
        }
        IPmsOid* name_oid = pms_create_oid_from_string(dotted(variable->name, variable->name_length).c_str(), &error);
        IPmsValue* value = pms_create_value(type, &error);
        // Both objects are created before the test, so either one may exist alone and each is
        // released separately.
        if (!name_oid || !value) {
            if (name_oid) name_oid->release();
            if (value) value->release();
            list->release();
            return PMC_E_NO_MEMORY;
        }
        int result = set_value(value, variable);
        if (result == PMC_OK) result = static_cast<int>(list->add_varbind(name_oid, value));
        if (result != PMC_OK) {
            list->release();
            return result;
        }
    }
    // A command without a row in answer_commands leaves the type at -1, and that value is stored
    // in pdu without an error.
    long type = -1;
    for (const CommandMap& row : answer_commands)
        if (row.command == answer->command) type = row.type;
    pdu->set_type(type);
    pdu->set_request_id(answer->reqid);
    // For example, a status of 5 passes unchanged, while 25 becomes PMS_STATUS_OTHER. The error
    // index is kept in both cases.
    const long status = answer->errstat > max_error_status ? PMS_STATUS_OTHER : answer->errstat;
    pdu->set_error_status(status);
    pdu->set_error_index(static_cast<std::size_t>(answer->errindex));
    if (status != 0) list->mark_status(status, static_cast<std::size_t>(answer->errindex));
    else list->set_status_all(0);
    // The list goes to pdu as the last step. Unlike the error paths above, this one does not
    // release it.
    pdu->set_varbind_list(list);
    return PMC_OK;
}

namespace {

// Gives null for a null target and for one that does not offer the USM interface, so callers test
// a single pointer. The cast from void* adjusts nothing: query_interface() must store exactly a
// CPmsUsmTarget pointer.
CPmsUsmTarget* usm_of(IPmsSnmpTarget* target)
{
    void* usm = nullptr;
    if (target) target->query_interface(PMS_TARGET_IID_USM, &usm);
    return static_cast<CPmsUsmTarget*>(usm);
}

// Lets the library read and handle its time-outs until `waiting` goes false. After each read,
// `after_read` may end the wait with a code of its own (PMC_OK goes on). PMC_OK, or that code.
template <typename AfterRead>
int run_until_done(void* session, const bool& waiting, AfterRead after_read)
{
    // waiting is a reference to the flag in the callback's state. The callback clears it from
    // within snmp_sess_read() or snmp_sess_timeout(), so it is read anew on each pass.
    while (waiting) {
        int count = 0, block = 1;
        fd_set readable;
        FD_ZERO(&readable);
        struct timeval wait{};
        // Fills in the descriptors and the time left until the next retransmission or time-out. It
        // clears block when such a time exists; otherwise select() waits without a limit.
        snmp_sess_select_info(session, &count, &readable, &wait, &block);
        const int ready = select(count, &readable, nullptr, nullptr, block ? nullptr : &wait);
        if (ready > 0) {
            snmp_sess_read(session, &readable);
            // Asked after every read, even when the callback did not run, because the library can
            // drop a message without reporting it.
            const int ended = after_read();
            if (ended != PMC_OK) return ended;
        } else if (ready == 0) {
            // Sends the request again while retries remain. Once they are used up, the library
            // calls the callback with the time-out operation, and that ends the loop.
            snmp_sess_timeout(session);
        } else if (errno != EINTR) {
            log_snmp(PMC_LOG_ERROR, "snmp_sess_synch_response_cb(): select failed");
            return PMC_E_RECEIVE;
        }
    }
    return PMC_OK;
}

// What the answer callback of one request leaves behind.
struct ExchangeState {
    // Set from the return value of the send call, and compared in answer_callback() with the id of
    // each message.
    int request_id = 0;
    bool waiting = true;
    // The fallback value. Each branch of answer_callback() that ends the wait stores its own
    // result first.
    int result = PMC_E_RECEIVE;
    // A clone owned by this state; whoever started the exchange frees it.
    netsnmp_pdu* answer = nullptr;
};

// The callback of one request: its answer, or the agent's refusal, ends the wait at once.
// Returning 0 keeps the request outstanding.
int answer_callback(int operation, netsnmp_session*, int request_id, netsnmp_pdu* pdu, void* magic)
{
    auto* state = static_cast<ExchangeState*>(magic);
    const bool report = pdu && pdu->command == SNMP_MSG_REPORT;
    // A message with another id is not the awaited answer. A report is let through whatever its
    // id, since the refusal it brings ends this request.
    if (request_id != state->request_id && !report) return 0;
    switch (operation) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
        if (report) {
            // After a time-window report the library sends the request again on its own;
            // every other report (wrong digest, unknown user or context ...) is a refusal.
            if (snmpv3_get_report_type(pdu) == SNMPERR_NOT_IN_TIME_WINDOW) return 0;
            state->result = PMC_E_SECURITY;
        } else if (pdu && pdu->command == SNMP_MSG_RESPONSE) {
            // The library frees its own PDU after the callback returns, so the answer has to be
            // cloned to outlive it.
            state->answer = snmp_clone_pdu(pdu);
            state->result = state->answer ? PMC_OK : PMC_E_NO_MEMORY;
        } else {
            return 0;  // no answer to a request: the wait goes on
        }
        break;
    case NETSNMP_CALLBACK_OP_SEC_ERROR: state->result = PMC_E_SECURITY; break;
    case NETSNMP_CALLBACK_OP_TIMED_OUT: state->result = PMC_E_TIMEOUT; break;
    case NETSNMP_CALLBACK_OP_DISCONNECT: state->result = PMC_E_RECEIVE; break;
    default: return 0;
    }
    // Reached only when result has been settled. Returning 1 tells the library that the request is
    // finished.
    state->waiting = false;
    return 1;
}

// Sends the PDU (the library owns it from here on) and waits for its answer, the agent's
// refusal or the time-out.
int exchange(void* session, netsnmp_pdu* pdu, ExchangeState* state)
{
    // Taken before sending, because the send call may itself wait for an engine and receive
    // refusals. The comparison holds only while library_lock() keeps other exchanges from moving
    // the counters.
    const unsigned long refusals = security_refusals();
    state->request_id = snmp_sess_async_send(session, pdu, answer_callback, state);
    if (state->request_id == 0) {
        // An id of 0 means that the library did not take the PDU, so it is still ours to free.
        snmp_free_pdu(pdu);
        log_library_error("snmp_synch_response", session);
        const int result = session_error(session);
        // A failed send counts as a security error if a refusal was counted meanwhile. A time-out
        // stays a time-out even then.
        return result != PMC_E_TIMEOUT && security_refusals() != refusals ? PMC_E_SECURITY : result;
    }
    const int ended = run_until_done(session, state->waiting, [&] {
        // The library drops an answer that fails authentication (a wrong pass phrase) and
        // would wait on for the time-out; its USM counters tell that one came.
        return state->waiting && security_refusals() != refusals ? PMC_E_SECURITY : PMC_OK;
    });
    // A code from the wait loop comes before the callback's result, which may still be the
    // fallback value at that point.
    const int result = ended != PMC_OK ? ended : state->result;
    if (result != PMC_OK) log_snmp(PMC_LOG_ERROR, "snmp_synch_response(): %d", result);
    return result;
}

// One exchange under the library lock.
int send_sync_internal(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    CPmcTraceScope trace(pmc_snmp_log(), "v3RequestSession::send_sync_internal(IPmsPdu*, IPmsSnmpTarget*)");
    CPmsUsmTarget* usm = usm_of(target);
    if (!pdu || !usm) return PMC_E_INVALID_ARG;
    pdu->set_request_id(pmc_next_request_id());
    // Declared before the builder and so destroyed after it: the builder's destructor closes the
    // session and removes the user while the lock is still held. Moving this line below the
    // builder would break that.
    std::lock_guard<std::mutex> hold(library_lock());
    start_library_once();
    // The state outlives the builder: closing the session may still call the callback.
    ExchangeState state;
    CPmsV3RequestBuilder builder(false);
    int result = builder.open(usm);
    if (result != PMC_OK) return result;
    if ((result = builder.build(pdu)) != PMC_OK) return result;
    result = exchange(builder.session(), builder.give_pdu(), &state);
    // The answer is written over the request: on success pdu and target describe what came back. A
    // caller that needs the request again must pass clones, as send_broad_cast_sync() does.
    if (result == PMC_OK) result = state.answer ? pms_v3_convert_answer(state.answer, pdu, usm) : PMC_E_RECEIVE;
    // Freed only after the conversion, which reads names and values straight from the clone.
    if (state.answer) snmp_free_pdu(state.answer);
    state.answer = nullptr;
    return result;
}

// ---- broadcast ----

struct Engine {
    // Address and port together identify an engine within one collection; the id is only carried
    // along.
    std::string address;
    unsigned short port;
    std::vector<u_char> id;
};

struct DiscoveryState {
    std::vector<Engine>* engines;
    // Kept here because source_of() needs the opaque session handle, while the callback is given a
    // netsnmp_session pointer.
    void* session;
    bool waiting;
};

// The source of a received PDU, from the transport's text ("UDP: [127.0.0.1]:161->...").
bool source_of(void* session, const netsnmp_pdu* pdu, std::string* address, unsigned short* port)
{
    netsnmp_transport* transport = snmp_sess_transport(session);
    if (!transport || !transport->f_fmtaddr || !pdu->transport_data) return false;
    char* text = transport->f_fmtaddr(transport, pdu->transport_data, pdu->transport_data_length);
    if (!text) return false;
    const std::string s(text);
    SNMP_FREE(text);
    // In the sample text above, the brackets are at positions 5 and 15, so the address is the 9
    // characters from position 6. Position 16 holds the colon, and atoi() reads from 17 and stops
    // at the arrow, which gives 161. Without a colon and a digit position after the bracket the
    // port is 0.
    const size_t open = s.find('['), close = s.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    *address = s.substr(open + 1, close - open - 1);
    *port = close + 2 < s.size() && s[close + 1] == ':' ? static_cast<unsigned short>(std::atoi(s.c_str() + close + 2)) : 0;
    return true;
}

// Collects senders instead of ending at the first answer. The kind of PDU does not matter, since a
// report names its engine just as a response does.
int broadcast_callback(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic)
{
    CPmcTraceScope trace(pmc_snmp_log(), "broadcast_callback");
    auto* state = static_cast<DiscoveryState*>(magic);
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu) {
        Engine engine;
        // A reply without a readable source or without an engine id is passed over, as nothing
        // could be sent to that engine later.
        if (source_of(state->session, pdu, &engine.address, &engine.port) && pdu->securityEngineID &&
            pdu->securityEngineIDLen) {
            bool known = false;
            // A retransmitted probe makes the same engine answer again. With retries, one engine
            // may reply three times and still gets a single entry, holding the id from its first
            // reply.
            for (const Engine& e : *state->engines) known |= e.address == engine.address && e.port == engine.port;
            if (!known) {
                engine.id.assign(pdu->securityEngineID, pdu->securityEngineID + pdu->securityEngineIDLen);
                state->engines->push_back(engine);
            }
        }
        return 0;  // keep the request outstanding: other engines may answer too
    }
    // These are the events that end the collection; run_until_done() sees the cleared flag on its
    // next pass.
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT || operation == NETSNMP_CALLBACK_OP_DISCONNECT) state->waiting = false;
    return 1;
}

// Sends an engine probe to the target's (broadcast) address and collects every engine that
// answers until the time-out.
int get_engine_id_broad_cast(CPmsUsmTarget* target, std::vector<Engine>* engines)
{
    CPmcTraceScope trace(pmc_snmp_log(), "v3RequestSession::get_engine_id_broad_cast");
    std::lock_guard<std::mutex> hold(library_lock());
    start_library_once();
    // The state outlives the builder: closing the session may still call the callback.
    DiscoveryState state{engines, nullptr, true};
    // true selects the probe form, so the target's pass phrases are not used for this message.
    CPmsV3RequestBuilder builder(true);
    int result = builder.open(target);
    if (result != PMC_OK) return result;
    long error = 0;
    IPmsPdu* probe = pms_create_pdu(&error);
    if (!probe) return PMC_E_NO_MEMORY;
    probe->set_type(PMS_PDU_GET);
    probe->set_request_id(pmc_next_request_id());
    result = builder.build(probe);
    // build() takes nothing from the framework PDU for a probe, so it can be released before the
    // result is looked at.
    probe->release();
    if (result != PMC_OK) return result;
    netsnmp_transport* transport = snmp_sess_transport(builder.session());
    const int on = 1;
    // The socket must allow broadcasting before the send; without this option the system refuses a
    // datagram to a broadcast address.
    if (transport) setsockopt(transport->sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    // Set before sending, because the callback may already run inside the send call and needs the
    // handle to find the sender.
    state.session = builder.session();
    netsnmp_pdu* pdu = builder.give_pdu();
    if (snmp_sess_async_send(builder.session(), pdu, broadcast_callback, &state) == 0) {
        snmp_free_pdu(pdu);
        log_library_error("snmp_sess_synch_response_cb", builder.session());
        // The library may wait for an engine on its own while sending: nobody answering is the
        // normal end of a collection, whichever of the two waits it ends.
        const int result = session_error(builder.session());
        // engines may be empty or partly filled at this point; the caller goes through whatever
        // was found.
        return result == PMC_E_TIMEOUT ? PMC_OK : result;
    }
    // The lambda never ends the wait, so the loop runs until the time-out, a disconnect or a
    // failing select(). Finding no engine at all is still PMC_OK.
    return run_until_done(builder.session(), state.waiting, [] { return PMC_OK; });
}

}  // namespace

void pms_v3_start_library()
{
    // start_library_once() guards itself with a plain flag, so even this early start needs the
    // lock.
    std::lock_guard<std::mutex> hold(library_lock());
    start_library_once();
}

int pms_v3_map_library_error(int library_error)
{
    for (const ErrorMap& row : library_errors)
        if (row.library == library_error) return row.result;
    return PMC_E_SNMP_LIBRARY;
}

// Builds the peer text from which the library picks its transport. out is written only on success.
int pms_v3_peer_name(const IPmcNetworkAddress* address, std::string* out)
{
    const char* text = pmc_address_text(address);
    if (!text || !out) return PMC_E_INVALID_ARG;
    // An address without port goes to the SNMP port.
    const unsigned port = address->get_port() ? address->get_port() : default_snmp_port;
    char name[128];
    switch (address->get_protocol()) {
    case IPmcNetworkAddress::PROTOCOL_UDP: std::snprintf(name, sizeof name, "%s:%u", text, port); break;
    // The brackets keep the colons of the IPv6 address apart from the one before the port. With
    // port 0 the text ends in "]:161".
    case IPmcNetworkAddress::PROTOCOL_UDP6: std::snprintf(name, sizeof name, "udp6:[%s]:%u", text, port); break;
    case IPmcNetworkAddress::PROTOCOL_IPX: std::snprintf(name, sizeof name, "ipx:%s/%u", text, port); break;
    default: return PMC_E_INVALID_ARG;
    }
    *out = name;
    return PMC_OK;
}

// The session must have been created with new, as the factory at the end does, and must not be
// used after this call.
void v3RequestSession::release() { delete this; }

int v3RequestSession::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    CPmcTraceScope trace(pmc_snmp_log(), "v3RequestSession::send_sync(IPmsSnmpPacket*)");
    return send_sync_internal(pdu, target);
}

int v3RequestSession::send_sync(IPmsSnmpPacket* packet) { return pms_session_send_packet(this, packet); }

int v3RequestSession::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    return pms_session_broadcast_packet(this, packet, answers);
}

// Works in two rounds: a probe finds the engines, then every engine gets the request by itself
// with its own address and engine id. The lock must not be held here, because both rounds take it
// themselves and it is not recursive.
int v3RequestSession::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers)
{
    CPmcTraceScope trace(pmc_snmp_log(), "v3RequestSession::send_broad_cast_sync(IPmsPdu*, IPmsSnmpTarget*, IPmsSnmpPacketList**)");
    CPmsUsmTarget* usm = usm_of(target);
    // The target's address is checked at this point because the loop below reads its protocol and
    // port without a further test.
    if (!pdu || !usm || !answers || !target->get_address()) return PMC_E_INVALID_ARG;
    *answers = nullptr;
    std::vector<Engine> engines;
    int result = get_engine_id_broad_cast(usm, &engines);
    if (result != PMC_OK) return result;
    long error = 0;
    IPmsSnmpPacketList* list = pms_create_snmp_packet_list(&error);
    if (!list) return PMC_E_NO_MEMORY;
    for (const Engine& engine : engines) {
        // Each engine gets its own clones, since the exchange turns request and target into the
        // answer. The caller's pdu and target stay as they were for the next engine.
        IPmsSnmpTarget* each = target->clone(&error);
        IPmsPdu* request = pdu->clone(&error);
        IPmsSnmpPacket* packet = pms_create_snmp_packet(&error);
        CPmsUsmTarget* each_usm = usm_of(each);
        int code = PMC_OK;
        IPmcNetworkAddress* address = pmc_create_network_address(&code);
        if (!each || !request || !packet || !address || !each_usm) {
            // A clone that exists but offers no USM interface is an argument error; any other gap
            // here means that an object could not be created.
            result = each && !each_usm ? PMC_E_INVALID_ARG : PMC_E_NO_MEMORY;
        } else {
            // The address comes from the reply and the protocol from the original target. A port
            // of 0, when none could be read from the reply, falls back to the target's port.
            address->set(engine.address.c_str(), target->get_address()->get_protocol(),
                         engine.port ? engine.port : target->get_address()->get_port());
            each->set_address(address);
            each_usm->set_engine_id(engine.id.data(), engine.id.size());
            result = send_sync_internal(request, each);
        }
        // Released on both paths, after set_address() has been given the pointer.
        if (address) address->release();
        if (result == PMC_OK) {
            // Both objects now hold the answer. The release calls below are skipped on this path,
            // as the packet has been given the two objects.
            packet->set_pdu(request);
            packet->set_target(each);
            if (list->add_tail(packet) != PMC_OK) packet->release();
            continue;
        }
        if (packet) packet->release();
        if (request) request->release();
        if (each) each->release();
        // An engine that fails its answer is left out; anything else ends the collection.
        if (result != PMC_E_DECODE && result != PMC_E_SECURITY && result != PMC_E_RECEIVE && result != PMC_E_TIMEOUT) {
            // This drops the answers collected so far, and *answers stays null as set at the
            // start.
            list->release();
            return result;
        }
        // Clears the tolerated error, so that one silent engine does not decide the outcome. If
        // every engine fails this way, the caller gets an empty list and PMC_OK.
        result = PMC_OK;
    }
    *answers = list;
    return PMC_OK;
}

IPmsRequestSession* pms_create_v3_request_session(long* error)
{
    // The nothrow form gives null when memory is short, which becomes PMC_E_NO_MEMORY. error may
    // be null; the returned pointer then tells success from failure.
    IPmsRequestSession* session = new (std::nothrow) v3RequestSession();
    if (error) *error = session ? PMC_OK : PMC_E_NO_MEMORY;
    return session;
}
