// Records kept in the spooler's printer data as a size value and numbered 768-byte pieces,
// the blocks stored in them, lists of text pairs and the driver directory.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

constexpr DWORD kBlobPieceBytes = 768;
constexpr DWORD kBlobMaxPieces = 99;
constexpr DWORD kBlobMaxBytes = kBlobPieceBytes * kBlobMaxPieces;  // 76032

// Indexed blobs 0-4.
constexpr int BLOB_FONT_SUB_TABLE = 0;
constexpr int BLOB_SYS_TT_FONT_LIST = 1;
constexpr int BLOB_PRINTER_DATA = 2;
constexpr int BLOB_USER_SETTING_INFO = 3;
constexpr int BLOB_PAPER_MARGINS = 4;

// ---- Blobs (pd_blob.cpp); 1 success, 0 failure ----------------------------------------------

// The pieces go first and the size value last, all in one batch of the printer's data: a
// failed or interrupted write leaves the previous record readable, and writers take turns.
int WritePrinterDataBlob(HANDLE printer, const void* data, DWORD size, const WCHAR* base_name,
                         const WCHAR* size_name);
// A new buffer from the global heap (GlobalFree) holding the record.
int ReadPrinterDataBlob(HANDLE printer, BYTE** buffer, DWORD* size, const WCHAR* base_name, const WCHAR* size_name);
int WriteIndexedBlob(HANDLE printer, const void* data, DWORD size, int index);
// A null buffer asks for the stored length; else *size is the room and then the bytes read.
int ReadIndexedBlob(HANDLE printer, int index, void* buffer, DWORD* size);
int DeleteIndexedBlob(HANDLE printer, int index);
int ReadFaxSendList(HANDLE printer, BYTE** buffer, DWORD* size);


// ---- Blocks (pd_blocks.cpp) -----------------------------------------------------------------

constexpr DWORD kNdevHeaderBytes = 24;
constexpr DWORD kTmbHeaderBytes = 20;

// Each parser takes a read position and the bytes remaining and advances both.
// An older extension format starts from the defaults the caller gives (null: refused).
int ParseNdevBlock(const BYTE** position, DWORD* remaining, BYTE* extension, const BYTE* default_extension);
int ParseTmbBlock(const BYTE** position, DWORD* remaining, BYTE** payload, DWORD* length);
// The block must fill the bytes remaining exactly: 1442 + 742 per entry.
int ParseFaxBlock(const BYTE** position, DWORD* remaining, BYTE** block, DWORD* length);

// ---- Lists and paths (pd_lists.cpp) ---------------------------------------------------------

// Lists of pairs of zero-terminated texts (name, value) ended by one more zero.
const WCHAR* FindInStringList(const WCHAR* list, const WCHAR* name);
// A new list (free with std::free): the pair's value replaced, appended, or removed for null.
WCHAR* MergeStringLists(const WCHAR* list, const WCHAR* name, const WCHAR* value);
// The bytes of a list with its final zero.
DWORD StringListBytes(const WCHAR* list);
// The directory of a driver file path up to and including its last backslash (std::free).
WCHAR* DriverDirectoryOf(const WCHAR* driver_path);
WCHAR* GetDriverDirectory(HANDLE printer);
