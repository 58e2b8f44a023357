// The detail dialogs of the job type (22, 42, 43, 44): their procedures, the edits that choose
// their rules when they are called, the checks on OK and Cancel, and the job type's warnings.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/ui.h"

namespace {

// Runs the job type's dialogs on top of the common page framework. For each message an edit
// handler works out its rule from the model flags and the job type, then hands it to the default
// edit handling, so the descriptor in the control table is not what counts. Required fields are
// checked on validation, and on Cancel an empty one sets the job type back to 0. Warnings can
// cause new messages while they are open, so marks in the pending edit or the sheet state keep a
// second one from appearing. Most checks read the edit itself, because its text may not be stored
// yet.
constexpr int kCaption = 265;
constexpr int kMessageFieldEmpty = 701, kMessageFieldLine = 706, kMessageReset = 711, kMessageNone = 306;
constexpr int kMessageBoxNumber = 446, kMessageJobTextNeeded = 4723;
constexpr int kFieldChars = 24;
constexpr WCHAR kMask = u'*';
constexpr LONG kHoldJob = 3;

// The character classes of the edits.
const UINT kNarrowNames[] = {9233, 0};
const UINT kDigits[] = {9219, 0};
const CharRuleSet kShortNameRules = {kNameSingleByteRanges, kNarrowNames, nullptr, nullptr, 445};
const CharRuleSet kLongNameRules = {kNameSingleByteRanges, kNameDoubleByteRanges, nullptr, nullptr, 425};
const CharRuleSet kCodeRules = {kDigits, kNarrowNames, nullptr, nullptr, kNoControl};
const CharRuleSet kBoxNumberRules = {kDigits, kNarrowNames, nullptr, nullptr, 4726};

constexpr BYTE kStrictChecks = 0x1C;
// The short and long forms differ in length and character rules: 8 or 24 characters here. These
// objects are shared by all open sheets, so a change for one sheet must be made on a copy.
EditDesc kRequiredShort = {0x302, 8, &kShortNameRules, nullptr, kStrictChecks, nullptr};
EditDesc kRequiredLong = {0x302, 24, &kLongNameRules, nullptr, kStrictChecks, nullptr};
// The job text takes 24 characters in the long form and 12 in the short one; JobTextDescriptor
// chooses.
EditDesc kJobTextLong = {0x202, 24, &kLongNameRules, nullptr, kStrictChecks, nullptr};
EditDesc kJobTextShort = {0x202, 12, &kShortNameRules, nullptr, kStrictChecks, nullptr};
// Code lengths go with the setting they are stored in: 4 or 12 characters for the job code, 4 or
// 20 for the box code below.
EditDesc kCodeShort = {0x602, 4, &kCodeRules, nullptr, kStrictChecks, nullptr};
EditDesc kCodeLong = {0x2602, 12, &kCodeRules, nullptr, kStrictChecks, nullptr};
EditDesc kSecondCodeShort = {0x602, 4, &kCodeRules, nullptr, kStrictChecks, nullptr};
EditDesc kSecondCodeLong = {0x2602, 20, &kCodeRules, nullptr, kStrictChecks, nullptr};
// The box number's rule as every sheet starts with it; a sheet adds its own flags to a copy.
const EditDesc kBoxNumberRule = {0x102, 3, &kBoxNumberRules, nullptr, kStrictChecks, nullptr};

// Can be null, so the functions here test the result before they read or write a field of it.
SheetState* sheet_of(MsgContext* context) { return GetPageSheetState(MsgCtxGetWindow(context)); }

bool has_flag(MsgContext* context, DWORD flag) { return SheetHasModelFlag(sheet_of(context), flag) != 0; }

// PSN_RESET is what a property sheet sends when the user cancels, so checks behind this test run
// on Cancel.
bool is_reset(UINT message, LPARAM lparam) { return IsNotification(message, lparam, PSN_RESET); }

// What fits of the text into `out` of `capacity` characters with the terminator.
void copy_within(const std::u16string& text, WCHAR* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return;
    // One place is kept for the terminator: with a capacity of 4, "ABCDE" becomes "ABC" and the
    // zero goes to index 3.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

// The text of the option of `func_id` that holds `value`, cut before or after its last
// carriage return.
std::u16string option_text(MsgContext* context, WORD func_id, LONG value, bool before_return)
{
    std::vector<ModelOption> options;
    if (!ReadOptionItems(MsgCtxGetModel(context), func_id, options))
        return {};
    for (const ModelOption& option : options) {
        if (option.value != value)
            continue;
        // One character longer than the whole option text, so neither half can be cut short.
        std::u16string out(option.name.size() + 1, u'\0');
        if (before_return)
            CopyBeforeLastReturn(option.name.c_str(), out.data(), static_cast<int>(out.size()));
        else
            CopyAfterLastReturn(option.name.c_str(), out.data(), static_cast<int>(out.size()));
        // Drops the unused zeros behind the copied half; otherwise they would count as part of the
        // string and end up in its length.
        out.resize(std::char_traits<WCHAR>::length(out.c_str()));
        return out;
    }
    return {};
}

std::u16string display_name(MsgContext* context, WORD func_id)
{
    WCHAR name[256] = {};
    GetSettingDisplayName(MsgCtxGetModel(context), func_id, name, 256);
    return name;
}

// Gives an empty string when the text cannot be loaded or formatted. The buffer made by
// LoadFormatString is copied and then freed here, so callers own nothing.
std::u16string format(UINT id, const std::u16string& first, const std::u16string& second,
                      const std::u16string& third = {})
{
    WCHAR* text = nullptr;
    std::u16string out;
    if (LoadFormatString(nullptr, &text, 0, id, first.c_str(), second.c_str(), third.c_str()) && text != nullptr)
        out = text;
    GlobalFree(text);
    return out;
}

void warn(MsgContext* context, const std::u16string& text)
{
    ShowResourceMessage(MsgCtxGetWindow(context), kCaption, nullptr, MB_OK | MB_ICONWARNING, TEXT_GIVEN,
                        text.c_str());
}

// The long setting is chosen both for models with the flag and when there is no sheet state. The
// edit's link, the required check, the warning and the clearing all ask here, so they speak of the
// same setting.
WORD code_setting(MsgContext* context)
{
    SheetState* state = sheet_of(context);
    return state == nullptr || SheetHasModelFlag(state, kMaskLongCodes) ? FUNC_JOB_CODE_LONG : FUNC_JOB_CODE;
}

// Whether the model asks for a code: the code setting's first option is above 0. -1 without it.
int code_required(MsgContext* context)
{
    std::vector<ModelOption> options;
    if (!ReadOptionItems(MsgCtxGetModel(context), code_setting(context), options) || options.empty())
        return -1;
    // A first option of 4 gives 1 and a first option of 0 gives 0. Callers must keep -1 apart from
    // 0, since RequiredTextEditHandler drops its own checks altogether on -1.
    return options[0].value > 0 ? 1 : 0;
}

void set_limit(MsgContext* context, int ctrl_id, const EditDesc* edit)
{
    // EM_LIMITTEXT restricts what the user types or pastes; text set by the program is not cut by
    // it.
    SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl_id, EM_LIMITTEXT, static_cast<WPARAM>(edit->max_length), 0);
}

// The codes are secrets: their edits are always masked.
void mask(MsgContext* context, int ctrl_id)
{
    SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl_id, EM_SETPASSWORDCHAR, kMask, 0);
}

// Makes the link of that FuncID the control's current one.
void use_link(MsgContext* context, const CtrlInfo* ctrl, WORD func_id)
{
    // With the links FUNC_JOB_CODE and FUNC_JOB_CODE_LONG, asking for the long one selects index
    // 1. If no link has the FuncID, the current link stays as it was.
    for (int i = 0; i < static_cast<int>(ctrl->link_count); ++i)
        if (ctrl->links[i].func_id == func_id)
            SetCtrlCurLink(MsgCtxGetWindow(context), ctrl, i);
}

LONG_PTR with_edit(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                   const EditDesc* edit)
{
    // The reference lives on the stack, and NumberEditHandler even passes a rule that does so too.
    // Both are valid only during this call, so the default handling must not keep either pointer.
    // The cast is needed because EditRef holds a non-const pointer; it gives no leave to change
    // the shared rules.
    EditRef ref = {const_cast<EditDesc*>(edit)};
    return CallKindDefault(context, message, wparam, lparam, ctrl, &ref);
}

bool parse_number(const WCHAR* text, LONG* value)
{
    char* ansi = nullptr;
    int length = 0;
    if (!WideToAnsi(text, &ansi, &length) || ansi == nullptr)
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(ansi, &end, 10);
    // The whole text has to be a number: "12" passes, while "" has no digits and "12a" leaves a
    // rest. The value is written even when this is false, so callers must look at the result
    // first.
    const bool ok = end != ansi && *end == 0;
    GlobalFree(ansi);
    *value = static_cast<LONG>(parsed);
    return ok;
}

// Whether the text is a box number the rule accepts: digits within 1 to the limit.
bool box_number_passes(const WCHAR* text, const EditDesc* edit, LONG limit)
{
    // An empty edit is no wrong number. Whether it may stay empty is decided elsewhere, for
    // example by the Cancel check in NumberEditHandler.
    if (text[0] == 0)
        return true;
    if (!ValidateRuleSetChars(text, edit->char_rules, edit->flags, 0))
        return false;
    LONG n = 0;
    // With a limit of 100, "1" and "100" pass, while "0" and "101" are refused.
    return parse_number(text, &n) && n >= 1 && n <= limit;
}

void box_number_message(MsgContext* context, LONG limit)
{
    WCHAR* text = nullptr;
    const std::u16string name = display_name(context, FUNC_BOX_NUMBER);
    // The two numbers are the ends of the accepted range, so the lower one must stay equal to the
    // 1 that box_number_passes tests.
    if (LoadFormatString(nullptr, &text, 0, kMessageBoxNumber, name.c_str(), 1, limit) && text != nullptr)
        warn(context, text);
    GlobalFree(text);
}

}  // namespace

// ---- Procedures -----------------------------------------------------------------------------------

template <int DialogId>
INT_PTR JobModeDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The four dialogs share this body and differ only in the id given to the framework.
    // JobModeDialogInit is put in for the init slot and calls the usual sub-dialog start itself.
    return RunFrameworkPage(window, message, wparam, lparam, DialogId, WINDOW_SUB_DIALOG,
                            {{SLOT_INIT_DIALOG, JobModeDialogInit}});
}
// The template's body is in this file while the page tables take its addresses in another, so each
// dialog id needs an explicit instantiation here or the link fails.
template INT_PTR JobModeDialogProc<kLockedJobDialog>(HWND, UINT, WPARAM, LPARAM);
template INT_PTR JobModeDialogProc<kNamedJobDialog>(HWND, UINT, WPARAM, LPARAM);
template INT_PTR JobModeDialogProc<kBoxJobDialog>(HWND, UINT, WPARAM, LPARAM);
template INT_PTR JobModeDialogProc<kTimedJobDialog>(HWND, UINT, WPARAM, LPARAM);

LONG_PTR JobModeDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The common start runs first and its answer is returned on every path; the note below is an
    // addition that may be left out without harm to the result.
    const LONG_PTR answer = OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
    SheetRecord* record = GetPageData(window);
    SheetState* state = record != nullptr ? record->state : nullptr;
    if (state == nullptr || state->model == nullptr)
        return answer;
    const LONG mode = dm_NumberOf(FUNC_JOB_MODE, record->current.devmode, record->current.settings);
    std::vector<ModelOption> options;
    if (!ReadOptionItems(state->model, FUNC_JOB_MODE, options))
        return answer;
    for (const ModelOption& option : options) {
        if (option.value != mode)
            continue;
        // Shows the part of the option text behind the last carriage return, which is the
        // explanation that goes with the chosen job type.
        SetDlgItemTextW(window, kJobModeNote, OptionNoteOfText(option.name.c_str()).c_str());
    }
    return answer;
}

// ---- Descriptors ----------------------------------------------------------------------------------

const EditDesc* RequiredTextDescriptor(MsgContext* context)
{
    return has_flag(context, kMaskLongTexts) ? &kRequiredLong : &kRequiredShort;
}

const EditDesc* JobTextDescriptor(MsgContext* context)
{
    LONG mode = 0;
    // The job type is read only if the first two tests fail. A model with short texts therefore
    // still gets 24 characters for job type 3, and 12 for the others.
    const bool long_text = sheet_of(context) == nullptr || has_flag(context, kMaskLongTexts) ||
                           (ReadSettingNumber(context, FUNC_JOB_MODE, &mode) && mode == kHoldJob);
    return long_text ? &kJobTextLong : &kJobTextShort;
}

WORD JobCodeLink(MsgContext* context, const EditDesc** edit)
{
    // Setting and rule are chosen together. If they came apart, an edit limited to 12 characters
    // could feed the setting meant for 4.
    const WORD link = code_setting(context);
    *edit = link == FUNC_JOB_CODE_LONG ? &kCodeLong : &kCodeShort;
    return link;
}

WORD BoxCodeLink(MsgContext* context, const EditDesc** edit)
{
    // Follows the same pattern as JobCodeLink, but the choice rests on the model flag alone.
    const bool long_code = has_flag(context, kMaskLongCodes);
    *edit = long_code ? &kSecondCodeLong : &kSecondCodeShort;
    return long_code ? FUNC_BOX_CODE_LONG : FUNC_BOX_CODE;
}

void BoxNumberDescriptor(MsgContext* context, EditDesc* copy)
{
    *copy = kBoxNumberRule;
    // The sheet's flags are added to the caller's copy, so what one sheet has switched on does not
    // reach another sheet. Without a state the plain rule is used.
    if (SheetState* state = sheet_of(context))
        copy->flags |= state->box_number_flags;
}

// ---- Item handlers --------------------------------------------------------------------------------

LONG_PTR RequiredTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    const EditDesc* edit = RequiredTextDescriptor(context);
    // A negative answer means that the code setting has no options to judge by; the edit then
    // behaves like an ordinary one, with no required checks, no warning and no clearing.
    const int required = code_required(context);
    if (required < 0 || ctrl == nullptr)
        return with_edit(context, message, wparam, lparam, ctrl, edit);
    // With this model flag set, neither the Cancel check nor the validation check below runs.
    const bool checks = !has_flag(context, kFlagJobChecksOnLeave);
    const bool showing = IsShowMessage(message, lparam);
    // Only a dialog with the code edit can ask for the code: without it OK could never pass.
    const bool code_needed = required > 0 && GetDlgItem(MsgCtxGetWindow(context), kJobCodeEdit) != nullptr;
    if (showing)
        set_limit(context, ctrl->ctrl_id, edit);
    // Leaving by Cancel with a required field empty would keep a job type that lacks its data, so
    // the job type itself is taken back.
    if (checks && is_reset(message, lparam) &&
        (FieldEmpty(context, kUserNameEdit) || (code_needed && FieldEmpty(context, kJobCodeEdit))))
        ResetJobModeWithWarning(context);
    // The name is tested before the code, so one attempt gives one warning. The 1 refuses the
    // validation before the default handling sees the message.
    if (checks && message == UIM_VALIDATE) {
        if (FieldEmpty(context, kUserNameEdit)) {
            JobModeFieldWarning(context, FUNC_USER_NAME_TEXT);
            return 1;
        }
        if (code_needed && FieldEmpty(context, kJobCodeEdit)) {
            JobModeFieldWarning(context, code_setting(context));
            return 1;
        }
    }
    const LONG_PTR answer = with_edit(context, message, wparam, lparam, ctrl, edit);
    // Tested after the default call, so that it sees the edit as the show message left it. A code
    // stored without a user name is wiped then.
    if (showing && FieldEmpty(context, kUserNameEdit))
        ClearJobCode(context);
    return answer;
}

LONG_PTR CodeEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    const EditDesc* edit = nullptr;
    const WORD link = JobCodeLink(context, &edit);
    if (ctrl != nullptr && IsShowMessage(message, lparam)) {
        // The link has to be switched before the default call below, so that the edit is shown
        // with the setting this model uses. Limit and mask are set at the same moment.
        use_link(context, ctrl, link);
        set_limit(context, ctrl->ctrl_id, edit);
        mask(context, ctrl->ctrl_id);
    }
    return with_edit(context, message, wparam, lparam, ctrl, edit);
}

LONG_PTR SecondCodeEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor)
{
    const EditDesc* edit = nullptr;
    const WORD link = BoxCodeLink(context, &edit);
    // Same order as in CodeEditHandler: link, limit and mask first, default handling afterwards.
    if (ctrl != nullptr && IsShowMessage(message, lparam)) {
        use_link(context, ctrl, link);
        set_limit(context, ctrl->ctrl_id, edit);
        mask(context, ctrl->ctrl_id);
    }
    return with_edit(context, message, wparam, lparam, ctrl, edit);
}

LONG_PTR JobTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    // Worked out anew for each message, so the rule follows a job type that has changed since the
    // last one.
    const EditDesc* edit = JobTextDescriptor(context);
    if (ctrl != nullptr && IsShowMessage(message, lparam))
        set_limit(context, ctrl->ctrl_id, edit);
    return with_edit(context, message, wparam, lparam, ctrl, edit);
}

LONG_PTR TwoDigitEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    // The default goes first because the lines below adjust its result: it may write the number
    // without the leading zero.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (ctrl == nullptr)
        return answer;
    if (message == WM_COMMAND && HIWORD(wparam) == EN_SETFOCUS) {
        // Selects both digits, so typing replaces the old number instead of running into the
        // two-character limit.
        SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, EM_SETSEL, 0, 2);
    } else if (message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS) {
        const PendingEdit* pending = FindPendingEdit(context, ctrl);
        // While the spin control is at work the text is left alone here; TwoDigitSpinHandler
        // writes it after its own step. No pending edit counts as not spinning.
        if (pending == nullptr || pending->spinning == 0)
            ShowTwoDigits(context);
    } else if (IsShowMessage(message, lparam)) {
        ShowTwoDigits(context);
    }
    return answer;
}

LONG_PTR TwoDigitSpinHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    if (message == WM_VSCROLL && LOWORD(wparam) == SB_THUMBPOSITION && ctrl != nullptr && ctrl->link_count > 0) {
        LONG low = 0, high = 0, stored = 0;
        // The position sits in an unsigned half of wparam; the cast through SHORT keeps a negative
        // one negative.
        const LONG position = static_cast<SHORT>(HIWORD(wparam));
        if (GetCtrlRange(context, ctrl, &low, &high) && ReadSettingNumber(context, ctrl->links[0].func_id, &stored)) {
            // Stepping past an end goes round to the other end.
            LONG wrapped = position;
            // Position and stored value must both be at the end. In a range of 0 to 23, reaching
            // 23 from 22 stays 23, while a further step that reports 23 again becomes 0.
            if (position == low && stored == low)
                wrapped = high;
            else if (position == high && stored == high)
                wrapped = low;
            if (wrapped != position) {
                // The control and the message are both changed: the control so the next step
                // starts from the new place, the message so SpinItemHandler works with the wrapped
                // number.
                SendDlgItemMessageW(MsgCtxGetWindow(context), ctrl->ctrl_id, UDM_SETPOS, 0,
                                    MAKELPARAM(static_cast<WORD>(wrapped), 0));
                wparam = MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(wrapped));
            }
        }
    }
    const LONG_PTR answer = SpinItemHandler(context, message, wparam, lparam, ctrl, descriptor);
    if (message == WM_VSCROLL)
        ShowTwoDigits(context);
    return answer;
}

LONG_PTR NumberEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    // A local copy, because the flags can change below for this sheet alone.
    EditDesc edit{};
    BoxNumberDescriptor(context, &edit);
    const bool checks = (message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS) || message == UIM_VALIDATE;
    if (checks && ctrl != nullptr) {
        // Answering 1 here keeps the default handling, and with it any storing, away from a
        // refused number.
        if (!CheckNumberField(context, ctrl, &edit))
            return 1;
        SheetState* state = sheet_of(context);
        if (state != nullptr && SheetHasModelFlag(state, kFlagJobChecksOnLeave)) {
            // Set in the state for the messages to come and in the local copy for the present one,
            // which was made before the state changed.
            state->box_number_flags |= EDIT_LENIENT;
            edit.flags |= EDIT_LENIENT;
        }
    }
    // On Cancel an empty box number takes the job type back, just as an empty user name does in
    // the other dialogs.
    if (is_reset(message, lparam) && !has_flag(context, kFlagJobChecksOnLeave) && FieldEmpty(context, kBoxNumberEdit))
        ResetJobModeWithWarning(context);
    return with_edit(context, message, wparam, lparam, ctrl, &edit);
}

LONG_PTR JobModeOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    if (message != WM_COMMAND)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    const CtrlInfo* text_row = FindCtrlInfo(page, MsgCtxGetTab(context), kJobTextEdit);
    PendingEdit* pending = text_row != nullptr ? FindPendingEdit(context, text_row) : nullptr;
    if (pending != nullptr && pending->message_shown != 0)
        return 1;  // its warning is on screen
    LONG mode = 0;
    HWND text = GetDlgItem(page, kJobTextEdit);
    // The text is demanded for job type 3 alone, and only if the edit exists and is enabled; a
    // user could not fill in a disabled one and OK would be stuck.
    if (ReadSettingNumber(context, FUNC_JOB_MODE, &mode) && mode == kHoldJob && text != nullptr &&
        IsWindowEnabled(text) && FieldEmpty(context, kJobTextEdit)) {
        // The message box handles messages while it is open, so a second OK can arrive here; the
        // mark makes it end at the early return above.
        if (pending != nullptr)
            pending->message_shown = 1;
        ShowResourceMessage(page, kCaption, nullptr, MB_OK | MB_ICONWARNING, kMessageJobTextNeeded, nullptr);
        // The pending edit may have been removed while the message was open. It is looked up again
        // and compared before the old pointer is used.
        if (text_row != nullptr && FindPendingEdit(context, text_row) == pending && pending != nullptr) {
            pending->message_shown = 0;
            SetDlgItemTextW(page, kJobTextEdit, pending->current_text != nullptr ? pending->current_text : u"");
        }
        SetFocus(text);
        return 1;
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR JobModeDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    // Lists end with 0. Both code settings are named, so the reset covers the one in use whichever
    // length the model has.
    static const WORD kLockedJobDefaults[] = {FUNC_USER_NAME_TEXT, FUNC_JOB_CODE, FUNC_JOB_CODE_LONG, 0};
    static const WORD kNamedJobDefaults[] = {FUNC_USER_NAME_TEXT, 0};
    if (message != WM_COMMAND)
        return 0;
    const WORD* list = MsgCtxGetTab(context) == kLockedJobDialog ? kLockedJobDefaults : kNamedJobDefaults;
    return DefaultsButtonHandler(context, message, wparam, lparam, ctrl, descriptor, list);
}

// ---- Operations -----------------------------------------------------------------------------------

void ShowTwoDigits(MsgContext* context)
{
    HWND page = MsgCtxGetWindow(context);
    const std::pair<WORD, int> fields[] = {{FUNC_JOB_HOUR, kHourEdit}, {FUNC_JOB_MINUTE, kMinuteEdit}};
    for (const auto& [func_id, edit] : fields) {
        LONG value = 0;
        // Numbers from 10 up already have two digits and are left alone, as are negative or
        // unreadable ones. A stored 7 is shown as "07".
        if (!ReadSettingNumber(context, func_id, &value) || value >= 10 || value < 0)
            continue;
        const WCHAR text[3] = {u'0', static_cast<WCHAR>(u'0' + value), 0};
        SetDlgItemTextW(page, edit, text);
    }
}

LONG BoxNumberLimit(MsgContext* context)
{
    std::vector<ModelOption> options;
    if (!ReadOptionItems(MsgCtxGetModel(context), FUNC_BOX_NUMBER, options) || options.empty())
        return kDefaultBoxLimit;
    LONG limit = 0;
    // The limit is text, not a value: it stands behind the last carriage return of the first
    // option. A note of "200" gives 200; one that is not a plain number gives the default limit.
    if (!parse_number(OptionNoteOfText(options[0].name.c_str()).c_str(), &limit))
        return kDefaultBoxLimit;
    return limit;
}

// Answers 1 for an acceptable number and 0 for a refused one. An enabled edit is judged by its
// text on screen, a disabled one by the stored setting.
int CheckNumberField(MsgContext* context, const CtrlInfo* ctrl, const EditDesc* edit)
{
    HWND page = MsgCtxGetWindow(context);
    HWND window = GetDlgItem(page, ctrl->ctrl_id);
    SheetState* state = sheet_of(context);
    const LONG limit = BoxNumberLimit(context);
    if (window != nullptr && IsWindowEnabled(window)) {
        PendingEdit* pending = FindPendingEdit(context, ctrl);
        if (pending == nullptr)
            return 0;
        // Room for the longest allowed text and its terminator: the box number's length of 3 gives
        // 4 characters.
        std::u16string text(static_cast<std::size_t>(edit->max_length) + 1, u'\0');
        GetDlgItemTextW(page, ctrl->ctrl_id, text.data(), edit->max_length + 1);
        // Checked before anything is stored: a refused number never reaches the setting.
        if (box_number_passes(text.c_str(), edit, limit))
            return 1;
        // The message box takes the focus, which can bring a new check of this same field. That
        // inner check finds the mark and answers 0 without a second message.
        if (pending->message_shown == 0) {
            pending->message_shown = 1;
            box_number_message(context, limit);
            // Checked again because the entry may be gone after the message; only the same entry
            // may be unmarked.
            if (FindPendingEdit(context, ctrl) == pending)
                pending->message_shown = 0;
            // Puts the edit's own value back in place of the refused text, then returns the focus
            // for another try.
            ShowEditValue(context, ctrl, edit);
            SetFocus(window);
        }
        return 0;
    }
    // A disabled edit is checked against what is stored; the sheet marks its warning instead.
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const std::u16string stored = dm_TextOf(FUNC_BOX_NUMBER, devmode, settings);
    if (box_number_passes(stored.c_str(), edit, limit))
        return 1;
    // There may be no pending edit for a disabled control, so the mark against repeated messages
    // is kept in the sheet state.
    if (state != nullptr && state->box_number_warning == 0) {
        state->box_number_warning = 1;
        box_number_message(context, limit);
        state->box_number_warning = 0;
    }
    return 0;
}

// Looks at the text on screen, so input not stored yet counts. A control that does not exist
// leaves the buffer zeroed and reads as empty.
bool FieldEmpty(MsgContext* context, int ctrl_id)
{
    WCHAR text[kFieldChars + 1] = {};
    GetDlgItemTextW(MsgCtxGetWindow(context), ctrl_id, text, kFieldChars + 1);
    const bool empty = text[0] == 0;
    // The same function reads the code edit, so the copy on the stack is wiped before returning.
    WipeBytes(text, sizeof text);
    return empty;
}

void CopyBeforeLastReturn(const WCHAR* text, WCHAR* out, int capacity)
{
    copy_within(OptionNameOfText(text), out, capacity);
}

void CopyAfterLastReturn(const WCHAR* text, WCHAR* out, int capacity)
{
    copy_within(OptionNoteOfText(text), out, capacity);
}

void ResetJobModeWithWarning(MsgContext* context)
{
    // The text of option 0 is named because 0 is the job type written below.
    const std::u16string line =
        format(kMessageFieldLine, display_name(context, FUNC_JOB_MODE), option_text(context, FUNC_JOB_MODE, 0, true));
    warn(context, format(kMessageReset, line, u""));
    DddContext* model = MsgCtxGetModel(context);
    // An enforced job type is not the user's to change: the warning has been shown, but the
    // setting keeps its value.
    if (model != nullptr && dme_IsEnforced(FUNC_JOB_MODE, model->overrides))
        return;
    void* devmode = nullptr;
    void* settings = nullptr;
    if (MsgCtxGetSettings(context, &devmode, &settings))
        dm_WriteNumber(FUNC_JOB_MODE, devmode, settings, 0);
}

void JobModeFieldWarning(MsgContext* context, WORD func_id)
{
    WCHAR none[128] = {};
    LoadStringW(GetResourceInstance(), kMessageNone, none, 128);
    // The line about the empty field is built first, since it is the last insert of the message
    // below.
    const std::u16string line = format(kMessageFieldLine, display_name(context, func_id), none);
    LONG mode = 0;
    ReadSettingNumber(context, FUNC_JOB_MODE, &mode);
    warn(context, format(kMessageFieldEmpty, display_name(context, FUNC_JOB_MODE),
                         option_text(context, FUNC_JOB_MODE, mode, true), line));
}

void ClearJobCode(MsgContext* context)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    // Only the setting this model uses is emptied; the code of the other length is not touched.
    if (MsgCtxGetSettings(context, &devmode, &settings))
        dm_WriteText(code_setting(context), devmode, settings, u"");
}
