// The SNMP plug-in binding: one client per network port over the plug-in's get-data objects,
// the module-wide SNMP version state and the SNMP settings.
#pragma once

#include <cstddef>

#include "language_monitor/port/lm_port_context.h"
#include "snmp/client/pmc_get_data.h"

struct HINSTANCE__;

constexpr unsigned short LM_SNMP_PORT = 161;
constexpr unsigned LM_SNMP_TIMEOUT_MS = 3000;
constexpr unsigned LM_SNMP_RETRIES = 1;
constexpr DWORD LM_SNMP_TEXT = 2048;
constexpr DWORD LM_SNMP_PASS_PHRASE = 64;
constexpr DWORD LM_SNMP_WALK_TEXT = 256;  // 255 characters and the terminator
constexpr const char* LM_DEVICE_ID_OID = "1.3.6.1.4.1.64781.8.64.4.2.1.7.2.28110202";
// The Printer MIB's current localization column: the panel language of network printers.
constexpr const char* LM_PANEL_LANGUAGE_OID = "1.3.6.1.2.1.43.5.1.1.10";

// Version state: -1 not yet chosen, 0 SNMPv1 with the community, 2 SNMPv3 with the user.
constexpr LONG LM_SNMP_VERSION_UNSET = -1;
constexpr LONG LM_SNMP_V1 = 0;
constexpr LONG LM_SNMP_V3 = 2;

using LmCreateGetData = IPmcGetData* (*)(long* error);
using LmCreatePduList = IPmcPtrList<IPmsPdu>* (*)(long* error);

// Settings under HKLM "SOFTWARE\QUARN_P2\Status Monitor\Printers", read when a client is made.
struct LmSnmpSettings {
    char community[LM_SNMP_TEXT];  // "SnmpCommunity", default "kervin"
    char userName[LM_SNMP_TEXT];   // "SnmpUserName", default "Qdrivers"
    DWORD securityLevel;           // "SnmpSecurityLevel", default 2
    DWORD authProtocol;            // "SnmpAuthProtocol", default 2 (HMAC-SHA-96)
    DWORD privProtocol;            // "SnmpPrivProtocol", default 2 (AES-128)
    char authPassPhrase[LM_SNMP_PASS_PHRASE];  // "SnmpAuthPassPhrase", no default
    char privPassPhrase[LM_SNMP_PASS_PHRASE];  // "SnmpPrivPassPhrase", no default
    DWORD fallBackToV1;            // "SnmpFallBackToV1", default 1
    DWORD port;                    // "SnmpPort", default 161
    DWORD timeoutMs;               // "SnmpTimeout", default 3000
    char contextName[LM_SNMP_PASS_PHRASE];     // "SnmpContextName", default empty
};

// One row of a walk: the value as text, signed and unsigned, and its object identifier.
struct LmWalkResult {
    LmWalkResult* next;
    char text[LM_SNMP_WALK_TEXT];
    LONG number;
    DWORD unsignedNumber;
    char oid[LM_SNMP_WALK_TEXT];
};

struct SnmpPluginClient {
    HINSTANCE__* module;
    LmCreateGetData createGetData;
    LmCreatePduList createPduList;
    char address[LM_SNMP_TEXT];  // as the port gave it, for the change test
    char host[LM_SNMP_TEXT];     // the numeric form
    int protocol;                // 1 UDP over IPv4, 4 UDP over IPv6
    LmSnmpSettings settings;
    PmcUsmParam usm;
    LmWalkResult* walkHead;  // oldest first
    LmWalkResult* walkTail;
};

void LmReadSnmpSettings(LmSnmpSettings* settings);

// Takes the plug-in's two factories into the client: "pms_create_pdu_list" by its decorated
// name, else by its plain one, "pmc_create_get_data" by its decorated name only; false when
// either is missing.
bool BindSnmpPlugin(HINSTANCE__* module, SnmpPluginClient* client);
// Null when the plug-in, an entry point or the host is missing. `community` overrides the setting.
SnmpPluginClient* CreateSnmpClient(const char* host, const char* community);
void ReleaseSnmpClient(SnmpPluginClient* client);
// Exactly one of `text` (with its size) and `value` is given; 1 when the printer answered.
// The text is cut to the buffer and always terminated.
int SnmpGetValue(SnmpPluginClient* client, char* text, std::size_t textSize, long* value, const char* oid);
// Appends the rows under `prefix` to the client's results (with the version fall-back as for
// a get); 1 when the walk ended normally.
int SnmpWalk(SnmpPluginClient* client, const char* prefix);
// Moves the oldest result out: exactly one of the three value outputs is given, the texts are
// cut to their buffers. 0 when no result is left.
int TakeWalkResult(SnmpPluginClient* client, char* text, std::size_t textSize, LONG* number, DWORD* unsignedNumber,
                   char* oid, std::size_t oidSize);
void ClearWalkResults(SnmpPluginClient* client);

LONG LmSnmpVersionState();
void LmSetSnmpVersionState(LONG state);

// The port's cached client, made again when the port's address changed; null without one.
SnmpPluginClient* LmPortSnmpClient(LmPortContext* port);
void LmReleasePortSnmpClient(LmPortContext* port);
// Reads the panel language of the port's printer into the port (and into "DisplayLang" while
// replies are published or a refresh runs); 0, or ERROR_INVALID_PRINTER_STATE when it gave none.
LONG SnmpReadDisplayLanguage(LmPortContext* port);
// Reads the device id over SNMP and decodes it; 1 when a supported device answered.
int PollNetworkDeviceStatus(LmPortContext* port);
