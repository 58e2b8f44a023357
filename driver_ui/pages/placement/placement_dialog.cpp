// The item placement dialog: its lock, the summary of the six items, the position radios and
// the shared font, and its control table.
#include "driver_ui/pages/placement/placement_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/path_services.h"
#include "driver_ui/pages/shared/font_settings.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_record.h"
#include "platform/gdi/draw/text.h"
#include "platform/ui/ui.h"
#include "platform/win32/wide_string.h"

namespace {

// The setting of the shared font's face. It is compared with the names in its option list and
// tells the font list whether a refresh concerns it.
constexpr WORD kPlacementFace = 358;
constexpr DWORD kDocumentSheet = 0x1;  // kind flag bit 0
// Horizontal dialog units, as LB_SETTABSTOPS expects them. The drawing code converts the same
// numbers to pixels, so the list and the drawn lines share one set of columns.
constexpr int kTabStops[] = {70, 100};
// The labels beside the position radios; they are not rows of the control table, so
// PlacementLockedPositionHandler sets their state along with the radios.
constexpr int kPositionLabels[] = {1609, 1612, 1610, 1611, 1613};
constexpr int kCaptionSpaces = 100;
// The longest summary line in characters; buffers add one for the terminator.
constexpr int kSummaryLineChars = 256;

// The font of 358 written again from its face (or the sheet's first font), the items marked.
void resolve_font(MsgContext* context)
{
    // Starts as null, so the free at the end is harmless when no id array was handed over. The
    // array belongs to this function once the call returns.
    WORD* ids = nullptr;
    int count = 0;
    if (WriteFontSettings(context, &ids, &count, nullptr, nullptr, FONT_GROUP_PLACEMENT)) {
        // The rewritten settings are marked as changed and a refresh is requested, so that the
        // controls linked to them can follow in the same pass.
        AddChangedIds(context, ids, count);
        MsgCtxSetRefreshFlag(context, 1);
    }
    std::free(ids);
}

// Hands back the item and, through `index`, its position in the list, which the summary needs for
// the line's icon.
const OptionItem* current_option(HWND window, const CtrlInfo* ctrl, int link, const OptionList* options, LONG* index)
{
    *index = GetCtrlLinkOption(window, ctrl, link);
    return OptionList_GetItem(options, *index);
}

// The text of the place radio group's link j currently selects, or none.
std::u16string place_text(MsgContext* context, int link)
{
    HWND window = MsgCtxGetWindow(context);
    // The first radio is enough, because all six radio rows share kPlaceLinks. Link j there
    // belongs to link j of the items: item setting 1298 is link 2, and its place is setting 353.
    const CtrlInfo* radio = FindCtrlInfo(window, MsgCtxGetTab(context), kFirstPlacementPosition);
    const OptionList* options = radio != nullptr ? GetCtrlOptionList(window, radio, link) : nullptr;
    LONG index = -1;
    const OptionItem* item = options != nullptr ? current_option(window, radio, link, options, &index) : nullptr;
    return item != nullptr ? OptionNameOfText(item->name) : std::u16string();
}

}  // namespace

// Decides in a fixed order: no sheet state means locked, a sheet that is not a document sheet has
// no lock, and a user who may write the machine's settings gets PLACEMENT_UNLOCKED outside the
// HOST_NOT_PREFERENCES case, whatever the stored lock says. For the rest the stored lock decides.
// Callers here compare with PLACEMENT_LOCKED alone, so the other two answers act alike for them.
int GetPlacementLock(MsgContext* context)
{
    HWND window = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(window);
    if (state == nullptr)
        return PLACEMENT_LOCKED;
    if ((state->kind_flags & kDocumentSheet) == 0)
        return PLACEMENT_NO_LOCK;
    const SheetRecord* record = GetPageData(window);
    // The host is judged by the sheet's own window; the page stands in when the record does not
    // name one.
    HWND sheet = record != nullptr && record->sheet_window != nullptr ? record->sheet_window : window;
    // Rights are tested without writing into the machine's settings.
    if (ClassifyHostWindow(sheet, state->printer_name, state->kind_flags) != HOST_NOT_PREFERENCES &&
        CanWriteMachineKey())
        return PLACEMENT_UNLOCKED;
    void* devmode = nullptr;
    void* settings = nullptr;
    LONG lock = 0;
    // A lock that cannot be read keeps the dialog locked.
    if (!MsgCtxGetSettings(context, &devmode, &settings) ||
        !dm_ReadNumber(FUNC_PLACEMENT_LOCK, devmode, settings, &lock))
        return PLACEMENT_LOCKED;
    // Only the value 1 locks; another stored number counts as no lock.
    return lock == 1 ? PLACEMENT_LOCKED : PLACEMENT_NO_LOCK;
}

// Disables but does not enable again, so it has to run after the control's ordinary state has been
// set; called earlier, its effect would be overwritten by that state.
void ApplyPlacementLock(MsgContext* context, HWND control)
{
    if (control != nullptr && GetPlacementLock(context) == PLACEMENT_LOCKED)
        SetCtrlState(control, STATE_DISABLED);
}

// Answers 1 when the stored face is among the options, compared without regard to case, or when
// the font could be written again. An empty face or a missing list goes straight to the rewrite; 0
// means that the settings are missing or the rewrite failed.
int CheckPlacementFont(MsgContext* context)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const std::u16string face = dm_TextOf(kPlacementFace, devmode, settings);
    const OptionList* list = CtxFindOptionList(context, kPlacementFace);
    // The whole name counts: "Arial" is not "Arial Narrow".
    for (LONG i = 0; list != nullptr && !face.empty() && i < list->count; ++i)
        if (list->items[i].name != nullptr && lstrcmpiW(list->items[i].name, face.c_str()) == 0)
            return 1;
    WORD* ids = nullptr;
    int count = 0;
    const int written = WriteFontSettings(context, &ids, &count, nullptr, nullptr, FONT_GROUP_PLACEMENT);
    // The changed ids are recorded, but unlike resolve_font no refresh is requested here.
    if (written)
        AddChangedIds(context, ids, count);
    std::free(ids);
    return written ? 1 : 0;
}

// Rebuilds the list from the links of its control row, one line per item that is available: name,
// on or off, and the place, separated by tabs. Returns 1 when the list is filled, also with the
// line that says there are no items, and 0 when the list box or an item's current option is
// missing or a line cannot be added.
int FillPlacementSummary(MsgContext* context, const CtrlInfo* ctrl, const ListDesc* desc, int mode)
{
    HWND window = MsgCtxGetWindow(context);
    HWND list = ctrl != nullptr ? GetDlgItem(window, ctrl->ctrl_id) : nullptr;
    if (list == nullptr)
        return 0;
    // Emptied first, since the fill runs again on a list that already has lines.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kTabStops));
    const int current = GetCtrlCurLink(window, ctrl);
    int listed = 0;
    LRESULT current_line = -1;
    for (int j = 0; j < ctrl->link_count; ++j) {
        const OptionList* options = GetCtrlOptionList(window, ctrl, j);
        if (options == nullptr)
            continue;
        // Preset to available, so an item whose availability cannot be determined is still listed.
        SHORT availability = STATE_AVAILABLE;
        if (GetSettingAvailability(window, ctrl->links[j].func_id, &availability, nullptr) &&
            (availability == STATE_DISABLED || availability == STATE_HIDDEN))
            continue;
        LONG option = -1;
        const OptionItem* item = current_option(window, ctrl, j, options, &option);
        if (item == nullptr)
            return 0;
        const bool on = item->value == 1;
        std::u16string line = options->name != nullptr ? options->name : u"";
        line += u'\t';
        line += OptionNameOfText(item->name);
        line += u'\t';
        // An item that is off keeps its second tab but has an empty third column, as its stored
        // place has no effect on the page.
        if (on)
            line += place_text(context, j);
        line.resize(std::min<std::size_t>(line.size(), kSummaryLineChars));
        // The position is taken from the answer and not counted, and a negative answer is the list
        // box's error code.
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (at < 0)
            return 0;
        // The icon is attached to a line by its number, so this can only follow the insertion.
        if (options->kind != 6 && desc != nullptr)
            SetListItemIcon(context, ctrl, desc, mode, j, option, static_cast<int>(at));
        if (j == current)
            current_line = at;
        ++listed;
    }
    // A single explanatory line replaces an empty list; it stands for no item, so nothing is
    // selected.
    if (listed == 0) {
        WCHAR none[kSummaryLineChars + 1] = {};
        LoadStringW(GetResourceInstance(), kNoPlacementItems, none, kSummaryLineChars + 1);
        return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none)) >= 0 ? 1 : 0;
    }
    // When the current item was skipped, current_line is still -1, which makes LB_SETCURSEL clear
    // the selection.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(current_line), 0);
    return 1;
}

INT_PTR PlacementDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return RunFrameworkDialog(window, message, wparam, lparam, kPlacementDialog, WINDOW_SUB_DIALOG);
}

// Prepares the page as a whole: the font is checked and the radio captions are changed once at
// WM_INITDIALOG, while the fonts of the bold and italic controls live from PSN_SETACTIVE until the
// page is left, applied or reset.
LONG_PTR PlacementPageHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    HWND window = MsgCtxGetWindow(context);
    if (message == WM_INITDIALOG) {
        // The answer is not used; the dialog opens even when the face could not be settled.
        CheckPlacementFont(context);
        // Only the buttons of the places show; their captions stay for accessibility.
        for (int i = 0; i < kPlacementPositions; ++i)
            if (HWND radio = GetDlgItem(window, kFirstPlacementPosition + i)) {
                WCHAR caption[128] = {};
                GetWindowTextW(radio, caption, 128);
                // A hundred spaces in front push the words beyond the visible part of the radio,
                // while a screen reader can still read the caption.
                std::u16string pushed(kCaptionSpaces, u' ');
                pushed += caption;
                SetWindowTextW(radio, pushed.c_str());
            }
    } else if (IsNotification(message, lparam, PSN_SETACTIVE)) {
        SetStyleFonts(window, kPlacementBold, kPlacementItalic);
    } else if (IsNotification(message, lparam, PSN_KILLACTIVE) || IsNotification(message, lparam, PSN_APPLY) ||
               IsNotification(message, lparam, PSN_RESET)) {
        // Leaving the active page with OK sends PSN_KILLACTIVE and then PSN_APPLY, so this call
        // can come twice without a PSN_SETACTIVE between.
        FreeStyleFonts(GetPageSheetState(window));
    }
    return 0;
}

LONG_PTR PlacementLockedHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                                void* descriptor)
{
    // The default handling comes first because it sets the control's ordinary state; the lock is
    // then laid over it on the messages that show the control.
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    if (ctrl != nullptr && IsShowMessage(message, lparam))
        ApplyPlacementLock(context, GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id));
    return answer;
}

// A summary line in its three columns, at the stops the list was told (an owner-drawn list
// leaves its tabs to its owner).
void draw_summary_line(MsgContext* context, const CtrlInfo*, const DRAWITEMSTRUCT* item, int, int x, int y)
{
    // A negative length is the answer for an invalid line, such as the item number -1 that an
    // empty owner-drawn list uses for its focus; there is nothing to draw then.
    const LRESULT length = SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
    if (length <= 0)
        return;
    // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, hence one character
    // more.
    std::u16string line(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(line.data()));
    // The reported length may exceed the real one, so the string is cut at its terminator;
    // otherwise null characters would be drawn too.
    line.resize(std::char_traits<char16_t>::length(line.c_str()));
    INT stops[std::size(kTabStops)] = {};
    for (std::size_t i = 0; i < std::size(kTabStops); ++i) {
        // MapDialogRect scales horizontal units by a quarter of the dialog font's average width:
        // with a width of 6 pixels the stops 70 and 100 become 105 and 150.
        RECT stop{kTabStops[i], 0, 0, 0};
        MapDialogRect(MsgCtxGetWindow(context), &stop);
        stops[i] = stop.left;
    }
    // The stops count from the item's left edge and not from x, so the columns stay in line even
    // where the text starts further right.
    TabbedTextOutW(item->hDC, x, y, line.c_str(), static_cast<int>(line.size()), static_cast<int>(std::size(stops)),
                   stops, item->rcItem.left);
}

LONG_PTR PlacementLockedListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                    const CtrlInfo* ctrl, void* descriptor)
{
    // Drawing goes to DrawListItem directly, because the default handling has no way to receive
    // draw_summary_line.
    if (message == WM_DRAWITEM && lparam != 0)
        return DrawListItem(context, ctrl, static_cast<const ListDesc*>(descriptor),
                            reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), LIST_BOX, draw_summary_line, nullptr,
                            reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->itemData);
    // The list stays usable for choosing an item, but a locked dialog changes nothing by it.
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_DBLCLK && GetPlacementLock(context) == PLACEMENT_LOCKED)
        return 0;
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LONG_PTR PlacementLockedCheckHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                     const CtrlInfo* ctrl, void* descriptor)
{
    // The check box must first take over the item chosen in the summary; otherwise the default
    // handling would show the state of the item selected before.
    if (ctrl != nullptr && IsShowMessage(message, lparam))
        SelectLinkByCtrl(MsgCtxGetWindow(context), context, ctrl, MsgCtxGetTab(context), kPlacementSummary);
    return PlacementLockedHandler(context, message, wparam, lparam, ctrl, descriptor);
}

// Works in three steps on a show message: the radio takes over the summary's current item, the
// default handling shows that item's place, and then the labels and the radio get their state with
// the lock on top. Other messages get the default handling alone.
LONG_PTR PlacementLockedPositionHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                        const CtrlInfo* ctrl, void* descriptor)
{
    HWND window = MsgCtxGetWindow(context);
    const bool shown = ctrl != nullptr && IsShowMessage(message, lparam);
    if (shown) {
        // The radios follow the item chosen in the summary.
        const CtrlInfo* summary = FindCtrlInfo(window, MsgCtxGetTab(context), kPlacementSummary);
        // The position of the summary's setting among its links serves directly as the radio's
        // link number: setting 1299 is at position 3, which selects place setting 354. If it is
        // not found, the radio keeps its link.
        int position = -1;
        if (summary != nullptr && CtrlInfoFindLink(summary, GetCtrlCurFuncId(window, summary), &position))
            SetCtrlCurLink(window, ctrl, position);
    }
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // On a page that cannot be edited the states are left as the default handling set them.
    if (!shown || !MsgCtxIsEditable(context))
        return answer;
    SHORT state = 0;
    // The labels follow the radio's own state and are then locked one by one. The order matters,
    // since SetCtrlState after the lock could enable a label again.
    if (UpdateCtrlState(window, ctrl, &state))
        for (int id : kPositionLabels) {
            SetCtrlState(GetDlgItem(window, id), state);
            ApplyPlacementLock(context, GetDlgItem(window, id));
        }
    ApplyPlacementLock(context, GetDlgItem(window, ctrl->ctrl_id));
    return answer;
}

LONG_PTR PlacementLockedFontHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                    const CtrlInfo* ctrl, void* descriptor)
{
    // A refresh that did not change the face is dropped here, so the font list is not rebuilt for
    // changes elsewhere.
    if (message == UIM_REFRESH && !MsgCtxIsChanged(context, kPlacementFace))
        return 0;
    const LONG_PTR answer = CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
    // Runs after the default handling, which takes over the user's choice and sets the refresh
    // flag when something changed; the remaining font settings are then derived from the new face.
    if (message == WM_COMMAND && MsgCtxGetRefresh(context) == 1)
        resolve_font(context);
    if (ctrl != nullptr && IsShowMessage(message, lparam))
        ApplyPlacementLock(context, GetDlgItem(MsgCtxGetWindow(context), ctrl->ctrl_id));
    return answer;
}

LONG_PTR PlacementLockedDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                        const CtrlInfo* ctrl, void* descriptor)
{
    const LONG_PTR answer = PlacementLockedHandler(context, message, wparam, lparam, ctrl, descriptor);
    // The defaults have been restored by the call above, so the font is written again from the
    // face that is now stored.
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED)
        resolve_font(context);
    return answer;
}

// ---- The table -----------------------------------------------------------------------------------

namespace {

constexpr WORD kBothPasses = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
// The order is shared with kPlaceLinks: equal positions belong to the same item. An item inserted
// here needs its place at the same position there, and the link counts of 6 in the control table
// have to grow with them.
const CtrlLink kItemLinks[] = {{1296, kBothPasses}, {1297, kBothPasses}, {1298, kBothPasses},
                               {1299, kBothPasses}, {1300, kBothPasses}, {1301, kBothPasses}};
const CtrlLink kPlaceLinks[] = {{351, kBothPasses}, {352, kBothPasses}, {353, kBothPasses},
                                {354, kBothPasses}, {355, kBothPasses}, {356, kBothPasses}};
const CtrlLink kFontLink[] = {{357, kBothPasses}};
const CtrlLink kFaceLink[] = {{kPlacementFace, kBothPasses}};
const CtrlLink kSizeLink[] = {{359, kBothPasses}};
const CtrlLink kBoldLink[] = {{360, kBothPasses}};
const CtrlLink kItalicLink[] = {{361, kBothPasses}};
const CtrlLink kColourLink[] = {{373, kBothPasses}};

// The callback is stored as an untyped pointer, so the compiler does not notice when
// FillPlacementSummary's parameters change; its caller has to be changed with it.
ListDesc kSummaryList = {LIST_MODE_SUMMARY,         LIST_ENTRY_LABEL | LIST_ENTRY_VALUE, 0, LIST_FILL_CALLBACK, nullptr,
                         reinterpret_cast<void*>(&FillPlacementSummary), nullptr};
// Shared by the colour, face and size lists; a change here affects all three.
ListDesc kOptionList = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
const int kPlaceButtons[] = {1603, 1604, 1605, 1606, 1607, 1608};
// The count has to match the entries of kPlaceButtons, and these the PLACE_ROW lines in the table.
RadioDesc kPlaces = {6, kPlaceButtons};
ButtonAction kRestoreDefaults = {BUTTON_DEFAULTS, nullptr};

// The six radios differ only in their control id; the common links and group descriptor let them
// act as one choice.
#define PLACE_ROW(id)                                                                                              \
    {id, 6, kPlaceLinks, CTRL_KIND_RADIO, PlacementLockedPositionHandler, &kPlaces, kNoControl, kNoControl, nullptr}

// The first row has no control and carries the handler of the page itself. The restore button has
// no links, because it acts on the settings through its button action and not on one of its own.
const CtrlInfo kPlacementCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, PlacementPageHandler, nullptr, kNoControl, kNoControl, nullptr},
    {1579, 1, kFontLink, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {kPlacementSummary, 6, kItemLinks, CTRL_KIND_ICON_LIST, PlacementLockedListHandler, &kSummaryList, kNoControl,
     kNoControl, nullptr},
    {kPlacementItemCheck, 6, kItemLinks, CTRL_KIND_CHECK, PlacementLockedCheckHandler, nullptr, kNoControl,
     kNoControl, nullptr},
    PLACE_ROW(1603), PLACE_ROW(1604), PLACE_ROW(1605), PLACE_ROW(1606), PLACE_ROW(1607), PLACE_ROW(1608),
    {kPlacementColourList, 1, kColourLink, CTRL_KIND_ICON_COMBO, PlacementLockedHandler, &kOptionList, kNoControl,
     9058, nullptr},
    {kPlacementFontList, 1, kFaceLink, CTRL_KIND_ICON_COMBO, PlacementLockedFontHandler, &kOptionList, kNoControl,
     kNoControl, nullptr},
    {kPlacementSizeList, 1, kSizeLink, CTRL_KIND_ICON_COMBO, PlacementLockedHandler, &kOptionList, kNoControl, 9196,
     nullptr},
    {kPlacementBold, 1, kBoldLink, CTRL_KIND_CHECK, PlacementLockedHandler, nullptr, kNoControl, kNoControl, nullptr},
    {kPlacementItalic, 1, kItalicLink, CTRL_KIND_CHECK, PlacementLockedHandler, nullptr, kNoControl, kNoControl,
     nullptr},
    {kPlacementDefaults, 0, nullptr, CTRL_KIND_PUSH_BUTTON, PlacementLockedDefaultsHandler, &kRestoreDefaults,
     kNoControl, kNoControl, nullptr},
};
#undef PLACE_ROW

// Pairs of a control id and its help id, ended by a pair of zeros. The radios 1603 to 1608 and the
// labels 1609 to 1613 share topic 9240.
const int kPlacementHelp[] = {1396, 9210, 1578, 9210, 1579, 9220, 1581, 9225, 1580, 9225, 1586, 9230, 1587, 9230,
                              1369, 9235, 1603, 9240, 1604, 9240, 1605, 9240, 1606, 9240, 1607, 9240, 1608, 9240,
                              1609, 9240, 1610, 9240, 1611, 9240, 1612, 9240, 1613, 9240, 1582, 9245, 1583, 9245,
                              1584, 9250, 1585, 9255, 1092, 1520, 1091, 1530, 1614, 1190, 1341, 7777, 0,    0};
constexpr DWORD kPlacementHelpId = 9260;

}  // namespace

const CtrlTable kPlacementTable = {kPlacementCtrls, static_cast<DWORD>(std::size(kPlacementCtrls)), kPlacementHelpId,
                                   kPlacementHelp, nullptr, 0};
