// ReloadOptionList and ReloadSettingOptions: a setting's option list built again from the current
// settings after the settings it depends on changed.
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"

namespace {

// The setting's sheet-wide option states sized to the list.
int ResizeOptionStates(HWND page, WORD func_id, const OptionList* list)
{
    SettingState* state = SheetFindSettingState(page, func_id);
    if (state == nullptr)
        return 1;  // no page of the sheet shows the setting: there is nothing to size
    return AllocOptionStates(state, list != nullptr && list->count > 0 ? list->count : 0);
}

}  // namespace

int ReloadOptionList(MsgContext* context, WORD func_id)
{
    HWND page = MsgCtxGetWindow(context);
    HINSTANCE resources = GetResourceInstance();
    DddContext* model = MsgCtxGetModel(context);
    if (page == nullptr || resources == nullptr || model == nullptr)
        return 0;
    OptionList* list = nullptr;
    // Rebuilt in place, so that every reference the sheet holds sees the new list; a list that
    // cannot be built leaves the old one where it was.
    if (!RebuildOptionList(page, resources, model, func_id, &list))
        return 0;
    return ResizeOptionStates(page, func_id, list);
}

int ReloadSettingOptions(HWND page, int tab_id, WORD func_id)
{
    SheetRecord* record = GetPageData(page);
    HINSTANCE resources = GetResourceInstance();
    if (GetTabCtrlTableHeader(page, tab_id) == nullptr || resources == nullptr || record == nullptr ||
        record->state == nullptr || record->state->model == nullptr)
        return 0;
    DddContext* model = record->state->model;
    OptionList* list = nullptr;
    if (!RebuildOptionList(page, resources, model, func_id, &list)) {
        // Not cached: built once to be counted, and given back.
        if (GetOptionList(page, resources, model, func_id, nullptr, &list) != 0 || list == nullptr)
            return 0;
        const bool counted = list->count > 0 && ResizeOptionStates(page, func_id, list);
        ReleaseOptionList(page, func_id);
        return counted ? 1 : 0;
    }
    if (list == nullptr || list->count <= 0)
        return 0;
    return ResizeOptionStates(page, func_id, list);
}
