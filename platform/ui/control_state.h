// Inside the window substitute: the state each standard control keeps, which the pictures
// read too. Not for callers of platform/ui.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/common_controls.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_table.h"

namespace ui_internal {

struct StaticState : ControlState {
    HANDLE image = nullptr;
    WPARAM image_type = IMAGE_BITMAP;
};

struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    HANDLE image = nullptr;
    WPARAM image_type = IMAGE_BITMAP;
};

struct EditState : ControlState {
    bool ready = false;
    std::size_t anchor = 0;  // the selection runs from the anchor to the caret
    std::size_t caret = 0;
    std::size_t limit = kEditDefaultLimit;
    std::u16string undo_text;
    bool can_undo = false;
    bool typing = false;  // the last change was typed at the caret: more typing joins its undo
    bool modified = false;
    WCHAR password = 0;   // shown in place of each character; 0 shows the text
    WORD left_margin = 0;  // pixels kept free of text inside each side (EM_SETMARGINS)
    WORD right_margin = 0;
};

struct TabItem {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct TabState : ControlState {
    std::vector<TabItem> items;
    int selected = -1;
    int min_width = -1;  // TCM_SETMINTABWIDTH; -1 the default
};

struct ToolTipTool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::u16string text;
    LPARAM param = 0;
};

struct TooltipState : ControlState {
    int max_width = -1;
    bool active = true;
    std::vector<ToolTipTool> tools;
    int shown = -1;  // the tool whose tip shows
};

// The tooltips' part in the mouse: the mouse moved to a point of the window's client area
// (control_tooltip.cpp); each tooltip shows or hides its tip.
void tooltips_mouse_moved(HWND window, POINT client);
// Tooltip windows whose tips show now.
std::vector<HWND> shown_tooltips();
// The lines of a tip and the size of its window (draw_tooltip.cpp).
std::vector<std::u16string> tip_lines(const std::u16string& text, int max_width, bool prefixes);
SIZE tip_size(const std::vector<std::u16string>& lines);

// Where each item of a tab control lies, in its client coordinates.
RECT tab_item_rect(HWND tab, int index);

// The size of an icon's or a bitmap's picture (IMAGE_ICON, IMAGE_BITMAP); 0 x 0 for none.
SIZE image_size(HANDLE image, WPARAM type);

// A window's own text, read and written without messages.
std::u16string raw_text(HWND window);
void set_raw_text(HWND window, const std::u16string& text);

// The lines a multi-line edit shows (wrapped at its width unless ES_AUTOHSCROLL), and how many
// fit its height; a single-line edit has its text as its one line.
std::vector<std::string> edit_lines(HWND edit);
int edit_visible_lines(HWND edit);
// The text left free inside an edit's border, and the width of a window's vertical scroll bar.
constexpr int kEditTextInset = 3;
constexpr int kScrollBarWidth = 17;

// Tells the parent: WM_COMMAND with the control's id and the code.
void notify_parent(HWND control, WORD code);

}  // namespace ui_internal
