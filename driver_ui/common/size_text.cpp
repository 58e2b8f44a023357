// Reading and writing custom paper sizes as text.
#include "driver_ui/common/size_text.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_ui/common/number_text.h"
#include "driver_ui/common/page_strings.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// Converts between typed or displayed sizes and whole numbers of tenths of a millimetre or
// hundredths of an inch. ParseSizeText and FormatSizeText serve the edits and take their unit and
// separator from the caller. FormatSlotLine serves the list: it loads the separator itself, always
// starts from tenths of a millimetre, and turns them into inches only when its own unit asks for
// it. Nothing is kept between calls.
constexpr int kMaxWholeDigits = 9;  // keeps every accepted value inside a LONG
constexpr int kSizeChars = 32;
constexpr int kFormatChars = 64;

bool is_digit(WCHAR c) { return c >= u'0' && c <= u'9'; }

bool fits(const std::u16string& text, WCHAR* out, int capacity)
{
    // The terminator needs a place too, so a text exactly as long as the capacity is refused and
    // the output left empty.
    if (static_cast<std::size_t>(capacity) <= text.size()) {
        out[0] = 0;
        return false;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return true;
}

// One size of a list line: whole millimetres, or inches with two decimals or one.
std::u16string slot_size(LONG tenth_mm, SlotLineUnit unit, bool length, WCHAR separator)
{
    WCHAR text[kSizeChars];
    if (!unit.inch) {
        char digits[kSizeChars];
        // Division drops the tenths: 2159 shows as 215. The padding differs for values below 1000:
        // 999 gives "99" as a length but " 99" as a width.
        std::snprintf(digits, sizeof digits, length && tenth_mm < 1000 ? "%2ld" : "%3ld", static_cast<long>(tenth_mm / 10));
        return std::u16string(digits, digits + std::char_traits<char>::length(digits));
    }
    const LONG hundredths = MmToInch(tenth_mm);
    // The hundredth is cut, not rounded: 1169 becomes 116 with one decimal.
    if (unit.tenths)
        FormatFixedPoint(hundredths / 10, 1, separator, 2, text, kSizeChars);
    else
        FormatFixedPoint(hundredths, 2, separator, 2, text, kSizeChars);
    return text;
}

}  // namespace

LONG ParseSizeText(LPCWSTR text, int unit, WCHAR separator)
{
    if (text == nullptr || (unit != SIZE_UNIT_MM && unit != SIZE_UNIT_INCH))
        return -1;
    long long whole = 0;
    int digits = 0;
    const WCHAR* p = text;
    for (; *p != 0 && *p != separator; ++p) {
        // Leading zeros count towards the digit limit, and a sign or a space fails at once.
        if (!is_digit(*p) || ++digits > kMaxWholeDigits)
            return -1;
        whole = whole * 10 + (*p - u'0');
    }
    if (digits == 0)
        return -1;
    const int allowed = unit == SIZE_UNIT_MM ? 1 : 2;
    long long fraction = 0;
    int fraction_digits = 0;
    // The second test matters when the separator is 0: the terminator would then match and the
    // loop would step past the end of the text.
    if (*p == separator && *p != 0) {
        for (++p; *p != 0; ++p) {
            if (!is_digit(*p) || ++fraction_digits > allowed)
                return -1;
            fraction = fraction * 10 + (*p - u'0');
        }
    }
    // Missing decimals are filled with zeros so the fraction matches the scale: "8.5" in inches
    // turns 5 into 50, giving 8 * 100 + 50 = 850.
    for (int i = fraction_digits; i < allowed; ++i)
        fraction *= 10;
    const long long scale = unit == SIZE_UNIT_MM ? 10 : 100;
    const long long value = whole * scale + fraction;
    // Nine whole digits can still pass the limit once scaled: 30000000 inches would be 3000000000,
    // so the result is -1. The sum is kept in a long long for this test.
    return value > 0x7FFFFFFF ? -1 : static_cast<LONG>(value);
}

int FormatSizeText(LONG value, WCHAR* text, int capacity, int unit, WCHAR separator)
{
    if (unit != SIZE_UNIT_MM && unit != SIZE_UNIT_INCH)
        return 0;
    return FormatFixedPoint(value, unit == SIZE_UNIT_MM ? 1 : 2, separator, 0, text, capacity);
}

int FormatSlotLine(HINSTANCE resources, LPCWSTR form_name, LONG width, LONG length, LPCWSTR user_name,
                   SlotLineUnit unit, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    out[0] = 0;
    if (form_name == nullptr || user_name == nullptr)
        return 0;
    const WCHAR separator = LoadDecimalSeparator(resources);
    const std::u16string w = slot_size(width, unit, false, separator), l = slot_size(length, unit, true, separator);
    WCHAR format[kFormatChars] = {};
    WCHAR size[2 * kSizeChars + kFormatChars];
    // Without a resource module, or when the string does not load, a plain "width x length"
    // pattern keeps the line usable.
    if (resources == nullptr ||
        LoadStringW(resources, unit.inch ? PG_STR_SIZE_INCH : PG_STR_SIZE_METRIC, format, kFormatChars) <= 0)
        lstrcpynW(format, u"%1s x %2s", kFormatChars);
    FormatMessageArgsV(size, static_cast<int>(std::size(size)), format, w.c_str(), l.c_str());
    return fits(std::u16string(form_name) + u'\t' + size + u'\t' + user_name, out, capacity) ? 1 : 0;
}
