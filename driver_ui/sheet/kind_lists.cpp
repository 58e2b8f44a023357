// The engine of the owner-drawn combo and list boxes: filling, choosing, stepping, keys.
#include <cstring>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/option_states.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/ui.h"
#include "platform/win32/resource.h"
#include "settings_items/item_types.h"

namespace {

// Every list message the engine sends, by its mode: list box, combo box.
struct ListMessages {
    // kListMessages fills these fields by position, so a field added or moved here must be added
    // or moved in both of its rows.
    UINT select_string, add_string, set_item_data, get_item_data, get_text, get_cur_sel, get_text_len, reset,
        set_cur_sel, set_tab_stops;
    // A list box reports each change of selection, while a combo box reports only a choice the
    // user has confirmed.
    WORD selection_notice, close_notice;
    UINT delete_string, insert_string;
    LRESULT error, error_space;
    DWORD sorted_style;
};
// Row 0 is the list box and row 1 the combo box, as messages() indexes them. A zero marks a
// message or notice that the kind does not have, and fill_summary tests for it before setting tab
// stops.
const ListMessages kListMessages[2] = {
    {LB_SELECTSTRING, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA, LB_GETTEXT, LB_GETCURSEL, LB_GETTEXTLEN,
     LB_RESETCONTENT, LB_SETCURSEL, LB_SETTABSTOPS, LBN_SELCHANGE, 0, LB_DELETESTRING, LB_INSERTSTRING, LB_ERR,
     LB_ERRSPACE, LBS_SORT},
    {CB_SELECTSTRING, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA, CB_GETLBTEXT, CB_GETCURSEL, CB_GETLBTEXTLEN,
     CB_RESETCONTENT, CB_SETCURSEL, 0, CBN_SELENDOK, CBN_CLOSEUP, CB_DELETESTRING, CB_INSERTSTRING, CB_ERR,
     CB_ERRSPACE, CBS_SORT},
};

// LoadListIcons and FreeListIcons both walk this table. An icon id that SetListItemIcon chooses
// must stand here, or its entry is drawn without an icon.
constexpr int kPageIcons[] = {kIconNotAvailable, kIconConditional, kIconCheckOff, kIconCheckOn};
constexpr int kMinVisibleEntries = 7;
// A PSN_SETACTIVE that carries this value in wparam loads the icons but leaves the entries as they
// are.
constexpr WPARAM kReactivation = static_cast<WPARAM>(-201);
// Counts the terminating null, so a longer resource text is cut to 19 characters.
constexpr int kNotAvailableChars = 20;
constexpr int kNoSettingsChars = 256;
// The custom colour of the colour setting 300 lies in setting 1855.
constexpr WORD kColourSetting = 300;
constexpr ULONG_PTR kCustomColour = 8;
constexpr WORD kCustomColourSetting = 1855;
// These are the answers a list box expects to WM_VKEYTOITEM: -1 lets it act on the key itself, -2
// tells it that the key is dealt with.
constexpr LRESULT kKeyDefault = -1;
constexpr LRESULT kKeyHandled = -2;

const ListMessages& messages(int mode) { return kListMessages[mode == COMBO_BOX ? 1 : 0]; }

// Only these two states take an entry out of the list; a read-only or not available one stays
// listed.
bool listed_state(SHORT state) { return state != STATE_DISABLED && state != STATE_HIDDEN; }

bool is_error(int mode, LRESULT answer)
{
    // Asking for the selection when there is none also answers with the error code, so callers use
    // this test for "nothing selected" too.
    return answer == messages(mode).error || answer == messages(mode).error_space;
}

std::u16string entry_text(HWND list, int mode, LRESULT index)
{
    const ListMessages& m = messages(mode);
    // An owner-drawn box gives back its texts only if it was created with the has-strings style;
    // otherwise these messages deal in item data.
    const LRESULT length = SendMessageW(list, m.get_text_len, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(list, m.get_text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    // The reported length may exceed the real one, so the text is cut at its terminating null.
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    return text;
}

bool option_listed(HWND page, WORD func_id, const OptionList* list, LONG i)
{
    SHORT state = 0;
    if (OptionList_GetName(list, i) == nullptr)
        return false;
    // An option whose availability cannot be told is listed; one without a name was already left
    // out above.
    return !GetOptionAvailability(page, func_id, i, &state, nullptr) || listed_state(state);
}

// The value of option `option` of the list of link `link`, as ApplyCtrlValue takes it.
int apply_option(MsgContext* context, const CtrlInfo* ctrl, const OptionList* list, LONG option, bool negate)
{
    const OptionItem* item = OptionList_GetItem(list, option);
    LinkState* link = CtrlCurLink(MsgCtxGetWindow(context), ctrl);
    if (item == nullptr || link == nullptr)
        return CHANGE_FAILED;
    // The value is changed in a copy, so the option list keeps its own. The cell is 8 bytes and
    // aligned because it is passed by address and read by the link's value type.
    alignas(8) ULONG_PTR cell = item->value;
    // A check box flips between 0 and 1: 0 becomes 1, while 1 or 5 becomes 0.
    if (negate)
        cell = cell == 0 ? 1 : 0;
    WORD* changed = nullptr;
    const int answer = ApplyCtrlValue(context, ctrl, link, link->value_type, &cell, &changed);
    if (answer == CHANGE_MADE)
        MsgCtxSetRefresh(context, 1, changed, ctrl);
    return answer;
}

// After a refused change: the previous link back (summary lists) and the selection renewed.
void after_refusal(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, int previous_link)
{
    // This must come before the filling, which selects the entry of whichever link is current.
    if (desc->mode == LIST_MODE_SUMMARY && previous_link >= 0)
        SetCtrlCurLink(MsgCtxGetWindow(context), ctrl, previous_link);
    FillListEntries(context, ctrl, desc, mode, 0);
}

// Turns the selected entry into a change of the setting. The entry is traced by its text, since
// hidden options and sorting make its position differ from the option's index.
void apply_selection(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode)
{
    HWND page = MsgCtxGetWindow(context);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    const LRESULT selected = SendMessageW(list, messages(mode).get_cur_sel, 0, 0);
    if (is_error(mode, selected))
        return;
    const std::u16string text = entry_text(list, mode, selected);
    const int previous = GetCtrlCurLink(page, ctrl);
    const OptionList* options = nullptr;
    LONG option = -1;
    if (desc->mode == LIST_MODE_SUMMARY) {
        const int link = LinkIndexByText(context, ctrl, desc, text.c_str());
        // The link becomes current before anything is applied, because apply_option writes through
        // the current link.
        if (link < 0 || !SetCtrlCurLink(page, ctrl, link))
            return;
        // Without check boxes, choosing a summary entry changes no setting; it only moves the
        // current link, and the other controls are refreshed to follow it.
        if ((desc->flags & LIST_CHECK_BOXES) == 0) {
            MsgCtxSetRefresh(context, 1, nullptr, ctrl);
            return;
        }
        options = GetCtrlOptionList(page, ctrl, link);
        option = GetCtrlLinkOption(page, ctrl, link);
    } else {
        options = GetCtrlCurOptionList(page, ctrl);
        // The position is passed as a first guess, which settles the choice when two options share
        // a name.
        option = OptionIndexByName(options, static_cast<LONG>(selected), text.c_str());
    }
    if (options == nullptr || option < 0)
        return;
    const int answer = apply_option(context, ctrl, options, option, (desc->flags & LIST_CHECK_BOXES) != 0);
    // Only a refused change needs the list put right; after any other answer it is left as it
    // stands.
    if (answer == CHANGE_LEFT)
        after_refusal(context, ctrl, desc, mode, previous);
}

// Steps the current setting to its next listed option, wrapping at the end. In a summary list the
// clicked entry's link becomes current first, so all reads below concern that setting.
void double_click(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode)
{
    if ((desc->flags & LIST_DOUBLE_CLICK_STEPS) == 0)
        return;
    HWND page = MsgCtxGetWindow(context);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    const int previous = GetCtrlCurLink(page, ctrl);
    if (desc->mode == LIST_MODE_SUMMARY) {
        const LRESULT selected = SendMessageW(list, messages(mode).get_cur_sel, 0, 0);
        if (is_error(mode, selected))
            return;
        const int link = LinkIndexByText(context, ctrl, desc, entry_text(list, mode, selected).c_str());
        if (link < 0 || !SetCtrlCurLink(page, ctrl, link))
            return;
    }
    const OptionList* options = GetCtrlCurOptionList(page, ctrl);
    const WORD func_id = GetCtrlCurFuncId(page, ctrl);
    SHORT state = 0;
    // A free value has no next option to step to. A setting whose availability cannot be told may
    // still be stepped.
    if (options == nullptr || OptionList_IsFreeValue(options) ||
        (GetSettingAvailability(page, func_id, &state, nullptr) &&
         (state == STATE_READ_ONLY || state == STATE_NOT_AVAILABLE)))
        return;
    const LONG count = OptionList_GetCount(options), current = GetCtrlCurOptionIndex(page, ctrl);
    LONG next = -1;
    for (LONG step = 1; step < count && next < 0; ++step) {
        // Adding count keeps the sum from going negative when nothing is current. With 4 options
        // and current 2, the steps try 3, 0 and 1; with current -1, the first step tries 0.
        const LONG i = ((current < 0 ? -1 : current) + step + count) % count;
        if (i != current && option_listed(page, func_id, options, i))
            next = i;
    }
    if (next < 0)
        return;
    // The next option already is the new value, so it is applied as it stands even in a list with
    // check boxes.
    if (apply_option(context, ctrl, options, next, false) == CHANGE_LEFT)
        after_refusal(context, ctrl, desc, mode, previous);
}

// Applies the entry a key leads to and moves the selection only afterwards. The answer kKeyHandled
// keeps the list box from moving it by itself, so a refused change does not leave the wrong entry
// selected.
LRESULT press_key(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, WPARAM wparam)
{
    const WORD key = LOWORD(wparam);
    // The nine key codes from space to down arrow are consecutive, and the switch names all of
    // them but space, which keeps the selected entry as its target.
    if (key < VK_SPACE || key > VK_DOWN)
        return kKeyDefault;
    HWND page = MsgCtxGetWindow(context);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    LRESULT target = selected;
    switch (key) {
    case VK_PRIOR:
    case VK_HOME: target = 0; break;
    case VK_NEXT:
    case VK_END: target = count - 1; break;
    case VK_LEFT:
    case VK_UP: target = selected - 1; break;
    case VK_RIGHT:
    case VK_DOWN: target = selected + 1; break;
    default: break;
    }
    // With 5 entries, Down on entry 4 gives 5 and is swallowed. With nothing selected, Down gives
    // 0 and takes the first entry, while Up gives -2 and does nothing.
    if (target < 0 || target >= count)
        return kKeyHandled;
    const std::u16string text = entry_text(list, LIST_BOX, target);
    const bool space = key == VK_SPACE;
    // Only space toggles a check box; the other keys apply the value of the option they reach.
    const bool negate = space && (desc->flags & LIST_CHECK_BOXES) != 0;
    const int previous = GetCtrlCurLink(page, ctrl);
    int answer = CHANGE_FAILED;
    if (desc->mode == LIST_MODE_SUMMARY) {
        const int link = LinkIndexByText(context, ctrl, desc, text.c_str());
        if (link < 0 || !SetCtrlCurLink(page, ctrl, link))
            return kKeyHandled;
        // Moving through a summary list changes which link is current but no setting, so the
        // selection can follow at once.
        if (!space) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
            MsgCtxSetRefresh(context, 1, nullptr, ctrl);
            return kKeyHandled;
        }
        answer = apply_option(context, ctrl, GetCtrlOptionList(page, ctrl, link), GetCtrlLinkOption(page, ctrl, link),
                              negate);
    } else {
        const OptionList* options = GetCtrlCurOptionList(page, ctrl);
        const LONG option = OptionIndexByName(options, static_cast<LONG>(target), text.c_str());
        if (option >= 0)
            answer = apply_option(context, ctrl, options, option, negate);
    }
    // LB_SETCURSEL sends no selection notice, so apply_selection does not run a second time for
    // this key.
    if (answer == CHANGE_MADE)
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
    else if (answer == CHANGE_LEFT)
        after_refusal(context, ctrl, desc, LIST_BOX, previous);
    return kKeyHandled;
}

// Mode-1 filling: the options of the current link.
bool fill_options(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, HWND list, bool add)
{
    HWND page = MsgCtxGetWindow(context);
    const ListMessages& m = messages(mode);
    const OptionList* options = GetCtrlCurOptionList(page, ctrl);
    const WORD func_id = GetCtrlCurFuncId(page, ctrl);
    const LONG current = GetCtrlCurOptionIndex(page, ctrl);
    // This value stands if the availability cannot be told, so the list is then filled as for an
    // available control.
    SHORT ctrl_state = STATE_AVAILABLE;
    GetCtrlAvailability(page, ctrl, &ctrl_state, nullptr);
    std::u16string current_text;
    LRESULT current_position = -1;
    LRESULT listed = 0;
    for (LONG i = 0; i < OptionList_GetCount(options); ++i) {
        if (!option_listed(page, func_id, options, i))
            continue;
        const std::u16string name = OptionNameOfText(OptionList_GetName(options, i));
        // When the texts stay, entries are only counted to find the current one. When they are
        // added, the box's own answer is used, because a sorted box may insert anywhere.
        LRESULT position = listed;
        if (add) {
            position = SendMessageW(list, m.add_string, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (is_error(mode, position))
                return false;
        }
        if (i == current) {
            current_text = name;
            // Positions count listed options only: with option 1 of 4 hidden, current option 2
            // lies at position 1.
            current_position = listed;
        }
        // Icons are set only along with new texts, since the item data of kept entries is still in
        // place.
        if (add && listed_state(ctrl_state) &&
            !SetListItemIcon(context, ctrl, desc, mode, GetCtrlCurLink(page, ctrl), i, static_cast<int>(position)))
            return false;
        ++listed;
    }
    const bool sorted = (GetWindowLongW(list, GWL_STYLE) & m.sorted_style) != 0;
    // No entry stands for the current option, or the whole list box is out of use, so the
    // selection is cleared. That message answers with the error code even when it works, so its
    // answer is not tested.
    if ((mode == LIST_BOX && !listed_state(ctrl_state)) || current_position < 0) {
        SendMessageW(list, m.set_cur_sel, static_cast<WPARAM>(-1), 0);
        return true;
    }
    // In a sorted box the counted position means nothing, so the entry is selected by its text,
    // searching the whole list.
    if (sorted)
        return !is_error(mode, SendMessageW(list, m.select_string, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(current_text.c_str())));
    return !is_error(mode, SendMessageW(list, m.set_cur_sel, static_cast<WPARAM>(current_position), 0));
}

// The value a summary entry shows for link `n`.
std::u16string summary_value(MsgContext* context, const CtrlInfo* ctrl, int n, const OptionList* options,
                             SHORT state)
{
    if (state == STATE_NOT_AVAILABLE) {
        WCHAR text[kNotAvailableChars] = {};
        LoadStringW(GetResourceInstance(), kNotAvailableString, text, kNotAvailableChars);
        return text;
    }
    // A free value has no option name to show, so the text comes from the value held in the link.
    if (OptionList_IsFreeValue(options)) {
        LinkState* link = CtrlLinkAt(context, ctrl, n);
        if (link == nullptr)
            return {};
        if (link->value_type == VALUE_WTEXT) {
            // For a text, the link's value holds a pointer to the characters, hence the second
            // dereference; a null pointer is shown as empty.
            const auto* text = *reinterpret_cast<const WCHAR* const*>(link->value);
            return text != nullptr ? text : u"";
        }
        // A free number is shown in decimal.
        WCHAR text[24] = {};
        FormatValueText(link->value_type, link->value, text, 24);
        return text;
    }
    return OptionNameOfText(OptionList_GetName(options, GetCtrlLinkOption(MsgCtxGetWindow(context), ctrl, n)));
}

// Mode-2 filling: one entry per available link.
bool fill_summary(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, HWND list, LRESULT top)
{
    HWND page = MsgCtxGetWindow(context);
    const ListMessages& m = messages(mode);
    // Label and value together are parted by a tab, which LinkIndexByText relies on to cut the
    // value off again.
    const bool tabbed = (desc->entry_flags & (LIST_ENTRY_LABEL | LIST_ENTRY_VALUE)) == (LIST_ENTRY_LABEL | LIST_ENTRY_VALUE);
    if (tabbed && m.set_tab_stops != 0) {
        INT stop = desc->tab_stop;
        if (!SendMessageW(list, m.set_tab_stops, 1, reinterpret_cast<LPARAM>(&stop)))
            return false;
    }
    const int current = GetCtrlCurLink(page, ctrl);
    LRESULT current_position = -1;
    int added = 0;
    for (int n = 0; n < ctrl->link_count; ++n) {
        const OptionList* options = GetCtrlOptionList(page, ctrl, n);
        if (options == nullptr)
            continue;
        SHORT state = 0;
        // Here an availability that cannot be told ends the whole filling as failed, unlike in
        // option_listed, where the option is simply listed.
        if (!GetSettingAvailability(page, ctrl->links[n].func_id, &state, nullptr))
            return false;
        if (!listed_state(state))
            continue;
        const std::u16string label =
            (desc->entry_flags & LIST_ENTRY_LABEL) != 0 && options->name != nullptr ? options->name : u"";
        // The text for a setting that is not available is shown even in lists that otherwise show
        // no values.
        const std::u16string value = state == STATE_NOT_AVAILABLE || (desc->entry_flags & LIST_ENTRY_VALUE) != 0
                                         ? summary_value(context, ctrl, n, options, state)
                                         : std::u16string();
        // Label "Duplex" and value "Off" give "Duplex", a tab and "Off"; with only one of the two
        // flags set there is no tab.
        const std::u16string entry = label + (tabbed ? u"\t" : u"") + value;
        const LRESULT position = SendMessageW(list, m.add_string, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        if (is_error(mode, position))
            return false;
        // A free value has no option to take an icon from, so its entry is left without item data.
        if (!OptionList_IsFreeValue(options) &&
            !SetListItemIcon(context, ctrl, desc, mode, n, GetCtrlLinkOption(page, ctrl, n), static_cast<int>(position)))
            return false;
        if (n == current)
            current_position = position;
        ++added;
    }
    // An otherwise empty list gets one explaining entry, and no selection is set.
    if (added == 0) {
        WCHAR text[kNoSettingsChars] = {};
        LoadStringW(GetResourceInstance(), kNoSettingsString, text, kNoSettingsChars);
        return !is_error(mode, SendMessageW(list, m.add_string, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Resetting the box scrolled it to the start, and the old scroll position can be restored only
    // once the entries are back.
    if (mode == LIST_BOX && top >= 0)
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    // A position of -1 clears the selection and is answered with the error code, so the second
    // test counts that case as success.
    return !is_error(mode, SendMessageW(list, m.set_cur_sel, static_cast<WPARAM>(current_position), 0)) ||
           current_position < 0;
}

// The typed value of a combo box, checked and applied as an edit's while its list takes any value.
int check_typed_value(MsgContext* context, UINT message, const CtrlInfo* ctrl, const ListDesc* desc, int strict)
{
    OptionList* options = GetCtrlCurOptionList(MsgCtxGetWindow(context), ctrl);
    // Without an edit descriptor, or with a list of kind 0, there is nothing typed to check, and
    // the answer 0 raises no objection.
    if (desc->edit == nullptr || options == nullptr || options->kind == 0)
        return 0;
    const WORD kind = options->kind;
    // The kind is changed in the option list itself, not in a copy, so it must be put back before
    // any return; otherwise the list would go on counting as a range.
    OptionList_SetKind(options, LIST_RANGE2);
    const int answer = CheckAndApplyEdit(context, message, ctrl, desc->edit, strict);
    OptionList_SetKind(options, kind);
    return answer;
}

// Gates all the edit work of the engine; a list box is excluded even when its descriptor has the
// flag.
bool types_value(const ListDesc* desc, int mode) { return mode == COMBO_BOX && (desc->flags & LIST_TYPED_VALUE) != 0; }

void refresh(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode)
{
    const CtrlInfo* cause = MsgCtxGetCtrl(context);
    // True when this control made the change being refreshed. Controls are compared by id.
    const bool self = cause != nullptr && cause->ctrl_id == ctrl->ctrl_id;
    if (self && mode == LIST_BOX)
        EvalOptionStates(context, ctrl);
    // After its own change a control keeps its texts and only renews the selection. After another
    // control's change a combo box is rebuilt, and so is a list box unless it has LIST_KEEP_TEXTS.
    // FillListEntries may still rebuild where 0 is passed.
    const bool rebuild = !self && (mode == COMBO_BOX || (desc->flags & LIST_KEEP_TEXTS) == 0);
    FillListEntries(context, ctrl, desc, mode, rebuild ? 1 : 0);
}

// Serves both kinds of box, with mode choosing the messages. Activation loads icons and fills the
// list, a notice or key applies an entry, and a refresh fills again. Leaving the page checks a
// typed value and releases the icons.
LONG_PTR run_engine(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                    const ListDesc* desc, int mode)
{
    if (context == nullptr || ctrl == nullptr || desc == nullptr)
        return 0;
    HWND list = GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id);
    if (mode == COMBO_BOX && (message == WM_INITDIALOG || message == WM_NOTIFY))
        SendMessageW(list, CB_SETMINVISIBLE, kMinVisibleEntries, 0);
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
        // One callback field serves both drawing and filling, and the flags decide which type it
        // is cast to, so a descriptor's flags must match its function.
        if ((desc->flags & LIST_DRAW_CALLBACK) != 0 && desc->callback != nullptr)
            return reinterpret_cast<ListDraw>(desc->callback)(context, item, ctrl, desc, mode);
        return item != nullptr ? DrawListItem(context, ctrl, desc, item, mode, nullptr, nullptr, item->itemData) : 0;
    }
    case WM_VKEYTOITEM:
        return mode == COMBO_BOX ? kKeyHandled : press_key(context, ctrl, desc, wparam);
    case WM_INITDIALOG:
        return 0;
    case WM_COMMAND:
        switch (HIWORD(wparam)) {
        case LBN_DBLCLK:  // CBN_DBLCLK
            double_click(context, ctrl, desc, mode);
            break;
        case CBN_DROPDOWN:
            // Option states may have changed since the last filling. If so, the list is filled
            // again and its selection applied, so setting and shown entry agree.
            if (mode == COMBO_BOX && EvalOptionStates(context, ctrl)) {
                FillListEntries(context, ctrl, desc, mode, 0);
                apply_selection(context, ctrl, desc, mode);
            }
            break;
        case CBN_KILLFOCUS:
            // A list box sends its focus notice with this same number; types_value keeps it out by
            // asking for a combo box.
            if (types_value(desc, mode) && MsgCtxGetAction(context) != kCancelAction)
                check_typed_value(context, message, ctrl, desc, 1);
            break;
        default:
            if (HIWORD(wparam) == messages(mode).selection_notice)
                apply_selection(context, ctrl, desc, mode);
            else if (mode == COMBO_BOX && HIWORD(wparam) == CBN_CLOSEUP)
                FillListEntries(context, ctrl, desc, mode, 0);
            break;
        }
        return 0;
    case UIM_REFRESH:
        refresh(context, ctrl, desc, mode);
        return 1;
    case UIM_VALIDATE:
        // The answer 1 reports a refused value; a value that was applied, or had nothing to check,
        // gives 0.
        return types_value(desc, mode) && MsgCtxGetAction(context) != kCancelAction &&
                       check_typed_value(context, message, ctrl, desc, 1) == CHANGE_LEFT
                   ? 1
                   : 0;
    case UIM_RESTORE:
        return FillListEntries(context, ctrl, desc, mode, 0);
    default:
        break;
    }
    if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        // The icons must be in the store before the filling, since SetListItemIcon passes over
        // those it does not find.
        LoadListIcons(context);
        if (wparam != kReactivation)
            FillListEntries(context, ctrl, desc, mode, 1);
        if (types_value(desc, mode))
            InitEditControl(context, ctrl, desc->edit);
        return 0;
    }
    const bool leaving = IsNotification(message, lparam, PSN_KILLACTIVE);
    if (leaving || IsNotification(message, lparam, PSN_RESET) || IsNotification(message, lparam, PSN_APPLY)) {
        LONG_PTR answer = 0;
        // The typed value is checked before the pending edit is dropped below. Apply and reset
        // skip the check and only clean up.
        if (leaving && types_value(desc, mode) && MsgCtxGetAction(context) != kCancelAction)
            answer = check_typed_value(context, message, ctrl, desc, 1) == CHANGE_LEFT ? 1 : 0;
        FreeListIcons(context);
        if (types_value(desc, mode))
            DropPendingEdit(context, ctrl);
        return answer;
    }
    return 0;
}

}  // namespace

LONG OptionIndexByName(const OptionList* list, LONG index, const WCHAR* text)
{
    if (list == nullptr || text == nullptr)
        return -1;
    // The position equals the option index only while no earlier option is hidden. With options 0,
    // 2 and 3 listed, position 1 is option 2: the guess tries option 1, fails, and the search
    // below finds 2.
    const WCHAR* at = OptionList_GetName(list, index);
    if (at != nullptr && std::u16string(at) == text)
        return index;
    for (LONG i = 0; i < OptionList_GetCount(list); ++i) {
        const WCHAR* name = OptionList_GetName(list, i);
        // Entries show the name as OptionNameOfText gives it, while other callers may pass the
        // stored name, so either form matches.
        if (name != nullptr && (OptionNameOfText(name) == text || std::u16string(name) == text))
            return i;
    }
    return -1;
}

int LinkIndexByText(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, const WCHAR* text)
{
    if (context == nullptr || ctrl == nullptr || desc == nullptr || text == nullptr)
        return -1;
    std::u16string label = text;
    // The entry "Duplex", tab, "Off" is cut to "Duplex", because the value part changes with the
    // setting.
    if ((desc->entry_flags & (LIST_ENTRY_LABEL | LIST_ENTRY_VALUE)) == (LIST_ENTRY_LABEL | LIST_ENTRY_VALUE)) {
        const std::size_t tab = label.find(u'\t');
        if (tab != std::u16string::npos)
            label.erase(tab);
    }
    for (int n = 0; n < ctrl->link_count; ++n) {
        const OptionList* options = GetCtrlOptionList(MsgCtxGetWindow(context), ctrl, n);
        // The first match wins, so two links of one control must not have option lists of the same
        // name.
        if (options != nullptr && options->name != nullptr && label == options->name)
            return n;
    }
    return -1;
}

void LoadListIcons(MsgContext* context)
{
    if (context == nullptr)
        return;
    HWND page = MsgCtxGetWindow(context);
    for (int id : kPageIcons) {
        // All lists on a page share these icons, so the second list to be activated finds them
        // stored and loads nothing.
        if (PageStoreFind(PAGE_STORE_ICONS, page, id, page) != nullptr)
            continue;
        // An icon that does not load is kept as null: its entries are listed without it.
        HICON icon = LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(id));
        // An icon the store did not take has no other owner and is destroyed at once.
        if (PageStoreAdd(PAGE_STORE_ICONS, page, id, page, icon) != 0 && icon != nullptr)
            DestroyIcon(icon);
    }
}

// The first list to leave the page releases the icons for all of them; the others then find no
// node and do nothing.
void FreeListIcons(MsgContext* context)
{
    if (context == nullptr)
        return;
    HWND page = MsgCtxGetWindow(context);
    for (int id : kPageIcons) {
        PageStoreNode* node = PageStoreFind(PAGE_STORE_ICONS, page, id, page);
        if (node == nullptr)
            continue;
        if (node->data != nullptr)
            DestroyIcon(static_cast<HICON>(node->data));
        // Removing the node does not destroy the icon, so that is done before the handle is lost.
        PageStoreRemove(PAGE_STORE_ICONS, page, id, page);
    }
}

// Gives an entry its item data, either an icon handle or a colour, by the first flag that applies:
// availability, check boxes, swatches. It answers 0 only for bad arguments or a failed message; an
// entry with nothing to show counts as done.
int SetListItemIcon(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, int link, LONG option,
                    int position)
{
    if (context == nullptr || ctrl == nullptr || desc == nullptr || link < 0 || link >= ctrl->link_count)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    const WORD func_id = ctrl->links[link].func_id;
    const OptionList* options = GetCtrlOptionList(page, ctrl, link);
    const OptionItem* item = OptionList_GetItem(options, option);
    int icon_id = 0;
    ULONG_PTR data = 0;
    if ((desc->flags & LIST_AVAILABILITY) != 0) {
        SHORT state = 0;
        if (GetOptionAvailability(page, func_id, option, &state, nullptr)) {
            // State 11, for example, gets the not-available icon and state 5 the conditional one,
            // while state 4 gets none.
            if (state == 2 || (state >= 10 && state <= 13))
                icon_id = kIconNotAvailable;
            else if (state == 3 || state == 5)
                icon_id = kIconConditional;
        }
        if (icon_id == 0)
            return 1;
    } else if ((desc->flags & LIST_CHECK_BOXES) != 0) {
        if (item == nullptr)
            return 1;
        icon_id = item->value != 0 ? kIconCheckOn : kIconCheckOff;
    } else if ((desc->flags & LIST_SWATCHES) != 0) {
        if (item == nullptr)
            return 1;
        if (func_id == kColourSetting && item->value == kCustomColour) {
            WORD type = 0;
            LONG length = 0;
            alignas(8) BYTE value[8] = {};
            // If the setting cannot be read, the colour stays 0 and the entry is still set.
            if (dm_GetValue(kCustomColourSetting, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &type, &length, value) == 0)
                data = static_cast<DWORD>(ValueAsLong(value, type));
        } else if (func_id == kColourSetting) {
            DWORD rgb = 0;
            if (GetColorSampleRGB(static_cast<int>(item->value), &rgb, -1))
                data = rgb;
        } else {
            // For any other setting the option's value is itself the data to draw from.
            data = item->value;
        }
    } else {
        return 1;
    }
    if (icon_id != 0) {
        PageStoreNode* node = PageStoreFind(PAGE_STORE_ICONS, page, icon_id, page);
        if (node == nullptr || node->data == nullptr)
            return 1;  // drawn without its icon
        data = reinterpret_cast<ULONG_PTR>(node->data);
    }
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    return is_error(mode, SendMessageW(list, messages(mode).set_item_data, static_cast<WPARAM>(position),
                                       static_cast<LPARAM>(data)))
               ? 0
               : 1;
}

// Fills the list in one of three ways: by the descriptor's callback, with a summary of links, or
// with the current link's options. It answers 1 when the filling succeeded.
int FillListEntries(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode, int add_texts)
{
    if (context == nullptr || ctrl == nullptr || desc == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    if (list == nullptr)
        return 0;
    // Drawing is held back until the list is complete. No path may return before it is switched on
    // again below, or the box would stay frozen.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    bool add = add_texts != 0;
    LRESULT top = -1;
    // Summary texts contain the settings' values, and availability icons follow the states, so
    // these lists are rebuilt even when the caller asks to keep the texts.
    if (add || desc->mode == LIST_MODE_SUMMARY || (desc->flags & LIST_AVAILABILITY) != 0) {
        // Cleared lists are filled again with their texts.
        if (mode == LIST_BOX)
            top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        SendMessageW(list, messages(mode).reset, 0, 0);
        add = true;
    }
    bool done = true;
    if ((desc->flags & LIST_FILL_CALLBACK) != 0 && desc->callback != nullptr) {
        done = reinterpret_cast<ListFill>(desc->callback)(context, ctrl, desc, mode) != 0;
    } else if (desc->mode == LIST_MODE_SUMMARY) {
        done = fill_summary(context, ctrl, desc, mode, list, top);
    } else if (GetCtrlCurOptionList(page, ctrl) == nullptr) {
        // With no option list there is nothing to choose, so the box is disabled, and this still
        // counts as a successful filling.
        EnableWindow(list, FALSE);
    } else {
        // The state is brought up to date first, because fill_options reads the control's
        // availability.
        if (MsgCtxIsEditable(context))
            UpdateCtrlState(page, ctrl, nullptr);
        done = fill_options(context, ctrl, desc, mode, list, add);
    }
    // Setting the selection of a combo box overwrites the text in its edit field, so the value is
    // shown only after the filling.
    if (done && types_value(desc, mode) && desc->edit != nullptr)
        ShowEditValue(context, ctrl, desc->edit);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    // Switching drawing on does not repaint what changed meanwhile, so the whole box is
    // invalidated.
    InvalidateRect(list, nullptr, TRUE);
    return done ? 1 : 0;
}

// This handler and IconListItemHandler differ only in the mode they pass; both need a ListDesc as
// descriptor, and a null one makes run_engine answer 0.
LONG_PTR IconComboItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    return run_engine(context, message, wparam, lparam, ctrl, static_cast<const ListDesc*>(descriptor), COMBO_BOX);
}

LONG_PTR IconListItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    return run_engine(context, message, wparam, lparam, ctrl, static_cast<const ListDesc*>(descriptor), LIST_BOX);
}
