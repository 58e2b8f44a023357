// Fax destination blocks ("DFAX001"): reading them from a buffer or the printer, entry access,
// and conversion to and from the property sheet's destination list.
#pragma once

#include "platform/win32/types.h"

struct KeyedList;

// The fax dialogs' record: the two header texts and the destinations, newest first.
struct FaxSheetRecord {
    WCHAR sender[41];     // 82 bytes, to the block's text at byte 18
    WCHAR comment[671];   // 1342 bytes, to the block's text at byte 100
    KeyedList* entries;   // 742-byte entries
};

// A new copy of the block from source (length bytes), else from the printer's "FaxSendList";
// null when it cannot be read, its tag is not "DFAX001", or its entries run past its length.
BYTE* fax_GetBlock(HANDLE printer, DWORD length, const BYTE* source, WORD* entry_count);
int fax_FreeBlock(BYTE* block);
int fax_GetHeader(const BYTE* block, BYTE* header);
// Blocks come from fax_GetBlock, which holds every entry its count names.
int fax_GetEntry(const BYTE* block, int index, BYTE* entry);
// The bytes of a block of count entries.
DWORD fax_BlockBytes(WORD count);
// Fills out (fax_BlockBytes(count) bytes) with the oldest destination first.
int fax_BuildBlock(WORD count, const FaxSheetRecord* sheet, BYTE* out);
// Adds every entry of a block to the sheet's list (each at the head) and copies the texts.
int fax_ParseBlock(const BYTE* block, FaxSheetRecord* sheet);
