// The dialogs of the framework itself, which any tab may list: a nested page (tab 39) and two
// sub-dialogs (tabs 40 and 41), each served by the framework's dispatcher alone.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

extern const PageInfoHead kNestedPage39;
extern const PageInfoHead kSubDialog40;
extern const PageInfoHead kSubDialog41;
