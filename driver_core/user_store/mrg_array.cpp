// Paper margins for all users of a printer: the "PaperMarginArray" blob, and the effective margin of a paper.
#include <cstdlib>
#include <cstring>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"

namespace {

// Keeps one margin entry per paper in a single packed block, with the paper number in the first
// two bytes and the four margins from byte 4. The block is loaded whole, searched and changed in
// memory, and reaches the printer's data only through mrg_SaveMarginArray; the caller frees the
// array. Margins lie there in stored order, so the calls that take an orientation convert around
// the raw ones. mrg_GetMarginForPaper puts the user's own margin ahead of this array.
BYTE* find_entry(const MarginArray* array, WORD paper)
{
    if (!array || !array->entries)
        return nullptr;
    for (DWORD i = 0; i < array->count; ++i) {
        BYTE* entry = array->entries + i * kMarginEntryBytes;
        if (load16(entry) == paper)
            return entry;
    }
    return nullptr;
}

}  // namespace

MarginArray* mrg_LoadMarginArray(HANDLE printer)
{
    auto* array = static_cast<MarginArray*>(std::calloc(1, sizeof(MarginArray)));
    if (!array)
        return nullptr;
    DWORD size = 0;
    // No blob, or one too short for a single entry, gives an empty array that can be filled. Null
    // is returned only when memory runs out.
    if (!ReadIndexedBlob(printer, BLOB_PAPER_MARGINS, nullptr, &size) || size < kMarginEntryBytes)
        return array;
    auto* entries = static_cast<BYTE*>(std::malloc(size));
    if (!entries) {
        std::free(array);
        return nullptr;
    }
    if (!ReadIndexedBlob(printer, BLOB_PAPER_MARGINS, entries, &size)) {
        std::free(entries);
        return array;
    }
    // Whole entries only: a blob cut short loses its last partial entry, not the others.
    array->entries = entries;
    array->count = size / kMarginEntryBytes;
    // The size is cut to whole entries as well, so a later save doesn't write a partial entry
    // back.
    array->size = array->count * kMarginEntryBytes;
    return array;
}

int mrg_SaveMarginArray(HANDLE printer, const MarginArray* array)
{
    // An empty array is not written, so it can't be used to remove a stored blob; mrg_ResetMargins
    // does that.
    if (!array || !array->entries || array->count == 0)
        return -5;
    return WriteIndexedBlob(printer, array->entries, array->size, BLOB_PAPER_MARGINS) ? 1 : -3;
}

int mrg_FreeMarginArray(MarginArray* array)
{
    if (!array)
        return -100;
    std::free(array->entries);
    std::free(array);
    return 1;
}

int mrg_GetMargin(const MarginArray* array, WORD paper, LONG stored[4])
{
    const BYTE* entry = find_entry(array, paper);
    if (!entry || !stored)
        return -100;
    mrg_ReadRect(entry + 4, stored);
    return 1;
}

int mrg_StoreArrayMargin(MarginArray* array, WORD paper, const LONG stored[4])
{
    if (!array || !stored)
        return -100;
    BYTE* entry = find_entry(array, paper);
    if (!entry) {
        // For the first entry the pointer is null and realloc acts as malloc. If it fails, the old
        // block stays valid and the count is unchanged, so the array can still be used.
        auto* grown = static_cast<BYTE*>(std::realloc(array->entries, (array->count + 1) * kMarginEntryBytes));
        if (!grown)
            return -100;
        array->entries = grown;
        entry = grown + array->count * kMarginEntryBytes;
        ++array->count;
        array->size = array->count * kMarginEntryBytes;
    }
    // Clears the bytes that neither the paper number nor the margins fill, so a new entry carries
    // no leftover heap contents to the store.
    std::memset(entry, 0, kMarginEntryBytes);
    // The low byte goes first: paper 0x0109 is stored as 09 01.
    entry[0] = static_cast<BYTE>(paper);
    entry[1] = static_cast<BYTE>(paper >> 8);
    mrg_WriteRect(entry + 4, stored);
    return 1;
}

int mrg_GetArrayMargin(const MarginArray* array, WORD paper, LONG margin[4], int orientation)
{
    LONG stored[4];
    int code = mrg_GetMargin(array, paper, stored);
    return code == 1 ? mrg_FromStoredOrder(stored, orientation, margin) : code;
}

int mrg_PutMargin(MarginArray* array, WORD paper, const LONG margin[4], int orientation)
{
    LONG stored[4];
    int code = mrg_ToStoredOrder(margin, orientation, stored);
    return code == 1 ? mrg_StoreArrayMargin(array, paper, stored) : code;
}

int mrg_ResetMargins(HANDLE printer, DddContext* context, int per_user, const WCHAR* seed_base)
{
    if (per_user)
        return mrg_ResetUserMargins(printer, context, seed_base);
    return DeleteIndexedBlob(printer, BLOB_PAPER_MARGINS) ? 1 : -100;
}

int mrg_GetMarginForPaper(HANDLE printer, DddContext* context, WORD paper, LONG margin[4], const WCHAR* seed_base,
                          const MarginArray* array, int per_user, int orientation)
{
    // Null margin still counts as success, so a result of 1 doesn't show that anything was
    // written.
    if (!margin)
        return 1;
    if (per_user && mrg_GetUserMargin(printer, context, seed_base, paper, margin, orientation) == 1)
        return 1;
    // A null array simply misses here, and the default follows.
    if (mrg_GetArrayMargin(array, paper, margin, orientation) == 1)
        return 1;
    // If no default can be had for this orientation, the fallback fills margin, so the caller
    // still gets values.
    if (mrg_GetDefaultMargins(margin, orientation) != 1)
        mrg_SetDefaultMargins(margin);
    return 1;
}
