// The model-data query context: a printer's model data with its configuration, and its queries.
#pragma once

#include "driver_core/model/ddd_reader.h"

// Declares the context that bundles a printer's two model-data images with its configuration, and
// the queries over it. Code opens a context, runs its queries and closes it. Some queries work on
// the images directly, while those on a context build on them and, where they take a status
// pointer, report one of the DDD_STATUS codes through it.
struct OverrideSet;
struct DmeRecord;
struct FormList;

// Status codes of the context queries.
constexpr WORD DDD_STATUS_OK = 0;
// Also the answer for every reader code that ddd_StatusOf does not map itself.
constexpr WORD DDD_STATUS_FAILED = 1;
constexpr WORD DDD_STATUS_ABSENT = 2;
constexpr WORD DDD_STATUS_NO_MEMORY = 3;

// Created by ddd_NewContext as zeroed memory, without constructors, so each member must be valid
// as all zero bytes. overrides, dme and forms are owned and go in ddd_FreeContext; the images are
// released by ddd_CloseContext.
struct DddContext {
    DddImage primary;
    DddImage base;
    // Null, like dme, when the configuration path or the model name could not be had.
    OverrideSet* overrides;
    DmeRecord* dme;  // the "DME,1" section of the configuration
    FormList* forms;
};

// A value record (kind 523): an option's display name, value and icon, all owned.
struct DddValueRecord {
    DddRecord head;
    WCHAR* name;
    void* value;
    DWORD value_length;
    WORD value_type;
    DddBlobRecord* blob;
};

// A paper asked for or answered by ddd_FindPaperOption (sizes in 0.1 mm).
struct DddPaperQuery {
    // In a request only the fields for the chosen mode count: id for 1, width and height for 2,
    // name for 3.
    WORD id;
    WORD width;
    WORD height;
    // Only read in a request; owned by the caller in an answer, to be released with
    // ddd_FreePaperOption.
    WCHAR* name;
};

WORD ddd_StatusOf(WORD reader_code);

// Context life (ddd_context.cpp).
DddContext* ddd_NewContext();
void ddd_FreeContext(DddContext* context);
BOOL ddd_CloseContext(DddContext* context);
WCHAR* ddd_GetDriverDataFile(HANDLE printer);
DddContext* ddd_OpenContext(HANDLE printer);
// The open after the spooler look-up: a model-data file by its path.
DddContext* ddd_OpenContextForFile(const WCHAR* path);
WCHAR* ddd_GetDLLName(HANDLE printer, WORD file_number);

// Model queries (ddd_model_queries.cpp).
WORD ddd_GetSettingValueRecord(int mode, DddImage* primary, DddImage* base, WORD func_id, const void* value,
                               WORD* kind, DddRecord** out, WCHAR** model_name);
WORD ddd_GetSettingItem(int mode, DddImage* primary, DddImage* base, WORD func_id, WORD position, WORD* kind,
                        DddRecord** out);
WORD ddd_GetValueText(DddImage* primary, DddImage* base, WORD func_id, const void* value, WCHAR** out);
// The value comes back on the heap for the caller to free; callers may pass null for its length.
WORD ddd_GetSettingDefault(DddImage* primary, DddImage* base, WORD func_id, void** value, WORD* value_type,
                           DWORD* value_length);
// Positions count from 1, and callers may pass null for kind.
WORD ddd_GetSettingValue(DddImage* primary, DddImage* base, WORD func_id, WORD position, DddValueRecord** out,
                         WORD* kind);
WORD ddd_GetSettingItemValue(DddImage* primary, DddImage* base, WORD func_id, WORD position, WCHAR** name,
                             void** value, WORD* value_type);
void ddd_FreeValueRecord(DddValueRecord* record);

// Info queries (ddd_info_queries.cpp).
WORD ddd_GetInfoCount(DddImage* image, WORD item);
WORD ddd_ReadInfoItem(DddImage* image, WORD item, WORD element_size, WORD position, void* buffer);
DWORD ddd_GetInfoValue(DddImage* image, WORD item, WORD element_size, WORD position);
WORD ddd_GetInfoArray(DddImage* image, WORD item, WORD element_size, WORD* count, void** array);
WORD ddd_GetInfoString(DddImage* image, WORD item, WORD position, WCHAR** out);
// The same string as the answer (a new copy the caller frees), or none.
WCHAR* ddd_GetInfoStringPtr(DddImage* image, WORD item, WORD position);
WORD ddd_GetFileName(DddImage* image, WORD number, WCHAR** out);
WORD ddd_GetRegistryKeyName(DddImage* image, WORD number, WCHAR** out);
BYTE* ddd_GetInfoText(DddImage* primary, DddImage* base, WORD item, WORD* first, WORD* second, DWORD* size);
DWORD ddd_DeviceSettingBit(WORD func_id);
WORD ddd_TestDeviceMask(DddImage* primary, DddImage* base, WORD func_id);
WORD ddd_GetModelClass(DddImage* primary);
WORD ddd_IsModelClass34(DddImage* primary);
WORD ddd_IsModelClass2(DddImage* primary, const void* devmode);
BOOL ddd_RangeMatch(LONG width1, LONG height1, LONG width2, LONG height2);

// Context queries (ddd_context_queries.cpp).
BOOL ddd_GetDefaultValue(DddContext* context, WORD func_id, ULONG_PTR* cell, WORD* value_type, WORD* status);
BOOL ddd_FreeDefaultValue(ULONG_PTR value, WORD value_type);
BOOL ddd_GetSettingRecord(DddContext* context, WORD func_id, WORD* value_type, WORD* item_count,
                          const WCHAR** name, DddRecord** record, WORD* status);
// Takes the pointer by value, so the caller's own copy is left dangling; ddd_FreeRecordRef works
// on the caller's pointer.
BOOL ddd_FreeRecord(DddRecord* record);
BOOL ddd_GetOptionItem(DddContext* context, WORD func_id, WORD position, DddValueRecord** out, WORD* status);
BOOL ddd_FreeRecordRef(DddRecord** record);
BOOL ddd_GetOptionItemInfo(const DddValueRecord* record, const void** value, const WCHAR** name, WORD* value_type,
                           const DddBlobRecord** blob);
WORD ddd_GetCopyLimit(DddContext* context);
BOOL ddd_IsValueInModel(DddContext* context, WORD func_id, const void* value);
// A non-null result is the caller's to free; its kind depends on what the option points to.
DddRecord* ddd_FindValueRecord(DddContext* context, WORD func_id, const void* value, WORD* kind, WORD* status);
BOOL ddd_GetDefaultRaw(DddContext* context, WORD func_id, void** value, WORD* status);
BOOL ddd_GetPaperSizes(DddContext* context, WORD func_id, const void* value, DddPair* a, DddPair* b, WORD* status);
BOOL ddd_GetDefaultPaperSizes(DddContext* context, WORD func_id, DddPair* a, WORD* status);
WCHAR* ddd_GetValueName(DddContext* context, WORD func_id, WORD* status);
BOOL ddd_FindPaperOption(DddContext* context, WORD func_id, int mode, const DddPaperQuery* wanted,
                         DddPaperQuery* found, WORD* status);
void ddd_FreePaperOption(DddPaperQuery* paper);
WCHAR* ddd_GetModelName(DddContext* context, WORD* status);
WORD ddd_GetMeasureKind(DddContext* context);
int ddd_GetExtraFieldsFlag(DddContext* context);
