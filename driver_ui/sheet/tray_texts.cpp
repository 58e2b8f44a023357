// Option names, fitted texts, tray links and user media-type names of the tray lists.
#include "driver_ui/sheet/tray_texts.h"

#include <string>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/tray_links.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/sheet/msg_context.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/resource.h"

namespace {

// Prepares and draws the texts of the tray lists. Names are copied or joined into buffers of
// kTrayTextChars, and DrawTextFitted shortens them to their column while drawing. The other
// functions turn a tray into its linked settings and a media code into the setting with the user's
// name for it. Cuts go through one helper that keeps surrogate pairs whole, and the functions keep
// no state between calls.
constexpr int kFittedHeight = 9999;

// The user media types and the settings that hold their names.
struct UserMediaType {
    WORD code;
    WORD name_func_id;
};
const UserMediaType kUserMediaTypes[] = {{13, 6401}, {14, 6402}, {15, 6403}, {16, 6404}, {17, 6405}};

bool is_low_surrogate(WCHAR c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The text cut to `chars` characters, a surrogate pair kept whole or left out.
std::u16string cut(const std::u16string& text, std::size_t chars)
{
    if (text.size() <= chars)
        return text;
    if (chars > 0 && is_low_surrogate(text[chars]))
        --chars;
    return text.substr(0, chars);
}

// The caller's buffer must hold kTrayTextChars characters: at most 255 are copied, and the last
// place is kept for the terminator.
void put(const std::u16string& text, WCHAR* out)
{
    const std::u16string kept = cut(text, kTrayTextChars - 1);
    kept.copy(out, kept.size());
    out[kept.size()] = 0;
}

int width_of(HDC dc, const std::u16string& text)
{
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing. DT_NOPREFIX must match the flag of the real drawing,
    // or an ampersand would be measured differently from how it is shown.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    return r.right - r.left;
}

}  // namespace

int CopyOptionName(HWND, const WCHAR* name, int strip, WCHAR* out)
{
    if (name == nullptr || out == nullptr)
        return 0;
    put(name, out);
    // With strip set, the result is that of StripNameDecoration, not a fixed 1.
    return strip ? StripNameDecoration(out, STRIP_PARENTHESISED) : 1;
}

int ComposeOptionText(HWND, const WCHAR* name, const WCHAR* text, int between, WCHAR* out)
{
    if (name == nullptr || text == nullptr || out == nullptr)
        return 0;
    WCHAR reduced[kTrayTextChars] = {};
    put(name, reduced);
    if (between) {
        WCHAR inner[kTrayTextChars] = {};
        int length = 0;
        // The extra character copied is the terminator. When TextBetween finds nothing, reduced
        // keeps the whole name.
        if (TextBetween(inner, &length, reduced, u'(', u')'))
            std::char_traits<WCHAR>::copy(reduced, inner, static_cast<std::size_t>(length) + 1);
    } else {
        StripNameDecoration(reduced, STRIP_SIZE_AND_SUFFIX);
    }
    std::u16string joined = reduced;
    if (joined.empty() || joined.back() != u' ')
        joined.push_back(u' ');
    joined += text;
    // The joined text can be longer than either part, so it is cut again here.
    put(joined, out);
    return 1;
}

int DrawTextFitted(HDC dc, HINSTANCE resources, int left, int top, int right, const WCHAR* text)
{
    if (dc == nullptr || text == nullptr)
        return 0;
    std::u16string shown = cut(text, kFittedTextChars);
    const int room = right - left;
    if (width_of(dc, shown) > room) {
        WCHAR loaded[kEllipsisChars + 1] = {};
        std::u16string ellipsis = LoadStringW(resources, kEllipsisString, loaded, kEllipsisChars + 1) > 0
                                      ? std::u16string(loaded)
                                      : std::u16string(u"...");
        std::u16string kept = shown;
        // Each pass drops one character, or two for a surrogate pair, and measures again with the
        // ellipsis attached. If even the ellipsis is too wide, the loop stops with kept empty and
        // the ellipsis is drawn alone, clipped at right.
        do {
            kept = cut(kept, kept.size() - 1);
            shown = kept + ellipsis;
        } while (!kept.empty() && width_of(dc, shown) > room);
    }
    // The great height keeps the rectangle from clipping the text at the bottom; only its right
    // edge limits it.
    RECT r{left, top, right, top + kFittedHeight};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, DT_NOPREFIX);
    return 1;
}

int GetLinkedFuncIds(WORD bin_code, WORD out[3])
{
    if (out == nullptr)
        return 0;
    WORD linked[5] = {};
    const int found = rule_GetLinkedItems(bin_code, linked);
    // The rule fills up to five places, but callers get the first three, zeroed when nothing was
    // found.
    for (int i = 0; i < 3; ++i)
        out[i] = found ? linked[i] : 0;
    return found ? 1 : 0;
}

int MapTrayIdToString(WORD media_code, WORD* name_func_id)
{
    WORD found = 0;
    for (const UserMediaType& type : kUserMediaTypes)
        if (type.code == media_code)
            found = type.name_func_id;
    if (name_func_id != nullptr)
        *name_func_id = found;
    return found != 0 ? 1 : 0;
}

// The result tells whether the reads worked, has_name whether there is a name to show. Both
// outputs are cleared before the first read, so a failure leaves an empty name.
int GetUserMediaTypeName(const MsgContext* context, WORD media_func_id, int* has_name, WCHAR* name)
{
    if (has_name == nullptr || name == nullptr)
        return 0;
    *has_name = 0;
    name[0] = 0;
    void* devmode = nullptr;
    void* settings = nullptr;
    LONG code = 0;
    if (!MsgCtxGetSettings(context, &devmode, &settings) || !dm_ReadNumber(media_func_id, devmode, settings, &code))
        return 0;
    WORD name_func_id = 0;
    // Code 15 leads to setting 6403. The range test keeps 65549 from being cut to 13 and taken for
    // a user type.
    if (code < 0 || code > 0xFFFF || !MapTrayIdToString(static_cast<WORD>(code), &name_func_id))
        return 1;
    std::u16string text;
    if (!dm_ReadText(name_func_id, devmode, settings, &text))
        return 0;
    put(text, name);
    *has_name = name[0] != 0 ? 1 : 0;
    return 1;
}
