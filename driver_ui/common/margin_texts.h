// The texts of the margin note: the default margin, a user-defined paper's size, and the
// note of the papers whose margins were reset.
#pragma once

#include "driver_core/rules/rule_engine.h"  // RuleContext
#include "driver_ui/common/margin_checks.h"
#include "platform/win32/module.h"

// New texts (GlobalFree); 1, or 0 and no text.
// "4.6 mm": the default margin with one decimal and the unit (string 460).
int DefaultMarginText(HINSTANCE resources, WCHAR** out);
// The free size by the model's name of it; a custom slot by its name and size in whole
// millimetres; either followed by string 729. 0 for any other paper.
int PaperSizeText(HINSTANCE resources, const RuleContext* context, WORD paper, WCHAR** out);

// One line per paper of the list (string 706 with the paper's text and the default margin's),
// in the list's order, as the message `message_id` formats them (TEXT_GIVEN: the lines
// themselves); with `append` the note goes after the text already in `text`, else it
// becomes the text. 1 (nothing done for an empty list), or 0 leaving `text` as it was.
int MarginNoteText(HINSTANCE resources, const RuleContext* context, int message_id,
                   const WORD papers[kMisfitListSize], WCHAR** text, BOOL append);
