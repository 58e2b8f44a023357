// Display texts of settings and values: numbers with scale and sign, custom sizes, size ranges and names.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_devmode.h"
#include "platform/win32/resource.h"

namespace {

// Turns settings and their values into display text, with numbers, sizes and names in the user's
// units. rule_GetDisplayText is the centre: given no value it returns the setting's name,
// otherwise it chooses by setting between stored text, number, form list, custom size and model
// text. rule_FormatNameValue calls it twice to make one line. The helpers work on buffers of
// RULE_TEXT_CHARS and mostly refuse a text that does not fit instead of cutting it, and strings
// from rule_FormatString are malloc'ed and must be freed.
constexpr int kDefaultCapacity = 1024;

// Widens plain ASCII and always terminates, cutting what exceeds the capacity, which must be at
// least 1.
void put_ascii(WCHAR* out, int capacity, const char* text)
{
    int i = 0;
    for (; text[i] && i < capacity - 1; ++i)
        out[i] = static_cast<WCHAR>(text[i]);
    out[i] = 0;
}

size_t wlen(const WCHAR* t)
{
    size_t n = 0;
    while (t && t[n])
        ++n;
    return n;
}

// Copies the whole text or nothing: a text without room for its terminator returns false and
// leaves out untouched.
bool copy_text(WCHAR* out, const WCHAR* text)
{
    size_t n = wlen(text);
    if (n >= RULE_TEXT_CHARS)
        return false;
    std::memcpy(out, text, n * sizeof(WCHAR));
    out[n] = 0;
    return true;
}

// Appends the whole text or nothing. The buffer must already be terminated, since its present
// length is measured first.
bool append(WCHAR* out, int capacity, const WCHAR* more)
{
    size_t have = wlen(out), add = wlen(more);
    if (have + add >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(out + have, more, add * sizeof(WCHAR));
    out[have + add] = 0;
    return true;
}

// Counts decimal digits; 0 has one, which rule_FractionZeros relies on.
int digits(DWORD v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

bool is_signed(WORD type) { return type == 2 || type == 4 || type == 8 || type == 10; }

// The whole part and fraction of |value| / scale, with a '-' for a negative value.
void scaled_text(const WCHAR* separator, int whole_number, WORD scale, bool negative, DWORD magnitude, WCHAR* out)
{
    char buffer[64];
    // The whole-number form cuts the fraction off and drops the sign of a zero result: with scale
    // 10, -25 gives "-2" and -4 gives "0", not "-0".
    if (whole_number) {
        DWORD whole = magnitude / scale;
        std::snprintf(buffer, sizeof buffer, "%s%lu", negative && whole ? "-" : "", static_cast<unsigned long>(whole));
        put_ascii(out, RULE_TEXT_CHARS, buffer);
        return;
    }
    // The remainder is printed as decimal digits, so scale should be a power of ten. With scale
    // 100, 305 splits into 3 and 5, one zero is put in between, and the text is "3.05".
    DWORD whole = magnitude / scale, fraction = magnitude % scale;
    int zeros = rule_FractionZeros(scale, fraction);
    std::snprintf(buffer, sizeof buffer, "%s%lu", negative ? "-" : "", static_cast<unsigned long>(whole));
    put_ascii(out, RULE_TEXT_CHARS, buffer);
    append(out, RULE_TEXT_CHARS, separator);
    for (int i = 0; i < zeros; ++i)
        append(out, RULE_TEXT_CHARS, u"0");
    std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(fraction));
    WCHAR tail[24];
    put_ascii(tail, 24, buffer);
    append(out, RULE_TEXT_CHARS, tail);
}

void load_separator(HINSTANCE resources, WCHAR* separator)
{
    // The buffer takes one character and the terminator; a missing string falls back to a point.
    if (LoadStringW(resources, RT_RULE_DECIMAL, separator, 2) <= 0) {
        separator[0] = u'.';
        separator[1] = 0;
    }
}

// A custom size or range value in the shown unit: mm, 0.01 inch, or truncated 0.1 inch.
void shown_size(HINSTANCE resources, LONG tenth_mm, const DWORD units[2], WCHAR* out)
{
    WCHAR separator[2];
    load_separator(resources, separator);
    // Without units, or with the first flag 0, the size is in whole millimetres: 2159 tenths
    // become "215".
    if (!units || !units[0]) {
        LONG mm = tenth_mm < 0 ? -tenth_mm : tenth_mm;
        scaled_text(separator, 1, 10, tenth_mm < 0, static_cast<DWORD>(mm), out);
        return;
    }
    LONG inch = MmToInch(tenth_mm);
    WORD scale = 100;
    // The second flag drops the last digit without rounding. A converted 855 shows as "8.55", or
    // as "8.5" with the flag set.
    if (units[1]) {
        inch /= 10;
        scale = 10;
    }
    scaled_text(separator, 0, scale, inch < 0, static_cast<DWORD>(inch < 0 ? -inch : inch), out);
}

bool read_stored(const RuleContext* ctx, WORD id, RuleValue* v) { return rule_ReadSetting(ctx, id, v) == 0; }

// Gets a name or value text from the model data; a null value asks for the name. The model's block
// is copied and freed here.
bool model_text(const RuleContext* ctx, WORD id, const void* value, WORD type, WCHAR* out)
{
    BYTE cell[16] = {};
    const void* key = value;
    // Numbers are looked up by a 16-bit key in a cleared cell, whatever width the value had; texts
    // of type 6 are passed as they are.
    if (value && type != 6) {
        WORD w = static_cast<WORD>(rule_ValueAsLong(type, value));
        std::memcpy(cell, &w, 2);
        key = cell;
    }
    WCHAR* text = nullptr;
    if (ddd_GetValueText(&ctx->ddd->primary, &ctx->ddd->base, id, key, &text) != DDD_OK || !text)
        return false;
    bool ok = copy_text(out, text);
    std::free(text);
    return ok;
}

// Keeps only the first line of a text, ending it at either kind of line break.
void cut_at_line_end(WCHAR* text)
{
    for (WCHAR* p = text; *p; ++p)
        if (*p == u'\n' || *p == u'\r') {
            *p = 0;
            return;
        }
}

}  // namespace

// Formats a resource string with variadic arguments, which must match its placeholders. A capacity
// of 0 or less means kDefaultCapacity. The result is allocated with malloc, so the caller releases
// it with free.
int rule_FormatString(HINSTANCE resources, WCHAR** out, int capacity, UINT id, ...)
{
    va_list args;
    va_start(args, id);
    const int done = FormatResourceText(resources, id, capacity <= 0 ? kDefaultCapacity : capacity, args, std::malloc,
                                        out);
    va_end(args);
    return done;
}

// Gives the zeros needed between separator and fraction. Scale 100 has two places, so fraction 5
// needs 2 - 1 = 1 zero and 25 needs none; a negative difference, as for scale 1, becomes 0.
int rule_FractionZeros(WORD scale, DWORD fraction)
{
    int zeros = digits(scale) - 1 - digits(fraction);
    return zeros > 0 ? zeros : 0;
}

// Writes a number of the given type, divided by scale. Returns 0 with an empty text for an unknown
// type, a null value or a text that is too long.
int rule_FormatScaledValue(HINSTANCE resources, int whole_number, WCHAR* out, WORD scale, WORD type, const void* value)
{
    if (!out || !value)
        return 0;
    out[0] = 0;
    char buffer[32];
    // Without a real scale the value is printed as it is, and texts are accepted too. Type 8 is
    // unsigned in this branch, unlike the scaled one below.
    if (scale <= 1) {
        switch (type) {
        case 2: case 10: case 4:
            std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(rule_ValueAsLong(type, value)));
            break;
        case 3: case 8: case 5:
            std::snprintf(buffer, sizeof buffer, "%lu",
                          static_cast<unsigned long>(static_cast<DWORD>(rule_ValueAsLong(type, value))));
            break;
        case 6:
            return copy_text(out, rule_ValueText(value)) ? 1 : 0;
        default:
            return 0;
        }
        put_ascii(out, RULE_TEXT_CHARS, buffer);
        return 1;
    }
    if (!is_signed(type) && type != 3 && type != 5)
        return 0;
    WCHAR separator[2];
    load_separator(resources, separator);
    LONG v = rule_ValueAsLong(type, value);
    // Type 8 bytes count as signed here; the sign comes from the value, the digits from its magnitude.
    if (type == 8)
        v = static_cast<signed char>(v);
    bool negative = is_signed(type) && v < 0;
    // Negating in 64 bits keeps the smallest 32-bit number from overflowing.
    DWORD magnitude = negative ? static_cast<DWORD>(-static_cast<long long>(v)) : static_cast<DWORD>(v);
    scaled_text(separator, whole_number, scale, negative, magnitude, out);
    return 1;
}

int rule_FormatItemNumber(WCHAR* out, WORD divisor, WORD type, const void* value)
{
    if (!out || !value)
        return 0;
    // The null resource handle is harmless here, because scale 1 never loads the separator.
    if (divisor != 10)
        return rule_FormatScaledValue(nullptr, 1, out, 1, type, value);
    if (type == 6)
        return copy_text(out, rule_ValueText(value)) ? 1 : 0;
    LONG v = rule_ValueAsLong(type, value);
    // Type 8 is left unsigned, in contrast to rule_FormatScaledValue. The sign is written apart
    // from the digits, so -5 gives "-0.5" instead of losing its minus in the division.
    bool negative = is_signed(type) && type != 8 && v < 0;
    DWORD magnitude = negative ? static_cast<DWORD>(-static_cast<long long>(v)) : static_cast<DWORD>(v);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%lu.%lu", negative ? "-" : "", static_cast<unsigned long>(magnitude / 10),
                  static_cast<unsigned long>(magnitude % 10));
    put_ascii(out, RULE_TEXT_CHARS, buffer);
    return 1;
}

// Writes width and height of a custom paper in the page's unit. It returns 0 for papers that are
// not custom, which the caller takes as having no size to add.
int rule_FormatCustomSize(HINSTANCE resources, const RuleContext* ctx, WORD paper, const DWORD units[2], WCHAR* out)
{
    if (!ctx || !out || !dm_IsCustomPaper(paper))
        return 0;
    LONG w = 0, h = 0;
    if (!rule_GetPaperSize(ctx, paper, &w, &h))
        return 0;
    WCHAR wt[RULE_TEXT_CHARS], ht[RULE_TEXT_CHARS];
    shown_size(resources, w, units, wt);
    shown_size(resources, h, units, ht);
    WCHAR* text = nullptr;
    // The inch and millimetre forms are separate strings, so the choice must follow the same flag
    // that shown_size uses.
    if (!rule_FormatString(resources, &text, RULE_TEXT_CHARS, units && units[0] ? 9247 : 703, wt, ht))
        return 0;
    bool ok = copy_text(out, text);
    std::free(text);
    return ok ? 1 : 0;
}

int rule_FormatSizeRange(HINSTANCE resources, DddContext* ddd, WORD kind, WORD id, const DWORD units[2], WCHAR* out)
{
    LONG range[4];
    if (!out || rule_GetValueClassRange(ddd, kind, id, range) != 1)
        return 0;
    WCHAR t[4][RULE_TEXT_CHARS];
    // Smallest and largest width, then smallest and largest height.
    const LONG order[4] = {range[0], range[2], range[1], range[3]};
    for (int i = 0; i < 4; ++i)
        shown_size(resources, order[i], units, t[i]);
    WCHAR* text = nullptr;
    if (!rule_FormatString(resources, &text, RULE_TEXT_CHARS, 704, t[0], t[1], t[2], t[3]))
        return 0;
    bool ok = copy_text(out, text);
    std::free(text);
    return ok ? 1 : 0;
}

// Returns 1 with the text in out, or 0 with out empty. The value is read in the type of the stored
// setting, so the caller's bytes must be in that form. sizes adds paper size ranges to tray
// values.
int rule_GetDisplayText(int sizes, HINSTANCE resources, const RuleContext* ctx, WCHAR* out, WORD func_id,
                        const void* value, const DWORD units[2])
{
    if (!ctx || !out)
        return 0;
    out[0] = 0;
    WCHAR suffix[RULE_TEXT_CHARS] = {};
    bool ok = false;
    RuleValue stored;
    if (func_id >= FUNC_ON_OFF_GROUP_FIRST && func_id <= FUNC_ON_OFF_GROUP_LAST) {
        // The whole on/off group shares one name string, and a first byte of 1 means on; any other
        // value takes the second string.
        UINT id = !value ? 2001 : *static_cast<const BYTE*>(value) == 1 ? 2002 : 2003;
        return LoadStringW(resources, id, out, RULE_TEXT_CHARS) > 0 ? 1 : 0;
    }
    if (!value) {
        if (func_id == FUNC_PROFILE_MODE || func_id == FUNC_STAMP_LIST)
            return LoadStringW(resources, func_id == FUNC_PROFILE_MODE ? 2004 : 302, out, RULE_TEXT_CHARS) > 0 ? 1 : 0;
        ok = model_text(ctx, func_id, nullptr, 0, out);
        // These two names take an extra string as suffix; if it cannot be loaded, the suffix stays
        // empty and the name stands alone.
        if (ok && (func_id == FUNC_FINISHING_PAPER || func_id == FUNC_FINISHING_ORIENTATION))
            LoadStringW(resources, 305, suffix, RULE_TEXT_CHARS);
    } else {
        if (!read_stored(ctx, func_id, &stored))
            stored.type = 0;
        WORD type = stored.type ? stored.type : 3;
        LONG number = rule_ValueAsLong(type, value);
        // The adjustments, like the other numbers, are shown as numbers.
        const bool adjustment = func_id >= FUNC_BRIGHTNESS_FIRST && func_id <= FUNC_CONTRAST_LAST;
        // The whole range of adjustments is folded onto its first id, so one case label covers
        // them all.
        switch (adjustment ? FUNC_BRIGHTNESS_FIRST : func_id) {
        case FUNC_STAMP_LIST:
        case FUNC_USER_NAME:
            ok = copy_text(out, rule_ValueText(value));
            // An empty user name is replaced by a string, so the line does not end in nothing.
            if (ok && func_id == FUNC_USER_NAME && !out[0])
                ok = LoadStringW(resources, 306, out, RULE_TEXT_CHARS) > 0;
            break;
        case FUNC_DM_COPIES:
        case FUNC_ZOOM_PERCENT:
        case FUNC_SHIFT_HORIZONTAL:
        case FUNC_SHIFT_VERTICAL:
        case FUNC_BRIGHTNESS_FIRST:
        case FUNC_BOOKLET_DIVISION:
            ok = stored.type &&
                 rule_FormatItemNumber(out, func_id == FUNC_SHIFT_HORIZONTAL || func_id == FUNC_SHIFT_VERTICAL ? 10 : 1,
                                       type, value);
            break;
        case FUNC_DM_PAPER_SIZE:
        case FUNC_OUTPUT_PAPER:
            if (func_id == FUNC_DM_PAPER_SIZE && ctx->ddd->forms) {
                // The form list names its papers.
                WCHAR form[64] = {};
                WORD key = static_cast<WORD>(number);
                // The last place is set to 0 before copying, so a name that fills the buffer still
                // ends.
                ok = dme_FindForm(ctx->ddd, DME_FORM_PAPER, &key, DME_FORM_NAME, form) == 1 &&
                     (form[63] = 0, copy_text(out, form));
            } else if (dm_IsCustomPaper(number)) {
                RuleValue name;
                // Each custom paper slot has its own name setting, counted from
                // FUNC_SLOT_NAME_FIRST. The size is only an addition: if it cannot be formatted,
                // the name is still shown.
                int slot = dm_CustomPaperSlot(number);
                ok = rule_ReadSetting(ctx, static_cast<WORD>(FUNC_SLOT_NAME_FIRST + slot), &name) == 0 &&
                     name.type == 6 && copy_text(out, rule_ValueText(name.cell));
                if (ok && !rule_FormatCustomSize(resources, ctx, static_cast<WORD>(number), units, suffix))
                    suffix[0] = 0;
                if (ok && suffix[0]) {
                    WCHAR spaced[RULE_TEXT_CHARS] = u" ";
                    append(spaced, RULE_TEXT_CHARS, suffix);
                    copy_text(suffix, spaced);
                }
            } else {
                ok = model_text(ctx, func_id, value, type, out);
            }
            break;
        case FUNC_DM_DEFAULT_SOURCE:
        case FUNC_PAPER_SOURCE:
        case FUNC_OUTPUT_TRAY:
        case FUNC_SLIP_SHEET_TRAY: {
            ok = model_text(ctx, func_id, value, type, out);
            // Source 15 of the one setting and 258 of the other get no size range.
            bool plain =
                (func_id == FUNC_DM_DEFAULT_SOURCE && number == 15) || (func_id == FUNC_PAPER_SOURCE && number == 258);
            // The range is looked up under class 6 for the output tray and class 5 for the other
            // three settings.
            WORD kind = func_id == FUNC_OUTPUT_TRAY ? 6 : 5;
            WCHAR range[RULE_TEXT_CHARS];
            if (ok && sizes && !plain && rule_FormatSizeRange(resources, ctx->ddd, kind, static_cast<WORD>(number),
                                                              units, range)) {
                suffix[0] = u' ';
                suffix[1] = 0;
                append(suffix, RULE_TEXT_CHARS, range);
            }
            break;
        }
        default:
            ok = model_text(ctx, func_id, value, type, out);
            break;
        }
    }
    if (!ok) {
        out[0] = 0;
        return 0;
    }
    // The cut comes before the suffix is added, or a line break in the name would take the suffix
    // with it.
    cut_at_line_end(out);
    if (suffix[0] && !append(out, RULE_TEXT_CHARS, suffix))
        return 1;  // the name stands without a suffix that does not fit
    return 1;
}

// Makes one line from a setting's name and value. Returns 1 with an empty line for a hidden
// setting, so callers that count lines must look at the text as well as the result.
int rule_FormatNameValue(int sizes, HINSTANCE resources, const RuleContext* ctx, WCHAR* out, WORD func_id,
                         const void* value, const DWORD units[2])
{
    if (!out)
        return 0;
    out[0] = 0;
    WCHAR name[RULE_TEXT_CHARS], text[RULE_TEXT_CHARS];
    if (!rule_GetDisplayText(sizes, resources, ctx, name, func_id, nullptr, units))
        return 0;
    // The test comes before the value is formatted, so a hidden setting cannot fail on a value
    // without a text.
    if (name[0] == u'!')
        return 1;  // kept out of every text
    if (!rule_GetDisplayText(sizes, resources, ctx, text, func_id, value, units))
        return 0;
    WCHAR* line = nullptr;
    if (!rule_FormatString(resources, &line, RULE_LIST_CHARS, 706, name, text))
        return 0;
    // A line too long for a list buffer is refused whole, leaving out empty; the allocated string
    // is freed in both cases.
    bool ok = wlen(line) < RULE_LIST_CHARS;
    if (ok)
        std::memcpy(out, line, (wlen(line) + 1) * sizeof(WCHAR));
    std::free(line);
    return ok ? 1 : 0;
}
