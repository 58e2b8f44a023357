// What the sheet does with a rule outcome, the derived settings, and the consistency passes over all settings.
#pragma once

#include "driver_core/rules/rule_texts.h"

// Results of the reactions.
constexpr WORD RULE_GO_AHEAD = 9;
constexpr WORD RULE_NOT_MADE = 3;
constexpr WORD RULE_STOPPED = 10;
constexpr WORD RULE_ASK = 11;
constexpr WORD RULE_NO_REACTION = 1;

// Action kinds handed to the sheet with RULE_ASK.
constexpr WORD RULE_ACTION_RUN = 1;
constexpr WORD RULE_ACTION_RANGE_WARNING = 2;
constexpr WORD RULE_ACTION_STAMP_LIMIT = 3;
constexpr WORD RULE_ACTION_RUN_THEN_POSTER = 4;

WORD rule_ResolveFlags(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* list,
                       WORD policy, WORD* action, RangeCheckInfo* range);
WORD rule_CheckRange(const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* list, WORD* action,
                     RangeCheckInfo* range);
WORD rule_CheckStampLimit(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* list,
                          WORD* action);
WORD rule_RunAction(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                    const WCHAR* first, const WCHAR* second, const ChangeList* list);
WORD rule_ShowMessageAndContinue(HWND window, HINSTANCE resources, const RuleContext* ctx, const ChangeList* list);

WORD rule_BuildConflictPrompt(HANDLE printer, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                              ConflictPrompt* prompt);
WORD rule_SetItemList(const RuleContext* ctx, IdList* changed, WORD n, const PromptAssignment* assignments);

// Poster fit: 0 fits, 13 too large, 14 paper left unused, 1 failure; *ids gets the involved settings.
WORD rule_CheckPosterFit(const RuleContext* ctx, const SettingValueRef* changed, WORD** ids);
// The arithmetic of the check on the printable sizes (pw, ph) of the paper and (ow, oh) of the output.
WORD rule_PosterFitResult(WORD grid, LONG scale, LONG pw, LONG ph, LONG ow, LONG oh);
WORD rule_CheckConflicts(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref);
WORD rule_GetConflictMessage(HINSTANCE resources, HANDLE printer, DddContext* ddd, void* devmode, void* settings,
                             const DWORD units[2], WCHAR** text);

// Derived settings.
struct OutputTrayInputs {
    LONG finisher, output_bin, offset_stacking, staple, special_layout, fold;
    bool offset_tray, booklet, second_exit;
};
WORD rule_DeriveOutputTrayValue(const OutputTrayInputs* in);
WORD rule_DeriveOutputTray(const RuleContext* ctx, WORD* out);
WORD rule_UpdateOutputTray(const RuleContext* ctx, SettingValueRef* out, LONG* cell);
// 0 with the derived value, 1 failure.
WORD EvalLayoutKindRule(const RuleContext* ctx, LONG* out);
WORD EvalFuncRule(const RuleContext* ctx, WORD func_id, LONG* out);
WORD rule_ReapplyLinkedRules(DddContext* ddd, void* devmode, void* settings);

// Consistency passes.
WORD rule_ValidateRanges(HANDLE printer, const RuleContext* ctx, IdList* changed, const WORD (*ranges)[2]);
WORD rule_FixPaperSize(HANDLE printer, const RuleContext* ctx);
WORD rule_CheckPaperAndMedia(int repair, HANDLE printer, const RuleContext* ctx, IdList* changed);
WORD rule_ValidateAll(int repair, HINSTANCE resources, HANDLE printer, DddContext* ddd, void* devmode, void* settings,
                      int message, const DWORD units[2], WCHAR** text);
