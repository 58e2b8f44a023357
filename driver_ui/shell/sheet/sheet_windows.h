// The windows around a page: the sheet's Apply button, the tooltip window of a kind of dialog,
// and the height of an owner-drawn list's entries.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// Marks the sheet changed (PSM_CHANGED with the page) when its Apply button exists and is
// visible: 1 when sent, 0 otherwise.
int NotifySheetChanged(HWND page);
// A tooltip window (TTS_ALWAYSTIP) for the owner, in the resource module, with the maximum tip
// width when it is not 0; null when it cannot be made.
HWND CreateTipWindow(HWND owner, int max_width);
// Every owner-drawn entry is 15 pixels at 96 dots per inch, in the page's display resolution.
int GetListItemHeight(HWND page, int ctrl_id);
