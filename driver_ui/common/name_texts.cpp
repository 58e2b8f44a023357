// Appending within a buffer, and names without their decorations.
#include "driver_ui/common/name_texts.h"

#include <string>

#include "driver_core/base/runtime_module.h"
#include "platform/win32/resource.h"

namespace {

// Between a paper's name and its size in the lists.
constexpr UINT kNameSeparator = 2009;
constexpr int kSeparatorChars = 8;

// Cuts the text at the last `mark`: whether it was found.
bool cut_at_last(std::u16string& text, char16_t mark)
{
    // The mark goes too, with everything after it: "A4 (210)" cut at "(" leaves "A4 " with its
    // blank.
    const std::size_t at = text.rfind(mark);
    if (at == std::u16string::npos)
        return false;
    text.erase(at);
    return true;
}

}  // namespace

int AppendTextLimited(WCHAR* text, const WCHAR* addition, int capacity)
{
    if (text == nullptr || addition == nullptr || capacity <= 0)
        return 0;
    const std::size_t length = std::char_traits<WCHAR>::length(text);
    // A full buffer is left as it is and still gives 1; without this test the subtraction below
    // could wrap around.
    if (length + 1 >= static_cast<std::size_t>(capacity))
        return 1;
    // With capacity 8 and the text "abc" the room is 4, so "defgh" adds "defg" and the terminator
    // takes index 7. The cut is not reported.
    const std::size_t room = static_cast<std::size_t>(capacity) - length - 1;
    const std::size_t added = std::min(room, std::char_traits<WCHAR>::length(addition));
    std::char_traits<WCHAR>::copy(text + length, addition, added);
    text[length + added] = 0;
    return 1;
}

int StripNameDecoration(WCHAR* text, int mode)
{
    if (text == nullptr)
        return 0;
    // The work is done on a copy that can only get shorter, so writing it back fits the caller's
    // buffer.
    std::u16string name = text;
    switch (mode) {
    case STRIP_SIZE_AND_SUFFIX:
    case STRIP_AND_SEPARATOR: {
        const bool cut_size = cut_at_last(name, u'(');
        const bool cut_suffix = cut_at_last(name, u'[');
        // The separator is looked for only after a cut, so an undecorated name keeps its own last
        // character. A string 2009 of more than one character removes nothing.
        if (mode == STRIP_AND_SEPARATOR && (cut_size || cut_suffix) && !name.empty()) {
            WCHAR separator[kSeparatorChars] = {};
            if (LoadStringW(GetResourceInstance(), kNameSeparator, separator, kSeparatorChars) > 0 &&
                name.back() == separator[0] && separator[1] == 0)
                name.pop_back();
        }
        break;
    }
    case STRIP_PARENTHESISED: {
        const std::size_t open = name.rfind(u'('), close = name.rfind(u')');
        // Text after the ")" stays: "A (b) c" becomes "A  c". With no pair in this order the name
        // is unchanged and the result is still 1.
        if (open != std::u16string::npos && close != std::u16string::npos && close > open)
            name.erase(open, close - open + 1);
        break;
    }
    default:
        return 0;
    }
    name.copy(text, name.size());
    text[name.size()] = 0;
    return 1;
}

std::u16string OptionNameOfText(const WCHAR* text)
{
    std::u16string name = text != nullptr ? text : u"";
    // "Staple\rTop left" splits into the name "Staple" and the note "Top left"; with several
    // returns, the earlier ones stay in the name.
    const std::size_t mark = name.rfind(u'\r');
    if (mark != std::u16string::npos)
        name.erase(mark);
    return name;
}

std::u16string OptionNoteOfText(const WCHAR* text)
{
    const std::u16string all = text != nullptr ? text : u"";
    const std::size_t mark = all.rfind(u'\r');
    return mark == std::u16string::npos ? std::u16string() : all.substr(mark + 1);
}
