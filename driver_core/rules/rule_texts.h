// Texts of rule outcomes: display texts of settings and values, numbers and sizes, lists and message boxes.
#pragma once

#include "driver_core/rules/rule_engine.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"

constexpr int RULE_TEXT_CHARS = 128;  // names and value texts
constexpr int RULE_LIST_CHARS = 512;  // one list of lines

// Resource texts of the rule boxes.
constexpr UINT RT_RULE_CAPTION = 265;
constexpr UINT RT_RULE_DECIMAL = 9241;

// A new text of resource id formatted with string arguments; capacity 0 or less means 1024.
// 1 when the text has at most capacity - 2 characters, else 0 and no text. The caller frees it.
int rule_FormatString(HINSTANCE resources, WCHAR** out, int capacity, UINT id, ...);

// Numbers: scale 1 plain, otherwise whole part, separator and the fraction's digits.
int rule_FormatScaledValue(HINSTANCE resources, int whole_number, WCHAR* out, WORD scale, WORD type,
                           const void* value);
int rule_FractionZeros(WORD scale, DWORD fraction);
// Divisor 1 or 10 (tenths).
int rule_FormatItemNumber(WCHAR* out, WORD divisor, WORD type, const void* value);

int rule_FormatCustomSize(HINSTANCE resources, const RuleContext* ctx, WORD paper, const DWORD units[2], WCHAR* out);
int rule_FormatSizeRange(HINSTANCE resources, DddContext* ddd, WORD kind, WORD id, const DWORD units[2], WCHAR* out);

int rule_GetDisplayText(int sizes, HINSTANCE resources, const RuleContext* ctx, WCHAR* out, WORD func_id,
                        const void* value, const DWORD units[2]);
// An empty line for a setting whose name begins with "!".
int rule_FormatNameValue(int sizes, HINSTANCE resources, const RuleContext* ctx, WCHAR* out, WORD func_id,
                         const void* value, const DWORD units[2]);

// Lists of lines; each returns the number of lines, or -1 on a failure (no text).
int rule_ListSettingValues(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, int count,
                           const DWORD units[2], WCHAR* out);
int rule_ListInvolvedSettings(HINSTANCE resources, const RuleContext* ctx, WORD changed, WORD mask, WORD* skip,
                              const DWORD units[2], WCHAR* out);
// The settings of each group of conditions that holds, over the given kind 7 rules; terms on the
// changed setting, size ranges, 342/343, skipped settings and a second on/off setting are left out.
int rule_ListConflictingSettings(int sizes, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* changed,
                                 const WORD* rules, WORD n, WORD* skip, const DWORD units[2], WCHAR* out);
int rule_ListAssignments(int sizes, HINSTANCE resources, const RuleContext* ctx, const WORD* rules, WORD n,
                         const DWORD units[2], WCHAR* out);
bool rule_AddToZeroList(WORD* list, WORD id);  // 20 slots with the terminator

// Box texts; each answers a new text or none.
WCHAR* rule_BuildPosterText(HINSTANCE resources, const RuleContext* ctx, WORD flags, const SettingValueRef* changed,
                            const WORD* ids, const DWORD units[2]);
WCHAR* rule_BuildRangeWarning(HINSTANCE resources, const RuleContext* ctx, WORD func_id, const WCHAR* name,
                              const RangeCheckInfo* info, const DWORD units[2]);
WCHAR* rule_BuildOptionWarning(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref, WORD outcome,
                               const DWORD units[2]);
WCHAR* rule_BuildConflictText(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                              const ChangeList* list, const WCHAR* first_prompt, const WCHAR* second_prompt,
                              bool question, const DWORD units[2]);
WCHAR* rule_BuildStopText(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                          const ChangeList* list, const DWORD units[2]);
WCHAR* rule_BuildValueQuestion(HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                               const ChangeList* list, const DWORD units[2]);
WCHAR* rule_BuildRuleNote(HINSTANCE resources, const RuleContext* ctx, const ChangeList* list, const DWORD units[2]);
WCHAR* rule_BuildChangedList(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, const DWORD units[2]);
// M = -3: the lines themselves; any other M: format M with the lines.
WCHAR* rule_ListChangedSettings(HINSTANCE resources, const RuleContext* ctx, const WORD* ids, int message,
                                const DWORD units[2]);

// Boxes owned by the sheet page. Without a page's sheet state (a caller with no window, such as
// rendering) no box is shown and nothing waits for an answer.
int rule_ShowBox(HWND window, HINSTANCE resources, const WCHAR* text, UINT style);
int rule_ShowConflictWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                             const ChangeList* list, const WCHAR* first, const WCHAR* second);
int rule_AskConflict(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                     const ChangeList* list, const WCHAR* first, const WCHAR* second);
int rule_AskValueQuestion(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                          const ChangeList* list);
int rule_ShowStopBox(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                     const ChangeList* list);
int rule_ShowOptionWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, const SettingValueRef* ref,
                           WORD outcome);
int rule_ShowRuleNote(HWND window, HINSTANCE resources, const RuleContext* ctx, const ChangeList* list);
int rule_ShowPosterBox(HWND window, HINSTANCE resources, const RuleContext* ctx, WORD flags,
                       const SettingValueRef* changed, const WORD* ids);
int rule_ShowWarning(HWND window, HINSTANCE resources, const RuleContext* ctx, WORD scale, LONG whole_number,
                     WORD func_id, const WCHAR* name, WORD type, LONG lower, LONG upper);
int rule_ShowItemMessage(HWND window, HINSTANCE resources, const RuleContext* ctx, const WORD* ids);
