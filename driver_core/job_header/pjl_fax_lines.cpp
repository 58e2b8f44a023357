// The fax destination lines of the job header, one per destination of the fax cursor.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/base/runtime_utils.h"
#include "driver_core/job_header/pjl_header.h"
#include "driver_core/job_header/setting_ids.h"
#include "platform/win32/byte_order.h"
#include "settings_items/fax_block.h"

namespace {

// Byte offsets into one 742-byte destination entry. The fields from the number onward adjoin, so a
// change to one size shifts all that follow: 516 + 18 = 534, 538 + 120 = 658, 658 + 42 = 700. Text
// sizes are in bytes, so 258 bytes hold 129 UTF-16 units.
constexpr size_t kEntryKind = 0;
constexpr size_t kEntryNumber = 2;
constexpr size_t kEntryNumberBytes = 258;
constexpr size_t kEntrySenderSelector = 260;
constexpr size_t kEntryResolution = 510;
constexpr size_t kEntryExtensionKind = 512;
constexpr size_t kEntrySubAddressNumber = 514;
constexpr size_t kEntrySubAddress = 516;
constexpr size_t kEntrySubAddressBytes = 18;
constexpr size_t kEntryExtensionNumber = 534;
constexpr size_t kEntryExtensionFlag = 536;
constexpr size_t kEntryExtensionList = 538;
constexpr size_t kEntryExtensionListBytes = 120;
constexpr size_t kEntryText5 = 658;
constexpr size_t kEntryText6 = 700;
constexpr size_t kEntryText56Bytes = 42;

constexpr int kLineBuffer = 512;
constexpr size_t kMaxText = 128;
// Bound on groups 5 and 6 together, braces and digits included: two texts of 40 characters in all
// count 40 + 3 + 3 = 46 and still pass.
constexpr size_t kMaxGroups56 = 47;  // exclusive
constexpr size_t kMaxExtensionList = 80;

// Destination texts come from applications and the phone book: no control character and no
// quote may reach the PJL line.
bool safe_text(const std::u16string& text)
{
    // Tests the UTF-16 units before any conversion; an empty text passes.
    for (WCHAR c : text) {
        if (c < 0x20 || c == 0x7F || c == u'"')
            return false;
    }
    return true;
}

// Leaves `out` untouched on failure, so callers must give up rather than write the plain text they
// put there beforehand.
bool obscured(const std::u16string& plain, std::string* out)
{
    WCHAR* stored = nullptr;
    const bool ok = TranscodeObscuredString(1, plain.c_str(), &stored) == 1 && stored;
    if (ok)
        *out = pjl_ToAnsi(stored);
    // Runs on failure too; on success the text has already been copied into `out`.
    FreeIfSet(stored);
    return ok;
}

// "1,23" gives "00010023"; false for an element that is empty (except after a final comma) or
// longer than two characters, or a result over 80 characters.
bool pad_extension_list(const std::string& list, std::string* out)
{
    out->clear();
    size_t start = 0;
    // `<=` allows one more round with start == size, which is how an empty list and a final comma
    // are seen. substr accepts that position and gives an empty element.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        const bool last = comma == std::string::npos;
        std::string element = list.substr(start, last ? std::string::npos : comma - start);
        if (element.empty()) {
            if (last && start > 0 && start == list.size())
                break;  // after a final comma
            // An empty list is valid and gives an empty result; ",1" and "1,,2" end here as
            // errors.
            if (!(last && list.empty()))
                return false;
            break;
        }
        // Besides limiting the element, this keeps 4 - size() from wrapping below zero.
        if (element.size() > 2)
            return false;
        *out += std::string(4 - element.size(), '0') + element;
        if (last)
            break;
        start = comma + 1;
    }
    // 80 characters are 20 elements of four digits; a 21st makes the list fail.
    return out->size() <= kMaxExtensionList;
}

}  // namespace

// Builds the text in a string first and copies it out only when every check has passed, so `out`
// is untouched on failure. Kind 1 writes just the quoted number; other kinds write prefix, number
// and then brace groups, each opened by its group digit. The mode picks the keyword and whether
// the sub-address and group 6 are obscured.
int fax_FormatDestination(int mode, const BYTE* entry, const FaxSenderData* sender, int buffer_size,
                          bool attribute_mode, char* out, int* length)
{
    // Cleared first so that a plain failure reads 0, distinct from the -1 of an exceeded limit.
    if (length)
        *length = 0;
    if (!entry || !sender || (mode != 1 && mode != 2))
        return 0;
    const std::u16string number = load_wide_text(entry + kEntryNumber, kEntryNumberBytes);
    if (!safe_text(number))
        return 0;
    std::string text;
    if (load16(entry + kEntryKind) == 1) {
        text = "'" + pjl_ToAnsi(number.c_str()) + "'";
        // The two quotes count, which leaves 126 bytes for the number.
        if (text.size() > kMaxText) {
            if (length)
                *length = -1;
            return 0;
        }
    } else {
        // Selectors other than 1 and 2 write no prefix text and take their flag from `no_prefix`.
        const WORD selector = load16(entry + kEntrySenderSelector);
        const std::u16string* sender_text = selector == 2   ? &sender->dial_prefix_2
                                            : selector == 1 ? &sender->dial_prefix_1
                                                            : nullptr;
        const LONG sender_flag = selector == 2   ? sender->dial_prefix_2_on
                                 : selector == 1 ? sender->dial_prefix_1_on
                                                 : sender->no_prefix;
        if (sender_text && !safe_text(*sender_text))
            return 0;
        text = (sender_text ? pjl_ToAnsi(sender_text->c_str()) : std::string()) + pjl_ToAnsi(number.c_str());
        size_t counted = text.size();  // obscured texts count with their plain length
        char group[64];
        const WORD extension_kind = load16(entry + kEntryExtensionKind);
        // Kinds 2 and 1 exclude each other, so an entry has group 1 or group 4, and neither for
        // other values.
        if (extension_kind == 2) {
            std::string padded;
            if (!safe_text(load_wide_text(entry + kEntryExtensionList, kEntryExtensionListBytes)) ||
                !pad_extension_list(
                    pjl_ToAnsi(load_wide_text(entry + kEntryExtensionList, kEntryExtensionListBytes).c_str()), &padded))
                return 0;
            // Number 12, flag 1 and list "1,23" give "{10012100010023}": group 1, four digits, the
            // flag, then the padded list.
            std::snprintf(group, sizeof group, "{%d%04d%d", 1, load16(entry + kEntryExtensionNumber),
                          load16(entry + kEntryExtensionFlag) == 1 ? 1 : 0);
            text += group + padded + "}";
            counted += std::strlen(group) + padded.size() + 1;
        } else if (extension_kind == 1) {
            const std::u16string sub = load_wide_text(entry + kEntrySubAddress, kEntrySubAddressBytes);
            if (!safe_text(sub))
                return 0;
            // Number 7 with sub-address "55" gives "{4000755}" in mode 1.
            std::snprintf(group, sizeof group, "{%d%04d", 4, load16(entry + kEntrySubAddressNumber));
            std::string plain = pjl_ToAnsi(sub.c_str());
            std::string written = plain;
            // An empty sub-address stays empty in mode 2 and is not transcoded.
            if (mode == 2 && !sub.empty() && !obscured(sub, &written))
                return 0;
            text += group + written + "}";
            counted += std::strlen(group) + plain.size() + 1;
        }
        std::snprintf(group, sizeof group, "{%d%d}", 2, sender_flag ? 1 : 0);
        text += group;
        counted += std::strlen(group);
        const WORD resolution = load16(entry + kEntryResolution);
        // Only 0 to 2 are accepted; they are written doubled, as "{30}", "{32}" and "{34}".
        if (resolution > 2)
            return 0;
        std::snprintf(group, sizeof group, "{%d%d}", 3, resolution * 2);
        text += group;
        counted += std::strlen(group);
        // Checked before groups 5 and 6 are added, since these have a limit of their own.
        if (counted > kMaxText) {
            if (length)
                *length = -1;
            return 0;
        }
        const std::u16string text5 = load_wide_text(entry + kEntryText5, kEntryText56Bytes);
        const std::u16string text6 = load_wide_text(entry + kEntryText6, kEntryText56Bytes);
        if (!safe_text(text5) || !safe_text(text6))
            return 0;
        size_t groups56 = 0;
        if (!text5.empty()) {
            std::string plain = pjl_ToAnsi(text5.c_str());
            text += "{5" + plain + "}";
            groups56 += plain.size() + 3;
        }
        if (!text6.empty()) {
            std::string plain = pjl_ToAnsi(text6.c_str());
            std::string written = plain;
            if (mode == 2 && !obscured(text6, &written))
                return 0;
            text += "{6" + written + "}";
            // Counts the plain length, so obscuring a text never changes whether it is accepted.
            groups56 += plain.size() + 3;
        }
        if (groups56 >= kMaxGroups56) {
            if (length)
                *length = -1;
            return 0;
        }
    }
    std::string line;
    if (attribute_mode)
        line += "@PJL SET JOBATTR=\"";
    line += mode == 2 ? "@FAEN=" : "@FANU=";
    line += text;
    if (attribute_mode)
        line += "\"";
    line += "\r\n";
    // `>=` keeps one byte for the ending zero: a 512-byte buffer takes 511 characters. This
    // failure leaves the length at 0, and the check applies even when `out` is null.
    if (static_cast<int>(line.size()) >= buffer_size)
        return 0;
    if (length)
        *length = static_cast<int>(line.size());
    if (out)
        std::memcpy(out, line.c_str(), line.size() + 1);
    return 1;
}

int pjl_WriteFaxDestinations(PjlHeaderContext* header)
{
    const JobHeaderRequest* r = header->request;
    const FaxCursor* cursor = r->fax_cursor;
    if (!cursor)
        return 0;
    const LONG count = pjl_Item(r, FUNC_FAX_ADDRESS_COUNT);
    // `last` is inclusive, so it must stay below the count; a count of 0 therefore fails for any
    // cursor.
    if (cursor->last < cursor->first || cursor->last >= count)
        return PJL_E_INCONSISTENT;
    if (!cursor->block || !dma_HasBlockTag(cursor->block, kFaxBlockTag))
        return PJL_E_INCONSISTENT;
    // With equal counts, the check of `last` above also bounds the index within the block. A
    // differing count writes no fax lines but lets the header go on.
    if (load16(cursor->block + kFaxCountOffset) != count)
        return 0;
    // Positional initialisation: the order must follow the fields of FaxSenderData, with prefix 2
    // before prefix 1.
    FaxSenderData sender{pjl_ItemText(r, FUNC_DIAL_PREFIX_2), pjl_ItemText(r, FUNC_DIAL_PREFIX_1),
                         pjl_Item(r, FUNC_DIAL_PREFIX_2_ON), pjl_Item(r, FUNC_DIAL_PREFIX_1_ON),
                         pjl_Item(r, FUNC_DIAL_NO_PREFIX)};
    const int mode = (header->job_flags & PJL_JOB_FAX_FAEN) ? 2 : 1;
    const bool attributes = (header->job_flags & PJL_JOB_ATTRIBUTE_MODE) != 0;
    int total = 0;
    for (WORD index = cursor->first; index <= cursor->last; ++index) {
        // The index counts from the start of the block, not from `first`.
        const BYTE* entry = cursor->block + kFaxBlockHeaderSize + static_cast<size_t>(index) * kFaxEntrySize;
        char line[kLineBuffer];
        int length = 0;
        // Any refused destination, an overlong one included, ends the whole header with an error
        // instead of leaving out its line.
        if (!fax_FormatDestination(mode, entry, &sender, kLineBuffer, attributes, line, &length))
            return PJL_E_INCONSISTENT;
        int n = pjl_PutAnsi(header->out, line);
        if (n < 0)
            return n;
        total += n;
        // At 0xFFFF the increment would wrap to 0 and the loop would never end.
        if (index == 0xFFFF)
            break;
    }
    return total;
}
