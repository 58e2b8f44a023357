// The control kinds: the default item handler of each kind, the descriptors that configure the
// simple kinds, the helpers that turn a setting's availability into the look of a control, and
// the small services the page handlers share with the kinds.
//
// An item handler shows its setting's value on PSN_SETACTIVE and UIM_REFRESH and changes the
// setting only through ApplyCtrlValue; a change asks the framework for the page's refresh
// (MsgCtxSetRefresh), a refused one shows the stored value again.
#pragma once

#include "driver_ui/sheet/msg_context.h"

// ---- Descriptors ---------------------------------------------------------------------------------

// A group of radio buttons bound to one setting: a button stands for the option at its id's
// position. Every button's CtrlInfo names the same RadioDesc.
struct RadioDesc {
    LONG count;
    const int* ids;
};
static_assert(sizeof(RadioDesc) == 16);

// 0: the up, top and page-up ends increase the value; else the down ends do.
struct ScrollDesc {
    LONG reversed;
    SHORT page_step;
};
static_assert(sizeof(ScrollDesc) == 8);

constexpr SHORT STATIC_OPTION_NAME = 1;  // the current option's name
constexpr SHORT STATIC_RESOURCE_TEXT = 2;
constexpr SHORT STATIC_STATE_ONLY = 3;
struct StaticDesc {
    SHORT mode;
    LONG string_id;  // mode 2; 0 or less for none
};
static_assert(sizeof(StaticDesc) == 8);

// An option note may name the control whose current setting it follows.
struct OptionNoteDesc {
    int follow_ctrl_id;  // kNoControl for none
};

struct SliderDesc {
    SHORT page_size;
    SHORT tick_frequency;  // 0: no ticks
    LONG convert_units;    // non-zero: stored values are converted to the shown unit
};
static_assert(sizeof(SliderDesc) == 8);

struct IconViewDesc {
    SHORT subclass;          // 1: the option's icon is painted through the subclass procedure
    BYTE refresh_state;      // bit 0: the state is applied on a refresh
    BYTE reserved;
    BYTE keep_state;         // bit 0: that state update is left out
    BYTE reserved2[3];
};
static_assert(sizeof(IconViewDesc) == 8);

// What EvalCtrlCondition compares: a control's current setting and, with compare 1, its value.
struct CtrlCondition {
    int ctrl_id;
    WORD func_id;
    LONG compare;
    LONG value;
};
static_assert(sizeof(CtrlCondition) == 16);

// ---- The control-kind table ------------------------------------------------------------------------

// The default handler of the kind, or null (kinds 0 and 3, and kinds whose handlers are not
// here).
ItemHandler GetKindDefaultHandler(SHORT kind);

LONG_PTR CheckItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR RadioItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR StateItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor);
LONG_PTR StaticItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR ScrollBarItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor);
// The up-down control paired with the edit of the same links; its descriptor a LONG flag
// (non-zero: stored values are converted to the shown unit), or null.
LONG_PTR SpinItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
LONG_PTR SliderItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR IconViewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor);
LONG_PTR OptionNoteItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor);

// The icon a page shows for a setting: 0 with the resource icon's id, anything else for none.
using IconFunction = int (*)(MsgContext* context, WORD func_id, int ctrl_id, int* icon_id);
// For page handlers: on activation and refresh the static icon control shows the resource
// icon that `icon_function` (passed as the descriptor) picks for its current setting. 0.
LONG_PTR IconItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* icon_function);

// ---- The look of a control by its state code -----------------------------------------------------

// 1 and 15 shown disabled, 6 disabled and hidden, anything else shown and enabled: 1, or 0 for
// a null window.
int SetCtrlState(HWND window, SHORT state);
// The same, with 14 also shown disabled.
int SetComboCtrlState(HWND window, SHORT state);
// 1 shown and disabled, 6 disabled and hidden, else shown and enabled, read-only exactly for 14.
int SetEditCtrlState(HWND window, int ctrl_id, SHORT state);
// The control's state code applied by its kind: 1 with the code, or 0 when the control's window
// or its state cannot be had.
int UpdateCtrlState(HWND page, const CtrlInfo* ctrl, SHORT* state);

// The state a control that only shows its setting's availability takes for the rules' outcome:
// on a read-only sheet every outcome but 0 and 6 shows it disabled.
SHORT StateOnlyLook(int editable, SHORT outcome);

// Whether the message is the page's activation (PSN_SETACTIVE).
bool IsActivationMessage(UINT message, LPARAM lparam);
// The current link's value as a number, in the shown unit when `convert` asks for it.
bool GetCtrlCurNumber(HWND page, const CtrlInfo* ctrl, bool convert, LONG* value);
// Sets the current link to a number in the stored unit: the answer of ApplyCtrlValue, the page's
// refresh asked for after a change.
int ApplyCtrlNumber(MsgContext* context, const CtrlInfo* ctrl, LONG number);

// Whether an item handler's message asks it to show its value (PSN_SETACTIVE, UIM_REFRESH).
bool IsShowMessage(UINT message, LPARAM lparam);

// ---- Services of the page handlers ---------------------------------------------------------------

// Appends the FuncIDs to the context's changed list: 1, or 0 when memory is short.
int AddChangedIds(MsgContext* context, const WORD* func_ids, int count);
// 1 with *result 0 when the control's current setting is another than the condition's or (with
// compare 1) holds another value, else 1 with *result 1; 0 for a bad argument or an unknown
// control.
int EvalCtrlCondition(MsgContext* context, HWND page, const CtrlInfo* ctrl, const CtrlCondition* condition,
                      int* result);
// A paper's width and length as text in the unit kind (UNIT_INCH: 0.01 inch, rounded to tens for
// the custom sizes of models that round them; else 0.1 mm), with the decimals it is shown with.
// 1 with the text (GlobalFree), or 0.
int FormatPaperSize(HWND page, WORD func_id, LONG width, LONG length, int unit, LONG* decimals, WCHAR** text);

// A value record: four 32-bit fields of which the first is its kind.
struct ValueRecord {
    LONG kind;  // 2 for the records that can be copied
    LONG reserved;
    LONG value;
    LONG extra;
};
// A copy of a record of kind 2 with the value put in, freed with FreeValueRecord: 1, or 0.
int CopyValueRecord(const ValueRecord* record, LONG value, ValueRecord** copy);
