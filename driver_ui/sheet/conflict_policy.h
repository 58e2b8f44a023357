// The conflict policy of a setting change: whether the change may be made (a range check, a
// question to the user, a message, a refusal), the change written with every setting the rules
// make follow it, and the list of the settings that changed.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

struct ChangeList;
struct ConflictPrompt;
struct DddContext;
struct IdList;
struct RangeCheckInfo;
struct RuleContext;
struct SettingValueRef;

// Outcomes between the steps of a change (the rules' own codes 9, 10 and 11 too).
constexpr WORD POLICY_ERROR = 1;
constexpr WORD POLICY_REFUSED = 2;    // handed on as an error
constexpr WORD POLICY_UNCHANGED = 3;  // nothing to change
constexpr WORD POLICY_CHANGED = 4;

// The bits of a policy's flag word that the policy itself looks at.
constexpr WORD POLICY_RANGE_INFO = 0x8;     // the range check learns the edit's unit and decimals
constexpr WORD POLICY_PROMPT = 0x20;        // the conflict prompt is built before asking
constexpr WORD POLICY_LAYOUT_KIND = 0x80;   // the layout-kind rules run after the change

// The edit-search modes of FindEditForSetting.
constexpr int EDIT_SEARCH_CURRENT = 0;  // the edit whose current link is the setting
constexpr int EDIT_SEARCH_ANY = 1;      // the edit that has the setting among its links

// Display codes FindEditForSetting gives the range check.
constexpr WORD EDIT_SHOWN_CONVERTED = 1;  // the number format converts the value
constexpr WORD EDIT_SHOWN_IN_UNIT = 2;    // the edit shows a length in the sheet's unit
constexpr WORD EDIT_NONE = 4;             // the active tab has no edit for the setting

// The policy row of a FuncID: flags and value flags (an unlisted one answers 4 and 2).
void GetConflictPolicy(WORD func_id, WORD* flags, SHORT* value_flags);
// The flag word a change is decided by: the value flags when a value is given and they lack
// 2, else the flags.
WORD EffectivePolicyFlags(WORD func_id, bool with_value);

// The equality test against the stored value (263 and 266 go on when equal), then the policy.
// An outcome; *changed (malloc, ended by 0) only with POLICY_CHANGED.
WORD ConfirmSettingChange(HWND window, HANDLE printer, int edit_mode, DddContext* model, void* devmode, void* settings,
                          WORD func_id, WORD type, const void* value, WORD** changed, ChangeList* record);
// The policy of the change: POLICY_CHANGED with the changed list, or another outcome and none.
WORD CheckConflictPolicy(HWND window, HANDLE printer, int edit_mode, DddContext* model, void* devmode, void* settings,
                         WORD func_id, WORD type, const void* value, WORD** changed, ChangeList* record);
// Runs the action the rules asked for: 1 the rules' own reaction, 2 the range warning, 3 the
// box that no more stamps fit, 4 the reaction and then the poster's conflicts. An outcome.
WORD AskPolicyAction(HWND window, HANDLE printer, const RuleContext* rules, const SettingValueRef* setting,
                     const ChangeList* record, WORD action, const RangeCheckInfo* warning, const ConflictPrompt* prompt);
// Writes the value and what the fired rules and the prompt's reset list assign, collecting
// their FuncIDs: POLICY_CHANGED, POLICY_UNCHANGED, or POLICY_ERROR.
WORD ResolveChange(const RuleContext* rules, const SettingValueRef* setting, WORD reset_count,
                   const struct PromptAssignment* reset, IdList* changed, const ChangeList* record);
// After a change of the orientation (7) or the pages per sheet (295): the layout kind (267),
// stapling (320) and punching (341) follow their shown settings. 0 when all were written, 1
// otherwise (or for another FuncID).
WORD ApplyLayoutKindRules(const RuleContext* rules, const SettingValueRef* setting);
// The first edit of the sheet's active tab for the setting: 1 with its decimal places and
// display code, else 0 with EDIT_NONE.
int FindEditForSetting(HWND window, int mode, WORD func_id, LONG* decimals, WORD* display);
