// Resource texts, right-to-left message boxes and the positional message formatter.
#include "driver_core/base/runtime_messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "platform/win32/resource.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// One parsed piece of a message format.
struct MessageFormatItem {
    int kind;       // 0 literal text, 1 string argument, 2 integer argument
    WORD index;     // the argument index (0-based)
    // Points into the caller's format and is not terminated at the end of the piece, so the format
    // must outlive the items.
    const WCHAR* text;
    WORD length;    // characters of the piece in the format
    int print;      // 1 written, 0 only taken from the list
};

constexpr int kMaxItems = 20;
// Keeps the last place for literal text: conversions and "%%" can fill at most 19 items, so a 20th
// is a literal that can take in the rest of the format.
constexpr int kConversionItems = 19;  // a '%' starts a conversion only while fewer items exist
constexpr int kSlots = 10;

bool is_conversion_letter(WCHAR c)
{
    return c == u'd' || c == u's' || c == u'D' || c == u'S';
}

int parse_format(const WCHAR* format, MessageFormatItem* items, int& argument_items)
{
    int count = 0;
    argument_items = 0;
    const std::size_t length = std::char_traits<char16_t>::length(format);
    std::size_t i = 0;
    auto add_plain = [&](std::size_t at, std::size_t chars) {
        MessageFormatItem* last = count > 0 ? &items[count - 1] : nullptr;
        // Extends the previous literal only when it ends exactly where this one starts. After "%%"
        // there is a gap of one character, so "a%%b" becomes three pieces: "a", "%" and "b".
        if (last != nullptr && last->kind == 0 && last->text + last->length == format + at) {
            last->length = static_cast<WORD>(last->length + chars);
            return;
        }
        items[count++] = {0, 0, format + at, static_cast<WORD>(chars), 1};
    };
    while (i < length) {
        if (count == kMaxItems) {
            // Everything left joins the last literal piece.
            items[count - 1].length = static_cast<WORD>(items[count - 1].length + (length - i));
            break;
        }
        const WCHAR c = format[i];
        if (c == u'%' && count < kConversionItems) {
            // Positions past the end read as 0, which matches no conversion.
            const WCHAR next = i + 1 < length ? format[i + 1] : 0;
            const WCHAR after = i + 2 < length ? format[i + 2] : 0;
            int index = -1;
            std::size_t covered = 0;
            WCHAR letter = 0;
            // "%2s" gives index 1 and covers 3 characters; the digit 0 is not accepted.
            if (next >= u'1' && next <= u'9' && is_conversion_letter(after)) {
                index = next - u'1';
                covered = 3;
                letter = after;
            } else if (is_conversion_letter(next)) {
                // An unnumbered conversion takes the count of conversions accepted so far as its
                // index, so "%s %d" uses 0 and 1.
                index = argument_items;
                covered = 2;
                letter = next;
            } else if (next == u'%') {
                // Covers only the first of the two percent signs, while the scan moves past both.
                items[count++] = {0, 0, format + i, 1, 1};
                i += 2;
                continue;
            }
            // Only ten argument slots exist: a conversion numbered past them stays text.
            if (index >= 0 && index < kSlots) {
                const bool is_string = letter == u's' || letter == u'S';
                const bool print = letter == u'd' || letter == u's';
                items[count++] = {is_string ? 1 : 2, static_cast<WORD>(index), format + i, static_cast<WORD>(covered),
                                  print ? 1 : 0};
                ++argument_items;
                i += covered;
                continue;
            }
            if (index >= 0) {
                // An eleventh unnumbered conversion has index 10, beyond the slots, and is printed
                // as it stands.
                add_plain(i, covered);
                i += covered;
                continue;
            }
        }
        // A '%' that starts no conversion also lands here, so "50% off" is written unchanged.
        add_plain(i, 1);
        ++i;
    }
    return count;
}

// Appends a piece when it fits, dropping it whole otherwise.
void put(std::u16string& out, int capacity, std::u16string_view piece)
{
    // The >= leaves room for the terminator: with capacity 10 and 6 characters written, a piece of
    // 3 fits and one of 4 is dropped. A shorter piece after it may still be added.
    if (capacity > 0 && out.size() + piece.size() >= static_cast<std::size_t>(capacity))
        return;
    out += piece;
}

// The formatted text within `capacity` (0: unbounded).
std::u16string format_pieces(int capacity, LPCWSTR format, va_list args)
{
    MessageFormatItem items[kMaxItems];
    int argument_items = 0;
    const int count = parse_format(format, items, argument_items);

    struct Slot {
        const WCHAR* text = nullptr;
        int number = 0;
    } slots[kSlots];
    // A va_list can only be read forwards, so arguments are taken in index order before anything
    // is written: "%2s %1d" reads the integer first, then the string. The first item with an index
    // decides its type, and an index that no item uses takes nothing from the list.
    for (int i = 0; i < argument_items && i < kSlots; ++i)
        for (int k = 0; k < count; ++k)
            if (items[k].kind != 0 && items[k].index == i) {
                // One argument per index, however often the format inserts it.
                if (items[k].kind == 1)
                    slots[i].text = va_arg(args, const WCHAR*);
                else
                    slots[i].number = va_arg(args, int);
                break;
            }

    std::u16string text;
    for (int k = 0; k < count; ++k) {
        const MessageFormatItem& item = items[k];
        // An index not below the number of conversions has no argument read for it, so a lone
        // "%3s" is written as the text "%3s".
        if (item.kind == 0 || item.index >= argument_items) {
            put(text, capacity, std::u16string_view(item.text, item.length));
        } else if (item.print == 0) {
            // The argument was already taken from the list above, which keeps the later ones in
            // step.
            continue;
        } else if (item.kind == 1) {
            put(text, capacity, slots[item.index].text != nullptr ? slots[item.index].text : u"");
        } else {
            put(text, capacity, win32::utf8_to_wide(std::to_string(slots[item.index].number)));
        }
    }
    return text;
}

}  // namespace

int FormatMessageArgs(WCHAR* out, int capacity, LPCWSTR format, va_list args)
{
    if (out == nullptr || format == nullptr || capacity < 0)
        return 0;
    const std::u16string text = format_pieces(capacity, format, args);
    // The copy includes the terminator. For a capacity above 0, put has kept the text shorter than
    // that; with 0 the caller's buffer must hold whatever the format produces.
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<int>(text.size());
}

int FormatResourceText(HINSTANCE resources, UINT id, int capacity, va_list args, void* (*allocate)(std::size_t),
                       WCHAR** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (capacity <= 0 || allocate == nullptr)
        return 0;
    std::u16string format(static_cast<std::size_t>(capacity), u'\0');
    if (LoadStringW(resources, id, format.data(), capacity) <= 0)
        return 0;
    // Formatted whole, so that no piece is left out unseen; at most capacity - 2 characters,
    // for a text that fills the room may have been cut.
    const std::u16string made = format_pieces(0, format.c_str(), args);
    // With capacity 100, a text of 98 characters passes and one of 99 is refused.
    if (made.size() > static_cast<std::size_t>(capacity) - 2)
        return 0;
    // Allocated only after every check has passed, so a failure leaves nothing to free. The block
    // has room for the full capacity, not just for the text.
    auto* text = static_cast<WCHAR*>(allocate(static_cast<std::size_t>(capacity) * sizeof(WCHAR)));
    if (text == nullptr)
        return 0;
    std::memcpy(text, made.c_str(), (made.size() + 1) * sizeof(WCHAR));
    *out = text;
    return 1;
}

int FormatMessageArgsV(WCHAR* out, int capacity, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = FormatMessageArgs(out, capacity, format, args);
    va_end(args);
    return n;
}

int MakeCustomPaperName(int slot, WCHAR* buffer)
{
    if (buffer == nullptr)
        return 0;
    WCHAR base[32];
    if (LoadStringW(GetResourceModule(), RT_STR_CUSTOM_PAPER_BASE, base, 32) <= 0)
        std::memcpy(base, u"Custom", sizeof(u"Custom"));
    std::size_t n = std::char_traits<char16_t>::length(base);
    // Trailing digits give way to the new number: base "Custom1" with slot 2 becomes "Custom3".
    while (n > 0 && base[n - 1] >= u'0' && base[n - 1] <= u'9')
        --n;
    const std::u16string name = std::u16string(base, n) + win32::utf8_to_wide(std::to_string(slot + 1));
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return 1;
}

int GetUiLanguage(DWORD* language)
{
    if (language == nullptr)
        return 0;
    // The two modules keep this string under different ids, so the module kind must be set before
    // the call.
    const UINT id = rt_GetModuleKind() == RT_MODULE_RENDERING ? RT_STR_UI_LANGUAGE_RENDERING : RT_STR_UI_LANGUAGE;
    WCHAR text[16];
    if (LoadStringW(GetResourceModule(), id, text, 16) <= 0)
        return 0;
    DWORD value = 0;
    // Reads leading digits only; a string that starts with anything else gives language 0 and
    // still answers 1.
    for (int i = 0; text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + static_cast<DWORD>(text[i] - u'0');
    *language = value;
    return 1;
}

int IsRtlLanguage()
{
    const UINT id = rt_GetModuleKind() == RT_MODULE_RENDERING ? RT_STR_UI_LANGUAGE_RENDERING : RT_STR_UI_LANGUAGE;
    // Room for four digits and the terminator, enough for 1037 and 1025.
    WCHAR text[5];
    if (LoadStringW(GetResourceModule(), id, text, 5) <= 0)
        return 0;
    DWORD value = 0;
    for (int i = 0; text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + static_cast<DWORD>(text[i] - u'0');
    return value == 1037 || value == 1025 ? 1 : 0;
}

int ShowMessage(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style)
{
    // The flags are added to the caller's style, which keeps its buttons and icon.
    if (IsRtlLanguage())
        style |= MB_RTLREADING | MB_RIGHT;
    return MessageBoxW(owner, text, caption, style);
}

int GetSpecialFolderPath(int kind, WCHAR* buffer, int capacity)
{
    if (kind < 0 || kind > 3 || buffer == nullptr)
        return 0;
    constexpr std::size_t kRoom = MAX_PATH + 1;
    WCHAR root[MAX_PATH];
    std::u16string path = SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, root) == S_OK ? root : u"C:";
    HMODULE resources = GetResourceModule();
    auto append = [&](UINT id) {
        WCHAR part[MAX_PATH];
        const int n = LoadStringW(resources, id, part, MAX_PATH);
        // Counts the backslash and the new part, and stays below kRoom so that a terminator still
        // fits.
        if (n <= 0 || path.size() + 1 + static_cast<std::size_t>(n) >= kRoom)
            return false;
        path += u'\\';
        path.append(part, static_cast<std::size_t>(n));
        return true;
    };
    if (!append(RT_STR_PACKAGE_FOLDER))
        return 0;
    // Kinds 1 to 3 use string ids 9377 to 9379; kind 0 stops at the package folder.
    if (kind > 0 && !append(RT_STR_FOLDER_KIND_1 + static_cast<UINT>(kind) - 1))
        return 0;
    // A path as long as the capacity is refused, since the terminator needs a place: 30 characters
    // need a capacity of 31.
    if (path.size() >= static_cast<std::size_t>(capacity))
        return 0;
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return 1;
}
