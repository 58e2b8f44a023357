// The user-size dialog (dialog 55): the width and length of the user-defined paper in the
// sheet's unit, each checked against the other and against the margins stored for that paper,
// and an OK that the rules and the conflict policy of the paper size must accept.
#pragma once

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_desc.h"

// The controls.
constexpr int kUserWidthEdit = 3791;
constexpr int kUserLengthEdit = 3792;
constexpr int kUserWidthUnit = 3797;
constexpr int kUserLengthUnit = 3798;
constexpr int kUserWidthRange = 3795;
constexpr int kUserLengthRange = 3796;
constexpr int kUserMetricRadio = 3804;
constexpr int kUserInchRadio = 3805;
constexpr int kUserSizeOk = 1092;

// The dialog's procedure: the framework's sub-dialog of id 55.
INT_PTR UserSizeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The value check of both edits (`value` the typed value in 0.1 mm, which it may replace with
// the reconciled one). 2 at once while one of its messages is open; on UIM_VALIDATE only the
// focused edit is checked. With the inch unit the typed value is reconciled with the stored one;
// then the length must not be smaller than the width (else 377 when the length was typed, 379
// when the width was, and 2), and the size must leave room for the paper's stored margins (else
// 728 and 2). 1 lets the framework go on; -1 when a value cannot be read.
int UserSizeEditCheck(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc* edit, void* value,
                      void* holder);

// A value typed in 0.01 inch taken back to 0.1 mm for a setting whose stored value is `stored`
// and range `low`..`high` (0.1 mm): the inch form of the stored value keeps the stored value
// exactly; a value inside the range's inch forms is held inside the range; any other is
// converted as it is.
LONG ReconcileInchValue(LONG typed, LONG stored, LONG low, LONG high);

// Button 1092: a click validates every control (a refusal keeps the dialog), then the rules of
// the paper size must succeed and its conflict policy accept the size before the OK action
// runs; any other message goes to the button's default handling.
LONG_PTR UserSizeOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);

// The dialog's control table.
extern const CtrlTable kUserSizeTable;
