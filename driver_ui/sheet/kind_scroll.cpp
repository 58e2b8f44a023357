// The scroll bar and the slider: a setting's number shown as a position and set by moving it.
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/units.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/scroll_controls.h"

namespace {

// Shows a setting's number as the position of a scroll bar or slider and stores the number the
// user moves to. Activation sets the control's range, show messages set its position, and scroll
// messages work out a new number and hand it to ApplyCtrlNumber. Both handlers read and store
// through the control's current link. The scroll bar shifts negative ranges and clamps the result
// itself, while the slider can convert between stored and displayed units.
constexpr LONG_PTR kHandled = 0;
constexpr LONG_PTR kNotHandled = 1;

// A scroll bar never changes this setting.
constexpr WORD kNoSetting = 0xFFFF;

bool is_activation(UINT message, LPARAM lparam) { return IsActivationMessage(message, lparam); }
bool current_value(HWND page, const CtrlInfo* ctrl, bool convert, LONG* value)
{
    return GetCtrlCurNumber(page, ctrl, convert, value);
}
int apply_number(MsgContext* context, const CtrlInfo* ctrl, LONG number) { return ApplyCtrlNumber(context, ctrl, number); }

// A control that is disabled or hidden keeps its old position.
bool positioned(SHORT state)
{
    return state != STATE_DISABLED && state != STATE_HIDDEN;
}

// ---- Scroll bar ----------------------------------------------------------------------------------

// A negative minimum moves the range to start at 0.
LONG scroll_offset(LONG low)
{
    // A range of -50 to 50 is shown as 0 to 100, and the value -20 sits at position 30. Range,
    // position and thumb reading must all use this same offset.
    return low < 0 ? low : 0;
}

void show_scroll(MsgContext* context, const CtrlInfo* ctrl)
{
    HWND page = MsgCtxGetWindow(context);
    LONG low = 0, high = 0, value = 0;
    SHORT state = 0;
    // The order matters: UpdateCtrlState fills in the state that positioned tests, and the range
    // is needed for the offset below.
    if (!UpdateCtrlState(page, ctrl, &state) || !positioned(state) || !GetCtrlRange(context, ctrl, &low, &high) ||
        !current_value(page, ctrl, false, &value))
        return;
    SetScrollPos(GetDlgItem(page, ctrl->ctrl_id), SB_CTL, value - scroll_offset(low), TRUE);
}

// The value a scroll code asks for, or false for a code that moves nothing.
bool scrolled_value(WORD code, WPARAM wparam, const ScrollDesc* desc, LONG value, LONG low, LONG high, LONG* out)
{
    // Without reversal SB_LINEUP raises the value, so 5 becomes 6; with reversal SB_LINEDOWN does
    // that. Line, page and end codes are swapped in pairs, but the thumb position is taken as it
    // is.
    const bool reversed = desc != nullptr && desc->reversed != 0;
    // Without a descriptor the step is 0, and a page code asks for the value already set.
    const LONG page = desc != nullptr ? desc->page_step : 0;
    // The end that increases the value, and the one that decreases it.
    const WORD line_up = reversed ? SB_LINEDOWN : SB_LINEUP;
    const WORD line_down = reversed ? SB_LINEUP : SB_LINEDOWN;
    const WORD page_up = reversed ? SB_PAGEDOWN : SB_PAGEUP;
    const WORD page_down = reversed ? SB_PAGEUP : SB_PAGEDOWN;
    const WORD top = reversed ? SB_BOTTOM : SB_TOP;
    const WORD bottom = reversed ? SB_TOP : SB_BOTTOM;
    // The high word of wparam carries the thumb position as a signed 16-bit number, and adding the
    // offset undoes the shift: position 30 with a low limit of -50 means -20.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        *out = static_cast<SHORT>(HIWORD(wparam)) + scroll_offset(low);
    else if (code == top)
        *out = high;
    else if (code == bottom)
        *out = low;
    else if (code == line_up)
        *out = value + 1;
    else if (code == line_down)
        *out = value - 1;
    else if (code == page_up)
        *out = value + page;
    else if (code == page_down)
        *out = value - page;
    else
        return false;
    return true;
}

// ---- Slider --------------------------------------------------------------------------------------

bool converts(const SliderDesc* desc)
{
    return desc != nullptr && desc->convert_units != 0;
}

void show_slider(MsgContext* context, const CtrlInfo* ctrl, const SliderDesc* desc)
{
    HWND page = MsgCtxGetWindow(context);
    LONG value = 0;
    SHORT state = 0;
    if (!current_value(page, ctrl, converts(desc), &value) || !UpdateCtrlState(page, ctrl, &state) ||
        !positioned(state))
        return;
    SendDlgItemMessageW(page, ctrl->ctrl_id, TBM_SETPOS, TRUE, value);
}

// Page and end codes such as TB_PAGEUP and TB_TOP are not among these, so they store nothing
// themselves; the position is picked up when TB_ENDTRACK arrives.
bool slides(WORD code)
{
    return code == TB_LINEUP || code == TB_LINEDOWN || code == TB_THUMBPOSITION || code == TB_THUMBTRACK ||
           code == TB_ENDTRACK;
}

}  // namespace

bool IsActivationMessage(UINT message, LPARAM lparam)
{
    // The message is tested first because lparam points to an NMHDR only for WM_NOTIFY.
    return message == WM_NOTIFY && lparam != 0 && reinterpret_cast<const NMHDR*>(lparam)->code == PSN_SETACTIVE;
}

// Without a current link the answer is false and the output is left untouched, so callers must
// test the answer before using the number.
bool GetCtrlCurNumber(HWND page, const CtrlInfo* ctrl, bool convert, LONG* value)
{
    const LinkState* link = CtrlCurLink(page, ctrl);
    if (link == nullptr)
        return false;
    *value = ValueAsLong(link->value, link->value_type);
    // Direction 2 turns the stored number into the displayed unit; SliderItemHandler uses
    // direction 1 for the way back.
    if (convert)
        ConvertUnitValue(2, link->func_id, link->value_type, *value, value);
    return true;
}

int ApplyCtrlNumber(MsgContext* context, const CtrlInfo* ctrl, LONG number)
{
    LinkState* link = CtrlCurLink(MsgCtxGetWindow(context), ctrl);
    if (link == nullptr)
        return CHANGE_FAILED;
    // The change is passed on as a pointer to a value of the link's own type, so the number is
    // first written into an aligned cell in that type. A type StoreValue cannot write ends in
    // CHANGE_FAILED.
    alignas(8) ULONG_PTR cell = 0;
    if (!StoreValue(link->value_type, &cell, static_cast<DWORD>(number)))
        return CHANGE_FAILED;
    WORD* changed = nullptr;
    const int answer = ApplyCtrlValue(context, ctrl, link, link->value_type, &cell, &changed);
    // Only a change that was made asks for a refresh, and it passes along the list of changed
    // settings that ApplyCtrlValue returned.
    if (answer == CHANGE_MADE)
        MsgCtxSetRefresh(context, 1, changed, ctrl);
    return answer;
}

LONG_PTR ScrollBarItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return kHandled;
    HWND bar = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    // There is no return in this branch, so an activation that also counts as a show message sets
    // the position after the range. The other order would let the old range limit the new
    // position.
    if (is_activation(message, lparam)) {
        LONG low = 0, high = 0;
        if (GetCtrlRange(context, ctrl, &low, &high))
            SetScrollRange(bar, SB_CTL, low - scroll_offset(low), high - scroll_offset(low), FALSE);
    }
    if (IsShowMessage(message, lparam)) {
        show_scroll(context, ctrl);
        return kHandled;
    }
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return kHandled;
    // A code that moves nothing, such as SB_ENDSCROLL, is answered with kNotHandled, as is a
    // control whose range or value cannot be read.
    LONG low = 0, high = 0, value = 0, wanted = 0;
    if (!GetCtrlRange(context, ctrl, &low, &high) || !current_value(MsgCtxGetWindow(context), ctrl, false, &value) ||
        !scrolled_value(LOWORD(wparam), wparam, static_cast<const ScrollDesc*>(descriptor), value, low, high, &wanted))
        return kNotHandled;
    // Steps may overshoot the range: with a high limit of 10, value 9 and a page step of 5 ask for
    // 14, which becomes 10.
    wanted = wanted < low ? low : wanted > high ? high : wanted;
    if (GetCtrlCurFuncId(MsgCtxGetWindow(context), ctrl) != kNoSetting) {
        const int answer = apply_number(context, ctrl, wanted);
        // For answers other than made or failed, the bar is set back to the setting's current
        // value; a change that was made is shown by the refresh ApplyCtrlNumber requested.
        if (answer != CHANGE_MADE && answer != CHANGE_FAILED)
            show_scroll(context, ctrl);
    }
    return kHandled;
}

LONG_PTR SliderItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    const auto* desc = static_cast<const SliderDesc*>(descriptor);
    if (context == nullptr || ctrl == nullptr)
        return kHandled;
    HWND page = MsgCtxGetWindow(context);
    if (is_activation(message, lparam)) {
        LONG low = 0, high = 0;
        const WORD func_id = GetCtrlCurFuncId(page, ctrl);
        const WORD type = LinkGetType(CtrlCurLink(page, ctrl));
        if (GetCtrlRange(context, ctrl, &low, &high)) {
            // The limits need the same conversion as the position show_slider sets, or the two
            // would be on different scales.
            if (converts(desc)) {
                ConvertUnitValue(2, func_id, type, low, &low);
                ConvertUnitValue(2, func_id, type, high, &high);
            }
            // Both limits are packed into 16-bit halves of one parameter, so after conversion they
            // must fit in 16 bits.
            SendDlgItemMessageW(page, ctrl->ctrl_id, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
            SendDlgItemMessageW(page, ctrl->ctrl_id, TBM_SETPAGESIZE, 0, desc != nullptr ? desc->page_size : 0);
            // A frequency of 0 leaves the control's own tick spacing in place.
            if (desc != nullptr && desc->tick_frequency != 0)
                SendDlgItemMessageW(page, ctrl->ctrl_id, TBM_SETTICFREQ, desc->tick_frequency, 0);
        }
    }
    if (IsShowMessage(message, lparam)) {
        show_slider(context, ctrl, desc);
        return kHandled;
    }
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return kHandled;
    if (!slides(LOWORD(wparam)))
        return kNotHandled;
    // The position is asked from the control because only the thumb codes carry it in wparam; the
    // line and end-of-track codes do not.
    LONG position = static_cast<LONG>(SendDlgItemMessageW(page, ctrl->ctrl_id, TBM_GETPOS, 0, 0));
    // Back to the stored unit before applying, since ApplyCtrlNumber writes the number as it gets
    // it.
    if (converts(desc))
        ConvertUnitValue(1, GetCtrlCurFuncId(page, ctrl), LinkGetType(CtrlCurLink(page, ctrl)), position, &position);
    const int answer = apply_number(context, ctrl, position);
    // The slider has already moved itself by now, so when the change was not taken as asked it
    // must be put back to the setting's current value.
    if (answer != CHANGE_MADE && answer != CHANGE_FAILED)
        show_slider(context, ctrl, desc);
    return kHandled;
}
