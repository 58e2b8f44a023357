// The DEVMODE engine: buffer rules, the driver's own DEVMODE, merging, consistency rules, the effective getter.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

// ---- Buffers and header checks (dm_buffer.cpp) ---------------------------------------------

constexpr int DEVMODE_KIND_PUBLIC = 1;  // the first 1576 bytes; any other kind is all 5552

void* dm_AllocDevmode(int kind);
DWORD dm_DevmodeSize(int kind);
void dm_CopyDevmode(void* dst, const void* src, int kind);
void dm_ZeroDevmode(void* buffer, int kind);

// The driver's own DEVMODE: header items 2, 4, 5, 258 and 259 pass, and it holds 1576 bytes.
// devmode_bytes is how much the caller's buffer holds (-1: at least dmSize + dmDriverExtra).
bool IsDriverDevmode(DddContext* context, const void* devmode, const void* settings_block);
bool dm_CheckForQueryPrint(const void* devmode);

// Custom paper slots 0-19: codes 262-266 and 287-301.
bool dm_IsCustomPaper(int code);
bool dm_IsUserPaper(int code);
int dm_CustomPaperSlot(int code);
int dm_CustomPaperCode(int slot);
bool dm_IsCustomPaperFuncID(WORD func_id);
bool dm_GetCustomSize(const void* devmode, const void* settings_block, LONG* width, LONG* length);
bool dm_SetCustomSize(int mode, void* devmode, void* settings_block);
LONG dm_GetFreeSizeAsGiven(const void* devmode, const void* settings_block);

// The item-table walk: rows 0-11.
bool SettingItemTable_GetArea(int row, WORD* area);
WORD SettingItemTable_GetFuncID(int row, int n);

// ---- Merge and rules (dm_merge.cpp, dm_rules.cpp) ------------------------------------------

int MergeDevmode(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer, WORD kind);
int MergeDevmodeTraced(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer, WORD kind);
int MergeDevmodeCore(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer,
                     WORD kind, LONG policy);
int ApplyConsistencyRules(DddContext* context, void* out, const void* in, void* settings_block, HANDLE printer,
                          DWORD fields, DWORD input_bits, WORD kind, LONG policy);

int UpdateAdjustRangeMask(void* devmode, void* settings_block);
int ApplyPairRule(void* devmode, void* settings_block, LONG value, WORD source, WORD target);
int FixDefaultSourceRule(void* devmode, void* settings_block);
int SyncTTOptionPair(void* devmode, void* settings_block, WORD changed);
int SyncIcmMethod(void* devmode, void* settings_block);
int FixColorSettings(void* devmode, void* settings_block);
int SyncResolutionFields(DddContext* context, void* out, const void* in, void* settings_block, WORD mode);
int LimitResolution(void* devmode);
int ApplySettingDefault(DddContext* context, void* devmode, WORD func_id, void* settings_block);

// ---- Whole images and the getter (dm_effective.cpp) ---------------------------------------

int dm_CompareGroups(const void* a, const void* b, const void* settings_block);
// Writes one number item; the size comes from the width of its type.
WORD dm_SetValueByType(void* devmode, void* settings_block, WORD func_id, WORD type, ULONG_PTR value);
// 0 with the value or its neutral value, 3 on failure.
WORD dm_GetEffectiveItem(WORD func_id, const void* devmode, const void* settings_block, WORD* type, LONG* size,
                         ULONG_PTR* value);
// The value as one number, or 0xFFFFFFFF when it cannot be read. A stored 0xFFFFFFFF of a 32-bit
// item reads the same: callers of such items use dm_GetEffectiveItem.
ULONG_PTR dm_GetEffectiveValue(const void* devmode, const void* settings_block, WORD func_id, WORD type);
