// The handlers of the paper options dialog (dialog 20) that other dialogs may share: the paper
// list that offers only the papers the model allows there, and the note that tells how to load
// the paper.
#pragma once

#include "driver_ui/sheet/control_kinds.h"

// The model information item that lists the papers of the paper options dialog.
constexpr WORD kAllowedPapersInfo = 34;

// List 1529 (the paper): on activation and refresh every paper that the model's item 34 does not
// list is marked unavailable (option state 1) before the list is filled; a drop-down keeps those
// marks (it answers 0 without the default handling, which would evaluate the states again).
LONG_PTR AllowedPaperListHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                 const CtrlInfo* ctrl, void* descriptor);
// Marks the options of the FuncID's list whose values item 34 does not hold: 1, or 0 when the
// item or the list cannot be read (nothing is marked then).
int MarkAllowedPapers(MsgContext* context, WORD func_id);

// Static 1524: the loading note that paper, orientation and FuncIDs 328 and 437 choose, shown as
// the static's resource text (nothing when a setting cannot be read or the combination has no
// note).
LONG_PTR FeedNoteHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                         void* descriptor);
// The note's string id for the context's settings, or -3.
int FeedNoteString(MsgContext* context);
