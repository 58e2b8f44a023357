// Text and pending-byte helpers.
#include "language_monitor/port/lm_text.h"

#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"

// Copies and grows strings on the module heap and keeps a port's queue of bytes still to be sent:
// LmAppendPending adds at the end, LmRemovePending takes from the front and LmDropPending empties
// it. The duplicates do not copy the terminator, so they rely on LmAlloc returning zeroed memory.
char* LmDuplicateAnsi(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(LmAlloc(length + 1));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

WCHAR* LmDuplicateWide(LPCWSTR text)
{
    if (text == nullptr) return nullptr;
    const std::size_t length = static_cast<std::size_t>(lstrlenW(text));
    auto* copy = static_cast<WCHAR*>(LmAlloc((length + 1) * sizeof(WCHAR)));
    if (copy != nullptr) std::memcpy(copy, text, length * sizeof(WCHAR));
    return copy;
}

bool LmAppendAnsi(char** text, const char* tail)
{
    const std::size_t old_length = *text != nullptr ? std::strlen(*text) : 0;
    const std::size_t tail_length = std::strlen(tail);
    // The caller's pointer changes only once the larger block exists. Appending "cd" to "ab" asks
    // for 2 + 2 + 1 = 5 bytes and copies 3 at offset 2, terminator included.
    auto* joined = static_cast<char*>(LmReAlloc(*text, old_length + tail_length + 1));
    if (joined == nullptr) return false;
    std::memcpy(joined + old_length, tail, tail_length + 1);
    *text = joined;
    return true;
}

char* LmWideToAnsi(LPCWSTR text)
{
    if (text == nullptr) return nullptr;
    // The length -1 makes the size count the terminator, so the second call ends the string
    // itself.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    auto* ansi = static_cast<char*>(LmAlloc(static_cast<SIZE_T>(size)));
    if (ansi != nullptr) WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, size, nullptr, nullptr);
    return ansi;
}

bool LmAppendPending(LmPortContext* port, const BYTE* bytes, DWORD count)
{
    if (count == 0) return true;
    auto* grown = static_cast<BYTE*>(LmReAlloc(port->channel.pendingData, port->channel.pendingLength + count));
    if (grown == nullptr) return false;
    std::memcpy(grown + port->channel.pendingLength, bytes, count);
    port->channel.pendingData = grown;
    port->channel.pendingLength += count;
    return true;
}

void LmRemovePending(LmPortContext* port, DWORD count)
{
    // Handling this case first keeps the unsigned subtraction below from wrapping.
    if (count >= port->channel.pendingLength) {
        LmDropPending(port);
        return;
    }
    // The ranges can overlap, hence memmove: taking 4 of 10 bytes moves 6 to the front.
    std::memmove(port->channel.pendingData, port->channel.pendingData + count, port->channel.pendingLength - count);
    port->channel.pendingLength -= count;
}

void LmDropPending(LmPortContext* port)
{
    LmFree(port->channel.pendingData);
    port->channel.pendingData = nullptr;
    port->channel.pendingLength = 0;
}
