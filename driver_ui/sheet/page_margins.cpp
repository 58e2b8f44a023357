// A page's margin check over the margin store of its printer.
#include "driver_ui/sheet/page_margins.h"

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/margin_checks.h"

// Tries a changed margin or paper size against the printer's margin store. The settings come from
// the page's context and the margins from an array loaded for this one check and freed after it;
// CheckMarginFit gives the verdict. Every step that fails before it answers 0, so a caller must
// not take 0 for "does not fit".
int SetPaperMargin(MsgContext* context, const LONG quad[4], WORD paper, int side, LONG value, int mode)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    if (state == nullptr || state->model == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    LONG edited[4] = {0, 0, 0, 0};
    if (mode == MARGIN_EDIT) {
        if (quad == nullptr)
            return 0;
        // The edit is made in a copy, so the caller's quad keeps its values.
        for (int i = 0; i < 4; ++i)
            edited[i] = quad[i];
        if (!SetQuadValue(edited, side, value, value, value, value))
            return 0;
    }
    LONG per_user = 0;
    if (!dm_ReadNumber(kMarginsPerUser, devmode, settings, &per_user))
        return 0;
    MarginArray* array = mrg_LoadMarginArray(state->printer);
    if (array == nullptr)
        return 0;
    const RuleContext rules{state->model, devmode, settings};
    // For MARGIN_EDIT the value already stands in `edited`, so 0 is passed in its place; any other
    // mode is checked as SIZE_EDIT without a quad.
    const int fit = CheckMarginFit(state->printer, &rules, paper, side, mode == MARGIN_EDIT ? edited : nullptr,
                                   mode == MARGIN_EDIT ? 0 : value, array, per_user != 0 ? 1 : 0,
                                   mode == MARGIN_EDIT ? MARGIN_EDIT : SIZE_EDIT);
    mrg_FreeMarginArray(array);
    return fit;
}
