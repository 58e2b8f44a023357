// The private escapes between the driver's two modules. The user-interface module's document
// events push a document's settings, texts and job data into the rendering module and read
// page information back with ExtEscape on the printer DC; the rendering module's DrvEscape
// answers. The sender owns its buffers, the receiver copies them. Every multi-byte value is
// little-endian.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// ---- Codes ------------------------------------------------------------------------------

constexpr int PRVESC_GET_PAGE_FRAME = 0x5001;      // in 4 (0 this page, 1 the document's end), out PrvPageFrame
constexpr int PRVESC_GET_DEVMODE = 0x5002;         // out the whole DevmodeBuffer
constexpr int PRVESC_OVERLAY = 0x5003;             // in 4 (1 overlay marks follow, 0 ended), out 4: the state before
constexpr int PRVESC_SET_MARK_ORIGIN = 0x5004;     // in 8: x, y (signed 32-bit) by which the marks that follow move
constexpr int PRVESC_SET_DEVMODE = 0x5005;         // in the whole DevmodeBuffer
constexpr int PRVESC_GET_JOB_TEXTS = 0x5006;       // out JobTexts, positions and page number filled in
constexpr int PRVESC_SET_JOB_TEXTS = 0x5007;       // in JobTexts
constexpr int PRVESC_TEXTMARK = 0x5008;            // in 4 (1 header and footer texts follow, 0 ended), out 4
constexpr int PRVESC_QUERY_FAX = 0x5009;           // out at least 4: 1 when the document is faxed
constexpr int PRVESC_QUERY_SHEET_COUNT = 0x500A;   // out 4: sheet sides ended so far
constexpr int PRVESC_SET_SETTINGS_BLOCK = 0x500B;  // in the whole SettingsBlock
constexpr int PRVESC_SET_PAGE_FRAME = 0x5010;      // in PrvPageFrameRequest
constexpr int PRVESC_DOC_STATE = 0x5020;           // in 4 (1): the user-interface module handles the events
constexpr int PRVESC_LOCK_SETTINGS = 0x5021;       // in 2: 0 the hand-over begins, 1 it ends
constexpr int PRVESC_SET_DOC_NAME = 0x5023;        // in a wide name, at most 260 characters kept
constexpr int PRVESC_SET_FAX_SEND_LIST = 0x5024;   // in a fax destination block of any size
constexpr int PRVESC_SET_JOB_HEADERS = 0x5025;     // in a JobHeaderTable
constexpr int PRVESC_GET_PAGEMARK_STATE = 0x5028;  // out PrvPageMarkState
constexpr int PRVESC_SET_PAGEMARK_STATE = 0x5029;  // in PrvPageMarkState
constexpr int PRVESC_QUERY_DOC_OPEN = 0x502A;      // out 4 (see kPrvDocOpen below)
constexpr int PRVESC_SET_JOB_FILE_FLAG = 0x502B;   // in 4: non-zero keeps the saved-job file from being written
constexpr int PRVESC_SET_JOB_IDENTITY = 0x502C;    // in JobIdentity
constexpr int PRVESC_SET_JOB_BLOCK = 0x502D;       // in any: the block of the saved-job copy path
constexpr int PRVESC_GET_SHARED_BLOCK = 0x502E;    // in 2: 0 out 4 (its size), 1 out the block
constexpr int PRVESC_SET_COPY_TABLE = 0x502F;      // in n entries of kPrvCopyEntryBytes
constexpr int PRVESC_SET_COPY_COUNT = 0x5030;      // in 8: a value and a number of copies
constexpr int PRVESC_SET_SHARED_BLOCK = 0x5031;    // in any: the shared block
constexpr int PRVESC_SET_PAPER_REGION = 0x5100;    // in 2: 1 inch countries, 2 metric (the low byte)

// Answers: done, a wrong size, a missing buffer or a refused state, an unknown code. For a
// caller every answer of 0 or less is a failure.
constexpr int PRVESC_DONE = 1;
constexpr int PRVESC_REFUSED = -1;
constexpr int PRVESC_UNKNOWN = 0;

// The inputs of PRVESC_LOCK_SETTINGS, PRVESC_GET_SHARED_BLOCK and PRVESC_GET_PAGE_FRAME.
constexpr WORD kPrvLockBegin = 0;
constexpr WORD kPrvLockEnd = 1;
constexpr WORD kPrvSharedBlockSize = 0;
constexpr WORD kPrvSharedBlockData = 1;
constexpr DWORD kPrvThisPage = 0;
constexpr DWORD kPrvDocumentEnd = 1;

// ---- The lock rule ------------------------------------------------------------------------

// The rendering module's hand-over flags. PRVESC_LOCK_SETTINGS 0 sets the lock bit unless a
// document is open and no page is open (so a hand-over after DrvStartDoc and between pages is
// stored, one before the document or inside a page is dropped); 1 clears it and sets the
// delivered bit. While the lock bit is set the codes of kPrvLockedAnswer answer as listed and
// store nothing.
constexpr DWORD kPrvFlagLocked = 0x10;
constexpr DWORD kPrvFlagDelivered = 0x1;

// PRVESC_QUERY_DOC_OPEN: after PRVESC_DOC_STATE, 1 when no document is open and 0 when one is;
// without it, 1 when a document is open, else 0 with the answer -1.

// ---- Sizes --------------------------------------------------------------------------------

constexpr DWORD kPrvDevmodeBytes = 5552;         // the whole DevmodeBuffer
constexpr DWORD kPrvSettingsBlockBytes = 5432;   // the whole SettingsBlock
constexpr DWORD kPrvDocNameChars = 261;          // 260 kept and a terminator
constexpr DWORD kPrvDocNameBytes = kPrvDocNameChars * 2;
constexpr DWORD kPrvCopyEntryBytes = 68;         // u32 number (from 1), 64-byte text
// The largest caller data block either module keeps or takes (job block, copy table, shared
// block): far above what any settings data can be, far below what a bad size may claim.
constexpr DWORD kPrvLargestBlock = 1u << 20;

// The DEVMODE of a printer DC (handed out at CREATEDCPRE and RESETDCPRE): the DevmodeBuffer
// with dmSize 220 and dmDriverExtra 5356, then the 24-byte trailer. The rendering module
// takes a DEVMODE only in this form.
constexpr WORD kDcDevmodePublicBytes = 220;
constexpr WORD kDcDevmodeDriverExtra = 5356;
constexpr DWORD kDcDevmodeBytes = 5576;
constexpr DWORD kDcDevmodeTrailerAt = kPrvDevmodeBytes;

// The order of the four margins in the trailer and in PRVESC_SET_PAGE_FRAME.
enum PrvMarginIndex { kPrvMarginLeft, kPrvMarginRight, kPrvMarginTop, kPrvMarginBottom };

struct DcDevmodeTrailer {
    WORD trailerSize;     // 24
    WORD paperSize;       // dmPaperSize when the paper trailer applies, else 0
    WORD paperNumber;     // the model's paper number of that form
    WORD margins[4];      // the paper's margins, in 0.1 mm, in kPrvMargin* order
    WORD pad;
    DWORD formDb;         // the form-database switch of the settings block
    DWORD colourEnforced; // the colour mode is fixed by the model configuration
};
static_assert(sizeof(DcDevmodeTrailer) == 24);
static_assert(kDcDevmodeTrailerAt + sizeof(DcDevmodeTrailer) == kDcDevmodeBytes);
static_assert(kDcDevmodePublicBytes + kDcDevmodeDriverExtra == kDcDevmodeBytes);

// ---- Records ------------------------------------------------------------------------------

// PRVESC_GET_PAGE_FRAME: whether marks are due and where the page lies, in device pixels.
struct PrvPageFrame {
    DWORD addedPageOverlay;  // the overlay goes on a page added at the document's end
    DWORD pageOverlay;       // the overlay goes on this page
    DWORD textMarks;         // header and footer texts are due (the job's mark value)
    float frameA[4];         // left, top, right, bottom: the area of a stamp at a position
    float frameB[4];         // the area of a repeated stamp and of header and footer texts
};
static_assert(sizeof(PrvPageFrame) == 44);
static_assert(offsetof(PrvPageFrame, frameA) == 12 && offsetof(PrvPageFrame, frameB) == 28);

// PRVESC_SET_PAGE_FRAME: the model paper of the page's form and its margins (0.1 mm).
struct PrvPageFrameRequest {
    WORD paper;
    WORD margins[4];
};
static_assert(sizeof(PrvPageFrameRequest) == 10);

// PRVESC_GET_PAGEMARK_STATE / PRVESC_SET_PAGEMARK_STATE.
struct PrvPageMarkState {
    DWORD enable;
    DWORD colourOverride;
    WORD colourKind;
    WORD pad;
};
static_assert(sizeof(PrvPageMarkState) == 12);

// The texts of the header and footer marks. On input a text is taken when its first
// character is not 0; the rendering module fills `positions` (0xFFFF: not printed) and
// `pageNumber` (the current sheet + 1) in its answer, and keeps 12 bytes of `time`.
constexpr WORD kPrvTextNotPrinted = 0xFFFF;
constexpr int kPrvJobTextItems = 6;  // user, user and host, document, page number, date, time
struct JobTexts {
    DWORD present;
    WORD positions[kPrvJobTextItems];
    WCHAR user[64];
    WCHAR userHost[32];
    WCHAR document[kPrvDocNameChars];
    WORD pageNumber;
    WCHAR date[11];
    WCHAR time[7];
};
static_assert(sizeof(JobTexts) == 768);
static_assert(offsetof(JobTexts, user) == 16 && offsetof(JobTexts, userHost) == 144);
static_assert(offsetof(JobTexts, document) == 208 && offsetof(JobTexts, pageNumber) == 730);
static_assert(offsetof(JobTexts, date) == 732 && offsetof(JobTexts, time) == 754);

// PRVESC_SET_JOB_IDENTITY: who printed what where. Kept and reported, never trusted.
struct JobIdentity {
    WCHAR computer[261];
    WCHAR document[kPrvDocNameChars];  // at most 260 characters
    BYTE reserved[32];                 // zero
    WCHAR user[257];
    WCHAR printer[261];
};
static_assert(sizeof(JobIdentity) == 2112);
static_assert(offsetof(JobIdentity, document) == 522 && offsetof(JobIdentity, reserved) == 1044);
static_assert(offsetof(JobIdentity, user) == 1076 && offsetof(JobIdentity, printer) == 1590);

// PRVESC_SET_JOB_HEADERS: the prebuilt PJL job headers, one per destination. After this
// header come `count` entries of `entrySize` bytes at `entriesAt` (each a signed 32-bit length
// and that many bytes of header), then the booklet-attribute offsets (entry i's at
// bookletAt + 4i) and the side-2 line offsets (entry i's at side2At + 4i), where
// bookletAt = 20 + count x entrySize and side2At = bookletAt + 4 x count. The record is
// (entrySize + 8) x count + 20 bytes.
struct JobHeaderTable {
    DWORD count;
    DWORD entrySize;
    DWORD entriesAt;
    DWORD bookletAt;
    DWORD side2At;
};
static_assert(sizeof(JobHeaderTable) == 20);

// The record's size for count entries of entry_size bytes; false when it does not fit 32 bits
// or an entry cannot hold its length word.
inline bool prv_JobHeaderTableBytes(DWORD count, DWORD entry_size, DWORD* bytes)
{
    if (entry_size < 4)
        return false;
    const unsigned long long total = (static_cast<unsigned long long>(entry_size) + 8) * count + sizeof(JobHeaderTable);
    if (total > 0xFFFFFFFFull)
        return false;
    *bytes = static_cast<DWORD>(total);
    return true;
}

// ---- The table of codes -------------------------------------------------------------------

// How a code answers while the settings are locked.
enum class PrvLocked {
    Acts,         // as always
    AnswersDone,  // 1, storing nothing
    Refused,      // -1
};

// kPrvAnySize: a record of any size; kPrvNone: no buffer.
constexpr LONG kPrvAnySize = -1;
constexpr LONG kPrvNone = 0;

struct PrivateEscapeInfo {
    int code;
    const char* name;
    LONG in;   // exact size, kPrvAnySize or kPrvNone
    LONG out;  // exact size, kPrvAnySize or kPrvNone
    PrvLocked locked;
};

inline constexpr PrivateEscapeInfo kPrivateEscapes[] = {
    {PRVESC_GET_PAGE_FRAME, "PRVESC_GET_PAGE_FRAME", 4, sizeof(PrvPageFrame), PrvLocked::Acts},
    {PRVESC_GET_DEVMODE, "PRVESC_GET_DEVMODE", kPrvNone, kPrvDevmodeBytes, PrvLocked::Acts},
    {PRVESC_OVERLAY, "PRVESC_OVERLAY", 4, 4, PrvLocked::Acts},
    {PRVESC_SET_MARK_ORIGIN, "PRVESC_SET_MARK_ORIGIN", 8, kPrvNone, PrvLocked::Acts},
    {PRVESC_SET_DEVMODE, "PRVESC_SET_DEVMODE", kPrvDevmodeBytes, kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_GET_JOB_TEXTS, "PRVESC_GET_JOB_TEXTS", kPrvNone, sizeof(JobTexts), PrvLocked::Acts},
    {PRVESC_SET_JOB_TEXTS, "PRVESC_SET_JOB_TEXTS", sizeof(JobTexts), kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_TEXTMARK, "PRVESC_TEXTMARK", 4, 4, PrvLocked::Acts},
    {PRVESC_QUERY_FAX, "PRVESC_QUERY_FAX", kPrvNone, 4, PrvLocked::Acts},
    {PRVESC_QUERY_SHEET_COUNT, "PRVESC_QUERY_SHEET_COUNT", kPrvNone, 4, PrvLocked::Acts},
    {PRVESC_SET_SETTINGS_BLOCK, "PRVESC_SET_SETTINGS_BLOCK", kPrvSettingsBlockBytes, kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_SET_PAGE_FRAME, "PRVESC_SET_PAGE_FRAME", sizeof(PrvPageFrameRequest), kPrvNone, PrvLocked::Acts},
    {PRVESC_DOC_STATE, "PRVESC_DOC_STATE", 4, kPrvNone, PrvLocked::Acts},
    {PRVESC_LOCK_SETTINGS, "PRVESC_LOCK_SETTINGS", 2, kPrvNone, PrvLocked::Acts},
    {PRVESC_SET_DOC_NAME, "PRVESC_SET_DOC_NAME", kPrvAnySize, kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_SET_FAX_SEND_LIST, "PRVESC_SET_FAX_SEND_LIST", kPrvAnySize, kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_SET_JOB_HEADERS, "PRVESC_SET_JOB_HEADERS", kPrvAnySize, kPrvNone, PrvLocked::AnswersDone},
    {PRVESC_GET_PAGEMARK_STATE, "PRVESC_GET_PAGEMARK_STATE", kPrvNone, sizeof(PrvPageMarkState), PrvLocked::Acts},
    {PRVESC_SET_PAGEMARK_STATE, "PRVESC_SET_PAGEMARK_STATE", sizeof(PrvPageMarkState), kPrvNone, PrvLocked::Acts},
    {PRVESC_QUERY_DOC_OPEN, "PRVESC_QUERY_DOC_OPEN", kPrvNone, 4, PrvLocked::Acts},
    {PRVESC_SET_JOB_FILE_FLAG, "PRVESC_SET_JOB_FILE_FLAG", 4, kPrvNone, PrvLocked::Acts},
    {PRVESC_SET_JOB_IDENTITY, "PRVESC_SET_JOB_IDENTITY", sizeof(JobIdentity), kPrvNone, PrvLocked::Acts},
    {PRVESC_SET_JOB_BLOCK, "PRVESC_SET_JOB_BLOCK", kPrvAnySize, kPrvNone, PrvLocked::Refused},
    {PRVESC_GET_SHARED_BLOCK, "PRVESC_GET_SHARED_BLOCK", 2, kPrvAnySize, PrvLocked::Acts},
    {PRVESC_SET_COPY_TABLE, "PRVESC_SET_COPY_TABLE", kPrvAnySize, kPrvNone, PrvLocked::Refused},
    {PRVESC_SET_COPY_COUNT, "PRVESC_SET_COPY_COUNT", 8, kPrvNone, PrvLocked::Acts},
    {PRVESC_SET_SHARED_BLOCK, "PRVESC_SET_SHARED_BLOCK", kPrvAnySize, kPrvNone, PrvLocked::Refused},
    {PRVESC_SET_PAPER_REGION, "PRVESC_SET_PAPER_REGION", 2, kPrvNone, PrvLocked::Acts},
};

// The row of a code; null for a code that is not a private escape.
inline const PrivateEscapeInfo* prv_FindEscape(int code)
{
    for (const PrivateEscapeInfo& e : kPrivateEscapes)
        if (e.code == code)
            return &e;
    return nullptr;
}
