// FormatFixedPoint, ParseInt32, ParseHexByteList and BuildByteTable.
#include "driver_ui/common/value_formats.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/number_text.h"
#include "driver_ui/common/resource_texts.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "settings_items/item_types.h"

namespace {

// Turns setting values into display text and parses numbers and byte lists back out of text. The
// formatters that answer through a WCHAR** clear it first and, on success, hand over a global
// memory block that the caller must free. Range texts build on number texts, which use the
// fixed-point form when decimals are asked for. Byte tables are joined from resource strings and
// parsed twice, first to count and then to fill.
constexpr int kMaxDecimals = 9;  // 10^9 is the largest power of ten of 32 bits
constexpr int kMaxDigits = 10;
constexpr int kTableTextChars = 1024;
constexpr int kNumberTextChars = 24;
constexpr int kUnitTextChars = 32;

// Texts of the range and size texts.
constexpr UINT kRangeFormat = 730;
constexpr UINT kUnitMillimetres = 460;
constexpr UINT kUnitInches = 461;

// Copies the text with its terminator into a new global block, or answers null when the allocation
// fails.
WCHAR* new_text(const std::u16string& text)
{
    auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
    if (out != nullptr)
        std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return out;
}

std::u16string decimal(DWORD value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
    return std::u16string(digits, digits + std::strlen(digits));
}

bool is_blank(WCHAR c) { return c == u' ' || c == u'\t'; }

// One number as wcstoul reads it in base 16: blanks, a sign, "0x", digits; the end after it.
unsigned long read_hex(const WCHAR* text, const WCHAR** end)
{
    const WCHAR* p = text;
    while (is_blank(*p) || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f')
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    // The prefix is skipped only if a hex digit follows. Otherwise the 0 is read as the number and
    // the end stays at the x.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && HexDigitValue(p[2]) >= 0)
        p += 2;
    const WCHAR* digits = p;
    unsigned long long value = 0;
    // The value stops growing once it passes 32 bits, so a long run of digits cannot wrap the
    // 64-bit sum, yet the digits are still consumed.
    for (; HexDigitValue(*p) >= 0; ++p)
        value = value > 0xFFFFFFFFull ? value : value * 16 + static_cast<unsigned>(HexDigitValue(*p));
    if (p == digits) {
        *end = text;  // no number: nothing read
        return 0;
    }
    *end = p;
    const unsigned long result = value > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(value);
    return negative ? static_cast<unsigned long>(0u - result) : result;
}

}  // namespace

int FormatFixedPoint(WCHAR** out, int decimals, BOOL is_signed, DWORD flags, LONG value)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if ((flags & FIXED_POINT) == 0 || decimals < 1 || decimals > kMaxDecimals)
        return 0;
    DWORD scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = is_signed && value < 0;
    // Negating as unsigned keeps the smallest LONG correct: -2147483648 becomes 2147483648, which
    // a LONG cannot hold.
    const DWORD magnitude = negative ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
    const DWORD whole = magnitude / scale, fraction = magnitude % scale;
    std::u16string text = negative ? u"-" : u"";
    text += decimal(whole);
    if (fraction != 0 || (flags & FIXED_POINT_WHOLE_BARE) == 0) {
        const std::u16string digits = decimal(fraction);
        text += LoadDecimalSeparator(GetResourceInstance());
        // Zeros lost in the division are put back: 805 with two decimals is 8 and 5, so one zero
        // is added for 8.05. The remainder is below the scale, so it never has more digits than
        // decimals and the subtraction cannot wrap.
        text.append(static_cast<std::size_t>(decimals) - digits.size(), u'0');
        text += digits;
    }
    *out = new_text(text);
    return *out != nullptr ? 1 : 0;
}

int FormatNumberText(WCHAR** out, int decimals, BOOL is_signed, WORD type, const void* value)
{
    if (out == nullptr || value == nullptr)
        return 0;
    *out = nullptr;
    if (decimals > 0)
        return FormatFixedPoint(out, decimals, is_signed, FIXED_POINT, ValueAsLong(value, type));
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, kNumberTextChars * sizeof(WCHAR)));
    if (text == nullptr)
        return 0;
    if (!FormatValueText(type, value, text, kNumberTextChars)) {
        GlobalFree(text);
        return 0;
    }
    *out = text;
    return 1;
}

int FormatRangeText(HINSTANCE resources, LONG first, LONG second, int decimals, int unit_kind, WCHAR** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    WCHAR unit[kUnitTextChars] = {};
    if (LoadStringW(resources, unit_kind == UNIT_INCH ? kUnitInches : kUnitMillimetres, unit, kUnitTextChars) <= 0)
        return 0;
    WCHAR* low = nullptr;
    WCHAR* high = nullptr;
    const WORD type = VALUE_INT32;
    // If the first text fails, the second is not attempted and its pointer stays null; both are
    // released below on either outcome.
    int done = FormatNumberText(&low, decimals, TRUE, type, &first) && FormatNumberText(&high, decimals, TRUE, type, &second);
    if (done)
        done = LoadFormatString(nullptr, out, 0, kRangeFormat, low, high, unit);
    GlobalFree(low);
    GlobalFree(high);
    return done ? 1 : 0;
}

// Accepts an optional sign and one to ten digits, nothing else, and leaves the output alone on
// failure. Without a minus the range is that of a DWORD, so 4294967295 is accepted and stored as
// -1.
int ParseInt32(const char* text, LONG* out)
{
    if (text == nullptr || out == nullptr)
        return 0;
    const bool minus = text[0] == '-';
    const char* digits = text + (text[0] == '-' || text[0] == '+' ? 1 : 0);
    const std::size_t n = std::strlen(digits);
    if (n == 0 || n > kMaxDigits || std::strspn(digits, "0123456789") != n)
        return 0;
    // Ten digits are compared as text with the largest that fits.
    if (n == kMaxDigits && std::strcmp(digits, minus ? "2147483648" : "4294967295") > 0)
        return 0;
    // The length and text checks above keep this sum within 32 bits.
    DWORD value = 0;
    for (const char* p = digits; *p != 0; ++p)
        value = value * 10 + static_cast<DWORD>(*p - '0');
    *out = static_cast<LONG>(minus ? 0u - value : value);
    return 1;
}

// Answers the number of bytes. A null output only counts, and a real one must have room for that
// count, since no capacity is passed.
int ParseHexByteList(const WCHAR* text, BYTE* out)
{
    if (text == nullptr)
        return 0;
    int count = 0;
    for (const WCHAR* p = text; *p != 0;) {
        const WCHAR* end = p;
        // Where no number stands, this gives 0 and does not advance, so the separator step below
        // is what moves on: 1,,2 yields 1, 0, 2.
        const unsigned long value = read_hex(p, &end);
        if (out != nullptr)
            out[count] = static_cast<BYTE>(value);
        ++count;
        p = end;
        while (is_blank(*p))
            ++p;
        if (*p == 0)
            break;
        ++p;  // the separator; one that ends the text ends the list
    }
    return count;
}

BYTE* BuildByteTable(const UINT* string_ids, int* count)
{
    if (count != nullptr)
        *count = 0;
    HINSTANCE resources = GetResourceInstance();
    if (string_ids == nullptr || resources == nullptr)
        return nullptr;
    std::u16string joined;
    // The id list ends at a 0. One string that cannot be loaded gives up the whole table, since a
    // gap would shift the bytes after it.
    for (const UINT* id = string_ids; *id != 0; ++id) {
        WCHAR text[kTableTextChars];
        if (LoadStringW(resources, *id, text, kTableTextChars) <= 0)
            return nullptr;
        joined += text;
        joined += u',';
    }
    // Each string ended with a comma, so these four zero bytes follow directly. They are part of
    // the count, and an empty id list still gives a table of four bytes.
    joined += u"0,0,0,0";
    const int n = ParseHexByteList(joined.c_str(), nullptr);
    auto* table = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n)));
    if (table == nullptr)
        return nullptr;
    ParseHexByteList(joined.c_str(), table);
    if (count != nullptr)
        *count = n;
    return table;
}

// The terminator also answers -1, which is what stops the digit scan at the end of a text.
int HexDigitValue(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Joins the settings with commas, skipping leading zeros and stopping at the first zero after a
// value: 0, 5, 7, 0, 9 gives 5,7. If all are zero the text is empty and the call still succeeds.
int FormatSettingList(WCHAR* out, int capacity, const void* devmode, const void* settings, const WORD* func_ids,
                      int count)
{
    if (out == nullptr || capacity <= 0 || (func_ids == nullptr && count > 0))
        return 0;
    std::u16string text;
    bool written = false;
    for (int i = 0; i < count; ++i) {
        LONG value = 0;
        if (!dm_ReadNumber(func_ids[i], devmode, settings, &value))
            return 0;
        if (value == 0) {
            if (written)
                break;  // the list ends at the first zero after a value
            continue;
        }
        if (written)
            text += u',';
        const std::string digits = std::to_string(value);
        text.append(digits.begin(), digits.end());
        written = true;
    }
    // The capacity includes the terminator, so a text of exactly that length is refused. The
    // output is written only after this check, so a failure leaves it unchanged.
    if (text.size() >= static_cast<std::size_t>(capacity))
        return 0;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return 1;
}
