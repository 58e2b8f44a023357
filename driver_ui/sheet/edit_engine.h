// The edit controls (kind 4) and the number lists: a typed number or text shown, read, checked
// at the moments its EditDesc asks for, and handed to ApplyCtrlValue; the text typed since the
// page was activated kept in a PendingEdit (page store 0, by control id).
#pragma once

#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/msg_context.h"

struct PendingEdit {
    WCHAR* activation_text;  // texts: the stored form last accepted (obscured for secrets)
    WCHAR* current_text;     // texts: the plain text last read
    LONG spinning;           // a paired up-down control is stepping: focus loss does not check
    LONG message_shown;      // a warning of this edit is on screen
    SIZE_T activation_bytes;
    SIZE_T current_bytes;
};

// Answers of ReadEditValue.
constexpr int EDIT_VALUE_VALID = 0;
constexpr int EDIT_VALUE_INVALID = -2;
constexpr int EDIT_VALUE_FAILED = -1;

// Answer of a check of a disabled edit: nothing checked, nothing changed.
constexpr int EDIT_NOT_CHECKED = 3;

// The button action during which no edit is checked.
constexpr int kCancelAction = 2;

// The EditDesc of an edit's CtrlInfo descriptor (an EditRef), or null.
EditDesc* EditDescOf(const CtrlInfo* ctrl);

// Reads the edit's text: numbers into *value (an unreadable one stands for the range's
// maximum + 1 in the shown unit, answer EDIT_VALUE_INVALID), texts into *text (GlobalFree,
// wiped first for secrets). With `check` the characters, decimals and length are checked too.
int ReadEditValue(MsgContext* context, const CtrlInfo* ctrl, LONG* value, WCHAR** text, const EditDesc* edit,
                  int check);
// A fixed-point text (an optional "-", digits, the decimal separator of string 9241 and digits)
// as a number of `decimals` places: surplus decimals refused, or cut with EDIT_LENIENT; with
// EDIT_HALVES the first decimal taken to 0 or 5. 1, or 0 for a text that is no such number.
int ParseFixedPointText(const char* text, int decimals, WORD flags, LONG* value);
// Writes the stored value into the edit: 1, or 0.
int ShowEditValue(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit);
// Length settings in the sheet's unit (direction 1 shown to stored, 2 stored to shown); writes
// the decimal places into the edit's NumberFormat. 1 converted, 0 not a length setting.
int ToDisplayUnits(HWND page, int direction, WORD func_id, WORD value_type, LONG value, LONG* out, EditDesc* edit);
// Frees (and wipes) the edit's PendingEdit.
void DropPendingEdit(MsgContext* context, const CtrlInfo* ctrl);
PendingEdit* FindPendingEdit(MsgContext* context, const CtrlInfo* ctrl);

// The parts of the edit engine the combo boxes with typed values share.
// Limit, stored value shown, PendingEdit made (texts: read from the control).
void InitEditControl(MsgContext* context, const CtrlInfo* ctrl, EditDesc* edit);
// The check and apply of a typed value: 1 changed, 2 refused, 3 not checked, or another answer
// of ApplyCtrlValue or of the check callback.
int CheckAndApplyEdit(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc* edit, int strict);

LONG_PTR EditItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);

// ---- Number lists -----------------------------------------------------------------------------

constexpr int kNumberListSlots = 20;
constexpr int kNumberListPieceBytes = 9;
// Answers of ParseNumberList.
constexpr int NUMBER_LIST_OK = 1;
constexpr int NUMBER_LIST_NOT_A_NUMBER = -1;
constexpr int NUMBER_LIST_BAD_TEXT = -10;
constexpr int NUMBER_LIST_OUT_OF_RANGE = -20;
constexpr int NUMBER_LIST_TWICE = -30;
constexpr int NUMBER_LIST_TOO_MANY = -40;

// The rules of a number list's text.
struct NumberListRules {
    const CharRuleSet* char_rules;  // or null
    LONG low, high;                 // each number's range
    int option_level;               // 1: no number twice; 2: sorted
};
// Parses up to 20 numbers separated by commas (empty pieces skipped) into `slots` (the rest 0).
int ParseNumberList(const WCHAR* text, const NumberListRules* rules, WORD slots[kNumberListSlots]);
// The numbers other than 0, separated by commas: a new text (GlobalFree), or null.
WCHAR* FormatNumberList(const WORD slots[kNumberListSlots]);
void SortValues16(WORD* values, int count);
// Reads and stores the edit's list into the control's links: 1 stored, 2 refused (message
// shown), 3 disabled, -1 a failure.
int ApplyNumberList(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit);

LONG_PTR NumberListItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);
