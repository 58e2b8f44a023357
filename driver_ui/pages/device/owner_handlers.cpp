// The job-owner handlers of the device tab and the job-owner dialog.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/device/device_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "settings_items/item_types.h"

namespace {

// Decides which setting the job-owner controls bind for the current owner set and kind, and
// whether they are shown and enabled. On a show message the paired rows take the link of the set
// in FuncID 5163; the two text edits then read the kind from list 1061, get a FuncID and a
// condition from ChooseOwnerLink, and make that link current before CallKindDefault runs. States
// are applied after it, so that they win. The handlers share the tables' edit descriptors, which
// they rewrite, and the owner kind saved in the sheet state at activation, to which a refused name
// cut returns.
constexpr LONG kCompareValue = 1;
constexpr int kUserNameChars = 261;

// The result can be null, which OwnerDialogButtonHandler tests for before it reads the option
// mode.
SheetState* sheet_of(MsgContext* context)
{
    return GetPageSheetState(MsgCtxGetWindow(context));
}

// For flags given as bit masks, such as 0x2000000. OwnerDialogPageHandler passes the numbered
// flags, 0xFFFF0000 plus an index, to the same SheetHasModelFlag.
bool has_mask(MsgContext* context, DWORD mask)
{
    return SheetHasModelFlag(sheet_of(context), mask) != 0;
}

// A setting that cannot be read, or a value other than 1, counts as the printer's set. The result
// is thus 0 or 1 and can serve as a link position.
LONG owner_set(MsgContext* context)
{
    LONG m = 0;
    return ReadSettingNumber(context, FUNC_OWNER_SET, &m) && m == 1 ? 1 : 0;
}

// A setting that cannot be read counts as off: without a readable 5203 the owner edit and the
// dialog button end up disabled.
LONG setting_or_zero(MsgContext* context, WORD func_id)
{
    LONG value = 0;
    return ReadSettingNumber(context, func_id, &value) ? value : 0;
}

// The position of the FuncID among the control's links, or -1.
int link_of(const CtrlInfo* ctrl, WORD func_id)
{
    int position = 0;
    return CtrlInfoFindLink(ctrl, func_id, &position) ? position : -1;
}

// The control and its label get the state (1 shown disabled, 6 hidden, 0 enabled).
void set_state(HWND page, int ctrl_id, int label_id, SHORT state)
{
    HWND control = GetDlgItem(page, ctrl_id);
    WCHAR name[16] = {};
    // Edits get their state through SetEditCtrlState, so the window class is looked at first. The
    // buffer cuts a long class name to 15 characters, which still cannot equal the short WC_EDIT.
    if (control != nullptr && GetClassNameW(control, name, 16) && std::u16string(name) == WC_EDIT)
        SetEditCtrlState(control, ctrl_id, state);
    else
        SetCtrlState(control, state);
    // A caller that passes kNoControl leaves the label as it was, even where the control has one.
    if (label_id != kNoControl)
        SetCtrlState(GetDlgItem(page, label_id), state);
}

// The label is taken from the row, so disabling edit 1343 greys its label 1299 with it.
void enable_with_label(HWND page, const CtrlInfo* ctrl, bool enabled)
{
    EnableWindow(GetDlgItem(page, ctrl->ctrl_id), enabled ? TRUE : FALSE);
    if (ctrl->value_text_id != kNoControl)
        EnableWindow(GetDlgItem(page, ctrl->value_text_id), enabled ? TRUE : FALSE);
}

void show_with_label(HWND page, const CtrlInfo* ctrl, bool shown)
{
    ShowWindow(GetDlgItem(page, ctrl->ctrl_id), shown ? SW_SHOW : SW_HIDE);
    if (ctrl->value_text_id != kNoControl)
        ShowWindow(GetDlgItem(page, ctrl->value_text_id), shown ? SW_SHOW : SW_HIDE);
}

bool is_short_kind(LONG v)
{
    for (LONG kind : kShortOwnerKinds)
        if (kind == v)
            return true;
    return false;
}

// Whether the FuncID is in the changed list of a refresh (its lParam) or of the context.
bool was_changed(MsgContext* context, UINT message, LPARAM lparam, WORD func_id)
{
    // Activation does not count as a change; otherwise opening the page could clear the passcode
    // in SecondTextHandler.
    if (message != UIM_REFRESH)
        return false;
    // The list is ended by 0, and a refresh without a list (null) goes straight on to the
    // context's own.
    for (const WORD* id = reinterpret_cast<const WORD*>(lparam); id != nullptr && *id != 0; ++id)
        if (*id == func_id)
            return true;
    return MsgCtxIsChanged(context, func_id);
}

// List 1061 of the same dialog with its current link, or null.
const CtrlInfo* owner_kind_list(MsgContext* context, LinkState** link)
{
    // The row is looked up in the tab of the message, so dialog 47 finds its own list 1061. A
    // non-null result also means that *link is usable; callers test the result alone.
    HWND page = MsgCtxGetWindow(context);
    const CtrlInfo* list = FindCtrlInfo(page, MsgCtxGetTab(context), kOwnerKindList);
    *link = list != nullptr ? CtrlCurLink(page, list) : nullptr;
    return *link != nullptr ? list : nullptr;
}

// The range maximum of the control's current setting, or `fallback`.
LONG range_maximum(MsgContext* context, const CtrlInfo* ctrl, LONG fallback)
{
    LONG low = 0, high = 0;
    // A range whose upper end is 0 counts as no range and gives the fallback.
    return GetCtrlRange(context, ctrl, &low, &high) && high > 0 ? high : fallback;
}

// What fit_short_kind_text did: nothing to do or the text cut, the page refreshed with the
// kind seen at the last activation, or the text kept whole for want of another kind.
constexpr int SHORT_TEXT_FITS = 0;
constexpr int SHORT_TEXT_KIND_BACK = 1;
constexpr int SHORT_TEXT_KEPT = 2;

// The ANSI bytes of the control's stored text, or -1 without one.
int stored_text_bytes(HWND page, const CtrlInfo* ctrl)
{
    LinkState* link = CtrlCurLink(page, ctrl);
    if (link == nullptr || link->value_type != VALUE_WTEXT)
        return -1;
    // The link's value is the address of a text pointer, not the text itself, hence the second
    // step. The length is counted in ANSI bytes, as the limits are: twelve double-byte characters
    // make 24.
    const auto* stored = *reinterpret_cast<const WCHAR* const*>(link->value);
    return stored != nullptr ? AnsiByteCount(stored) : -1;
}

// Kinds 4 and 6: the stored owner text that no longer fits the shorter maximum is cut (OK) or
// the owner kind seen at the last activation comes back (Cancel).
int fit_short_kind_text(MsgContext* context, const CtrlInfo* ctrl, LONG max_bytes)
{
    HWND page = MsgCtxGetWindow(context);
    LinkState* link = CtrlCurLink(page, ctrl);
    if (link == nullptr || link->value_type != VALUE_WTEXT)
        return SHORT_TEXT_FITS;
    const auto* stored = *reinterpret_cast<const WCHAR* const*>(link->value);
    // With a range up to 31, kinds 4 and 6 allow 22 bytes: a name of 22 passes here without a
    // question, one of 23 goes on to it.
    if (stored == nullptr || AnsiByteCount(stored) <= max_bytes)
        return SHORT_TEXT_FITS;
    // A copy, because the cut is made in place and the stored name has to stay whole if the user
    // cancels.
    std::u16string text(stored);
    WCHAR* question = nullptr;
    // The question quotes the stored name. If it cannot be built, the message box gets the id of
    // the plain string instead.
    const bool asked = LoadFormatString(nullptr, &question, 0, kOwnerTooLongMessage, text.c_str()) != 0;
    const int answer = ShowResourceMessage(page, kMessageCaption, nullptr, MB_OKCANCEL | MB_ICONINFORMATION,
                                           asked ? TEXT_GIVEN : kOwnerTooLongMessage, question);
    GlobalFree(question);
    if (answer == IDOK) {
        int cut = 0;
        if (!TruncateToAnsiBytes(static_cast<int>(max_bytes), text.data(), &cut))
            return SHORT_TEXT_FITS;
        // The cut ends the text inside the buffer; the string's own length has to be brought in
        // line with it.
        text.resize(std::char_traits<WCHAR>::length(text.c_str()));
        // ApplyCtrlValue takes a text as the address of a pointer to it, the same form as a link's
        // value. The string must live until that call returns.
        alignas(8) ULONG_PTR value = reinterpret_cast<ULONG_PTR>(text.c_str());
        WORD* changed = nullptr;
        ApplyCtrlValue(context, ctrl, link, VALUE_WTEXT, &value, &changed);
        // ApplyCtrlValue hands back a list of changed FuncIDs that the caller owns; it is not
        // needed here, as the control is refreshed directly.
        std::free(changed);
        RefreshCtrl(context, ctrl);
        // Relies on the row's descriptor being an EditRef, as it is for both owner text rows.
        ShowEditValue(context, ctrl, static_cast<const EditRef*>(ctrl->descriptor)->edit);
        return SHORT_TEXT_FITS;
    }
    // The owner kind as it was when the page was shown.
    LinkState* kind_link = nullptr;
    const CtrlInfo* list = owner_kind_list(context, &kind_link);
    const WORD saved = GetSavedOwnerValue(sheet_of(context));
    // A page shown with that kind has no other to go back to: the text the user would not have
    // cut stays as it is.
    if (list == nullptr || ValueAsLong(kind_link->value, kind_link->value_type) == saved)
        return SHORT_TEXT_KEPT;
    // If the page was shown with kind 7 and the user picked 4, Cancel writes 7 back to 5127 or
    // 5178, whichever the list is bound to, and refreshes the page with that FuncID as the changed
    // one. The name itself is not touched.
    dm_WriteNumber(kind_link->func_id, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), saved);
    const WORD changed[] = {kind_link->func_id, 0};
    RefreshPage(context, changed);
    return SHORT_TEXT_KIND_BACK;
}

}  // namespace

// A plain lookup without side effects. Table 0 with kind 7 and set 1 gives 5150; table 1 with the
// same pair gives 5148, or 5161 in the long form; kind 0 in table 0 gives 0x9017 when the model
// shows the user.
WORD OwnerTableFuncId(int table, LONG v, LONG m, bool user_shown, bool long_form)
{
    if (m != 0 && m != 1)
        return FUNC_NO_SETTING;
    // Tested before the tables part, so that without the mask kind 0 loses the passcode as well as
    // the owner text.
    if (v == kOwnerKindUser && !user_shown)
        return FUNC_NO_SETTING;
    if (table == OWNER_TEXT_TABLE) {
        if (v == kOwnerKindUser)
            return FUNC_LOGGED_ON_USER;
        if (v == kOwnerKindNamed)
            return m == 0 ? FUNC_OWNER_NAME_0 : FUNC_OWNER_NAME_1;
        // Kinds 4 and 6 arrive here too; ChooseOwnerLink then replaces the placeholder by the name
        // of the set.
        return FUNC_NO_SETTING;
    }
    // Kinds 4 and 6 therefore have an owner's name but no passcode.
    if (v != kOwnerKindUser && v != kOwnerKindNamed)
        return FUNC_NO_SETTING;
    if (long_form)
        return m == 0 ? FUNC_LONG_PASSCODE_0 : FUNC_LONG_PASSCODE_1;
    return m == 0 ? FUNC_PASSCODE_0 : FUNC_PASSCODE_1;
}

int ChooseOwnerLink(MsgContext* context, LONG v, LONG m, int table, int, CtrlCondition* condition, WORD* func_id,
                    int* long_form)
{
    if (context == nullptr || condition == nullptr || func_id == nullptr)
        return 0;
    const bool user_shown = has_mask(context, kUserOwnerShownMask);
    const bool long_passcode = table == SECOND_TEXT_TABLE && has_mask(context, kLongPasscodeMask);
    WORD chosen = OwnerTableFuncId(table, v, m, user_shown, long_passcode);
    // Kinds 4 and 6 keep the set's owner text, shorter.
    if (table == OWNER_TEXT_TABLE && chosen == FUNC_NO_SETTING && is_short_kind(v) && (m == 0 || m == 1))
        chosen = m == 0 ? FUNC_OWNER_NAME_0 : FUNC_OWNER_NAME_1;
    *func_id = chosen;
    // Tells what the model uses, even when the chosen FuncID is the placeholder, so a caller that
    // must know whether a long passcode is really bound has to look at the FuncID.
    if (long_form != nullptr)
        *long_form = long_passcode ? 1 : 0;
    LinkState* list_link = nullptr;
    const CtrlInfo* list = owner_kind_list(context, &list_link);
    // The condition ties the edit to the kind just read: for set 1 and kind 7 it names list 1061,
    // FuncID 5178 and the value 7. The FuncID is 0 when nothing is to be bound or the list has no
    // link.
    condition->ctrl_id = kOwnerKindList;
    condition->func_id = chosen == FUNC_NO_SETTING || list == nullptr ? 0 : list_link->func_id;
    condition->compare = kCompareValue;
    condition->value = v;
    return 1;
}

int JobOwnerDefaultText(int max_bytes, const CharRuleSet* rules, WORD flags, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    WCHAR user[kUserNameChars] = {};
    // Falls back to the fixed name when the job has no user name, when it is empty, or when the
    // edit's own character rules refuse it; the field would otherwise show a text it does not
    // accept.
    const WCHAR* name = GetJobUserName(user, kUserNameChars) && user[0] != 0 &&
                                ValidateRuleSetChars(user, rules, flags, 0) != 0
                            ? user
                            : kUnknownUser;
    std::u16string text(name);
    int cut = 0;
    if (!TruncateToAnsiBytes(max_bytes, text.data(), &cut))
        text = kUnknownUser;
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    // The capacity includes the ending null: with 64, as OwnerTextHandler passes, at most 63
    // characters are kept, and the copy below moves the null along with them.
    if (static_cast<int>(text.size()) >= capacity)
        text.resize(static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return 1;
}

int OwnerRadioValue(MsgContext* context, LONG* value)
{
    LONG m = 0;
    // Unlike owner_set, an unreadable 5163 is reported as a failure and not taken as set 0.
    // OwnerTextHandler then neither insists on a name nor treats the radio as asking.
    if (value == nullptr || !ReadSettingNumber(context, FUNC_OWNER_SET, &m))
        return 0;
    return ReadSettingNumber(context, m == 1 ? FUNC_OWNER_RADIO_1 : FUNC_OWNER_RADIO_0, value);
}

void ApplyOwnerModeStates(HWND page, MsgContext* context, WORD func_id)
{
    // OwnerPairHandler calls this with whatever FuncID its row is bound to; the test lets just the
    // radio of the user's set through, so the other rows change nothing here.
    if (func_id != FUNC_OWNER_RADIO_1)
        return;
    // The owner fields and the three switches are opposites: with 5165 at 1 the owner is asked for
    // at each job, so the fields are disabled and 3525 to 3527 enabled; with 0 it is the other way
    // round.
    const bool asks = setting_or_zero(context, FUNC_OWNER_RADIO_1) != 0;
    const SHORT owner_state = asks ? STATE_DISABLED : STATE_AVAILABLE;
    const SHORT switch_state = asks ? STATE_AVAILABLE : STATE_DISABLED;
    set_state(page, kOwnerKindList, kOwnerKindLabel, owner_state);
    set_state(page, kOwnerTextEdit, kOwnerTextLabel, owner_state);
    set_state(page, kSecondTextEdit, kSecondTextLabel, owner_state);
    set_state(page, kDepartmentEdit, 3522, owner_state);
    set_state(page, kAccountEdit, 3529, owner_state);
    // When the owner is sent, the password edit cannot simply be enabled with the rest, as it also
    // depends on the account having text. When the owner is asked for, it is disabled and its
    // stored value stays.
    if (asks)
        set_state(page, kAccountPasswordEdit, 3530, STATE_DISABLED);
    else
        SyncSecondaryCode(context, FUNC_ACCOUNT_1);
    for (int id : kOwnerSwitches)
        set_state(page, id, kNoControl, switch_state);
}

void SyncSecondaryCode(MsgContext* context, WORD func_id)
{
    HWND page = MsgCtxGetWindow(context);
    // Either member of a pair may be passed: 5179 and 5181 both lead to 5181, and the FuncIDs of
    // the user's set to 5182.
    const WORD partner = func_id == FUNC_ACCOUNT_0 || func_id == FUNC_ACCOUNT_PASSWORD_0 ? FUNC_ACCOUNT_PASSWORD_0
                                                                                           : FUNC_ACCOUNT_PASSWORD_1;
    // The text in edit 3531 decides, not the stored account, so an empty edit also empties the
    // stored password. Four characters are enough, as the test is whether there is a first one.
    WCHAR text[4] = {};
    GetDlgItemTextW(page, kAccountEdit, text, 4);
    if (text[0] != 0) {
        set_state(page, kAccountPasswordEdit, kNoControl, STATE_AVAILABLE);
        return;
    }
    // Without an account there is no password either.
    const WCHAR* empty = u"";
    // The size covers the ending null alone, and the value is again the address of the text
    // pointer.
    dm_SetValueChecked(partner, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), sizeof(WCHAR), VALUE_WTEXT, &empty);
    if (const CtrlInfo* password = FindCtrlInfo(page, MsgCtxGetTab(context), kAccountPasswordEdit))
        RefreshCtrl(context, password);
    SetDlgItemTextW(page, kAccountPasswordEdit, u"");
    set_state(page, kAccountPasswordEdit, kNoControl, STATE_DISABLED);
}

LONG_PTR OwnerPairHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    const LONG m = owner_set(context);
    const bool shown = IsShowMessage(message, lparam);
    // Has to come before CallKindDefault, which works on the control's current link. With set 1,
    // list 1061 is then bound to 5178 instead of 5127.
    if (shown && ctrl->link_count >= 2)
        SetCtrlCurLink(page, ctrl, static_cast<int>(m));
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (!shown)
        return answer;
    const WORD bound = GetCtrlCurFuncId(page, ctrl);
    // Read-only states go on after the default handling so that they last. Models with the owner
    // dialog follow the send-or-ask choice; on the others the controls of the printer's set are
    // disabled and those of the user's set left alone.
    if (!MsgCtxIsEditable(context)) {
        if (has_mask(context, kOwnerDialogMask))
            ApplyOwnerModeStates(page, context, bound);
        else if (m == 0)
            enable_with_label(page, ctrl, false);
    }
    // Runs after CallKindDefault so that the account's row is tested with its edit filled. The
    // password's row calls it too, which settles that edit's state again after its own default
    // handling.
    if (bound == FUNC_ACCOUNT_0 || bound == FUNC_ACCOUNT_1 || bound == FUNC_ACCOUNT_PASSWORD_0 ||
        bound == FUNC_ACCOUNT_PASSWORD_1) {
        // In a read-only sheet set 0 stays disabled whatever the account holds.
        if (MsgCtxIsEditable(context) || m == 1)
            SyncSecondaryCode(context, bound);
    }
    return answer;
}

// On a show message the order is: save the kind, choose the link, set the length, settle a name
// that is too long, let the kind's handler fill the edit, then fix visibility and enabling. Each
// step uses what the one before has set.
LONG_PTR OwnerTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    const auto* ref = static_cast<const EditRef*>(descriptor);
    EditDesc* edit = ref != nullptr ? ref->edit : nullptr;
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return 1;
    HWND page = MsgCtxGetWindow(context);
    LinkState* list_link = nullptr;
    if (owner_kind_list(context, &list_link) == nullptr) {
        SetEditCtrlState(GetDlgItem(page, ctrl->ctrl_id), ctrl->ctrl_id, STATE_HIDDEN);
        return 0;
    }
    const LONG m = owner_set(context);
    const LONG v = ValueAsLong(list_link->value, list_link->value_type);
    const bool shown = IsShowMessage(message, lparam);
    // Saved at activation alone, so that it still holds the kind the page was shown with after the
    // user picks another; Cancel in fit_short_kind_text goes back to it.
    if (IsNotification(message, lparam, PSN_SETACTIVE))
        SetSavedOwnerValue(sheet_of(context), static_cast<WORD>(v));

    CtrlCondition condition{};
    WORD chosen = FUNC_NO_SETTING;
    if (shown) {
        ChooseOwnerLink(context, v, m, OWNER_TEXT_TABLE, ctrl->value_text_id, &condition, &chosen, nullptr);
        // The four links are not ordered by owner set, so the position is found by FuncID: 5121
        // stands at 1 and 5150 at 2.
        const int position = link_of(ctrl, chosen);
        if (position >= 0)
            SetCtrlCurLink(page, ctrl, position);
        if (chosen != FUNC_NO_SETTING && chosen != FUNC_LOGGED_ON_USER) {
            // Kinds 4 and 6 take 9 characters less than their setting's range.
            const LONG maximum = range_maximum(context, ctrl, 31);
            // The range is that of the current link, which is why the link is set first. A maximum
            // of 31 becomes 22 for kinds 4 and 6; a maximum of 9 or less becomes 1, so that the
            // limit stays positive.
            edit->max_length = is_short_kind(v) ? (maximum > kShortOwnerCut ? maximum - kShortOwnerCut : 1) : maximum;
        } else if (chosen == FUNC_LOGGED_ON_USER) {
            edit->max_length = 31;
        }
        ShowByCondition(context, page, ctrl, &condition);
        if (chosen != FUNC_NO_SETTING)
            SendDlgItemMessageW(page, ctrl->ctrl_id, EM_LIMITTEXT, static_cast<WPARAM>(edit->max_length), 0);
    }
    // On models with the owner dialog, an empty name is refused while the owner is to be sent. The
    // user gets a message and the focus, and the 1 is returned before the kind's own checks run.
    if (message == UIM_VALIDATE && has_mask(context, kOwnerDialogMask)) {
        LONG radio = 0;
        WCHAR typed[34] = {};
        GetDlgItemTextW(page, ctrl->ctrl_id, typed, 34);
        HWND window = GetDlgItem(page, ctrl->ctrl_id);
        // Only an owner text the user can see and type into is asked for.
        const bool visible = window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
        if (OwnerRadioValue(context, &radio) && radio == 0 && typed[0] == 0 && visible &&
            GetCtrlCurFuncId(page, ctrl) != FUNC_NO_SETTING) {
            ShowResourceMessage(page, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kOwnerRequiredMessage,
                                nullptr);
            SetFocus(window);
            return 1;
        }
    }
    // A kind whose text is shorter: the stored text that no longer fits is cut or the kind
    // goes back, asked before the text is shown again, as the edit would cut it unasked. The
    // question is asked when the page is shown and when the kind is chosen; a text kept whole
    // at that answer is not asked about again by later refreshes. On a read-only sheet each
    // user's set stays the user's to change; the printer's is only shown, whole.
    if (shown && is_short_kind(v) && chosen != FUNC_NO_SETTING) {
        const int bytes = stored_text_bytes(page, ctrl);
        const bool changeable = MsgCtxIsEditable(context) || m == 1;
        // A change from kind 7 to 4 finds 7 saved, so the question is asked. On a page shown with
        // kind 4 it is asked at activation; later refreshes find 4 saved and keep the text without
        // asking.
        const bool answered = !changeable || (!IsNotification(message, lparam, PSN_SETACTIVE) &&
                                              v == static_cast<LONG>(GetSavedOwnerValue(sheet_of(context))));
        int fitted = SHORT_TEXT_FITS;
        if (bytes > edit->max_length)
            fitted = answered ? SHORT_TEXT_KEPT : fit_short_kind_text(context, ctrl, edit->max_length);
        // The kind, link and condition worked out above belong to the kind just undone, so nothing
        // more may be done with them.
        if (fitted == SHORT_TEXT_KIND_BACK)
            return 0;
        if (fitted == SHORT_TEXT_KEPT) {
            // The kept text may get shorter, not longer.
            edit->max_length = bytes;
            // The shorter limit was already sent above; it is raised before CallKindDefault deals
            // with the stored text.
            SendDlgItemMessageW(page, ctrl->ctrl_id, EM_LIMITTEXT, static_cast<WPARAM>(bytes), 0);
        }
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (!shown)
        return answer;
    // The kind's handler shows a control it can bind; the owner kind decides.
    ShowByCondition(context, page, ctrl, &condition);

    // The logged-on user is a pseudo-setting without a stored value, so the text is written here,
    // after the default handling.
    if (chosen == FUNC_LOGGED_ON_USER) {
        WCHAR text[64] = {};
        const CharRuleSet* rules = edit->char_rules;
        JobOwnerDefaultText(static_cast<int>(edit->max_length), rules, TEXT_RULE_PAGE_EDITS, text, 64);
        SetDlgItemTextW(page, ctrl->ctrl_id, text);
    }
    int holds = 0;
    EvalCtrlCondition(context, page, ctrl, &condition, &holds);
    LONG radio = 0;
    const bool sends = setting_or_zero(context, FUNC_SEND_OWNER) != 0;
    HWND window = GetDlgItem(page, ctrl->ctrl_id);
    // The edit can be used while 5203 is on and the radio does not ask at each job; a radio that
    // cannot be read counts as not asking.
    if ((!OwnerRadioValue(context, &radio) || radio != 1) && sends) {
        if (holds) {
            EnableWindow(window, TRUE);
            // The logged-on name is enabled but cannot be typed over. The message is sent with
            // FALSE too, so that a change from kind 0 to 7 makes the edit writable again.
            SendMessageW(window, EM_SETREADONLY, chosen == FUNC_LOGGED_ON_USER ? TRUE : FALSE, 0);
        }
    } else {
        EnableWindow(window, FALSE);
    }
    // Comes last, because the enabling above does not look at whether the sheet is read-only.
    if (!MsgCtxIsEditable(context) && m == 0 && holds)
        enable_with_label(page, ctrl, false);
    return answer;
}

LONG_PTR SecondTextHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    const auto* ref = static_cast<const EditRef*>(descriptor);
    EditDesc* edit = ref != nullptr ? ref->edit : nullptr;
    if (context == nullptr || ctrl == nullptr || edit == nullptr)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    const bool shown = IsShowMessage(message, lparam);
    CtrlCondition condition{};
    WORD chosen = FUNC_NO_SETTING;
    if (shown) {
        LinkState* list_link = nullptr;
        if (owner_kind_list(context, &list_link) == nullptr) {
            SetEditCtrlState(GetDlgItem(page, ctrl->ctrl_id), ctrl->ctrl_id, STATE_HIDDEN);
            return 0;
        }
        const LONG m = owner_set(context);
        const LONG v = ValueAsLong(list_link->value, list_link->value_type);
        // The FuncID behind the list, 5127 or 5178, is kept to find out below whether this refresh
        // comes from a change of kind in the current set.
        const WORD kind_func = list_link->func_id;
        int long_form = 0;
        ChooseOwnerLink(context, v, m, SECOND_TEXT_TABLE, ctrl->value_text_id, &condition, &chosen, &long_form);
        // The long form is a secret: it is obscured whenever it is bound, and only then.
        if (IsNotification(message, lparam, PSN_SETACTIVE)) {
            const bool secret = chosen == FUNC_LONG_PASSCODE_0 || chosen == FUNC_LONG_PASSCODE_1;
            // The descriptor is a static object that outlives the page, so the bit has to be
            // cleared as well as set; otherwise a plain passcode could inherit the obscured look
            // of an earlier page.
            edit->flags = static_cast<WORD>(secret ? edit->flags | EDIT_OBSCURED : edit->flags & ~EDIT_OBSCURED);
        }
        const int position = link_of(ctrl, chosen);
        if (position >= 0)
            SetCtrlCurLink(page, ctrl, position);
        ShowByCondition(context, page, ctrl, &condition);
        // Changing the owner kind clears the passcode.
        if (chosen != FUNC_NO_SETTING && MsgCtxIsEditable(context) && was_changed(context, message, lparam, kind_func)) {
            // The link was switched above, so the passcode now bound is emptied and the other
            // set's stays. With set 1, a refresh that names 5178 empties 5148, or 5161 in the long
            // form.
            LinkState* link = CtrlCurLink(page, ctrl);
            alignas(8) ULONG_PTR empty = reinterpret_cast<ULONG_PTR>(u"");
            WORD* changed = nullptr;
            if (link != nullptr && ApplyCtrlValue(context, ctrl, link, link->value_type, &empty, &changed) == CHANGE_MADE)
                RefreshCtrl(context, ctrl);
            // Freed whether or not a change was made; the pointer starts as null, which std::free
            // accepts.
            std::free(changed);
        }
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // Repeated because the kind's handler shows a control it can bind, whatever the owner kind
    // says.
    if (shown)
        ShowByCondition(context, page, ctrl, &condition);
    if (!shown || MsgCtxIsEditable(context))
        return answer;
    SHORT state = STATE_AVAILABLE;
    // A setting that the rules hide takes its label along, and the enabling below no longer
    // matters.
    if (GetCtrlAvailability(page, ctrl, &state, nullptr) && state == STATE_HIDDEN) {
        show_with_label(page, ctrl, false);
        return answer;
    }
    int holds = 0;
    const WORD bound = GetCtrlCurFuncId(page, ctrl);
    // On a read-only sheet the passcode of the printer's set is disabled; 5148 and 5161 belong to
    // the user's own set and stay open to change.
    if (EvalCtrlCondition(context, page, ctrl, &condition, &holds) && holds && bound != FUNC_PASSCODE_1 &&
        bound != FUNC_LONG_PASSCODE_1)
        enable_with_label(page, ctrl, false);
    return answer;
}

LONG_PTR OwnerDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    // Serves both as the list of settings to reset and as the changed list of the refresh, hence
    // the 0 at its end.
    static const WORD kReadOnlyDefaults[] = {FUNC_OWNER_KIND_1, FUNC_OWNER_NAME_1, FUNC_PASSCODE_1,
                                             FUNC_LONG_PASSCODE_1, 0};
    // An editable sheet takes the ordinary defaults of the whole page; the rest of this method is
    // for the read-only sheet, where just the user's own set may change.
    if (MsgCtxIsEditable(context))
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (message != WM_COMMAND || context == nullptr || ctrl == nullptr)
        return 0;
    // The user's own owner settings go back to the model's defaults, through the rules.
    HWND page = MsgCtxGetWindow(context);
    // Takes the focus off an edit that may still hold typed text before the settings behind it are
    // replaced.
    SetFocus(GetDlgItem(page, ctrl->ctrl_id));
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    constexpr std::size_t kCount = sizeof kReadOnlyDefaults / sizeof kReadOnlyDefaults[0];
    // The count includes the ending 0, so the loop stops one short: five entries, four settings
    // reset.
    for (std::size_t i = 0; i + 1 < kCount; ++i)
        ApplyDefaultSetting(page, MsgCtxGetModel(context), devmode, kReadOnlyDefaults[i], settings);
    // The list is passed on in a block from malloc that is not freed here. It must not be the
    // static array, as the changed lists in this file are released with std::free.
    auto* changed = static_cast<WORD*>(std::malloc(sizeof kReadOnlyDefaults));
    if (changed == nullptr)
        return 0;
    std::memcpy(changed, kReadOnlyDefaults, sizeof kReadOnlyDefaults);
    MsgCtxSetRefresh(context, 1, changed, ctrl);
    return 0;
}

LONG_PTR OwnerDialogButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (context == nullptr || ctrl == nullptr || !IsShowMessage(message, lparam))
        return answer;
    const SheetState* state = sheet_of(context);
    if (state == nullptr)
        return answer;  // the mode word cannot be read: the state stays
    // With 5203 on, an option mode of 0 enables the button whatever 5186 holds; with another mode
    // 5186 must be off. Set after the default handling, so this state wins.
    const bool enabled = setting_or_zero(context, FUNC_SEND_OWNER) != 0 &&
                         (GetSheetOptionMode(state) == 0 || setting_or_zero(context, FUNC_USE_COMPONENT) == 0);
    EnableWindow(GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id), enabled ? TRUE : FALSE);
    return answer;
}

LONG_PTR OwnerDialogPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    if (context == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    const SheetState* state = sheet_of(context);
    const bool activation = IsNotification(message, lparam, PSN_SETACTIVE);
    // The read-only look is given at activation alone, whereas the parts the model leaves out are
    // hidden again on each show message.
    if (activation && !MsgCtxIsEditable(context)) {
        if (owner_set(context) == 0) {
            static const int kSetZeroCtrls[] = {kOwnerKindList, kOwnerTextEdit, kSecondTextEdit, kDepartmentEdit,
                                                kAccountEdit,   kAccountPasswordEdit, 3525, 3526, 3527,
                                                kOwnerSendRadio, kOwnerAskRadio, kOwnerDialogDefaults,
                                                kOwnerDialogOk};
            // Includes OK and the defaults button, so with the printer's set nothing in the dialog
            // can be confirmed or reset. The labels keep their look.
            for (int id : kSetZeroCtrls)
                set_state(page, id, kNoControl, STATE_DISABLED);
        } else {
            // Passes 5165 itself, as ApplyOwnerModeStates returns at once for another FuncID.
            ApplyOwnerModeStates(page, context, FUNC_OWNER_RADIO_1);
        }
    }
    if (!IsShowMessage(message, lparam))
        return 0;
    if (SheetHasModelFlag(state, kNoAccountFlag)) {
        ShowWindow(GetDlgItem(page, kAccountHeading), SW_HIDE);
        // Covers the account and password of both sets, so the settings are hidden whichever set
        // is current; the windows and their labels are hidden separately below.
        for (WORD id : {FUNC_ACCOUNT_0, FUNC_ACCOUNT_1, FUNC_ACCOUNT_PASSWORD_0, FUNC_ACCOUNT_PASSWORD_1})
            SetSettingAvailability(page, id, STATE_HIDDEN);
        set_state(page, kAccountEdit, 3529, STATE_HIDDEN);
        set_state(page, kAccountPasswordEdit, 3530, STATE_HIDDEN);
    }
    if (SheetHasModelFlag(state, kNoDepartmentFlag))
        set_state(page, kDepartmentEdit, 3522, STATE_HIDDEN);
    if (SheetHasModelFlag(state, kNoPasscodeFlag))
        set_state(page, kSecondTextEdit, kSecondTextLabel, STATE_HIDDEN);
    return 0;
}
