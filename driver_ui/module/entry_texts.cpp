// The texts of the print-time entry component and the reading of its answer.
#include "driver_ui/module/entry_texts.h"

#include <cstring>
#include <vector>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/base/runtime_codepage.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/event_setting_ids.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// Turns resource strings into the ANSI texts and character ranges of an entry prompt, and stores
// what the prompt answers. Going out, strings are loaded, joined, paired into ranges and put
// behind a prefix. Coming back, ParseEntryResult cuts the answer at its zeros, and write_entry
// turns each value into wide text and writes it to the DEVMODE and settings. Nothing is kept
// between calls, and the working copies of the answer are zeroed before they are released.
constexpr UINT kStrSpecPrefix = 9266;
constexpr DWORD kAnswerBytes = 1024;
// Text i of the answer goes to item i, so this order must match the order in which the answer
// lists its texts.
constexpr WORD kAnswerItems[3] = {FUNC_OWNER_TEXT, FUNC_ENTRY_THIRD, FUNC_ENTRY_SECRET};

bool hex_number(const std::string& text, unsigned long* value)
{
    // Eight digits are the most a 32-bit unsigned long holds, so the sum below cannot overflow.
    // "2A" gives 2, then 2 * 16 + 10 = 42.
    if (text.empty() || text.size() > 8)
        return false;
    *value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        *value = *value * 16 + static_cast<unsigned long>(digit);
    }
    return true;
}

void wipe(void* bytes, std::size_t size)
{
    // Through a volatile pointer the compiler may not drop these writes, as it could for memory
    // that is freed right after.
    volatile BYTE* p = static_cast<volatile BYTE*>(bytes);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void wipe(std::string& text)
{
    // The bytes go first: clear() resets the length and need not touch the characters.
    wipe(text.data(), text.size());
    text.clear();
}

// One value written, the secret one in its stored form.
bool write_entry(WORD item, const std::string& value, BYTE* devmode, BYTE* settings, bool obscure)
{
    WCHAR* wide = nullptr;
    int chars = 0;
    if (!CodePageToWide(value.c_str(), &wide, &chars, CP_ACP) || !wide)
        return false;
    bool written;
    WCHAR* stored = nullptr;
    // An empty value skips the transcoding and is written as plain empty text.
    if (obscure && wide[0] != 0)
        written = TranscodeObscuredString(1, wide, &stored) == 1 && stored &&
                  dm_WriteText(item, devmode, settings, stored);
    else
        written = dm_WriteText(item, devmode, settings, wide);
    // Reached whether or not the write succeeded, so a failed write leaves no readable copy in the
    // freed buffers.
    wipe(wide, static_cast<std::size_t>(chars) * sizeof(WCHAR));
    GlobalFree(wide);
    if (stored) {
        wipe(stored, static_cast<std::size_t>(lstrlenW(stored)) * sizeof(WCHAR));
        GlobalFree(stored);
    }
    return written;
}

}  // namespace

bool LoadAnsiResourceString(HINSTANCE resources, UINT id, std::string* out)
{
    WCHAR text[257] = {};
    // LoadStringW gives 0 for a missing string and for an empty one, so both count as missing;
    // *out is then left as it was.
    if (!resources || LoadStringW(resources, id, text, 257) <= 0)
        return false;
    char* ansi = nullptr;
    int bytes = 0;
    if (!AnsiToCodePage(text, &ansi, &bytes, CP_ACP))
        return false;
    out->assign(ansi, static_cast<std::size_t>(bytes));
    GlobalFree(ansi);
    return true;
}

std::string BuildTripleString(const std::string& a, const std::string& b, const std::string& c)
{
    std::string out;
    // "ab", "" and "c" give 7 bytes: a b 0 0 c 0 0. An empty text also makes two zeros in a row,
    // so a double zero alone does not mark the end.
    for (const std::string* text : {&a, &b, &c}) {
        out += *text;
        out.push_back('\0');
    }
    out.push_back('\0');
    return out;
}

bool BuildCharRanges(HINSTANCE resources, std::initializer_list<UINT> ids, bool strip, std::string* out)
{
    std::string joined;
    for (UINT id : ids) {
        std::string text;
        if (!LoadAnsiResourceString(resources, id, &text))
            return false;
        joined += (joined.empty() ? "" : ",") + text;
    }
    if (strip) {
        // The text before the first comma keeps all its characters: "41,abc5A" becomes "41,5A".
        // The search resumes right behind the comma, on the text that moved up.
        for (std::size_t at = joined.find(','); at != std::string::npos; at = joined.find(',', at + 1))
            joined.erase(at + 1, 3);
    }
    std::vector<std::string> parts;
    // The test is <= so that a trailing comma still yields a last, empty part.
    for (std::size_t start = 0; start <= joined.size();) {
        const std::size_t end = joined.find(',', start);
        parts.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    out->clear();
    auto add = [&](const std::string& range) { *out += (out->empty() ? "" : ",") + range; };
    // Parts are taken two by two: "41,5A,30,30" gives "41-5A,30". The numbers serve only for
    // comparing; the output keeps the original spelling. A pair that is not wholly hexadecimal, or
    // a last part without a partner, is passed on as it stands.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        unsigned long low = 0, high = 0;
        if (i + 1 < parts.size() && hex_number(parts[i], &low) && hex_number(parts[i + 1], &high)) {
            if (high > low)
                add(parts[i] + "-" + parts[i + 1]);
            else if (high == low)
                add(parts[i]);
        } else if (!parts[i].empty()) {
            add(parts[i]);
            if (i + 1 < parts.size() && !parts[i + 1].empty())
                add(parts[i + 1]);
        }
    }
    return true;
}

bool BuildInputSpec(HINSTANCE resources, std::initializer_list<UINT> first, std::initializer_list<UINT> second,
                    std::string* out)
{
    std::string prefix, a, b;
    // *out is assigned only once all three pieces exist, so a failure leaves it unchanged.
    if (!LoadAnsiResourceString(resources, kStrSpecPrefix, &prefix) || !BuildCharRanges(resources, first, false, &a) ||
        !BuildCharRanges(resources, second, true, &b))
        return false;
    *out = prefix + a + (!a.empty() && !b.empty() ? "," : "") + b;
    return true;
}

BOOL ParseEntryResult(const char* answer, DWORD size, BYTE* devmode, BYTE* settings, DddContext*)
{
    if (!answer)
        return FALSE;
    const DWORD bound = size < kAnswerBytes ? size : kAnswerBytes;
    DWORD at = 0;
    for (int i = 0; i < 3; ++i) {
        // Each text must end inside the answer.
        const void* end = at < bound ? std::memchr(answer + at, '\0', bound - at) : nullptr;
        if (!end)
            return FALSE;
        std::string text(answer + at, static_cast<const char*>(end) - (answer + at));
        // The 1 steps over the zero: for "a=x", "b=y", "c=z" the offset runs 0, 4, 8, 12. An
        // answer that ends early fails the bound test of the next pass.
        at += static_cast<DWORD>(text.size()) + 1;
        // Only the first '=' splits, so "k=a=b" stores "a=b" and "k=" stores an empty value; a
        // text without '=' ends the parsing with FALSE. Values are written one at a time, so FALSE
        // does not mean that nothing was stored.
        const std::size_t equals = text.find('=');
        bool written = false;
        if (equals != std::string::npos) {
            std::string value = text.substr(equals + 1);
            // The secret is a scrambled item on every model: its plain id hands out what is
            // stored, so it is never stored in the clear.
            written = write_entry(kAnswerItems[i], value, devmode, settings, kAnswerItems[i] == FUNC_ENTRY_SECRET);
            wipe(value);
        }
        wipe(text);
        if (!written)
            return FALSE;
    }
    return TRUE;
}
