// The printer's forms as the rendering module looks them up in the spooler.
#pragma once

#include "platform/spooler/drivers_forms.h"
#include "platform/win32/types.h"

// Answers of the look-ups.
constexpr int PRN_DONE = 1;
constexpr int PRN_NOT_FOUND = 2;       // no such form, or an index past the last
constexpr int PRN_SPOOLER_FAILED = 3;  // the spooler failed otherwise, or has no forms
constexpr int PRN_BAD_ARGUMENT = 10;   // a missing argument, index 0 or no memory

// A form's block from prn_GetFormByIndex: the form record and its name behind it.
constexpr int kFormBlockNameChars = 32;  // longer names are cut, the terminator kept
struct FormBlock {
    FORM_INFO_1W form;  // pName points at name
    WCHAR name[kFormBlockNameChars];
};
static_assert(sizeof(FormBlock) == 104);

// The form of that name (GetFormW level 1) in a new zeroed buffer (GlobalFree).
int prn_GetFormByName(HANDLE printer, const WCHAR* name, FORM_INFO_1W** out);
// The form at a 1-based position of the spooler's list, as a new FormBlock (GlobalFree).
int prn_GetFormByIndex(HANDLE printer, DWORD index, FormBlock** out);
// The form's width, height and imageable left, top, right and bottom in 0.1 mm: by name when
// one is given, else by its 1-based index. PRN_DONE, or the look-up's answer.
int prn_GetFormMetrics(HANDLE printer, const WCHAR* name, DWORD index, SHORT out[6]);
// The 1-based position of the built-in form of exactly that name; 0 for a user's form, a
// name not found or a list that cannot be read.
DWORD prn_FindFormIndex(HANDLE printer, const WCHAR* name);
