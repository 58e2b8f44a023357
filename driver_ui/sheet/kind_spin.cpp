// The up-down control beside its edit: a step moves the setting from the edit's valid value,
// else from the stored one.
#include "driver_core/base/runtime_locale.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/scroll_controls.h"
#include "platform/ui/ui.h"

namespace {

// Serves an up-down control whose setting may also be typed in a paired edit. Activation gives the
// control its range, a show message gives it the setting's value as position, and a WM_VSCROLL
// with SB_THUMBPOSITION leads to step(). There the new position counts only as a difference from
// the current value, which is added to the edit's valid value or else to the setting's. A nonzero
// LONG behind the descriptor means that range and position are held in converted units.
constexpr LONG_PTR kHandled = 0;

bool converts(const void* descriptor)
{
    return descriptor != nullptr && *static_cast<const LONG*>(descriptor) != 0;
}

bool is_activation(UINT message, LPARAM lparam) { return IsActivationMessage(message, lparam); }
bool current_value(HWND page, const CtrlInfo* ctrl, bool convert, LONG* value)
{
    return GetCtrlCurNumber(page, ctrl, convert, value);
}

void show_position(MsgContext* context, const CtrlInfo* ctrl, const void* descriptor)
{
    LONG value = 0;
    // UDM_SETPOS carries the position in 16 bits, so -1 travels as 0xFFFF. When the value can't be
    // read the position stays, but the control's state is still updated.
    if (current_value(MsgCtxGetWindow(context), ctrl, converts(descriptor), &value))
        SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(value), 0));
    UpdateCtrlState(MsgCtxGetWindow(context), ctrl, nullptr);
}

// Whether the paired edit shows lengths in inches: its steps are then counted in 0.01 inch.
bool steps_in_inches(MsgContext* context, const EditDesc* edit)
{
    const SheetState* state = GetPageSheetState(MsgCtxGetWindow(context));
    return edit != nullptr && (edit->flags & EDIT_LENGTH_UNITS) != 0 && state != nullptr && GetSheetUnit(state) == 1;
}

// One step of the up-down control to position `p`.
void step(MsgContext* context, const CtrlInfo* ctrl, const void* descriptor, const CtrlInfo* edit_ctrl, SHORT p)
{
    HWND page = MsgCtxGetWindow(context);
    EditDesc* edit = EditDescOf(edit_ctrl);
    LinkState* link = CtrlCurLink(page, ctrl);
    LONG low = 0, high = 0, c = 0;
    if (link == nullptr || !GetCtrlRange(context, ctrl, &low, &high) ||
        !current_value(page, ctrl, converts(descriptor), &c))
        return;
    // The focus moves before the edit is read, so whatever the edit does on losing it has already
    // run.
    SetFocus(GetDlgItem(page, ctrl->ctrl_id));
    LONG e = 0;
    const bool valid = edit != nullptr && ReadEditValue(context, edit_ctrl, &e, nullptr, edit, 1) == EDIT_VALUE_VALID;
    const bool inches = steps_in_inches(context, edit);
    // Shown values back to stored ones.
    auto stored = [&](LONG v) {
        if (inches)
            v = InchToMm(v);
        if (converts(descriptor))
            ConvertUnitValue(1, link->func_id, link->value_type, v, &v);
        return v;
    };
    LONG position = p;
    // A control standing at its limit sends the same position again. With a range of 1 to 99, a
    // setting of 99 and a typed 50, a press upwards sends 99; it is taken as 100, a difference of
    // 1, and 51 is wanted.
    if (position == c) {
        if (!valid || e == c) {
            if (edit != nullptr)
                ShowEditValue(context, edit_ctrl, edit);
            return;
        }
        if (c == low)
            position = c - 1;
        else if (c == high)
            position = c + 1;
    }
    const LONG shown_c = inches ? MmToInch(c) : c;
    // A typed value counts only while its stored form lies in the range. With 10 stored and 15
    // typed, position 11 asks for 15 + (11 - 10) = 16.
    const bool e_counts = valid && stored(e) >= low && stored(e) <= high;
    const LONG base = e_counts ? e : shown_c;
    LONG wanted = stored(base + (position - c));
    wanted = wanted < low ? low : wanted > high ? high : wanted;
    int answer = 1;
    if (edit != nullptr && edit->check != nullptr)
        answer = edit->check(context, WM_VSCROLL, edit_ctrl, edit, &wanted, nullptr);
    if (answer == 1 && ApplyCtrlNumber(context, ctrl, wanted) == CHANGE_MADE)
        return;
    // The control has already moved by itself, so without a change its position must return to the
    // setting, or the next difference would be counted wrongly.
    show_position(context, ctrl, descriptor);
    if (edit != nullptr)
        ShowEditValue(context, edit_ctrl, edit);
}

}  // namespace

LONG_PTR SpinItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return kHandled;
    HWND page = MsgCtxGetWindow(context);
    if (is_activation(message, lparam)) {
        LONG low = 0, high = 0;
        const LinkState* link = CtrlCurLink(page, ctrl);
        if (link != nullptr && GetCtrlRange(context, ctrl, &low, &high)) {
            if (converts(descriptor)) {
                ConvertUnitValue(2, link->func_id, link->value_type, low, &low);
                ConvertUnitValue(2, link->func_id, link->value_type, high, &high);
            }
            // The message takes the maximum in the low word and the minimum in the high word. It
            // must precede show_position, because the control forces a position into its range.
            SendDlgItemMessageW(page, ctrl->ctrl_id, UDM_SETRANGE, 0,
                                MAKELPARAM(static_cast<WORD>(high), static_cast<WORD>(low)));
        }
    }
    if (IsShowMessage(message, lparam)) {
        show_position(context, ctrl, descriptor);
        return kHandled;
    }
    // The release of the arrow (SB_ENDSCROLL) carries no position.
    if (message != WM_VSCROLL || LOWORD(wparam) != SB_THUMBPOSITION)
        return kHandled;
    const CtrlInfo* edit_ctrl = FindCompanionCtrl(context, page, ctrl, CTRL_KIND_EDIT);
    HWND edit_window = edit_ctrl != nullptr ? GetDlgItem(page, edit_ctrl->ctrl_id) : nullptr;
    if (edit_window != nullptr && (GetWindowLongW(edit_window, GWL_STYLE) & ES_READONLY) != 0)
        return kHandled;
    PendingEdit* pending = edit_ctrl != nullptr ? FindPendingEdit(context, edit_ctrl) : nullptr;
    if (pending != nullptr)
        pending->spinning = 1;
    step(context, ctrl, descriptor, edit_ctrl, static_cast<SHORT>(HIWORD(wparam)));
    // The step may have ended the pending edit, so the mark is cleared only if a second lookup
    // finds the same record.
    if (pending != nullptr && FindPendingEdit(context, edit_ctrl) == pending)
        pending->spinning = 0;
    return kHandled;
}
