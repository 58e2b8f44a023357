// The warnings of a paper size whose length would be smaller than its width, as the user-size
// dialog and the printer's custom-size dialog show them (caption 265, warning icon).
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

constexpr int kWidthAboveLengthMessage = 379;  // the width was typed
constexpr int kLengthBelowWidthMessage = 377;  // the length was typed

// The box over `owner`: the button pressed, or -1 when a string does not load.
int ShowWidthAboveLengthMessage(HWND owner);
int ShowLengthBelowWidthMessage(HWND owner);
