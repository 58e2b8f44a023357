// The SNMP plug-in binding: loading the plug-in, a client per port, and gets with the
// version fall-back.
#include "language_monitor/status/lm_snmp_client.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_settings.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_status.h"
#include "platform/net/winsock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "snmp/core/pms_message.h"
#include "snmp/core/pms_oid.h"
#include "snmp/core/pms_value.h"

namespace {

using namespace winsock;

// One state for the whole process: a version change made for one printer decides the version the
// next request to another printer starts with.
std::atomic<LONG> version_state{LM_SNMP_VERSION_UNSET};

const char kPlugin[] = "dorvkzis.dll";
const char kCreatePduListDecorated[] = "?pms_create_pdu_list@@YAPEAV?$IPmcPtrList@VIPmsPdu@@@@PEAJ@Z";
const char kCreateGetDataDecorated[] = "?pmc_create_get_data@@YAPEAVIPmcGetData@@PEAJ@Z";

// Cuts to the field and terminates, so "hello" in a field of 4 becomes "hel". A null text gives an
// empty one, and a size of 0 writes nothing.
void copy_text(char* out, std::size_t size, const char* text)
{
    if (size == 0) return;
    std::size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n != 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

// Numeric host and its protocol; false when the host does not resolve.
bool resolve(const char* host, char* numeric, std::size_t size, int* protocol)
{
    WSADATA data{};
    const bool started = WSAStartup(0x0202, &data) == 0;
    int family = AF_INET;
    // Zeroed hints leave the address family open, so the first address returned decides between
    // IPv4 and IPv6.
    addrinfo hints{};
    addrinfo* list = nullptr;
    bool resolved = false;
    if (started && getaddrinfo(host, nullptr, &hints, &list) == 0 && list != nullptr) {
        char text[256] = {};
        if (getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), text, sizeof text, nullptr, 0,
                        NI_NUMERICHOST) == 0) {
            copy_text(numeric, size, text);
            family = list->ai_family;
            resolved = true;
        }
        freeaddrinfo(list);
    }
    // Startup and cleanup are counted by Winsock, so cleanup has to be paired with a startup that
    // succeeded. On failure numeric is left untouched, and protocol is 1 as for IPv4.
    if (started) WSACleanup();
    *protocol = family == AF_INET6 ? 4 : 1;
    return resolved;
}

// One request on a fresh object; `retry` picks the other version. 1 done, 0 the request
// failed, -1 no object, -2 the object could not be set up (nothing to retry).
template <typename Request>
int attempt(SnmpPluginClient* client, const char* oid, bool retry, Request request)
{
    long error = 0;
    IPmcGetData* object = client->createGetData(&error);
    if (object == nullptr) return -1;
    LONG state = version_state.load();
    // A first try uses the current version, with unset becoming v1. A retry swaps v1 for v3, and
    // anything else for v1. The community is set just for v1.
    if (!retry) {
        if (state != LM_SNMP_V3) {
            object->set_community(client->settings.community);
            if (state == LM_SNMP_VERSION_UNSET) state = LM_SNMP_V1;
        }
    } else if (state == LM_SNMP_V1) {
        state = LM_SNMP_V3;
    } else {
        object->set_community(client->settings.community);
        state = LM_SNMP_V1;
    }
    // Stored before the request runs, so the version stays chosen even if the request fails.
    // Starting unset, a failed v1 try followed by a v3 retry leaves v3 for the next request.
    version_state.store(state);
    int result = -2;
    if (object->init(client->host, client->protocol, static_cast<unsigned short>(client->settings.port), state,
                     &client->usm, client->settings.timeoutMs, LM_SNMP_RETRIES, 0) == 0 &&
        object->add_oid_string(oid, false) == 0)
        result = request(object);
    // Reached whether or not the setup worked, so the plug-in's object is given back on each path
    // after its creation.
    object->release();
    return result;
}

// A request with one retry in the other version when it failed; 1 when the printer answered.
template <typename Request>
int with_fall_back(SnmpPluginClient* client, const char* oid, Request request)
{
    // The request may run twice, so it must leave nothing behind when it returns 0. A missing
    // object or failed setup ends here, as another version would not help.
    const int first = attempt(client, oid, false, request);
    if (first == 1) return 1;
    if (first != 0) return 0;
    // Once v3 is in use, going back to v1 sends the community in clear: only when allowed.
    if (version_state.load() == LM_SNMP_V3 && client->settings.fallBackToV1 == 0) return 0;
    return attempt(client, oid, true, request) == 1 ? 1 : 0;
}

// The value of a walk answer's first binding as text, cut to the field: the octets of a
// string, the number of a numeric value.
void value_text(const IPmsValue* value, char* out, std::size_t size)
{
    long error = 0;
    const long type = value->get_type();
    if (type == PMS_TYPE_OCTET_STRING || type == PMS_TYPE_OPAQUE) {
        std::size_t length = 0;
        const unsigned char* octets = value->get_octets(&length, &error);
        if (octets == nullptr || error != 0) length = 0;
        // One byte is kept for the terminator, which is why size must be at least 1. Octets may
        // contain zero bytes, and the text then appears to end early.
        if (length >= size) length = size - 1;
        if (length != 0) std::memcpy(out, octets, length);
        out[length] = '\0';
        return;
    }
    const long number = value->get_long(&error);
    if (error == 0)
        std::snprintf(out, size, "%ld", number);
    else
        out[0] = '\0';
}

// Appends one result per answer of the walk, oldest first; false when memory ran out.
bool keep_walk_answers(SnmpPluginClient* client, IPmcPtrList<IPmsPdu>* answers)
{
    long error = 0;
    IPmcListPosition* at = answers->create_position(&error);
    if (at == nullptr) return false;
    bool kept = true;
    for (IPmsPdu* pdu = answers->get_at(at); pdu != nullptr && kept; answers->next(at), pdu = answers->get_at(at)) {
        const IPmsVarBindList* list = pdu->get_varbind_list();
        const IPmsVarBind* first = list != nullptr && list->get_count() > 0 ? list->at(0) : nullptr;
        // An answer without a usable first binding is passed over, not treated as a failure of the
        // walk.
        if (first == nullptr || first->get_oid() == nullptr || first->get_value() == nullptr) continue;
        // The next pointer is not set in this function, so the end of the list relies on LmAlloc
        // returning zeroed memory.
        auto* result = static_cast<LmWalkResult*>(LmAlloc(sizeof(LmWalkResult)));
        if (result == nullptr) {
            kept = false;
            break;
        }
        const IPmsValue* value = first->get_value();
        copy_text(result->oid, sizeof result->oid, first->get_oid()->text());
        long signedError = 0;
        long unsignedError = 0;
        result->number = static_cast<LONG>(value->get_long(&signedError));
        result->unsignedNumber = static_cast<DWORD>(value->get_unsigned(&unsignedError));
        // A signed INTEGER has no unsigned form of its own: it is taken as it is stored.
        if (unsignedError != 0) result->unsignedNumber = signedError == 0 ? static_cast<DWORD>(result->number) : 0;
        // The reverse case: an unsigned 3000000000 without a signed form becomes -1294967296. Each
        // fallback tests the other read's error first, and when both failed both numbers are 0.
        if (signedError != 0) result->number = unsignedError == 0 ? static_cast<LONG>(result->unsignedNumber) : 0;
        value_text(value, result->text, sizeof result->text);
        // Appending at the tail keeps the order of the walk, which TakeWalkResult hands out from
        // the head.
        if (client->walkTail != nullptr)
            client->walkTail->next = result;
        else
            client->walkHead = result;
        client->walkTail = result;
    }
    answers->release_position(at);
    return kept;
}

}  // namespace

// Defaults go in before the settings key is read, so a setting that is not found can leave its
// default standing. The range checks come last because they must also cover what was read.
void LmReadSnmpSettings(LmSnmpSettings* s)
{
    std::memset(s, 0, sizeof *s);
    copy_text(s->community, sizeof s->community, "kervin");
    copy_text(s->userName, sizeof s->userName, "Qdrivers");
    s->securityLevel = 2;
    s->authProtocol = 2;
    s->privProtocol = 2;
    s->fallBackToV1 = 1;
    s->port = LM_SNMP_PORT;
    s->timeoutMs = LM_SNMP_TIMEOUT_MS;
    HKEY key = LmOpenSettingsKey();
    LmReadSettingText(key, "SnmpCommunity", s->community, sizeof s->community);
    LmReadSettingText(key, "SnmpUserName", s->userName, sizeof s->userName);
    LmReadSettingDword(key, "SnmpSecurityLevel", &s->securityLevel);
    LmReadSettingDword(key, "SnmpAuthProtocol", &s->authProtocol);
    LmReadSettingDword(key, "SnmpPrivProtocol", &s->privProtocol);
    LmReadSettingText(key, "SnmpAuthPassPhrase", s->authPassPhrase, sizeof s->authPassPhrase);
    LmReadSettingText(key, "SnmpPrivPassPhrase", s->privPassPhrase, sizeof s->privPassPhrase);
    LmReadSettingDword(key, "SnmpFallBackToV1", &s->fallBackToV1);
    LmReadSettingDword(key, "SnmpPort", &s->port);
    LmReadSettingDword(key, "SnmpTimeout", &s->timeoutMs);
    LmReadSettingText(key, "SnmpContextName", s->contextName, sizeof s->contextName);
    if (s->timeoutMs == 0) s->timeoutMs = LM_SNMP_TIMEOUT_MS;
    // attempt narrows the port to 16 bits, where 70000 would silently turn into 4464; a value out
    // of range goes back to the default instead.
    if (s->port == 0 || s->port > 0xFFFF) s->port = LM_SNMP_PORT;
    LmCloseSettingsKey(key);
}

// The list function is looked up by its decorated name first and then by its plain one; the other
// only by its decorated name. Both must be found, or the client is unusable.
bool BindSnmpPlugin(HMODULE module, SnmpPluginClient* client)
{
    FARPROC createPduList = GetProcAddress(module, kCreatePduListDecorated);
    if (createPduList == nullptr) createPduList = GetProcAddress(module, "pms_create_pdu_list");
    client->createPduList = win32::proc_as<LmCreatePduList>(createPduList);
    client->createGetData = win32::proc_as<LmCreateGetData>(GetProcAddress(module, kCreateGetDataDecorated));
    return client->createPduList != nullptr && client->createGetData != nullptr;
}

// Builds a client from the settings, with a given community taking precedence over the configured
// one. Returns null for an empty host, when memory runs out or when the plug-in cannot be bound.
// The caller owns the result and ends it with ReleaseSnmpClient.
SnmpPluginClient* CreateSnmpClient(const char* host, const char* community)
{
    if (host == nullptr || *host == '\0') return nullptr;
    auto* client = static_cast<SnmpPluginClient*>(LmAlloc(sizeof(SnmpPluginClient)));
    if (client == nullptr) return nullptr;
    LmReadSnmpSettings(&client->settings);
    if (community != nullptr) copy_text(client->settings.community, sizeof client->settings.community, community);
    // The text fields of usm point into this client's own settings, so the structure must not be
    // copied or moved while it is in use.
    client->usm.user_name = client->settings.userName;
    client->usm.security_level = static_cast<int>(client->settings.securityLevel);
    client->usm.auth_protocol = static_cast<int>(client->settings.authProtocol);
    client->usm.priv_protocol = static_cast<int>(client->settings.privProtocol);
    client->usm.auth_pass_phrase = client->settings.authPassPhrase;
    client->usm.priv_pass_phrase = client->settings.privPassPhrase;
    client->usm.context_name = client->settings.contextName;
    // The plug-in's network library keeps process-wide state that an unload would strand,
    // so the module stays loaded once it was loaded; each client still holds its own reference.
    static HMODULE const pinned = LoadLibraryA(kPlugin);
    // This second load takes the reference that ReleaseSnmpClient drops. pinned is initialised
    // once per process, so a failed first load is not tried again by later clients.
    client->module = pinned != nullptr ? LoadLibraryA(kPlugin) : nullptr;
    const bool bound = client->module != nullptr && BindSnmpPlugin(client->module, client);
    // address keeps the text as given, for the comparison in LmPortSnmpClient. host starts as the
    // same text and becomes the numeric form if it resolves, so a failed lookup still leaves a
    // name to use.
    copy_text(client->address, sizeof client->address, host);
    copy_text(client->host, sizeof client->host, host);
    resolve(host, client->host, sizeof client->host, &client->protocol);
    // Releasing a half-built client also drops its module reference.
    if (!bound) {
        ReleaseSnmpClient(client);
        return nullptr;
    }
    return client;
}

void ReleaseSnmpClient(SnmpPluginClient* client)
{
    if (client == nullptr) return;
    ClearWalkResults(client);
    if (client->module != nullptr) FreeLibrary(client->module);
    // The pass phrases do not stay behind in freed memory.
    std::memset(&client->settings, 0, sizeof client->settings);
    LmFree(client);
}

// Exactly one of text and value must be given; both or neither returns 0. The result is 1 when the
// printer answered, possibly in the other version.
int SnmpGetValue(SnmpPluginClient* client, char* text, std::size_t textSize, long* value, const char* oid)
{
    if (client == nullptr || oid == nullptr || (text == nullptr) == (value == nullptr)) return 0;
    if (text != nullptr && textSize == 0) return 0;
    return with_fall_back(client, oid, [&](IPmcGetData* object) {
        if (text == nullptr) return object->get_data(value) == 0 ? 1 : 0;
        // The plug-in fills a buffer of its own full size, and the answer is then cut to the
        // caller's size, so a small textSize cannot be overrun.
        char buffer[PMC_TEXT_BUFFER_SIZE] = {};
        if (object->get_data(buffer) != 0) return 0;
        buffer[sizeof buffer - 1] = '\0';
        copy_text(text, textSize, buffer);
        return 1;
    });
}

// Adds the answers to the client's queue without clearing what is there, so callers wanting a
// fresh result call ClearWalkResults first. After running out of memory it returns 0, though
// answers kept before that stay queued.
int SnmpWalk(SnmpPluginClient* client, const char* prefix)
{
    if (client == nullptr || prefix == nullptr) return 0;
    bool outOfMemory = false;
    const int walked = with_fall_back(client, prefix, [&](IPmcGetData* object) {
        long error = 0;
        IPmcPtrList<IPmsPdu>* answers = client->createPduList(&error);
        if (answers == nullptr) return -2;
        int done = object->get_data(answers, prefix) == 0 ? 1 : 0;
        // Answers are queued only after a successful get, so a failed first version leaves none
        // behind for the retry to duplicate. Running out of memory gives -2, which prevents a
        // retry.
        if (done == 1 && !keep_walk_answers(client, answers)) {
            outOfMemory = true;
            done = -2;
        }
        answers->release();
        return done;
    });
    return walked == 1 && !outOfMemory ? 1 : 0;
}

// Takes the oldest result off the queue and frees it. Exactly one of text, number and
// unsignedNumber may be given, while oid is optional. A wrong combination or an empty queue
// returns 0 and removes nothing.
int TakeWalkResult(SnmpPluginClient* client, char* text, std::size_t textSize, LONG* number, DWORD* unsignedNumber,
                   char* oid, std::size_t oidSize)
{
    const int outputs = (text != nullptr) + (number != nullptr) + (unsignedNumber != nullptr);
    if (client == nullptr || outputs != 1 || (text != nullptr && textSize == 0)) return 0;
    LmWalkResult* result = client->walkHead;
    if (result == nullptr) return 0;
    client->walkHead = result->next;
    // The tail pointed at the result about to be freed, and the next append would write through
    // it.
    if (client->walkHead == nullptr) client->walkTail = nullptr;
    if (text != nullptr) copy_text(text, textSize, result->text);
    if (number != nullptr) *number = result->number;
    if (unsignedNumber != nullptr) *unsignedNumber = result->unsignedNumber;
    if (oid != nullptr && oidSize != 0) copy_text(oid, oidSize, result->oid);
    LmFree(result);
    return 1;
}

void ClearWalkResults(SnmpPluginClient* client)
{
    if (client == nullptr) return;
    while (client->walkHead != nullptr) {
        // The link is read before the result holding it is freed.
        LmWalkResult* next = client->walkHead->next;
        LmFree(client->walkHead);
        client->walkHead = next;
    }
    client->walkTail = nullptr;
}

LONG LmSnmpVersionState() { return version_state.load(); }
void LmSetSnmpVersionState(LONG state) { version_state.store(state); }

SnmpPluginClient* LmPortSnmpClient(LmPortContext* port)
{
    char* address = GetPortAddress(port->portName);
    auto* client = port->network.snmpClient;
    // The client is kept while the port's address stays the same, ignoring case. A changed address
    // replaces it, so a pointer from an earlier call is then no longer valid. Without an address
    // the existing client is kept, and a failed creation leaves null, to be tried again next time.
    if (address != nullptr && (client == nullptr || strcasecmp(client->address, address) != 0)) {
        ReleaseSnmpClient(client);
        port->network.snmpClient = CreateSnmpClient(address, nullptr);
    }
    LmFree(address);
    return port->network.snmpClient;
}

void LmReleasePortSnmpClient(LmPortContext* port)
{
    ReleaseSnmpClient(port->network.snmpClient);
    // With the pointer cleared, a later LmPortSnmpClient builds a new client instead of using the
    // freed one.
    port->network.snmpClient = nullptr;
}

LONG SnmpReadDisplayLanguage(LmPortContext* port)
{
    // The lock is held across the network walk, because the port's client and its result queue are
    // shared by whoever uses the port.
    EnterCriticalSection(port->channel.channelLock);
    SnmpPluginClient* client = LmPortSnmpClient(port);
    LONG number = 0;
    bool read = false;
    if (client != nullptr) {
        // The column is indexed by the printer's device: its first row is the printer's value.
        ClearWalkResults(client);
        read = SnmpWalk(client, LM_PANEL_LANGUAGE_OID) == 1 &&
               TakeWalkResult(client, nullptr, 0, &number, nullptr, nullptr, 0) == 1;
        // A walk may queue further rows, which would otherwise be taken as answers by the next
        // reader.
        ClearWalkResults(client);
    }
    if (read) {
        port->status.displayLanguage = static_cast<WORD>(number);
        // The port's field is set after any successful read, but the status value is written and
        // published only when replies are published or a refresh is running.
        if (port->status.publishReplies || port->status.refreshInProgress) {
            LmWriteStatusValue(port, "DisplayLang", &number, sizeof number);
            LmPublishStatus(port);
        }
    }
    LeaveCriticalSection(port->channel.channelLock);
    return read ? 0 : ERROR_INVALID_PRINTER_STATE;
}
