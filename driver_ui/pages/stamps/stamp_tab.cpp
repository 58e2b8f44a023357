// The stamp tab: its page procedure, the font lists it builds for the stamp and item placement
// dialogs, the stamp list and the buttons that make, change and delete stamps.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/ui.h"

namespace {

// Runs the stamp tab: its page events and the controls that pick, make, edit and delete stamps.
// The page functions wrap the framework's own handlers, matching the stamp with the store at
// start, building the font lists on activation and freeing them when the page is left, applied or
// reset. The control handlers mostly let the default of their kind act first, then reload the
// named stamp from the store into the settings and set the edit buttons to suit it. The font lists
// and the name of the opened stamp live in the sheet state shared by these functions.
constexpr int kMessageCaption = 265;
constexpr int kDeleteQuestion = 484;
constexpr WORD kStampFace = 305;
constexpr WORD kPlacementFace = 358;
constexpr WORD kStampNameItem = 297;

bool is_click(UINT message, WPARAM wparam)
{
    return message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED;
}

void show_and_enable(HWND page, int id, bool shown, bool enabled)
{
    // A control the page does not have is passed over, so callers need not check for it.
    HWND control = GetDlgItem(page, id);
    if (control == nullptr)
        return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, enabled ? TRUE : FALSE);
}

// While 1333 holds 1 the button is shown disabled.
void apply_button_lock(MsgContext* context, int id, bool enable_otherwise)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return;
    HWND page = MsgCtxGetWindow(context);
    // The lock wins over enable_otherwise. With no lock and false there, the button stays as it
    // was; with true it is shown and enabled.
    if (dm_NumberOf(FUNC_STAMP_BUTTON_LOCK, devmode, settings) == 1)
        show_and_enable(page, id, true, false);
    else if (enable_otherwise)
        show_and_enable(page, id, true, true);
}

// The settings' stamp kept the stored one, and the buttons as its kind asks.
void sync_list_buttons(MsgContext* context)
{
    HWND page = MsgCtxGetWindow(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return;
    // The name alone decides what is loaded; the other stamp items are then overwritten from the
    // store.
    const std::u16string name = dm_TextOf(kStampNameItem, devmode, settings);
    DddContext* model = MsgCtxGetModel(context);
    // The result is not examined: the buttons below follow whatever the settings hold afterwards,
    // even if the load failed.
    LoadStampIntoSettings(name.empty() ? nullptr : name.c_str(), page, name.empty() ? STAMP_LOAD_EMPTY : STAMP_LOAD_STORED,
                          model, devmode, settings);
    BYTE record[kStampRecordBytes] = {};
    if (!CollectStampRecord(page, model, devmode, settings, record))
        return;
    // A character takes two bytes and either may be zero: U+0041 is 41 00, U+0100 is 00 01. Both
    // must be zero for the name to be empty.
    const bool named = record[0] != 0 || record[1] != 0;
    const bool with_path = record[kStampPathOffset] != 0 || record[kStampPathOffset + 1] != 0;
    // A path is what makes a stamp a bitmap stamp. A named stamp without one gets the text edit
    // button, and the bitmap one is hidden.
    if (named && !with_path) {
        show_and_enable(page, kEditBitmapStampButton, false, false);
        // On a page that may not be edited the button stays visible but disabled.
        show_and_enable(page, kEditTextStampButton, true, MsgCtxIsEditable(context) != 0);
        show_and_enable(page, kStampTabPreview, true, true);
    } else if (named) {
        show_and_enable(page, kEditTextStampButton, false, false);
        show_and_enable(page, kEditBitmapStampButton, true, MsgCtxIsEditable(context) != 0);
    } else {
        // Without a name there is nothing to edit, so the text button is shown disabled and the
        // bitmap button hidden.
        show_and_enable(page, kEditBitmapStampButton, false, false);
        show_and_enable(page, kEditTextStampButton, true, false);
        if (with_path)
            show_and_enable(page, kStampTabPreview, true, true);
    }
}

bool is_enabled(HWND page, int id)
{
    // A missing control counts as not enabled. Visibility is tested as well, because a hidden
    // button must not be triggered by a double click.
    HWND control = GetDlgItem(page, id);
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
}

// After one of the stamp buttons returned: the remembered name forgotten, the list rebuilt.
void after_stamp_dialog(MsgContext* context, const CtrlInfo* ctrl)
{
    HWND page = MsgCtxGetWindow(context);
    if (SheetState* state = GetPageSheetState(page)) {
        // Nulling the pointer after the free keeps a later pass through here from freeing it
        // twice.
        std::free(state->stamp_opened_name);
        state->stamp_opened_name = nullptr;
    }
    // This runs whatever the dialog returned, so the list is rebuilt after a cancelled dialog too.
    RefreshStampList(page, context, ctrl);
    MarkStampItemsChanged(context);
}

}  // namespace

// ---- The page --------------------------------------------------------------------------------

INT_PTR StampTabProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkPage(window, message, wparam, lparam, kStampTab, WINDOW_MAIN_PAGE,
                            {{SLOT_INIT_DIALOG, StampTabInit},
                             {SLOT_SET_ACTIVE, StampTabSetActive},
                             {SLOT_KILL_ACTIVE, StampTabKillActive},
                             {SLOT_RESET, StampTabReset},
                             {SLOT_APPLY, StampTabApply}});
}

LONG_PTR StampTabInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The framework sets the page up first; the comparison with the store may then show a message
    // or reload the list. Its result does not alter the answer.
    const LONG_PTR answer = OnPageInitDialog(window, message, wparam, lparam, tab_id, args);
    SyncStampWithStore(window);
    return answer;
}

LONG_PTR StampTabSetActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The lists exist before the framework activates the page and its controls.
    BuildStampFontLists(window);
    return OnPageSetActive(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR StampTabKillActive(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const LONG_PTR answer = OnPageKillActive(window, message, wparam, lparam, tab_id, args);
    // Any other answer leaves the lists in place, for a page that may not be left.
    if (answer == 0)
        FreeStampFontLists(window);
    return answer;
}

LONG_PTR StampTabApply(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const LONG_PTR answer = OnPageApply(window, message, wparam, lparam, tab_id, args);
    if (answer == 0)
        FreeStampFontLists(window);
    return answer;
}

LONG_PTR StampTabReset(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const LONG_PTR answer = OnPageReset(window, message, wparam, lparam, tab_id, args);
    // Unlike leaving and applying, a reset frees the lists whatever the answer is.
    FreeStampFontLists(window);
    return answer;
}

// Merges the desktop's font faces with the printer model's into one name list and registers it for
// items 305 and 358. Gives 1 only if both lists were made.
int BuildStampFontLists(HWND page)
{
    SheetState* state = GetPageSheetState(page);
    HINSTANCE resources = GetResourceInstance();
    if (state == nullptr || state->model == nullptr || resources == nullptr)
        return 0;
    // Lists from an earlier activation are released first, so repeated calls do not pile them up.
    FreeStampFontLists(page);
    state->fonts = BuildFontNameList(state->model);
    if (state->fonts == nullptr)
        return 0;
    std::vector<const WCHAR*> names;
    // Names beginning with @ are the variants for vertical writing and are left out, here and
    // among the model's fonts.
    for (const FontFaceNode* node = state->fonts->faces; node != nullptr; node = node->next)
        if (node->face_name != nullptr && node->face_name[0] != u'@')
            names.push_back(node->face_name);
    // Model names are compared with the desktop names only, so the count is fixed before the first
    // of them is added. With Arial and Courier on the desktop and Arial and Gothic in the model,
    // the result is Arial, Courier, Gothic.
    const std::size_t desktop = names.size();
    for (WORD i = 0; i < state->fonts->model_count; ++i) {
        const WCHAR* name = state->fonts->model_names[i];
        if (name[0] == 0 || name[0] == u'@')
            continue;
        bool known = false;
        // The comparison is exact, including upper and lower case.
        for (std::size_t j = 0; j < desktop && !known; ++j)
            known = std::u16string_view(names[j]) == std::u16string_view(name);
        if (!known)
            names.push_back(name);
    }
    // The entries point at strings owned by state->fonts; the array of pointers itself lasts until
    // this function returns.
    const NameListData list_data{static_cast<int>(names.size()), names.data()};
    OptionList* list = nullptr;
    // Both calls are made before either result is tested, so a failure of the first does not skip
    // the second. Here 0 means success.
    const bool stamp = GetOptionList(page, resources, state->model, kStampFace, &list_data, &list) == 0;
    const bool placement = GetOptionList(page, resources, state->model, kPlacementFace, &list_data, &list) == 0;
    return stamp && placement ? 1 : 0;
}

// Can be called repeatedly: once the fonts are gone it does nothing.
void FreeStampFontLists(HWND page)
{
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->fonts == nullptr)
        return;
    // The option lists were built from the font names, so they are released before the names are
    // freed.
    ReleaseOptionList(page, kStampFace);
    ReleaseOptionList(page, kPlacementFace);
    FreeFontNameList(state->fonts);
    state->fonts = nullptr;
}

// ---- Controls ----------------------------------------------------------------------------------

LONG_PTR StampListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                          void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    // The stored stamp of the name is what the settings hold.
    if (IsShowMessage(message, lparam) || message == WM_COMMAND)
        sync_list_buttons(context);
    // A double click stands for pressing whichever edit button is usable; with neither usable it
    // does nothing. The kind's default is not called for it.
    if (message == WM_COMMAND && HIWORD(wparam) == CBN_DBLCLK) {
        if (is_enabled(page, kEditTextStampButton)) {
            // Posting lets the list finish its own notification before the dialog opens.
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(kEditTextStampButton, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, kEditTextStampButton)));
        } else if (is_enabled(page, kEditBitmapStampButton)) {
            if (const CtrlInfo* button = FindCtrlInfo(page, kStampTab, kEditBitmapStampButton)) {
                // The context names the control being handled, so it must point to the button
                // during this direct call and back to the list afterwards.
                MsgCtxSetCtrl(context, button);
                BitmapStampButtonHandler(context, WM_COMMAND, MAKEWPARAM(kEditBitmapStampButton, BN_CLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(page, kEditBitmapStampButton)), button,
                                         button->descriptor);
                MsgCtxSetCtrl(context, ctrl);
            }
        }
        return 0;
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The reload is done only if the refresh flag is set once the kind's default has run.
    if ((message == WM_COMMAND || message == WM_VKEYTOITEM) && MsgCtxGetRefresh(context) == 1) {
        void* devmode = nullptr;
        void* settings = nullptr;
        if (MsgCtxGetSettings(context, &devmode, &settings)) {
            // The first entry is the "none" entry: no stamp.
            const bool none = GetCtrlCurOptionIndex(page, ctrl) == 0;
            // For the first entry the name item is not read at all; the empty name then selects
            // STAMP_LOAD_EMPTY below.
            const std::u16string name = none ? std::u16string() : dm_TextOf(kStampNameItem, devmode, settings);
            LoadStampIntoSettings(name.empty() ? nullptr : name.c_str(), page,
                                  name.empty() ? STAMP_LOAD_EMPTY : STAMP_LOAD_STORED, MsgCtxGetModel(context), devmode,
                                  settings);
            MarkStampItemsChanged(context);
            // The call at the top ran before the kind's default did, so the buttons are set again
            // for the stamp just loaded.
            sync_list_buttons(context);
        }
    }
    return answer;
}

LONG_PTR TextStampButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    // A click opens the dialog through the kind's default, and the cleanup waits until that call
    // has returned.
    if (is_click(message, wparam)) {
        // Leaving an edit of the page for the dialog does not check it.
        SetSkipValidation(GetPageSheetState(page), 1);
        const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
        after_stamp_dialog(context, ctrl);
        return answer;
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The default may set the button's state when it is shown, so the choice by stamp kind comes
    // after it.
    if (IsShowMessage(message, lparam))
        sync_list_buttons(context);
    return answer;
}

LONG_PTR BitmapStampButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    if (is_click(message, wparam)) {
        // The descriptor must be a ButtonAction here. The click runs it directly instead of going
        // through the kind's default.
        const LONG_PTR answer = RunButtonAction(context, message, wparam, lparam, ctrl,
                                                static_cast<const ButtonAction*>(descriptor));
        after_stamp_dialog(context, ctrl);
        return answer;
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (IsShowMessage(message, lparam)) {
        // The button for a new stamp depends on the lock, not on the current stamp; passing false
        // leaves it as the default set it when there is no lock. Other buttons using this handler
        // follow the stamp.
        if (ctrl->ctrl_id == kNewBitmapStampButton)
            apply_button_lock(context, kNewBitmapStampButton, false);
        else
            sync_list_buttons(context);
    }
    return answer;
}

LONG_PTR DeleteStampHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    if (!is_click(message, wparam))
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND page = MsgCtxGetWindow(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const std::u16string name = dm_TextOf(kStampNameItem, devmode, settings);
    StampStore store(page);
    // The question is asked only for a named stamp that the store really has; otherwise the click
    // has no effect.
    if (name.empty() || stamp_Exists(store.printer(), name.c_str(), store.model(), store.seed_base()) != 1)
        return 0;
    WCHAR* question = nullptr;
    // The stamp's name is put into the question text, which is allocated here and must be released
    // by this function.
    if (!LoadFormatString(nullptr, &question, 0, kDeleteQuestion, name.c_str()))
        return 0;
    const int pressed = ShowResourceMessage(page, kMessageCaption, nullptr, MB_OKCANCEL | MB_ICONWARNING, TEXT_GIVEN,
                                            question);
    // Freed before the answer is tested, so OK and Cancel both release it.
    GlobalFree(question);
    if (pressed != IDOK)
        return 0;
    const int deleted = stamp_DeleteStamp(store.printer(), name.c_str(), store.model(), store.seed_base());
    // On failure the settings and the list stay as they are; only store errors get a message.
    if (deleted != STAMP_DONE) {
        if (IsStampStoreError(deleted))
            ShowStampStoreError(page);
        return 0;
    }
    // The settings still hold the deleted stamp, so they are emptied before the list is rebuilt.
    LoadStampIntoSettings(nullptr, page, STAMP_LOAD_EMPTY, store.model(), devmode, settings);
    // The edit buttons get the same state as for a stamp without a name in sync_list_buttons.
    show_and_enable(page, kEditBitmapStampButton, false, false);
    show_and_enable(page, kEditTextStampButton, true, false);
    show_and_enable(page, kStampTabPreview, true, true);
    MarkStampItemsChanged(context);
    // Comes after the deletion and the emptied settings, so the rebuilt list reflects both.
    RefreshStampList(page, context, ctrl);
    SetFocus(GetDlgItem(page, kStampList));
    return 0;
}

LONG_PTR PlacementButtonHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    if (is_click(message, wparam)) {
        // Set before the action runs, so that moving from an edit field to the dialog does not
        // check that field.
        SetSkipValidation(GetPageSheetState(MsgCtxGetWindow(context)), 1);
        return RunButtonAction(context, message, wparam, lparam, ctrl, static_cast<const ButtonAction*>(descriptor));
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // Passing true means that without the lock the button is shown and enabled, whatever state the
    // default gave it.
    if (IsShowMessage(message, lparam))
        apply_button_lock(context, kPlacementButton, true);
    return answer;
}
