// The tray table: each paper source code and the five tray settings linked to it.
#pragma once

#include "platform/win32/types.h"

// 1 and the five tray settings of a paper source code; 0 for a source without a tray.
int rule_GetLinkedItems(WORD source, WORD out[5]);
// 1 and the fourth and fifth settings of the tray whose first setting is `first`; 0 for none.
int tray_GetLinkedPair(WORD first, WORD* fourth, WORD* fifth);
