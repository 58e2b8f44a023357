// The device id's list of input trays into the port's "LM_InputTray" answer.
#include "language_monitor/status/lm_tray_list.h"

#include <climits>
#include <cstring>

#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_option_cache.h"
#include "platform/win32/sync.h"

namespace {

// Turns the tray pair of a device id into the words of the "LM_InputTray" answer: a count, then
// eight words per tray. The list is parsed whole into a local array, and the option is set under
// the channel lock only after the parse succeeds, so a broken list never reaches the port. The
// parser moves one cursor through numbers and separators and gives up at the first character that
// does not fit.
constexpr char kEntrySeparator = '/';
constexpr char kWordSeparator = ',';

// One signed decimal number from `at` up to `end`; false for no digit or one past 32 bits.
bool parse_word(const char*& at, const char* end, LONG* out)
{
    bool negative = false;
    if (at < end && *at == '-') {
        negative = true;
        ++at;
    }
    long long value = 0;
    const char* digits = at;
    while (at < end && *at >= '0' && *at <= '9') {
        value = value * 10 + (*at - '0');
        // The limit is one above INT_MAX so that -2147483648 can still be read; 2147483648 without
        // the sign is refused after the loop. Stopping here also keeps a long run of digits from
        // overflowing `value`.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
        ++at;
    }
    if (at == digits) return false;
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    *out = static_cast<LONG>(value);
    return true;
}

}  // namespace

bool LmParseTrayList(const char* value, std::size_t length, LONG words[LM_MOST_LISTED_TRAYS * LM_TRAY_ENTRY_WORDS],
                     DWORD* count)
{
    *count = 0;
    if (length == 0) return true;
    const char* at = value;
    const char* end = value + length;
    for (;;) {
        // Checked before parsing, so a seventeenth entry is refused before it could write past
        // `words`.
        if (*count == LM_MOST_LISTED_TRAYS) return false;
        for (DWORD w = 0; w < LM_TRAY_ENTRY_WORDS; ++w) {
            if (w != 0) {
                if (at == end || *at != kWordSeparator) return false;
                ++at;
            }
            if (!parse_word(at, end, &words[*count * LM_TRAY_ENTRY_WORDS + w])) return false;
        }
        ++*count;
        if (at == end) return true;
        if (*at != kEntrySeparator) return false;
        // Another entry has to follow, so a trailing '/' fails on its missing digit.
        ++at;
    }
}

bool LmDecodeTrayList(const char* id, std::size_t length, LmPortContext* port)
{
    static const char* const kTrayKeys[] = {"TRAYS:"};
    std::size_t n = 0;
    const char* value = LmDeviceIdValue(id, length, kTrayKeys, 1, &n);
    if (value == nullptr) return false;
    LONG trays[1 + LM_MOST_LISTED_TRAYS * LM_TRAY_ENTRY_WORDS] = {};
    DWORD count = 0;
    if (!LmParseTrayList(value, n, trays + 1, &count)) return false;
    // Word 0 is the count: two trays are stored as 4 * (1 + 2 * 8) = 68 bytes, an empty list as 4.
    trays[0] = static_cast<LONG>(count);
    EnterCriticalSection(port->channel.channelLock);
    const bool stored = LmSetInstalledOption(port, "LM_InputTray", reinterpret_cast<const BYTE*>(trays),
                                             static_cast<DWORD>(sizeof(LONG) * (1 + count * LM_TRAY_ENTRY_WORDS)));
    LeaveCriticalSection(port->channel.channelLock);
    return stored;
}
