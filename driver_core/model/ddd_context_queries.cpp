// Context queries: defaults, settings, options, papers and model facts for the rest of the driver.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "driver_core/model/ddd_context.h"

// Answers questions about an open context by wrapping the image-level queries and turning their
// reader codes into statuses. Value look-ups go in two steps: a setting and a value give an
// option, and the option gives its target record, which ddd_FindValueRecord returns and the paper
// and name queries build on. Status pointers may be null throughout. Records fetched along the way
// are released here, so text handed out from them is copied or detached first, unless the record
// itself goes to the caller.
static void ddd_set_status(WORD* status, WORD reader_code)
{
    if (status)
        *status = ddd_StatusOf(reader_code);
}

BOOL ddd_GetDefaultValue(DddContext* context, WORD func_id, ULONG_PTR* cell, WORD* value_type, WORD* status)
{
    if (cell)
        *cell = 0;
    if (value_type)
        *value_type = 0;
    if (!context || !cell || !value_type) {
        ddd_set_status(status, DDD_BAD);
        return FALSE;
    }
    void* value = nullptr;
    WORD type = 0;
    DWORD length = 0;
    WORD code = ddd_GetSettingDefault(&context->primary, &context->base, func_id, &value, &type, &length);
    ddd_set_status(status, code);
    if (code != DDD_OK)
        return FALSE;
    *value_type = type;
    if (type == 6) {
        *cell = reinterpret_cast<ULONG_PTR>(value);  // the caller frees it with ddd_FreeDefaultValue
        return TRUE;
    }
    DWORD low = 0;
    // At most four bytes are taken and low starts at 0, so shorter values are zero-extended: on
    // little-endian Windows the two bytes 34 12 (hex) give 0x1234, and of an 8-byte value only the
    // first four bytes count.
    std::memcpy(&low, value, length < 4 ? length : 4);
    *cell = low;
    std::free(value);
    return TRUE;
}

// Only type 6 owns memory. FALSE means the cell was 0, which for another type can be a perfectly
// good value and not an error.
BOOL ddd_FreeDefaultValue(ULONG_PTR value, WORD value_type)
{
    if (!value)
        return FALSE;
    if (value_type == 6)
        std::free(reinterpret_cast<void*>(value));
    return TRUE;
}

BOOL ddd_GetSettingRecord(DddContext* context, WORD func_id, WORD* value_type, WORD* item_count, const WCHAR** name,
                          DddRecord** record, WORD* status)
{
    if (value_type)
        *value_type = 0;
    if (item_count)
        *item_count = 0;
    if (name)
        *name = nullptr;
    if (!record || !context) {
        ddd_set_status(status, DDD_BAD);
        return FALSE;
    }
    *record = nullptr;
    WORD kind = 0;
    // The null value asks for the setting itself and not for one of its options.
    WORD code = ddd_GetSettingValueRecord(DDD_FULL, &context->primary, &context->base, func_id, nullptr, &kind, record,
                                          nullptr);
    // The cast below needs a setting record, so another kind is released and reported as a
    // failure.
    if (code == DDD_OK && kind != 3 && kind != 4) {
        ddd_FreeRecordByKind(record, -1);
        code = DDD_BAD;
    }
    ddd_set_status(status, code);
    if (code != DDD_OK)
        return FALSE;
    auto* setting = reinterpret_cast<DddSettingRecord*>(*record);
    if (value_type)
        *value_type = setting->value_type;
    if (item_count)
        *item_count = setting->items.count;
    // Borrowed from the record, valid only until the caller frees it.
    if (name)
        *name = setting->name.text;
    return TRUE;
}

BOOL ddd_FreeRecord(DddRecord* record)
{
    return ddd_FreeRecordByKind(&record, -1) ? TRUE : FALSE;
}

BOOL ddd_FreeRecordRef(DddRecord** record)
{
    if (!record)
        return FALSE;
    ddd_FreeRecordByKind(record, -1);
    return TRUE;
}

BOOL ddd_GetOptionItem(DddContext* context, WORD func_id, WORD position, DddValueRecord** out, WORD* status)
{
    if (!context || !out) {
        ddd_set_status(status, DDD_BAD);
        return FALSE;
    }
    WORD code = ddd_GetSettingValue(&context->primary, &context->base, func_id, position, out, nullptr);
    ddd_set_status(status, code);
    return code == DDD_OK;
}

// Hands out the record's own pointers, which stay valid until ddd_FreeValueRecord; nothing is to
// be freed through them.
BOOL ddd_GetOptionItemInfo(const DddValueRecord* record, const void** value, const WCHAR** name, WORD* value_type,
                           const DddBlobRecord** blob)
{
    if (!record)
        return FALSE;
    if (value)
        *value = record->value;
    if (name)
        *name = record->name;
    if (value_type)
        *value_type = record->value_type;
    if (blob)
        *blob = record->blob;
    return TRUE;
}

WORD ddd_GetCopyLimit(DddContext* context)
{
    return context ? static_cast<WORD>(ddd_GetInfoValue(&context->primary, 4, 2, 0)) : 0;
}

// Only the result code matters, so the record is built in DDD_SHORT mode and dropped, along with
// the model name, whatever the outcome.
BOOL ddd_IsValueInModel(DddContext* context, WORD func_id, const void* value)
{
    if (!context)
        return FALSE;
    DddRecord* record = nullptr;
    WCHAR* model_name = nullptr;
    WORD code = ddd_GetSettingValueRecord(DDD_SHORT, &context->primary, &context->base, func_id, value, nullptr,
                                          &record, &model_name);
    ddd_FreeRecordByKind(&record, -1);
    std::free(model_name);
    return code == DDD_OK;
}

// DDD_SHORT is enough for the first step, since an option keeps its target reference in that mode;
// the target itself is built in full. A null value finds the setting, not an option, and so ends
// as a failure.
DddRecord* ddd_FindValueRecord(DddContext* context, WORD func_id, const void* value, WORD* kind, WORD* status)
{
    if (kind)
        *kind = 0;
    if (!context) {
        ddd_set_status(status, DDD_BAD);
        return nullptr;
    }
    DddRecord* option = nullptr;
    WORD option_kind = 0;
    WORD code = ddd_GetSettingValueRecord(DDD_SHORT, &context->primary, &context->base, func_id, value, &option_kind,
                                          &option, nullptr);
    if (code == DDD_OK && option_kind != 13 && option_kind != 14) {
        // The common release below runs on this path too, so option has to be null after this one.
        ddd_FreeRecordByKind(&option, -1);
        code = DDD_BAD;  // not a list setting
    }
    DddRecord* target = nullptr;
    WORD target_kind = 0;
    if (code == DDD_OK)
        code = ddd_GetItemTarget(DDD_FULL, &context->primary, &context->base, option, &target, &target_kind);
    ddd_FreeRecordByKind(&option, -1);
    ddd_set_status(status, code);
    if (code != DDD_OK)
        return nullptr;
    if (kind)
        *kind = target_kind;
    return target;
}

// Gives the value as a caller-owned heap pointer for every type, where ddd_GetDefaultValue would
// pack small ones into a cell.
BOOL ddd_GetDefaultRaw(DddContext* context, WORD func_id, void** value, WORD* status)
{
    if (!context || !value) {
        ddd_set_status(status, DDD_BAD);
        return FALSE;
    }
    WORD type = 0;
    WORD code = ddd_GetSettingDefault(&context->primary, &context->base, func_id, value, &type, nullptr);
    ddd_set_status(status, code);
    return code == DDD_OK;
}

BOOL ddd_GetPaperSizes(DddContext* context, WORD func_id, const void* value, DddPair* a, DddPair* b, WORD* status)
{
    if (a)
        *a = {};
    if (b)
        *b = {};
    WORD kind = 0;
    DddRecord* paper = ddd_FindValueRecord(context, func_id, value, &kind, status);
    if (!paper)
        return FALSE;
    // The look-up has already set an OK status, so a target that is not a paper must overwrite it.
    BOOL ok = kind == 10;
    if (ok) {
        if (a)
            ddd_GetPaperSize(paper, a);
        if (b)
            ddd_GetPaperPairB(paper, b);
    } else if (status) {
        *status = DDD_STATUS_FAILED;
    }
    ddd_FreeRecordByKind(&paper, -1);
    return ok;
}

// The value of a setting's default option.
static bool ddd_default_value(DddContext* context, WORD func_id, void** value, WORD* status)
{
    WORD type = 0;
    WORD code = ddd_GetSettingDefault(&context->primary, &context->base, func_id, value, &type, nullptr);
    ddd_set_status(status, code);
    return code == DDD_OK;
}

BOOL ddd_GetDefaultPaperSizes(DddContext* context, WORD func_id, DddPair* a, WORD* status)
{
    if (a)
        *a = {};
    void* value = nullptr;
    if (!context || !ddd_default_value(context, func_id, &value, status))
        return FALSE;
    BOOL ok = ddd_GetPaperSizes(context, func_id, value, a, nullptr, status);
    std::free(value);
    return ok;
}

WCHAR* ddd_GetValueName(DddContext* context, WORD func_id, WORD* status)
{
    void* value = nullptr;
    if (!context || !ddd_default_value(context, func_id, &value, status))
        return nullptr;
    WORD kind = 0;
    DddRecord* target = ddd_FindValueRecord(context, func_id, value, &kind, status);
    std::free(value);
    if (!target)
        return nullptr;
    WCHAR* name = ddd_CopyText(ddd_GetRecordText(target));
    ddd_FreeRecordByKind(&target, -1);
    if (!name && status)
        *status = DDD_STATUS_FAILED;
    return name;
}

// Walks the options of a setting in order and returns the first paper that matches: mode 1 by id,
// 2 by size through ddd_RangeMatch, 3 by exact, case-sensitive name. Any other mode matches
// nothing. found is cleared first and owns its name on success.
BOOL ddd_FindPaperOption(DddContext* context, WORD func_id, int mode, const DddPaperQuery* wanted,
                         DddPaperQuery* found, WORD* status)
{
    if (status)
        *status = DDD_STATUS_FAILED;
    if (found)
        *found = {};
    if (!context || !wanted || !found || (mode == 3 && !wanted->name))
        return FALSE;
    DddRecord* setting = nullptr;
    WORD count = 0;
    // Needed only for the number of options, which is copied out before the setting is released.
    if (!ddd_GetSettingRecord(context, func_id, nullptr, &count, nullptr, &setting, status))
        return FALSE;
    ddd_FreeRecordByKind(&setting, -1);
    for (WORD position = 1; position <= count; ++position) {
        DddValueRecord* option = nullptr;
        if (!ddd_GetOptionItem(context, func_id, position, &option, status))
            return FALSE;
        WORD kind = 0;
        // The option record has no paper fields, so its value is looked up again to reach the
        // paper itself.
        DddRecord* paper = ddd_FindValueRecord(context, func_id, option->value, &kind, status);
        ddd_FreeValueRecord(option);
        // One option that is not a paper fails the whole search, even if a later one would match.
        if (!paper || kind != 10) {
            ddd_FreeRecordByKind(&paper, -1);
            if (status)
                *status = DDD_STATUS_FAILED;
            return FALSE;
        }
        DddPair a{};
        ddd_GetPaperSize(paper, &a);
        const WCHAR* name = ddd_GetRecordText(paper);
        bool match = false;
        if (mode == 1)
            match = paper->id == wanted->id;
        else if (mode == 2)
            match = ddd_RangeMatch(a.width, a.height, wanted->width, wanted->height);
        else if (mode == 3)
            match = name && std::u16string_view(name) == std::u16string_view(wanted->name);
        if (match) {
            WCHAR* copy = ddd_CopyText(name);
            WORD id = paper->id;
            ddd_FreeRecordByKind(&paper, -1);
            if (!copy) {
                if (status)
                    *status = name ? DDD_STATUS_NO_MEMORY : DDD_STATUS_FAILED;
                return FALSE;
            }
            *found = {id, static_cast<WORD>(a.width), static_cast<WORD>(a.height), copy};
            if (status)
                *status = DDD_STATUS_OK;
            return TRUE;
        }
        ddd_FreeRecordByKind(&paper, -1);
    }
    // Reached when every option was a readable paper without a match, or the setting has no
    // options.
    if (status)
        *status = DDD_STATUS_ABSENT;
    return FALSE;
}

void ddd_FreePaperOption(DddPaperQuery* paper)
{
    if (!paper)
        return;
    std::free(paper->name);
    // Cleared so that a second call on the same struct frees nothing twice.
    paper->name = nullptr;
}

WCHAR* ddd_GetModelName(DddContext* context, WORD* status)
{
    if (!context) {
        ddd_set_status(status, DDD_BAD);
        return nullptr;
    }
    DddHeaderRecord* header = nullptr;
    WORD code = ddd_ReadHeader(&context->primary, &header);
    ddd_set_status(status, code);
    if (code != DDD_OK)
        return nullptr;
    WCHAR* name = header->model_name.text;
    // Detached so that freeing the header leaves the name alive; it now belongs to the caller.
    header->model_name.text = nullptr;
    DddRecord* r = &header->head;
    ddd_FreeRecordByKind(&r, DDD_KIND_HEADER);
    return name;
}

WORD ddd_GetMeasureKind(DddContext* context)
{
    if (!context)
        return 0xFFFF;
    BYTE code = 0;
    if (ddd_ReadInfoItem(&context->primary, 5, 1, 0, &code) != DDD_OK || code == 0)
        return 0xFFFF;
    // A code of 0 was refused above, so 2 stays 2 and any other code, such as 3, becomes 1.
    return code == 2 ? 2 : 1;
}

// The int result keeps -1 for a failed read apart from the byte's own range of 0 to 255.
int ddd_GetExtraFieldsFlag(DddContext* context)
{
    BYTE flag = 0;
    if (!context || ddd_ReadInfoItem(&context->primary, 7, 1, 0, &flag) != DDD_OK)
        return -1;
    return flag;
}
