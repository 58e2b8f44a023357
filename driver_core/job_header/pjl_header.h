// The PJL job header: the request, the bounded output, the header context and the writers.
#pragma once

#include <string>

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct DddPjlRecord;

// Error results of the header writers; the first one ends the header.
constexpr int PJL_E_RECORD = -110;
constexpr int PJL_E_NO_COMMAND = -120;
constexpr int PJL_E_NO_VALUE = -130;
constexpr int PJL_E_NO_ALLOWANCE = -140;
constexpr int PJL_E_OPERATOR = -160;
constexpr int PJL_E_TYPE = -170;
constexpr int PJL_E_ORDERING = -175;
constexpr int PJL_E_ITEM = -210;
constexpr int PJL_E_ITEM_TYPE = -220;
constexpr int PJL_E_ITEM_SIZE = -230;
constexpr int PJL_E_NO_BUFFER = -310;  // also: the text would run past the buffer's capacity
constexpr int PJL_E_LENGTH = -320;
constexpr int PJL_E_NO_MEMORY = -340;
constexpr int PJL_E_ITEM_RANGE = -410;
constexpr int PJL_E_TERM_TYPE = -420;
constexpr int PJL_E_CONNECTOR = -450;
constexpr int PJL_E_JOB_CONTROL = -510;
constexpr int PJL_E_INCONSISTENT = -610;
constexpr int PJL_E_DOCUMENT_NAME_MODE = -620;
constexpr int PJL_E_TABLE = -1;

// The destinations one header covers.
struct FaxCursor {
    WORD first;
    WORD last;
    const BYTE* block;  // the FaxBlock: 1442-byte header, then 742-byte entries
};

struct JobHeaderRequest {
    void* devmode;         // DevmodeBuffer
    void* settings_block;  // SettingsBlock
    DWORD monitor_flag;    // 1: the document-monitor client is available
    char monitor_job_id[196];
    const WCHAR* document_name;
    LONG attributes_wanted;
    const FaxCursor* fax_cursor;
    HANDLE printer;
    WORD booklet_value;    // 0: a placeholder is written
    DWORD booklet_offset;  // out
    SHORT side2_start;     // the sheet where the second sides start, plus 1; -1: manual duplex cancelled
    LONG side2_offset;     // out
};

// The caller's buffer: never written at or past `capacity`; a zero byte follows the text.
struct PjlOutput {
    BYTE* base;
    DWORD capacity;
    DWORD position;
};

using JobControlLibrary = HMODULE;

// What one pjl_WriteJobHeader call works with.
struct PjlHeaderContext {
    DddContext* model;
    JobHeaderRequest* request;
    PjlOutput* out;
    DWORD job_flags;     // info item 26
    DWORD model_flags[3];
    JobControlLibrary job_control;  // loaded on first use, released at the end of the header
};

// Job flag bits.
constexpr DWORD PJL_JOB_DBCS_NAME = 0x2;
constexpr DWORD PJL_JOB_NUP_ATTR = 0x4;
constexpr DWORD PJL_JOB_HOST_ADDRESS = 0x8;
constexpr DWORD PJL_JOB_DEFAULT_SOURCE_FIRST = 0x10;
constexpr DWORD PJL_JOB_DRIVER_COLLATE = 0x30000;
constexpr DWORD PJL_JOB_ATTRIBUTE_MODE = 0x40000;
constexpr DWORD PJL_JOB_HOST_NAME = 0x200000;
constexpr DWORD PJL_JOB_OWNER_FROM_SETTINGS = 0x2000000;
constexpr DWORD PJL_JOB_BOOKLET = 0x4000000;
constexpr DWORD PJL_JOB_FAX_FAEN = 0x40000000;

// Duplicate state of one header.
struct PjlDuplicateState {
    DWORD marker;
    WCHAR command[128];
    WCHAR attribute_key[128];
    BYTE options;  // bit 0: the job is stored on the printer
};

// ---- Text primitives (pjl_text.cpp) -------------------------------------------------------

// 0 ANSI, 1 UTF-8; module-wide, switched to UTF-8 once and never back.
int pjl_GetOutputMode();
void pjl_SwitchOutputMode();
void pjl_ResetOutputMode();  // tests

int pjl_WriteUEL(PjlOutput* out);
int pjl_WriteLineEnd(PjlOutput* out);
int pjl_PutBytes(PjlOutput* out, const char* bytes, int length);
int pjl_PutAnsi(PjlOutput* out, const char* text);
int pjl_PutWide(PjlOutput* out, const WCHAR* text);
int pjl_PutPair(PjlOutput* out, const WCHAR* command, const WCHAR* value);

// Text of outside origin placed inside a PJL line: control characters dropped, and '"' too
// when the text stands between quotes.
std::string pjl_CleanAnsi(const std::string& text, bool quoted);
std::u16string pjl_CleanWide(const WCHAR* text, bool quoted);
// Wide text in the ANSI code page.
std::string pjl_ToAnsi(const WCHAR* text);
// The side-2 start line without its line end: "@PJL SET ZQRSIDE2START=" and the value in five
// places. The header writes it, and the rendering module writes it over a prebuilt header's.
std::string pjl_Side2StartText(SHORT value);
// The booklet attribute: "@BKTP=" and the value, inside `@PJL SET JOBATTR="..."` in attribute
// mode.
std::string pjl_BookletAttributeText(WORD value, bool attribute_mode);

// ---- Records (pjl_records.cpp) ------------------------------------------------------------

int pjl_IsDuplicate(const DddPjlRecord* record, PjlDuplicateState* state, DWORD job_flags);
// 1 applies, 0 does not, or a negative error.
int pjl_EvalConditions(const DddPjlRecord* record, const JobHeaderRequest* request);

// ---- Values (pjl_values.cpp) --------------------------------------------------------------

int pjl_WriteRecord(PjlHeaderContext* header, const DddPjlRecord* record);
int pjl_WriteValue(PjlHeaderContext* header, const std::u16string& prefix, WORD func_id, bool quoted);
int pjl_WriteItem(PjlHeaderContext* header, const std::u16string& prefix, WORD func_id, bool quoted);

// ---- The header (pjl_header.cpp) ----------------------------------------------------------

int pjl_GetHeaderSize(DddContext* model);
// The header length, or a negative error; `capacity` bounds every byte written.
int pjl_WriteJobHeader(DddContext* model, JobHeaderRequest* request, BYTE* buffer, DWORD capacity);
int pjl_WriteModeLine(PjlHeaderContext* header, PjlDuplicateState* state);
int pjl_WriteComments(PjlHeaderContext* header);

// ---- The built-in block (pjl_attributes.cpp, pjl_fax_lines.cpp) ---------------------------

int pjl_WriteBookletTag(PjlHeaderContext* header);
int pjl_WriteAttributes(PjlHeaderContext* header);
int pjl_WriteNupAttr(PjlHeaderContext* header);
int pjl_WriteHostAddressAttr(PjlHeaderContext* header);
int pjl_WriteOwnerAttr(PjlHeaderContext* header);
int pjl_WriteHostNameAttr(PjlHeaderContext* header);
int pjl_BindJobControlFunction(PjlHeaderContext* header, const char* name, FARPROC* out);
void pjl_ReleaseJobControl(PjlHeaderContext* header);
int pjl_WriteFaxDestinations(PjlHeaderContext* header);

// The sender data of the fax lines (items 5141-5145).
struct FaxSenderData {
    std::u16string dial_prefix_2;
    std::u16string dial_prefix_1;
    LONG dial_prefix_2_on;
    LONG dial_prefix_1_on;
    LONG no_prefix;
};
// 1 formatted (without output only the length is given), 0 failed (length -1 when a
// length limit was exceeded).
int fax_FormatDestination(int mode, const BYTE* entry, const FaxSenderData* sender, int buffer_size,
                          bool attribute_mode, char* out, int* length);

// Item helpers shared by the writers.
bool pjl_ReadLong(const JobHeaderRequest* request, WORD func_id, LONG* out);
LONG pjl_Item(const JobHeaderRequest* request, WORD func_id);  // 0 when unreadable
std::u16string pjl_ItemText(const JobHeaderRequest* request, WORD func_id);
