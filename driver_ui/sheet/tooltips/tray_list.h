// The entries of the tray lists (the combo boxes of the paper source 265, the cover and slip
// sheet trays 333 and 389, and the cover trays 407 to 409) in three columns: the tray's name,
// the paper and feed set for it with the feed's icon, and the name of its media.
#pragma once

#include "driver_ui/sheet/list_engine.h"

// The list's draw callback (LIST_DRAW_CALLBACK): the entry drawn by DrawListItem with
// DrawTrayEntry for its text.
LONG_PTR TrayListDrawCallback(MsgContext* context, const DRAWITEMSTRUCT* item, const CtrlInfo* ctrl,
                              const ListDesc* desc, int mode);
// The text of entry `item` from (x, y): its three columns, or its name and a note. The columns
// begin at the dialog units 78 and 135 and end at the list's width.
void DrawTrayEntry(MsgContext* context, const CtrlInfo* ctrl, const DRAWITEMSTRUCT* item, int mode, int x, int y);
// Columns 2 and 3 of a tray the settings core links three settings to: 1, or 0 when the first
// cannot be read.
int DrawLinkedSettings(MsgContext* context, const WORD linked[3], const DRAWITEMSTRUCT* item, int y, int second_edge,
                       int third_edge, int width);
// Column 3 of a source without linked settings, on models of class 3 and 4: the media of the
// automatic source (7) or of the manual feeds (4, 260).
int DrawTrayNote(MsgContext* context, const CtrlInfo* ctrl, LONG option, const DRAWITEMSTRUCT* item, int y,
                 int third_edge, int width);
