// The private escapes: the user-interface module's document events push the document's settings,
// texts and job data in and read page information back. The codes' sizes and their answers while
// the settings are locked are the shared table's (driver_core/base/private_escape.h); the records
// with more to them are in escape_job_records.cpp and escape_page.cpp.
#include <cstring>

#include "driver_core/base/private_escape.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "render/compose/job_sequence.h"
#include "render/compose/overlay_queries.h"
#include "render/frontend/escapes.h"
#include "render/setting_ids.h"

namespace {

// Answers the private escapes on a PDEV: each call names one code with an input and an output
// buffer, and ends as done, refused or unknown. esc_Private looks the code up in the shared table,
// applies the settings lock, then hands the buffers to one handler. The handlers check pointers
// and sizes before they touch the PDEV, so a refusal for a bad buffer leaves its state alone.
// Blocks of variable length go through esc_ReplaceBlock, which owns their memory on the PDEV's
// heap.
constexpr LONG kDone = PRVESC_DONE;
constexpr LONG kRefused = PRVESC_REFUSED;

// Only the first four bytes of the answer are written, even when cjOut is larger. A short or null
// buffer is refused untouched, so callers can pass their own arguments on unchecked.
LONG write_u32(ULONG cjOut, void* pvOut, DWORD value)
{
    if (!pvOut || cjOut < sizeof value)
        return kRefused;
    store32(static_cast<BYTE*>(pvOut), value);
    return kDone;
}

// Reads the bit that lock_settings sets and clears; esc_Private asks it once per call, before any
// handler runs.
bool locked(const PDEV* pdev)
{
    return (pdev->job.plan.settings_lock & kPrvFlagLocked) != 0;
}

// The lock holds a hand-over off unless a document is open and no page is: one after DrvStartDoc
// and between pages is stored, one before the document or inside a page is dropped.
LONG lock_settings(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(WORD))
        return kRefused;
    DWORD& flags = pdev->job.plan.settings_lock;
    // A word that is neither begin nor end falls to the default and still answers done, with no
    // flag changed.
    switch (load16(static_cast<const BYTE*>(pvIn))) {
    case kPrvLockBegin: {
        const bool open = (pdev->flags & FE_DOCUMENT_STARTED) != 0;
        const bool page = (pdev->flags & FE_PAGE_OPEN) != 0;
        // With a document open and no page the bit is not set, so the hand-over that follows
        // reaches its handlers.
        if (!open || page)
            flags |= kPrvFlagLocked;
        break;
    }
    case kPrvLockEnd:
        // End clears the lock whether or not begin had set it, and marks the settings delivered in
        // both cases.
        flags &= ~kPrvFlagLocked;
        flags |= kPrvFlagDelivered;
        break;
    default: break;
    }
    return kDone;
}

// The bracket escapes: the state before is answered, then the bracket opened or closed.
LONG bracket(PDEV* pdev, bool overlay, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    // Input and output are each optional: a buffer that is null or not exactly four bytes is
    // skipped, not refused. A caller can thus query without changing the bracket, or change it
    // without asking. The answer has to be taken before job_SetOverlay, or it would report the new
    // state.
    if (pvOut && cjOut == sizeof(DWORD)) {
        const DWORD before = overlay ? static_cast<DWORD>(job_InOverlay(pdev)) : pdev->job.state.text_bracket;
        write_u32(cjOut, pvOut, before);
    }
    if (pvIn && cjIn == sizeof(DWORD)) {
        // Only the value 1 opens; 0, 2 or any other number closes.
        const bool on = load32(static_cast<const BYTE*>(pvIn)) == 1;
        // At most one of the two arguments is true. Opening the text bracket passes false, true;
        // closing either kind passes false for both.
        if (job_SetOverlay(pdev, overlay && on, !overlay && on) != 0)
            return kRefused;
    }
    return kDone;
}

// A settings image from the user-interface module: our format and version only.
LONG set_devmode(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != kPrvDevmodeBytes)
        return kRefused;
    // Both numbers are read from the caller's image before anything is copied, so a foreign format
    // or version leaves the held settings as they were.
    LONG marker = 0, version = 0;
    if (!dm_ReadNumber(FUNC_PRIVATE_FORMAT, pvIn, nullptr, &marker) || marker != kCurrentFormat ||
        !dm_ReadNumber(FUNC_PRIVATE_VERSION, pvIn, nullptr, &version) || version != kCurrentVersion)
        return kRefused;
    std::memcpy(pdev->settings_image, pvIn, kPrvDevmodeBytes);
    // The copy brought the sender's extra size with it; it is overwritten with this module's own
    // constant, so the held image never relies on the value sent.
    dm_WriteNumber(FUNC_DM_DRIVER_EXTRA, pdev->settings_image, nullptr, kPrivateDevmodeExtra);
    return kDone;
}

LONG set_settings_block(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    // The block's memory is not allocated here: without one on the PDEV the escape is refused.
    if (!pvIn || cjIn != kPrvSettingsBlockBytes || !pdev->settings_block)
        return kRefused;
    std::memcpy(pdev->settings_block, pvIn, kPrvSettingsBlockBytes);
    return kDone;
}

LONG set_page_frame(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(PrvPageFrameRequest))
        return kRefused;
    // Copied into a local first, so pvIn needs no particular alignment. Bytes past the record are
    // ignored.
    PrvPageFrameRequest asked{};
    std::memcpy(&asked, pvIn, sizeof asked);
    // The trailer's margins serve the paper they were given for.
    const WORD* m = asked.paper == pdev->trailer.paperNumber ? pdev->trailer.margins : asked.margins;
    // The unsigned words are reinterpreted as signed: 0xFFF6 becomes -10.
    const PageFrameMargins frame{static_cast<SHORT>(m[kPrvMarginLeft]), static_cast<SHORT>(m[kPrvMarginRight]),
                                 static_cast<SHORT>(m[kPrvMarginTop]), static_cast<SHORT>(m[kPrvMarginBottom]),
                                 static_cast<SHORT>(asked.paper)};
    // Both copies must stay equal: one is kept with the escape records, the other with the job's
    // placement.
    pdev->escapes.page_record = frame;
    pdev->job.placement.page_frame = frame;
    return kDone;
}

LONG get_page_mark_state(const PDEV* pdev, ULONG cjOut, void* pvOut)
{
    // The size must match exactly, unlike the number answers, which accept a larger buffer.
    if (!pvOut || cjOut != sizeof(PrvPageMarkState))
        return kRefused;
    const PageMarkState& marks = pdev->escapes.page_marks;
    PrvPageMarkState out{};
    out.enable = marks.enabled;
    out.colourOverride = static_cast<DWORD>(marks.colour_override);
    out.colourKind = static_cast<WORD>(marks.colour_kind);
    std::memcpy(pvOut, &out, sizeof out);
    return kDone;
}

// The counterpart of get_page_mark_state, with the same record and casts, so a state read and sent
// back is unchanged: a colourKind of 0xFFFF is held as -1 and read as 0xFFFF again.
LONG set_page_mark_state(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != sizeof(PrvPageMarkState))
        return kRefused;
    PrvPageMarkState in{};
    std::memcpy(&in, pvIn, sizeof in);
    PageMarkState& marks = pdev->escapes.page_marks;
    marks.enabled = in.enable;
    marks.colour_override = static_cast<LONG>(in.colourOverride);
    marks.colour_kind = static_cast<SHORT>(in.colourKind);
    return kDone;
}

// With the document-state flag the user-interface module asks whether it may start one.
LONG query_doc_open(const PDEV* pdev, ULONG cjOut, void* pvOut)
{
    if (!pvOut || cjOut < sizeof(DWORD))
        return kRefused;
    const bool open = (pdev->flags & FE_DOCUMENT_STARTED) != 0;
    // The flag reverses the answer: with it set, an open document gives 0 and none gives 1;
    // without it, an open document gives 1 and none is a refusal. PRVESC_DOC_STATE sets it.
    if (pdev->document_state)
        return write_u32(cjOut, pvOut, open ? 0 : 1);
    // A refusal writes nothing.
    return open ? write_u32(cjOut, pvOut, 1) : kRefused;
}

LONG set_job_identity(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != sizeof(JobIdentity))
        return kRefused;
    // Allocated on first use and reused by later calls, which overwrite the earlier identity in
    // place. The size check uses sizeof(JobIdentity) but the copy uses kJobIdentitySize, so the
    // two have to agree.
    if (!pdev->escapes.job_identity)
        pdev->escapes.job_identity = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, kJobIdentitySize));
    if (!pdev->escapes.job_identity)
        return kRefused;
    // Who printed is only reported: anyone may send it, so nothing is decided by it.
    std::memcpy(pdev->escapes.job_identity, pvIn, kJobIdentitySize);
    return kDone;
}

// Meant for two calls: the first asks for the length, the second for the bytes with a buffer of
// exactly that length. For an empty block the length is 0 and the data request is refused.
LONG get_shared_block(const PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (!pvIn || cjIn < sizeof(WORD) || !pvOut)
        return kRefused;
    const HeldBlock& block = pdev->escapes.shared_block;
    switch (load16(static_cast<const BYTE*>(pvIn))) {
    case kPrvSharedBlockSize: return cjOut == sizeof(DWORD) ? write_u32(cjOut, pvOut, block.length) : kRefused;
    case kPrvSharedBlockData:
        if (!block.data || cjOut != block.length)
            return kRefused;
        std::memcpy(pvOut, block.data, block.length);
        return kDone;
    default: return kRefused;
    }
}

// The copy table keeps whole 68-byte entries after its 4-byte head only.
LONG set_copy_table(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(DWORD) || cjIn > kPrvLargestBlock)
        return kRefused;
    // The division drops a partial last entry: 150 bytes give (150 - 4) / 68 = 2 entries, so 4 +
    // 136 = 140 bytes are kept. An input of 4 bytes keeps the head alone.
    const ULONG entries = (cjIn - sizeof(DWORD)) / kPrvCopyEntryBytes;
    return esc_ReplaceBlock(pdev, &pdev->escapes.copy_table, sizeof(DWORD) + entries * kPrvCopyEntryBytes, pvIn);
}

LONG set_copy_count(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != 2 * sizeof(DWORD))
        return kRefused;
    pdev->escapes.copy_value = load32(static_cast<const BYTE*>(pvIn));
    pdev->escapes.copy_count = load32(static_cast<const BYTE*>(pvIn) + sizeof(DWORD));
    std::memcpy(pdev->job.plan.copy_value, pvIn, sizeof pdev->job.plan.copy_value);
    return kDone;
}

LONG set_any_block(PDEV* pdev, HeldBlock* block, ULONG cjIn, const void* pvIn)
{
    // Null with length 0 is allowed and empties the block; null with a length would make the copy
    // read from nowhere.
    if (!pvIn && cjIn)
        return kRefused;
    return esc_ReplaceBlock(pdev, block, cjIn, pvIn);
}

}  // namespace

// The old block is freed before the new one is allocated, so `bytes` must not point into it.
// Pointer and length are cleared in between: if the allocation fails, the block is left empty
// instead of pointing at freed memory.
LONG esc_ReplaceBlock(PDEV* pdev, HeldBlock* block, ULONG length, const void* bytes)
{
    // A size past any real block is refused before it is read, and the held one stays.
    if (length > kPrvLargestBlock)
        return kRefused;
    if (block->data)
        HeapFree(pdev->heap, 0, block->data);
    block->data = nullptr;
    block->length = 0;
    if (length == 0)
        return kDone;
    block->data = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, length));
    if (!block->data)
        return kRefused;
    std::memcpy(block->data, bytes, length);
    block->length = length;
    return kDone;
}

LONG esc_Private(PDEV* pdev, ULONG code, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    const PrivateEscapeInfo* info = prv_FindEscape(static_cast<int>(code));
    if (!info)
        return PRVESC_UNKNOWN;
    // The table decides what a lock does to each code: answer done without acting, refuse, or
    // carry on to the switch as usual.
    if (locked(pdev)) {
        if (info->locked == PrvLocked::AnswersDone)
            return kDone;
        if (info->locked == PrvLocked::Refused)
            return kRefused;
    }
    EscapeRecords& records = pdev->escapes;
    switch (code) {
    case PRVESC_GET_PAGE_FRAME: return esc_GetPageFrame(pdev, cjIn, pvIn, cjOut, pvOut);
    case PRVESC_GET_DEVMODE:
        if (!pvOut || cjOut != kPrvDevmodeBytes)
            return kRefused;
        std::memcpy(pvOut, pdev->settings_image, kPrvDevmodeBytes);
        return kDone;
    case PRVESC_OVERLAY: return bracket(pdev, true, cjIn, pvIn, cjOut, pvOut);
    case PRVESC_SET_MARK_ORIGIN: return esc_SetMarkOrigin(pdev, cjIn, pvIn);
    case PRVESC_SET_DEVMODE: return set_devmode(pdev, cjIn, pvIn);
    case PRVESC_GET_JOB_TEXTS: return esc_GetJobTexts(pdev, cjOut, pvOut);
    case PRVESC_SET_JOB_TEXTS: return esc_SetJobTexts(pdev, cjIn, pvIn);
    case PRVESC_TEXTMARK: return bracket(pdev, false, cjIn, pvIn, cjOut, pvOut);
    case PRVESC_QUERY_FAX:
        // Unlike the other handlers, a bad buffer here answers 0 and sets the last error.
        if (!pvOut || cjOut < sizeof(DWORD)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return write_u32(cjOut, pvOut, pdev->fax_active);
    case PRVESC_QUERY_SHEET_COUNT: return write_u32(cjOut, pvOut, pdev->job.state.sheet_sides);
    case PRVESC_SET_SETTINGS_BLOCK: return set_settings_block(pdev, cjIn, pvIn);
    case PRVESC_SET_PAGE_FRAME: return set_page_frame(pdev, cjIn, pvIn);
    case PRVESC_DOC_STATE: pdev->document_state = 1; return kDone;
    case PRVESC_LOCK_SETTINGS: return lock_settings(pdev, cjIn, pvIn);
    case PRVESC_SET_DOC_NAME: return esc_SetDocName(pdev, cjIn, pvIn);
    case PRVESC_SET_FAX_SEND_LIST: return esc_SetFaxSendList(pdev, cjIn, pvIn);
    case PRVESC_SET_JOB_HEADERS: return esc_SetJobHeaders(pdev, cjIn, pvIn);
    case PRVESC_GET_PAGEMARK_STATE: return get_page_mark_state(pdev, cjOut, pvOut);
    case PRVESC_SET_PAGEMARK_STATE: return set_page_mark_state(pdev, cjIn, pvIn);
    case PRVESC_QUERY_DOC_OPEN: return query_doc_open(pdev, cjOut, pvOut);
    case PRVESC_SET_JOB_FILE_FLAG:
        if (!pvIn || cjIn != sizeof(DWORD))
            return kRefused;
        records.job_flag = load32(static_cast<const BYTE*>(pvIn));
        // The job plan takes the same value, so the two must be set together.
        pdev->job.plan.form_file_suppressed = records.job_flag;
        return kDone;
    case PRVESC_SET_JOB_IDENTITY: return set_job_identity(pdev, cjIn, pvIn);
    case PRVESC_SET_JOB_BLOCK: return set_any_block(pdev, &records.job_block, cjIn, pvIn);
    case PRVESC_GET_SHARED_BLOCK: return get_shared_block(pdev, cjIn, pvIn, cjOut, pvOut);
    case PRVESC_SET_COPY_TABLE: return set_copy_table(pdev, cjIn, pvIn);
    case PRVESC_SET_COPY_COUNT: return set_copy_count(pdev, cjIn, pvIn);
    case PRVESC_SET_SHARED_BLOCK: return set_any_block(pdev, &records.shared_block, cjIn, pvIn);
    case PRVESC_SET_PAPER_REGION: return esc_SetPaperRegion(pdev, cjIn, pvIn);
    default: return PRVESC_UNKNOWN;
    }
}
