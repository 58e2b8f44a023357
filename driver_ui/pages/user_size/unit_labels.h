// Lengths that the user enters in millimetres or inches: the labels that name the sheet's unit,
// the radio pair that switches it, and the labels that tell an edit's range in it. The sheet's
// unit (SheetState, 0 millimetres, 1 inches) is shared by every page and dialog of the sheet.
#pragma once

#include "driver_ui/sheet/control_kinds.h"

// The unit names and the suffix of a range label.
constexpr UINT kUnitNameMillimetres = 460;
constexpr UINT kUnitNameInches = 461;
constexpr int kRangeLabelSuffix = 466;
constexpr int kUnitNameChars = 32;  // at most 31 characters and the terminator

// Sets each control of the list (ended by 0) to the unit's name: string 460 for unit 0, 461 for
// unit 1. 1, or 0 when the string does not load or a control is missing (the controls before it
// keep their new text).
int SetUnitLabels(HWND page, int unit, const int* ctrl_ids);

// A static naming the sheet's unit: on activation and refresh its text is the unit's name; then
// the kind's default handling.
LONG_PTR UnitLabelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);

// One of a radio pair that chooses the sheet's unit; the descriptor is the pair's RadioDesc
// (millimetres first, inches second). The kind's default handling runs first; on activation and
// refresh the button of the unit is checked; a click sets the unit (the second button inches,
// any other millimetres) and asks for the page to be refreshed with this control as the cause.
LONG_PTR UnitRadioHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);

// A static telling the range of its first setting in the sheet's unit: on activation and refresh
// its text is the setting's name with the range " (low-high)" and suffix 466, the row's text id
// giving the access key; then the kind's default handling.
LONG_PTR RangeLabelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);

// The range part of a page's range label for a setting's stored limits, converted as its edit
// shows them in the sheet's unit: " (low-high)" with the setting's decimals in that unit and the
// resource module's decimal separator. 1, or 0 without the page's sheet or when it does not fit
// `capacity`.
int FormatRangeLabelValue(HWND page, WORD func_id, WORD value_type, LONG low, LONG high, WCHAR* out, int capacity);
