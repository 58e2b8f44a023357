// The control-kind table: the default item handler of each kind, scanned from the top.
#include "driver_ui/shell/sheet/control_kinds.h"

namespace {

struct KindRow {
    SHORT kind;
    ItemHandler handler;
};

// Kinds 0 and 3 never have a row; the others get theirs with their handlers.
const KindRow kCtrlKindTable[] = {
    {0, nullptr},
};

}  // namespace

ItemHandler GetKindDefaultHandler(SHORT kind)
{
    for (const KindRow* row = kCtrlKindTable; row->kind != 0 || row->handler != nullptr; ++row)
        if (row->kind == kind)
            return row->handler;
    return nullptr;
}
