// The unit labels, the unit radio pair and the range labels.
#include "driver_ui/pages/user_size/unit_labels.h"

#include <cwchar>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/number_text.h"
#include "driver_ui/common/value_text.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kLabelChars = 256;
// Room for the longest number: even a 64-bit magnitude has 20 digits, which with a sign and the
// terminator makes 22.
constexpr int kNumberChars = 24;

// Without a sheet state the answer is 0, the same as for millimetres.
int sheet_unit(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    return state != nullptr ? GetSheetUnit(state) : 0;
}

// A number with `decimals` places (0 to 2).
bool format_number(LONG value, int decimals, WCHAR separator, WCHAR* out, int capacity)
{
    if (decimals <= 0) {
        WCHAR digits[kNumberChars] = {};
        const bool negative = value < 0;
        // Subtracting in unsigned arithmetic gives the magnitude of the most negative LONG too,
        // where negating the signed value would overflow.
        unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        int n = 0;
        // The digits come out lowest first, 297 as 7, 9, 2, and are copied backwards below. The
        // body runs before the test so that zero still gives one digit.
        do {
            digits[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && n < kNumberChars - 1);
        const int length = n + (negative ? 1 : 0);
        // An equal length is refused as well, since the terminator needs a place: a capacity of 24
        // holds at most 23 characters.
        if (length >= capacity)
            return false;
        int at = 0;
        if (negative)
            out[at++] = u'-';
        while (n > 0)
            out[at++] = digits[--n];
        out[at] = 0;
        return true;
    }
    return FormatFixedPoint(value, decimals, separator, 0, out, capacity) != 0;
}

// Adds `text` at `*length` and moves `*length` on, so successive calls build one string. On
// failure the characters already copied stay and no terminator is written after them, so the
// caller must discard the buffer.
bool append(WCHAR* out, int capacity, int* length, const WCHAR* text)
{
    for (; *text != 0; ++text) {
        if (*length + 1 >= capacity)
            return false;
        out[(*length)++] = *text;
    }
    out[*length] = 0;
    return true;
}

}  // namespace

int SetUnitLabels(HWND page, int unit, const int* ctrl_ids)
{
    if (ctrl_ids == nullptr)
        return 0;
    WCHAR name[kUnitNameChars] = {};
    // The name is loaded before any control is touched, so a failed load leaves every label as it
    // was. Any unit other than 1 takes the millimetre name.
    if (LoadStringW(GetResourceInstance(), unit == 1 ? kUnitNameInches : kUnitNameMillimetres, name,
                    kUnitNameChars) <= 0)
        return 0;
    for (const int* id = ctrl_ids; *id != 0; ++id) {
        HWND control = GetDlgItem(page, *id);
        if (control == nullptr)
            return 0;
        SetWindowTextW(control, name);
    }
    return 1;
}

LONG_PTR UnitLabelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    if (ctrl != nullptr && IsShowMessage(message, lparam)) {
        HWND page = MsgCtxGetWindow(context);
        // SetUnitLabels reads up to a 0, so the single id needs the terminator. Its result is not
        // used: the default handling below runs either way.
        const int ids[] = {ctrl->ctrl_id, 0};
        SetUnitLabels(page, sheet_unit(page), ids);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR UnitRadioHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    const auto* pair = static_cast<const RadioDesc*>(descriptor);
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    // The second id is read below, so a pair with fewer than two ids is left to the default
    // handling alone.
    if (ctrl == nullptr || pair == nullptr || pair->count < 2 || pair->ids == nullptr || state == nullptr)
        return answer;
    const int first = pair->ids[0], last = pair->ids[pair->count - 1];
    if (IsShowMessage(message, lparam)) {
        // Checks one button and clears the others whose ids lie between `first` and `last`, so the
        // pair's ids must be in ascending order with no unrelated radio button between them.
        CheckRadioButton(page, first, last, GetSheetUnit(state) == 1 ? pair->ids[1] : first);
    } else if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        // The unit is stored before the refresh is requested, because the label handlers read it
        // from the sheet state when the refresh reaches them.
        SetSheetUnit(state, ctrl->ctrl_id == pair->ids[1] ? 1 : 0);
        MsgCtxSetRefresh(context, 1, nullptr, ctrl);
    }
    return answer;
}

// Converts both limits, writes each as a number and joins them in `out`. With inches set, limits
// of 900 and 2970 in 0.1 mm become 354 and 1169, and with two decimals the text is "
// (3.54-11.69)". The first guard returns without touching `out`; a later failure leaves it an
// empty string.
int FormatRangeLabelValue(HWND page, WORD func_id, WORD value_type, LONG low, LONG high, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0 || GetPageSheetState(page) == nullptr)
        return 0;
    out[0] = 0;
    // As the edit shows its value: the stored unit's conversion, then the sheet's length unit.
    LONG limits[2] = {low, high};
    // The loop variable is a reference, so both conversions overwrite the limit in place and the
    // second works on the result of the first.
    for (LONG& limit : limits) {
        ConvertUnitValue(2, func_id, value_type, limit, &limit);
        ToDisplayUnits(page, 2, func_id, value_type, limit, &limit, nullptr);
    }
    int decimals = 0;
    // Without a known number of decimals the limits are written as whole numbers.
    if (!GetDecimalPlaces(func_id, UnitKindOfSheetUnit(sheet_unit(page)), &decimals))
        decimals = 0;
    const WCHAR separator = LoadDecimalSeparator(GetResourceInstance());
    WCHAR first[kNumberChars] = {}, second[kNumberChars] = {};
    int length = 0;
    // The chain runs left to right and stops at the first failure; `length` carries the end of the
    // text from one append to the next.
    const bool done = format_number(limits[0], decimals, separator, first, kNumberChars) &&
                      format_number(limits[1], decimals, separator, second, kNumberChars) &&
                      append(out, capacity, &length, u" (") && append(out, capacity, &length, first) &&
                      append(out, capacity, &length, u"-") && append(out, capacity, &length, second) &&
                      append(out, capacity, &length, u")");
    if (!done)
        out[0] = 0;
    return done ? 1 : 0;
}

LONG_PTR RangeLabelHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // The link count is tested first because the first link is read without a further check.
    if (ctrl != nullptr && ctrl->link_count > 0 && IsShowMessage(message, lparam)) {
        HWND page = MsgCtxGetWindow(context);
        const WORD func_id = ctrl->links[0].func_id;
        LinkState* link = CtrlLinkAt(context, ctrl, 0);
        LONG low = 0, high = 0;
        WCHAR range[kLabelChars] = {};
        WCHAR label[kLabelChars] = {};
        // The order matters: GetCtrlRange fills `low` and `high` before they are formatted, and
        // the range text must exist before the label is composed around it. When a step fails, the
        // control keeps its present text.
        if (link != nullptr && GetCtrlRange(context, ctrl, &low, &high) &&
            FormatRangeLabelValue(page, func_id, LinkGetType(link), low, high, range, kLabelChars) &&
            ModelValueText(page, label, kLabelChars, func_id, ctrl->value_text_string_id, kRangeLabelSuffix, range))
            SetDlgItemTextW(page, ctrl->ctrl_id, label);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}
