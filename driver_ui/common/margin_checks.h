// Paper margins that must leave room on their paper: the check of one edit, the user-defined
// papers whose stored margins no longer fit, and the reset of their margins.
#pragma once

#include "driver_core/rules/rule_engine.h"  // RuleContext: the model, DEVMODE and settings block

struct MarginArray;

// What CheckMarginFit compares: a quad of margins against the paper's size, or a new width
// or length of the paper against its stored margins.
constexpr int MARGIN_EDIT = 0;
constexpr int SIZE_EDIT = 1;
constexpr int AXIS_WIDTH = 0;
constexpr int AXIS_LENGTH = 1;

constexpr int kMisfitListSize = 21;
// The margin settings: where the margins live (a byte: 0 the printer, else the user).
constexpr WORD kMarginsPerUser = 463;

// 1 when the margins fit, -1 when they do not, 0 when the check cannot be made.
// MARGIN_EDIT: the quad (sides 0 and 2 across the paper's width in portrait, its length in
// landscape; sides 1 and 3 the other way) at `side` (0 to 3, or 4 for both pairs) against the
// paper's size. SIZE_EDIT: `new_size` as the paper's width or length (`side` an AXIS_)
// against the paper's margins in `array` (or the user's, with `per_user`).
int CheckMarginFit(HANDLE printer, const RuleContext* context, WORD paper, int side, const LONG quad[4],
                   LONG new_size, const MarginArray* array, int per_user, int mode);

// The model's user-defined papers (the custom slots and the free size, at most 21, in the
// model's order) checked against their stored margins: 1 when all fit, -1 when some do not
// (entered in `papers` at their places, 0 elsewhere), 0 when the check fails.
int FindMisfitPapers(HANDLE printer, void* devmode, void* settings, DddContext* model, int per_user,
                     WORD papers[kMisfitListSize]);

// The default margins stored for every paper of the list (per user, or in the printer's
// margin array), and FuncID 463 set to `per_user`. 1, or 0 on a failure (the papers handled
// so far keep their new margins).
int ResetPaperMargins(HANDLE printer, const RuleContext* context, int per_user, const WORD papers[kMisfitListSize]);
