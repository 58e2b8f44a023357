// Fax destination blocks: checked copies, header and entry access, and the sheet's destination list.
#include "driver_core/printer_data/fax_destinations.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/keyed_list.h"
#include "driver_core/printer_data/pd_blob.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"
#include "settings_items/fax_block.h"

namespace {

WORD entry_count(const BYTE* block)
{
    return load16(block + kFaxCountOffset);
}

}  // namespace

DWORD fax_BlockBytes(WORD count)
{
    // With 742-byte entries, a count of 3 gives the header plus 2226 bytes.
    return static_cast<DWORD>(kFaxBlockHeaderSize + kFaxEntrySize * count);
}

BYTE* fax_GetBlock(HANDLE printer, DWORD length, const BYTE* source, WORD* count_out)
{
    BYTE* stored = nullptr;
    DWORD bytes = length;
    if (source) {
        // The source is copied into global memory so that both branches end in the same
        // GlobalFree. A length of 0 still allocates one byte, and the length check below then
        // refuses the block.
        stored = static_cast<BYTE*>(GlobalAlloc(GPTR, length ? length : 1));
        if (!stored)
            return nullptr;
        std::memcpy(stored, source, length);
    } else if (!ReadFaxSendList(printer, &stored, &bytes)) {
        return nullptr;
    }
    // Entries past the block's length would be read from beyond it: such a block is refused.
    bool good = bytes >= kFaxBlockHeaderSize && dma_HasBlockTag(stored, kFaxBlockTag) &&
                bytes >= fax_BlockBytes(entry_count(stored));
    BYTE* copy = nullptr;
    if (good) {
        // The copy stops after the last counted entry; trailing bytes of the source are dropped.
        // It comes from malloc, unlike the global memory it is read from, and goes back through
        // fax_FreeBlock.
        DWORD used = fax_BlockBytes(entry_count(stored));
        copy = static_cast<BYTE*>(std::malloc(used));
        if (copy) {
            std::memcpy(copy, stored, used);
            if (count_out)
                *count_out = entry_count(copy);
        }
    }
    GlobalFree(stored);
    return copy;
}

int fax_FreeBlock(BYTE* block)
{
    std::free(block);
    return 1;
}

int fax_GetHeader(const BYTE* block, BYTE* header)
{
    if (!block || !header)
        return 0;
    std::memcpy(header, block, kFaxBlockHeaderSize);
    return 1;
}

int fax_GetEntry(const BYTE* block, int index, BYTE* entry)
{
    // Valid indexes run from 0 to count - 1. The count is taken from the block itself, whose real
    // length cannot be checked here.
    if (!block || !entry || index < 0 || index >= entry_count(block))
        return 0;
    std::memcpy(entry, block + kFaxBlockHeaderSize + kFaxEntrySize * static_cast<std::size_t>(index), kFaxEntrySize);
    return 1;
}

int fax_BuildBlock(WORD count, const FaxSheetRecord* sheet, BYTE* out)
{
    if (!sheet || !out)
        return 0;
    // A count of 0 allows a missing list. A list longer than count is accepted too, and the newest
    // count entries are then taken.
    if (count > 0 && (!sheet->entries || sheet->entries->count < count))
        return 0;
    // Clearing the header is enough, because the loop below overwrites each entry in full.
    std::memset(out, 0, kFaxBlockHeaderSize);
    dma_WriteBlockTag(out, kFaxBlockTag);
    std::memcpy(out + kFaxCountOffset, &count, 2);
    lstrcpynW(reinterpret_cast<WCHAR*>(out + kFaxHeaderText1Offset), sheet->sender, kFaxHeaderText1Bytes / 2);
    lstrcpynW(reinterpret_cast<WCHAR*>(out + kFaxHeaderText2Offset), sheet->comment, kFaxHeaderText2Bytes / 2);
    // The list is newest first; the block keeps the oldest first.
    KeyedListNode* node = sheet->entries ? sheet->entries->head : nullptr;
    // With count 3 the head, the newest, goes to slot 2, the next to slot 1 and the third to slot
    // 0. A node without data ends the build with 0 and leaves out partly filled.
    for (int taken = 0; taken < count; ++taken, node = node->next) {
        if (!node || !node->data)
            return 0;
        std::memcpy(out + kFaxBlockHeaderSize + kFaxEntrySize * static_cast<std::size_t>(count - 1 - taken),
                    node->data, kFaxEntrySize);
    }
    return 1;
}

int fax_ParseBlock(const BYTE* block, FaxSheetRecord* sheet)
{
    if (!block || !sheet || !sheet->entries)
        return 0;
    // The limits 41 and 671 are the sizes of the record's arrays and include the terminator, so
    // longer text is cut.
    lstrcpynW(sheet->sender, reinterpret_cast<const WCHAR*>(block + kFaxHeaderText1Offset), 41);
    lstrcpynW(sheet->comment, reinterpret_cast<const WCHAR*>(block + kFaxHeaderText2Offset), 671);
    // Entries are added oldest first, each at the head, which brings back the newest-first order
    // that fax_BuildBlock expects.
    for (int i = 0; i < entry_count(block); ++i) {
        BYTE* entry = static_cast<BYTE*>(std::malloc(kFaxEntrySize));
        // An entry that the list accepts is not freed here. On failure the current one is freed,
        // while those added before it stay in the list.
        if (!entry || !fax_GetEntry(block, i, entry) || !KeyedListAdd(sheet->entries, 0, 0xFFFF, entry)) {
            std::free(entry);
            return 0;
        }
    }
    return 1;
}
