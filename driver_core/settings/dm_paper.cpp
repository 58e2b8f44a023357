// Paper resolution: tying a DEVMODE's paper to the printer's forms, form names and custom paper slots.
#include "driver_core/settings/dm_paper.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {

// Ties the paper in a DEVMODE to the forms that the printer's spooler lists. FixPaperSelection
// starts from the paper code alone, turns it into a form name where it can, and hands over to
// FixPaperDimensions. That reads code, sizes and name into a PaperRecord, lets ResolvePaper look
// for a form by size, index or name, and writes the result back with matching dmFields bits. When
// nothing resolves and there is no separate output, the paper of the printer's own DEVMODE is
// copied in. The custom slot functions at the end map a paper code to item ids and names, and the
// stamp font hook is separate from all this.
constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
// The limit is inclusive: against a form width of 2100, 2110 still matches and 2111 does not.
constexpr LONG kSizeTolerance = 10;  // tenths of a millimetre

bool (*g_stamp_font_source)(BYTE* font) = nullptr;

struct Form {
    std::u16string name;
    DWORD flags;
    LONG width;   // tenths of a millimetre
    LONG length;
};

// The order of the result matters: a form's position plus one serves as its paper code, so entries
// must not be sorted or dropped. An empty list stands both for no forms and for a failed call.
std::vector<Form> printer_forms(HANDLE printer)
{
    std::vector<Form> forms;
    DWORD needed = 0, count = 0;
    // The first call has no buffer and is expected to fail; it only reports the bytes needed.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    if (needed == 0)
        return forms;
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count))
        return forms;
    auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    // The names point into the buffer, which dies on return, so they are copied into strings.
    // Spooler sizes are in thousandths of a millimetre: 210000 / 100 gives 2100 tenths.
    for (DWORD i = 0; i < count; ++i)
        forms.push_back({info[i].pName ? info[i].pName : u"", info[i].Flags, info[i].Size.cx / 100,
                         info[i].Size.cy / 100});
    return forms;
}

bool near(LONG a, LONG b)
{
    return a - b <= kSizeTolerance && b - a <= kSizeTolerance;
}

// The index counts from 1. The name is cut to 32 characters and always terminated, to fit
// PaperRecord.
void fill_found(PaperRecord* out, int index, const Form& form)
{
    out->code = static_cast<SHORT>(index);
    out->width = static_cast<SHORT>(form.width);
    out->length = static_cast<SHORT>(form.length);
    lstrcpynW(out->name, form.name.c_str(), 33);
}

bool read_text(WORD func_id, const void* devmode, const void* settings_block, WCHAR* out, int capacity)
{
    std::u16string text;
    if (!dm_ReadText(func_id, devmode, settings_block, &text))
        return false;
    lstrcpynW(out, text.c_str(), capacity);
    return true;
}


// A failed read counts as off, so callers can't tell an unreadable item from a zero one.
bool bit_item(WORD func_id, const void* devmode)
{
    LONG v = 0;
    return dm_ReadNumber(func_id, devmode, nullptr, &v) && v != 0;
}


}  // namespace

bool dm_CustomPaperName(int slot, WCHAR* out, int capacity)
{
    WCHAR name[48] = {};  // a base of 31 characters and the number
    if (!out || capacity <= 0 || slot < 0 || slot > 19 || !MakeCustomPaperName(slot, name))
        return false;
    // lstrcpynW would cut a long name silently, so a buffer without room for the terminator is
    // refused first: 10 characters need a capacity of 11.
    if (lstrlenW(name) >= capacity)
        return false;
    lstrcpynW(out, name, capacity);
    return true;
}

bool dm_GetStampFont(BYTE* font)
{
    if (!font)
        return false;
    if (g_stamp_font_source)
        return g_stamp_font_source(font);
    std::memset(font, 0, 92);
    return true;
}

// Passing null brings back the zeroed font.
void dm_SetStampFontSource(bool (*source)(BYTE* font))
{
    g_stamp_font_source = source;
}

bool MatchFormBySize(DddContext* context, const void*, const void*, HANDLE printer, DWORD, const PaperRecord* paper,
                     PaperRecord* out)
{
    if (!paper || !out)
        return false;
    std::vector<Form> forms = printer_forms(printer);
    for (size_t i = 0; i < forms.size(); ++i) {
        const Form& f = forms[i];
        // Either orientation matches and the first form in spooler order wins. The result carries
        // the form's own sizes, so a wanted 2970 x 2100 that meets a 2100 x 2970 form comes back
        // as 2100 x 2970.
        if ((near(f.width, paper->width) && near(f.length, paper->length)) ||
            (near(f.width, paper->length) && near(f.length, paper->width))) {
            fill_found(out, static_cast<int>(i + 1), f);
            return true;
        }
    }
    // No form of that size: a size the model takes as a custom size is the free size.
    DddPair low{}, high{};
    // Unlike the form search, this test doesn't try the sizes swapped: width is held against the
    // width limits only, both ends included. The result has an empty name, which
    // FixPaperDimensions relies on to skip writing one.
    if (!dme_GetCustomSizeRange(context, &low, &high) || paper->width < low.width || paper->width > high.width ||
        paper->length < low.height || paper->length > high.height)
        return false;
    *out = {DMPAPER_USER, paper->width, paper->length, {}};
    return true;
}

// Modes other than 1 and 4 find nothing, and so does mode 1 with an empty name.
bool FindFormByNameOrIndex(DddContext*, const void*, const void*, HANDLE printer, int mode, const PaperRecord* paper,
                           PaperRecord* out)
{
    if (!paper || !out)
        return false;
    std::vector<Form> forms = printer_forms(printer);
    if (mode == 4) {
        // Code 0 has to be refused here, because the lookup below uses code - 1.
        if (paper->code < 1 || static_cast<size_t>(paper->code) > forms.size())
            return false;
        fill_found(out, paper->code, forms[paper->code - 1]);
        return true;
    }
    if (mode == 1 && paper->name[0]) {
        for (size_t i = 0; i < forms.size(); ++i)
            if (lstrcmpiW(forms[i].name.c_str(), paper->name) == 0) {
                fill_found(out, static_cast<int>(i + 1), forms[i]);
                return true;
            }
    }
    return false;
}

// Returns 1 with found filled in, or 0 when no allowed method succeeds. The field bits choose
// which methods may run, code_first chooses their order, and the free size replaces the choice
// made by the bits.
int ResolvePaper(DddContext* context, const void* devmode, const void* settings_block, HANDLE printer,
                 const PaperRecord* wanted, PaperRecord* found, DWORD fields, bool code_first)
{
    if (!wanted || !found || !(fields & kPaperFields))
        return 0;
    bool by_code = fields & DM_PAPERSIZE;
    bool by_name = fields & DM_FORMNAME;
    // One of the two size bits is enough, but both sizes must be nonzero, since a form is matched
    // on the pair.
    bool by_size = (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) && wanted->width != 0 && wanted->length != 0;
    bool as_wanted = false;
    LONG free_size_as_given = dm_GetFreeSizeAsGiven(devmode, settings_block);
    // The free size has three outcomes: search by size alone, take the wanted record unchanged, or
    // search by code alone. The last applies when a needed size is zero or a size bit is missing.
    if (wanted->code == DMPAPER_USER) {
        if (free_size_as_given == 0 && wanted->width != 0 && wanted->length != 0) {
            by_code = by_name = false;
            by_size = true;
        } else if (free_size_as_given != 0 && (fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH)) {
            as_wanted = true;
        } else {
            by_name = by_size = false;
            by_code = true;
        }
    }
    enum Method { Size, Code, Name };
    const Method size_first[] = {Size, Code, Name};
    const Method codes_first[] = {Code, Name, Size};
    bool hit = false;
    // The first hit ends the search. With code_first the order is code, name, size; otherwise
    // size, code, name. Setting as_wanted also ends it, without a hit.
    for (int i = 0; i < 3 && !as_wanted && !hit; ++i) {
        Method m = code_first ? codes_first[i] : size_first[i];
        if (m == Size && by_size)
            hit = MatchFormBySize(context, devmode, settings_block, printer, fields, wanted, found);
        else if (m == Code && by_code) {
            hit = FindFormByNameOrIndex(context, devmode, settings_block, printer, 4, wanted, found);
            // The free size code is first tried as a plain form index, 256, which only a printer
            // with that many forms can satisfy.
            if (!hit && wanted->code == DMPAPER_USER && free_size_as_given != 0)
                as_wanted = true;
        } else if (m == Name && by_name)
            hit = FindFormByNameOrIndex(context, devmode, settings_block, printer, 1, wanted, found);
    }
    // A record taken unchanged still needs both sizes; with a zero in either, the result is 0.
    if (as_wanted && wanted->width != 0 && wanted->length != 0) {
        *found = *wanted;
        return 1;
    }
    return hit ? 1 : 0;
}

// Reads the wanted paper from in and writes to out, or back to in when out is null. The fields
// argument, not the DEVMODE's own bits, decides how the paper is looked up. The items are written
// one by one, so a 0 can leave some of them changed.
int FixPaperDimensions(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer, DWORD fields)
{
    if (!in)
        return 0;
    PaperRecord wanted{};
    LONG length = 0, width = 0, code = 0;
    if (!dm_ReadNumber(FUNC_DM_PAPER_LENGTH, in, settings_block, &length) ||
        !dm_ReadNumber(FUNC_DM_PAPER_WIDTH, in, settings_block, &width) ||
        !dm_ReadNumber(FUNC_DM_PAPER_SIZE, in, settings_block, &code) ||
        !read_text(FUNC_DM_FORM_NAME, in, settings_block, wanted.name, 33))
        return 0;
    wanted.code = static_cast<SHORT>(code);
    wanted.width = static_cast<SHORT>(width);
    wanted.length = static_cast<SHORT>(length);
    void* written = out ? out : in;
    bool code_first = false;
    // The two order switches are read only from an image that IsDriverDevmode accepts, with the
    // input preferred. If neither passes, code_first stays false and size is tried first.
    const void* own = IsDriverDevmode(context, in, settings_block) ? in
                      : IsDriverDevmode(context, written, settings_block) ? written
                                                                         : nullptr;
    if (own)
        code_first = bit_item(FUNC_PAPER_CODE_FIRST, own) || bit_item(FUNC_PAPER_SIZE_FIELDS, own);
    PaperRecord found{};
    if (!ResolvePaper(context, written, settings_block, printer, &wanted, &found, fields, code_first)) {
        if (out)
            return 1;  // the output keeps its paper
        return CopyPaperFromPrinterDefault(context, in, settings_block, printer);
    }
    // An empty name is not written, so the old text stays in the field; for the free size,
    // clearing DM_FORMNAME below marks it as not in use.
    if (!dm_WriteNumber(FUNC_DM_PAPER_LENGTH, written, settings_block, found.length) ||
        !dm_WriteNumber(FUNC_DM_PAPER_WIDTH, written, settings_block, found.width) ||
        !dm_WriteNumber(FUNC_DM_PAPER_SIZE, written, settings_block, found.code) ||
        (found.name[0] && !dm_WriteText(FUNC_DM_FORM_NAME, written, settings_block, found.name)))
        return 0;
    LONG in_fields = 0, out_fields = 0;
    if (!dm_ReadNumber(FUNC_DM_FIELDS, in, settings_block, &in_fields) ||
        !dm_ReadNumber(FUNC_DM_FIELDS, written, settings_block, &out_fields))
        return 0;
    // Only the name and code bits come over from the input. With output bits 0x1 and input bits
    // 0x1000E the sum is 0x10003; code_first makes it 0x1000F, and a free size result makes it
    // 0xF.
    DWORD bits = static_cast<DWORD>(out_fields) | (static_cast<DWORD>(in_fields) & (DM_FORMNAME | DM_PAPERSIZE));
    if (code_first)
        bits |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    if (found.code == DMPAPER_USER)
        bits = (bits & ~DM_FORMNAME) | DM_PAPERLENGTH | DM_PAPERWIDTH;
    return dm_WriteNumber(FUNC_DM_FIELDS, written, settings_block, static_cast<LONG>(bits)) ? 1 : 0;
}

int CopyPaperFromPrinterDefault(DddContext*, void* devmode, void* settings_block, HANDLE printer)
{
    static const WORD kPaperItems[] = {8, 9, 10, 19};
    BYTE* info = GetPrinterInfo(printer, 2);
    if (!info)
        return 0;
    const DEVMODEW* source = reinterpret_cast<const PRINTER_INFO_2W*>(info)->pDevMode;
    // The zero-filled buffer has the full size the item reads expect, even when the printer's
    // DEVMODE is shorter; a longer one is cut.
    std::vector<BYTE> copy(kDevmodeBufferSize, 0);
    if (source) {
        size_t bytes = size_t{source->dmSize} + source->dmDriverExtra;
        std::memcpy(copy.data(), source, bytes < kDevmodeBufferSize ? bytes : kDevmodeBufferSize);
    }
    // source points into this block, so from here on it may only be tested for null.
    GlobalFree(info);
    if (!source)
        return 0;
    // Items go over one at a time; a failure returns 0 and leaves the earlier ones copied.
    for (WORD id : kPaperItems) {
        WORD type = 0;
        LONG length = 0;
        ULONG_PTR cell = 0;
        if (dm_GetValue(id, copy.data(), settings_block, &type, &length, &cell) != ITEM_DONE ||
            dm_SetValue(id, devmode, settings_block, type, length, &cell) != ITEM_DONE)
            return 0;
    }
    return 1;
}

// The order of the cases decides: free size, custom slot, form database, built-in form, model
// option. A case that applies but fails returns 0 without trying the next.
int FixPaperSelection(DddContext* context, HANDLE printer, void* devmode, void* settings_block)
{
    LONG code = 0;
    if (!dm_ReadNumber(FUNC_DM_PAPER_SIZE, devmode, settings_block, &code))
        return 0;
    if (code == DMPAPER_USER) {
        LONG fields = 0;
        if (!dm_ReadNumber(FUNC_DM_FIELDS, devmode, settings_block, &fields))
            return 0;
        return FixPaperDimensions(context, nullptr, devmode, settings_block, printer, static_cast<DWORD>(fields));
    }
    WCHAR name[40] = {};
    int slot = dm_CustomPaperSlot(code);
    if (slot >= 0) {
        if (!dm_CustomPaperName(slot, name, 40))
            return 0;
    } else if (context && context->forms) {
        // The form database names the paper by its form.
        WORD paper = static_cast<WORD>(code);
        WCHAR form[64] = {};
        if (dme_FindForm(context, DME_FORM_PAPER, &paper, DME_FORM_NAME, form) != 1)
            return 0;
        lstrcpynW(name, form, 33);
    } else if (IsBuiltinForm(printer, code)) {
        return FixPaperDimensions(context, nullptr, devmode, settings_block, printer, DM_PAPERSIZE);
    } else {
        DddPaperQuery wanted{static_cast<WORD>(code), 0, 0, nullptr}, found{};
        WORD status = 0;
        if (!ddd_FindPaperOption(context, FUNC_DM_PAPER_SIZE, 1, &wanted, &found, &status))
            return 0;
        // The name belongs to the option record, so it is copied before the record is freed.
        lstrcpynW(name, found.name ? found.name : u"", 33);
        ddd_FreePaperOption(&found);
    }
    if (!dm_WriteText(FUNC_DM_FORM_NAME, devmode, settings_block, name))
        return 0;
    // The name was written first because FixPaperDimensions reads it back from the DEVMODE. With
    // DM_FORMNAME alone only the name is searched, and a name no form bears leads to the printer's
    // default paper.
    return FixPaperDimensions(context, nullptr, devmode, settings_block, printer, DM_FORMNAME);
}

bool FindCustomPaperSlot(WORD code, int, WORD* width_id, WORD* length_id, WORD* name_id, WCHAR* name, int capacity)
{
    int slot = dm_CustomPaperSlot(code);
    if (slot < 0)
        return false;
    // Each output is optional. Item ids run in step with the slots, so slot 3 gives the first id
    // plus 3.
    if (width_id)
        *width_id = static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + slot);
    if (length_id)
        *length_id = static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + slot);
    if (name_id)
        *name_id = static_cast<WORD>(FUNC_SLOT_NAME_FIRST + slot);
    return !name || dm_CustomPaperName(slot, name, capacity);
}

// The name comes from the slot's stored text item, not from the generated display name. It is read
// last, so paper stays untouched when the result is false.
bool GetCustomPaperSlotSizes(const void* devmode, const void* settings_block, WORD* code, int type, PaperRecord* paper)
{
    WORD width_id = 0, length_id = 0, name_id = 0;
    if (!code || !paper || !FindCustomPaperSlot(*code, type, &width_id, &length_id, &name_id, nullptr, 0))
        return false;
    LONG width = 0, length = 0;
    if (!dm_ReadNumber(width_id, devmode, settings_block, &width) ||
        !dm_ReadNumber(length_id, devmode, settings_block, &length) ||
        !read_text(name_id, devmode, settings_block, paper->name, 33))
        return false;
    paper->code = static_cast<SHORT>(*code);
    paper->width = static_cast<SHORT>(width);
    paper->length = static_cast<SHORT>(length);
    return true;
}
