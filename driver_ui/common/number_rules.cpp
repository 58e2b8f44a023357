// PrepareNumberText, ValidateTextChars and the double-byte tables they read.
#include "driver_ui/common/number_rules.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_module.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/value_formats.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"

// Checks typed text byte by byte in its ANSI form against tables built from resource strings.
// ValidateTextChars converts the text, runs it through PrepareNumberText when the flags ask for
// it, loads the four tables and then walks the bytes, taking a lead and trail byte as one
// character. The number step has to come first, because it takes out the separator, and perhaps
// the sign, that a table of digits need not list. A table that cannot be built refuses the text,
// and the tables are built anew for each call that gets as far as the walk.
const UINT kNameSingleByteRanges[] = {9235, 9220, 9221, 0};
const UINT kNameDoubleByteRanges[] = {9222, 0};

namespace {

constexpr int kRuleTextChars = 6;
constexpr int kTableTextChars = 1024;
// BuildByteTable ends its tables with four zero bytes.
constexpr int kTableEnd = 4;

// The first character of the string as one ANSI byte, or 0 when it has none.
char rule_char(UINT id)
{
    WCHAR text[kRuleTextChars + 1] = {};
    if (LoadStringW(GetResourceInstance(), id, text, kRuleTextChars + 1) <= 0)
        return 0;
    text[1] = 0;
    char* bytes = nullptr;
    int length = 0;
    if (!WideToAnsiExact(text, &bytes, &length))
        return 0;
    // A character that takes two bytes gives 0 as well; PrepareNumberText then treats that sign or
    // separator as not defined.
    const char c = length == 1 ? bytes[0] : 0;
    GlobalFree(bytes);
    return c;
}

// The string's text as ANSI bytes, empty when it has no exact form.
std::string rule_bytes(UINT id)
{
    WCHAR text[kRuleTextChars + 1] = {};
    if (LoadStringW(GetResourceInstance(), id, text, kRuleTextChars + 1) <= 0)
        return {};
    char* bytes = nullptr;
    int length = 0;
    if (!WideToAnsiExact(text, &bytes, &length))
        return {};
    std::string out(bytes, static_cast<std::size_t>(length));
    GlobalFree(bytes);
    return out;
}

// A table of the lists; `given` false when the list is null (no check of that width).
struct Table {
    bool given = false;
    std::vector<BYTE> bytes;
};

bool single_table(const UINT* ids, Table& table)
{
    if (ids == nullptr)
        return true;
    // Set before the table is built: a list that yields no ranges must still count as given, so
    // that it refuses its characters instead of skipping the check.
    table.given = true;
    int count = 0;
    BYTE* bytes = BuildByteTable(ids, &count);
    if (bytes == nullptr)
        return false;
    // The end marker is cut off, since its zeros would otherwise read as ranges or entries for
    // byte 0. A count of 8 keeps 4 bytes, which are two ranges.
    if (count > kTableEnd)
        table.bytes.assign(bytes, bytes + count - kTableEnd);
    GlobalFree(bytes);
    return true;
}

bool double_table(const UINT* ids, Table& table)
{
    if (ids == nullptr)
        return true;
    table.given = true;
    BYTE* bytes = nullptr;
    int count = 0;
    if (!BuildDoubleByteTable(ids, &bytes, &count))
        return false;
    // BuildDoubleByteTable adds no end marker to its count, so the bytes are taken whole.
    table.bytes.assign(bytes, bytes + count);
    GlobalFree(bytes);
    return true;
}

bool in_single_ranges(const Table& table, BYTE c)
{
    // Bytes are read as low and high pairs with both ends included; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < table.bytes.size(); i += 2)
        if (c >= table.bytes[i] && c <= table.bytes[i + 1])
            return true;
    return false;
}

bool in_double_ranges(const Table& table, unsigned character)
{
    for (std::size_t i = 0; i + 3 < table.bytes.size(); i += 4) {
        // Four bytes make one range: 81 40 81 7E allows 0x8140 to 0x817E.
        const unsigned first = table.bytes[i] << 8 | table.bytes[i + 1];
        const unsigned last = table.bytes[i + 2] << 8 | table.bytes[i + 3];
        if (character >= first && character <= last)
            return true;
    }
    return false;
}

bool listed_single(const Table& table, BYTE c)
{
    // A forbidden table is a plain list, so each byte stands for itself and not for one end of a
    // range.
    for (BYTE b : table.bytes)
        if (b == c)
            return true;
    return false;
}

bool listed_double(const Table& table, unsigned character)
{
    for (std::size_t i = 0; i + 1 < table.bytes.size(); i += 2)
        if ((static_cast<unsigned>(table.bytes[i]) << 8 | table.bytes[i + 1]) == character)
            return true;
    return false;
}

}  // namespace

// On success the caller owns the table and releases it with GlobalFree; on failure the outputs
// stay null and 0.
bool BuildDoubleByteTable(const UINT* string_ids, BYTE** table, int* count)
{
    *table = nullptr;
    *count = 0;
    if (string_ids == nullptr)
        return false;
    std::vector<BYTE> bytes;
    for (const UINT* id = string_ids; *id != 0; ++id) {
        WCHAR text[kTableTextChars] = {};
        if (LoadStringW(GetResourceInstance(), *id, text, kTableTextChars) <= 0)
            return false;
        const std::u16string items = text;
        std::size_t start = 0;
        // The comparison lets a text that ends in a comma give one last empty item, which adds no
        // byte; `start` then lies past the size and ends the loop.
        while (start <= items.size()) {
            std::size_t end = items.find(u',', start);
            if (end == std::u16string::npos)
                end = items.size();
            std::u16string item = items.substr(start, end - start);
            while (!item.empty() && (item.front() == u' ' || item.front() == u'\t'))
                item.erase(0, 1);
            if (item.rfind(u"DB:", 0) == 0)
                item.erase(0, 3);
            unsigned value = 0;
            std::size_t digits = 0;
            // At most four digits are read and the rest of the item is ignored. An item that
            // starts with no digit adds nothing.
            for (; digits < item.size() && digits < 4 && HexDigitValue(item[digits]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(HexDigitValue(item[digits]));
            if (digits > 0) {
                // The number decides the width, not the digits typed: "DB:8140" gives 81 and 40,
                // while "0040" gives the single byte 40, which shifts the pairing of the bytes
                // after it.
                if (value > 0xFF)
                    bytes.push_back(static_cast<BYTE>(value >> 8));
                bytes.push_back(static_cast<BYTE>(value & 0xFF));
            }
            start = end + 1;
        }
    }
    // The extra byte keeps the request above zero when no item gave a byte, so an empty table is
    // still a non-null block.
    auto* out = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes.size() + 1));
    if (out == nullptr)
        return false;
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    *table = out;
    *count = static_cast<int>(bytes.size());
    return true;
}

// With "-" and "." as the characters, "-12.5" with the sign dropped and decimals on becomes "125",
// and *length goes from 5 to 4. Taking out the separator does not change *length, so callers must
// measure the buffer.
int PrepareNumberText(WORD flags, int max_decimals, const char* text, int* length, char* buffer)
{
    if (text == nullptr || length == nullptr || buffer == nullptr || *length < 0)
        return 0;
    buffer[0] = 0;
    const char minus = rule_char(kMinusSignString), plus = rule_char(kPlusSignString);
    const char separator = rule_char(kDecimalSeparatorString);
    const std::size_t n = strnlen(text, static_cast<std::size_t>(*length));
    std::size_t from = 0;
    if ((flags & TEXT_RULE_SIGN) != 0 && n > 0 && text[0] != 0 && (text[0] == minus || text[0] == plus)) {
        // Dropping is tested first, so it wins when both sign flags are set. With neither, the
        // sign is copied along.
        if ((flags & TEXT_RULE_DROP_SIGN) != 0) {
            from = 1;
            --*length;
        } else if ((flags & TEXT_RULE_REJECT_SIGN) != 0) {
            return 0;
        }
    }
    std::memcpy(buffer, text + from, n - from);
    buffer[n - from] = 0;
    if ((flags & TEXT_RULE_DECIMALS) != 0 && separator != 0) {
        char* at = std::strchr(buffer, separator);
        if (at != nullptr) {
            // A second separator refuses the text, even with TEXT_RULE_LENIENT.
            if (std::strchr(at + 1, separator) != nullptr)
                return 0;
            if ((flags & TEXT_RULE_LENIENT) == 0 && static_cast<int>(std::strlen(at + 1)) > max_decimals)
                return 0;
            // The extra one moves the terminator along with the digits.
            std::memmove(at, at + 1, std::strlen(at + 1) + 1);
        }
    }
    // A text of only a dropped sign or only a separator ends up empty and fails here, with
    // TEXT_RULE_LENIENT too.
    return buffer[0] != 0 ? 1 : 0;
}

int ValidateTextChars(const WCHAR* text, const UINT* single_ranges, const UINT* double_ranges,
                      const UINT* forbidden_single, const UINT* forbidden_double, WORD flags, int max_decimals)
{
    char* bytes = nullptr;
    int length = 0;
    if (text == nullptr || !WideToAnsiExact(text, &bytes, &length))
        return 0;
    std::string ansi(bytes, static_cast<std::size_t>(length));
    WipeBytes(bytes, static_cast<SIZE_T>(length));
    GlobalFree(bytes);
    int passes = 0;
    if (ansi.empty()) {
        // An empty text is decided by the flag alone; no table is loaded, so a missing string
        // cannot refuse it.
        passes = (flags & TEXT_RULE_LENIENT) != 0 ? 1 : 0;
    } else {
        bool ok = true;
        if ((flags & (TEXT_RULE_SIGN | TEXT_RULE_DECIMALS)) != 0) {
            std::string prepared(ansi.size() + 1, '\0');
            int n = static_cast<int>(ansi.size());
            ok = PrepareNumberText(flags, max_decimals, ansi.c_str(), &n, prepared.data()) != 0;
            // Cut to the text's real length; the zero bytes left over would otherwise be checked
            // as characters.
            prepared.resize(std::strlen(prepared.c_str()));
            ansi.swap(prepared);
            // After the swap `prepared` holds the text as typed, so that copy is wiped here and
            // the prepared one at the end.
            WipeBytes(prepared.data(), prepared.size());
        }
        Table single, wide, no_single, no_wide;
        // The chain stops at the first table that fails. A null list succeeds with `given` false,
        // which allows every character of that width, or forbids none.
        ok = ok && single_table(single_ranges, single) && double_table(double_ranges, wide) &&
             single_table(forbidden_single, no_single) && double_table(forbidden_double, no_wide);
        const std::string wide_space = rule_bytes(kWideSpaceString);
        const UINT code_page = ValidCodePage(GetACP());
        std::size_t spaces = 0;
        for (std::size_t i = 0; ok && i < ansi.size(); ++i) {
            const BYTE c = static_cast<BYTE>(ansi[i]);
            // A lead byte that ends the text has no trail byte and is checked as a single byte.
            if (IsDBCSLeadByteEx(code_page, c) && i + 1 < ansi.size()) {
                const unsigned character = static_cast<unsigned>(c) << 8 | static_cast<BYTE>(ansi[i + 1]);
                ok = (!wide.given || in_double_ranges(wide, character)) && !listed_double(no_wide, character);
                // A wide space counts as two, so that `spaces` compares with the size in bytes:
                // one wide space and one blank make 3 of 3.
                if (wide_space.size() == 2 && ansi.compare(i, 2, wide_space) == 0)
                    spaces += 2;
                // Steps over the trail byte, which must not be tested as a character of its own.
                ++i;
            } else {
                ok = (!single.given || in_single_ranges(single, c)) && !listed_single(no_single, c);
                if (std::isspace(c))
                    ++spaces;
            }
        }
        if (ok && (flags & TEXT_RULE_NOT_ALL_SPACES) != 0 && spaces == ansi.size())
            ok = false;
        passes = ok ? 1 : 0;
    }
    WipeBytes(ansi.data(), ansi.size());
    return passes;
}

int ValidateRuleSetChars(const WCHAR* text, const CharRuleSet* rules, WORD flags, int max_decimals)
{
    if (rules == nullptr)
        return ValidateTextChars(text, nullptr, nullptr, nullptr, nullptr, flags, max_decimals);
    return ValidateTextChars(text, rules->single_byte_ranges, rules->double_byte_ranges,
                             rules->forbidden_single_bytes, rules->forbidden_double_bytes, flags, max_decimals);
}
