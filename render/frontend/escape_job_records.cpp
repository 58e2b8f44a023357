// The job records of the private escapes: the job texts of the header and footer marks, the
// prebuilt job headers, the document name and the fax send list.
#include <cstring>
#include <iterator>

#include "driver_core/base/private_escape.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/heap.h"
#include "render/base/text_helpers.h"
#include "render/compose/fax_send.h"
#include "render/frontend/escapes.h"
#include "render/setting_ids.h"

namespace {

constexpr LONG kDone = PRVESC_DONE;
constexpr LONG kRefused = PRVESC_REFUSED;
constexpr DWORD kFlagOwnerTexts = 0x2000000;   // model flag: the owner and account texts by mode
constexpr LONG kOwnerKindText = 7;             // settings 5127 and 5178: the text is set

// Where each part of the job-text record lies, and its piece in the PDEV.
struct TextPart {
    DWORD offset;
    DWORD bytes;
    BYTE* JobTextRecord::*piece;
};
static const TextPart kTextParts[] = {
    {16, kJobText1Bytes, &JobTextRecord::text1},         {144, kJobText2Bytes, &JobTextRecord::text2},
    {208, kJobTextNameBytes, &JobTextRecord::document_name}, {732, kJobTextRecord4Bytes, &JobTextRecord::record4},
    {754, kJobTextRecord5Bytes, &JobTextRecord::record5},
};
constexpr DWORD kSheetNumberAt = 730;
constexpr int kText2Part = 1;
constexpr int kNamePart = 2;
// The selector of each part, in the order of the plan's six selectors; the fourth (the page
// number) has no piece.
constexpr int kPartOfSelector[6] = {0, 1, 2, -1, 3, 4};

LONG number(const PDEV* pdev, WORD id)
{
    LONG value = 0;
    dm_ReadNumber(id, pdev->settings_image, pdev->settings_block, &value);
    return value;
}

bool first_word_set(const BYTE* p)
{
    return p[0] != 0 || p[1] != 0;
}

// The settings-block text that takes the second text's place in the owner and account modes,
// or none.
WORD text2_replacement(const PDEV* pdev)
{
    DWORD flags[3] = {};
    const bool by_mode = ddd_GetModelFlags(pdev->model, flags) == 1 && (flags[0] & kFlagOwnerTexts);
    const LONG account = number(pdev, FUNC_ACCOUNT_MODE);
    if (!by_mode) {
        if (account == 0 && number(pdev, FUNC_OWNER_KIND) == kOwnerKindText)
            return FUNC_OWNER_NAME;
        if (account == 1 && number(pdev, FUNC_ACCOUNT_OWNER_KIND) == kOwnerKindText)
            return FUNC_ACCOUNT_NAME;
        return 0;
    }
    if (account != 0) {
        if (number(pdev, FUNC_OWNER_TEXT_IN_ACCOUNT_MODE) == 1)
            return FUNC_OWNER_TEXT;
        return number(pdev, FUNC_ACCOUNT_OWNER_KIND) == kOwnerKindText ? FUNC_ACCOUNT_NAME : 0;
    }
    if (number(pdev, FUNC_OWNER_TEXT_IN_OWNER_MODE) == 1)
        return FUNC_OWNER_TEXT;
    return number(pdev, FUNC_OWNER_KIND) == kOwnerKindText ? FUNC_OWNER_NAME : 0;
}

bool make_text_record(PDEV* pdev)
{
    JobTextRecord& texts = pdev->job_texts;
    for (const TextPart& part : kTextParts) {
        BYTE*& piece = texts.*part.piece;
        if (!piece)
            piece = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, part.bytes));
        if (!piece)
            return false;
    }
    return true;
}

void release_text_record(PDEV* pdev)
{
    for (const TextPart& part : kTextParts) {
        BYTE*& piece = pdev->job_texts.*part.piece;
        if (piece)
            HeapFree(pdev->heap, 0, piece);
        piece = nullptr;
    }
}

}  // namespace

LONG esc_GetJobTexts(PDEV* pdev, ULONG cjOut, void* pvOut)
{
    if (!pvOut || cjOut != sizeof(JobTexts))
        return kRefused;
    // Without texts the answer is a refusal, which writes nothing.
    const JobTextRecord& texts = pdev->job_texts;
    if (!texts.text1)
        return kRefused;
    auto* out = static_cast<BYTE*>(pvOut);
    std::memset(out, 0, sizeof(JobTexts));
    const WORD sheet = pdev->job.state.sheet_sides;
    const JobPlan& plan = pdev->job.plan;
    const DWORD value = static_cast<DWORD>(plan.header_footer_texts);
    std::memcpy(out, &value, sizeof value);
    std::memcpy(out + 4, plan.text_selectors, sizeof plan.text_selectors);
    for (int selector = 0; selector < 6; ++selector) {
        const int part = kPartOfSelector[selector];
        if (part < 0 || plan.text_selectors[selector] == -1)
            continue;
        const TextPart& p = kTextParts[part];
        if (part == kNamePart) {
            WCHAR name[kDocumentNameChars];
            txt_CopyWideBounded(name, plan.document_name, kDocumentNameChars);
            std::memcpy(out + p.offset, name, sizeof name);
        } else {
            std::memcpy(out + p.offset, texts.*p.piece, p.bytes);
        }
    }
    const WORD next = static_cast<WORD>(sheet + 1);
    std::memcpy(out + kSheetNumberAt, &next, sizeof next);
    return kDone;
}

LONG esc_SetJobTexts(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn != sizeof(JobTexts))
        return kRefused;
    if (!make_text_record(pdev)) {
        release_text_record(pdev);
        return kRefused;
    }
    JobTextRecord& texts = pdev->job_texts;
    texts.input_word = 0;
    const auto* in = static_cast<const BYTE*>(pvIn);
    for (int i = 0; i < static_cast<int>(std::size(kTextParts)); ++i) {
        const TextPart& part = kTextParts[i];
        if (i == kText2Part || first_word_set(in + part.offset))
            std::memcpy(texts.*part.piece, in + part.offset, part.bytes);
    }
    if (const WORD id = text2_replacement(pdev)) {
        WORD type = 0;
        LONG length = 0;
        const WCHAR* text = nullptr;
        if (dm_GetValue(id, pdev->settings_image, pdev->settings_block, &type, &length, &text) == ITEM_DONE &&
            type == VALUE_WTEXT && text && text[0])
            txt_CopyWideBounded(reinterpret_cast<WCHAR*>(texts.text2), text, kJobText2Bytes / sizeof(WCHAR));
    }
    return kDone;
}

// The prebuilt job headers: the whole table must lie inside the input and each entry's length
// inside its entry. The entries start right after the head and the patch offsets follow them;
// the head's three position fields are not read.
LONG esc_SetJobHeaders(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn < sizeof(JobHeaderTable))
        return kRefused;
    JobHeaderTable head{};
    std::memcpy(&head, pvIn, sizeof head);
    DWORD bytes = 0;
    if (!prv_JobHeaderTableBytes(head.count, head.entrySize, &bytes) || bytes > cjIn)
        return kRefused;
    const auto* entries = static_cast<const BYTE*>(pvIn) + sizeof head;
    for (DWORD i = 0; i < head.count; ++i) {
        LONG length = 0;
        std::memcpy(&length, entries + static_cast<size_t>(i) * head.entrySize, sizeof length);
        if (length < 0 || static_cast<DWORD>(length) > head.entrySize - 4)
            return kRefused;
    }
    JobHeaderCopy& table = pdev->escapes.job_headers;
    table.count = table.entry_size = 0;
    if (esc_ReplaceBlock(pdev, &table.entries, bytes - sizeof head, entries) != kDone)
        return kRefused;
    table.count = head.count;
    table.entry_size = head.entrySize;
    return kDone;
}

// At most 260 characters, and never more than the input holds, terminated.
LONG esc_SetDocName(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || cjIn == 0)
        return kRefused;
    DWORD chars = cjIn / sizeof(WCHAR);
    if (chars > kDocumentNameChars - 1)
        chars = kDocumentNameChars - 1;
    WCHAR* name = pdev->job.plan.document_name;
    std::memcpy(name, pvIn, chars * sizeof(WCHAR));
    std::memset(name + chars, 0, (kDocumentNameChars - chars) * sizeof(WCHAR));
    return kDone;
}

// The send list is kept whole for the fax composition of a fax model (others answer 0, as does
// an escape without data); a block without its wide tag, or shorter than its header and the
// entries its count names, is refused and leaves the document without a list.
LONG esc_SetFaxSendList(PDEV* pdev, ULONG cjIn, const void* pvIn)
{
    if (!pvIn || !pdev->fax_active)
        return 0;
    return fax_LoadSendListFromEscape(pdev, cjIn, pvIn) == 0 ? kDone : kRefused;
}
