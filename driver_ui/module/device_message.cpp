// FormatDeviceMessage: the driver's own small formatter for spooler messages.
#include "driver_ui/module/device_message.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win32/resource.h"

namespace {

// Expands a format into the caller's wide buffer while keeping two counts: the characters stored
// and the characters the whole text takes. FormatDeviceMessage walks the format once and sends
// each piece through Output's put functions, whose false result ends the walk. A caller that asks
// for the needed size keeps the walk going past a full buffer, purely to count.
constexpr int kResourceTextChars = 256;

// The output: what fits is written, everything is counted.
struct Output {
    WCHAR* buffer;
    DWORD capacity;
    bool counting;
    DWORD written = 0;
    DWORD total = 0;

    // One place is held back for the terminator: a capacity of 10 is full after 9 characters, a
    // capacity of 1 from the start.
    bool full() const { return capacity == 0 || written + 1 >= capacity; }
    // False once formatting should stop.
    bool put(WCHAR c)
    {
        // Counted before the room is checked, so dropped characters still reach `total`, from
        // which the needed size is made.
        ++total;
        if (buffer != nullptr && !full())
            buffer[written++] = c;
        else if (!counting)
            return false;
        return true;
    }
    bool put(const WCHAR* text)
    {
        for (; *text != 0; ++text)
            if (!put(*text))
                return false;
        return true;
    }
    bool put_ascii(const char* text)
    {
        for (; *text != 0; ++text)
            if (!put(static_cast<WCHAR>(*text)))
                return false;
        return true;
    }
};

}  // namespace

int FormatDeviceMessage(HINSTANCE resources, WCHAR* buffer, DWORD capacity, DWORD* needed, LPCWSTR format, ...)
{
    Output out{buffer, capacity, needed != nullptr};
    va_list args;
    va_start(args, format);
    bool going = format != nullptr;
    for (const WCHAR* f = format; going && *f != 0; ++f) {
        if (*f != u'%') {
            going = out.put(*f);
            continue;
        }
        // A lone '%' at the end must leave the loop here; otherwise the loop's own increment would
        // step past the format's terminator.
        const WCHAR directive = *++f;
        if (directive == 0)
            break;
        // The longest result, "-2147483648", takes 12 bytes with its terminator.
        char number[16];
        switch (directive) {
        case u's': {
            const WCHAR* text = va_arg(args, const WCHAR*);
            going = out.put(text != nullptr ? text : u" ");
            break;
        }
        case u'd':
            std::snprintf(number, sizeof number, "%ld", static_cast<long>(va_arg(args, int)));
            going = out.put_ascii(number);
            break;
        case u'u':
        case u'x':
        case u'X':
            std::snprintf(number, sizeof number, directive == u'u' ? "%lu" : directive == u'x' ? "%lx" : "%lX",
                          static_cast<unsigned long>(va_arg(args, unsigned int)));
            going = out.put_ascii(number);
            break;
        case u'c':
            going = out.put(static_cast<WCHAR>(va_arg(args, int)));
            break;
        case u'!': {
            WCHAR text[kResourceTextChars + 1] = {};
            // The text starts zeroed, so a missing string adds nothing, and the argument is
            // consumed either way, which keeps later directives on their own arguments.
            LoadStringW(resources, va_arg(args, UINT), text, kResourceTextChars + 1);
            going = out.put(text);
            break;
        }
        default:
            going = out.put(directive);
            break;
        }
    }
    va_end(args);
    if (buffer != nullptr && capacity > 0)
        buffer[out.written] = 0;
    // With a capacity of 2, "%d" of -5 stores only '-', but two characters were counted, so the
    // answer here is 3.
    if (needed != nullptr)
        *needed = out.total + 1;
    return static_cast<int>(out.written);
}
