// The margin editor (page 28 of the paper tab's nested sheet): the margins kept for each paper of
// the list (FuncID 1824), edited side by side through FuncIDs 1825 (left), 1827 (top), 1826
// (right) and 1828 (bottom), checked against the side's range and the paper's size, and stored
// in the margin store when the nested sheet is applied.
#pragma once

#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/edit_desc.h"

struct DddContext;

// The controls.
constexpr int kCustomMarginsCheck = 1658;
constexpr int kMarginPaperCombo = 1361;
constexpr int kMarginEdits[4] = {1666, 1676, 1681, 1686};   // by side: left, top, right, bottom
constexpr int kMarginSpins[4] = {1667, 1677, 1682, 1687};
constexpr int kMarginIcons[4] = {1661, 1663, 1662, 1664};
constexpr int kMarginUnitLabels[] = {1668, 1678, 1683, 1688, 0};
constexpr int kMarginDefaultsButton = 1090;

// The settings.
constexpr WORD FUNC_CUSTOM_MARGINS = 387;  // 1: the kept margins are edited and stored
constexpr WORD FUNC_EDGE_TO_EDGE = 383;    // 1: with no kept margins the edits show 0
constexpr LONG kMarginsOn = 1;

// The messages.
constexpr int kMarginRangeMessage = 700;
constexpr int kMarginNotStoredMessage = 727;

// One paper's four margins (0.1 mm), in side order, as the margin store keeps its entries.
struct MarginEntry {
    WORD paper;
    WORD padding;
    LONG side[4];
};
static_assert(sizeof(MarginEntry) == 20);

// The editor's state, one per sheet while the margin page lives (SheetState::margin_edit).
struct MarginEditState {
    DWORD reset_requested;  // 1 after restore defaults
    LONG minimum[4];        // of each side: the range of edit 1666
    LONG maximum[4];
    LONG defaults[4];  // the store's default margins for the orientation
    LONG zeros[4];     // shown while no margins are kept and edge-to-edge printing is on
    DWORD model_count;
    MarginEntry* model;  // the smallest margins of each paper of the model data
    DWORD edited_count;
    MarginEntry* edited;  // one per option of FuncID 1824, in option order: the margins in force
    WCHAR* seed_base;     // model-data information text 30
};

// The state of the page's sheet, or null.
MarginEditState* GetMarginEditState(HWND page);
// A new state for the page (its sheet keeps it); 1, or 0 with nothing left behind.
int CreateMarginEditState(MsgContext* context, HWND page);
// The state freed and cleared from the sheet.
void FreeMarginEditState(HWND page);

// The smallest margins of each paper record of the model data, in side order for the
// orientation: 1 with the entries (std::free) and their count, or 0.
int BuildMinMarginTable(DddContext* model, int orientation, DWORD* count, MarginEntry** entries);

// Side 0 to 3 (4: all four) of the values written into FuncIDs 1825, 1827, 1826, 1828 of the
// context's settings. 1, or 0.
int WriteMarginFuncIDs(MsgContext* context, int side, const LONG values[4]);
// The entry of the current paper (FuncID 1824) in the array: 1 with its index, or 0.
int FindMarginEntry(const MsgContext* context, const MarginEntry* entries, DWORD count, DWORD* index);
// The margin setting's side of the current paper's entry written into the setting: 1, or 0.
int ShowEntryMargin(MsgContext* context, const MarginEntry* entries, DWORD count, WORD func_id);
// The setting's value read into the side of the current paper's edited entry: 1, or 0.
int ReadBackMargin(MsgContext* context, WORD func_id, MarginEditState* state);

// The typed margin of the edit checked and kept: true when it was kept, was unchanged, or the
// edit is disabled. A value outside the side's range shows 700 (MarginRangeWarning), one the
// paper cannot take 727; the stored value is then shown again and the edit takes the focus.
bool CommitMarginEdit(MsgContext* context, const CtrlInfo* ctrl);
// Message 700 for the margin setting with its limits (0.1 mm) in the sheet's unit.
void MarginRangeWarning(MsgContext* context, WORD func_id, LONG minimum, LONG maximum);

// The margin icon of control 1661 to 1664 for the orientation with its option count: 0 with the
// icon, 1 for another value, more than two options or another control.
int MarginIconFor(int ctrl_id, LONG orientation, LONG options, int* icon);
int MarginIconChooser(MsgContext* context, WORD func_id, int ctrl_id, int* icon);

// The value check the margin edits name: a step of an up-down is refused (2, message 727 once
// per click) unless the paper can take it; every other message goes on (1).
int MarginStepCheck(MsgContext* context, UINT message, const CtrlInfo* ctrl, EditDesc* edit, void* value,
                    void* holder);

// The handlers of the page's rows.
LONG_PTR MarginPageHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MarginEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MarginSpinHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MarginPaperHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor);
LONG_PTR MarginUnitHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MarginIconHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                           void* descriptor);
LONG_PTR MarginDefaultsHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor);

// The page's procedure, with MarginApply in the apply slot.
INT_PTR MarginPageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The nested sheet's apply of the margin page: with the state, the store reset first after
// restore defaults, then with kept margins every edited entry stored (per user when the sheet's
// host class is not 0, else into the printer's margin array) and FuncID 463 set to that choice;
// then the framework's apply. A store that fails shows 727 and refuses the apply, so that the
// sheet stays on the page.
LONG_PTR MarginApply(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args);
