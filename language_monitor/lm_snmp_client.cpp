// The SNMP plug-in binding: loading the plug-in, a client per port, and gets with the
// version fall-back.
#include "language_monitor/lm_snmp_client.h"

#include <strings.h>

#include <atomic>
#include <cstring>

#include "language_monitor/lm_device_channel.h"
#include "language_monitor/lm_module.h"
#include "platform/net/winsock.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"

namespace {

using namespace winsock;

// Reads SNMP values from a printer through a plug-in DLL that is loaded at run time. A client
// bundles the registry settings, the plug-in's entry points and the resolved host;
// CreateSnmpClient builds it, SnmpGetValue runs gets on it and ReleaseSnmpClient frees it.
// LmPortSnmpClient keeps one such client on the port and rebuilds it when the port's address
// changes. The SNMP version in use is a single process-wide value, so a version switch made for
// one client also decides where the next get of another client starts.
std::atomic<LONG> version_state{LM_SNMP_VERSION_UNSET};

const char kSettingsKey[] = "SOFTWARE\\QUARN_P2\\Status Monitor\\Printers";
const char kPlugin[] = "dorvkzis.dll";
// GetProcAddress matches export names exactly, so both decorated names must equal the plug-in's
// exports character by character; entry() tries the plain name when they do not.
const char kCreatePduListDecorated[] = "?pms_create_pdu_list@@YAPEAV?$IPmcPtrList@VIPmsPdu@@@@PEAJ@Z";
const char kCreateGetDataDecorated[] = "?pmc_create_get_data@@YAPEAVIPmcGetData@@PEAJ@Z";

// Cuts text that is too long and still terminates it: "public" into 4 bytes becomes "pub". A null
// text gives an empty string, and a size of 0 writes nothing.
void copy_text(char* out, std::size_t size, const char* text)
{
    if (size == 0) return;
    std::size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n != 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

void read_text(HKEY key, const char* name, char* out, DWORD size)
{
    DWORD type = 0;
    DWORD bytes = size;
    if (key == nullptr || RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes) != 0 ||
        type != REG_SZ)
        return;
    // Registry strings may be stored without a terminator. With a 64-byte buffer, 7 bytes read put
    // the zero at index 7, and 64 bytes read put it over the last byte, index 63.
    out[bytes < size ? bytes : size - 1] = '\0';
}

// Reads into a local first, so that a missing value or one of another type or size leaves the
// caller's default as it was.
void read_dword(HKEY key, const char* name, DWORD* out)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (key != nullptr && RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) == 0 &&
        type == REG_DWORD && bytes == sizeof value)
        *out = value;
}

FARPROC entry(HMODULE module, const char* decorated, const char* plain)
{
    FARPROC proc = GetProcAddress(module, decorated);
    return proc != nullptr ? proc : GetProcAddress(module, plain);
}

// Numeric host and its protocol; false when the host does not resolve.
bool resolve(const char* host, char* numeric, std::size_t size, int* protocol)
{
    WSADATA data{};
    const bool started = WSAStartup(0x0202, &data) == 0;
    // Stays AF_INET when nothing resolves, which makes the protocol 1; the caller's host text is
    // then left untouched.
    int family = AF_INET;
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
    // Each successful WSAStartup needs its own WSACleanup, and the address list has to be freed
    // before it.
    if (started) WSACleanup();
    *protocol = family == AF_INET6 ? 4 : 1;
    return resolved;
}

// One get on a fresh object; `retry` picks the other version.
int get_once(SnmpPluginClient* client, char* text, std::size_t textSize, long* value, const char* oid, bool retry)
{
    long error = 0;
    IPmcGetData* object = client->createGetData(&error);
    // Results are 1 for a value, 0 for a get that failed and may be retried, and -1 or -2 for a
    // failure that another version would not cure.
    if (object == nullptr) return -1;
    LONG state = version_state.load();
    if (!retry) {
        // The first try keeps the current version, with unset becoming v1. The community is set
        // for v1 only; v3 identifies itself through the usm data passed to init.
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
    // Stored before the outcome is known, so the next get starts with the version tried last. From
    // unset, a failed v1 get followed by a retry leaves v3 here.
    version_state.store(state);
    int result = 0;
    // The OID is added only after init has succeeded. The port cast loses nothing, because
    // LmReadSnmpSettings keeps the port within 1 to 65535.
    if (object->init(client->host, client->protocol, static_cast<unsigned short>(client->settings.port), state,
                     &client->usm, client->settings.timeoutMs, LM_SNMP_RETRIES, 0) != 0 ||
        object->add_oid_string(oid, false) != 0) {
        result = -2;  // nothing to retry
    } else if (text != nullptr) {
        // The plug-in writes into a full-size local buffer, since get_data is given no length; the
        // caller's smaller buffer then receives a cut copy.
        char buffer[PMC_TEXT_BUFFER_SIZE] = {};
        if (object->get_data(buffer) == 0) {
            buffer[sizeof buffer - 1] = '\0';
            copy_text(text, textSize, buffer);
            result = 1;
        }
    } else if (object->get_data(value) == 0) {
        result = 1;
    }
    // Reached on every path once the object exists, so each get gives back exactly the object it
    // created.
    object->release();
    return result;
}

}  // namespace

// Writes the defaults first and then lets registry values replace them one by one, so the defaults
// must stay ahead of the reads.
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
    HKEY key = nullptr;
    // A null key makes the read helpers return without touching their target, which leaves all
    // defaults in force.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != 0) key = nullptr;
    read_text(key, "SnmpCommunity", s->community, sizeof s->community);
    read_text(key, "SnmpUserName", s->userName, sizeof s->userName);
    read_dword(key, "SnmpSecurityLevel", &s->securityLevel);
    read_dword(key, "SnmpAuthProtocol", &s->authProtocol);
    read_dword(key, "SnmpPrivProtocol", &s->privProtocol);
    read_text(key, "SnmpAuthPassPhrase", s->authPassPhrase, sizeof s->authPassPhrase);
    read_text(key, "SnmpPrivPassPhrase", s->privPassPhrase, sizeof s->privPassPhrase);
    read_dword(key, "SnmpFallBackToV1", &s->fallBackToV1);
    read_dword(key, "SnmpPort", &s->port);
    read_dword(key, "SnmpTimeout", &s->timeoutMs);
    read_text(key, "SnmpContextName", s->contextName, sizeof s->contextName);
    // A timeout of 0 and a port outside 1 to 65535 fall back to the defaults; a registry port of
    // 70000, for example, is not used.
    if (s->timeoutMs == 0) s->timeoutMs = LM_SNMP_TIMEOUT_MS;
    if (s->port == 0 || s->port > 0xFFFF) s->port = LM_SNMP_PORT;
    if (key != nullptr) RegCloseKey(key);
}

// The caller owns the client and frees it with ReleaseSnmpClient. Null is returned for an empty
// host, for lack of memory and when the plug-in or one of its entry points is missing. A null
// community keeps the one from the settings.
SnmpPluginClient* CreateSnmpClient(const char* host, const char* community)
{
    if (host == nullptr || *host == '\0') return nullptr;
    auto* client = static_cast<SnmpPluginClient*>(LmAlloc(sizeof(SnmpPluginClient)));
    if (client == nullptr) return nullptr;
    LmReadSnmpSettings(&client->settings);
    if (community != nullptr) copy_text(client->settings.community, sizeof client->settings.community, community);
    // These pointers lead into the client's own settings, so a client must not be copied or moved,
    // and the settings must live as long as the plug-in uses them.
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
    // The static is set on the first call only: if that load failed, later clients do not try
    // again. Otherwise this second load adds the reference that ReleaseSnmpClient drops.
    client->module = pinned != nullptr ? LoadLibraryA(kPlugin) : nullptr;
    if (client->module != nullptr) {
        client->createPduList = win32::proc_as<LmCreatePduList>(
            entry(client->module, kCreatePduListDecorated, "pms_create_pdu_list"));
        client->createGetData = win32::proc_as<LmCreateGetData>(
            entry(client->module, kCreateGetDataDecorated, "pmc_create_get_data"));
    }
    // The address keeps the text as given for the comparison in LmPortSnmpClient. The host starts
    // as the same text and is overwritten only when it resolves.
    copy_text(client->address, sizeof client->address, host);
    copy_text(client->host, sizeof client->host, host);
    resolve(host, client->host, sizeof client->host, &client->protocol);
    // Also catches a plug-in that did not load, which relies on LmAlloc returning zeroed memory.
    if (client->createGetData == nullptr || client->createPduList == nullptr) {
        ReleaseSnmpClient(client);
        return nullptr;
    }
    return client;
}

void ReleaseSnmpClient(SnmpPluginClient* client)
{
    if (client == nullptr) return;
    if (client->module != nullptr) FreeLibrary(client->module);
    // The pass phrases do not stay behind in freed memory.
    std::memset(&client->settings, 0, sizeof client->settings);
    LmFree(client);
}

int SnmpGetValue(SnmpPluginClient* client, char* text, std::size_t textSize, long* value, const char* oid)
{
    // Exactly one of text and value must be given, as that choice selects the kind of get; both or
    // neither is answered with 0.
    if (client == nullptr || oid == nullptr || (text == nullptr) == (value == nullptr)) return 0;
    if (text != nullptr && textSize == 0) return 0;
    const int first = get_once(client, text, textSize, value, oid, false);
    if (first == 1) return 1;
    // Only a get that failed on a prepared object is worth the other version; a missing object or
    // a failed setup ends here.
    if (first != 0) return 0;
    // Once v3 is in use, going back to v1 sends the community in clear: only when allowed.
    if (version_state.load() == LM_SNMP_V3 && client->settings.fallBackToV1 == 0) return 0;
    return get_once(client, text, textSize, value, oid, true) == 1 ? 1 : 0;
}

LONG LmSnmpVersionState() { return version_state.load(); }
void LmSetSnmpVersionState(LONG state) { version_state.store(state); }

// The port owns the returned client, and a later call may release it, so callers should not hold
// on to it. When no address is found the present client stays. A failed rebuild leaves null, and
// the next call tries again.
SnmpPluginClient* LmPortSnmpClient(LmPortContext* port)
{
    char* address = GetPortAddress(port->portName);
    auto* client = static_cast<SnmpPluginClient*>(port->snmpClient);
    if (address != nullptr && (client == nullptr || strcasecmp(client->address, address) != 0)) {
        ReleaseSnmpClient(client);
        port->snmpClient = CreateSnmpClient(address, nullptr);
    }
    // The client has its own copy of the address, so this text can go.
    LmFree(address);
    return static_cast<SnmpPluginClient*>(port->snmpClient);
}

void LmReleasePortSnmpClient(LmPortContext* port)
{
    ReleaseSnmpClient(static_cast<SnmpPluginClient*>(port->snmpClient));
    // Cleared so that a repeated release does nothing and LmPortSnmpClient can build a new client.
    port->snmpClient = nullptr;
}
