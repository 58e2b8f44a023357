// The cover sheet's layout table and the walk that turns a destination and the cover settings
// into text items.
#include "render/compose/fax_cover_layout.h"

#include "platform/win32/code_page.h"

namespace {

// What a row shows.
enum RowKind : BYTE {
    ROW_SHORT_TEXT = 0,    // the short text of the cover settings
    ROW_LABEL = 1,         // its label string
    ROW_NAME = 2,          // the recipient's (or the common recipient text), the sender's
    ROW_TITLE = 3,         // the label after the name, by the title selector
    ROW_ADDRESS = 4,       // the recipient's organisation, the sender's address
    ROW_AFTER_ADDRESS = 5, // the label after the organisation, by the label selector
    ROW_PHONE = 6,
    ROW_NUMBER_LABEL = 7,  // the label of the recipient's number
    ROW_NUMBER = 8,        // the recipient's fax number with its dial prefix, the sender's
    ROW_SUBJECT = 9,
    ROW_MESSAGE = 10,
};

enum RowGroup : BYTE { GROUP_TOP = 1, GROUP_RECIPIENT = 2, GROUP_SENDER = 3, GROUP_SUBJECT = 4 };

struct LayoutRow {
    BYTE group;
    BYTE kind;
    WORD label[2];      // by variant; 0 for a row of texts
    bool right_aligned;
    SHORT x[2];         // by variant, tenths of a millimetre
    SHORT y;
    WORD size;          // tenths of a point
    WORD line_bytes;    // 0: one line
    WORD max_lines;
    WORD spacing;       // tenths of a millimetre
};

constexpr WORD kFontId = 1;

// Variant 0 and the other variant, which differ only where a row gives two values.
static const LayoutRow kLayout[] = {
    {GROUP_TOP, ROW_LABEL, {1774, 1775}, true, {1750, 1750}, 518, 100, 0, 1, 0},
    {GROUP_TOP, ROW_SHORT_TEXT, {0, 0}, true, {1397, 1715}, 518, 100, 0, 1, 0},
    {GROUP_RECIPIENT, ROW_LABEL, {1776, 1777}, false, {350, 350}, 680, 110, 0, 1, 0},
    {GROUP_RECIPIENT, ROW_NAME, {0, 0}, false, {680, 680}, 669, 145, 40, 1, 0},
    {GROUP_RECIPIENT, ROW_TITLE, {1770, 0}, false, {1708, 1708}, 676, 120, 0, 1, 0},
    {GROUP_RECIPIENT, ROW_ADDRESS, {0, 0}, false, {680, 680}, 762, 90, 40, 2, 40},
    {GROUP_RECIPIENT, ROW_AFTER_ADDRESS, {1772, 0}, true, {1750, 1750}, 762, 90, 0, 1, 0},
    {GROUP_RECIPIENT, ROW_NUMBER_LABEL, {1778, 1779}, false, {350, 350}, 870, 90, 0, 1, 0},
    {GROUP_RECIPIENT, ROW_NUMBER, {0, 0}, false, {680, 680}, 864, 120, 100, 1, 0},
    {GROUP_SENDER, ROW_LABEL, {1780, 1781}, false, {350, 350}, 1021, 110, 0, 1, 0},
    {GROUP_SENDER, ROW_NAME, {0, 0}, false, {680, 680}, 1010, 145, 40, 1, 0},
    {GROUP_SENDER, ROW_ADDRESS, {0, 0}, false, {680, 680}, 1101, 90, 40, 5, 40},
    {GROUP_SENDER, ROW_LABEL, {1782, 1783}, false, {350, 350}, 1335, 90, 0, 1, 0},
    {GROUP_SENDER, ROW_PHONE, {0, 0}, false, {680, 680}, 1323, 140, 30, 1, 0},
    {GROUP_SENDER, ROW_LABEL, {1784, 1785}, false, {350, 350}, 1418, 90, 0, 1, 0},
    {GROUP_SENDER, ROW_NUMBER, {0, 0}, false, {680, 680}, 1406, 140, 30, 1, 0},
    {GROUP_SUBJECT, ROW_LABEL, {1786, 1787}, false, {350, 350}, 1650, 100, 0, 1, 0},
    {GROUP_SUBJECT, ROW_SUBJECT, {0, 0}, false, {680, 680}, 1640, 130, 40, 1, 0},
    {GROUP_SUBJECT, ROW_LABEL, {1788, 1789}, false, {350, 350}, 1744, 90, 0, 1, 0},
    {GROUP_SUBJECT, ROW_MESSAGE, {0, 0}, false, {680, 680}, 1744, 110, 40, 16, 49},
};

// Whether the row shows at all for this cover and destination.
bool row_shown(const LayoutRow& row, bool first_label_of_group, const FaxCoverSettings& s, const FaxDestination& d)
{
    if (row.group != GROUP_RECIPIENT)
        return true;
    // One cover for all destinations names them by the common text alone.
    if (s.recipient_mode == 1 && !first_label_of_group && row.kind != ROW_NAME)
        return false;
    if ((row.kind == ROW_NUMBER_LABEL || row.kind == ROW_NUMBER) && d.entry_type == 1)
        return false;
    return true;
}

// The label of a selector row: its first string for selector 1, the next for 2; only in
// variant 0.
WORD selected_label(const LayoutRow& row, int variant, SHORT selector)
{
    if (variant != 0 || (selector != 1 && selector != 2))
        return 0;
    return static_cast<WORD>(row.label[0] + selector - 1);
}

std::u16string row_text(const LayoutRow& row, int variant, const FaxCoverSettings& s, const FaxDestination& d,
                        FaxLabelText label, void* context)
{
    const bool sender = row.group == GROUP_SENDER;
    WORD label_id = 0;
    switch (row.kind) {
    case ROW_SHORT_TEXT: return s.short_text;
    case ROW_LABEL:
    case ROW_NUMBER_LABEL: label_id = row.label[variant]; break;
    case ROW_TITLE: label_id = selected_label(row, variant, s.title_selector); break;
    case ROW_AFTER_ADDRESS: label_id = selected_label(row, variant, s.label_selector); break;
    case ROW_NAME: return sender ? s.sender_name : s.recipient_mode == 1 ? s.common_recipient : d.name;
    case ROW_ADDRESS: return sender ? s.sender_address : d.organisation;
    case ROW_PHONE: return s.sender_phone;
    case ROW_NUMBER:
        if (sender)
            return s.sender_fax;
        if (s.dial_prefix_on && (d.prefix_kind == 1 || d.prefix_kind == 2))
            return (d.prefix_kind == 1 ? s.prefix_kind1 : s.prefix_kind2) + d.number;
        return d.number;
    case ROW_SUBJECT: return d.subject;
    case ROW_MESSAGE: return d.message;
    default: return {};
    }
    if (label_id == 0 || !label)
        return {};
    std::u16string text = label(label_id, context);
    if (text.size() > kFaxLabelChars)
        text.resize(kFaxLabelChars);
    return text;
}

}  // namespace

std::string fax_AnsiText(const std::u16string& text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), bytes.data(), n,
                        nullptr, nullptr);
    return bytes;
}

std::vector<FaxTextItem> fax_LayOutCoverTexts(const FaxCoverSettings& settings, const FaxDestination& destination,
                                              FaxLabelText label, void* context)
{
    std::vector<FaxTextItem> items;
    const int variant = settings.variant == 0 ? 0 : 1;
    BYTE group = 0;
    for (const LayoutRow& row : kLayout) {
        const bool first_of_group = row.group != group;
        group = row.group;
        if (!row_shown(row, first_of_group && row.kind == ROW_LABEL, settings, destination))
            continue;
        const std::string text = fax_AnsiText(row_text(row, variant, settings, destination, label, context));
        if (text.empty())
            continue;
        WORD size = row.size;
        if (row.kind == ROW_NUMBER)
            size = fax_NumberSize(static_cast<DWORD>(text.size()), size);
        const std::vector<std::string> lines = fax_SplitLines(text, row.line_bytes, row.max_lines);
        for (std::size_t n = 0; n < lines.size() && items.size() < kFaxMostItems; ++n) {
            const std::string& line = lines[n];
            if (line.empty())
                continue;
            LONG x = row.x[variant];
            if (row.right_aligned)
                x = fax_RightAligned(x, size, static_cast<DWORD>(line.size()));
            items.push_back({x, static_cast<LONG>(row.y + n * row.spacing), size, kFontId, line});
        }
    }
    return items;
}
