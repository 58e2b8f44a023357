// The font substitution editor: its procedure, its list and combo, and its buttons.
#include <cstdlib>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/pages/font_substitution/font_substitution.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui.h"
#include "platform/win32/resource.h"

namespace {

constexpr int kFontSubstitutionTab = 23;
constexpr int kMessageCaption = 265;
constexpr int kTextChars = 128;

// The editor's state hangs on the sheet state, not on the window. It is null until the init slot
// has succeeded and again after the destroy slot, so the handlers that use it test for null first.
FontSubstitutionState* editor_of(HWND dialog)
{
    SheetState* sheet = GetPageSheetState(dialog);
    return sheet != nullptr ? sheet->font_substitution : nullptr;
}

// The text of the combo's entry `index`: the keep-TrueType entry, or the printer font.
std::u16string font_text(const FontSubstitutionState* state, int index)
{
    // Index 0 is no printer font but the choice to keep the face as TrueType. The combo's
    // positions, face_index and this function all share the numbering 0, then 1 to n.
    if (index == 0) {
        WCHAR text[kTextChars] = {};
        LoadStringW(GetResourceInstance(), kKeepTrueTypeString, text, kTextChars);
        return text;
    }
    const WCHAR* name = PrinterFontName(state, index);
    return name != nullptr ? name : u"";
}

// The tab character sends the printer font to the column set by LB_SETTABSTOPS in the init slot.
std::u16string line_of(const FontSubstitutionState* state, int face)
{
    return std::u16string(FaceName(state, face)) + u"\t" + font_text(state, state->face_index[face]);
}

void fill_combo(HWND dialog, const FontSubstitutionState* state)
{
    HWND combo = GetDlgItem(dialog, kPrinterFontCombo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // With three printer fonts this adds four entries, 0 to 3, in index order. Other code takes
    // the combo's position for the index, so the combo must not sort its entries.
    for (int index = 0; index <= PrinterFontCount(state); ++index) {
        const std::u16string text = font_text(state, index);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// The selected line's face, or -1.
int selected_face(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kSubstitutionList);
    const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR)
        return -1;
    // The face number comes from the item data and not from the line number, since a sorted list
    // may place its lines in another order than the faces. A failed query returns LB_ERR, which is
    // also -1.
    return static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

void show_face_in_combo(HWND dialog, const FontSubstitutionState* state)
{
    // Selecting a combo entry by message raises no CBN_SELCHANGE, so showing a face here does not
    // come back as a change made by the user.
    const int face = selected_face(dialog);
    if (face >= 0 && face < FaceCount(state))
        SendDlgItemMessageW(dialog, kPrinterFontCombo, CB_SETCURSEL, state->face_index[face], 0);
}

void fill_list(HWND dialog, const FontSubstitutionState* state)
{
    HWND list = GetDlgItem(dialog, kSubstitutionList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int face = 0; face < FaceCount(state); ++face) {
        const std::u16string line = line_of(state, face);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        // LB_ERR and LB_ERRSPACE are both negative, and a line that was not added has no place for
        // its face number.
        if (at >= 0)
            SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), face);
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no notification either, so the combo is matched to the first line by
    // hand. With an empty list no face is selected and the combo stays as it was.
    show_face_in_combo(dialog, state);
}

// The selected face takes the printer font `index`; its line is written again in place.
void change_index(HWND dialog, FontSubstitutionState* state, int index)
{
    // The state changes first and the list only follows it. When the change is refused, the old
    // line stays, still in step with the table.
    const int face = selected_face(dialog);
    if (face < 0 || !SetFaceFontIndex(state, face, index))
        return;
    HWND list = GetDlgItem(dialog, kSubstitutionList);
    // The line and the scroll position are read before the deletion, which drops the selection and
    // can move the view.
    const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const std::u16string text = line_of(state, face);
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
    // LB_INSERTSTRING puts the line back at its old place even in a sorted list, where
    // LB_ADDSTRING would sort it again. The item data went with the deleted line and has to be set
    // anew.
    SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(line), face);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    // A double-click in the list changes the index without touching the combo, so the combo is
    // moved here. After a choice in the combo itself this only repeats it.
    SendDlgItemMessageW(dialog, kPrinterFontCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The table written as the printer's data through a handle that may change it: 1, or 0.
int write_table(SheetState* sheet, const WCHAR* table)
{
    if (sheet == nullptr || sheet->printer_name == nullptr)
        return 0;
    // OpenPrinterW takes a pointer to changeable text, so it gets a copy of the name.
    std::u16string name = sheet->printer_name;
    // Full access is asked for on a handle of its own, separate from the one the sheet holds. A
    // user without that right fails at the opening, and the OK button then shows its message.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults))
        return 0;
    const int written = WriteFontSubTable(printer, table);
    ClosePrinter(printer);
    return written;
}

LONG_PTR FontSubstitutionDestroy(HWND window, UINT, WPARAM, LPARAM, int, SlotArgs*)
{
    // However the editor ends (OK, Cancel or Esc), its state goes with it.
    FreeFontSubstitutionState(GetPageSheetState(window));
    return 0;
}

}  // namespace

// The framework runs the page and these two slots frame the editor's life: init builds the state
// and fills the controls, destroy frees it. In between, the handlers in the control table work on
// that state, and the printer's data changes only on OK.
INT_PTR FontSubstitutionDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkPage(window, message, wparam, lparam, kFontSubstitutionTab, WINDOW_SUB_DIALOG,
                            {{SLOT_INIT_DIALOG, FontSubstitutionInit}, {SLOT_DESTROY, FontSubstitutionDestroy}});
}

LONG_PTR FontSubstitutionInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    SheetState* sheet = GetPageSheetState(window);
    if (sheet == nullptr) {
        // The result -1 keeps a failed start apart from OK and Cancel, which end the dialog with
        // their control ids.
        EndDialog(window, -1);
        return 0;
    }
    // A state left on the sheet would be lost when the pointer is set anew below, so it is freed
    // first.
    FreeFontSubstitutionState(sheet);
    if (!CreateFontSubstitutionState(sheet->printer, sheet->model, &sheet->font_substitution)) {
        EndDialog(window, -1);
        return 0;
    }
    const FontSubstitutionState* state = sheet->font_substitution;
    // One stop is enough, because each line holds a single tab.
    const int stops[] = {kSubstitutionTabStop};
    SendDlgItemMessageW(window, kSubstitutionList, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    // The combo is filled before the list, because filling the list ends by selecting the first
    // face's entry in the combo, which must exist by then.
    fill_combo(window, state);
    fill_list(window, state);
    return OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR SubstitutionListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM, const CtrlInfo*, void*)
{
    HWND dialog = MsgCtxGetWindow(context);
    FontSubstitutionState* state = editor_of(dialog);
    if (message != WM_COMMAND || state == nullptr)
        return 0;
    switch (HIWORD(wparam)) {
    case LBN_SELCHANGE:
        show_face_in_combo(dialog, state);
        break;
    case LBN_DBLCLK: {
        const int face = selected_face(dialog);
        // The list carries CTRL_FLAG_KEEP_ENABLED and the combo does not, so the double-click
        // itself must ask whether the settings may be edited. With three printer fonts, repeated
        // double-clicks go 0, 1, 2, 3 and back to 0.
        if (MsgCtxIsEditable(context) && face >= 0 && face < FaceCount(state))
            change_index(dialog, state, NextFontIndex(state->face_index[face], PrinterFontCount(state)));
        break;
    }
    default:
        break;
    }
    return 0;
}

LONG_PTR PrinterFontComboHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM, const CtrlInfo*, void*)
{
    HWND dialog = MsgCtxGetWindow(context);
    FontSubstitutionState* state = editor_of(dialog);
    if (message != WM_COMMAND || HIWORD(wparam) != CBN_SELCHANGE || state == nullptr)
        return 0;
    const LRESULT index = SendDlgItemMessageW(dialog, kPrinterFontCombo, CB_GETCURSEL, 0, 0);
    // The position in the combo is the font index itself. The lower bound also turns away CB_ERR,
    // which is -1.
    if (index >= 0 && index <= PrinterFontCount(state))
        change_index(dialog, state, static_cast<int>(index));
    return 0;
}

LONG_PTR SubstitutionOkHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo* ctrl, void*)
{
    HWND dialog = MsgCtxGetWindow(context);
    FontSubstitutionState* state = editor_of(dialog);
    if (message != WM_COMMAND || state == nullptr || ctrl == nullptr)
        return 0;
    // A table that cannot be written is said so; the editor stays open with the user's changes.
    if (!write_table(GetPageSheetState(dialog), state->table)) {
        ShowResourceMessage(dialog, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, kTableNotSavedMessage,
                            nullptr);
        return 0;
    }
    // Closing comes only after a successful write, and the destroy slot then frees the state.
    EndDialog(dialog, ctrl->ctrl_id);
    return 0;
}

// Nothing has to be undone here: the edits live only in the editor's state, which goes with the
// dialog.
LONG_PTR SubstitutionCancelHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo* ctrl, void*)
{
    if (message == WM_COMMAND && ctrl != nullptr)
        EndDialog(MsgCtxGetWindow(context), ctrl->ctrl_id);
    return 0;
}

LONG_PTR SubstitutionDefaultsHandler(MsgContext* context, UINT message, WPARAM, LPARAM, const CtrlInfo* ctrl, void*)
{
    HWND dialog = MsgCtxGetWindow(context);
    FontSubstitutionState* state = editor_of(dialog);
    if (message != WM_COMMAND || state == nullptr || ctrl == nullptr)
        return 0;
    SetFocus(GetDlgItem(dialog, ctrl->ctrl_id));
    // The sheet needs no test of its own, because a state was found and editor_of reads it from
    // this same sheet.
    SheetState* sheet = GetPageSheetState(dialog);
    // The new table is made before the old one is freed, so a failure keeps the user's edits. Like
    // any change in the editor it reaches the printer only with OK, and Cancel still drops it.
    WCHAR* defaults = ddd_BuildStringList(sheet->model);
    if (defaults == nullptr)
        return 0;
    std::free(state->table);
    state->table = defaults;
    // The indexes must be matched before the list is filled, since each line takes its printer
    // font from face_index.
    MatchFontSubstitutions(state);
    fill_list(dialog, state);
    return 0;
}

namespace {

// The control rows hold a pointer to their flags, so the value needs an object with an address.
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
constexpr SHORT kCombo = CTRL_KIND_ICON_COMBO;
constexpr SHORT kButton = CTRL_KIND_PUSH_BUTTON;

// control, links, kind, handler, descriptor, label beside it, its access key, flags
const CtrlInfo kFontSubstitutionCtrls[] = {
    {kSubstitutionList, 0, nullptr, kCombo, SubstitutionListHandler, nullptr, kNoControl, kNoControl, &kKeepEnabled},
    {kPrinterFontCombo, 0, nullptr, kCombo, PrinterFontComboHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kSubstitutionOk, 0, nullptr, kButton, SubstitutionOkHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kSubstitutionCancel, 0, nullptr, kButton, SubstitutionCancelHandler, nullptr, kNoControl, kNoControl,
     &kKeepEnabled},
    {kSubstitutionDefaults, 0, nullptr, kButton, SubstitutionDefaultsHandler, nullptr, kNoControl, kNoControl,
     nullptr},
};
// Pairs of control id and help id, closed by a pair of zeros.
const int kFontSubstitutionHelp[] = {1267, 4100, 1223, 4100, 1318, 4105, 1319, 4108, 1303, 4110,
                                     1268, 4110, 1307, 4120, 1308, 4130, 1309, 1190, 0,    0};
constexpr DWORD kFontSubstitutionHelpId = 4150;

}  // namespace

// The header declares this table extern, so it stands outside the unnamed namespace. The row count
// is computed, so a new row needs no change here.
const CtrlTable kFontSubstitutionTable = {
    kFontSubstitutionCtrls,
    static_cast<DWORD>(sizeof kFontSubstitutionCtrls / sizeof kFontSubstitutionCtrls[0]),
    kFontSubstitutionHelpId,
    kFontSubstitutionHelp,
    nullptr,
    0};
