// The windows around a page: the sheet's Apply button, the tooltip window of a kind of dialog,
// and the height of an owner-drawn list's entries.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// Marks the sheet changed (PSM_CHANGED with the page) when its Apply button exists and is
// visible: 1 when sent, 0 otherwise.
int NotifySheetChanged(HWND page);
// Mirrors the sheet of a page for a right-to-left language: the sheet window and its tab
// controls ("SysTabControl32") get the right-to-left layout, not inherited by their children.
void MirrorSheetLayout(HWND page);
// A visible static picture control (SS_BITMAP, centred, in its real size) at the top of the
// parent's z-order: over the placeholder control's rectangle when `placeholder_id` is not 0,
// else at `corner` in `size` (a missing one counts as 0). 1, or 0.
int CreateStaticOverlay(HWND parent, int ctrl_id, int placeholder_id, const POINT* corner, const SIZE* size,
                        DWORD ex_style);
// A tooltip window (TTS_ALWAYSTIP) for the owner, in the resource module, with the maximum tip
// width when it is not 0; null when it cannot be made.
HWND CreateTipWindow(HWND owner, int max_width);
// Every owner-drawn entry is 15 pixels at 96 dots per inch, in the page's display resolution.
int GetListItemHeight(HWND page, int ctrl_id);
