// The model configuration file: overrides of the model section, the DEVMODE merge tuning and forms.
#pragma once

#include "platform/win32/types.h"

struct DddContext;
struct DddPair;

struct ItemOverride {
    WORD func_id;
    LONG value;
    WORD flags;
};

struct SwitchValue {
    WORD id;
    LONG value;
};

// Flags of an item override.
constexpr WORD DME_DEFAULT = 1;
constexpr WORD DME_ENFORCED = 2;
constexpr WORD DME_HIDE = 4;
constexpr WORD DME_DIMOUT = 8;
constexpr WORD DME_SHOW = 0x10;

struct OverrideSet {
    WORD item_count;
    ItemOverride* items;
    WORD switch_count;
    SwitchValue* switches;
};

struct DmePair {
    LONG result;
    LONG key;
    BYTE changed;
};

struct DmeItem {
    WORD id;
    WORD changed;
    SHORT merge;
    SHORT default_value;
    SHORT mode;
    SHORT windows_value;
    WORD pair_count;
    DmePair* pairs;
};

constexpr int DME_ITEM_COUNT = 6;

struct DmeRecord {
    BYTE exists;
    BYTE form_db_mode;
    DmeItem items[DME_ITEM_COUNT];
};

// Configuration file and model section (dme_overrides.cpp).
WCHAR* dme_GetCfgPath(DddContext* context);
OverrideSet* dme_LoadOverrideSet(const WCHAR* model_name, const WCHAR* cfg_path);
void dme_FreeOverrideSet(OverrideSet* set);
WCHAR* dme_GetComment(const WCHAR* model_name, const WCHAR* cfg_path);
BOOL dme_ApplyOverrides(const OverrideSet* set, void* devmode, void* settings_block, int mode);
BOOL dme_FindOverride(WORD func_id, const OverrideSet* set, WORD* flags);
BOOL dme_IsEnforced(WORD func_id, const OverrideSet* set);
BOOL dme_GetOverrideValue(WORD func_id, const OverrideSet* set, ULONG_PTR* cell, WORD value_type);
// The setting value a configuration value stands for, by the translation table.
bool dme_TranslateValue(WORD func_id, LONG config_value, LONG* setting_value);

// The "DME" section (dme_merge.cpp).
DmeRecord* dme_LoadDme(const WCHAR* cfg_path, int section_number);
void dme_FreeDme(DmeRecord* record);
BOOL dme_GetFormDbValue(const DmeRecord* record);
BOOL dme_IsFormDbMode(const DmeRecord* record);
BOOL dme_MapValue(const DmeItem* item, LONG value, LONG* mapped);
int dme_GetMerge(const DmeRecord* record, int index, SHORT* merge);
int dme_GetItemMode(const DmeRecord* record, int index, SHORT* mode);
int dme_MapDevmodeValues(const DmeRecord* record, void* devmode);
BOOL dme_ApplyFieldRules(const DmeRecord* record, DWORD fields, DWORD* result);
BOOL dme_AdjustFields(const DmeRecord* record, DWORD fields, LONG collate, DWORD* result);
int ext_Query(void* a, void* b, void* c, void* d);

// The form list of a context (dme_forms.cpp).
void dme_FreeFormList(DddContext* context);

// One form of the context's form list; sizes in 0.001 mm.
struct FormListEntry {
    WORD index;         // 1-based number of the spooler form, 0 for the custom-size paper
    WCHAR name[64];
    LONG width;
    LONG height;
    WORD paper;         // the model paper's number, 512 + n for the n-th user form
    RECTL imageable;
};

struct FormList {
    WORD model_count;
    WORD user_count;
    FormListEntry* entries;
};

constexpr int DME_NO_CONTEXT = -1;
constexpr int DME_NO_LIST = -2;
constexpr int DME_NOT_FOUND = -3;
constexpr int DME_FAILED = -100;

// What a form query asks for or searches by.
constexpr int DME_FORM_PAPER = 1;
constexpr int DME_FORM_INDEX = 2;
constexpr int DME_FORM_NAME = 3;
constexpr int DME_FORM_SIZE = 4;

// The model's custom size range in 0.1 mm: the smallest and largest size of the custom-range
// paper (262), else of the free size (256); false when the model has neither.
bool dme_GetCustomSizeRange(DddContext* context, DddPair* low, DddPair* high);
LONG dme_GetFormDbSetting(DddContext* context, const void* settings_block);
int dme_BuildFormList(HANDLE printer, DddContext* context, const void* settings_block);
BOOL dme_HasFormList(const DddContext* context);
int dme_GetFormCount(const DddContext* context, WORD* count, int kind);
int dme_FindForm(const DddContext* context, int by, const void* key, int what, void* out);
int dme_GetFormByIndex(const DddContext* context, WORD position, int what, void* out);
int dme_GetFormNames(const DddContext* context, int what, void** array, DWORD* bytes, BOOL with_custom,
                     WORD* custom_position);
int dme_GetFormGeometry(const DddContext* context, WORD paper, SIZEL* size, SIZEL* printable, POINTL* left_bottom,
                        POINTL* right_top);
