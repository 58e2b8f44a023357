// The three columns of the tray lists' entries.
#include "driver_ui/sheet/tooltips/tray_list.h"

#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/tray_links.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/tray_texts.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"

namespace {

// The columns' left edges in dialog units, and the end of the last when the list is not found.
constexpr RECT kColumnEdges = {78, 1, 135, 1};
constexpr int kNoListWidth = 9999;
constexpr int kIconRoom = 14;  // pixels at 96 dpi before the second column's text
constexpr int kAxisX = 88;     // LOGPIXELSX
// The first linked setting's values that change column 2.
constexpr LONG kWithoutFeed = 273;
constexpr LONG kDecorated = 275;
constexpr LONG kFeedIconValue = 1;
constexpr int kFeedIconOne = 1011;
constexpr int kFeedIconOther = 1012;
// Sources without linked settings and the settings of their notes.
constexpr LONG kAutoSource = 7;
constexpr LONG kManualSource = 4;
constexpr LONG kManualSourceToo = 260;
constexpr int kNoAutoNoteCtrl = 1210;
constexpr int kAutoNoteIfNotCtrl = 1016;
constexpr LONG kAutoNoteHidden = 48;

// Combo boxes and list boxes take different messages but both report failure as a negative number,
// so one sign test serves both. An entry with an empty text still sets ok.
std::u16string entry_text(HWND list, int mode, UINT index, bool* ok)
{
    const UINT get_length = mode == COMBO_BOX ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT get_text = mode == COMBO_BOX ? CB_GETLBTEXT : LB_GETTEXT;
    const LRESULT length = SendMessageW(list, get_length, index, 0);
    *ok = length >= 0;
    if (!*ok)
        return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    *ok = SendMessageW(list, get_text, index, reinterpret_cast<LPARAM>(text.data())) >= 0;
    // The reported length may exceed the real one, and the buffer has one more place for the
    // terminator; cutting at the first null removes both surpluses.
    text.resize(std::char_traits<WCHAR>::length(text.c_str()));
    return text;
}

// Column 3: the user's name of the media the setting names, else its current option text
// without its decoration.
void draw_media(MsgContext* context, HDC dc, WORD func_id, int y, int third_edge, int width)
{
    int has_name = 0;
    WCHAR name[kTrayTextChars] = {};
    WCHAR shown[kTrayTextChars] = {};
    const WCHAR* option = nullptr;
    // A result of 1 is not enough: the call also succeeds with has_name 0 when the media is no
    // user type or its name is empty, and then the option text is used. A user's name keeps its
    // parentheses (strip 0), while an option text loses its last pair.
    if (GetUserMediaTypeName(context, func_id, &has_name, name) && has_name)
        CopyOptionName(nullptr, name, 0, shown);
    else if (CtxGetCurOption(context, func_id, &option))
        CopyOptionName(nullptr, option, 1, shown);
    else
        return;
    DrawTextFitted(dc, GetResourceInstance(), third_edge, y, width, shown);
}

}  // namespace

LONG_PTR TrayListDrawCallback(MsgContext* context, const DRAWITEMSTRUCT* item, const CtrlInfo* ctrl,
                              const ListDesc* desc, int mode)
{
    if (item == nullptr)
        return FALSE;
    return DrawListItem(context, ctrl, desc, item, mode, DrawTrayEntry, nullptr, item->itemData);
}

// Draws column 1 before looking the option up, so an entry whose text matches no option still
// shows its name. The option's value then decides the rest: linked settings fill columns 2 and 3,
// otherwise DrawTrayNote may fill column 3.
void DrawTrayEntry(MsgContext* context, const CtrlInfo* ctrl, const DRAWITEMSTRUCT* item, int mode, int x, int y)
{
    if (context == nullptr || ctrl == nullptr || item == nullptr)
        return;
    HWND page = MsgCtxGetWindow(context);
    HWND list = GetDlgItem(page, ctrl->ctrl_id);
    bool ok = false;
    const std::u16string text = entry_text(list, mode, item->itemID, &ok);
    if (!ok)
        return;
    RECT edges = kColumnEdges;
    // left and right carry the two column edges because MapDialogRect scales both horizontally
    // with the dialog's font; top and bottom are not used afterwards.
    MapDialogRect(page, &edges);
    RECT client{};
    const int width = list != nullptr && GetClientRect(list, &client) ? client.right : kNoListWidth;
    HDC dc = item->hDC;
    WCHAR name[kTrayTextChars] = {};
    CopyOptionName(nullptr, text.c_str(), 0, name);
    DrawTextFitted(dc, GetResourceInstance(), x, y, edges.left, name);
    const OptionList* options = GetCtrlCurOptionList(page, ctrl);
    // The option is found by the entry's full text, not by its index or by the shortened copy in
    // name.
    const LONG index = OptionList_FindName(options, text.c_str());
    const OptionItem* option = index >= 0 ? OptionList_GetItem(options, index) : nullptr;
    if (option == nullptr)
        return;
    const LONG value = static_cast<LONG>(option->value);
    WORD linked[5] = {};
    // The range test must come before the cast: 65540 would otherwise become 4 and be taken for
    // another source.
    if (value >= 0 && value <= 0xFFFF && rule_GetLinkedItems(static_cast<WORD>(value), linked))
        DrawLinkedSettings(context, linked, item, y, edges.left, edges.right, width);
    else
        DrawTrayNote(context, ctrl, value, item, y, edges.right, width);
}

// Expects the paper setting in linked[0], the feed in linked[1] and the media in linked[2]. Only
// an unreadable paper setting ends it with 0, before anything is drawn; a feed that cannot be read
// just leaves out the icon, and the result is still 1.
int DrawLinkedSettings(MsgContext* context, const WORD linked[3], const DRAWITEMSTRUCT* item, int y, int second_edge,
                       int third_edge, int width)
{
    if (context == nullptr || linked == nullptr || item == nullptr)
        return 0;
    LONG first = 0;
    if (!dm_ReadNumber(linked[0], MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &first))
        return 0;
    HDC dc = item->hDC;
    const bool with_feed = first != kWithoutFeed;
    if (with_feed) {
        LONG feed = 0;
        if (dm_ReadNumber(linked[1], MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &feed)) {
            const int icon_id = feed == kFeedIconValue ? kFeedIconOne : kFeedIconOther;
            if (HICON icon = LoadIconW(GetResourceInstance(), MAKEINTRESOURCEW(icon_id))) {
                DrawIconForLayout(dc, second_edge, item->rcItem.top, icon);
                DestroyIcon(icon);
            }
        }
    }
    const WCHAR* paper = nullptr;
    const WCHAR* feed_text = nullptr;
    WCHAR column2[kTrayTextChars] = {};
    if (CtxGetCurOption(context, linked[0], &paper)) {
        // For 275 the name is reduced to the part in parentheses, so "Name (Part)" with the feed
        // text "Feed" gives "Part Feed". For 273, or when the feed has no option text, the paper
        // name stands alone.
        if (!with_feed)
            CopyOptionName(nullptr, paper, 0, column2);
        else if (CtxGetCurOption(context, linked[1], &feed_text))
            ComposeOptionText(nullptr, paper, feed_text, first == kDecorated ? 1 : 0, column2);
        else
            CopyOptionName(nullptr, paper, 0, column2);
        // The text is moved past the icon's room even when no icon was drawn, which keeps column 2
        // aligned from entry to entry.
        DrawTextFitted(dc, GetResourceInstance(), second_edge + ScaleToDevicePixels(dc, kIconRoom, kAxisX), y,
                       third_edge, column2);
    }
    draw_media(context, dc, linked[2], y, third_edge, width);
    return 1;
}

// Picks the one setting whose media belongs in column 3 and leaves the drawing to draw_media. The
// result 1 means a setting was picked, even if draw_media found no text for it.
int DrawTrayNote(MsgContext* context, const CtrlInfo* ctrl, LONG option, const DRAWITEMSTRUCT* item, int y,
                 int third_edge, int width)
{
    if (context == nullptr || ctrl == nullptr || item == nullptr || MsgCtxGetModel(context) == nullptr ||
        !ddd_IsModelClass34(&MsgCtxGetModel(context)->primary))
        return 0;
    WORD note = 0;
    if (option == kAutoSource) {
        LONG auto_media = 0;
        const bool readable = dm_ReadNumber(FUNC_AUTO_MEDIA_TYPE, MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), &auto_media);
        // Control 1210 gets no note for the automatic source. Control 1016 gets one only when the
        // setting was read and is not 48, so 48 gives none and 5 gives one. Other controls get it
        // whatever the read returned.
        if (ctrl->ctrl_id != kNoAutoNoteCtrl && (ctrl->ctrl_id != kAutoNoteIfNotCtrl || (readable && auto_media != kAutoNoteHidden)))
            note = FUNC_AUTO_MEDIA_TYPE;
    } else if (option == kManualSource || option == kManualSourceToo) {
        note = FUNC_SOURCE_MEDIA_TYPE;
    }
    if (note == 0)
        return 0;
    draw_media(context, item->hDC, note, y, third_edge, width);
    return 1;
}
