// The paper summary line of the layout pages and its zoom.
#include "driver_ui/sheet/paper_summary.h"

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/paper_geometry.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/common_controls.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"

namespace {

// The output paper that is the paper size itself.
constexpr LONG kSameAsPaperSize = 267;
constexpr LONG kOnePagePerSheet = 1;
constexpr LONG kBookletLayout = 2;

// Texts of the summary: before the output paper, the zoom, and what stands for it otherwise.
constexpr UINT kOutputSeparator = 9242;
constexpr UINT kZoomFormat = 9243;
constexpr UINT kNoZoom = 9244;
constexpr int kPartChars = 64;

// The settings blocks come first and the number after them; on false the value must not be used.
bool read(const MsgContext* context, WORD func_id, LONG* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_ReadNumber(func_id, devmode, settings, value);
}

// The current option's name of the setting, stripped of its size and suffix: false without one.
bool option_name(const MsgContext* context, WORD func_id, bool strip, WCHAR* out)
{
    const WCHAR* name = nullptr;
    if (!CtxGetCurOption(context, func_id, &name))
        return false;
    // The text is appended, so the buffer has to be emptied first. BuildPaperSummary uses one
    // buffer for both names, and without this the output paper's name would follow the paper
    // size's name.
    out[0] = 0;
    // The limit is fixed, so each caller's buffer must hold kPaperSummaryChars characters.
    AppendTextLimited(out, name, kPaperSummaryChars);
    return !strip || StripNameDecoration(out, STRIP_AND_SEPARATOR);
}

// The summary control's tool in the tooltip window of the page's kind: its rectangle and text.
TOOLINFOW summary_tool(HWND page, int ctrl_id, const WCHAR* text)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    // The window and the id together identify the tool, so the update messages find the one added
    // at WM_INITDIALOG only while both stay the same.
    tool.hwnd = page;
    tool.uId = static_cast<UINT_PTR>(ctrl_id);
    tool.lpszText = const_cast<WCHAR*>(text);
    // The window rectangle is in screen coordinates but a tool's rectangle is relative to its
    // window, hence the mapping of its two corners. Without the control the rectangle stays empty.
    if (HWND control = GetDlgItem(page, ctrl_id)) {
        GetWindowRect(control, &tool.rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&tool.rect), 2);
    }
    return tool;
}

}  // namespace

int GetStaticValue(const MsgContext* context, LONG* percent)
{
    if (percent == nullptr)
        return 0;
    LONG scaling = 0, paper = 0, output = 0;
    if (!read(context, FUNC_MANUAL_ZOOM, &scaling))
        return 0;
    // A manual scale is answered before the papers are read, so an unreadable paper setting does
    // not matter while scaling is on.
    if (scaling != 0)
        return read(context, FUNC_ZOOM_PERCENT, percent) ? 1 : 0;
    if (!read(context, FUNC_DM_PAPER_SIZE, &paper) || !read(context, FUNC_OUTPUT_PAPER, &output))
        return 0;
    // The fit needs two real papers. With paper 9 and output 267 it is computed from 9 onto 9.
    if (output == kSameAsPaperSize)
        output = paper;
    return FitZoomPercent(MsgCtxGetModel(context), MsgCtxGetDevmode(context), MsgCtxGetSettingsBlock(context), static_cast<WORD>(paper),
                          static_cast<WORD>(output), percent);
}

// The text is built up in place, so after a 0 it may be empty or hold only the first parts; use it
// only after a 1.
int BuildPaperSummary(const MsgContext* context, WCHAR* text)
{
    if (context == nullptr || text == nullptr)
        return 0;
    text[0] = 0;
    HINSTANCE resources = GetResourceInstance();
    WCHAR part[kPaperSummaryChars] = {};
    LONG output = 0, pages = 0, layout = 0;
    // Everything the line depends on is read before the first append, so a failure here leaves the
    // text empty. The paper's name is stripped only for models without a form list.
    if (!option_name(context, FUNC_DM_PAPER_SIZE, !dme_HasFormList(MsgCtxGetModel(context)), part) ||
        !read(context, FUNC_OUTPUT_PAPER, &output) || !read(context, FUNC_PAGES_PER_SHEET, &pages) ||
        !read(context, FUNC_SPECIAL_LAYOUT, &layout))
        return 0;
    AppendTextLimited(text, part, kPaperSummaryChars);
    if (output != kSameAsPaperSize) {
        WCHAR separator[kPartChars] = {};
        // Separator and name are both fetched before either is appended, so a failure leaves no
        // separator without a paper after it. The paper size is already in the text, so its buffer
        // can be used again.
        if (LoadStringW(resources, kOutputSeparator, separator, kPartChars) <= 0 ||
            !option_name(context, FUNC_OUTPUT_PAPER, true, part))
            return 0;
        AppendTextLimited(text, separator, kPaperSummaryChars);
        AppendTextLimited(text, part, kPaperSummaryChars);
    }
    // One zoom describes the sheet only with a single page on it and no booklet: pages 1 with
    // layout 0 shows the zoom, while pages 2, or pages 1 with layout 2, shows string 9244.
    if (pages == kOnePagePerSheet && layout != kBookletLayout) {
        LONG zoom = 0;
        WCHAR* formatted = nullptr;
        if (!GetStaticValue(context, &zoom) || !LoadFormatString(nullptr, &formatted, kPartChars, kZoomFormat, zoom))
            return 0;
        AppendTextLimited(text, formatted, kPaperSummaryChars);
        // The formatted string is allocated by the loader and released here once its text has been
        // appended.
        GlobalFree(formatted);
    } else {
        WCHAR no_zoom[kPartChars] = {};
        if (LoadStringW(resources, kNoZoom, no_zoom, kPartChars) <= 0)
            return 0;
        AppendTextLimited(text, no_zoom, kPaperSummaryChars);
    }
    return 1;
}

LONG_PTR PaperSummaryItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    // The default handling runs first for each message, and its answer is returned on every path.
    const LONG_PTR answer = StaticItemHandler(context, message, wparam, lparam, ctrl, descriptor);
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    if (state == nullptr || ctrl == nullptr)
        return answer;
    HWND page = MsgCtxGetWindow(context);
    HWND tips = GetSheetWindow(state, MsgCtxGetWindowType(context));
    if (message == WM_INITDIALOG) {
        // These models get no tool at all, and the same test further down keeps later messages
        // from updating one that was never added.
        if (state->model != nullptr && ddd_IsModelClass34(&state->model->primary)) {
            ShowWindow(GetDlgItem(page, ctrl->ctrl_id), SW_HIDE);
            return answer;
        }
        state->text_buffer[0] = 0;
        TOOLINFOW tool = summary_tool(page, ctrl->ctrl_id, u"");
        // The tool starts with an empty rectangle, so no tip can appear before the first summary
        // has been built and the real rectangle set.
        tool.rect = RECT{};
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return answer;
    }
    if (!IsShowMessage(message, lparam) || (state->model != nullptr && ddd_IsModelClass34(&state->model->primary)))
        return answer;
    WCHAR summary[kPaperSummaryChars] = {};
    // When the summary cannot be built, the control and its tip keep their previous text.
    if (BuildPaperSummary(context, summary)) {
        SetDlgItemTextW(page, ctrl->ctrl_id, summary);
        // The buffer is filled before the tool is described, because the tool's text is taken from
        // it.
        SetSheetTextBuffer(state, summary);
        // The tip shows the whole line, which the control may cut.
        TOOLINFOW tool = summary_tool(page, ctrl->ctrl_id, GetSheetTextBuffer(state));
        SendMessageW(tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return answer;
}
