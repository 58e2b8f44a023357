// The per-user store: the printer identity PRNID, the user's registry key and its values,
// the UserSettingInfo record, favourites, paper margins, stamps and records in the user's key.
#pragma once

#include <string>

#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/devmode.h"
#include "platform/win32/registry.h"
#include "platform/win32/types.h"

struct DddContext;

constexpr DWORD kPrnidBytes = 16;
constexpr DWORD kKeyPathChars = 520;  // room for the base key, the 32 digits and a subkey

// ---- Identity (usr_identity.cpp) ------------------------------------------------------------

// The name field of the printer's level 1 record, or empty when it cannot be read.
std::u16string usr_PrinterName(HANDLE printer);
// A new identity from the time, every byte of the printer's name and a random value; 0 when
// the name cannot be read.
int usr_CreatePRNID(HANDLE printer, BYTE out[kPrnidBytes]);
// 1 when the printer data holds a 16-byte "PRNID".
int usr_ReadPRNID(HANDLE printer, BYTE out[kPrnidBytes]);
// Stores the identity unless the printer has one; checked and written under the printer's
// data lock. 1 when stored or already present, 0 when the store fails.
int usr_WritePRNID(HANDLE printer, const BYTE id[kPrnidBytes]);
// The printer's stored identity, made and stored first when missing: what every caller uses,
// so that a process losing the race to store one takes the winner's. 1 done.
int usr_EnsurePRNID(HANDLE printer, BYTE out[kPrnidBytes]);
// base + 32 upper-case digits + ("\" subkey); 0 when it does not fit `capacity` characters.
int usr_BuildKeyPath(const WCHAR* base, const BYTE id[kPrnidBytes], const WCHAR* subkey, WCHAR* out,
                     DWORD capacity);

// ---- Keys and values (usr_keys.cpp) --------------------------------------------------------

// The user's key path; with make_identity 0 an identity is never made (0 without one).
int usr_GetKeyPath(HANDLE printer, DddContext* context, const WCHAR* subkey, int make_identity, WCHAR* out,
                   DWORD capacity);
int usr_OpenUserKey(HANDLE printer, DddContext* context, const WCHAR* subkey, HKEY* out);
int usr_DeleteUserKey(HANDLE printer, DddContext* context, const WCHAR* subkey);
int usr_WriteUserValue(HANDLE printer, DddContext* context, const void* data, DWORD size, DWORD type,
                       const WCHAR* subkey, const WCHAR* value_name);
// 0 read (free with std::free); 1 no identity, key or value; -1 missing argument or memory.
int usr_ReadUserValueAlloc(HANDLE printer, DddContext* context, BYTE** out, DWORD* size, const WCHAR* subkey,
                           const WCHAR* value_name);
// 0 read (at most `capacity` bytes, *size the bytes copied when given); 1 missing; -1 error.
int usr_ReadUserValue(HANDLE printer, DddContext* context, void* buffer, DWORD capacity, const WCHAR* subkey,
                      const WCHAR* value_name, DWORD* size = nullptr);
int usr_HasUserSettingInfo(HANDLE printer, DddContext* context);
int usr_DeleteUserSettingInfo(HANDLE printer, DddContext* context);
// Kind 0 "Stamps", 1 "Stamps\Others"; 0 for another kind.
int usr_GetStampKeyPath(HANDLE printer, DddContext* context, int kind, WCHAR* out, DWORD capacity);
int usr_GetMarginKeyPath(HANDLE printer, DddContext* context, WCHAR* out, DWORD capacity);
// Every value and, recursively, every subkey; 1 done, 0 when any part could not be copied or
// a subkey lies more than USR_COPY_TREE_LEVELS levels below the source.
constexpr int USR_COPY_TREE_LEVELS = 32;
int usr_CopyKeyTree(HKEY destination, HKEY source);

// ---- The UserSettingInfo record (usr_setting_info.cpp) ---------------------------------------

constexpr int USI_SAVE_WHOLE = 0;
constexpr int USI_SAVE_GROUP_B = 1;  // keeps the stored group A
constexpr int USI_SAVE_GROUP_A = 2;  // keeps the stored group B
constexpr int USI_SAVE_SHARED = 3;   // the printer-wide blob, without personal values

int usr_BuildUserSettingInfo(DddContext* context, const void* settings_block, BYTE* record);
// Selector 1 group B, 2 or 3 group A, any other both.
int usr_ApplyUserSettingInfo(void* settings_block, const BYTE* record, int selector);
// The default user name: empty with the switch, else resource string 5052.
int usr_ClearPersonalFields(int name_empty, BYTE* record);
int usr_SaveUserSettingInfo(HANDLE printer, DddContext* context, const BYTE* record, int mode);
int usr_LoadUserSettingInfo(HANDLE printer, DddContext* context, BYTE* record, int mode, int old_record);
// The printer-wide record (usr_shared_record.cpp): 1 read, 2 none stored, 0 failed; at most
// 980 bytes read.
int usr_ReadSharedRecord(HANDLE printer, BYTE* record);
int usr_WriteSharedRecord(HANDLE printer, const BYTE* record);
// Blanks what must not reach data that every user of the printer reads: group B and the
// secrets of group A.
void usr_BlankSharedFields(BYTE* record);

// ---- Favourites (fav_favorites.cpp) ----------------------------------------------------------

constexpr DWORD kFavoriteNameChars = 40;
constexpr DWORD kFavoriteCommentChars = 296;

// "Favorite\UserSel%02d" of a favourite number.
std::u16string fav_KeyName(int number);
// What never travels with a favourite: the device name, the document's two file paths and the
// job codes. Every favourite fav_WriteFavorite stores has them empty.
inline constexpr WORD kFavoritePrivateItems[] = {1, 374, 375, 436, 1858};
// Empties those items of a DevmodeBuffer: 1, or 0 when one cannot be written.
int fav_ClearPrivateItems(void* devmode);
int fav_WriteFavorite(HANDLE printer, DddContext* context, int number, const void* devmode, const WCHAR* name,
                      const WCHAR* comment, const DWORD* flag);
// Name and comment buffers hold kFavoriteNameChars and kFavoriteCommentChars characters.
int fav_ReadFavoriteValues(HANDLE printer, DddContext* context, int number, WCHAR* name, WCHAR* comment,
                           DWORD* flag);
int fav_WriteUserIndex(HANDLE printer, DddContext* context, const WORD* list, int capacity);
int fav_ReadUserIndex(HANDLE printer, DddContext* context, WORD* list, int capacity);
int fav_FindFreeIndex(const WORD* list, int capacity);
int fav_FindByName(HANDLE printer, DddContext* context, const WORD* list, int capacity, const WCHAR* name,
                   DWORD flag);
// Splits a display text at its last carriage return into name and comment (cut to their buffers).
void fav_SplitPresetText(const WCHAR* text, WCHAR* name, WCHAR* comment);
int fav_WriteMarginCount(HANDLE printer, DddContext* context, int number, DWORD count);
DWORD fav_ReadMarginCount(HANDLE printer, DddContext* context, int number);
int fav_DeleteMarginKey(HANDLE printer, DddContext* context, int number);
// The favourite's "PaperMargin" key, made when missing: 1 with the key (RegCloseKey), or 0.
int fav_OpenMarginKey(HANDLE printer, DddContext* context, int number, HKEY* out);
int fav_WriteMargin(HANDLE printer, DddContext* context, int number, int orientation, const WCHAR* value_name,
                    const LONG margin[4]);
// Rewrites the favourite's margin key from the printer's effective margins (fav_margins.cpp).
int fav_SaveMargins(HANDLE printer, DddContext* context, int per_user, int number, int orientation);
int mrg_EnumMarginValue(HKEY key, DWORD index, int orientation, WCHAR* name, LONG margin[4]);
int mrg_QueryMarginValue(HKEY key, const WCHAR* value_name, int orientation, LONG margin[4]);

// ---- Paper margins (mrg_margins.cpp) ---------------------------------------------------------

// The machine-wide seed key: the base and the subkey, a backslash between them unless the base
// ends in one.
std::u16string usr_SeedKeyPath(const WCHAR* seed_base, const WCHAR* subkey);

constexpr LONG kDefaultMargin = 46;
constexpr DWORD kMarginEntryBytes = 20;

// Four little-endian 32-bit margins at `at` (16 bytes).
void mrg_ReadRect(const BYTE* at, LONG out[4]);
void mrg_WriteRect(BYTE* at, const LONG in[4]);
// Between the caller's order and the stored order: 1, or -5 for an orientation not 1 or 2.
int mrg_ToStoredOrder(const LONG in[4], int orientation, LONG out[4]);
int mrg_FromStoredOrder(const LONG in[4], int orientation, LONG out[4]);
int mrg_SetDefaultMargins(LONG out[4]);
int mrg_GetDefaultMargins(LONG out[4], int orientation);
int mrg_OpenUserMarginKey(HANDLE printer, DddContext* context, const WCHAR* seed_base, HKEY* out);
int mrg_ReadUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper, LONG stored[4]);
int mrg_StoreUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper,
                        const LONG stored[4]);
int mrg_GetUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper, LONG margin[4],
                      int orientation);
int mrg_WriteUserMargin(HANDLE printer, DddContext* context, const WCHAR* seed_base, WORD paper,
                        const LONG margin[4], int orientation);
int mrg_ResetUserMargins(HANDLE printer, DddContext* context, const WCHAR* seed_base);

// The printer-wide margins (mrg_array.cpp): the "PaperMarginArray" blob of 20-byte entries.
struct MarginArray {
    BYTE* entries;
    DWORD size;  // bytes
    DWORD count;
};

MarginArray* mrg_LoadMarginArray(HANDLE printer);
// 1 stored, -3 the store failed, -5 the array is empty.
int mrg_SaveMarginArray(HANDLE printer, const MarginArray* array);
int mrg_FreeMarginArray(MarginArray* array);
// 1, or -100 when the paper has no entry.
int mrg_GetMargin(const MarginArray* array, WORD paper, LONG stored[4]);
int mrg_StoreArrayMargin(MarginArray* array, WORD paper, const LONG stored[4]);
int mrg_GetArrayMargin(const MarginArray* array, WORD paper, LONG margin[4], int orientation);
int mrg_PutMargin(MarginArray* array, WORD paper, const LONG margin[4], int orientation);
// Per user: the user's key emptied; otherwise the printer's blob deleted. 1, or a negative code.
int mrg_ResetMargins(HANDLE printer, DddContext* context, int per_user, const WCHAR* seed_base);
// The user's value (with the switch), else the array's entry, else the default; always 1.
int mrg_GetMarginForPaper(HANDLE printer, DddContext* context, WORD paper, LONG margin[4], const WCHAR* seed_base,
                          const MarginArray* array, int per_user, int orientation);

// ---- Stamps (stamp_store.cpp) ----------------------------------------------------------------

constexpr DWORD kStampRecordBytes = 832;
constexpr DWORD kStampNameBytes = 66;
constexpr DWORD kStampTextOffset = 66;
constexpr DWORD kStampTextBytes = 130;
constexpr DWORD kStampFontOffset = 216;
constexpr DWORD kStampScaleOffset = 308;  // u16, per mille of a bitmap stamp
constexpr DWORD kStampPathOffset = 310;
constexpr DWORD kStampPathBytes = 522;
constexpr int kStampMaxCount = 32;
constexpr int kBuiltInStampCount = 6;

constexpr int STAMP_DONE = 1;
constexpr int STAMP_NAME_TAKEN = 2;
constexpr int STAMP_BUILT_IN = 3;
constexpr int STAMP_NO_ROOM = 4;
constexpr int STAMP_NOT_STORED = 6;
constexpr int STAMP_CHANGED = 7;
constexpr int STAMP_NO_KEY = 8;
constexpr int STAMP_ENUM_FAILED = 9;
constexpr int STAMP_WRITE_FAILED = 10;
constexpr int STAMP_DELETE_FAILED = 11;
constexpr int STAMP_BUFFER_SMALL = 12;
constexpr int STAMP_TAKEN_WITH_TEXT = 15;
constexpr int STAMP_TAKEN_EMPTY = 16;
constexpr int STAMP_BUILT_IN_NAME = 17;
constexpr int STAMP_MISSING = 99;

// `seed_base` is the model data's machine-wide base key (registry key name 0) or none.
int stamp_OpenKey(HKEY* out, HANDLE printer, DddContext* context, const WCHAR* seed_base);
int stamp_CountStamps(HANDLE printer, int* count, DddContext* context, const WCHAR* seed_base);
int stamp_ListNames(HANDLE printer, WCHAR* buffer, int* count, DWORD* size, DddContext* context,
                    const WCHAR* seed_base);
int stamp_ListBuiltInNames(WCHAR* buffer, int* count, DWORD* size);
int stamp_ReadStamp(HANDLE printer, const WCHAR* name, BYTE* record, int built_in, DddContext* context,
                    const WCHAR* seed_base);
int stamp_Exists(HANDLE printer, const WCHAR* name, DddContext* context, const WCHAR* seed_base);
int stamp_FindStamp(HANDLE printer, const WCHAR* name, DddContext* context, int kind, const WCHAR* seed_base);
int stamp_WriteStamp(HANDLE printer, const BYTE* record, DddContext* context, const WCHAR* seed_base);
int stamp_DeleteStamp(HANDLE printer, const WCHAR* name, DddContext* context, const WCHAR* seed_base);
int stamp_IsUnchanged(HANDLE printer, const BYTE* record, DddContext* context, const WCHAR* seed_base);
int stamp_IsBuiltInName(const WCHAR* name);
// Hands the current user's stamps of each printer to the setting rules (stamp_rule_services.cpp).
void stamp_RegisterRuleServices();
// Gives the option list of the stamp names (298) the current user's stamps of the printer.
void stamp_RegisterNameSource();
// Row 0 is the default stamp, rows 1-6 the built-in ones.
int stamp_LoadBuiltIn(BYTE* record, int row);
int stamp_LoadFontRow(LOGFONTW* font, int row);
int stamp_InitDefault(LOGFONTW* font);

// The stamp editor's font list (stamp_fonts.cpp): distinct TrueType full names.
struct StampFontList {
    WCHAR** names;
    DWORD count;
    DWORD total_bytes;  // every name with its terminator
    int complete;       // cleared when memory ran short
    HDC dc;             // the device context whose families are enumerated
};
// The callbacks of EnumFontFamiliesW (`list_address` is the StampFontList): for each TrueType
// family its fonts, and for each TrueType font its full name; 1 goes on, 0 stops.
int stamp_EnumFontFamily(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD font_type, LPARAM list_address);
int stamp_AddFontName(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD font_type, LPARAM list_address);
// The full names of the desktop's TrueType fonts into an empty list: 1 when complete, else 0.
int stamp_ListFonts(StampFontList* list);
void stamp_FreeFontList(StampFontList* list);

// ---- Records in the user's key of the printer (pd_user_blob.cpp) ------------------------------

// The size as REG_DWORD "<base>Size" and the whole record as REG_BINARY "<base>".
int WriteUserBlob(HANDLE printer, DddContext* context, const void* data, DWORD size, const WCHAR* base_name);
// A new buffer from the global heap; fails when the record is missing or its length is not
// the stored size.
int ReadUserBlob(HANDLE printer, DddContext* context, BYTE** buffer, DWORD* size, const WCHAR* base_name);

// ---- Rights (usr_admin.cpp) ------------------------------------------------------------------

// 1 when the Administrators group is enabled (and not deny-only) in the process token.
int IsUserAdmin();
