// Handler routines of the settings with their own default, check or list, and the fixed-value records.
#include "driver_core/settings/dm_handlers.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/devmode.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {

// Supplies defaults, validity checks and choice lists for settings that need code for them.
// dm_HandlerOf maps a FuncID to a record holding either a fixed value or a routine. A routine gets
// an operation code that decides what args points to: default, check, list header or list item
// arguments. It returns nonzero for done or valid, and 0 for invalid, failed or an operation it
// does not answer. Texts and fonts come back as new heap blocks whose address is stored in the
// output cell.
const FixedValue kFormatValue{1, VALUE_UINT16, -1, kCurrentFormat, nullptr};
const FixedValue kSettingsSizeValue{1, VALUE_UINT16, -1, static_cast<WORD>(kSettingsBlockSize), nullptr};
const FixedValue kZeroByteValue{1, VALUE_BYTE, -1, 0, nullptr};

WCHAR* copy_text(const WCHAR* text);

template <typename T>
T current(void* args)
{
    // The bytes are copied out, so value need not be aligned for T. T must have the width of the
    // item's stored type, since sizeof T bytes are read.
    T v{};
    std::memcpy(&v, static_cast<HandlerCheckArgs*>(args)->value, sizeof v);
    return v;
}

int give_number(void* args, WORD type, DWORD number)
{
    auto* a = static_cast<HandlerDefaultArgs*>(args);
    *a->out_type = type;
    *a->out_value = number;
    *a->out_length = ValueTypeSize(nullptr, type, -1);
    return 1;
}

// A new text of field_bytes bytes holding at most field_bytes / 2 - 1 characters of text.
int give_text(void* args, const WCHAR* text, LONG field_bytes)
{
    auto* a = static_cast<HandlerDefaultArgs*>(args);
    // The zero fill turns a null text into an empty one and leaves no stray bytes behind a short
    // text, which matters because the length reported is the whole field and not the text.
    auto* copy = static_cast<WCHAR*>(std::calloc(static_cast<size_t>(field_bytes) / 2, sizeof(WCHAR)));
    if (!copy)
        return 0;
    // The count includes the terminator: a 64-byte field gives 32, so at most 31 characters are
    // kept and a longer text is cut.
    if (text)
        lstrcpynW(copy, text, field_bytes / 2);
    *a->out_type = VALUE_WTEXT;
    *a->out_value = reinterpret_cast<ULONG_PTR>(copy);
    *a->out_length = field_bytes;
    return 1;
}

bool is_check(WORD operation)
{
    return operation == HANDLER_VALIDATE || operation == HANDLER_CHECK_FIELD;
}

int device_name(DddContext*, WORD operation, WORD, void* args)
{
    if (operation != HANDLER_DEFAULT)
        return 0;
    return give_text(args, static_cast<HandlerDefaultArgs*>(args)->device_name, 64);
}

int spec_version(DddContext*, WORD operation, WORD, void* args)
{
    if (operation == HANDLER_DEFAULT)
        return give_number(args, VALUE_UINT16, DM_SPECVERSION);
    if (operation == HANDLER_VALIDATE)
        return current<WORD>(args) == DM_SPECVERSION;
    return 0;
}

int private_version(DddContext*, WORD operation, WORD, void* args)
{
    if (operation == HANDLER_DEFAULT)
        return give_number(args, VALUE_UINT16, kCurrentVersion);
    if (operation == HANDLER_VALIDATE)
        return current<WORD>(args) == kCurrentVersion;
    return 0;
}

int devmode_size(DddContext*, WORD operation, WORD, void* args)
{
    if (operation == HANDLER_DEFAULT)
        return give_number(args, VALUE_UINT16, 220);
    if (operation == HANDLER_VALIDATE) {
        WORD v = current<WORD>(args);
        // The three sizes accepted are the default 220, the shorter 212, and 1576, which is the
        // public part plus the 1356 extra bytes that driver_extra gives as its default.
        return v == 220 || v == 212 || v == 1576;
    }
    return 0;
}

int driver_extra(DddContext*, WORD operation, WORD, void* args)
{
    if (operation == HANDLER_DEFAULT)
        return give_number(args, VALUE_UINT16, 1576 - 220);
    if (operation == HANDLER_VALIDATE) {
        WORD v = current<WORD>(args);
        return v == 1356 || v == 5356;
    }
    return 0;
}

int dm_fields(DddContext* context, WORD operation, WORD, void* args)
{
    DWORD bits = 0;
    // Mode 0xFFFF meets any nonzero flags, so the default takes in every row that the system and
    // the extended test let through.
    if (operation != HANDLER_DEFAULT || !GetSupportedDmFields(context, &bits, 0xFFFF))
        return 0;
    return give_number(args, VALUE_UINT32, bits);
}

int orientation(DddContext*, WORD operation, WORD, void* args)
{
    if (!is_check(operation))
        return 0;
    SHORT v = current<SHORT>(args);
    return v == 1 || v == 2;
}

int paper_size(DddContext* context, WORD operation, WORD func_id, void* args)
{
    if (!context)
        return 0;
    // The header and the items must draw on the same source: with context->forms set both use the
    // form database, otherwise both use the model's setting record.
    if (operation == HANDLER_LIST_HEADER) {
        auto* a = static_cast<HandlerListArgs*>(args);
        WORD type = 0, count = 0, status = 0;
        const WCHAR* name = nullptr;
        DddRecord* record = nullptr;
        if (!ddd_GetSettingRecord(context, func_id, &type, &count, &name, &record, &status))
            return 0;
        a->list->kind = LIST_TEXTS;
        a->list->value_type = type;
        a->list->count = count;
        WORD forms = 0;
        if (context->forms) {
            // The form database lists the model's forms and the user's forms instead.
            if (dme_GetFormCount(context, &forms, 3) != 1) {
                // The record was already fetched, so this early exit has to free it as the normal
                // end does.
                ddd_FreeRecord(record);
                return 0;
            }
            a->list->value_type = VALUE_INT16;
            a->list->count = forms;
        }
        // The list owns its name. The old one is freed and the pointer cleared before copying, so
        // a missing name or a failed allocation leaves null and not a freed pointer.
        std::free(a->list->name);
        a->list->name = nullptr;
        if (name) {
            int n = lstrlenW(name) + 1;
            a->list->name = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * static_cast<size_t>(n)));
            if (a->list->name)
                std::memcpy(a->list->name, name, sizeof(WCHAR) * static_cast<size_t>(n));
        }
        ddd_FreeRecord(record);
        return 1;
    }
    if (operation == HANDLER_LIST_ITEM && context->forms) {
        auto* a = static_cast<HandlerItemArgs*>(args);
        WCHAR form[64] = {};
        WORD paper = 0;
        // Form indexes start at 0 and are narrowed to WORD, so a negative index is refused before
        // the cast could turn it into a large one.
        if (a->index < 0 || dme_GetFormByIndex(context, static_cast<WORD>(a->index), DME_FORM_NAME, form) != 1 ||
            dme_GetFormByIndex(context, static_cast<WORD>(a->index), DME_FORM_PAPER, &paper) != 1)
            return 0;
        form[63] = 0;
        // The form text lives in a local buffer, so the caller gets a heap copy.
        WCHAR* name = copy_text(form);
        if (!name)
            return 0;
        *a->out_name = name;
        *a->out_value = paper;
        *a->out_type = VALUE_INT16;
        return 1;
    }
    if (operation == HANDLER_LIST_ITEM) {
        auto* a = static_cast<HandlerItemArgs*>(args);
        WCHAR* name = nullptr;
        void* value = nullptr;
        WORD type = 0;
        // The model's items are numbered from 1 and the list from 0: list index 0 asks for item 1.
        if (ddd_GetSettingItemValue(&context->primary, &context->base, func_id, static_cast<WORD>(a->index + 1),
                                    &name, &value, &type) != DDD_OK)
            return 0;
        // The cell starts at 0 because the copy fills just the width of the type; a 2-byte value
        // leaves the upper bytes 0.
        ULONG_PTR cell = 0;
        if (value)
            std::memcpy(&cell, value, static_cast<size_t>(ValueTypeSize(nullptr, type, -1)));
        // The value's bytes are now in the cell, so its block is freed here, while the name block
        // goes on to the caller.
        std::free(value);
        *a->out_name = name;
        *a->out_value = cell;
        *a->out_type = type;
        return 1;
    }
    return 0;
}

int paper_dimension(DddContext* context, WORD operation, WORD func_id, void* args)
{
    DddPair size{};
    WORD status = 0;
    // The sizes are looked up under the paper size setting even though func_id names the length or
    // the width; func_id just picks which half of the pair is returned.
    if (operation != HANDLER_DEFAULT || !ddd_GetDefaultPaperSizes(context, FUNC_DM_PAPER_SIZE, &size, &status))
        return 0;
    return give_number(args, VALUE_INT16,
                       static_cast<WORD>(func_id == FUNC_DM_PAPER_LENGTH ? size.height : size.width));
}

int scale(DddContext*, WORD operation, WORD, void* args)
{
    return is_check(operation) && current<SHORT>(args) > 0;
}

int copies(DddContext* context, WORD operation, WORD, void* args)
{
    switch (operation) {
    case HANDLER_DEFAULT: return give_number(args, VALUE_INT16, 1);
    case HANDLER_VALIDATE: {
        SHORT v = current<SHORT>(args);
        return v != 0 && v <= static_cast<SHORT>(ddd_GetCopyLimit(context));
    }
    case HANDLER_CHECK_FIELD: return current<SHORT>(args) > 0;
    // The list is a range described by three numbers. With a copy limit of 99, items 0, 1 and 2
    // give 1, 99 and 1.
    case HANDLER_LIST_HEADER: {
        auto* a = static_cast<HandlerListArgs*>(args);
        a->list->kind = LIST_RANGE3;
        a->list->value_type = VALUE_INT16;
        a->list->count = 3;
        return 1;
    }
    case HANDLER_LIST_ITEM: {
        auto* a = static_cast<HandlerItemArgs*>(args);
        if (a->index < 0 || a->index > 2)
            return 0;
        *a->out_value = a->index == 1 ? ddd_GetCopyLimit(context) : 1;
        *a->out_type = VALUE_INT16;
        return 1;
    }
    default: return 0;
    }
}

// The form database with item 5201 and the model's option n lets every value through.
bool form_database_admits(DddContext* context, void* args, WORD option)
{
    auto* a = static_cast<HandlerCheckArgs*>(args);
    ULONG_PTR policy = 0;
    WORD type = 0;
    LONG length = 0;
    // The policy item is read from the settings block alone, with a null DEVMODE, so without a
    // block the answer is false. An unreadable or zero item also gives false, and the caller falls
    // back to its ordinary check.
    if (!dm_FormDatabaseOn(context) || !a->settings_block ||
        dm_GetValue(FUNC_FORM_DATABASE, nullptr, a->settings_block, &type, &length, &policy) != ITEM_DONE ||
        policy == 0)
        return false;
    return dm_GetModelOption(context, option) == 1;
}

int default_source(DddContext* context, WORD operation, WORD func_id, void* args)
{
    if (!is_check(operation))
        return 0;
    // This comes before both checks, so that an admitted source need not be in the model or even
    // be positive.
    if (form_database_admits(context, args, 3))
        return 1;
    // Validation looks the value up in the model; the field check made on a single input just
    // wants a positive number.
    if (operation == HANDLER_VALIDATE)
        return ddd_IsValueInModel(context, func_id, static_cast<HandlerCheckArgs*>(args)->value);
    return current<SHORT>(args) > 0;
}

int duplex(DddContext*, WORD operation, WORD, void* args)
{
    if (operation != HANDLER_CHECK_FIELD)
        return 0;
    SHORT v = current<SHORT>(args);
    // These are the three DMDUP values: simplex, vertical and horizontal.
    return v >= 1 && v <= 3;
}

int tt_option(DddContext*, WORD operation, WORD, void* args)
{
    if (!is_check(operation))
        return 0;
    SHORT v = current<SHORT>(args);
    return v >= 1 && v <= 4;
}

int collate(DddContext* context, WORD operation, WORD, void* args)
{
    if (!is_check(operation))
        return 0;
    // Option 1 is the merge value of "collate"; when it admits the value, the 0 or 1 test below is
    // skipped.
    if (form_database_admits(context, args, 1))
        return 1;
    SHORT v = current<SHORT>(args);
    return v == 0 || v == 1;
}

int form_name(DddContext* context, WORD operation, WORD, void* args)
{
    WORD status = 0;
    if (operation != HANDLER_DEFAULT)
        return 0;
    // The default form name is the name of the default paper size, so the two settings start out
    // in agreement.
    WCHAR* name = ddd_GetValueName(context, FUNC_DM_PAPER_SIZE, &status);
    if (!name)
        return 0;
    int done = give_text(args, name, 64);
    // give_text made its own copy, so the fetched name is freed whether or not that succeeded.
    std::free(name);
    return done;
}

int icm(DddContext*, WORD operation, WORD func_id, void* args)
{
    // The method defaults to 1. The intent has no default here and reports 0.
    if (operation == HANDLER_DEFAULT)
        return func_id == FUNC_DM_ICM_METHOD ? give_number(args, VALUE_UINT32, 1) : 0;
    if (!is_check(operation))
        return 0;
    WORD system = dm_GetSystemVersionCode();
    // Systems 257 and 513 accept any value. These are also the two systems on which
    // GetSupportedDmFields never reports the ICM bits.
    if (system == 257 || system == 513)
        return 1;
    DWORD v = current<DWORD>(args);
    return v >= 1 && v <= 4;
}

int always_valid(DddContext*, WORD operation, WORD, void*)
{
    return is_check(operation);
}

int model_name(DddContext* context, WORD operation, WORD, void* args)
{
    WORD status = 0;
    if (operation != HANDLER_DEFAULT && operation != HANDLER_VALIDATE)
        return 0;
    WCHAR* name = ddd_GetModelName(context, &status);
    if (!name)
        return 0;
    int result;
    if (operation == HANDLER_DEFAULT) {
        result = give_text(args, name, 64);
    } else {
        // For a text item the checked value is a cell that holds a pointer, so the pointer is
        // loaded before comparing. A null text counts as invalid.
        const WCHAR* text = nullptr;
        std::memcpy(&text, static_cast<HandlerCheckArgs*>(args)->value, sizeof text);
        result = text && lstrcmpW(text, name) == 0;
    }
    std::free(name);
    return result;
}

WCHAR* copy_text(const WCHAR* text)
{
    // A null text becomes an empty string, so a null result can only mean that the allocation
    // failed.
    int n = text ? lstrlenW(text) + 1 : 1;
    auto* copy = static_cast<WCHAR*>(std::calloc(static_cast<size_t>(n), sizeof(WCHAR)));
    if (copy && text)
        std::memcpy(copy, text, sizeof(WCHAR) * static_cast<size_t>(n));
    return copy;
}

// The lists of names that the caller fetched; with_none puts a first "none" entry (text 426).
int name_list(WORD operation, void* args, LONG field_bytes, bool with_none)
{
    if (operation == HANDLER_DEFAULT)
        return give_text(args, nullptr, field_bytes);
    if (operation == HANDLER_LIST_HEADER) {
        auto* a = static_cast<HandlerListArgs*>(args);
        auto* names = static_cast<const NameListData*>(a->caller_data);
        int count = names ? names->count : 0;
        // An empty list is refused, unless the "none" entry gives it one line of its own. Missing
        // caller data counts as no names.
        if (!with_none && count == 0)
            return 0;
        a->list->kind = LIST_TEXTS;
        a->list->value_type = VALUE_WTEXT;
        // Three names with a "none" entry give a count of 4; the item branch below must shift its
        // index in the same way.
        a->list->count = count + (with_none ? 1 : 0);
        return 1;
    }
    if (operation == HANDLER_LIST_ITEM) {
        auto* a = static_cast<HandlerItemArgs*>(args);
        auto* names = static_cast<const NameListData*>(a->caller_data);
        // With a "none" entry, list index 0 becomes -1 and stands for "none", and list index 1
        // becomes 0, the first name. Without it the two indexes are the same.
        int index = a->index - (with_none ? 1 : 0);
        WCHAR text[256] = {};  // per call, so that two sheets never share it
        if (index < 0) {
            // A negative index from the caller also lands here; only a true list index 0 may
            // become the "none" entry.
            if (!with_none || a->index != 0)
                return 0;
            LoadStringW(a->resources, 426, text, 256);
        } else {
            if (!names || index >= names->count || !names->names[index])
                return 0;
            // Names longer than 255 characters are cut to fit the buffer with its terminator.
            lstrcpynW(text, names->names[index], 256);
        }
        // The entry's label and its value are the same text, but each gets its own block so that
        // the two outputs never share one.
        WCHAR* name = copy_text(text);
        WCHAR* value = copy_text(text);
        if (!name || !value) {
            // Either copy may have failed. Freeing a null pointer does nothing, so both can be
            // freed without asking which one it was.
            std::free(name);
            std::free(value);
            return 0;
        }
        *a->out_name = name;
        *a->out_value = reinterpret_cast<ULONG_PTR>(value);
        *a->out_type = VALUE_WTEXT;
        return 1;
    }
    return 0;
}

int stamp_text(DddContext*, WORD operation, WORD, void* args)
{
    // 66 bytes leave room for 32 characters and the terminator, one more character than the 64
    // bytes of text_list.
    return name_list(operation, args, 66, true);
}

int text_list(DddContext*, WORD operation, WORD, void* args)
{
    return name_list(operation, args, 64, false);
}

int stamp_font(DddContext*, WORD operation, WORD, void* args)
{
    if (operation != HANDLER_DEFAULT)
        return 0;
    auto* a = static_cast<HandlerDefaultArgs*>(args);
    // 92 bytes is the size of a wide LOGFONT: 28 bytes of numbers and flags, then 32 characters of
    // face name.
    auto* font = static_cast<BYTE*>(std::calloc(1, 92));
    if (!font || !dm_GetStampFont(font)) {
        // This also covers a failed allocation, where font is null.
        std::free(font);
        return 0;
    }
    *a->out_type = VALUE_LOGFONT;
    *a->out_value = reinterpret_cast<ULONG_PTR>(font);
    *a->out_length = 92;
    return 1;
}

int stamp_face(DddContext* context, WORD operation, WORD func_id, void* args)
{
    // Just the default differs from a plain text list: it is the face name of the stamp font. The
    // list itself comes from the names the caller fetched.
    if (operation != HANDLER_DEFAULT)
        return text_list(context, operation, func_id, args);
    BYTE font[92] = {};
    if (!dm_GetStampFont(font))
        return 0;
    WCHAR face[32] = {};
    std::memcpy(face, font + 28, sizeof face);  // lfFaceName
    // The face name may fill all 32 places, so the last one is forced to 0 before the text is
    // measured or copied.
    face[31] = 0;
    return give_text(args, face, 64);
}

int custom_slot_size(DddContext* context, WORD operation, WORD func_id, void* args)
{
    if (operation != HANDLER_DEFAULT || !context)
        return 0;
    // The default size of every custom slot is that of paper 9, not that of the model's default
    // paper.
    WORD paper = 9;
    DddPair size{};
    WORD status = 0;
    if (!ddd_GetPaperSizes(context, FUNC_DM_PAPER_SIZE, &paper, &size, nullptr, &status))
        return 0;
    // This test relies on the width ids lying below the length ids. dm_HandlerOf sends the whole
    // span from the first width to the last length here.
    return give_number(args, VALUE_UINT16,
                       static_cast<WORD>(func_id < FUNC_SLOT_LENGTH_FIRST ? size.width : size.height));
}

int custom_slot_name(DddContext*, WORD operation, WORD func_id, void* args)
{
    if (operation != HANDLER_DEFAULT)
        return 0;
    WCHAR name[40] = {};
    // The slot number starts at 0: the first name id minus itself.
    if (!dm_CustomPaperName(func_id - FUNC_SLOT_NAME_FIRST, name, 40))
        return 0;
    // The field is 30 bytes, so at most 14 characters of the 40-place buffer are kept.
    return give_text(args, name, 30);
}

constexpr WORD kAll = HANDLER_ALL;

const SettingHandler kDeviceName{nullptr, device_name, kAll};
const SettingHandler kSpecVersionHandler{nullptr, spec_version, kAll};
const SettingHandler kPrivateVersionHandler{nullptr, private_version, kAll};
const SettingHandler kSizeHandler{nullptr, devmode_size, kAll};
const SettingHandler kExtraHandler{nullptr, driver_extra, kAll};
const SettingHandler kFieldsHandler{nullptr, dm_fields, kAll};
// The last number of a record goes with what its routine answers: 0x12 stands beside routines that
// answer the two checks, 0x0C beside the one that gives lists, and 0x10 beside the one that
// answers the field check alone. Keep the number and the routine in step when changing either.
const SettingHandler kOrientationHandler{nullptr, orientation, 0x12};
const SettingHandler kPaperSizeHandler{nullptr, paper_size, 0x0C};
const SettingHandler kPaperDimensionHandler{nullptr, paper_dimension, kAll};
const SettingHandler kScaleHandler{nullptr, scale, 0x12};
const SettingHandler kCopiesHandler{nullptr, copies, kAll};
const SettingHandler kDefaultSourceHandler{nullptr, default_source, 0x12};
const SettingHandler kColorHandler{nullptr, ColorHandler, kAll};
const SettingHandler kDuplexHandler{nullptr, duplex, 0x10};
const SettingHandler kTTOptionHandler{nullptr, tt_option, 0x12};
const SettingHandler kCollateHandler{nullptr, collate, 0x12};
const SettingHandler kFormNameHandler{nullptr, form_name, kAll};
const SettingHandler kIcmMethodHandler{nullptr, icm, kAll};
const SettingHandler kIcmIntentHandler{nullptr, icm, 0x12};
const SettingHandler kModelChecked{nullptr, always_valid, 0};
const SettingHandler kModelNameHandler{nullptr, model_name, kAll};
const SettingHandler kStampTextHandler{nullptr, stamp_text, kAll};
const SettingHandler kTextListHandler{nullptr, text_list, kAll};
const SettingHandler kStampFontHandler{nullptr, stamp_font, kAll};
const SettingHandler kStampFaceHandler{nullptr, stamp_face, kAll};
const SettingHandler kCustomSizeHandler{nullptr, custom_slot_size, kAll};
const SettingHandler kCustomNameHandler{nullptr, custom_slot_name, kAll};

}  // namespace

const SettingHandler kFixedFormatHandler{&kFormatValue, nullptr, 1};
const SettingHandler kFixedSettingsSizeHandler{&kSettingsSizeValue, nullptr, 1};
const SettingHandler kFixedZeroByteHandler{&kZeroByteValue, nullptr, 1};

const SettingHandler* dm_HandlerOf(WORD func_id)
{
    // The slot ids form ranges, so they are tested before the switch, which handles single ids.
    if (func_id >= FUNC_SLOT_WIDTH_FIRST && func_id <= FUNC_SLOT_LENGTH_LAST)
        return &kCustomSizeHandler;
    if (func_id >= FUNC_SLOT_NAME_FIRST && func_id <= FUNC_SLOT_NAME_LAST)
        return &kCustomNameHandler;
    // Ids that share a record must have the same stored type, because the record's value or
    // routine writes a fixed type. An id without a record gives null, which callers have to
    // expect.
    switch (func_id) {
    case FUNC_DM_DEVICE_NAME: return &kDeviceName;
    case FUNC_DM_SPEC_VERSION: return &kSpecVersionHandler;
    case FUNC_DM_DRIVER_VERSION:
    case FUNC_PRIVATE_FORMAT:
    case FUNC_EXTENSION_FORMAT:
    case FUNC_BLOCK_FORMAT: return &kFixedFormatHandler;
    case FUNC_DM_SIZE: return &kSizeHandler;
    case FUNC_DM_DRIVER_EXTRA: return &kExtraHandler;
    case FUNC_DM_FIELDS: return &kFieldsHandler;
    case FUNC_DM_ORIENTATION: return &kOrientationHandler;
    case FUNC_DM_PAPER_SIZE: return &kPaperSizeHandler;
    case FUNC_DM_PAPER_LENGTH:
    case FUNC_DM_PAPER_WIDTH: return &kPaperDimensionHandler;
    case FUNC_DM_SCALE: return &kScaleHandler;
    case FUNC_DM_COPIES: return &kCopiesHandler;
    case FUNC_DM_DEFAULT_SOURCE: return &kDefaultSourceHandler;
    case FUNC_DM_COLOR: return &kColorHandler;
    case FUNC_DM_DUPLEX: return &kDuplexHandler;
    case FUNC_DM_TT_OPTION: return &kTTOptionHandler;
    case FUNC_DM_COLLATE: return &kCollateHandler;
    case FUNC_DM_FORM_NAME: return &kFormNameHandler;
    case FUNC_DM_ICM_METHOD: return &kIcmMethodHandler;
    case FUNC_DM_ICM_INTENT: return &kIcmIntentHandler;
    case FUNC_DM_MEDIA_TYPE:
    case FUNC_DM_DITHER_TYPE: return &kModelChecked;
    case FUNC_PRIVATE_VERSION:
    case FUNC_BLOCK_VERSION: return &kPrivateVersionHandler;
    case FUNC_MODEL_NAME: return &kModelNameHandler;
    case FUNC_STAMP_LIST: return &kStampTextHandler;
    case 305: return &kTextListHandler;
    case 357: return &kStampFontHandler;
    case 358: return &kStampFaceHandler;
    case 439: case 463: return &kFixedZeroByteHandler;
    case FUNC_BLOCK_SIZE: return &kFixedSettingsSizeHandler;
    default: return nullptr;
    }
}

namespace {

// A setting's default as a number; a setting the model does not know counts as 0.
bool model_default_number(DddContext* context, WORD func_id, LONG* out)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // Result 1 brings a value. Result 2 is also accepted and leaves the number at 0; anything else
    // is a failure.
    int got = GetSettingDefault(context, func_id, &type, &length, &value);
    *out = got == 1 ? ValueAsLong(&value, type) : 0;
    // The number is taken out before this call, because the default may own a block that is
    // released here.
    if (got == 1)
        FreeSettingDefault(func_id, value, type);
    return got == 1 || got == 2;
}

}  // namespace

SHORT ColorFromModeItems(LONG color_mode, LONG grey_as_monochrome)
{
    // Color is 1, monochrome, just when both items are 1. For example, mode 1 with the grey item 0
    // gives 2, color.
    return color_mode == 1 && grey_as_monochrome == 1 ? 1 : 2;
}

int ColorHandler(DddContext* context, WORD operation, WORD, void* args)
{
    if (operation == HANDLER_DEFAULT) {
        LONG mode = 0, mono = 0;
        // The default is not stored anywhere for this setting; it is derived from the defaults of
        // two other items, so changing either of them changes it too.
        if (!model_default_number(context, FUNC_COLOR_MODE, &mode) ||
            !model_default_number(context, FUNC_GREY_AS_MONOCHROME, &mono))
            return 0;
        return give_number(args, VALUE_INT16, static_cast<WORD>(ColorFromModeItems(mode, mono)));
    }
    if (!is_check(operation))
        return 0;
    SHORT v = current<SHORT>(args);
    return v == 1 || v == 2;
}

LONG dm_GetModelOption(const DddContext* context, WORD option)
{
    // Option n is item n of the DME section: the merge value of "collate", "resolution",
    // "bin" and "media" (1 to 4), the mode of "color" (5).
    if (!context || !context->dme)
        return 0;
    SHORT value = 0;
    // Option 5 reads the item's mode and the others read its merge value. A failed lookup gives 0,
    // so callers cannot tell it from a stored 0 and treat both as switched off.
    int found = option == 5 ? dme_GetItemMode(context->dme, 5, &value) : dme_GetMerge(context->dme, option, &value);
    return found == 1 ? value : 0;
}

bool dm_FormDatabaseOn(const DddContext* context)
{
    return context && context->dme && dme_GetFormDbValue(context->dme);
}
