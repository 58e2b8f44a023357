// The outside document-monitor client: finding and binding it, and describing each job to it.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct DocmonEntryPoints;

constexpr LONG DOCMON_ERROR_MISSING_ENTRY = -996;

// The job description handed from the record builder to docmon_CreateJob.
struct DocMonJobParams {
    WORD destination_kind;  // 0 print job, 1 fax job
    DWORD staple_flag;
    WORD job_type;
    const char* port_name;
    const char* document_name;
    const char* job_text;
    const char* printer_name;
    const char* owner;
    const char* fax_name;
    const char* fax_number;
    BYTE delay_hour;
    BYTE delay_minute;
};

// Job type codes.
constexpr WORD DOCMON_JOB_PRINT = 0;
constexpr WORD DOCMON_JOB_FAX = 1;
constexpr WORD DOCMON_JOB_SECURE = 3;
constexpr WORD DOCMON_JOB_PROOF = 4;
constexpr WORD DOCMON_JOB_DELAYED = 5;
constexpr WORD DOCMON_JOB_FAX_TIMED = 6;
constexpr WORD DOCMON_JOB_STORED = 8;
constexpr WORD DOCMON_JOB_BOX = 9;

struct DocMonJobData {
    DWORD size;  // 812
    DWORD job_type;
    DWORD time;  // seconds since 1970
    char port_name[260];
    char job_id[64];
    char document_name[260];
    char fax_name[32];
    char fax_number[32];
    DWORD staple_flag;
    DWORD delay;
    BYTE zero[64];
    char job_text[80];
};
static_assert(sizeof(DocMonJobData) == 812);

struct DocMonParamRecord {
    DWORD size;  // 608
    DWORD count;  // 1
    DWORD word8;  // 3
    DWORD word12; // 11
    char port_name[260];
    char printer_name[256];
    char owner[64];
    DWORD reserved;
    DocMonJobData* job_data;
};
static_assert(sizeof(DocMonParamRecord) == 608);

// For clients without the extended data entry: the header and one job entry behind it.
struct DocMonLegacyEntry {
    DWORD size;  // 660
    DWORD timed_fax;
    DWORD time;
    char port_name[260];
    char job_id[64];
    char document_name[260];
    char fax_name[32];
    char fax_number[32];
};
struct DocMonLegacyRecord {
    DWORD count;
    DWORD word2;
    DWORD word11;
    char port_name[260];
    char printer_name[256];
    DocMonLegacyEntry* first_entry;
};
static_assert(sizeof(DocMonLegacyEntry) == 660);
static_assert(sizeof(DocMonLegacyRecord) == 536);

// The registry key that names the client program (default value) and library ("QdmApi").
inline constexpr const char16_t* kDocmonClientKey = u"SOFTWARE\\Brelt\\Tessaware\\Client\\DocMon";

// 1 when a trial binding succeeds (it is released again), else 0.
int docmon_IsAvailable();
// 1 created, with the client handle and "<client id>.<job id>" (under 48 bytes); 3 client
// missing or refused; 5 a text too long; 6 a missing argument or text; 7 another kind.
int docmon_CreateJob(INT_PTR* client, char* job_id, const DocMonJobParams* params);
// 1 when the monitor ran and the binding was released; 3 failure; 6 no handle.
int docmon_Exec(INT_PTR client);
// The client handle, or 0 (with the load's error code, -996 for a missing entry point).
INT_PTR docmon_Bind(int flag, LONG* error);
// The client's answer to the uninitialisation, 0 when not bound.
int docmon_Release(INT_PTR client);
// 1 when the registry names an existing client program and a client library.
int docmon_FindClient();
// The number of bindings now held (for tests).
LONG docmon_BindingCount();

// What the caller knows of the job it reports.
struct DocMonJobContext {
    HMODULE resource_module;  // source of the recipient texts
    HANDLE printer;
    DddContext* model;
    const void* devmode_buffer;
    const void* settings_block;
    LONG fax_job;
    LPCWSTR user_name;      // null: the job user name
    LPCWSTR document_name;
    LPCWSTR port_name;      // null: from the printer
    LPCWSTR printer_name;   // null: from the printer
    const BYTE* fax_block;
    WORD destination_index;
    SHORT destination_count;
};

// The ANSI texts of one job (1056 bytes, zero-filled).
struct DocMonJobRecord {
    char job_text[81];
    char port_name[261];
    char document_name[261];
    char printer_name[257];
    char owner[65];
    char unused[65];
    char fax_name[33];
    char fax_number[33];
};
static_assert(sizeof(DocMonJobRecord) == 1056);

// Fills the record and the description from the settings; 1, or 0 without a context.
int docmon_FillJobRecord(const DocMonJobContext* context, DocMonJobRecord* record, DocMonJobParams* params);
// Reports the job to the client: the client handle (job id text in `job_id`, 48 bytes), or 0.
INT_PTR docmon_BuildJobRecord(const DocMonJobContext* context, char* job_id);
