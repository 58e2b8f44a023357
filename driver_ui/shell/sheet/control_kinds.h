// The control kinds and their default item handlers.
#pragma once

#include "driver_ui/shell/sheet/sheet_tables.h"

// The default handler of the kind, or null.
ItemHandler GetKindDefaultHandler(SHORT kind);
