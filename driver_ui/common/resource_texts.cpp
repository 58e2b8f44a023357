// LoadFormatString, ShowResourceMessage, WideToAnsi and AnsiToWide.
#include "driver_ui/common/resource_texts.h"

#include <cstdarg>
#include <cstddef>

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"

namespace {

// Connects the pages to the resource module's strings, the message box and the code page
// conversions of the base library. The module handle is fetched anew for each call, so nothing is
// kept between calls. The results differ: a message box gives -1 when it cannot be shown, while
// the other functions pass on the result of the base call.
constexpr int kDefaultCapacity = 256;
constexpr int kCaptionChars = 128;
constexpr int kTextChars = 256;

// Handed to FormatResourceText as its allocator, which is why callers release the text with
// GlobalFree.
void* global_block(std::size_t bytes) { return GlobalAlloc(GPTR, bytes); }

}  // namespace

int LoadFormatString(void*, WCHAR** out, int capacity, UINT id, ...)
{
    va_list args;
    va_start(args, id);
    const int done = FormatResourceText(GetResourceInstance(), id, capacity <= 0 ? kDefaultCapacity : capacity, args,
                                        global_block, out);
    va_end(args);
    return done;
}

int ShowResourceMessage(HWND owner, int caption_id, const WCHAR* caption, UINT style, int text_id,
                        const WCHAR* text)
{
    HINSTANCE resources = GetResourceInstance();
    WCHAR caption_text[kCaptionChars] = {};
    WCHAR message[kTextChars] = {};
    if (caption_id != TEXT_GIVEN) {
        if (LoadStringW(resources, static_cast<UINT>(caption_id), caption_text, kCaptionChars) <= 0)
            return -1;
        caption = caption_text;
    }
    // A string that fails to load becomes null and ends in the same -1 as a missing given text. A
    // given caption is passed on unchecked.
    if (text_id != TEXT_GIVEN)
        text = LoadStringW(resources, static_cast<UINT>(text_id), message, kTextChars) > 0 ? message : nullptr;
    if (text == nullptr)
        return -1;
    return ShowMessage(owner, text, caption, style);
}

int WideToAnsi(const WCHAR* text, char** out, int* length)
{
    return AnsiToCodePage(text, out, length, 0);
}

int AnsiToWide(const char* text, WCHAR** out, int* length)
{
    return CodePageToWide(text, out, length, 0);
}
