// Pictures of windows: a window and everything inside it drawn plainly into a PNG file.
#pragma once

#include <string>

#include "platform/ui/window.h"

namespace ui {

// The window with its frame and caption, and each visible control drawn by its kind: push
// buttons, check boxes and radio buttons with their state, group boxes, edits with their
// text (password characters in its place), static texts and frames, tab controls with their
// items (a property sheet shows its active page over its tab control); a control of another
// class is its outline and class name. Disabled controls are grey. Texts use DejaVu Sans,
// so a picture is the same on every machine. False when the window is not one or the file
// cannot be written.
bool draw_png(HWND window, const std::string& path);

}  // namespace ui
