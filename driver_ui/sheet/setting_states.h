// The runtime state of each setting bound on a sheet: the change records into which the rules
// write the availability of the setting as a whole and of each of its options, and the
// accessors that read them (model overrides first).
#pragma once

#include "driver_ui/sheet/sheet_tables.h"

struct ChangeList;
struct KeyedList;
struct MsgContext;

// Availability codes as the rules write them and the framework reads them.
constexpr SHORT STATE_AVAILABLE = 0;
constexpr SHORT STATE_DISABLED = 1;
constexpr SHORT STATE_HIDDEN = 6;
constexpr SHORT STATE_READ_ONLY = 14;
constexpr SHORT STATE_NOT_AVAILABLE = 15;

struct SettingState {
    WORD func_id;
    LONG option_count;
    ChangeList* whole;     // the setting as a whole
    ChangeList** options;  // one per option
};

// 2 when present; else a new state with its change records: 0; -1 on failure (nothing left).
int CreateSettingState(HWND page, WORD func_id, LONG option_count);
// Frees the state of the FuncID with its change records, if present.
void FreeSheetSettingState(WORD func_id, KeyedList* states);
// Frees a state that no list holds any more.
void FreeSettingState(SettingState* state);
// The option states of a setting: freed (the count 0), or one new change record per option in
// place of the old ones: 1, or 0 without a state or memory (then none are left).
void FreeOptionStates(SettingState* state);
int AllocOptionStates(SettingState* state, LONG option_count);
SettingState* SheetFindSettingState(HWND window, WORD func_id);

// The model configuration's display override first (hide 6, dim 1, show 0), else the state
// code of the whole-setting record, with its first 32-bit word in `word`: 1, or 0 without
// either.
int GetSettingAvailability(HWND window, WORD func_id, SHORT* state, DWORD* word);
int SetSettingAvailability(HWND window, WORD func_id, SHORT code);
// The same for one option; no override applies.
int GetOptionAvailability(HWND window, WORD func_id, LONG option, SHORT* state, DWORD* word);
int SetOptionAvailability(HWND window, WORD func_id, LONG option, SHORT code);
ChangeList* GetOptionState(HWND window, WORD func_id, LONG option);
// GetSettingAvailability of the control's current FuncID.
int GetCtrlAvailability(HWND window, const CtrlInfo* ctrl, SHORT* state, DWORD* word);
// The settings the rules would touch (the third list of the current setting's record).
int GetCtrlRuleTargets(HWND window, const CtrlInfo* ctrl, const WORD** list, int* count);
// The range a control's value may take: combo boxes of the fixed-range settings by their
// FuncID, other kinds by their option list (texts: 1 to the count; ranges: items 0 and 1).
int GetCtrlRange(const MsgContext* context, const CtrlInfo* ctrl, LONG* low, LONG* high);
