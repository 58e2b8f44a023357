// AllowedPaperListHandler and FeedNoteHandler.
#include "driver_ui/pages/shared/paper_options_handlers.h"

#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/common/feed_note.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/ui/ui.h"

namespace {

// Marks papers the model does not list as unavailable and puts the fitting loading note into a
// static. Both handlers do their own step first and then let CallKindDefault do the drawing or
// filling, so the order matters: the marks and the note's string id must be ready by then. The
// note is chosen from four settings read from the context and one model flag of the sheet.
constexpr WORD kPaperSetting = 8, kOrientationSetting = 7, kFeedEdgeSetting = 328, kRotationSetting = 437;
constexpr DWORD kSecondNotesFlag = 0xFFFF0000u + 5;
constexpr SHORT kOptionUnavailable = 1;

}  // namespace

int MarkAllowedPapers(MsgContext* context, WORD func_id)
{
    DddContext* model = MsgCtxGetModel(context);
    HWND page = MsgCtxGetWindow(context);
    const OptionList* list = CtxFindOptionList(context, func_id);
    if (model == nullptr || list == nullptr || list->count <= 0)
        return 0;
    // The array comes from ddd_GetInfoArray and belongs to this function: it is freed on the
    // failing path and after the loop.
    WORD count = 0;
    void* array = nullptr;
    if (ddd_GetInfoArray(&model->primary, kAllowedPapersInfo, 2, &count, &array) != DDD_OK || array == nullptr) {
        std::free(array);
        return 0;
    }
    const auto* papers = static_cast<const WORD*>(array);
    for (LONG i = 0; i < list->count; ++i) {
        // The list's value is cut to 16 bits to compare it with the WORD entries of the model's
        // array.
        const WORD value = static_cast<WORD>(list->items[i].value);
        bool allowed = false;
        for (WORD k = 0; k < count && !allowed; ++k)
            allowed = papers[k] == value;
        // Options are only ever marked here. An allowed one keeps the state it had, and a count of
        // 0 marks the whole list.
        if (!allowed)
            SetOptionAvailability(page, func_id, i, kOptionUnavailable);
    }
    std::free(array);
    return 1;
}

LONG_PTR AllowedPaperListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor)
{
    if (message == WM_COMMAND && HIWORD(wparam) == CBN_DROPDOWN)
        return 0;
    // The row's first link names the setting whose list is marked, so a row without links goes
    // straight to the default handling.
    if (IsShowMessage(message, lparam) && ctrl != nullptr && ctrl->link_count > 0)
        MarkAllowedPapers(context, ctrl->links[0].func_id);
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

int FeedNoteString(MsgContext* context)
{
    LONG paper = 0, orientation = 0, edge = 0, rotation = 0;
    // One unreadable setting is enough to give up, since the note depends on all four.
    if (!ReadSettingNumber(context, kPaperSetting, &paper) ||
        !ReadSettingNumber(context, kOrientationSetting, &orientation) ||
        !ReadSettingNumber(context, kFeedEdgeSetting, &edge) || !ReadSettingNumber(context, kRotationSetting, &rotation))
        return kNoControl;
    const bool second = SheetHasModelFlag(GetPageSheetState(MsgCtxGetWindow(context)), kSecondNotesFlag) != 0;
    return ChooseFeedNoteString(paper, orientation, edge, rotation, second);
}

LONG_PTR FeedNoteHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor)
{
    StaticDesc note = {STATIC_RESOURCE_TEXT, 0};
    // The descriptor is copied, so the mode and string id set below change only this call's note
    // and not the caller's table.
    if (descriptor != nullptr)
        note = *static_cast<const StaticDesc*>(descriptor);
    note.mode = STATIC_RESOURCE_TEXT;
    const int id = FeedNoteString(context);
    // The "no note" answer is negative and becomes 0, which the next check uses to clear the
    // static.
    note.string_id = id > 0 ? id : 0;
    // A combination without a note leaves the static empty.
    if (note.string_id == 0 && IsShowMessage(message, lparam) && ctrl != nullptr)
        SetDlgItemTextW(MsgCtxGetWindow(context), ctrl->ctrl_id, u"");
    return CallKindDefault(context, message, wparam, lparam, ctrl, &note);
}
