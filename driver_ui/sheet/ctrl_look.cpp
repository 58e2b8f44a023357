// The look of a control by the state code of its setting.
#include "driver_ui/sheet/control_kinds.h"

#include "driver_ui/sheet/setting_states.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

namespace {

// Turns the state code of a setting into what the user sees: a control that is enabled, disabled,
// read-only or hidden. UpdateCtrlState asks for the availability of the control's setting and
// picks the function for its kind, as edits and icon combos treat some states differently from the
// rest. Those functions set visibility and enabling together, so a control can move from any state
// to any other without leftovers.
void show_enabled(HWND window, bool enabled)
{
    ShowWindow(window, SW_SHOW);
    EnableWindow(window, enabled ? TRUE : FALSE);
}

void hide_disabled(HWND window)
{
    EnableWindow(window, FALSE);
    ShowWindow(window, SW_HIDE);
}

}  // namespace

int SetCtrlState(HWND window, SHORT state)
{
    if (window == nullptr)
        return 0;
    if (state == STATE_HIDDEN)
        hide_disabled(window);
    else
        show_enabled(window, state != STATE_DISABLED && state != STATE_NOT_AVAILABLE);
    return 1;
}

int SetComboCtrlState(HWND window, SHORT state)
{
    // A combo box cannot be read-only: it is shown disabled instead.
    return SetCtrlState(window, state == STATE_READ_ONLY ? STATE_DISABLED : state);
}

// The read-only style is sent through the parent, so ctrl_id must be the id of this same window.
int SetEditCtrlState(HWND window, int ctrl_id, SHORT state)
{
    if (window == nullptr)
        return 0;
    HWND parent = GetParent(window);
    const BOOL read_only = state == STATE_READ_ONLY ? TRUE : FALSE;
    switch (state) {
    case STATE_DISABLED:
        ShowWindow(window, SW_SHOW);
        // Read-only is cleared in this state and in the hidden one, so an earlier read-only state
        // does not linger.
        SendDlgItemMessageW(parent, ctrl_id, EM_SETREADONLY, FALSE, 0);
        EnableWindow(window, FALSE);
        break;
    case STATE_HIDDEN:
        SendDlgItemMessageW(parent, ctrl_id, EM_SETREADONLY, FALSE, 0);
        hide_disabled(window);
        break;
    default:
        // Not available: the edit stays usable, as it shows what may be typed.
        show_enabled(window, true);
        SendDlgItemMessageW(parent, ctrl_id, EM_SETREADONLY, read_only, 0);
        break;
    }
    return 1;
}

// Writes the code to *state only on success; state may be null when the caller needs just the
// look.
int UpdateCtrlState(HWND page, const CtrlInfo* ctrl, SHORT* state)
{
    if (ctrl == nullptr || ctrl->ctrl_id == kNoControl)
        return 0;
    HWND window = GetDlgItem(page, ctrl->ctrl_id);
    SHORT code = 0;
    if (window == nullptr || !GetCtrlAvailability(page, ctrl, &code, nullptr))
        return 0;
    switch (ctrl->kind) {
    case CTRL_KIND_EDIT: SetEditCtrlState(window, ctrl->ctrl_id, code); break;
    case CTRL_KIND_ICON_COMBO: SetComboCtrlState(window, code); break;
    default: SetCtrlState(window, code); break;
    }
    if (state != nullptr)
        *state = code;
    return 1;
}

SHORT StateOnlyLook(int editable, SHORT outcome)
{
    // On a sheet that is not editable, STATE_READ_ONLY becomes STATE_DISABLED, while a hidden
    // control stays hidden.
    if (!editable && outcome != STATE_AVAILABLE && outcome != STATE_HIDDEN)
        return STATE_DISABLED;
    return outcome;
}

bool IsShowMessage(UINT message, LPARAM lparam)
{
    if (message == UIM_REFRESH)
        return true;
    // lparam is a pointer to a notification header only for WM_NOTIFY, so the message has to be
    // tested before the cast value is read.
    return message == WM_NOTIFY && lparam != 0 && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_SETACTIVE;
}
