// The custom paper sizes (dialog 24, template 514): twenty slots, each a width and a length in
// 0.1 mm (items 5889 + i and 5909 + i), a name of the user's (5929 + i) and a form of the
// printer's form database ("Custom1" to "Custom20") that applications choose it by.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_tables.h"
#include "platform/win32/module.h"

struct DddContext;

constexpr int kCustomPaperSlotCount = 20;
constexpr int kSlotFormNameChars = 33;
constexpr int kSlotUserNameChars = 33;
constexpr int kSlotUserNameBytes = 14;  // ANSI bytes of a slot's name
constexpr WORD kMissingFormWidth = 2100;
constexpr WORD kMissingFormLength = 2970;

// The controls.
constexpr int kSlotList = 1286;
constexpr int kWidthEdit = 1010;
constexpr int kWidthSpin = 1029;
constexpr int kLengthEdit = 1011;
constexpr int kLengthSpin = 1030;
constexpr int kWidthRange = 1275;
constexpr int kLengthRange = 1276;
constexpr int kWidthUnit = 1278;
constexpr int kLengthUnit = 1279;
constexpr int kMillimetreRadio = 1565;
constexpr int kInchRadio = 1566;
constexpr int kOwnNameCheck = 1014;
constexpr int kNameLabel = 1274;
constexpr int kNameEdit = 1204;
constexpr int kCustomPaperDefaults = 1304;
constexpr int kCustomPaperOk = 1306;
constexpr int kCustomPaperCancel = 1305;

// Strings: the limits and refusals of the sizes and the name, the failed write.
constexpr int kWidthString = 372;
constexpr int kLengthString = 373;
constexpr int kPaperNameString = 374;
constexpr int kRangeMessage = 700;
constexpr int kSizeRefusedMessage = 728;
constexpr int kNameRefusedMessage = 425;
constexpr int kSizesNotSavedMessage = 494;

// One slot; the slots form a list kept in the sheet state while the dialog is open, the first
// also holding what the dialog shares.
struct CustomPaperSlot {
    WCHAR form_name[kSlotFormNameChars];
    WORD paper_code;
    WORD width;   // 0.1 mm
    WORD length;
    WCHAR user_name[kSlotUserNameChars];
    LONG min_width, min_length, max_width, max_length;  // 0.1 mm, the same for every slot
    CustomPaperSlot* next;
    // The first slot's.
    WORD last_width_position;
    WORD last_length_position;
    int skip_focus_check;  // set while a refusal is shown
    int unit;              // 0 millimetres, 1 inches
    int may_edit_forms;    // the user may change the printer's forms
    int warned;            // a step of an up-down was refused with a message during this click
    int just_refused;      // a typed value was refused by the last command: the OK it came with stops
};

// The procedure and its slots (initialisation, commands, the up-downs).
INT_PTR CustomPaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR CustomPaperInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR CustomPaperCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR CustomPaperScroll(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
LONG_PTR CustomPaperDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);

// The twenty slots of the sheet's printer: codes and ranges from the model, sizes from the
// printer's forms (2100 by 2970 for a form that cannot be read), names from the settings.
// 1 with the list, or 0.
int BuildCustomPaperSlots(SheetState* state, const void* settings, CustomPaperSlot** out);
void FreeCustomPaperSlots(CustomPaperSlot** slots);
CustomPaperSlot* CustomPaperSlotAt(CustomPaperSlot* slots, int index);
// Whether the user may change the printer's forms: the printer opens with full access.
int MayEditPrinterForms(const WCHAR* printer_name);
// The form of a slot: FORM_PRINTER, the size in 0.001 mm and the whole of it printable;
// written over the existing form or added. 1, or 0.
int WriteSlotForm(HANDLE printer, const CustomPaperSlot* slot);

extern const CtrlTable kCustomPaperTable;
