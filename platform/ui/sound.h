// MessageBeep: no sound here; every call is recorded with the tick it was made at (the test
// clock's while it runs), so tests see how many beeps a program gave and how far apart.
#pragma once

#include <vector>

#include "platform/ui/window.h"

constexpr UINT MB_SIMPLE_BEEP = 0xFFFFFFFF;  // the simple beep of the system

extern "C" {
BOOL MessageBeep(UINT type);
}

namespace ui {

struct BeepCall {
    UINT type = 0;
    DWORD tick = 0;  // GetTickCount at the call
};

// The beeps since the last take, oldest first.
std::vector<BeepCall> beep_calls_take();

}  // namespace ui
