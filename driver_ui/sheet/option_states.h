// The rules' availability of every option of a list control's current setting, which the
// owner-drawn lists show as icons and which stepping to the next option reads.
#pragma once

#include "driver_ui/sheet/msg_context.h"

// Evaluates the current link's setting with each of its options into that option's state
// record: 1, or 0 at the first failure (or without a list or states).
int EvalOptionStates(MsgContext* context, const CtrlInfo* ctrl);
