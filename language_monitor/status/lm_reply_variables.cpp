// Variables, inquire and configuration replies, the service tag, the panel language, and the
// printer option list.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_status.h"

namespace {

// The tables of this type end with a null text, which is what stops the loop in store_choice.
struct Choice {
    const char* text;
    DWORD value;
};

// Matched as prefixes in this order.
static const Choice kPaperTypes[] = {{"NORMAL", 16}, {"HEAVY", 18},   {"OHP", 2},      {"CARD", 3},     {"RECYCLE", 16},
                                     {"COATED", 17}, {"LABEL", 6},    {"ENVELOPE", 7}, {"MLIGHT", 11},  {"COATED2", 17},
                                     {"SHEAVY", 18}, {"NOSEL", 14},   {"USER", 19},    {nullptr, 0}};
static const Choice kOnOff[] = {{"ON", 1}, {"OFF", 0}, {nullptr, 0}};
static const Choice kTrayDirection[] = {{"SHORT", 0}, {"LONG", 1}, {nullptr, 0}};
static const Choice kOutBins[] = {{"OUTTRAY1", 1}, {"OUTTRAY2", 2}, {nullptr, 0}};

// The position plus one is the number HandleLanguageReply stores, ENGLISH being 1 and HUNGARIAN
// 19. Inserting a name in the middle would renumber those after it.
static const char* const kPanelLanguages[] = {"ENGLISH",   "FRENCH",   "GERMAN",  "ITALIAN", "SPANISH",
                                              "DANISH",    "DUTCH",    "FINNISH", "NORWEGIAN", "POLISH",
                                              "PORTUGUESE", "SWEDISH", "CHINESE", "JAPANESE", "BRAZILIAN",
                                              "RUSSIAN",   "TURKISH",  "CZECH",   "HUNGARIAN"};

// The variable keywords; a line goes to the longest one it starts with.
static const char* const kVariableKeywords[] = {"COPIES",  "ORIENTATION", "RET",     "ECONOMODE", "INTRAY",
                                                "POWERSAVE", "PAPER",     "TIMEOUT", "DUPLEX",    "BINDPOSITION",
                                                "POWERSAVETIME", "OUTBIN"};

bool starts(const char* text, const char* end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return text <= end && static_cast<std::size_t>(end - text) >= length && std::memcmp(text, prefix, length) == 0;
}

// Length decides, not table order: POWERSAVETIME=15 starts with both POWERSAVE and POWERSAVETIME
// and goes to the latter. Null means that no keyword fits.
const char* longest_keyword(const char* text, const char* end)
{
    const char* best = nullptr;
    for (const char* keyword : kVariableKeywords)
        if (starts(text, end, keyword) && (best == nullptr || std::strlen(keyword) > std::strlen(best))) best = keyword;
    return best;
}

// The first choice the value starts with, stored under `name`.
void store_choice(LmPortContext* port, const char* value, const char* end, const Choice* choices, const char* name)
{
    for (const Choice* c = choices; c->text != nullptr; ++c) {
        // COATED2 already stops at the COATED row, which does no harm as both carry 17. Rows whose
        // values differ need the longer text first. A value that fits no row leaves the stored one
        // unchanged.
        if (starts(value, end, c->text)) {
            LmWriteStatusValue(port, name, &c->value, 4);
            return;
        }
    }
}

// One variable: the keyword, the text after it, and its value after the separator.
void store_variable(LmPortContext* port, const char* keyword, const char* after, const char* value, const char* end)
{
    if (std::strcmp(keyword, "POWERSAVETIME") == 0) {
        const DWORD minutes = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        // The character right behind the keyword picks the timer: POWERSAVETIME2 goes to
        // OppPowerSaveTime2, anything else to OppPowerSaveTime.
        LmWriteStatusValue(port, *after == '2' ? "OppPowerSaveTime2" : "OppPowerSaveTime", &minutes, 4);
    } else if (std::strcmp(keyword, "OUTBIN") == 0) {
        store_choice(port, value, end, kOutBins, "OppOuttray");
    } else if (std::strcmp(keyword, "PAPER") == 0) {
        if (starts(after, end, "SORT")) {
            store_choice(port, value, end, kOnOff, "OppPaperSort");
        } else if (starts(after, end, "TYPE")) {
            const char digit = after + 4 < end ? after[4] : 0;
            static const char* const kTrayValues[] = {"OppPaperType1", "OppPaperType2", "OppPaperType3",
                                                      "OppPaperType4", "OppPaperType5"};
            // Exactly one digit from 1 to 5 selects a tray: PAPERTYPE3 goes to OppPaperType3,
            // while PAPERTYPE12 and a plain PAPERTYPE go to OppPaperType.
            const bool tray = digit >= '1' && digit <= '5' && (after + 5 >= end || after[5] < '0' || after[5] > '9');
            store_choice(port, value, end, kPaperTypes, tray ? kTrayValues[digit - '1'] : "OppPaperType");
        }
    } else if (std::strcmp(keyword, "INTRAY") == 0) {
        if (starts(after, end, "MTDIR")) store_choice(port, value, end, kTrayDirection, "OppIntrayMTDir");
    }
    // The other keywords name values the table has no row for.
}

// The stored value is a four-byte count followed by eight-byte entries: id, second id, then the
// installed number in four bytes. A count of 2 therefore copies 16 bytes from offset 4. False
// means there is no value, and entries is then empty.
bool read_options(LmPortContext* port, std::vector<BYTE>& entries)
{
    entries.clear();
    const BYTE* data = LmStatusValue(port, "PrinterOptConfig");
    if (data == nullptr) return false;
    DWORD count = 0;
    std::memcpy(&count, data, 4);
    entries.assign(data + 4, data + 4 + 8 * count);
    return true;
}

// The count is derived from the vector's size, so entries must hold whole eight-byte records. An
// empty list is still written, as a bare zero count.
int write_options(LmPortContext* port, const std::vector<BYTE>& entries)
{
    std::vector<BYTE> value(4 + entries.size());
    const DWORD count = static_cast<DWORD>(entries.size() / 8);
    std::memcpy(value.data(), &count, 4);
    if (!entries.empty()) std::memcpy(value.data() + 4, entries.data(), entries.size());
    return LmWriteStatusValue(port, "PrinterOptConfig", value.data(), static_cast<DWORD>(value.size())) ? 1 : 0;
}

// memcpy is used because a byte vector promises no alignment or type for a WORD read. The index
// must be below the entry count.
WORD entry_id(const std::vector<BYTE>& entries, std::size_t index)
{
    WORD id = 0;
    std::memcpy(&id, entries.data() + 8 * index, 2);
    return id;
}

// The walk of a variables or configuration reply; `line` handles one logical line:
// 1 done, 0 incomplete.
template <typename Line>
int walk_lines(const char* text, const char* end, const char** out, Line line)
{
    const char* at = text;
    // A form feed at the start of a line ends the walk and is left in place for the caller.
    // Returning 6 leaves out at the pending line, so lines already stored are not walked again.
    while (at < end && *at != static_cast<char>(LM_FORM_FEED)) {
        const char* logical = LmLogicalLineEnd(at, end);
        if (logical == nullptr) {
            // The last line before the form feed needs no look at the next line.
            const char* feed = LmLineEnd(at, end);
            if (feed == nullptr || feed + 1 >= end || feed[1] != static_cast<char>(LM_FORM_FEED)) {
                *out = at;
                return 6;
            }
            logical = feed;
        }
        // The range handed over includes the line feed, so a handler can search it to the end
        // without losing the last character.
        if (!line(at, logical + 1)) {
            *out = at;
            return 6;
        }
        at = logical + 1;
    }
    *out = at;
    return at < end ? 5 : 6;
}

}  // namespace

int HandleVariablesReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD* state)
{
    const int result = walk_lines(text, end, out, [&](const char* line, const char* line_end) {
        const char* keyword = longest_keyword(line, line_end);
        // Unknown keywords are passed over here, unlike in HandleStatusReply, where they make the
        // reply wait.
        if (keyword == nullptr) return true;
        const char* after = line + std::strlen(keyword);
        // Searching from behind the keyword lets a suffix such as TYPE3 stand before the
        // separator; store_variable reads that suffix through after.
        const char* equals = static_cast<const char*>(std::memchr(after, '=', static_cast<std::size_t>(line_end - after)));
        if (equals != nullptr) store_variable(port, keyword, after, equals + 1, line_end);
        return true;
    });
    // The top bit is raised only once the form feed is reached, so a reply still arriving does not
    // look complete to the owner of state.
    if (result == 5 && state != nullptr) *state |= 0x80000000u;
    return result;
}

// Handles the answer to a question about one variable, with the keyword on the first line and its
// value on the next. It waits for the form feed, since the value is useless without its full text.
// PAPERTYPE1 followed by a line HEAVY stores 18 under OppPaperType1.
int HandleInquireReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    const char* feed = LmFindFormFeed(text, end);
    if (feed == nullptr) {
        *out = text;
        return 6;
    }
    *out = feed;
    LmReplyParser& parser = *LmReplyParserOf(port);
    // The low mode bit is set just around the store. There is no return between setting and
    // clearing it, and an early exit added here would have to clear it too.
    parser.mode |= 0x1;
    const char* keyword = longest_keyword(text, feed);
    if (keyword != nullptr) {
        const char* after = text + std::strlen(keyword);
        const char* line_feed = LmLineEnd(after, feed);
        if (line_feed != nullptr) store_variable(port, keyword, after, line_feed + 1, feed);
    }
    parser.mode &= ~0x1u;
    return 5;
}

int HandleConfigReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    LmReplyParser& parser = *LmReplyParserOf(port);
    // A last result of 5 means the previous reply was finished and this is the first pass over a
    // new one. After a 6 the removal must not run again, or it would drop an option that an
    // earlier line of the same reply had added.
    if (parser.lastResult == 5) {
        RemovePrinterOption(1001, 1001, port);
        RemovePrinterOption(1, 1, port);
    }
    return walk_lines(text, end, out, [&](const char* line, const char* line_end) {
        if (starts(line, line_end, "INTRAY")) {
            const char* tray = line + 6;
            if (tray < line_end && *tray >= '0' && *tray <= '9' && starts(tray + 1, line_end, "TYPE")) {
                // One digit is read: INTRAY2TYPE=LARGE gives id 2 and class 3, and NORMAL gives
                // class 2. Other values leave the class at 0, and the tray is then not touched.
                const WORD id = static_cast<WORD>(*tray - '0');
                const char* equals = static_cast<const char*>(std::memchr(tray, '=', static_cast<std::size_t>(line_end - tray)));
                WORD tray_class = 0;
                if (equals != nullptr && starts(equals + 1, line_end, "LARGE")) tray_class = 3;
                if (equals != nullptr && starts(equals + 1, line_end, "NORMAL")) tray_class = 2;
                const BYTE* trays = LmStatusValue(port, "PrinterBinConfig");
                if (tray_class != 0 && trays != nullptr) {
                    DWORD count = 0;
                    std::memcpy(&count, trays, 4);
                    // The change is made in a copy and handed to LmWriteStatusValue, so the stored
                    // value is replaced through the normal write path.
                    std::vector<BYTE> copy(trays, trays + 4 + 12 * count);
                    for (DWORD i = 0; i < count; ++i) {
                        WORD entry = 0;
                        std::memcpy(&entry, copy.data() + 4 + 12 * i, 2);
                        if (entry != id) continue;
                        // Entries are 12 bytes long after the four-byte count, with the id first
                        // and the class two bytes in. For i = 1 the id is at offset 16 and the
                        // class at 18.
                        std::memcpy(copy.data() + 4 + 12 * i + 2, &tray_class, 2);
                        LmWriteStatusValue(port, "PrinterBinConfig", copy.data(), static_cast<DWORD>(copy.size()));
                        break;
                    }
                }
            }
        } else if (starts(line, line_end, "DUPLEX")) {
            // The option was removed at the start of the reply, so it comes back only when the
            // printer reports a DUPLEX line.
            AddPrinterOption(1, 1, 0, port);
        } else if (starts(line, line_end, "OUT TRAYS")) {
            // The section shows the second output tray when one of its lines names it.
            if (std::string(line, line_end).find("OUTTRAY2") != std::string::npos) AddPrinterOption(6001, 6001, 0, port);
        }
        return true;
    });
}

int HandleServiceTagReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    const char* feed = LmLineEnd(text, end);
    const char* form_feed = LmFindFormFeed(text, end);
    if (feed == nullptr || form_feed == nullptr) {
        *out = text;
        return 6;
    }
    // Clearing first keeps the tail of a longer earlier tag from showing behind a shorter new one.
    // At most seven characters are copied.
    std::memset(port->status.serviceTag, 0, sizeof port->status.serviceTag);
    std::memcpy(port->status.serviceTag, text, std::min<std::size_t>(7, static_cast<std::size_t>(feed - text)));
    // The port's own field is updated on every complete reply; the status value is written only
    // while a refresh is running.
    if (port->status.refreshInProgress) {
        BYTE tag[32] = {};
        std::memcpy(tag, port->status.serviceTag, 7);
        LmWriteStatusValue(port, "ServiceTag", tag, sizeof tag);
    }
    *out = form_feed;
    return 5;
}

int HandleLanguageReply(LmPortContext* port, const char* text, const char* end, const char** out, DWORD*)
{
    const char* feed = LmLineEnd(text, end);
    const char* form_feed = LmFindFormFeed(text, end);
    if (feed == nullptr || form_feed == nullptr) {
        *out = text;
        return 6;
    }
    // Zero stands for a language that is not in the list, and it is stored like a known one,
    // replacing the earlier number.
    DWORD number = 0;
    for (DWORD i = 0; i < std::size(kPanelLanguages); ++i) {
        if (starts(text, feed, kPanelLanguages[i])) {
            number = i + 1;
            break;
        }
    }
    port->status.displayLanguage = static_cast<WORD>(number);
    if (port->status.refreshInProgress) LmWriteStatusValue(port, "DisplayLang", &number, 4);
    *out = form_feed;
    return 5;
}

// Both ids have to match; the installed number is not looked at. A missing list counts as not
// having the option.
int HasPrinterOption(WORD id, WORD second, LmPortContext* port)
{
    std::vector<BYTE> entries;
    if (!read_options(port, entries)) return 0;
    for (std::size_t i = 0; i < entries.size() / 8; ++i) {
        WORD a = 0, b = 0;
        std::memcpy(&a, entries.data() + 8 * i, 2);
        std::memcpy(&b, entries.data() + 8 * i + 2, 2);
        if (a == id && b == second) return 1;
    }
    return 0;
}

// Returns 0 without writing when the pair is already there, even if its installed number differs.
// Otherwise the whole list is built again with the new entry last in line, and a missing list
// simply starts empty.
int AddPrinterOption(WORD id, WORD second, DWORD installed, LmPortContext* port)
{
    if (HasPrinterOption(id, second, port)) return 0;
    std::vector<BYTE> old;
    read_options(port, old);
    std::vector<BYTE> added(8);
    std::memcpy(added.data(), &id, 2);
    std::memcpy(added.data() + 2, &second, 2);
    std::memcpy(added.data() + 4, &installed, 4);
    old.insert(old.end(), added.begin(), added.end());
    // Each entry goes after the first entry whose id is at least its own and whose successor
    // is below it; else at the end.
    std::vector<BYTE> list;
    for (std::size_t i = 0; i < old.size() / 8; ++i) {
        const WORD own = entry_id(old, i);
        std::size_t at = list.size() / 8;
        for (std::size_t j = 0; j < list.size() / 8; ++j) {
            const bool successor_below = j + 1 >= list.size() / 8 ? false : entry_id(list, j + 1) < own;
            // The last entry has no successor and so never triggers an insertion. Adding 1001 to
            // 6001, 1 gives 6001, 1001, 1, but adding 6001 to a list holding just 1 puts it at the
            // end.
            if (entry_id(list, j) >= own && successor_below) {
                at = j + 1;
                break;
            }
        }
        list.insert(list.begin() + static_cast<long>(8 * at), old.begin() + static_cast<long>(8 * i),
                    old.begin() + static_cast<long>(8 * i + 8));
    }
    return write_options(port, list);
}

// Drops every entry with this pair. The list is written back even when nothing matched, so an
// absent value becomes a list with a zero count.
int RemovePrinterOption(WORD id, WORD second, LmPortContext* port)
{
    std::vector<BYTE> entries;
    read_options(port, entries);
    std::vector<BYTE> kept;
    for (std::size_t i = 0; i < entries.size() / 8; ++i) {
        WORD a = 0, b = 0;
        std::memcpy(&a, entries.data() + 8 * i, 2);
        std::memcpy(&b, entries.data() + 8 * i + 2, 2);
        if (a == id && b == second) continue;
        kept.insert(kept.end(), entries.begin() + static_cast<long>(8 * i), entries.begin() + static_cast<long>(8 * i + 8));
    }
    return write_options(port, kept);
}
