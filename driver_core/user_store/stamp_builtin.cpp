// The built-in stamps and the default stamp font, filled from the resource module's strings.
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/devmode.h"
#include "platform/win32/resource.h"

namespace {

// Builds stamp records and LOGFONTW fonts from fixed tables. A row holds string ids for names,
// texts, faces and font measures, which are looked up in the resource module, and literal values
// for the rest. The font loader is shared by the whole-record and font-only functions, so both
// give the same font for a row. A missing text becomes "Undefined" and a missing number 0, so a
// load fails only on a null pointer or a row out of range.
struct StampFontRow {
    UINT height_id;
    UINT escapement_id;
    UINT orientation_id;
    LONG weight;
    UINT face_id;
};

struct StampRow {
    UINT name_id;
    UINT text_id;
    DWORD color;
    WORD color_choice;
    DWORD light_color;
    WORD frame_style;
    WORD position;
    DWORD repeat;
    StampFontRow font;
    WORD bitmap_scale;
};

// One string supplies the character set of every font loaded here.
constexpr UINT kCharSetString = 1790;
constexpr BYTE kStampQuality = 2;
constexpr int kNameChars = 32;
constexpr int kTextChars = 64;
// With its terminator this fills the 32 characters of lfFaceName.
constexpr int kFaceChars = 31;
// Room for a sign and ten digits, as in -2147483648.
constexpr int kNumberChars = 11;

// Row 0 is the default stamp, rows 1-6 the built-in ones.
const StampRow kStampRows[] = {
    {1791, 1792, 13311, 1, 1, 0, 514, 0, {5149, 5158, 5159, 700, 1793}, 1000},
    {1794, 1795, 13311, 1, 1, 2, 514, 0, {5150, 5160, 5161, 0, 1796}, 1000},
    {1797, 1798, 13311, 1, 0, 1, 769, 0, {5151, 5162, 5163, 700, 1799}, 1000},
    {1800, 1801, 13311, 1, 0, 1, 769, 0, {5152, 5164, 5165, 700, 1802}, 1000},
    {1803, 1804, 13311, 1, 0, 1, 769, 0, {5153, 5166, 5167, 700, 1805}, 1000},
    {1806, 1807, 13311, 1, 1, 0, 514, 0, {5154, 5168, 5169, 0, 1808}, 1000},
    {1809, 1810, 13311, 1, 1, 0, 514, 0, {5155, 5170, 5171, 0, 1811}, 1000},
};

const StampFontRow kDefaultFontRow = {5156, 5172, 5173, 400, 1812};

// The string, or "Undefined" when the module has none; cut to `chars` characters.
void load_text(UINT id, WCHAR* out, int chars)
{
    // LoadStringW counts the terminator, so out must have room for chars + 1 characters. It
    // returns 0 for an empty string too, which therefore also becomes "Undefined".
    if (LoadStringW(GetResourceInstance(), id, out, chars + 1) > 0)
        return;
    static const char16_t kUndefined[] = u"Undefined";
    int n = 0;
    for (; kUndefined[n] && n < chars; ++n)
        out[n] = kUndefined[n];
    out[n] = 0;
}

// A decimal text of the module (an optional sign and digits); 0 when it has none.
LONG load_number(UINT id)
{
    WCHAR text[kNumberChars + 1] = {};
    if (LoadStringW(GetResourceInstance(), id, text, kNumberChars + 1) <= 0)
        return 0;
    int i = 0;
    bool negative = text[0] == u'-';
    if (negative || text[0] == u'+')
        ++i;
    // Eleven digits fit a long long, and so does 2147483648 before its sign is applied, which a
    // LONG could not hold. Reading stops at the first other character: "-12x" gives -12.
    long long value = 0;
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + (text[i] - u'0');
    if (negative)
        value = -value;
    return static_cast<LONG>(value);
}

void load_font(LOGFONTW* font, const StampFontRow& row)
{
    std::memset(font, 0, sizeof *font);
    font->lfHeight = load_number(row.height_id);
    font->lfEscapement = load_number(row.escapement_id);
    font->lfOrientation = load_number(row.orientation_id);
    font->lfWeight = row.weight;
    font->lfCharSet = static_cast<BYTE>(load_number(kCharSetString));
    font->lfQuality = kStampQuality;
    load_text(row.face_id, font->lfFaceName, kFaceChars);
}

}  // namespace

int stamp_LoadFontRow(LOGFONTW* font, int row)
{
    // The upper bound is inclusive because row 0, the default stamp, comes before the built-in
    // rows.
    if (!font || row < 0 || row > kBuiltInStampCount)
        return 0;
    load_font(font, kStampRows[row].font);
    return 1;
}

int stamp_InitDefault(LOGFONTW* font)
{
    if (!font)
        return 0;
    // This font has its own row and is not the font of stamp row 0: its weight is 400, not 700.
    load_font(font, kDefaultFontRow);
    return 1;
}

int stamp_LoadBuiltIn(BYTE* record, int row)
{
    if (!record || row < 0 || row > kBuiltInStampCount)
        return 0;
    const StampRow& r = kStampRows[row];
    // Clearing the record first keeps the gaps between fields at zero, such as bytes 202-203 after
    // the 16-bit colour choice at 200.
    std::memset(record, 0, kStampRecordBytes);
    WCHAR name[kNameChars + 1] = {};
    WCHAR text[kTextChars + 1] = {};
    load_text(r.name_id, name, kNameChars);
    load_text(r.text_id, text, kTextChars);
    std::memcpy(record, name, sizeof name);
    std::memcpy(record + kStampTextOffset, text, sizeof text);
    store32(record + 196, r.color);
    store16(record + 200, r.color_choice);
    store32(record + 204, r.light_color);
    store16(record + 208, r.frame_style);
    store16(record + 210, r.position);
    store32(record + 212, r.repeat);
    LOGFONTW font;
    load_font(&font, r.font);
    std::memcpy(record + kStampFontOffset, &font, sizeof font);
    store16(record + 308, r.bitmap_scale);
    return 1;
}

int stamp_IsBuiltInName(const WCHAR* name)
{
    if (!name)
        return 0;
    // Starts at row 1, so the default stamp's name does not count as built-in.
    for (int row = 1; row <= kBuiltInStampCount; ++row) {
        WCHAR builtin[kNameChars + 1] = {};
        load_text(kStampRows[row].name_id, builtin, kNameChars);
        int i = 0;
        while (builtin[i] && builtin[i] == name[i])
            ++i;
        // The loop ends at the first difference or at the end of the built-in name, so equality
        // here means both texts ended together. For "AB" against "ABC" it compares the terminator
        // with C and finds no match. Case matters.
        if (builtin[i] == name[i])
            return 1;
    }
    return 0;
}
