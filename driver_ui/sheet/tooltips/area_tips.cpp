// The summary tooltips of the layout preview: their texts from the layout settings and their
// squares over the preview.
#include "driver_ui/sheet/tooltips/area_tips.h"

#include <cstdlib>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/previews/preview_state.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/tooltips/tip_tools.h"
#include "platform/win32/resource.h"

namespace {

// Sums up the layout settings in six short texts and shows them as tooltips over squares of the
// preview. CreateAreaTips has to run first: it puts the text record and the tooltip window into
// the sheet state and adds one tool per entry. UpdateAreaTips then composes the texts anew from
// the current settings and moves each tool, giving those without text an empty rectangle. The
// record belongs to the sheet state until FreePreviewTipTexts.
constexpr UINT kValueSeparator = 5314;  // between a setting's name and its value
constexpr UINT kLineSeparator = 5315;
constexpr UINT kStampLabel = 481;
constexpr UINT kPrintItemsLabel = 5122;
constexpr UINT kOnText = 5316;
constexpr int kTipWidth = 256;
// The terminator is counted, so LoadStringW cuts a longer string to 63 characters.
constexpr int kStringChars = 64;
constexpr DWORD kCoverSheetsFlag = 0x8000000;
// Only the staple kinds and the punch kind named here get a line, other values stay silent.
constexpr LONG kStapleKindA = 9;
constexpr LONG kStapleKindB = 10;
constexpr LONG kPunchKind = 5;

std::u16string resource_text(UINT id)
{
    // The zeroed buffer makes a missing string an empty text.
    WCHAR text[kStringChars] = {};
    LoadStringW(GetResourceInstance(), id, text, kStringChars);
    return text;
}

// One entry being composed: its lines joined by the line separator.
struct Lines {
    DddContext* model;
    std::u16string text;
    bool failed = false;
    void add(const std::u16string& line)
    {
        // The separator goes in front of every line but the first, so no text starts or ends with
        // one because of it.
        if (!text.empty())
            text += resource_text(kLineSeparator);
        text += line;
    }
    void setting(WORD func_id, LONG value)
    {
        WCHAR line[kAreaTipChars] = {};
        if (failed || !SettingValueLine(model, func_id, value, line))
            failed = true;
        else
            add(line);
    }
};

}  // namespace

// The options are walked by position until one has the value, and its name completes the line. The
// walk has no count to go by: the first position that cannot be read ends it, and the value then
// counts as not found.
int SettingValueLine(DddContext* model, WORD func_id, LONG value, WCHAR* out)
{
    if (model == nullptr || out == nullptr)
        return 0;
    // Emptied before the first lookup, so every later failure leaves an empty text and not an old
    // one.
    out[0] = 0;
    const WCHAR* setting_name = nullptr;
    DddRecord* record = nullptr;
    WORD status = 0;
    if (!ddd_GetSettingRecord(model, func_id, nullptr, nullptr, &setting_name, &record, &status))
        return 0;
    // The name is copied before the record is freed, so nothing depends on the record afterwards.
    std::u16string line = setting_name != nullptr ? setting_name : u"";
    ddd_FreeRecord(record);
    line += resource_text(kValueSeparator);
    for (WORD position = 1;; ++position) {
        DddValueRecord* option = nullptr;
        if (!ddd_GetOptionItem(model, func_id, position, &option, &status))
            return 0;
        // Value and name are both taken out before the option is freed, whether it matches or not.
        const bool same = option->value != nullptr && ValueAsLong(option->value, option->value_type) == value;
        std::u16string name = option->name != nullptr ? option->name : u"";
        ddd_FreeValueRecord(option);
        if (!same)
            continue;
        line += OptionNameOfText(name.c_str());
        CopyTipText(out, kAreaTipChars, line.c_str());
        return 1;
    }
}

// Each entry stands for one group of settings and collects a line for each one that differs from
// its silent value. An entry without lines is still a success, it is just not shown.
int ComposeAreaTipTexts(HWND dialog, void* devmode, PreviewTipTexts* record)
{
    SheetState* state = GetPageSheetState(dialog);
    if (record == nullptr || state == nullptr || state->model == nullptr)
        return 0;
    // All entries are cleared before anything can fail in the settings, so no text of an earlier
    // run is left behind a failure.
    for (PreviewTipEntry& e : record->entries)
        e = PreviewTipEntry{};
    LayoutPreviewState s{};
    const int read = ReadLayoutPreviewState(devmode, dialog, &s);
    if (read != PREVIEW_READ && read != PREVIEW_KEPT)
        return 0;
    DddContext* model = state->model;
    // Zeroed, so without an answer the model counts as one without the cover flag.
    DWORD flags[3] = {};
    GetSheetModelFlags(state, flags);
    const bool cover_sheets = (flags[0] & kCoverSheetsFlag) != 0;
    for (int j = 0; j < kAreaTipCount; ++j) {
        Lines lines{model, {}};
        switch (j) {
        case 0:
            // Orientation has no silent value, so a successful run has text in entry 0.
            lines.setting(FUNC_DM_ORIENTATION, s.orientation);
            if (s.bindingEdge != 0)
                lines.setting(FUNC_BINDING_EDGE, s.bindingEdge);
            break;
        case 1:
            // For models of this class the entry stays empty and its square shows nothing.
            if (!ddd_IsModelClass2(&model->primary, devmode))
                lines.setting(FUNC_DM_COLLATE, s.collate);
            break;
        case 2:
            if (s.slipSheets != 0)
                lines.setting(FUNC_SLIP_SHEETS, s.slipSheets);
            // The flag decides which settings speak for the covers: the single cover sheet
            // setting, or front, back and insert sheets each on its own.
            if (!cover_sheets) {
                if (s.coverSheet != 0)
                    lines.setting(FUNC_COVER_SHEET, s.coverSheet);
            } else {
                if (s.frontCover == 1)
                    lines.setting(FUNC_FRONT_COVER, s.frontCover);
                if (s.backCover == 1)
                    lines.setting(FUNC_BACK_COVER, s.backCover);
                if (s.insertSheets == 1)
                    lines.setting(FUNC_INSERT_SHEETS, s.insertSheets);
            }
            if (s.coverPrinting == 1)
                lines.setting(FUNC_COVER_PRINTING, s.coverPrinting);
            break;
        case 3:
            // The stamp's name is added as it stands, since it is a text and not the value of an
            // option.
            if (s.stampName != nullptr && s.stampName[0] != 0)
                lines.add(resource_text(kStampLabel) + resource_text(kValueSeparator) + s.stampName);
            // Any value but 0 gives the same "on" text, so no option is looked up.
            if (s.firstOnOffValue != 0)
                lines.add(resource_text(kPrintItemsLabel) + resource_text(kValueSeparator) + resource_text(kOnText));
            if (s.storageConflict == 1)
                lines.setting(FUNC_STORAGE_CONFLICT_A, s.storageConflict);
            break;
        case 4:
            if (s.staple == kStapleKindA || s.staple == kStapleKindB)
                lines.setting(FUNC_STAPLE, s.staple);
            if (s.punch == kPunchKind)
                lines.setting(FUNC_PUNCH, s.punch);
            if (s.sortMode != 0)
                lines.setting(FUNC_SORT_MODE, s.sortMode);
            break;
        // With six entries this is j = 5 alone. A seventh would land here too unless it gets a
        // case of its own.
        default:
            if (s.fold != 0)
                lines.setting(FUNC_FOLD, s.fold);
            break;
        }
        if (lines.failed)
            return 0;
        CopyTipText(record->entries[j].text, kAreaTipChars, lines.text.c_str());
        record->entries[j].shown = lines.text.empty() ? 0 : 1;
    }
    return 1;
}

// The squares fill the first column from top to bottom, then the second. For j = 5 the column is 5
// / 4 = 1 and the row 5 % 4 = 1, so over a control at (100, 50) the square runs from (136, 82) to
// (168, 114).
RECT AreaTipSquare(const RECT& control, int j)
{
    const LONG left = control.left + (j / kAreaRows) * kAreaColumnStep + kAreaColumnInset;
    const LONG top = control.top + (j % kAreaRows) * kAreaSquare;
    return RECT{left, top, left + kAreaSquare, top + kAreaSquare};
}

int CreateAreaTips(MsgContext* context)
{
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    if (state == nullptr)
        return 0;
    // An existing record is used again, so calling this twice neither leaks it nor loses its
    // texts.
    PreviewTipTexts* texts = GetPreviewTipTexts(state);
    if (texts == nullptr) {
        texts = static_cast<PreviewTipTexts*>(std::calloc(1, sizeof(PreviewTipTexts)));
        if (texts == nullptr)
            return 0;
        SetPreviewTipTexts(state, texts);
    }
    // The window is looked up by the context's window type, so a tooltip window already made for
    // that type is shared.
    HWND tips = GetSheetWindow(state, MsgCtxGetWindowType(context));
    if (tips == nullptr) {
        tips = CreateTipWindow(MsgCtxGetWindow(context), kTipWidth);
        SetSheetWindow(state, MsgCtxGetWindowType(context), tips);
    }
    if (tips == nullptr)
        return 0;
    int all = 1;
    // A failure does not stop the loop, the other tools are still added. Each result is turned
    // into 0 or 1 because all is a bit mask: 1 & 2 would be 0 although the call succeeded.
    for (int j = 0; j < kAreaTipCount; ++j)
        all &= AddToolTip(MsgCtxGetWindow(context), tips, kFirstAreaTool + j, TTF_SUBCLASS, texts->entries[j].text) ? 1 : 0;
    return all;
}

int UpdateAreaTips(MsgContext* context, int ctrl_id)
{
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    PreviewTipTexts* texts = state != nullptr ? GetPreviewTipTexts(state) : nullptr;
    HWND tips = state != nullptr ? GetSheetWindow(state, MsgCtxGetWindowType(context)) : nullptr;
    if (texts == nullptr || tips == nullptr || MsgCtxGetDevmode(context) == nullptr)
        return 0;
    // The texts come first, so a failure here or at the control's rectangle returns before any
    // tool has been moved.
    if (!ComposeAreaTipTexts(MsgCtxGetWindow(context), MsgCtxGetDevmode(context), texts))
        return 0;
    RECT control{};
    if (!GetCtrlRectInDialog(MsgCtxGetWindow(context), ctrl_id, &control))
        return 0;
    int all = 1;
    for (int j = 0; j < kAreaTipCount; ++j) {
        // An empty rectangle contains no point, so the tool cannot pop up but stays registered and
        // can get its square back at the next update.
        const RECT square = texts->entries[j].shown ? AreaTipSquare(control, j) : RECT{};
        all &= SetToolRect(MsgCtxGetWindow(context), tips, kFirstAreaTool + j, TTF_SUBCLASS, &square) ? 1 : 0;
        all &= UpdateToolTipText(MsgCtxGetWindow(context), tips, kFirstAreaTool + j, TTF_SUBCLASS, texts->entries[j].text)
                   ? 1
                   : 0;
    }
    return all;
}

void FreePreviewTipTexts(SheetState* state)
{
    if (state == nullptr)
        return;
    // The record comes from calloc, hence free. Clearing the pointer makes a second call harmless
    // and lets CreateAreaTips make a new record.
    std::free(GetPreviewTipTexts(state));
    SetPreviewTipTexts(state, nullptr);
}
