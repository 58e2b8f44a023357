// The text and bitmap stamp dialogs: their initialisation, the name that follows the text, the
// font and colour, the defaults, OK with the store's answer, and the bitmap file.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/shared/font_settings.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui.h"
#include "platform/win32/code_page.h"
#include "platform/win32/wide_string.h"

namespace {

// Runs the four stamp dialogs on the framework's pages, with the stamp held in the dialog's
// settings until OK writes it to the store. Most handlers run the kind's default first, then
// adjust dependent settings, add their ids to the context's changed list and raise the refresh
// flag. The sheet state shared by the pages keeps the name that a new text stamp last got by
// itself, which tells whether the user has typed another. OK looks the name up, asks or warns if
// it is taken, and stores only after that.
constexpr int kMessageCaption = 265;
constexpr int kNewTextTitle = 423;
constexpr int kEditTextTitle = 424;
constexpr int kNewBitmapTitle = 9376;
constexpr int kNewStampName = 1791;
constexpr int kStoreFull = 427;
constexpr int kReplaceQuestion = 428;
constexpr int kNameOfTextStamp = 9360;
constexpr int kNameOfBitmapStamp = 9361;
constexpr int kNoBitmapFile = 9362;
constexpr int kBitmapPathRefused = 9364;
constexpr int kBitmapCaption = 9365;
// These ids are passed to the dm_ functions. 300 holds the chosen entry of the colour list and 301
// the colour that follows from it, so a change of the first must rewrite the second.
constexpr WORD kStampName = 297, kStampText = 299, kStampColour = 301, kStampChoice = 300, kStampFace = 305,
               kStampPath = 1857;
constexpr int kPathBufferChars = kStampPathChars + 2;  // 262: the path, one more and the terminator
// The labels of the position group.
constexpr int kPositionLabels[] = {1385, 1367, 1386, 1387, 1365};

bool is_bitmap_dialog(int tab)
{
    return tab == kNewBitmapStampDialog || tab == kEditBitmapStampDialog;
}

int name_edit_of(int tab)
{
    return is_bitmap_dialog(tab) ? kBitmapNameEdit : kTextNameEdit;
}

bool only_blanks(const std::u16string& text)
{
    // An empty text counts as blank too, because the loop finds nothing to object to. U+3000 is
    // the full-width space of East Asian text.
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\u3000')
            return false;
    return true;
}

// A message of caption 265 with the name put in.
int show_named(HWND owner, int text_id, const std::u16string& name, UINT style)
{
    WCHAR* text = nullptr;
    // If the name cannot be put in, the message is still shown from the resource, without the
    // name, and the button pressed is still returned.
    if (!LoadFormatString(nullptr, &text, 0, static_cast<UINT>(text_id), name.c_str()))
        return ShowResourceMessage(owner, kMessageCaption, nullptr, style, text_id, nullptr);
    const int pressed = ShowResourceMessage(owner, kMessageCaption, nullptr, style, TEXT_GIVEN, text);
    // The text was allocated by LoadFormatString and is needed until the message box has closed.
    GlobalFree(text);
    return pressed;
}

void focus(HWND dialog, int id)
{
    if (HWND control = GetDlgItem(dialog, id))
        SetFocus(control);
}

// The face of 305 is one of the entries of the font list.
bool face_offered(MsgContext* context, const void* devmode, const void* settings)
{
    const std::u16string face = dm_TextOf(kStampFace, devmode, settings);
    const OptionList* list = CtxFindOptionList(context, kStampFace);
    // Without a list the answer is false, so the dialog's start then resolves the font as it does
    // for an unknown face.
    for (LONG i = 0; list != nullptr && i < list->count; ++i)
        if (list->items[i].name != nullptr && face == list->items[i].name)
            return true;
    return false;
}

// The font's fields written again from its face, the items marked changed.
void resolve_font(MsgContext* context)
{
    WORD* ids = nullptr;
    int count = 0;
    // The changed ids and the refresh flag are set only when the fields were written. The id array
    // is freed in either case; it is null if none was made.
    if (WriteFontSettings(context, &ids, &count, nullptr, nullptr, FONT_GROUP_STAMP)) {
        AddChangedIds(context, ids, count);
        MsgCtxSetRefreshFlag(context, 1);
    }
    std::free(ids);
}

// The dialog's own steps after the framework initialised and showed it.
LONG_PTR stamp_dialog_init(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    // The framework goes first because the steps below work on its context and on controls it has
    // already filled. Its answer is returned whatever happens here.
    const LONG_PTR answer = OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
    MsgContext* context = args != nullptr ? args->context : nullptr;
    void* devmode = nullptr;
    void* settings = nullptr;
    SheetState* state = GetPageSheetState(window);
    if (context == nullptr || state == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return answer;
    HINSTANCE resources = GetResourceInstance();
    WCHAR title[128] = {};
    // The dialog for editing a bitmap stamp gets 0 and keeps the caption it was created with.
    const int title_id = tab_id == kNewTextStampDialog     ? kNewTextTitle
                         : tab_id == kEditTextStampDialog  ? kEditTextTitle
                         : tab_id == kNewBitmapStampDialog ? kNewBitmapTitle
                                                           : 0;
    if (title_id != 0 && LoadStringW(resources, static_cast<UINT>(title_id), title, 128) > 0)
        SetWindowTextW(window, title);
    if (tab_id == kNewTextStampDialog || tab_id == kNewBitmapStampDialog) {
        // A new stamp starts as the default built-in one.
        LoadStampIntoSettings(nullptr, window, STAMP_LOAD_BUILT_IN, MsgCtxGetModel(context), devmode, settings);
        // The built-in stamp brings a text of its own, which a bitmap stamp must not carry.
        if (tab_id == kNewBitmapStampDialog)
            dm_WriteText(kStampText, devmode, settings, u"");
        // The state may still hold the name from an earlier dialog, so that is freed before the
        // new one replaces it.
        std::free(state->stamp_opened_name);
        const std::u16string name = dm_TextOf(kStampName, devmode, settings).substr(0, kStampNameChars);
        // One character more than the name is allocated and zeroed, so the copy below needs no
        // terminator of its own.
        state->stamp_opened_name = static_cast<WCHAR*>(std::calloc(name.size() + 1, sizeof(WCHAR)));
        if (state->stamp_opened_name != nullptr)
            std::memcpy(state->stamp_opened_name, name.c_str(), name.size() * sizeof(WCHAR));
        if (tab_id == kNewBitmapStampDialog) {
            // The name kept above is still the built-in one; only now does a bitmap stamp get its
            // "new stamp" name. It goes to the setting and to the edit, which the framework has
            // already filled.
            WCHAR named[kStampNameChars + 1] = {};
            if (LoadStringW(resources, kNewStampName, named, kStampNameChars + 1) > 0) {
                dm_WriteText(kStampName, devmode, settings, named);
                SetDlgItemTextW(window, kBitmapNameEdit, named);
            }
            dm_WriteText(kStampPath, devmode, settings, u"");
        }
        MarkStampItemsChanged(context);
        MsgCtxSetRefreshFlag(context, 1);
    }
    // A stored face may not be installed here. This comes after the loading, so that the new
    // stamp's face is the one checked.
    if (!face_offered(context, devmode, settings))
        resolve_font(context);
    for (int i = 0; i < kPositionButtons; ++i)
        PushCaptionAside(window, kFirstPositionButton + i, kCaptionSpaces);
    // The fonts made here are for the bold and italic boxes and are given back by
    // StampDialogPageHandler.
    if (!is_bitmap_dialog(tab_id))
        SetStyleFonts(window, kBoldCheck, kItalicCheck);
    // The steps above only ask for a refresh. It is done once here for all their ids, and then the
    // request is cleared so that it is not carried out again.
    if (MsgCtxGetRefresh(context) == 1) {
        RefreshPage(context, MsgCtxGetChanged(context));
        MsgCtxSetRefresh(context, 0, nullptr, nullptr);
    }
    return answer;
}

INT_PTR stamp_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int dialog_id)
{
    return RunFrameworkPage(window, message, wparam, lparam, dialog_id, WINDOW_SUB_DIALOG,
                            {{SLOT_INIT_DIALOG, stamp_dialog_init}});
}

// The name of the stored stamp whose name is the record's but for case, or none.
std::u16string stored_spelling(const StampStore& store, const BYTE* record)
{
    // The name field has a fixed length and may be filled to the end without a terminator. It is
    // taken whole and then cut at the first 0.
    std::u16string name(reinterpret_cast<const char16_t*>(record), kStampNameChars);
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    DWORD size = 0;
    int count = 0;
    // The first call has no buffer and only asks for the size in bytes. The buffer gets one zeroed
    // character more, so 40 bytes give 21 characters and the walk below always meets an end.
    stamp_ListNames(store.printer(), nullptr, nullptr, &size, store.model(), store.seed_base());
    std::vector<WCHAR> names(size / sizeof(WCHAR) + 1, 0);
    if (size == 0 ||
        stamp_ListNames(store.printer(), names.data(), &count, &size, store.model(), store.seed_base()) != STAMP_DONE)
        return std::u16string();
    // The names follow one another, each with its terminator: from "Draft" the pointer moves on by
    // 6. An empty name or the count ends the walk. A name that matches exactly is passed over,
    // since its spelling needs no change.
    for (const WCHAR* at = names.data(); *at != 0 && count-- > 0; at += lstrlenW(at) + 1)
        if (lstrcmpiW(at, name.c_str()) == 0 && name != at)
            return at;
    return std::u16string();
}

// Stores the stamp of the dialog's settings: true when stored; a store error is told.
bool store_stamp(MsgContext* context, HWND dialog)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    BYTE record[kStampRecordBytes] = {};
    StampStore store(dialog);
    // If no record can be collected, the answer is false and no store error is shown, because the
    // store has not been asked to write yet.
    if (!MsgCtxGetSettings(context, &devmode, &settings) ||
        !CollectStampRecord(dialog, store.model(), devmode, settings, record))
        return false;
    // This write may report the name as taken even after the user agreed to replace it, when the
    // two spellings differ only in case. It is then tried once more below.
    int written = stamp_WriteStamp(store.printer(), record, store.model(), store.seed_base());
    // The store's names are case-blind: the stamp the user agreed to replace keeps its spelling.
    const std::u16string spelling = written == STAMP_NAME_TAKEN ? stored_spelling(store, record) : std::u16string();
    if (!spelling.empty() && dm_WriteText(kStampName, devmode, settings, spelling.c_str())) {
        // The whole name field is cleared first, so nothing of the old spelling remains behind the
        // new one.
        std::memset(record, 0, kStampNameBytes);
        std::memcpy(record, spelling.data(), spelling.size() * sizeof(char16_t));
        written = stamp_WriteStamp(store.printer(), record, store.model(), store.seed_base());
        // The setting and the edit take over the store's spelling too, so the dialog shows the
        // name under which the stamp is written.
        static const WORD kName[] = {kStampName};
        AddChangedIds(context, kName, 1);
        SetDlgItemTextW(dialog, name_edit_of(MsgCtxGetTab(context)), spelling.c_str());
    }
    if (written == STAMP_DONE)
        return true;
    ShowStampStoreError(dialog);
    return false;
}

// The name of the stamp when the dialog opened, from the dialog's first copy of the settings.
std::u16string opened_name(HWND dialog)
{
    // The record's initial copy is used because the current settings already hold whatever the
    // user has typed since.
    SheetRecord* record = GetPageData(dialog);
    if (record == nullptr || record->initial.devmode == nullptr)
        return std::u16string();
    return dm_TextOf(kStampName, record->initial.devmode, record->initial.settings);
}

// The path's text written to 1857 and the preview painted again.
void take_path_text(MsgContext* context, HWND dialog)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return;
    WCHAR path[kPathBufferChars] = {};
    GetDlgItemTextW(dialog, kBitmapPathEdit, path, kStampPathChars + 1);
    // An unchanged path is neither written nor marked as changed. The preview is painted again in
    // any case, since the file behind the same path may be another one.
    if (dm_TextOf(kStampPath, devmode, settings) != path && dm_WriteText(kStampPath, devmode, settings, path)) {
        static const WORD kPath[] = {kStampPath};
        AddChangedIds(context, kPath, 1);
    }
    InvalidateRect(GetDlgItem(dialog, kBitmapPreview), nullptr, TRUE);
}

}  // namespace

// The system calls a dialog procedure without saying which dialog it serves, so each dialog needs
// its own function to supply the id.
INT_PTR NewTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return stamp_dialog_proc(window, message, wparam, lparam, kNewTextStampDialog);
}

INT_PTR EditTextStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return stamp_dialog_proc(window, message, wparam, lparam, kEditTextStampDialog);
}

INT_PTR NewBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return stamp_dialog_proc(window, message, wparam, lparam, kNewBitmapStampDialog);
}

INT_PTR EditBitmapStampProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return stamp_dialog_proc(window, message, wparam, lparam, kEditBitmapStampDialog);
}

// Puts spaces before the caption the control has now, so a second call adds them again: with a
// count of 2, "A" becomes "  A" and then "    A". It is therefore called once, when the dialog
// starts. A caption longer than 255 characters is cut.
int PushCaptionAside(HWND dialog, int ctrl_id, int count)
{
    HWND control = GetDlgItem(dialog, ctrl_id);
    if (control == nullptr || count < 0)
        return 0;
    WCHAR caption[256] = {};
    GetWindowTextW(control, caption, 256);
    std::u16string pushed(static_cast<std::size_t>(count), u' ');
    pushed += caption;
    return SetWindowTextW(control, pushed.c_str()) ? 1 : 0;
}

// Tests the length twice, in characters and in bytes of the system's code page, and both must be
// within kStampPathChars. With the limit of 260, a path of 150 characters that take two bytes each
// passes the first test but makes 300 bytes and is refused.
bool IsAcceptableBitmapPath(const WCHAR* path)
{
    if (path == nullptr)
        return false;
    const int chars = lstrlenW(path);
    if (chars == 0 || chars > kStampPathChars)
        return false;
    for (int i = 0; i < chars; ++i)
        if (path[i] < 0x20)
            return false;
    // The length is given instead of -1, so the terminator is not counted in the bytes.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, path, chars, nullptr, 0, nullptr, nullptr);
    return bytes > 0 && bytes <= kStampPathChars;
}

LONG_PTR StampDialogPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    // Leaving, applying and cancelling each end the use of the fonts. The answer stays 0, so the
    // page never holds up the notification.
    if (IsNotification(message, lparam, PSN_KILLACTIVE) || IsNotification(message, lparam, PSN_APPLY) ||
        IsNotification(message, lparam, PSN_RESET))
        FreeStyleFonts(GetPageSheetState(MsgCtxGetWindow(context)));
    return 0;
}

LONG_PTR StampTextEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    // The default handling comes first, so the text read from the settings below is the one after
    // this message.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (context == nullptr || message != WM_COMMAND || HIWORD(wparam) != EN_KILLFOCUS ||
        MsgCtxGetTab(context) != kNewTextStampDialog)
        return answer;
    HWND dialog = MsgCtxGetWindow(context);
    // On the way to the defaults button the name is left alone. StampDefaultsHandler keeps the
    // current name, so a name made from the text being given up would otherwise stay.
    HWND to = GetFocus();
    if (to != nullptr && to == GetDlgItem(dialog, kTextDefaultsButton))
        return answer;
    SheetState* state = GetPageSheetState(dialog);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || state->stamp_opened_name == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return answer;
    // The user has typed no name of his own: the name follows the text.
    if (dm_TextOf(kStampName, devmode, settings) != state->stamp_opened_name)
        return answer;
    // Nothing changes when the text gives no name, for instance when it has no usable characters.
    const std::u16string name = StampNameFromText(dm_TextOf(kStampText, devmode, settings));
    if (!name.empty() && dm_WriteText(kStampName, devmode, settings, name.c_str())) {
        // Later texts go on naming the stamp.
        std::free(state->stamp_opened_name);
        // The new name also becomes the one to compare with. If the name was A and the text gives
        // B, both are B now, and the next text may rename the stamp again. If the allocation
        // fails, the pointer is null and later texts leave the name alone.
        state->stamp_opened_name = static_cast<WCHAR*>(std::calloc(name.size() + 1, sizeof(WCHAR)));
        if (state->stamp_opened_name != nullptr)
            std::memcpy(state->stamp_opened_name, name.c_str(), name.size() * sizeof(WCHAR));
        static const WORD kName[] = {kStampName};
        AddChangedIds(context, kName, 1);
        MsgCtxSetRefreshFlag(context, 1);
    }
    return answer;
}

LONG_PTR StampFontListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // The refresh value of 1 shows that the default handling took a new choice. Only then are the
    // fields that depend on the face written again.
    if (context != nullptr && message == WM_COMMAND && MsgCtxGetRefresh(context) == 1)
        resolve_font(context);
    return answer;
}

LONG_PTR StampColourListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (context == nullptr || message != WM_COMMAND || MsgCtxGetRefresh(context) != 1 ||
        !MsgCtxGetSettings(context, &devmode, &settings))
        return answer;
    // The default handling has already stored the choice, so the colour is worked out from the new
    // entry. The custom entry takes its colour from a setting of its own, the others from the
    // table of samples.
    const LONG choice = dm_NumberOf(kStampChoice, devmode, settings);
    DWORD colour = 0;
    if (choice == kCustomColourChoice)
        colour = static_cast<DWORD>(dm_NumberOf(FUNC_STAMP_CUSTOM_COLOR, devmode, settings));
    else if (!GetColorSampleRGB(static_cast<int>(choice), &colour, -1))
        return answer;
    // An entry without a sample has returned above and leaves the old colour in place. No refresh
    // is asked for here, because the check above requires that one is already pending.
    if (dm_WriteNumber(kStampColour, devmode, settings, static_cast<LONG>(colour))) {
        static const WORD kColour[] = {kStampColour};
        AddChangedIds(context, kColour, 1);
    }
    return answer;
}

LONG_PTR CustomColourHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    // Only a click is handled here; it does not reach the default handler.
    if (context == nullptr || message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND dialog = MsgCtxGetWindow(context);
    const CtrlInfo* ctrls = nullptr;
    int count = 0;
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!GetTabCtrls(dialog, MsgCtxGetTab(context), &ctrls, &count) || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    // A value the dialog refuses stops the colour dialog.
    if (BroadcastToCtrls(context, UIM_VALIDATE, 0, 0, ctrls, count, 0) != 0)
        return 0;
    // The system dialog needs room for its custom colours. The first place shows the current one
    // and the rest are white. The array is local, so only the colour chosen with OK outlives the
    // call.
    COLORREF custom[kStampCustomColours];
    for (COLORREF& c : custom)
        c = 0xFFFFFF;
    custom[0] = static_cast<COLORREF>(dm_NumberOf(FUNC_STAMP_CUSTOM_COLOR, devmode, settings));
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = custom[0];
    choose.lpCustColors = custom;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancel leaves both colour settings and the refresh flag as they were.
    if (!ChooseColorW(&choose))
        return 0;
    // The colour in use is written only after the custom colour was stored, and the ids are marked
    // only when both succeeded.
    if (dm_WriteNumber(FUNC_STAMP_CUSTOM_COLOR, devmode, settings, static_cast<LONG>(choose.rgbResult)) &&
        dm_WriteNumber(kStampColour, devmode, settings, static_cast<LONG>(choose.rgbResult))) {
        static const WORD kColours[] = {kStampColour, FUNC_STAMP_CUSTOM_COLOR};
        AddChangedIds(context, kColours, 2);
        MsgCtxSetRefreshFlag(context, 1);
    }
    return 0;
}

LONG_PTR StampDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    if (context == nullptr || message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND dialog = MsgCtxGetWindow(context);
    const int tab = MsgCtxGetTab(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    // The name and path are saved first, because loading the built-in stamp overwrites them in the
    // settings.
    const std::u16string name = dm_TextOf(kStampName, devmode, settings);
    const std::u16string path = dm_TextOf(kStampPath, devmode, settings);
    // A new text stamp, or one without a name, is loaded without a name, as when the dialog for a
    // new stamp starts. Otherwise the name is passed on.
    const bool unnamed = tab == kNewTextStampDialog || name.empty();
    if (LoadStampIntoSettings(unnamed ? nullptr : name.c_str(), dialog, STAMP_LOAD_BUILT_IN, MsgCtxGetModel(context),
                              devmode, settings) != 0)
        return 0;
    // The defaults concern the stamp's look, so the user's name comes back, and for a bitmap its
    // path as well. The text loaded with the built-in stamp is removed from a bitmap stamp again.
    dm_WriteText(kStampName, devmode, settings, name.c_str());
    if (is_bitmap_dialog(tab)) {
        dm_WriteText(kStampText, devmode, settings, u"");
        dm_WriteText(kStampPath, devmode, settings, path.c_str());
    }
    MarkStampItemsChanged(context);
    MsgCtxSetRefreshFlag(context, 1);
    return 0;
}

LONG_PTR StampOkHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                        void* descriptor)
{
    // Only the check made for the OK button stores the stamp. Other checks and messages take the
    // default way.
    if (context == nullptr || message != UIM_VALIDATE || MsgCtxGetAction(context) != BUTTON_OK)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND dialog = MsgCtxGetWindow(context);
    const int tab = MsgCtxGetTab(context);
    const bool bitmap = is_bitmap_dialog(tab);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 1;
    const std::u16string name = dm_TextOf(kStampName, devmode, settings);
    // The check's answer decides: a value other than 0 refuses it and keeps the dialog open.
    constexpr LONG_PTR kStays = 1, kCloses = 0;
    // The path is checked before the store is searched, so the user is not asked about replacing a
    // stamp that has no bitmap yet.
    if (bitmap && only_blanks(dm_TextOf(kStampPath, devmode, settings))) {
        show_named(dialog, kNoBitmapFile, name, MB_OK | MB_ICONWARNING);
        focus(dialog, kBitmapPathEdit);
        return kStays;
    }
    StampStore store(dialog);
    // The lookup is told the kind of stamp, 1 for a bitmap and 2 for a text, and its answer for a
    // taken name depends on it.
    const int found = stamp_FindStamp(store.printer(), name.c_str(), store.model(), bitmap ? 1 : 2, store.seed_base());
    switch (found) {
    // The name is free, so the stamp is stored without a question.
    case STAMP_DONE:
        return store_stamp(context, dialog) ? kCloses : kStays;
    case STAMP_NAME_TAKEN:
    case STAMP_TAKEN_WITH_TEXT:
    case STAMP_TAKEN_EMPTY:
    case STAMP_BUILT_IN_NAME:
        // The stamp being edited keeps its name: it is stored again without a question.
        if ((tab == kEditTextStampDialog || tab == kEditBitmapStampDialog) && name == opened_name(dialog))
            return store_stamp(context, dialog) ? kCloses : kStays;
        // Only this answer can be settled by replacing the stamp. For the other taken names the
        // user is just told, and must choose another name.
        if (found == STAMP_NAME_TAKEN) {
            if (show_named(dialog, kReplaceQuestion, name, MB_OKCANCEL | MB_ICONWARNING) == IDOK)
                return store_stamp(context, dialog) ? kCloses : kStays;
        } else {
            show_named(dialog, found == STAMP_TAKEN_EMPTY ? kNameOfBitmapStamp : kNameOfTextStamp, name,
                       MB_OK | MB_ICONWARNING);
        }
        // Reached after Cancel as well as after a warning: the name is the thing to change, so its
        // edit gets the focus.
        focus(dialog, name_edit_of(tab));
        return kStays;
    case STAMP_NO_ROOM:
        ShowResourceMessage(dialog, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kStoreFull, nullptr);
        focus(dialog, name_edit_of(tab));
        return kStays;
    default:
        // A store that cannot be read is told, and the stamp is not taken as stored.
        if (IsStampStoreError(found)) {
            ShowStampStoreError(dialog);
            return kStays;
        }
        return kCloses;
    }
}

LONG_PTR BitmapPathEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                               void*)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND dialog = MsgCtxGetWindow(context);
    HWND edit = GetDlgItem(dialog, kBitmapPathEdit);
    void* devmode = nullptr;
    void* settings = nullptr;
    // Showing the page copies the setting to the edit; the messages further down copy the edit to
    // the setting. The kind's default handler is not called for either.
    if (IsShowMessage(message, lparam)) {
        if (MsgCtxGetSettings(context, &devmode, &settings)) {
            // The limit holds for what the user types, not for text set by the program.
            SendMessageW(edit, EM_LIMITTEXT, kStampPathChars, 0);
            const std::u16string path = dm_TextOf(kStampPath, devmode, settings);
            WCHAR shown[kPathBufferChars] = {};
            GetWindowTextW(edit, shown, kPathBufferChars);
            // The text is set only when it differs, because setting it would move the caret and
            // send change notifications for nothing.
            if (path != shown)
                SetWindowTextW(edit, path.c_str());
        }
        return 0;
    }
    // The text is taken on losing the focus, and also on a check or on leaving the page, since
    // either may come while the edit still has the focus.
    const bool lost_focus = message == WM_COMMAND && HIWORD(wparam) == EN_KILLFOCUS;
    if (lost_focus || message == UIM_VALIDATE || IsNotification(message, lparam, PSN_KILLACTIVE))
        take_path_text(context, dialog);
    return 0;
}

LONG_PTR BrowseBitmapHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                             void* descriptor)
{
    if (context == nullptr || message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    HWND dialog = MsgCtxGetWindow(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings)) {
        MessageBoxW(dialog, u"Error", u"Message", MB_OK);
        InvalidateRect(GetDlgItem(dialog, kBitmapPreview), nullptr, TRUE);
        return 0;
    }
    // The filter list must end with two zeros: the one written last and the one the literal adds.
    static const WCHAR kFilter[] = u"Bitmap File (*.Bmp)\0*.bmp\0";
    WCHAR path[kPathBufferChars] = {};
    // A refused path brings the file dialog up again. The loop ends when the user cancels or picks
    // a path that is accepted.
    for (;;) {
        OPENFILENAMEW open{};
        open.lStructSize = sizeof open;
        open.hwndOwner = dialog;
        open.lpstrFilter = kFilter;
        open.nFilterIndex = 1;
        open.lpstrFile = path;
        // The buffer is larger than the limit, so a path of 261 characters still arrives and is
        // refused with the message below, rather than failing inside the file dialog.
        open.nMaxFile = kPathBufferChars;
        open.lpstrInitialDir = u"C:";
        open.lpstrDefExt = u"bmp";
        open.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN | OFN_NONETWORKBUTTON;
        // The buffer is also the dialog's starting file name, so it is emptied on each pass;
        // otherwise a refused path would be offered again.
        path[0] = 0;
        if (!GetOpenFileNameW(&open))
            break;
        if (!IsAcceptableBitmapPath(path)) {
            ShowResourceMessage(dialog, kBitmapCaption, nullptr, MB_OK | MB_ICONWARNING, kBitmapPathRefused, nullptr);
            continue;
        }
        // The edit is changed only after the setting was written, so the two do not drift apart.
        if (dm_WriteText(kStampPath, devmode, settings, path)) {
            SetDlgItemTextW(dialog, kBitmapPathEdit, path);
            static const WORD kPath[] = {kStampPath};
            AddChangedIds(context, kPath, 1);
            MsgCtxSetRefreshFlag(context, 1);
        }
        break;
    }
    // The preview is painted again after Cancel too, as the file dialog may have been used to
    // change the file.
    InvalidateRect(GetDlgItem(dialog, kBitmapPreview), nullptr, TRUE);
    return 0;
}

LONG_PTR StampPositionHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                              void* descriptor)
{
    // The default handling of the position control comes first; the labels then follow the
    // control's state.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (context == nullptr || ctrl == nullptr || !IsShowMessage(message, lparam) || !MsgCtxIsEditable(context))
        return answer;
    HWND dialog = MsgCtxGetWindow(context);
    SHORT state = 0;
    // The state is worked out once for the control and given to all labels of the group. If that
    // fails, the labels stay as they are.
    if (!UpdateCtrlState(dialog, ctrl, &state))
        return answer;
    for (int id : kPositionLabels)
        SetCtrlState(GetDlgItem(dialog, id), state);
    return answer;
}
