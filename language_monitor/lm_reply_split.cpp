// Splitting the back channel's text into replies, each ended by a form feed.
#include <cstring>

#include "language_monitor/lm_device_channel.h"

int ParsePjlReplies(LmPortContext*, const char* text, const char** next, int, DWORD*)
{
    if (*text == 0) {
        *next = text;
        return 0;
    }
    const char* end = std::strchr(text, '\f');
    if (end == nullptr) {
        *next = text;
        return 1;
    }
    *next = end + 1;
    return 5;
}
