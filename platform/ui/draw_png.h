// Pictures of windows: a window and everything inside it drawn plainly into a PNG file.
#pragma once

#include <string>

#include "platform/ui/window.h"

namespace ui {

// The window with its frame and caption, then each visible window inside it, parents first,
// as it paints itself (paint.h): sent WM_PAINT with a DC over its part of the picture. The
// standard controls paint their plain look by kind: push buttons, check boxes and radio
// buttons with their state, group boxes, edits with their text (password characters in its
// place), static texts, frames, icons and bitmaps, tab controls with their items (a property
// sheet shows its active page over its tab control), scroll bars, trackbars and up-down
// controls with their thumbs; owner-drawn controls are drawn by their parents. A window of
// another class shows what it paints over its class brush, or without one its outline and
// class name. Disabled controls are grey. Texts use DejaVu Sans, so a picture is the same on
// every machine. False when the window is not one or the file cannot be written.
bool draw_png(HWND window, const std::string& path);

}  // namespace ui
