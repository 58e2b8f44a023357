// The setting rule engine: outcome codes, change records and id lists, the fixed and model-data rules.
#pragma once

#include "platform/win32/types.h"

struct DddContext;
struct DddRecord;
struct DddRuleRecord;
struct DddElement;
struct DddList;

// Results shared by the rule operations.
constexpr WORD RULE_OK = 0;
constexpr WORD RULE_FAILED = 1;
constexpr WORD RULE_NO_MEMORY = 2;
constexpr WORD RULE_NONE = 6;

// Answers of rule_CompareValue.
constexpr WORD RULE_CMP_MISSING = 6;
constexpr WORD RULE_CMP_TYPES_DIFFER = 7;
constexpr WORD RULE_CMP_BAD_TYPE = 8;
constexpr WORD RULE_CMP_HOLDS = 9;
constexpr WORD RULE_CMP_FAILS = 10;
constexpr WORD RULE_CMP_NOT_FOR_TYPE = 11;

// Modes of a rule run.
constexpr int RULE_MODE_SHEET = 0;
constexpr int RULE_MODE_DEFAULTS = 1;
constexpr int RULE_MODE_CONSISTENCY = 2;
constexpr int RULE_MODE_RESET = 3;

// Bits of a rule's flags word.
constexpr WORD RULE_SKIP_IN_MODE2 = 0x100;
constexpr WORD RULE_SKIP_IN_MODE1 = 0x200;
constexpr WORD RULE_ONLY_MODE3 = 0x4000;
constexpr WORD RULE_PAPER_GROUP = 0x3C00;
constexpr WORD RULE_FLAGS_KEEP_CHANGED = 3;
constexpr WORD RULE_FLAGS_LATER_WINS = 4;

struct RuleContext {
    DddContext* ddd;
    void* devmode;
    void* settings;
};

// One setting with one value; value null means "use the stored value".
struct SettingValueRef {
    WORD func_id;
    WORD type;
    const void* value;  // the number, or for type 6 a pointer to the string pointer
};

// An id list: a count, storage that starts in the owner's inline room and moves to the heap.
struct IdList {
    WORD count;
    WORD room_size;
    WORD* items;
    WORD room[20];
};
void rule_InitIdList(IdList* list, WORD room_size);
WORD rule_ListAdd(IdList* list, WORD id);
bool rule_ListHas(const IdList* list, WORD id);
void rule_FreeIdList(IdList* list);

struct ChangeList {
    DWORD sheet_word;  // the sheet's own; cleared and copied, never set here
    WORD outcome;
    WORD involved;
    WORD count1;
    WORD room1[8];
    WORD* list1;  // kind 7 rules that fired
    WORD count2;
    WORD room2[8];
    WORD* list2;  // kind 8 rules that fired
    WORD count3;
    WORD room3[20];
    WORD* list3;  // settings to re-check and refresh
};

struct RangeCheckInfo {
    WCHAR text[128];
    LONG lower;
    LONG upper;
    WORD value_type;
    LONG whole_number;
    WORD scale;
    WORD input_flags;  // 1 convert to the shown unit, 2 0.01 inch when unit is 1, 4 fixed range
    DWORD unit;
    LONG decimals;
    UINT text_id;  // the resource the text came from, 0 for none
};

struct PromptAssignment {
    SettingValueRef ref;
    WORD size;
};
struct ConflictPrompt {
    WCHAR* first_text;
    WCHAR* second_text;
    WORD count;
    PromptAssignment* assignments;
};
void rule_FreeConflictPrompt(ConflictPrompt* prompt);

// Services of the stamp store the fixed rules ask; until the store registers, there are no stamps.
struct RuleStampServices {
    int (*count_stored)(HANDLE printer);                              // -1 failure
    bool (*read_bitmap_path_start)(HANDLE printer, const WCHAR* name, WORD* field);  // false: cannot be read
    bool (*is_stored)(HANDLE printer, const WCHAR* name);             // a built-in name counts as none
};
void rule_SetStampServices(const RuleStampServices* services);  // null restores "no stamps"
const RuleStampServices* rule_GetStampServices();

// Change records and id lists (rule_lists.cpp).
ChangeList* rule_CreateChangeList();
WORD rule_FreeChangeList(ChangeList* list);
WORD rule_ResetChangeList(ChangeList* list);
WORD rule_CopyChangeList(ChangeList* to, const ChangeList* from);
WORD rule_AddId(WORD id, WORD* room, WORD room_size, WORD** storage, WORD* count);
WORD rule_AddIds(WORD* room, WORD room_size, WORD** storage, WORD* count, const WORD* ids, WORD n);
WORD rule_AddToList1(ChangeList* list, WORD id);
WORD rule_AddToList2(ChangeList* list, WORD id);
WORD rule_AddToList3(ChangeList* list, WORD id);
void rule_KeepHigherPriority(WORD* outcome, WORD code);
WORD rule_CompareValue(int op, WORD c_type, const void* c, WORD v_type, const void* v);

// Reading and writing settings (rule_values.cpp). A cell holds one value of any type.
struct RuleValue {
    WORD type;
    LONG length;
    alignas(8) BYTE cell[16];  // the number, or the string pointer
};
// 0 read, 1 failure, 3 the id is not a setting.
WORD rule_ReadSetting(const RuleContext* ctx, WORD func_id, RuleValue* out);
LONG rule_ValueAsLong(WORD type, const void* value);
// The stored value as a number, or a wide string's text (which points into the buffers).
bool rule_ReadLong(const RuleContext* ctx, WORD func_id, LONG* out);
bool rule_ReadText(const RuleContext* ctx, WORD func_id, const WCHAR** out);
inline bool rule_IsEmptyText(const WCHAR* text) { return !text || text[0] == 0; }
const WCHAR* rule_ValueText(const void* value);  // type 6: the string behind the pointer
WORD rule_SetItem(const RuleContext* ctx, const SettingValueRef* ref);
WORD rule_TestCondition(const RuleContext* ctx, const SettingValueRef* ref);

// Paper checks (rule_paper.cpp).
struct PaperInputs {
    WORD paper, source, slip_sheet_tray, cover_tray, cover_sheet, output_tray, bypass_paper, interposer_paper;
    bool slip_sheets;
    WORD bits;  // involved bits
};
WORD rule_CollectPaperInputs(const RuleContext* ctx, const SettingValueRef* changed, PaperInputs* out);
WORD rule_GetPaperSize(const RuleContext* ctx, WORD paper, LONG* width, LONG* height);
// The printable area of a paper of its model record: a user-defined paper's size less the
// record's margins, held between its third and fourth size pairs; any other paper's third pair.
// False when the size cannot be read (the held size is still given).
bool rule_GetPrintableArea(const RuleContext* ctx, const struct DddPaperRecord* record, WORD paper, LONG* width,
                           LONG* height);
// 1 range found, 0 the class has no range for paper, 2 no such class.
WORD rule_GetValueClassRange(DddContext* ddd, WORD kind, WORD id, LONG range[4]);
WORD rule_CheckGroupFit(const RuleContext* ctx, int mode, WORD flags, const SettingValueRef* changed, WORD* involved);
WORD rule_CheckCustomSizeRange(const RuleContext* ctx, int mode, WORD flags, const SettingValueRef* changed);
WORD rule_CheckSizeRange(const RuleContext* ctx, WORD size_range_id, const SettingValueRef* changed, WORD* bits);
WORD rule_CheckSourceFit(const RuleContext* ctx, int op, const SettingValueRef* changed, WORD* bits);
bool rule_PaperGroupGate(int mode, WORD flags);

// Evaluation (rule_apply.cpp, rule_fixed.cpp, rule_model.cpp).
WORD rule_ApplySetting(int mode, HANDLE printer, DddContext* ddd, void* devmode, void* settings,
                       const WORD* restriction, WORD func_id, WORD type, const void* value, ChangeList* list,
                       WORD** changed_out, int record_selector);
WORD rule_HardCodedRules(HANDLE printer, const RuleContext* ctx, const SettingValueRef* ref, const ChangeList* saved,
                         ChangeList* list, IdList* changed);
WORD rule_GetDependents(WORD func_id, ChangeList* list);
bool rule_DocmonFeatureAvailable(DddContext* ddd);

// One run of a rule list: collect mode fills list, apply mode (list null) writes assignments.
struct RuleRun {
    int mode;
    HANDLE printer;
    RuleContext ctx;
    SettingValueRef ref;    // F and the candidate value or none
    const DddRecord* owner;  // the setting or option record the rules belong to, or none
    ChangeList* list;       // collect mode
    IdList* changed;        // changed ids, or none
};
WORD rule_EvalModelRules(RuleRun* run, const WORD* restriction, const ChangeList* saved, int record_selector);
WORD rule_RunRuleList(RuleRun* run, int kind, const WORD* numbers, WORD n);
// The kind 7 or 8 rule list of a setting or option record (none for another record), and its run.
const DddList* rule_RecordRules(const DddRecord* record, int kind);
WORD rule_RunRecordRules(RuleRun* run, const DddRecord* record, int kind);
WORD rule_EvalRule(RuleRun* run, int kind, const DddRuleRecord* rule, const void* head_value, WORD head_type);
WORD rule_EvalConditionList(RuleRun* run, int kind, const DddRuleRecord* rule, WORD* involved);
// Walks a kind 7 rule's condition terms group by group (terms that hold, or-runs, group ends) and
// hands each group that holds to visit: the indices of its terms that hold and their involved bits.
// visit answers 0 to go on, anything else stops the walk with that answer; 2 also means an error.
using RuleGroupVisitor = WORD (*)(void* data, const DddRuleRecord* rule, const IdList* terms, WORD mask);
WORD rule_WalkConditionGroups(RuleRun* run, const DddRuleRecord* rule, RuleGroupVisitor visit, void* data);
WORD rule_EvalCondition(RuleRun* run, const DddElement* term, WORD* bits);
WORD rule_ApplyActions(const RuleContext* ctx, const DddRuleRecord* rule, IdList* changed);
WORD rule_ApplyRuleRecords(int kind7, const RuleContext* ctx, IdList* changed, WORD n, const WORD* numbers);
WORD rule_ReadRule(DddContext* ddd, int kind, WORD number, DddRuleRecord** out);
void rule_FreeRule(DddRuleRecord* rule);
// The n-th value of a term as a value of its type; false past the end.
bool rule_TermValue(const DddElement* term, WORD n, BYTE cell[16], WORD* type);

// Registers the engine with the default pass.
void rule_RegisterEngine();
