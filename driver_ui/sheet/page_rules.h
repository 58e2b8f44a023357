// The settings behind a page's controls: their values read into the control states, each
// control's current link chosen among its available settings, and the availability of each
// bound setting and option evaluated by the rules.
#pragma once

#include "driver_ui/sheet/msg_context.h"

// Reads every link's value (virtual settings excepted) from the context's settings into its
// link state: 1, or 0 when a read fails.
int ReadLinkValues(MsgContext* context, const CtrlInfo* ctrls, int count);
// Keeps a control's current link only while its setting has a list and is available (0, 14 or
// 15), else the first such link becomes current; the option index of each list link follows
// its value; a control of one link always ends on link 0. 1.
int InitCtrlLinks(MsgContext* context, const CtrlInfo* ctrls, int count);
// Evaluates, for each link evaluated in the pass, the setting's availability and that of its
// options (pass LINK_PASS_ACTIVATE: every option; LINK_PASS_REFRESH: the current one), leaving
// out the settings in `changed`: 1, or 0 when the rules fail.
int EvalPageRules(MsgContext* context, const CtrlInfo* ctrls, int count, WORD pass, const WORD* changed);
