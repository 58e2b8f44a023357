// Text primitives of the job header: bounded writes in the module's output encoding.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "driver_core/base/runtime_codepage.h"
#include "driver_core/base/runtime_utils.h"
#include "driver_core/job_header/pjl_header.h"
#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"

namespace {

// -1 until the first header: read as ANSI.
std::atomic<int> g_output_mode{-1};

std::string utf8_of(const std::u16string& wide)
{
    return win32::wide_to_utf8(wide);
}

std::u16string wide_of_ansi(const char* text)
{
    std::u16string wide;
    int chars = 0;
    WCHAR* converted = MultiByteToWideAlloc(CP_ACP, text, &chars);
    // A failed conversion leaves the string empty, so callers never handle null; the converted
    // buffer is freed once its text is copied.
    if (converted) {
        wide = converted;
        FreeIfSet(converted);
    }
    return wide;
}

}  // namespace

int pjl_GetOutputMode()
{
    // Folds the unset -1 into 0, so callers only need to compare with 1.
    return g_output_mode.load() == 1 ? 1 : 0;
}

void pjl_SwitchOutputMode()
{
    g_output_mode.store(1);
}

void pjl_ResetOutputMode()
{
    g_output_mode.store(-1);
}

std::string pjl_ToAnsi(const WCHAR* text)
{
    if (!text)
        return {};
    char* converted = WideToCodePage(CP_ACP, text);
    if (!converted)
        return {};
    std::string ansi = converted;
    FreeIfSet(converted);
    return ansi;
}

std::string pjl_Side2StartText(SHORT value)
{
    char text[40];
    // The number is padded to five places, so 3 becomes four spaces and a 3. Even -32768 fits the
    // buffer, and no line end is added.
    std::snprintf(text, sizeof text, "@PJL SET ZQRSIDE2START=%5d", static_cast<int>(value));
    return text;
}

std::string pjl_BookletAttributeText(WORD value, bool attribute_mode)
{
    char text[48];
    // Value 2 gives @PJL SET JOBATTR="@BKTP=2" in attribute mode and just @BKTP=2 otherwise.
    std::snprintf(text, sizeof text, attribute_mode ? "@PJL SET JOBATTR=\"@BKTP=%u\"" : "@BKTP=%u",
                  static_cast<unsigned>(value));
    return text;
}

int pjl_PutBytes(PjlOutput* out, const char* bytes, int length)
{
    // The position is tested first so that the subtraction for the remaining room below cannot
    // wrap around.
    if (!out || !out->base || out->position >= out->capacity)
        return PJL_E_NO_BUFFER;
    // A negative length must be caught before the cast to DWORD, which would turn it into a huge
    // number. With capacity 16 and position 10, six bytes remain and at most five are accepted.
    if (length < 0)
        return PJL_E_LENGTH;
    // Room for the text and the zero byte after it.
    if (static_cast<DWORD>(length) >= out->capacity - out->position)
        return PJL_E_NO_BUFFER;
    std::memcpy(out->base + out->position, bytes, static_cast<size_t>(length));
    out->position += static_cast<DWORD>(length);
    // The zero is not counted in position, so the next write starts on top of it and the texts
    // join up.
    out->base[out->position] = 0;
    return length;
}

int pjl_WriteUEL(PjlOutput* out)
{
    return pjl_PutBytes(out, "\x1b%-12345X", 9);
}

int pjl_WriteLineEnd(PjlOutput* out)
{
    return pjl_PutBytes(out, "\n", 1);
}

int pjl_PutAnsi(PjlOutput* out, const char* text)
{
    if (!text)
        return PJL_E_LENGTH;
    // UTF-8 is reached by way of UTF-16; in the other mode the bytes go out as they are.
    if (pjl_GetOutputMode() == 1) {
        std::string utf8 = utf8_of(wide_of_ansi(text));
        return pjl_PutBytes(out, utf8.data(), static_cast<int>(utf8.size()));
    }
    return pjl_PutBytes(out, text, static_cast<int>(std::strlen(text)));
}

int pjl_PutWide(PjlOutput* out, const WCHAR* text)
{
    if (!text)
        return PJL_E_LENGTH;
    std::string bytes = pjl_GetOutputMode() == 1 ? utf8_of(text) : pjl_ToAnsi(text);
    return pjl_PutBytes(out, bytes.data(), static_cast<int>(bytes.size()));
}

int pjl_PutPair(PjlOutput* out, const WCHAR* command, const WCHAR* value)
{
    const DWORD start = out ? out->position : 0;
    int first = pjl_PutWide(out, command);
    if (first < 0)
        return first;
    int second = pjl_PutWide(out, value);
    if (second < 0) {
        // The command is already in the buffer here, so the position goes back and the zero is set
        // again: the caller gets both texts or neither. The first write succeeded, so out and base
        // are not null.
        out->position = start;
        out->base[start] = 0;
        return second;
    }
    return first + second;
}

std::string pjl_CleanAnsi(const std::string& text, bool quoted)
{
    std::string clean;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would be dropped as control
        // characters without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (quoted && c == '"'))
            continue;
        clean += c;
    }
    return clean;
}

std::u16string pjl_CleanWide(const WCHAR* text, bool quoted)
{
    std::u16string clean;
    for (const WCHAR* p = text; p && *p; ++p) {
        if (*p < 0x20 || *p == 0x7F || (quoted && *p == u'"'))
            continue;
        clean += *p;
    }
    return clean;
}
