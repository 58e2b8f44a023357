// The PJL job header: its size bound and the writer that orders its lines.
#include "driver_core/job_header/pjl_header.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr WORD kPjlRecordKind = 15;
// Shared by the size bound and the cut of the document name in pjl_WriteComments; both must use
// the same number, or the comments could outgrow the space reserved for them.
constexpr int kCommentAllowance = 718;
const char kCommentPrefix[] = "@PJL COMMENT ";
const char16_t kModeCommand[] = u"@PJL JOB MODE=";

DWORD info_number(DddImage* image, WORD item)
{
    // Items beyond the table, or with an element size of 0 in it, are read as 4 bytes.
    const WORD size = item < DDD_INFO_ITEM_COUNT ? ddd_info_items[item].element_size : 4;
    return ddd_GetInfoValue(image, item, size ? size : 4, 0);
}

// Class 2 is always a fax model; class 4 counts only while the job type is 5 and the fax kit item
// is set.
bool is_fax_model(DddContext* model, const JobHeaderRequest* request)
{
    const WORD cls = ddd_GetModelClass(&model->primary);
    return cls == 2 ||
           (cls == 4 && pjl_Item(request, FUNC_JOB_TYPE) == 5 && pjl_Item(request, FUNC_OPTION_FAX_KIT) != 0);
}

// Model-data record `index` (from 1): DDD_OK, DDD_ABSENT past the end, or a reading error.
WORD get_record(DddContext* model, WORD index, DddPjlRecord** out)
{
    DddRecord* record = nullptr;
    // The cast below depends on DddPjlRecord starting with its DddRecord head. A record that was
    // read belongs to the caller, who frees it through that head.
    WORD code = ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kPjlRecordKind, index, &record);
    *out = reinterpret_cast<DddPjlRecord*>(record);
    return code;
}

int line_end_after(PjlOutput* out, int written)
{
    // Errors pass through, and a record that wrote nothing gets no line end, so no blank line
    // appears.
    if (written <= 0)
        return written;
    int e = pjl_WriteLineEnd(out);
    return e < 0 ? e : written + e;
}

// The built-in block that a "%" record stands for.
int write_builtin_block(PjlHeaderContext* header)
{
    int total = 0;
    int n = pjl_WriteBookletTag(header);
    if (n < 0)
        return n;
    total += n;
    if (header->request->attributes_wanted) {
        n = pjl_WriteAttributes(header);
        if (n < 0)
            return n;
        total += n;
    }
    // The cursor alone is not enough: without a fax model the lines are left out silently.
    if (header->request->fax_cursor && is_fax_model(header->model, header->request)) {
        n = pjl_WriteFaxDestinations(header);
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}

// Returns 0 rather than a byte count, since the header's length is read from the output position.
int write_records(PjlHeaderContext* header, PjlDuplicateState* state)
{
    for (WORD index = 1;; ++index) {
        DddPjlRecord* record = nullptr;
        WORD code = get_record(header->model, index, &record);
        if (code == DDD_ABSENT)
            return 0;
        if (code != DDD_OK)
            return PJL_E_RECORD;
        int n = 0;
        // The duplicate check comes before the conditions and can change the state, so even a
        // record whose conditions would fail may be remembered there.
        if (!pjl_IsDuplicate(record, state, header->job_flags)) {
            n = pjl_EvalConditions(record, header->request);
            if (n > 0) {
                const WCHAR* command = record->command.text;
                if (command && command[0] == u'%')
                    n = write_builtin_block(header);
                else
                    n = line_end_after(header->out, pjl_WriteRecord(header, record));
            }
        }
        DddRecord* head = &record->head;
        // A failed release is reported only if nothing failed earlier, so the first error is kept.
        if (!ddd_FreeRecordByKind(&head, kPjlRecordKind) && n >= 0)
            n = PJL_E_RECORD;
        if (n < 0)
            return n;
    }
}

int write_side2_line(PjlHeaderContext* header)
{
    JobHeaderRequest* r = header->request;
    const DWORD start = header->out->position;
    if (pjl_PutAnsi(header->out, pjl_Side2StartText(r->side2_start).c_str()) < 0) {
        // A line that cannot be formed is left out.
        header->out->position = start;
        header->out->base[start] = 0;
        return 0;
    }
    // Set only once the text is complete, so that the offset points at the line to be written over
    // later. A failing line end, unlike a failing text, is returned as an error.
    r->side2_offset = static_cast<LONG>(start);
    return pjl_WriteLineEnd(header->out);
}

}  // namespace

// An upper bound made of the model's allowance, fixed parts and parts that depend on the job
// flags, most of them larger in attribute mode. With allowance A, no optional flag and no fax
// class the result is A + 1050, or A + 1089 in attribute mode.
int pjl_GetHeaderSize(DddContext* model)
{
    if (!model)
        return PJL_E_NO_ALLOWANCE;
    const LONG allowance = static_cast<LONG>(info_number(&model->primary, 2));
    // A value with the top bit set turns negative in the conversion and is refused here along with
    // 0.
    if (allowance <= 0)
        return PJL_E_NO_ALLOWANCE;
    const DWORD flags = info_number(&model->primary, 26);
    const bool j = (flags & PJL_JOB_ATTRIBUTE_MODE) != 0;
    long long size = allowance + 9 + (j ? 20 : 0) + 98;
    if (flags & PJL_JOB_BOOKLET)
        size += j ? 41 : 23;
    if (flags & PJL_JOB_NUP_ATTR)
        size += j ? 37 : 18;
    if (flags & PJL_JOB_HOST_ADDRESS)
        size += j ? 67 : 48;
    if (flags & PJL_JOB_HOST_NAME)
        size += j ? 66 : 47;
    size += (j ? 66 : 47) + 178;
    const WORD cls = ddd_GetModelClass(&model->primary);
    // No request is at hand, so class 4 always gets room for fax lines, though the writer also
    // asks for job type and fax kit.
    if (cls == 2 || cls == 4) {
        const DWORD lines = info_number(&model->primary, 24);
        const DWORD line_size = info_number(&model->primary, 25);
        if (lines == 0 || line_size == 0)
            return PJL_E_NO_ALLOWANCE;
        // Widened before multiplying, as the product of two DWORDs could wrap at 32 bits.
        size += static_cast<long long>(lines) * line_size + (j ? 40 : 21);
    }
    size += kCommentAllowance;
    return size > 0x7FFFFFFF ? PJL_E_NO_ALLOWANCE : static_cast<int>(size);
}

// Writes the first record whose command is exactly the mode command, that is no duplicate and
// whose conditions hold. A model without such a record gives PJL_E_INCONSISTENT, so in UTF-8 mode
// the header cannot be written.
int pjl_WriteModeLine(PjlHeaderContext* header, PjlDuplicateState* state)
{
    for (WORD index = 1;; ++index) {
        DddPjlRecord* record = nullptr;
        WORD code = get_record(header->model, index, &record);
        if (code == DDD_ABSENT)
            return PJL_E_INCONSISTENT;
        if (code != DDD_OK)
            return PJL_E_RECORD;
        int n = -1;  // not this record
        if (record->command.text && std::u16string(record->command.text) == kModeCommand &&
            !pjl_IsDuplicate(record, state, header->job_flags)) {
            int applies = pjl_EvalConditions(record, header->request);
            if (applies < 0) {
                n = applies;
            } else if (applies > 0) {
                n = line_end_after(header->out, pjl_WriteRecord(header, record));
                if (n >= 0) {
                    // Remembers the command, ending zero included, so that write_records drops a
                    // record compared by this command instead of writing the mode line twice.
                    std::memcpy(state->command, kModeCommand, sizeof kModeCommand);
                    state->marker = 1;
                }
            }
        }
        DddRecord* head = &record->head;
        ddd_FreeRecordByKind(&head, kPjlRecordKind);
        if (n != -1)
            return n;
    }
}

int pjl_WriteComments(PjlHeaderContext* header)
{
    const int lock = rt_LockFor(RT_LOCK_TIME_STAMPS);
    EnterLock(lock);
    // One reading serves both lines, so date and time cannot fall on different sides of midnight.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LeaveLock(lock);
    char line[64];
    const DWORD start = header->out->position;
    std::snprintf(line, sizeof line, "%sDATE=%02d/%02d/%04d\n", kCommentPrefix, now.wMonth, now.wDay, now.wYear);
    int n = pjl_PutAnsi(header->out, line);
    if (n < 0)
        return n;
    std::snprintf(line, sizeof line, "%sTIME=%02d:%02d:%02d\n", kCommentPrefix, now.wHour, now.wMinute, now.wSecond);
    n = pjl_PutAnsi(header->out, line);
    if (n < 0)
        return n;
    // The name is judged by its ANSI bytes. One that is empty, blank or holds an unprintable byte
    // is left out without an error.
    std::string name = pjl_ToAnsi(header->request->document_name);
    bool passes = !name.empty();
    bool all_blank = true;
    for (size_t i = 0; passes && i < name.size(); ++i) {
        const auto b = static_cast<BYTE>(name[i]);
        // A lead byte takes the next byte with it, and the pair 81 40, the wide space of code page
        // 932, counts as blank. A lead byte at the very end is judged as a single byte.
        if (IsDBCSLeadByteEx(CP_ACP, b) && i + 1 < name.size()) {
            if (!(b == 0x81 && static_cast<BYTE>(name[i + 1]) == 0x40))
                all_blank = false;
            ++i;
            continue;
        }
        if (!((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)))
            passes = false;
        else if (b != ' ')
            all_blank = false;
    }
    if (passes && !all_blank) {
        // The name is cut to what the comment allowance leaves, never past the buffer.
        const int used = static_cast<int>(header->out->position - start);
        // The date and time lines take 29 + 27 = 56 bytes, so the name gets 718 - 56 - 13 - 6 - 1
        // = 642.
        const int room = kCommentAllowance - used - static_cast<int>(sizeof kCommentPrefix - 1) - 6 - 1;
        std::u16string wide = header->request->document_name;
        std::string bytes;
        // Encodes a growing prefix and keeps the last one that fits, so the cut falls between
        // characters and never inside a surrogate pair. In UTF-8, 642 bytes take 214 characters of
        // three bytes.
        for (size_t i = 0; i < wide.size(); ++i) {
            size_t step = (wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size()) ? 2 : 1;
            std::u16string piece = wide.substr(0, i + step);
            std::string encoded;
            encoded = pjl_GetOutputMode() == 1 ? win32::wide_to_utf8(piece) : pjl_ToAnsi(piece.c_str());
            if (static_cast<int>(encoded.size()) > room)
                break;
            bytes = encoded;
            i += step - 1;
        }
        const DWORD line_start = header->out->position;
        if ((n = pjl_PutAnsi(header->out, "@PJL COMMENT DNAME=")) < 0 ||
            (n = pjl_PutBytes(header->out, bytes.data(), static_cast<int>(bytes.size()))) < 0 ||
            (n = pjl_WriteLineEnd(header->out)) < 0) {
            // Takes back the partial name line and restores the ending zero; the error still ends
            // the header.
            header->out->position = line_start;
            header->out->base[line_start] = 0;
            return n;
        }
    }
    return static_cast<int>(header->out->position - start);
}

// Each step runs only while `code` is not negative, so the first error is the one returned. The
// order matters: the output mode is settled before the first write, and the mode line leaves its
// mark in `state` for the records that follow.
int pjl_WriteJobHeader(DddContext* model, JobHeaderRequest* request, BYTE* buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return PJL_E_NO_BUFFER;
    if (!model || !request)
        return PJL_E_RECORD;
    // The buffer holds an empty text even if the first writer fails.
    buffer[0] = 0;
    PjlOutput out{buffer, capacity, 0};
    PjlHeaderContext header{};
    header.model = model;
    header.request = request;
    header.out = &out;
    header.job_flags = info_number(&model->primary, 26);
    ddd_GetModelFlags(model, header.model_flags);
    WORD version = 0;
    if (GetPlatformVersionCode(&version) == 1 && version != 0x101)
        pjl_SwitchOutputMode();
    PjlDuplicateState state{};
    // Makes pjl_IsDuplicate drop records that are not marked to be kept.
    if (pjl_Item(request, FUNC_STORED_JOB) == 1)
        state.options |= 1;

    int code = pjl_WriteUEL(&out);
    if (code >= 0 && pjl_GetOutputMode() == 1) {
        code = pjl_WriteModeLine(&header, &state);
        if (code >= 0)
            code = pjl_PutAnsi(&out, "@PJL SET STRINGCODESET=UTF8\n");
    }
    if (code >= 0)
        code = pjl_WriteComments(&header);
    if (code >= 0 && ddd_TestModelFlag(header.model_flags, 0xFFFF0000u + 55) && pjl_Item(request, FUNC_DM_DUPLEX) != 1)
        code = write_side2_line(&header);
    if (code >= 0)
        code = write_records(&header, &state);
    // Must run before the error return too, or a library loaded during a failed header would stay
    // loaded.
    pjl_ReleaseJobControl(&header);
    if (code < 0)
        return code;
    // The codes of the single steps are not summed; the position covers them all.
    return static_cast<int>(out.position);
}
