// The static texts, the option notes and the state-only controls: what a setting's state and
// option names show without being changed there.
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/win32/resource.h"

namespace {

// Three handlers that act on show messages alone and ignore all others. The first writes the
// current option's name or a resource string into a static text, the second writes the note that
// follows a carriage return in an option's name, and the third asks the rule engine for a
// setting's outcome and turns it into the control's look. The first two finish with
// UpdateCtrlState, while the third sets the look itself.
constexpr int kStaticTextChars = 256;
constexpr WCHAR kNoteMark = u'\r';

// The text after the name's last carriage return, or none.
std::u16string note_of(const WCHAR* name)
{
    if (name == nullptr)
        return {};
    const std::u16string text = name;
    // The last mark counts: "Glossy\rUse the rear tray" gives "Use the rear tray". A name that
    // ends in the mark gives an empty note, since substr accepts a start equal to the length.
    const std::size_t mark = text.rfind(kNoteMark);
    return mark == std::u16string::npos ? std::u16string() : text.substr(mark + 1);
}

}  // namespace

LONG_PTR StaticItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor)
{
    const auto* desc = static_cast<const StaticDesc*>(descriptor);
    if (context == nullptr || ctrl == nullptr || desc == nullptr || !IsShowMessage(message, lparam))
        return 0;
    HWND page = MsgCtxGetWindow(context);
    switch (desc->mode) {
    case STATIC_OPTION_NAME: {
        const OptionList* list = GetCtrlCurOptionList(page, ctrl);
        const WCHAR* name = OptionList_GetName(list, GetCtrlCurOptionIndex(page, ctrl));
        if (name != nullptr)
            SetDlgItemTextW(page, ctrl->ctrl_id, name);
        break;
    }
    case STATIC_RESOURCE_TEXT:
        if (desc->string_id > 0) {
            // The zeroed buffer makes a string that can't be loaded clear the text. LoadStringW
            // cuts a longer string to 255 characters and the terminator.
            WCHAR text[kStaticTextChars] = {};
            LoadStringW(GetResourceInstance(), static_cast<UINT>(desc->string_id), text, kStaticTextChars);
            SetDlgItemTextW(page, ctrl->ctrl_id, text);
        }
        break;
    case STATIC_STATE_ONLY:
        break;
    default:
        // An unknown mode leaves here, so the control's state isn't updated either.
        return 0;
    }
    UpdateCtrlState(page, ctrl, nullptr);
    return 0;
}

LONG_PTR OptionNoteItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl,
                               void* descriptor)
{
    if (context == nullptr || ctrl == nullptr || !IsShowMessage(message, lparam))
        return 0;
    HWND page = MsgCtxGetWindow(context);
    const auto* follow = static_cast<const OptionNoteDesc*>(descriptor);
    // With a control to follow, its link is selected first, because the option list and index read
    // below depend on the selection. If that fails, the old note stays.
    if (follow != nullptr && follow->follow_ctrl_id != kNoControl &&
        !SelectLinkByCtrl(page, context, ctrl, MsgCtxGetTab(context), follow->follow_ctrl_id))
        return 0;
    const OptionList* list = GetCtrlCurOptionList(page, ctrl);
    if (list == nullptr)
        return 0;
    // A free value has no option of its own: its first option carries the note.
    const LONG option = list->kind == LIST_RANGE2 ? 0 : GetCtrlCurOptionIndex(page, ctrl);
    // An option without a note yields an empty string, which clears the note of the option shown
    // before.
    SetDlgItemTextW(page, ctrl->ctrl_id, note_of(OptionList_GetName(list, option)).c_str());
    UpdateCtrlState(page, ctrl, nullptr);
    return 0;
}

LONG_PTR StateItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    if (context == nullptr || ctrl == nullptr || !IsShowMessage(message, lparam))
        return 0;
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    const WORD func_id = GetCtrlCurFuncId(page, ctrl);
    if (state == nullptr || func_id == 0)
        return 0;
    // The list receives the rule's outcome, from which the look is derived. It belongs to this
    // handler and is freed whether or not the rule succeeds; on failure the control keeps its
    // look.
    ChangeList* record = rule_CreateChangeList();
    if (record != nullptr &&
        rule_ApplySetting(RULE_MODE_SHEET, state->printer, MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), nullptr,
                          func_id, LinkGetType(CtrlCurLink(page, ctrl)), nullptr, record, nullptr, 0) == RULE_OK) {
        SetCtrlState(GetDlgItem(page, ctrl->ctrl_id),
                     StateOnlyLook(MsgCtxIsEditable(context), static_cast<SHORT>(record->outcome)));
    }
    rule_FreeChangeList(record);
    return 0;
}
