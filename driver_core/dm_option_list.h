// The list of selectable values of one setting that a property page shows.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct SettingDescriptor;

struct OptionItem {
    ULONG_PTR value;  // texts: an allocated wide text
    WCHAR* name;      // allocated
    HANDLE icon;
    HANDLE palette;
};

struct OptionList {
    WORD func_id;
    WCHAR* name;  // the setting's display name, allocated
    WORD kind;    // 0 while not built
    WORD value_type;
    LONG count;   // -1 while not built
    OptionItem* items;
};

OptionList* OptionList_New();
// Header of a list (kind, count, name) from the descriptor's handler or the model data.
bool OptionList_Fill(DddContext* context, WORD func_id, void* data, OptionList* list,
                     const SettingDescriptor* descriptor, const void* value, const void* caller_data);
WORD OptionList_GetKind(const OptionList* list);
void OptionList_SetKind(OptionList* list, WORD kind);
LONG OptionList_GetCount(const OptionList* list);
const OptionItem* OptionList_GetItem(const OptionList* list, LONG index);
const OptionItem* OptionList_GetItemAt(const OptionList* list, LONG index);
const WCHAR* OptionList_GetName(const OptionList* list, LONG index);
HANDLE OptionList_GetIcon(const OptionList* list, LONG index);
HANDLE OptionList_GetExtra(const OptionList* list, LONG index);
// The first item whose name begins with text; -1 when none.
LONG OptionList_FindName(const OptionList* list, const WCHAR* text);
// Sizes the item array for count items (all zero); false when memory is short.
bool OptionList_AllocItems(OptionList* list, LONG count);
void OptionList_Free(OptionList* list);

// The display name of a paper with its size in millimetres: the option name, resource text
// 2009 and the size (format resource text 703, "%u x %u mm" without resources). std::free.
WCHAR* FormatPaperSizeText(HINSTANCE resources, const WCHAR* name, LONG width, LONG length);
// Values, names (and no icons yet) for every item of a built header; paper lists get the
// sizes of the free size and of the custom slots. False on failure.
bool OptionList_AddDisplay(DddContext* context, OptionList* list, HINSTANCE resources, const void* devmode,
                           const void* settings_block, const void* caller_data);
bool OptionList_AddCustomPaperSizes(OptionList* list, HINSTANCE resources, const void* devmode,
                                    const void* settings_block);
