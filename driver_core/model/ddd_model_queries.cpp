// Model queries on the primary and base images: a setting's record, its options, values and default.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/model/setting_ids.h"

// Compares an option's value with a wanted value by the option's type.
static bool ddd_value_matches(const DddValue& option, const void* wanted)
{
    if (!option.data || !wanted)
        return false;
    switch (option.type) {
    case 1: case 4: case 5: case 10: {
        // The length is tested before the bytes are compared, so a shorter option never matches.
        // The wanted value must hold as many bytes as the type compares.
        if (option.length < 4)
            return false;
        return std::memcmp(option.data, wanted, 4) == 0;
    }
    case 2: case 3:
        return option.length >= 2 && std::memcmp(option.data, wanted, 2) == 0;
    case 8:
        return option.length >= 1 && *static_cast<const BYTE*>(option.data) == *static_cast<const BYTE*>(wanted);
    case 6: {
        auto* a = static_cast<const WCHAR*>(option.data);
        auto* b = static_cast<const WCHAR*>(wanted);
        size_t i = 0;
        // Stops at the first difference or at the end of the option's text. "A4" against "A4R"
        // stops at index 2, where zero and R differ.
        for (; a[i] && a[i] == b[i]; ++i) {
        }
        return a[i] == b[i];
    }
    case DDD_TYPE_FLOAT: {
        if (option.length < 4)
            return false;
        float x, y;
        // Copying the bytes avoids an unaligned float read. The comparison is exact, with no
        // tolerance.
        std::memcpy(&x, option.data, 4);
        std::memcpy(&y, wanted, 4);
        return !std::isnan(x) && !std::isnan(y) && x == y;
    }
    default:
        return false;
    }
}

// Success gives one of three things: a model name, the record itself, or, for a setting of kind 3
// or 4 with a value, the option holding that value. The caller owns whichever it gets.
WORD ddd_GetSettingValueRecord(int mode, DddImage* primary, DddImage* base, WORD func_id, const void* value,
                               WORD* kind, DddRecord** out, WCHAR** model_name)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    if (model_name)
        *model_name = nullptr;
    WORD record_kind = 0, id = 0;
    WORD wanted16 = value ? *static_cast<const WORD*>(value) : 0;
    ddd_KindOfFuncID(func_id, wanted16, &record_kind, &id);
    if (record_kind == DDD_KIND_HEADER) {
        // Only these two settings are answered from the header; they need model_name, and they
        // leave kind and out unset.
        if (func_id != FUNC_DM_DEVICE_NAME && func_id != FUNC_MODEL_NAME)
            return DDD_ABSENT;
        if (!model_name)
            return DDD_BAD;
        DddHeaderRecord* header = nullptr;
        WORD code = ddd_ReadHeader(primary, &header);
        if (code != DDD_OK)
            return code;
        *model_name = header->model_name.text;
        // Taking the text out of the header keeps the release below from freeing what the caller
        // now owns.
        header->model_name.text = nullptr;
        DddRecord* r = &header->head;
        ddd_FreeRecordByKind(&r, DDD_KIND_HEADER);
        return *model_name ? DDD_OK : DDD_NO_MEMORY;
    }
    if (kind)
        *kind = record_kind;
    // Other kinds are not searched for options, so the value matters here only for the choice of
    // record above.
    if (record_kind != 3 && record_kind != 4)
        return ddd_GetRecordById(mode, primary, base, record_kind, id, 0, out);
    if (!value)
        return ddd_GetRecordById(mode, primary, base, record_kind, id, 0, out);

    DddRecord* setting = nullptr;
    // The setting is read in full whatever the mode, because its item list is needed; the caller's
    // mode applies to the options.
    WORD code = ddd_GetRecordById(DDD_FULL, primary, base, record_kind, id, 0, &setting);
    if (code != DDD_OK)
        return code;
    auto* s = reinterpret_cast<DddSettingRecord*>(setting);
    WORD child_kind = record_kind == 3 ? 13 : 14;
    // This stays the answer when the list is empty or no option matches.
    code = DDD_ABSENT;
    for (WORD i = 0; i < s->items.count; ++i) {
        DddRecord* option = nullptr;
        WORD found = ddd_GetRecordByIndex(mode, primary, base, child_kind, static_cast<WORD>(s->items.items[i].a), &option);
        if (found != DDD_OK) {
            // An option that cannot be read is passed over and the search goes on; only a lack of
            // memory ends it.
            if (found == DDD_NO_MEMORY) {
                code = found;
                break;
            }
            continue;
        }
        // The first match wins, and its record goes to the caller. The break also skips the
        // release that the other options get.
        if (ddd_value_matches(reinterpret_cast<DddOptionRecord*>(option)->value, value)) {
            *out = option;
            if (kind)
                *kind = child_kind;
            code = DDD_OK;
            break;
        }
        ddd_FreeRecordByKind(&option, child_kind);
    }
    ddd_FreeRecordByKind(&setting, record_kind);
    return code;
}

// Positions count from 1. For kinds 5, 6 and 10 the position is the record's index in the file;
// for 3 and 4 it is a place in the setting's own option list.
WORD ddd_GetSettingItem(int mode, DddImage* primary, DddImage* base, WORD func_id, WORD position, WORD* kind,
                        DddRecord** out)
{
    if (!out || position == 0)
        return DDD_BAD;
    *out = nullptr;
    WORD record_kind = 0, id = 0;
    ddd_KindOfFuncID(func_id, 0, &record_kind, &id);
    if (record_kind == 5 || record_kind == 6 || record_kind == 10) {
        if (kind)
            *kind = record_kind;
        return ddd_GetRecordByIndex(mode, primary, base, record_kind, position, out);
    }
    if (record_kind != 3 && record_kind != 4)
        return DDD_ABSENT;
    DddRecord* setting = nullptr;
    WORD code = ddd_GetRecordById(DDD_FULL, primary, base, record_kind, id, 0, &setting);
    if (code != DDD_OK)
        return code;
    code = ddd_GetListChild(mode, 0, primary, base, setting, position, out, kind);
    ddd_FreeRecordByKind(&setting, record_kind);
    return code;
}

WORD ddd_GetValueText(DddImage* primary, DddImage* base, WORD func_id, const void* value, WCHAR** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    DddRecord* record = nullptr;
    WCHAR* model_name = nullptr;
    WORD code = ddd_GetSettingValueRecord(DDD_SHORT, primary, base, func_id, value, nullptr, &record, &model_name);
    if (code != DDD_OK)
        return code;
    // A header setting has no record, and its text is already the caller's, so it needs neither a
    // copy nor a release.
    if (model_name) {
        *out = model_name;
        return DDD_OK;
    }
    // The text belongs to the record, so it is copied before the record is freed.
    const WCHAR* name = ddd_GetRecordText(record);
    *out = ddd_CopyText(name);
    ddd_FreeRecordByKind(&record, -1);
    // Separates a record without a text from a copy that failed for lack of memory.
    if (!name)
        return DDD_ABSENT;
    return *out ? DDD_OK : DDD_NO_MEMORY;
}

// The default option's typed value, read from the file bytes without building records.
static WORD ddd_read_default(DddImage* primary, DddImage* base, WORD kind, WORD id, DddValue* out)
{
    DddImage* image = nullptr;
    WORD source = 0;
    WORD code = ddd_LocateRecord(primary, base, kind, 0, id, true, &image, &source);
    if (code != DDD_OK)
        return code;
    WORD name_length = 0, default_position = 0, count = 0;
    // Each step moves the cursor, so the order must follow the record's layout: the name and one
    // byte more, the default position, 6 bytes passed over, then the option count. The 2-byte
    // option ids come next.
    if (ddd_Skip(image, 6) != DDD_OK || ddd_ReadU16(image, &name_length) != DDD_OK ||
        ddd_Skip(image, name_length + 1u) != DDD_OK || ddd_ReadU16(image, &default_position) != DDD_OK ||
        ddd_Skip(image, 2 + 4) != DDD_OK || ddd_ReadU16(image, &count) != DDD_OK)
        return DDD_BAD;
    // Position 0 names no default option: the setting has no default here, as for a setting
    // the model does not know, so the default builder leaves it at 0 and goes on. A position
    // past the list is malformed data.
    if (default_position == 0)
        return DDD_ABSENT;
    if (default_position > count)
        return DDD_BAD;
    WORD option_id = 0;
    // Position 3 skips 4 bytes and reads the third id.
    if (ddd_Skip(image, 2u * (default_position - 1)) != DDD_OK || ddd_ReadU16(image, &option_id) != DDD_OK)
        return DDD_BAD;
    // The image is set anew here, since the option may lie in the other image than its setting.
    code = ddd_LocateRecord(primary, base, kind == 3 ? 13 : 14, 0, option_id, true, &image, &source);
    if (code != DDD_OK)
        return code;
    DWORD list_length = 0;
    // Two blocks, each led by its length in bytes, lie between the name and the value; both are
    // stepped over unread.
    if (ddd_Skip(image, 6) != DDD_OK || ddd_ReadU16(image, &name_length) != DDD_OK ||
        ddd_Skip(image, name_length + 2u + 2u + 2u) != DDD_OK || ddd_ReadU32(image, &list_length) != DDD_OK ||
        ddd_Skip(image, list_length) != DDD_OK || ddd_ReadU32(image, &list_length) != DDD_OK ||
        ddd_Skip(image, list_length) != DDD_OK)
        return DDD_BAD;
    code = ddd_ReadTypedValue(image, out);
    if (code != DDD_OK)
        return code;
    // The value may already be filled when this fails, so the caller frees it on failure too.
    if (out->length == 0)
        return DDD_BAD;
    return DDD_OK;
}

// The locale rules that replace a model default by the user's region or language.
static void ddd_apply_locale_rules(DddImage* primary, WORD func_id, BYTE* value, DWORD length)
{
    const DddLocaleServices* locale = ddd_GetLocaleServices();
    if (func_id == FUNC_DM_PAPER_SIZE || func_id == FUNC_FINISHING_PAPER || func_id == FUNC_MARGIN_PAPER ||
        func_id == FUNC_WIZARD_PAPER) {
        DWORD flags = 0;
        // All three must hold: room for two bytes, the model's flag bit 0x400000 in item 26, and a
        // user in a letter region. Otherwise the model's default stays.
        if (length >= 2 && ddd_ReadInfoItem(primary, 26, 4, 0, &flags) == DDD_OK && (flags & 0x400000) &&
            locale->is_letter_region(1) == 1) {
            // Three of the settings use 1, the DMPAPER_LETTER of Windows, while the finishing
            // paper setting uses 3.
            WORD letter = func_id == FUNC_FINISHING_PAPER ? 3 : 1;
            std::memcpy(value, &letter, 2);
        }
    } else if (func_id == FUNC_PAPER_SERIES) {
        if (ddd_ImageHasModelFlag(primary, 0xFFFF0000u + 32)) {
            BYTE country_class = locale->country_class(ddd_ImageHasModelFlag(primary, 0xFFFF0000u + 39));
            // 254 says the locale could not be read, so the model's default is kept.
            if (country_class != 254)
                value[0] = country_class;
        }
    } else if (func_id == FUNC_PAPER_8K16K) {
        if (ddd_ImageHasModelFlag(primary, 0xFFFF0000u + 33)) {
            BYTE country_flag = locale->country_flag();
            if (country_flag != 254)
                value[0] = country_flag;
        }
    } else if (func_id == FUNC_PAPER_SIZE_UNITS) {
        DWORD language = 0;
        // 0x411 is the Windows language id for Japanese. That language, or one that cannot be
        // read, keeps the model's default; others set the first byte to 1.
        if (locale->ui_language(&language) && language != 0x411)
            value[0] = 1;
    }
}

// Gives a new buffer that the caller frees with std::free, holding the model's default after the
// locale rules.
WORD ddd_GetSettingDefault(DddImage* primary, DddImage* base, WORD func_id, void** value, WORD* value_type,
                           DWORD* value_length)
{
    if (!value || !value_type)
        return DDD_BAD;
    *value = nullptr;
    *value_type = 0;
    if (value_length)
        *value_length = 0;
    WORD kind = 0, id = 0;
    ddd_KindOfFuncID(func_id, 0, &kind, &id);
    // Only kinds 3 and 4 carry a default. Another kind is an error, while id 0 means the setting
    // is absent.
    if (kind != 3 && kind != 4)
        return DDD_BAD;
    if (id == 0)
        return DDD_ABSENT;
    DddValue stored{};
    WORD code = ddd_read_default(primary, base, kind, id, &stored);
    if (code != DDD_OK) {
        ddd_FreeValue(&stored);
        return code;
    }
    // Room for at least a 32-bit number, so that the rules may write their bytes.
    DWORD room = stored.length < 4 ? 4 : stored.length;
    // Zero filling makes a one-byte default of 5 read as 5 when the caller takes 32 bits.
    auto* copy = static_cast<BYTE*>(std::calloc(1, room));
    if (!copy) {
        ddd_FreeValue(&stored);
        return DDD_NO_MEMORY;
    }
    std::memcpy(copy, stored.data, stored.length);
    // The rules get the stored length, not the room, so a one-byte paper default is not
    // overwritten with a two-byte number. The length reported to the caller is the stored one too.
    ddd_apply_locale_rules(primary, func_id, copy, stored.length);
    *value = copy;
    *value_type = stored.type;
    if (value_length)
        *value_length = stored.length;
    ddd_FreeValue(&stored);
    return DDD_OK;
}

void ddd_FreeValueRecord(DddValueRecord* record)
{
    DddRecord* head = record ? &record->head : nullptr;
    ddd_FreeRecordByKind(&head, DDD_KIND_VALUE_RECORD);
}

// Position 0 asks for the setting itself, and 1 or more for one of its items. The result is freed
// with ddd_FreeValueRecord.
WORD ddd_GetSettingValue(DddImage* primary, DddImage* base, WORD func_id, WORD position, DddValueRecord** out,
                         WORD* kind)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    DddRecord* record = nullptr;
    WORD record_kind = 0;
    WORD code = position == 0
                    ? ddd_GetSettingValueRecord(DDD_FULL, primary, base, func_id, nullptr, &record_kind, &record, nullptr)
                    : ddd_GetSettingItem(DDD_FULL, primary, base, func_id, position, &record_kind, &record);
    if (code != DDD_OK)
        return code;
    auto* value_record = static_cast<DddValueRecord*>(std::calloc(1, sizeof(DddValueRecord)));
    if (!value_record) {
        ddd_FreeRecordByKind(&record, -1);
        return DDD_NO_MEMORY;
    }
    // The head is copied whole and then given its own kind, so that later freeing treats it as a
    // value record and not as the source's kind.
    value_record->head = *record;
    value_record->head.kind = DDD_KIND_VALUE_RECORD;
    code = ddd_ExtractValue(record, &value_record->name, &value_record->value, &value_record->value_type,
                            &value_record->value_length);
    // Only settings and their options are asked for an icon. A missing one is normal and leaves
    // the blob null; other icon errors fail the call.
    if (code == DDD_OK && (record->kind == 3 || record->kind == 4 || record->kind == 13 || record->kind == 14)) {
        WORD icon = ddd_GetIconBlob(primary, base, record, &value_record->blob);
        if (icon != DDD_OK && icon != DDD_ABSENT)
            code = icon;
    }
    // Freed before the result is tested, so success and failure both release it; its kind has been
    // read by then.
    ddd_FreeRecordByKind(&record, -1);
    if (code != DDD_OK) {
        ddd_FreeValueRecord(value_record);
        return code;
    }
    if (kind)
        *kind = record_kind;
    *out = value_record;
    return DDD_OK;
}

// A lighter way to one item than ddd_GetSettingValue: it reads the record in short form, takes no
// icon and builds no value record. Position 0 is refused, since the setting itself is not an item.
WORD ddd_GetSettingItemValue(DddImage* primary, DddImage* base, WORD func_id, WORD position, WCHAR** name,
                             void** value, WORD* value_type)
{
    if (!name || !value || !value_type || position == 0)
        return DDD_BAD;
    *name = nullptr;
    *value = nullptr;
    DddRecord* record = nullptr;
    WORD code = ddd_GetSettingItem(DDD_SHORT, primary, base, func_id, position, nullptr, &record);
    if (code != DDD_OK)
        return code;
    code = ddd_ExtractValue(record, name, value, value_type, nullptr);
    ddd_FreeRecordByKind(&record, -1);
    return code;
}
