// The settings tree built from its table: the children each row chooses, the nodes inserted
// last under their parents, the differing ones expanded and the empty headings removed.
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/pages/favorites/favorite_parts.h"
#include "driver_ui/pages/favorites/tree/settings_tree.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/win32/resource.h"

using namespace settings_tree_detail;

namespace {

// The heading that only models of class 4 show (they have the fax tab).
constexpr LONG kFaxHeading = 9400;
constexpr WORD kFaxModelClass = 4;

// The list carries no length, so the scan ends only at a matching key or at kAnyOtherKey; a list
// without that last entry would be read past its end. The first match wins: in kUnitKindChoices
// key 2 gives kUnitKind2 and key 7 falls to the catch-all. Null rows mean no children.
const TreeRow* choice_for(const TreeChoice* choices, LONG key)
{
    if (choices == nullptr)
        return nullptr;
    for (const TreeChoice* c = choices;; ++c)
        if (c->key == key || c->key == kAnyOtherKey)
            return c->rows;
}

// The row's children in this build; *shown false when the row is left out altogether.
const TreeRow* children_of(const TreeBuild* build, const TreeRow* row, bool* shown)
{
    *shown = true;
    switch (row->choose) {
    case TREE_BY_LAYOUT_VARIANT: {
        // Variant 0 hides the row itself, not just its children; the lookup below still runs, but
        // the caller drops its result.
        const int variant = GetMainTabVariant(1, build->devmode, build->settings, build->state);
        *shown = variant != 0;
        return choice_for(row->choices, variant);
    }
    case TREE_BY_UNIT_KIND:
        return choice_for(row->choices, GetModelUnitKind(build->model));
    case TREE_BY_OPTION_LEVEL: {
        // The call's result is not looked at, so a level it leaves untouched selects the rows of
        // level 0.
        int level = 0;
        GetModelOptionLevel(build->state, &level);
        return choice_for(row->choices, level);
    }
    case TREE_BY_VALUE: {
        LONG value = 0;
        // An unreadable number costs the row only its children: shown stays true, so the setting
        // can still get its own node.
        if (!dm_ReadNumber(row->func_id, build->devmode, build->settings, &value))
            return nullptr;
        return choice_for(row->choices, value);
    }
    case TREE_MARGIN_ROWS:
        return nullptr;
    case TREE_FIXED:
    default:
        return row->children;
    }
}

// A heading is shown by its string or its setting's name and stays only with children.
bool is_heading(const TreeRow* row)
{
    // A TREE_BY_VALUE row has a FuncID and no fixed children, so it counts as a setting and may
    // stand alone. The option-level row looks the same in those two fields and needs the third
    // test to be treated as a heading.
    return row->func_id == 0 || row->children != nullptr || row->choose == TREE_BY_OPTION_LEVEL;
}

void delete_node(HWND tree, HTREEITEM item)
{
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

}  // namespace

namespace settings_tree_detail {

HTREEITEM insert_node(HWND tree, HTREEITEM parent, const WCHAR* text)
{
    TVINSERTSTRUCTW in{};
    // TVI_LAST makes the order of the nodes the order of the table rows.
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPWSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

}  // namespace settings_tree_detail

// A FuncID takes precedence over the string, and out must hold kTreeNodeChars characters. A false
// result makes BuildSettingsTree skip the row with everything under it, which is how the whole fax
// branch disappears for other model classes.
bool HeadingText(const TreeBuild* build, const TreeRow* row, WCHAR* out)
{
    out[0] = 0;
    if (row->func_id != 0)
        return setting_name(build->model, row->func_id, true, out, kTreeNodeChars);
    if (row->text_id == kFaxHeading && ddd_GetModelClass(&build->model->primary) != kFaxModelClass)
        return false;
    return row->text_id > 0 && LoadStringW(GetResourceInstance(), static_cast<UINT>(row->text_id), out,
                                           kTreeNodeChars) > 0;
}

// Works depth first and returns the nodes kept directly at this level, not the total below. The
// differs flag is the OR of all levels underneath, so one differing setting opens each heading
// above it.
int BuildSettingsTree(const TreeBuild* build, const TreeRow* table, HTREEITEM parent, bool* differs)
{
    bool any = false;
    int inserted = 0;
    for (const TreeRow* row = table; row != nullptr && row->text_id != kTreeEnd; ++row) {
        if (row->choose == TREE_MARGIN_ROWS) {
            bool margins_differ = false;
            // This row gets no node of its own; its margin nodes go straight under parent. However
            // many there are they add 1, which is enough because the recursive caller only tests
            // for zero.
            inserted += BuildMarginRows(build, row, parent, &margins_differ) > 0 ? 1 : 0;
            any = any || margins_differ;
            continue;
        }
        bool shown = true;
        const TreeRow* children = children_of(build, row, &shown);
        const bool heading = is_heading(row);
        WCHAR text[kTreeNodeChars];
        // Only SettingNodeText can set this, so a heading never differs by itself, only through
        // its rows.
        bool own = false;
        if (!shown || !(heading ? HeadingText(build, row, text) : SettingNodeText(build, row, text, &own)))
            continue;
        // The children need this handle as their parent, so the node goes in before it is known
        // whether any child will follow.
        HTREEITEM item = insert_node(build->tree, parent, text);
        if (item == nullptr)
            continue;
        bool below = false;
        const int count = children != nullptr ? BuildSettingsTree(build, children, item, &below) : 0;
        // The removed heading is not counted either, so emptiness travels upward: a parent whose
        // only rows were such headings also gets 0 and is deleted.
        if (heading && count == 0) {
            delete_node(build->tree, item);
            continue;
        }
        ++inserted;
        // This has to follow the recursion, since a tree view item without children cannot be
        // expanded. A setting that differs itself opens its parent, not its own node.
        if (below)
            SendMessageW(build->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        any = any || own || below;
    }
    if (differs != nullptr)
        *differs = any;
    return inserted;
}

// A given devmode takes precedence over the favourite's number and must have kSheetDevmodeBytes
// readable bytes. The tree is emptied before the other checks, so a failure after that leaves it
// blank instead of showing the previous favourite.
bool ShowFavoriteSettings(MsgContext* context, HWND dialog, DddContext* model, const void* devmode, WORD number,
                          int tree_id)
{
    HWND tree = GetDlgItem(dialog, tree_id);
    if (tree == nullptr)
        return false;
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    SheetState* state = favorites_detail::sheet_of(context);
    FavoriteState* favorites = favorites_detail::favorites_of(context);
    void* current = nullptr;
    void* settings = nullptr;
    if (state == nullptr || favorites == nullptr || favorites->work_settings == nullptr ||
        !MsgCtxGetSettings(context, &current, &settings))
        return false;
    BYTE* work = favorites->work_settings;
    if (devmode != nullptr) {
        std::memcpy(work, devmode, kSheetDevmodeBytes);
    } else if (!ReadFavoriteSettings(context, favorites, number, work)) {
        // Clears whatever a failed read may have left, so the shared work buffer does not keep
        // half a favourite.
        std::memset(work, 0, kSheetDevmodeBytes);
        return false;
    }
    // The state's own model serves only when the caller passes none. The tree reads its values
    // from the work copy, never from the caller's devmode.
    const TreeBuild build{state, model != nullptr ? model : state->model, tree, work, settings, number};
    bool differs = false;
    BuildSettingsTree(&build, kSettingsTreeRoot, TVI_ROOT, &differs);
    auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Expanding nodes can scroll the view; this brings the first root node back to the top without
    // changing the selection.
    if (first != nullptr)
        SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first));
    return true;
}
