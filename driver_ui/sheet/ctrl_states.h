// The runtime state of each control of a sheet's pages: which of its links is current, and for
// each link the option index and the value read from the settings. Kept by the sheet record,
// by control id and page window.
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

struct MsgContext;
struct KeyedList;

// A setting's value as dm_GetValue reads it (texts and font records as pointers into the
// settings); also the form in which printer information hands values to the pages.
struct LinkState {
    WORD func_id;
    WORD value_type;
    LONG value_size;
    alignas(8) BYTE value[8];
};
static_assert(sizeof(LinkState) == 16);

struct CtrlLinkEntry {
    LONG option_index;  // of the current value in the link's option list, -1 when not found
    LinkState link;
};

struct CtrlState {
    int ctrl_id;
    int cur_link;  // kNoLink for none
    CtrlLinkEntry* entries;  // one per link
};

// 2 when the control already has a state; else a new one with no current link and an entry per
// link holding its FuncID: 0; -1 on failure.
int CreateCtrlState(HWND page, const CtrlInfo* ctrl, KeyedList* states);
// Removes and frees one state.
void FreeCtrlState(HWND page, int ctrl_id, KeyedList* states);
// Frees a state that no list holds any more.
void FreeCtrlStateRecord(CtrlState* state);
CtrlState* FindCtrlState(HWND page, const CtrlInfo* ctrl);

// The current link: 0 for a control with exactly one link, -1 without a state.
int GetCtrlCurLink(HWND page, const CtrlInfo* ctrl);
// Refuses n outside 0 to linkCount - 1 (and kNoLink): 1 set, 0 refused.
int SetCtrlCurLink(HWND page, const CtrlInfo* ctrl, int n);
// The option index kept for link n, or of the current link; -1 when none.
LONG GetCtrlLinkOption(HWND page, const CtrlInfo* ctrl, int n);
LONG GetCtrlCurOptionIndex(HWND page, const CtrlInfo* ctrl);
// The FuncID of the current link, 0 when none.
WORD GetCtrlCurFuncId(HWND page, const CtrlInfo* ctrl);
// The link state of link n, or of the current link (null when there is none).
LinkState* CtrlLinkAt(const MsgContext* context, const CtrlInfo* ctrl, int n);
LinkState* CtrlCurLink(HWND page, const CtrlInfo* ctrl);

// The fields of a link state; the value pointer points into the record. 1, or 0 without one.
int LinkGetInfo(LinkState* link, WORD* func_id, WORD* type, LONG* size, void** value);
WORD LinkGetFuncId(const LinkState* link);
WORD LinkGetType(const LinkState* link);
void* LinkGetValuePtr(LinkState* link);
