// The settings facade over the item engine, setting descriptors, defaults, checks and value helpers.
#pragma once

#include <string>

#include "driver_core/base/setting_access.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct OptionList;

// ---- The dm_* facade (dm_facade.cpp), over dm_GetValue and dm_SetValue ----------------------

// The value as a number (texts as a pointer), or 0 when the read fails or has the wrong width.
ULONG_PTR dm_GetValueOfType(const void* devmode, const void* settings_block, WORD func_id, WORD type);
// Writes a value given itself (a number or a text pointer): -1 without a DEVMODE, else the write's code.
int dm_SetValueV(void* devmode, void* settings_block, WORD func_id, WORD type, LONG size, ULONG_PTR value);
// Writes a value cell; size -1 takes the width of the type. True when the write succeeds.
bool dm_SetValueChecked(WORD func_id, void* devmode, void* settings_block, LONG size, WORD type, const void* value);
// A number item read or written in the type the engine hands it out in.
bool dm_ReadNumber(WORD func_id, const void* devmode, const void* settings_block, LONG* out);
bool dm_WriteNumber(WORD func_id, void* devmode, void* settings_block, LONG value);
// A text item read within its field (up to its first zero character); false when the item
// cannot be read or holds no text.
bool dm_ReadText(WORD func_id, const void* devmode, const void* settings_block, std::u16string* out);
// Writes a text item with its terminator; false when the write fails (a text too long for
// its field among others).
bool dm_WriteText(WORD func_id, void* devmode, void* settings_block, const WCHAR* text);
// The same readers for callers to whom an unreadable item counts as 0 or empty.
LONG dm_NumberOf(WORD func_id, const void* devmode, const void* settings_block);
std::u16string dm_TextOf(WORD func_id, const void* devmode, const void* settings_block);
// The items that a comparison of two images treats as one group.
bool dm_IsGroupedFuncID(WORD func_id);
// Zeroes every secret item's whole field in the parts of an image given (each null or a whole
// area: the 1576-byte DEVMODE part, the 3976-byte extension, the settings block), before the
// image goes into printer-wide or shared data.
void dm_BlankSecretItems(BYTE* devmode_area, BYTE* extension, BYTE* settings_block);

// ---- Descriptors (dm_descriptors.cpp) -----------------------------------------------------

// Operations of a handler routine.
constexpr WORD HANDLER_DEFAULT = 1;
constexpr WORD HANDLER_VALIDATE = 2;
constexpr WORD HANDLER_LIST_HEADER = 4;
constexpr WORD HANDLER_LIST_ITEM = 8;
constexpr WORD HANDLER_CHECK_FIELD = 16;
constexpr WORD HANDLER_ALL = 0xFFFF;

// Kinds of option list.
constexpr WORD LIST_ON_OFF = 1;
constexpr WORD LIST_TEXTS = 2;
constexpr WORD LIST_ONE = 3;
constexpr WORD LIST_RANGE3 = 4;
constexpr WORD LIST_RANGE2 = 6;

struct ListData {
    LONG count_or_max;
    LONG first_text_or_min;
    const LONG* values;
};

struct ListSpec {
    WORD kind;
    const ListData* data;
};

struct FixedValue {
    WORD flags;
    WORD value_type;
    LONG length;  // -1: the width of the type
    ULONG_PTR value;
    const ListSpec* list;
};

// Operation 1: the default of the item.
struct HandlerDefaultArgs {
    const void* settings_block;
    const WCHAR* device_name;
    WORD* out_type;
    ULONG_PTR* out_value;
    LONG* out_length;
};

// Operations 2 and 16: the value to check and the images it came from.
struct HandlerCheckArgs {
    const void* value;
    const void* devmode;
    const void* settings_block;
};

// Caller data of the lists of 298, 305 and 358: a list of names.
struct NameListData {
    int count;
    const WCHAR* const* names;
};

// Operation 4: the list header.
struct HandlerListArgs {
    const void* caller_data;
    OptionList* list;
    void* extra;
};

// Operation 8: one item of the list; the name is newly allocated.
struct HandlerItemArgs {
    HINSTANCE resources;
    WCHAR** out_name;
    ULONG_PTR* out_value;
    WORD* out_type;
    int index;
    const void* caller_data;
    void* extra;
};

using HandlerRoutine = int (*)(DddContext* context, WORD operation, WORD func_id, void* args);

struct SettingHandler {
    const FixedValue* fixed;
    HandlerRoutine routine;
    WORD flags;
};

struct SettingDescriptor {
    WORD func_id;
    const SettingHandler* handler;
};

constexpr int kSettingGroupCount = 12;
constexpr int kSettingDescriptorCount = 769;

const SettingDescriptor* FindSettingDescriptor(WORD func_id);
bool GetSettingGroup(int group, const SettingDescriptor** out_descriptors, WORD* out_count, WORD* out_area);

// ---- Defaults and validation (dm_defaults.cpp) ---------------------------------------------

// The default of one descriptor. out_status: 0 from the handler, 1 from the model, 2 not known.
int GetDescriptorDefault(DddContext* context, const void* settings_block, const WCHAR* device_name,
                         const SettingDescriptor* descriptor, ULONG_PTR* out_value, WORD* out_type,
                         LONG* out_length, WORD* out_status);
// 1 done, 2 the model does not know the setting, -1 no descriptor or failure.
int GetSettingDefault(DddContext* context, WORD func_id, WORD* out_type, LONG* out_length, ULONG_PTR* out_value);
bool FreeSettingDefault(WORD func_id, ULONG_PTR value, WORD type);
// Nonzero when the current value passes operation 2 or 16.
int InvokeSettingHandler(DddContext* context, WORD func_id, const void* devmode, const void* settings_block,
                         WORD operation);
// 1 when every default was written; 0 when any group ended early. Either buffer may be null.
int BuildDefaultDevmode(DddContext* context, void* devmode, void* settings_block, const WCHAR* device_name);

// The table of items whose default could not be set: 100 entries of {FuncID, flag}.
struct DefaultErrorEntry {
    WORD func_id;
    DWORD flag;
};
static_assert(sizeof(DefaultErrorEntry) == 8);
constexpr int kDefaultTableEntries = 100;
DefaultErrorEntry* NewDefaultTable();

// ---- Handler routines (dm_handlers.cpp) ----------------------------------------------------

// The handler of dmColor: default from the defaults of 270 and 345, accepts 1 and 2 only.
int ColorHandler(DddContext* context, WORD operation, WORD func_id, void* args);
// dmColor for the colour items: 1 (monochrome) when 270 and 345 are both 1, else 2.
SHORT ColorFromModeItems(LONG color_mode, LONG grey_as_monochrome);

// The running system: 257 Windows 95, 258 Windows 98/Me, 513 NT 4, 514 Windows 2000 and later.
// 0 when the version cannot be read.
WORD dm_GetSystemVersionCode();

// Option n of the model configuration: the merge value of DME item n (1 collate, 2 resolution,
// 3 bin, 4 media) or the mode of item 5 (color); 0 without a DME record or for another n.
LONG dm_GetModelOption(const DddContext* context, WORD option);
// True when the model configuration turns the form database on.
bool dm_FormDatabaseOn(const DddContext* context);

// ---- Value helpers (dm_values.cpp) ---------------------------------------------------------

// Width in bytes of a value; for text the given length, else the text's bytes with its NUL.
LONG ValueTypeSize(const void* value, WORD type, LONG length);
SHORT ValueAsShort(const void* value, WORD type);
LONG ValueAsLong(const void* value, WORD type);
DWORD ValueAsDword(const void* value, WORD type);
bool StoreValue(WORD type, void* cell, DWORD number);
// 0 equal, 1 a greater, -1 a smaller, 2 missing or not comparable.
int CompareValues(WORD type, const void* a, const void* b);
// The value as text into a buffer of capacity characters; false for types without text.
bool FormatValueText(WORD type, const void* value, WCHAR* text, int capacity);

// Colour sample: with index -1, code 1-7 picks entry code - 1; entries 0-6.
bool GetColorSampleRGB(int code, DWORD* out, int index);

// ---- DEVMODE field helpers (dm_fields.cpp) -------------------------------------------------

bool GetSupportedDmFields(DddContext* context, DWORD* out, WORD mode);
bool SyncScaleField(void* devmode);
bool SyncPaperDimFields(void* devmode);
bool SyncColorModeItem(DddContext* context, void* target, const void* source, void* settings_block);
bool SyncMediaTypeItems(DddContext* context, void* devmode, void* settings_block);
