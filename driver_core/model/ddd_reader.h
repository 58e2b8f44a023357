// The model-data reader: loading a model-data file and its base, and building its records.
#pragma once

#include "driver_core/model/ddd_types.h"

// Loading and freeing (ddd_image.cpp).
WORD ddd_LoadModel(const WCHAR* path, DddImage* primary, DddImage* base);
WORD ddd_LoadImage(const WCHAR* path, DddImage* image, DddImage* primary);
WORD ddd_FreeImage(DddImage* image);
WORD ddd_FreeImages(DddImage* primary, DddImage* base);
WORD ddd_ReadHeader(DddImage* image, DddHeaderRecord** out);
DWORD ddd_PackVersion(DWORD major, DWORD minor, DWORD build);
// The data-format version of the last model loaded in this process.
DWORD ddd_GetPublishedVersion();

// Bounds-checked reading through an image's cursor (ddd_cursor.cpp).
WORD ddd_Seek(DddImage* image, DWORD offset);
WORD ddd_Skip(DddImage* image, DWORD count);
WORD ddd_ReadU8(DddImage* image, BYTE* out);
WORD ddd_ReadU16(DddImage* image, WORD* out);
WORD ddd_ReadI16(DddImage* image, SHORT* out);
WORD ddd_ReadU32(DddImage* image, DWORD* out);
WORD ddd_ReadBytes(DddImage* image, void* out, DWORD count);
// A pointer to count bytes at the cursor, which then moves past them.
WORD ddd_ReadSpan(DddImage* image, DWORD count, const BYTE** out);

// Info block (ddd_info.cpp).
struct DddInfoItemShape {
    WORD count;         // 0: stored as a 16-bit count in the file
    WORD element_size;  // 0: each element is {u16 length, bytes}
};
constexpr WORD DDD_INFO_ITEM_COUNT = 42;
extern const DddInfoItemShape ddd_info_items[DDD_INFO_ITEM_COUNT];
// Moves the cursor to the item's first byte (its stored count, when it has one).
WORD ddd_FindInfoItem(DddImage* image, WORD item);
DWORD ddd_DirectoryStart(DddImage* image, WORD* code);

// Strings (ddd_strings.cpp).
WORD ddd_DecodeString(DddImage* image, DWORD stored_bytes, DddText* out);
WORD ddd_ReadText(DddImage* image, DddText* out);  // {u16 n, n bytes}
void ddd_FreeText(DddText* text);
size_t ddd_WideLength(const WCHAR* text);
// A new copy of a zero-terminated wide text (none for none).
WCHAR* ddd_CopyText(const WCHAR* text);
WORD ddd_AnsiToWide(const BYTE* text, DWORD bytes, WCHAR** out);

// Directory and records (ddd_directory.cpp, ddd_build.cpp).
WORD ddd_GetRecordCount(DddImage* primary, WORD kind);
WORD ddd_GetRecordByIndex(int mode, DddImage* primary, DddImage* base, WORD kind, WORD position,
                          DddRecord** out);
WORD ddd_GetRecordById(int mode, DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child,
                       DddRecord** out);
WORD ddd_GetRecord(int mode, DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child,
                   DddRecord** out);
WORD ddd_BuildRecord(int mode, DddImage* image, DddImage* primary, DddImage* base, WORD kind,
                     DddRecord** out);
bool ddd_FreeRecordByKind(DddRecord** record, int kind);
WORD ddd_GetItemTarget(int mode, DddImage* primary, DddImage* base, const DddRecord* option,
                       DddRecord** out, WORD* kind);
WORD ddd_GetListChild(int mode, int want_default, DddImage* primary, DddImage* base,
                      const DddRecord* setting, WORD position, DddRecord** out, WORD* kind);
WORD ddd_GetSettingItemText(DddImage* primary, DddImage* base, WORD kind, WORD id, WORD child,
                            WCHAR** out);
WORD ddd_LoadTableData(DddImage* image, DddElement* element);
WORD ddd_ExtractValue(const DddRecord* record, WCHAR** name, void** value, WORD* value_type,
                      DWORD* value_length);
WORD ddd_GetIconBlob(DddImage* primary, DddImage* base, const DddRecord* record, DddBlobRecord** out);
WORD ddd_KindOfFuncID(WORD func_id, WORD value, WORD* kind, WORD* id);
// The image (primary or base) that a directory entry of the primary names.
WORD ddd_LocateRecord(DddImage* primary, DddImage* base, WORD kind, WORD position, WORD id,
                      bool by_id, DddImage** image, WORD* source);

// Field accessors (ddd_accessors.cpp). Version-gated ones use the record's own file version.
const WCHAR* ddd_GetRecordText(const DddRecord* record);
WORD ddd_GetVersionedField(const DddRecord* record, WORD* out);
WORD ddd_GetConditionalPicture(DddImage* primary, DddImage* base, const DddRecord* record, SHORT* first,
                               SHORT* second, BYTE** bitmap, DWORD* bitmap_size);
WORD ddd_GetValueClassPairA(const DddRecord* record, DddPair* out);
WORD ddd_GetValueClassPairB(const DddRecord* record, DddPair* out);
WORD ddd_GetValueClassEntry(const DddRecord* record, WORD n, SHORT* out);
WORD ddd_GetValueClassValue(const DddRecord* record, WORD n, SHORT* out);
WORD ddd_GetPaperSize(const DddRecord* record, DddPair* out);
WORD ddd_GetPaperPairB(const DddRecord* record, DddPair* out);
WORD ddd_GetPaperMargins(const DddRecord* record, DddPair* left_bottom, DddPair* right_top);
WORD ddd_GetPaperPairC(const DddRecord* record, DddPair* out);
WORD ddd_GetPaperPairD(const DddRecord* record, DddPair* out);
WORD ddd_GetStringListEntry(const DddRecord* record, WORD n, const WCHAR** out);
WORD ddd_GetDeviceFontPayload(const DddRecord* record, const BYTE** payload, DWORD* size);
WORD ddd_GetEntryCount(const DddRecord* record, WORD* out);
WORD ddd_GetTypedEntry(const DddRecord* record, WORD n, DWORD* length, WORD* type, const void** value);
const WCHAR* ddd_GetPjlCommandText(const DddRecord* record);
const WCHAR* ddd_GetPjlValueText(const DddRecord* record);
WORD ddd_GetNamedChoiceByte(const DddRecord* record, WORD* out);
WORD ddd_GetPresetCount(const DddRecord* record, WORD* out);
WORD ddd_GetPresetEntry(const DddRecord* record, WORD n, SHORT* func_id, DWORD* length, WORD* type,
                        const void** value);
WORD ddd_GetStringTableEntry(const DddRecord* record, WORD n, const WCHAR** out);

// Grey conversion of colour triplets.
void RgbToGray(const BYTE* rgb, BYTE* gray, DWORD pixels_per_row, DWORD rows);
