// Dialog templates in our own format: resource type 5, written by rescomp, read by the
// dialog functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/types.h"

// Layout, little-endian and packed: the header, the caption and the font face, then per
// control its header, its class name and its text. Each text is a 16-bit count of
// characters followed by that many UTF-16 characters, without a terminator. Positions and
// sizes are dialog units. The template ends exactly after its last control. A template whose
// dialog has a window class of its own has the magic "DLG2" and the class name as a third
// text after the font.
struct DialogTemplateHeader {
    char magic[4];  // "DLG1", or "DLG2" with a class
    DWORD style;
    DWORD ex_style;
    SHORT x, y, cx, cy;
    WORD point_size;  // of the font; 0 with an empty face: the system's
    WORD control_count;
};
struct DialogControlHeader {
    DWORD style;
    DWORD ex_style;
    SHORT x, y, cx, cy;
    DWORD id;
};
static_assert(sizeof(DialogTemplateHeader) == 24);
static_assert(sizeof(DialogControlHeader) == 20);

namespace ui {

constexpr DWORD kResourceTypeDialog = 5;

struct DialogControlTemplate {
    DWORD style = 0;
    DWORD ex_style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::u16string class_name;  // "BUTTON", "EDIT", "STATIC" or a registered class
    std::u16string text;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD ex_style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    WORD point_size = 0;
    std::u16string caption;
    std::u16string font;
    std::u16string class_name;  // empty: the dialog class "#32770"
    std::vector<DialogControlTemplate> controls;
};

// False, with the reason in `error` when given, for anything but one whole template: a
// short or long block, another magic, a text running past the end, a control without a class.
bool dialog_template_parse(const BYTE* bytes, std::size_t size, DialogTemplate& out, std::string* error = nullptr);

// The size in bytes of the template at `bytes`, walked from its counts as the indirect dialog
// functions take it: 0 when it does not start with a template's magic. The memory is the
// caller's and must hold the whole template.
std::size_t dialog_template_measure(const BYTE* bytes);

// The bytes of a template; texts longer than 65535 characters are cut.
std::vector<BYTE> dialog_template_build(const DialogTemplate& dialog);

// The value of a style name ("WS_CHILD", "BS_AUTOCHECKBOX", "DS_MODALFRAME", ...), for the
// resource compiler; false for a name it does not know.
bool style_value(const std::string& name, DWORD& value);

}  // namespace ui
