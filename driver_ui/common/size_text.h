// Texts of custom paper sizes: the width and length edits and the lines of the slot list.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

constexpr int SIZE_UNIT_MM = 0;    // values in 0.1 mm, shown with one decimal
constexpr int SIZE_UNIT_INCH = 1;  // values in 0.01 inch, shown with two decimals

// The number typed in an edit: digits, then optionally the separator and at most one digit
// (millimetres) or two (inches); an empty fraction counts as 0. The value in 0.1 mm or
// 0.01 inch, or -1 for any other text.
LONG ParseSizeText(LPCWSTR text, int unit, WCHAR separator);

// The edit text of a value: whole millimetres and one digit of tenths, or whole inches and two
// digits of hundredths. 1, or 0 (text empty) when it does not fit `capacity`.
int FormatSizeText(LONG value, WCHAR* text, int capacity, int unit, WCHAR separator);

// How the slot list shows sizes (independent of the edits' unit).
struct SlotLineUnit {
    int inch;    // the locale measures in U.S. units and the model allows it
    int tenths;  // the model rounds shown sizes to tenths of an inch
};

// One line of the slot list: "<form name>\t<size>\t<user name>", the size being string 9254
// (millimetres) or 9255 (inches) filled with the width and length (0.1 mm each). 1, or 0
// (out empty) when an argument is missing or the line does not fit `capacity`.
int FormatSlotLine(HINSTANCE resources, LPCWSTR form_name, LONG width, LONG length, LPCWSTR user_name,
                   SlotLineUnit unit, WCHAR* out, int capacity);
