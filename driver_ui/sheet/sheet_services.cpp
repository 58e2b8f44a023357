// The sheet state's services.
#include "driver_ui/sheet/sheet_services.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_version.h"
#include "driver_core/model/model_flags.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/dialog.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/system_info.h"

namespace {

// The model measures in the user locale's system only with this flag.
constexpr DWORD kLocaleMeasureMask = 0x800000;

// Holds the sheet-wide state behind small accessors, so that pages and dialogs can reach it from a
// window or a SheetState pointer. A window leads to its state through GetPageSheetState, and the
// getters answer a missing state with 0, null or -1. Setup has an order: LoadSheetModelFlags comes
// before InitLocaleMeasure, whose result ResetSheetUnit then copies into the unit. Page titles,
// port name, bitmap entries and style fonts are released by free functions here, while the
// favorites, tool tip and preview tip pointers are merely stored and handed back.
WCHAR* copy_text(const WCHAR* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t n = std::char_traits<WCHAR>::length(text) + 1;
    auto* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
    if (copy != nullptr)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}

// A spooler record of the level, in a buffer of the size it asks for; empty on failure.
std::vector<BYTE> printer_record(HANDLE printer, DWORD level, bool driver)
{
    // The first call passes no buffer and is expected to fail; it serves to fill in `needed`. If
    // that stays 0, there is nothing to read.
    DWORD needed = 0;
    if (driver)
        GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
    else
        GetPrinterW(printer, level, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    // The second call can still fail, for instance when the record has grown in between, and then
    // the result is empty as well. Callers compare the size with the structure's before reading a
    // field, and copy texts out while the vector lives.
    std::vector<BYTE> buffer(needed);
    const BOOL read = driver ? GetPrinterDriverW(printer, nullptr, level, buffer.data(), needed, &needed)
                             : GetPrinterW(printer, level, buffer.data(), needed, &needed);
    // The record points into its own buffer, which must move, never be copied.
    if (!read)
        return {};
    return buffer;
}

// Deletes the entry's device context, then its bitmap, and frees it.
void delete_entry(BitmapEntry* entry)
{
    // GDI does not delete a bitmap that is still selected into a device context, so the context
    // has to go first.
    DeleteDC(entry->dc);
    DeleteObject(entry->bitmap);
    std::free(entry);
}

}  // namespace

DddContext* GetPageModel(HWND window)
{
    SheetState* state = GetPageSheetState(window);
    return state != nullptr ? state->model : nullptr;
}

KeyedList* GetSheetOptionCache(HWND window)
{
    SheetFramework* framework = GetPageRegistry(window);
    return framework != nullptr ? framework->option_cache : nullptr;
}

SheetFramework* GetPageRegistry(HWND window)
{
    SheetState* state = GetPageSheetState(window);
    return state != nullptr ? state->framework : nullptr;
}

int LoadSheetModelFlags(SheetState* state)
{
    if (state == nullptr)
        return 0;
    // The flags are fetched from the model once per sheet; later calls return at once. A failed
    // fetch leaves the mark unset, so the next call tries again.
    if (state->model_flags_loaded)
        return 1;
    if (!ddd_GetModelFlags(state->model, state->model_flags))
        return 0;
    state->model_flags_loaded = 1;
    return 1;
}

int GetSheetModelFlags(const SheetState* state, DWORD words[3])
{
    if (state == nullptr || words == nullptr || !state->model_flags_loaded)
        return 0;
    // The caller gets a copy of the words, so changing them does not touch the cached flags.
    std::memcpy(words, state->model_flags, sizeof state->model_flags);
    return 1;
}

int InitLocaleMeasure(SheetState* state)
{
    if (state == nullptr)
        return 0;
    // Cleared first, so 0 is the result when the flags are not loaded, the model lacks the flag or
    // the locale cannot be read.
    state->locale_measure = 0;
    DWORD words[3];
    WCHAR measure[4] = {};
    // Windows returns LOCALE_IMEASURE as text: "0" for metric and "1" for the U.S. system. So "1"
    // sets the measure to 1, and anything else leaves it 0. A return of 0 is therefore both a
    // valid answer and the one for a null state.
    if (GetSheetModelFlags(state, words) && ddd_TestModelFlag(words, kLocaleMeasureMask) &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0)
        state->locale_measure = measure[0] == u'1' ? 1 : 0;
    return state->locale_measure;
}

int GetLocaleMeasure(const SheetState* state)
{
    return state != nullptr ? state->locale_measure : 0;
}

void ResetSheetUnit(SheetState* state)
{
    // Goes back to the value InitLocaleMeasure found, dropping what SetSheetUnit chose since.
    if (state != nullptr)
        state->unit = state->locale_measure;
}

void SetSheetUnit(SheetState* state, int unit)
{
    if (state != nullptr)
        state->unit = unit;
}

int GetSheetUnit(const SheetState* state)
{
    return state != nullptr ? state->unit : 0;
}

WORD GetSavedOwnerValue(const SheetState* state)
{
    return state != nullptr ? state->saved_owner_value : 0;
}

void SetSavedOwnerValue(SheetState* state, WORD value)
{
    if (state != nullptr)
        state->saved_owner_value = value;
}

WORD GetPendingCaptionId(const SheetState* state)
{
    return state != nullptr ? state->pending_caption_id : 0;
}

void SetPendingCaptionId(SheetState* state, WORD func_id)
{
    if (state != nullptr)
        state->pending_caption_id = func_id;
}

int GetSkipValidation(const SheetState* state)
{
    return state != nullptr ? state->skip_validation : 0;
}

void SetSkipValidation(SheetState* state, int skip)
{
    if (state != nullptr)
        state->skip_validation = skip;
}

HWND GetSheetWindow(const SheetState* state, SHORT window_type)
{
    if (state == nullptr)
        return nullptr;
    // There are two slots: one for the main page and one shared by every other window type.
    // SetSheetWindow must make the same choice, or a stored window would not be found again.
    return window_type == WINDOW_MAIN_PAGE ? state->page_tip_window : state->dialog_tip_window;
}

void SetSheetWindow(SheetState* state, SHORT window_type, HWND window)
{
    if (state == nullptr)
        return;
    (window_type == WINDOW_MAIN_PAGE ? state->page_tip_window : state->dialog_tip_window) = window;
}

const WCHAR* GetSheetTextBuffer(const SheetState* state)
{
    // Points into the state itself, so the text changes with the next successful
    // SetSheetTextBuffer and is gone with the state.
    return state != nullptr ? state->text_buffer : nullptr;
}

int SetSheetTextBuffer(SheetState* state, const WCHAR* text)
{
    if (state == nullptr || text == nullptr)
        return 0;
    // The printer gets the ANSI form, which must fit as well as the wide one.
    char* ansi = nullptr;
    // Only the length of the ANSI form matters here, so the converted text is freed straight away.
    // In a double-byte code page it can take more bytes than the text has characters, which is why
    // both lengths are checked.
    int bytes = 0;
    if (!WideToAnsi(text, &ansi, &bytes))
        return 0;
    GlobalFree(ansi);
    const std::size_t chars = std::char_traits<WCHAR>::length(text);
    // A length equal to the buffer size is refused too, because the terminator needs a place. A
    // refused text leaves the previous one as it was.
    if (bytes >= kSheetTextBufferChars || chars >= static_cast<std::size_t>(kSheetTextBufferChars))
        return 0;
    std::memcpy(state->text_buffer, text, (chars + 1) * sizeof(WCHAR));
    return 1;
}

int AllocPageTitles(SheetState* state, int page_count)
{
    if (state == nullptr || page_count < 0)
        return 0;
    // Titles from an earlier call are released first, so the function can be called again with
    // another page count.
    FreePageTitles(state);
    // One slot more than asked for keeps the allocation above zero bytes, so a null result means
    // short memory even for 0 pages. The zeroed slots mark pages without a title. FreePageTitles
    // uses std::free on each, so titles put here must come from malloc.
    state->page_titles = static_cast<WCHAR**>(std::calloc(static_cast<std::size_t>(page_count) + 1, sizeof(WCHAR*)));
    state->page_title_count = state->page_titles != nullptr ? page_count : 0;
    return state->page_titles != nullptr ? 1 : 0;
}

void FreePageTitles(SheetState* state)
{
    if (state == nullptr || state->page_titles == nullptr)
        return;
    // Pages without a title of their own leave gaps: every slot is looked at.
    for (int i = 0; i < state->page_title_count; ++i)
        std::free(state->page_titles[i]);
    std::free(state->page_titles);
    state->page_titles = nullptr;
    state->page_title_count = 0;
}

int GetWarningsShown(const SheetState* state)
{
    return state != nullptr ? state->warnings_shown : 0;
}

void SetWarningsShown(SheetState* state)
{
    if (state != nullptr)
        state->warnings_shown = 1;
}

void ClearWarningsShown(SheetState* state)
{
    if (state != nullptr)
        state->warnings_shown = 0;
}

int MsgCtxGetSheetDone(const MsgContext* context)
{
    // The context is resolved to its window and from there to the state; a null context or a
    // window without a sheet reads as not done.
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    return state != nullptr ? state->sheet_done : 0;
}

void MsgCtxSetSheetDone(const MsgContext* context, int done)
{
    if (SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr)
        state->sheet_done = done;
}

int GetMainTabId(HWND window)
{
    SheetState* state = GetPageSheetState(window);
    return state != nullptr ? state->active_tab : -1;
}

int ProbeSheetOptionMode(SheetState* state)
{
    if (state == nullptr)
        return 0;
    int installed = 0;
    // A failed probe leaves the earlier option_mode in place; the result tells whether the probe
    // worked, not whether the feature is installed.
    if (!ProbeComFeature(state->model, &installed))
        return 0;
    state->option_mode = installed;
    return 1;
}

int GetSheetOptionMode(const SheetState* state)
{
    return state != nullptr ? state->option_mode : 0;
}

int CacheSheetPortName(SheetState* state)
{
    if (state == nullptr)
        return 0;
    if (state->port_name != nullptr)
        return 1;
    const std::vector<BYTE> info = printer_record(state->printer, 2, false);
    if (info.size() >= sizeof(PRINTER_INFO_2W))
        state->port_name = copy_text(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName);
    return 0;
}

void FreeSheetPortName(SheetState* state)
{
    if (state == nullptr)
        return;
    std::free(state->port_name);
    // The null pointer makes the next CacheSheetPortName ask the spooler again, and a second free
    // harmless.
    state->port_name = nullptr;
}

int GetDriverHelpFile(HANDLE printer, WCHAR* out)
{
    if (out == nullptr)
        return 0;
    // Emptied before anything can fail, so after a 0 the caller holds an empty path rather than an
    // old one. `out` must have room for kSheetHelpPathChars characters.
    out[0] = 0;
    const std::vector<BYTE> info = printer_record(printer, 3, true);
    if (info.size() < sizeof(DRIVER_INFO_3W))
        return 0;
    const WCHAR* help = reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pHelpFile;
    // A path that does not fit is no path: a cut one would name another file.
    if (help == nullptr || help[0] == 0 || std::char_traits<WCHAR>::length(help) >= kSheetHelpPathChars)
        return 0;
    // The length was checked to be below the limit, so the terminator fits as well.
    std::memcpy(out, help, (std::char_traits<WCHAR>::length(help) + 1) * sizeof(WCHAR));
    return 1;
}

int LoadSheetHelpPath(SheetState* state)
{
    return state != nullptr ? GetDriverHelpFile(state->printer, state->help_path) : 0;
}

const WCHAR* GetSheetHelpPath(const SheetState* state)
{
    return state != nullptr ? state->help_path : nullptr;
}

void SetFavoriteState(SheetState* state, FavoriteState* favorites)
{
    if (state != nullptr)
        state->favorites = favorites;
}

FavoriteState* GetFavoriteState(const SheetState* state)
{
    return state != nullptr ? state->favorites : nullptr;
}

FavoriteState* GetPageFavoriteState(HWND window)
{
    return GetFavoriteState(GetPageSheetState(window));
}

ToolTipRecord* GetToolTipRecord(const SheetState* state)
{
    return state != nullptr ? state->tool_tips : nullptr;
}

void SetToolTipRecord(SheetState* state, ToolTipRecord* record)
{
    if (state != nullptr)
        state->tool_tips = record;
}

PreviewTipTexts* GetPreviewTipTexts(const SheetState* state)
{
    return state != nullptr ? state->preview_tips : nullptr;
}

void SetPreviewTipTexts(SheetState* state, PreviewTipTexts* texts)
{
    if (state != nullptr)
        state->preview_tips = texts;
}

int AddBitmapEntry(HWND control, HDC dc, HBITMAP bitmap, int value1, int value2)
{
    // The sheet is found through the control's parent, so the control must be a direct child of
    // the page window. When the result is 0, the context and bitmap remain the caller's; after a 1
    // they belong to the list and are deleted with the entry.
    SheetState* state = GetPageSheetState(GetParent(control));
    if (state == nullptr)
        return 0;
    auto* entry = static_cast<BitmapEntry*>(std::calloc(1, sizeof(BitmapEntry)));
    if (entry == nullptr)
        return 0;
    *entry = BitmapEntry{GetDlgCtrlID(control), dc, bitmap, value1, value2, nullptr};
    // `end` walks the links rather than the entries, so an empty list needs no case of its own:
    // the new entry goes into the head pointer or the last `next` alike.
    BitmapEntry** end = &state->bitmap_entries;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = entry;
    return 1;
}

BitmapEntry* FindBitmapEntry(HWND control)
{
    SheetState* state = GetPageSheetState(GetParent(control));
    const int id = GetDlgCtrlID(control);
    // Entries are matched by control id alone, and the oldest one wins when an id was added twice.
    // The entry stays in the list's ownership.
    for (BitmapEntry* e = state != nullptr ? state->bitmap_entries : nullptr; e != nullptr; e = e->next)
        if (e->ctrl_id == id)
            return e;
    return nullptr;
}

int RemoveBitmapEntry(SheetState* state, int ctrl_id)
{
    if (state == nullptr)
        return 0;
    // `at` points to the link that leads to the entry, so removing the first one updates the head
    // in the same way as any other.
    for (BitmapEntry** at = &state->bitmap_entries; *at != nullptr; at = &(*at)->next) {
        if ((*at)->ctrl_id != ctrl_id)
            continue;
        BitmapEntry* entry = *at;
        *at = entry->next;
        // Unlinked before it is deleted, so the list never leads to freed memory. One entry goes
        // per call; a second with the same id stays.
        delete_entry(entry);
        return 1;
    }
    return 0;
}

void FreeBitmapEntries(SheetState* state)
{
    if (state == nullptr)
        return;
    // The list is linked forwards only, so its entries are collected first and then deleted from
    // the newest to the oldest.
    std::vector<BitmapEntry*> entries;
    for (BitmapEntry* e = state->bitmap_entries; e != nullptr; e = e->next)
        entries.push_back(e);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        delete_entry(*it);
    // The entries are gone by now; an empty head lets AddBitmapEntry start a new list and makes a
    // repeated call do nothing.
    state->bitmap_entries = nullptr;
}

void FreeStyleFonts(SheetState* state)
{
    if (state == nullptr)
        return;
    // Taken by reference so that each slot is cleared in the state itself; without that, a second
    // call would delete the same font handles again.
    for (HFONT& font : state->style_fonts) {
        if (font != nullptr)
            DeleteObject(font);
        font = nullptr;
    }
}
