// The text of one setting node: "<mark><name> : <value>", the value shown as the setting's
// option list shows it, and the settings that read otherwise.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/pages/favorites/tree/settings_tree.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

using namespace settings_tree_detail;

namespace {

// Builds the text of one tree node from a setting held in the favourite's devmode, and reports
// whether the value differs from the model's default. SettingNodeText routes by setting id:
// papers, job codes, profile files and the page list have their own builders, and most other rows
// go through FormatSettingNode. A builder reads the value and name first, compares with the
// default, lets begin_node start the text and then appends the value. A false return means there
// is no text to show. Output buffers passed to append must hold kTreeNodeChars characters, since
// that is the limit it applies.
constexpr WCHAR kMark[] = u"*";
constexpr WCHAR kSeparator[] = u" : ";
// A job code is shown as this many asterisks when one is set, whatever its length.
constexpr WCHAR kHiddenCode[] = u"****";

// A row carries the first id of each pair, which also gives the node its name and mark; the stored
// twin is only asked whether a code is set.
constexpr WORD FUNC_BOX_CODE = 436;
constexpr WORD FUNC_BOX_CODE_STORED = 1858;
constexpr WORD FUNC_PASS_CODE = 5130;
constexpr WORD FUNC_PASS_CODE_STORED = 5159;
constexpr WORD FUNC_INPUT_PROFILE_FILE = 1832;
constexpr WORD FUNC_OUTPUT_PROFILE_FILE = 1833;
constexpr WORD FUNC_OWN_INPUT_PROFILE = 1303;
constexpr WORD FUNC_OWN_OUTPUT_PROFILE = 1304;
constexpr WORD FUNC_PRINTER_OUTPUT_PROFILE = 1305;
// This row's text is the bare name, with no mark, separator or value.
constexpr WORD FUNC_NAME_ONLY = 1854;
// The model keeps the job codes obscured in their stored twins.
constexpr DWORD kFlagObscuredCodes = 0xFFFF0000u + 30;
// String ids for a profile node that has no file to show: 80 when the printer's switch is on, 79
// when neither switch is.
constexpr UINT kNoProfileText = 79;
constexpr UINT kPrinterProfileText = 80;

// Settings whose values read as numbers whatever their list; and those shown as lengths.
constexpr WORD kNumberSettings[] = {306, 359, FUNC_FIXED_RANGE_TENTHS};
// Unlike the number settings, these do not force the kind of list: they are looked up only once
// append_value has chosen the number route.
constexpr WORD kLengthSettings[] = {268, 269, 324, 460, 461};

template <std::size_t N>
bool among(const WORD (&ids)[N], WORD id)
{
    for (WORD x : ids)
        if (x == id)
            return true;
    return false;
}

// One setting's value as dm_GetValue gives it: a number, or a text's pointer.
struct Value {
    // For VALUE_WTEXT the cell is itself the pointer to the text; for other types it holds the
    // number, so helpers are given the cell's address together with the type.
    WORD type = 0;
    ULONG_PTR cell = 0;
};

// dm_GetValue reports success as 0. The builders give up on false, before anything is written to
// the node.
bool read_value(const TreeBuild* build, WORD func_id, Value* out)
{
    LONG length = 0;
    return dm_GetValue(func_id, build->devmode, build->settings, &out->type, &length, &out->cell) == 0;
}

// The default may have another type than the value, so each side is read by its own type. A
// setting whose default cannot be had counts as unchanged and gets no mark.
bool differs_from_default(DddContext* model, WORD func_id, const Value& v)
{
    ULONG_PTR fallback = 0;
    WORD type = 0, status = 0;
    if (!ddd_GetDefaultValue(model, func_id, &fallback, &type, &status))
        return false;
    bool differs;
    // One text side is enough for a text comparison. A null pointer or a number on the other side
    // stands as the empty text, so a value of "A" against a numeric default differs.
    if (v.type == VALUE_WTEXT || type == VALUE_WTEXT) {
        const void* a = v.type == VALUE_WTEXT && v.cell != 0 ? reinterpret_cast<const void*>(v.cell) : u"";
        const void* b = type == VALUE_WTEXT && fallback != 0 ? reinterpret_cast<const void*>(fallback) : u"";
        differs = CompareValues(VALUE_WTEXT, a, b) != 0;
    } else {
        differs = ValueAsLong(&v.cell, v.type) != ValueAsLong(&fallback, type);
    }
    // Freed only after the comparison, because a text default is compared in place through this
    // pointer.
    ddd_FreeDefaultValue(fallback, type);
    return differs;
}

// The text of a text setting (empty when it holds none).
std::u16string text_of(const TreeBuild* build, WORD func_id)
{
    std::u16string text;
    dm_ReadText(func_id, build->devmode, build->settings, &text);
    return text;
}

// Takes ownership of a text allocated with GlobalAlloc and frees it once appended; null, as left
// by a formatter that gave nothing, appends nothing.
void append_global(WCHAR* out, WCHAR* text)
{
    if (text == nullptr)
        return;
    append(out, text);
    GlobalFree(text);
}

// The unit paper sizes are shown in, as the sheet's lists show them.
int paper_unit(SheetState* state)
{
    // The first flag chooses inches and the second their precision: {1, 0} gives hundredths, {1,
    // 1} tenths, and {0, 1} is still millimetres. Millimetres also serve when the flags cannot be
    // read.
    DWORD flags[2] = {0, 0};
    if (!GetUnitFlags(state, flags) || flags[0] == 0)
        return PAPER_UNIT_MM;
    return flags[1] ? PAPER_UNIT_INCH_TENTHS : PAPER_UNIT_INCH_HUNDREDTHS;
}

void append_number(const TreeBuild* build, WORD func_id, const Value& v, WCHAR* out)
{
    const LONG value = ValueAsLong(&v.cell, v.type);
    WCHAR* text = nullptr;
    if (among(kLengthSettings, func_id)) {
        WCHAR length[64];
        // When the length cannot be formatted, the node keeps its name and separator with no value
        // after them.
        if (length_text(build->state, func_id, value, length, 64))
            append(out, length);
        return;
    }
    if (func_id == FUNC_FIXED_RANGE_TENTHS) {
        FormatFixedPoint(&text, 1, TRUE, FIXED_POINT, value);
    } else {
        // Starts as the raw value, so a setting that needs no conversion is printed as stored and
        // with its own type.
        LONG shown = value;
        // A converted value is shown signed (the colour levels' exponents go below 0).
        const WORD type = ConvertUnitValue(2, func_id, v.type, value, &shown) ? WORD{VALUE_INT32} : v.type;
        // Going through DWORD keeps the upper half of a 64-bit cell at 0: -1 is stored as
        // 0xFFFFFFFF, which reads back as -1 when the type is VALUE_INT32.
        ULONG_PTR cell = static_cast<ULONG_PTR>(static_cast<DWORD>(shown));
        FormatNumberText(&text, 0, TRUE, type, &cell);
    }
    append_global(out, text);
}

// The value as the setting's option list shows it.
void append_value(const TreeBuild* build, WORD func_id, const Value& v, WCHAR* out)
{
    // The list is built in the same paper unit that custom sizes use, so all paper texts in the
    // tree agree. Without a list the kind follows the value's type, text or number; neither of
    // those two branches touches the list, so the null pointer is not used for a name.
    OptionList* list = BuildSheetOptionList(build->state->printer, build->model, func_id, GetResourceInstance(),
                                            build->devmode, build->settings, nullptr, paper_unit(build->state));
    WORD kind = list != nullptr ? OptionList_GetKind(list) : v.type == VALUE_WTEXT ? LIST_RANGE2 : LIST_RANGE3;
    // Must come after the kind is taken from the list, so that it overrides a list of texts.
    if (among(kNumberSettings, func_id))
        kind = LIST_RANGE3;
    switch (kind) {
    case LIST_ON_OFF:
    case LIST_TEXTS:
        append_option_text(out, OptionList_GetName(list, FindOptionIndex(list, &v.cell, v.type)));
        break;
    // A list of this kind shows its first entry whatever the value is.
    case LIST_ONE:
        append_option_text(out, OptionList_GetName(list, 0));
        break;
    case LIST_RANGE3:
        append_number(build, func_id, v, out);
        break;
    case LIST_RANGE2:
        // The text is read again from the settings, not taken from v. A number under this kind
        // leaves the value blank.
        if (v.type == VALUE_WTEXT)
            append(out, text_of(build, func_id).c_str());
        break;
    default:
        break;
    }
    OptionList_Free(list);
}

// A name: string `text_id`, or the setting's own.
bool node_name(const TreeBuild* build, WORD func_id, LONG text_id, WCHAR* out, int capacity)
{
    // A row with its own string does not fall back to the setting's name: if the string cannot be
    // loaded, the node fails.
    if (text_id > 0)
        return LoadStringW(GetResourceInstance(), static_cast<UINT>(text_id), out, capacity) > 0;
    return setting_name(build->model, func_id, false, out, capacity);
}

// The paper settings: by the form's name where the model keeps forms, a custom paper by its size.
bool paper_node(const TreeBuild* build, const TreeRow* row, WCHAR* out, bool* differs)
{
    Value v;
    WCHAR name[kTreeNodeChars];
    if (!read_value(build, row->func_id, &v) || !node_name(build, row->func_id, row->text_id, name, kTreeNodeChars))
        return false;
    *differs = differs_from_default(build->model, row->func_id, v);
    begin_node(out, *differs, name);
    // Only the paper size itself takes this route; the output paper goes on to the size and list
    // texts below. If no form is found for the code, the node still succeeds, with nothing after
    // the separator.
    if (row->func_id == FUNC_DM_PAPER_SIZE && dme_HasFormList(build->model)) {
        WORD paper = static_cast<WORD>(ValueAsLong(&v.cell, v.type));
        WCHAR form[64] = {};
        if (dme_FindForm(build->model, DME_FORM_PAPER, &paper, DME_FORM_NAME, form) == 1)
            append(out, form);
        return true;
    }
    WCHAR size[kTreeNodeChars];
    // The custom size is tried first; false means the code is not a custom paper or its size could
    // not be had, and the option list then names it.
    if (custom_paper_text(build, ValueAsLong(&v.cell, v.type), size, kTreeNodeChars))
        append(out, size);
    else
        append_value(build, row->func_id, v, out);
    return true;
}

// A job code: asterisks when one is set, never the code itself.
bool code_node(const TreeBuild* build, const TreeRow* row, WORD stored_twin, WCHAR* out, bool* differs)
{
    Value v;
    WCHAR name[kTreeNodeChars];
    if (!read_value(build, row->func_id, &v) || !node_name(build, row->func_id, row->text_id, name, kTreeNodeChars))
        return false;
    *differs = differs_from_default(build->model, row->func_id, v);
    begin_node(out, *differs, name);
    // The model flag decides which setting tells whether a code is present. Only its emptiness is
    // used, so the obscured form need not be decoded.
    const WORD holder = SheetHasModelFlag(build->state, kFlagObscuredCodes) ? stored_twin : row->func_id;
    if (!text_of(build, holder).empty())
        append(out, kHiddenCode);
    return true;
}

// A profile file: marked and named by the switch that chooses it.
bool profile_node(const TreeBuild* build, const TreeRow* row, WCHAR* out, bool* differs)
{
    // The input file has one switch, 1303, for both mark and name. The output file is marked by
    // the printer's switch, 1305, but named by its own, 1304.
    const bool input = row->func_id == FUNC_INPUT_PROFILE_FILE;
    const WORD mark_by = input ? FUNC_OWN_INPUT_PROFILE : FUNC_PRINTER_OUTPUT_PROFILE;
    const WORD named_by = input ? FUNC_OWN_INPUT_PROFILE : FUNC_OWN_OUTPUT_PROFILE;
    Value mark;
    // For an input file the printer's switch is never read and stays 0, so the printer's text
    // cannot appear there.
    LONG own = 0, printer = 0;
    WCHAR name[kTreeNodeChars];
    if (!read_value(build, mark_by, &mark) || !dm_ReadNumber(named_by, build->devmode, build->settings, &own) ||
        (!input && !dm_ReadNumber(FUNC_PRINTER_OUTPUT_PROFILE, build->devmode, build->settings, &printer)) ||
        !setting_name(build->model, named_by, true, name, kTreeNodeChars))
        return false;
    *differs = differs_from_default(build->model, mark_by, mark);
    begin_node(out, *differs, name);
    // The printer's switch wins: with both switches at 1 the node shows string 80, not the file's
    // name.
    if (printer != 0) {
        WCHAR text[128];
        if (LoadStringW(GetResourceInstance(), kPrinterProfileText, text, 128) > 0)
            append(out, text);
    } else if (own != 0) {
        append(out, text_of(build, row->func_id).c_str());
    } else {
        WCHAR text[128];
        if (LoadStringW(GetResourceInstance(), kNoProfileText, text, 128) > 0)
            append(out, text);
    }
    return true;
}

// The pages that get inserted sheets: their numbers as a list.
bool page_list_node(const TreeBuild* build, const TreeRow* row, WCHAR* out, bool* differs)
{
    Value v;
    WCHAR name[kTreeNodeChars];
    if (!read_value(build, row->func_id, &v) || !node_name(build, row->func_id, row->text_id, name, kTreeNodeChars))
        return false;
    // The list is spread over consecutive setting ids, both ends included; the one row for the
    // first id stands for them all.
    WORD ids[FUNC_PAGE_LIST_LAST - FUNC_PAGE_LIST_FIRST + 1];
    for (WORD i = 0; i < sizeof ids / sizeof ids[0]; ++i)
        ids[i] = static_cast<WORD>(FUNC_PAGE_LIST_FIRST + i);
    WCHAR list[kTreeNodeChars] = {};
    // Formatted into a local buffer before the node is begun, so a failure leaves the caller's
    // text empty.
    if (!FormatSettingList(list, kTreeNodeChars, build->devmode, build->settings, ids,
                           static_cast<int>(sizeof ids / sizeof ids[0])))
        return false;
    *differs = differs_from_default(build->model, row->func_id, v);
    begin_node(out, *differs, name);
    append(out, list);
    return true;
}

}  // namespace

// Clears both outputs first, so a caller finds an empty text and no mark on failure. A text_id of
// 0 or less means the setting's own name.
bool FormatSettingNode(const TreeBuild* build, WORD func_id, LONG text_id, WCHAR* out, bool* differs)
{
    out[0] = 0;
    *differs = false;
    Value v;
    WCHAR name[kTreeNodeChars];
    if (!read_value(build, func_id, &v) || !node_name(build, func_id, text_id, name, kTreeNodeChars))
        return false;
    // Without scaling the scale in force is the model's own.
    if (func_id == FUNC_DM_SCALE && dm_NumberOf(FUNC_SCALE_ON, build->devmode, build->settings) == 0) {
        // The replaced value is used for the comparison as well as the text. If 70 is stored,
        // scaling is off and the model's default is 100, the node shows 100 without a mark.
        ULONG_PTR fallback = 0;
        WORD type = 0, status = 0;
        if (ddd_GetDefaultValue(build->model, func_id, &fallback, &type, &status) && type != VALUE_WTEXT)
            v = {type, fallback};
    }
    *differs = differs_from_default(build->model, func_id, v);
    begin_node(out, *differs, name);
    append_value(build, func_id, v, out);
    return true;
}

// The switch also decides whether a row appears at all: some settings return false, with the text
// empty, when the system or another setting makes them meaningless.
bool SettingNodeText(const TreeBuild* build, const TreeRow* row, WCHAR* out, bool* differs)
{
    out[0] = 0;
    *differs = false;
    switch (row->func_id) {
    case FUNC_DM_PAPER_SIZE:
    case FUNC_OUTPUT_PAPER:
        return paper_node(build, row, out, differs);
    case FUNC_DM_ICM_INTENT: {
        WORD version = 0;
        // The version test comes first, so on other systems nothing is formatted and the row is
        // left out.
        return IsWin98OrNT5Plus(&version) == 1 && FormatSettingNode(build, row->func_id, row->text_id, out, differs);
    }
    case FUNC_STAMP_POSITION:
        // The position is shown only while the stamp is not repeated.
        return dm_NumberOf(FUNC_STAMP_REPEAT, build->devmode, build->settings) == 0 &&
               FormatSettingNode(build, row->func_id, row->text_id, out, differs);
    case FUNC_BOX_CODE:
        return code_node(build, row, FUNC_BOX_CODE_STORED, out, differs);
    case FUNC_PASS_CODE:
        return code_node(build, row, FUNC_PASS_CODE_STORED, out, differs);
    case FUNC_INPUT_PROFILE_FILE:
    case FUNC_OUTPUT_PROFILE_FILE:
        return profile_node(build, row, out, differs);
    case FUNC_PAGE_LIST_FIRST:
        return page_list_node(build, row, out, differs);
    case FUNC_NAME_ONLY:
        // The difference flag stays false from above, so this row never counts as changed.
        return setting_name(build->model, row->func_id, false, out, kTreeNodeChars);
    default:
        return FormatSettingNode(build, row->func_id, row->text_id, out, differs);
    }
}

namespace settings_tree_detail {

// Copies the display name without its line breaks. With "Paper\nSize", whole gives "PaperSize" and
// otherwise only "Paper" is kept. A name that begins with '!' is refused like a missing one, and
// out is then left untouched.
bool setting_name(DddContext* model, WORD func_id, bool whole, WCHAR* out, int capacity)
{
    std::vector<WCHAR> name(static_cast<std::size_t>(capacity), 0);
    if (!GetSettingDisplayName(model, func_id, name.data(), capacity) || name[0] == u'!')
        return false;
    int n = 0;
    // Stops one short of the capacity to leave room for the closing 0.
    for (int i = 0; name[static_cast<std::size_t>(i)] != 0 && n < capacity - 1; ++i) {
        const WCHAR c = name[static_cast<std::size_t>(i)];
        if (c == u'\n') {
            if (!whole)
                break;
            continue;
        }
        out[n++] = c;
    }
    out[n] = 0;
    return true;
}

// Lets a number that does not come from the devmode, such as a stored margin, be compared by the
// same rule as the settings.
bool number_differs(DddContext* model, WORD func_id, LONG value)
{
    Value v{VALUE_INT32, static_cast<ULONG_PTR>(static_cast<DWORD>(value))};
    return differs_from_default(model, func_id, v);
}

// Formats a stored length in the user's measure: inches when the locale's measure is 1, else
// millimetres. On false, out is empty.
bool length_text(const SheetState* state, WORD func_id, LONG value, WCHAR* out, int capacity)
{
    out[0] = 0;
    const int unit = GetLocaleMeasure(state) == 1 ? UNIT_INCH : UNIT_MM;
    // Both branches start from the stored value; the result of the conversion is not checked, so
    // this is what remains when nothing is converted.
    LONG shown = value;
    if (unit == UNIT_INCH)
        shown = ClampAdjustValue(value, func_id);
    else
        ConvertUnitValue(2, func_id, VALUE_INT32, value, &shown);
    int places = 0;
    if (!GetDecimalPlaces(func_id, unit, &places))
        places = 0;
    WCHAR* text = nullptr;
    if (!FormatNumberText(&text, places, TRUE, VALUE_INT32, &shown) || text == nullptr)
        return false;
    // Cuts a long text to the capacity and still closes it with 0; the allocated text is then
    // freed here.
    lstrcpynW(out, text, capacity);
    GlobalFree(text);
    return true;
}

// False leaves out untouched and tells the caller to find another text, so a caller that goes on
// to append must empty the buffer itself.
bool custom_paper_text(const TreeBuild* build, LONG code, WCHAR* out, int capacity)
{
    if (!dm_IsCustomPaper(code))
        return false;
    // Narrowed only after the full code has been tested as a custom paper.
    WORD paper_code = static_cast<WORD>(code);
    PaperRecord paper{};
    if (!GetCustomPaperSlotSizes(build->devmode, build->settings, &paper_code, 0, &paper))
        return false;
    WCHAR* text = FormatPaperSizeText(GetResourceInstance(), paper.name, paper.width, paper.length,
                                      paper_unit(build->state));
    if (text == nullptr)
        return false;
    lstrcpynW(out, text, capacity);
    // This formatter's text is released with free, unlike the number formatters' texts, which need
    // GlobalFree.
    std::free(text);
    return true;
}

// Adds to what out already holds, so the buffer must be a closed string beforehand, if only an
// empty one.
void append_option_text(WCHAR* out, const WCHAR* text)
{
    append(out, OptionNameOfText(text).c_str());
}

// The limit is the whole node's size, not the space left or the real size of out. Smaller buffers,
// such as the 64-character lengths, are therefore filled by lstrcpynW and not through here.
void append(WCHAR* out, const WCHAR* text)
{
    AppendTextLimited(out, text, kTreeNodeChars);
}

// Discards whatever out held, so it must run before the value is appended. For a name "Copies" it
// leaves "*Copies : " when the value differs and "Copies : " when not; the separator stays even if
// no value follows.
void begin_node(WCHAR* out, bool differs, const WCHAR* name)
{
    out[0] = 0;
    if (differs)
        append(out, kMark);
    append(out, name);
    append(out, kSeparator);
}

}  // namespace settings_tree_detail
