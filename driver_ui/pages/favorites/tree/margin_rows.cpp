// The margins a favourite keeps, in the tree: per paper of the model its left, right, top and
// bottom margin, stored with the favourite or else the defaults.
#include <cstdio>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/favorite_state.h"
#include "driver_ui/pages/favorites/tree/settings_tree.h"
#include "platform/win32/resource.h"

using namespace settings_tree_detail;

namespace {


// The margin settings in the order the nodes show them, with their place in the rectangle the
// store gives (top, bottom, right, left).
struct MarginSide {
    WORD func_id;
    int place;
};
const MarginSide kMarginSides[] = {{1825, 3}, {1826, 2}, {1827, 0}, {1828, 1}};

std::u16string paper_value_name(WORD paper)
{
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(paper));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The paper's node text: a user-defined paper by its size, any other by its option's text.
void paper_text(const TreeBuild* build, WORD paper, const WCHAR* name, WCHAR* out)
{
    if (custom_paper_text(build, paper, out, kTreeNodeChars))
        return;
    out[0] = 0;
    append_option_text(out, name);
}

// The four margin nodes under a paper: true when one differs from its default.
bool insert_margins(const TreeBuild* build, HTREEITEM under, const LONG margin[4])
{
    bool any = false;
    for (const MarginSide& side : kMarginSides) {
        WCHAR name[kTreeNodeChars];
        WCHAR value[64];
        if (!setting_name(build->model, side.func_id, false, name, kTreeNodeChars))
            continue;
        const LONG v = margin[side.place];
        const bool differs = number_differs(build->model, side.func_id, v);
        WCHAR text[kTreeNodeChars];
        begin_node(text, differs, name);
        if (length_text(build->state, side.func_id, v, value, 64))
            append(text, value);
        if (insert_node(build->tree, under, text) != nullptr)
            any = any || differs;
    }
    return any;
}

}  // namespace

int BuildMarginRows(const TreeBuild* build, const TreeRow* row, HTREEITEM parent, bool* differs)
{
    *differs = false;
    LONG keeps = 0;
    WCHAR heading[kTreeNodeChars];
    if (!dm_ReadNumber(FUNC_FAVORITE_MARGINS, build->devmode, build->settings, &keeps) ||
        !number_differs(build->model, FUNC_FAVORITE_MARGINS, keeps) || row->text_id <= 0 ||
        LoadStringW(GetResourceInstance(), static_cast<UINT>(row->text_id), heading, kTreeNodeChars) <= 0)
        return 0;
    HTREEITEM head = insert_node(build->tree, parent, heading);
    if (head == nullptr)
        return 0;
    LONG orientation = 1;
    if (!dm_ReadNumber(FUNC_DM_ORIENTATION, build->devmode, build->settings, &orientation) ||
        (orientation != 1 && orientation != 2))
        orientation = 1;
    HKEY key = nullptr;
    if (!fav_OpenMarginKey(build->state->printer, build->model, build->number, &key))
        key = nullptr;
    WORD count = 0, status = 0;
    DddRecord* setting = nullptr;
    if (ddd_GetSettingRecord(build->model, FUNC_DM_PAPER_SIZE, nullptr, &count, nullptr, &setting, &status))
        ddd_FreeRecord(setting);
    bool any = false;
    for (WORD position = 1; position <= count; ++position) {
        DddValueRecord* option = nullptr;
        const void* value = nullptr;
        const WCHAR* name = nullptr;
        WORD type = 0;
        if (!ddd_GetOptionItem(build->model, FUNC_DM_PAPER_SIZE, position, &option, &status) ||
            !ddd_GetOptionItemInfo(option, &value, &name, &type, nullptr)) {
            ddd_FreeValueRecord(option);
            break;  // the rows end at an option that cannot be read
        }
        const auto paper = static_cast<WORD>(ValueAsLong(value, type));
        WCHAR text[kTreeNodeChars];
        paper_text(build, paper, name, text);
        ddd_FreeValueRecord(option);
        LONG margin[4] = {};
        if (key == nullptr ||
            !mrg_QueryMarginValue(key, paper_value_name(paper).c_str(), static_cast<int>(orientation), margin))
            mrg_GetDefaultMargins(margin, static_cast<int>(orientation));
        HTREEITEM item = insert_node(build->tree, head, text);
        if (item == nullptr)
            continue;
        if (insert_margins(build, item, margin)) {
            SendMessageW(build->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
            any = true;
        }
    }
    if (key != nullptr)
        RegCloseKey(key);
    if (any)
        SendMessageW(build->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(head));
    *differs = any;
    return 1;
}
