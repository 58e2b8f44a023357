// The control-kind table: the default item handler of each kind, scanned from the top.
#include "driver_ui/sheet/control_kinds.h"

#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/list_engine.h"

namespace {

// Picks the item handler for a control that is known only by its kind. The lookup scans a constant
// table from the top and returns the first match, or null for a kind without a row.
struct KindRow {
    SHORT kind;
    ItemHandler handler;
};

// Kinds 0 and 3 never have a row.
//  kind                   default item handler
const KindRow kCtrlKindTable[] = {
    {CTRL_KIND_ICON_COMBO, IconComboItemHandler},
    {CTRL_KIND_ICON_LIST, IconListItemHandler},
    {CTRL_KIND_EDIT, EditItemHandler},
    {CTRL_KIND_RADIO, RadioItemHandler},
    {CTRL_KIND_PUSH_BUTTON, ButtonItemHandler},
    {CTRL_KIND_CHECK, CheckItemHandler},
    {CTRL_KIND_SCROLL_BAR, ScrollBarItemHandler},
    {CTRL_KIND_SPIN, SpinItemHandler},
    {CTRL_KIND_STATIC, StaticItemHandler},
    {CTRL_KIND_OPTION_NOTE, OptionNoteItemHandler},
    {CTRL_KIND_SLIDER, SliderItemHandler},
    {CTRL_KIND_ICON_VIEW, IconViewItemHandler},
    {CTRL_KIND_BITMAP, BitmapItemHandler},
    {CTRL_KIND_STATE_ONLY, StateItemHandler},
    {0, nullptr},
};
// Fourteen kinds and the ending row; the scan relies on that row to stop.
static_assert(sizeof kCtrlKindTable / sizeof kCtrlKindTable[0] == 15);

}  // namespace

ItemHandler GetKindDefaultHandler(SHORT kind)
{
    // Only a row with both fields empty ends the scan, so asking for kind 0 gives null.
    for (const KindRow* row = kCtrlKindTable; row->kind != 0 || row->handler != nullptr; ++row)
        if (row->kind == kind)
            return row->handler;
    return nullptr;
}
