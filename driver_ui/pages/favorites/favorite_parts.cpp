// The helpers the favourites' files share.
#include "driver_ui/pages/favorites/favorite_parts.h"

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace favorites_detail {

// The sheet is looked up from the message's window each time, so nothing is cached between
// messages. A null context gives null.
SheetState* sheet_of(const MsgContext* context)
{
    return context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
}

FavoriteState* favorites_of(const MsgContext* context)
{
    return GetFavoriteState(sheet_of(context));
}

// The position is asked for only once the settings have been obtained. Callers must use *position
// only when the result is true.
bool read_position(const MsgContext* context, LONG* position)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) &&
           dm_ReadNumber(FUNC_FAVORITE_POSITION, devmode, settings, position);
}

bool write_position(MsgContext* context, LONG position)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) &&
           dm_WriteNumber(FUNC_FAVORITE_POSITION, devmode, settings, position);
}

// The list is given its full size before the read, because the reader fills it through a bare
// pointer and is told only the capacity. Earlier contents are dropped.
bool read_index(const MsgContext* context, const FavoriteState* favorites, std::vector<WORD>* list)
{
    const SheetState* state = sheet_of(context);
    if (state == nullptr || favorites == nullptr || favorites->capacity <= 0)
        return false;
    list->assign(static_cast<std::size_t>(favorites->capacity), 0);
    return fav_ReadUserIndex(state->printer, state->model, list->data(), favorites->capacity) != 0;
}

// The writer is handed a pointer and the capacity, so a shorter list would be read past its end.
// Such a list is refused.
bool write_index(const MsgContext* context, const FavoriteState* favorites, const std::vector<WORD>& list)
{
    const SheetState* state = sheet_of(context);
    if (state == nullptr || favorites == nullptr || favorites->capacity <= 0 ||
        list.size() < static_cast<std::size_t>(favorites->capacity))
        return false;
    return fav_WriteUserIndex(state->printer, state->model, list.data(), favorites->capacity) != 0;
}

void load_term(UINT id, WCHAR* out, int chars)
{
    if (out == nullptr || chars <= 0)
        return;
    // Emptied in advance and again on failure, so that the caller can put the term into a message
    // without checking the load.
    out[0] = 0;
    if (LoadStringW(GetResourceInstance(), id, out, chars) <= 0)
        out[0] = 0;
}

int show_text(HWND owner, UINT style, WCHAR* text, UINT fallback_id)
{
    const int answer = text != nullptr
                           ? ShowResourceMessage(owner, kFavoriteCaption, nullptr, style, TEXT_GIVEN, text)
                           : ShowResourceMessage(owner, kFavoriteCaption, nullptr, style,
                                                 static_cast<int>(fallback_id), nullptr);
    // Ownership of the text ends here, after the box has closed. GlobalFree accepts null, so the
    // fallback path needs no case of its own.
    GlobalFree(text);
    return answer;
}

HICON option_icon(DddContext* model, WORD option, HPALETTE* palette)
{
    // Cleared before any early return, so the caller can test it whatever the outcome.
    if (palette != nullptr)
        *palette = nullptr;
    DddValueRecord* record = nullptr;
    WORD status = 0;
    if (model == nullptr || option == 0 || !ddd_GetOptionItem(model, FUNC_FAVORITE_ICONS, option, &record, &status) ||
        record == nullptr)
        return nullptr;
    HICON icon = nullptr;
    HPALETTE made = nullptr;
    if (record->blob != nullptr && record->blob->bytes != nullptr &&
        !CreateIconFromDib(GetResourceInstance(), record->blob->bytes, record->blob->size, &icon, &made))
        icon = nullptr;
    // The record owns the bytes the icon is made from, so it is released only after the icon
    // exists.
    ddd_FreeValueRecord(record);
    // The palette passes to a caller that asked for it. Otherwise it is deleted here, as nobody
    // else would know of it.
    if (palette != nullptr)
        *palette = made;
    else if (made != nullptr)
        DeleteObject(made);
    return icon;
}

// Icon and palette are made for this one drawing and destroyed straight after it. They must
// outlive DrawListItem, and nothing may keep their handles. Without an icon the text is still
// drawn, with 0 in its place.
LONG_PTR draw_favorite(MsgContext* context, const CtrlInfo* ctrl, const DRAWITEMSTRUCT* item, int kind,
                       const WCHAR* text, WORD icon_option)
{
    HPALETTE palette = nullptr;
    HICON icon = option_icon(MsgCtxGetModel(context), icon_option, &palette);
    const LONG_PTR drawn =
        DrawListItem(context, ctrl, &kFavoriteComboDesc, item, kind, nullptr, text, reinterpret_cast<ULONG_PTR>(icon));
    if (icon != nullptr)
        DestroyIcon(icon);
    if (palette != nullptr)
        DeleteObject(palette);
    return drawn;
}

void cut_to_shown_bytes(WCHAR* text)
{
    int cut = 0;
    // When the text cannot be cut by ANSI bytes, the same limit is applied to characters. A text
    // already within it is left alone.
    if (!TruncateToAnsiBytes(kShownNameBytes, text, &cut) && lstrlenW(text) > kShownNameBytes)
        text[kShownNameBytes] = 0;
}

// The rules' pass over the sheet's new settings: 1 with the adjusted settings' text in *out
// (GlobalFree; null when nothing was adjusted), 0 on a failure.
int validate_settings(MsgContext* context, SheetState* state, void* devmode, void* settings, WCHAR** out)
{
    *out = nullptr;
    DWORD units[2] = {0, 0};
    GetUnitFlags(state, units);
    SettingWarningRequest request{};
    request.resources = GetResourceInstance();
    request.printer = state->printer;
    request.model = state->model;
    request.devmode = devmode;
    request.settings = settings;
    request.validation_mode = 1;
    request.flags = WARN_VALIDATE;
    request.check_margins = TRUE;
    request.message_id = TEXT_GIVEN;  // the pass's changes as lines, in no message
    request.unit_flags = units;
    request.page = MsgCtxGetWindow(context);
    request.printer_name = state->printer_name;
    request.kind_flags = state->kind_flags;
    TextPair* pair = nullptr;
    if (!BuildSettingWarnings(request, &pair))
        return 0;
    if (pair != nullptr) {
        *out = pair->first;
        // The text now belongs to the caller. Taking it out of the pair first keeps FreeTextPair
        // from freeing it as well.
        pair->first = nullptr;
        FreeTextPair(&pair);
    }
    return 1;
}

// Takes decimal digits only: "123" builds up 1, 12, 123. *paper is written only on success.
bool paper_number(const WCHAR* name, WORD* paper)
{
    DWORD value = 0;
    int n = 0;
    for (; name[n] != 0; ++n) {
        // The sixth character is refused whatever it is, so the value stays at 99999 or below and
        // cannot overflow before the range test.
        if (name[n] < u'0' || name[n] > u'9' || n >= 5)
            return false;
        value = value * 10 + static_cast<DWORD>(name[n] - u'0');
    }
    // Five digits can still exceed a WORD: 65535 passes and 65536 does not. The empty name and
    // zero are refused too.
    if (n == 0 || value == 0 || value > 0xFFFF)
        return false;
    *paper = static_cast<WORD>(value);
    return true;
}

bool focus_on(HWND dialog, int ctrl_id)
{
    HWND control = GetDlgItem(dialog, ctrl_id);
    // Without the null test, a missing control would match when no window of this thread has the
    // focus, since GetFocus returns null then.
    return control != nullptr && GetFocus() == control;
}

}  // namespace favorites_detail
