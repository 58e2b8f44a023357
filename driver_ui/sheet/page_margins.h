// The margin check of a page that edits a paper's margins or a user-defined paper's size.
#pragma once

#include "driver_ui/sheet/msg_context.h"

// Whether a paper's margins still leave room on it, as the page's settings stand: with mode
// MARGIN_EDIT the quad with `value` in `side` (0 to 3, or 4 for all four), with SIZE_EDIT
// `value` as the paper's new width (side AXIS_WIDTH) or length against its stored margins. It
// stores nothing. 1 fits, -1 does not, 0 when the check cannot be made.
int SetPaperMargin(MsgContext* context, const LONG quad[4], WORD paper, int side, LONG value, int mode);
