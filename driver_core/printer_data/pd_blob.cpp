// PrinterDataBlob records: a "<name>Size" value and pieces "<name>1", "<name>2", ... of 768 bytes.
#include "driver_core/printer_data/pd_blob.h"

#include <cstring>
#include <string>

#include "platform/spooler/printer_data.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// Stores one record in a printer's data as numbered pieces plus a size value, and reads it back or
// removes it. A write puts the pieces first and the size last, so the size is what tells a reader
// that a record exists and how many pieces to fetch. Readers check that size against the piece
// limit before they use it as a length. The indexed functions turn a number from 0 to 4 into a
// pair of names and work on the same layout. Work on the pieces runs between printer_data_begin
// and printer_data_end, and each path that began a batch also ends it.
static const char16_t* const kIndexedNames[5] = {u"FontSubTable", u"SysTTFontList", u"PrinterData",
                                                 u"UserSettingInfo", u"PaperMarginArray"};

// Piece numbers start at 1 and carry no leading zeros: base "PrinterData" with k = 12 gives
// "PrinterData12".
std::u16string piece_name(const WCHAR* base, DWORD k)
{
    return std::u16string(base) + win32::utf8_to_wide(std::to_string(k));
}

// Counted without wrapping: a size near 4 GiB has millions of pieces, not none.
DWORD piece_count(DWORD size)
{
    // Rounds up: 1600 bytes are 2 full pieces and 64 bytes more, so 3. Size 0 gives 0 pieces, and
    // adding 767 before dividing would wrap for sizes near the top of the range.
    return size / kBlobPieceBytes + (size % kBlobPieceBytes ? 1 : 0);
}

bool read_size(HANDLE printer, const WCHAR* size_name, DWORD* size)
{
    // The spooler call takes a writable name, so a copy is passed instead of the caller's constant
    // text.
    std::u16string name = size_name;
    // The value starts at zero and has room for 4 bytes; a longer stored value makes the call
    // fail. *size is written only on success.
    DWORD needed = 0, type = 0, value = 0;
    if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed) !=
        ERROR_SUCCESS)
        return false;
    *size = value;
    return true;
}

// Reads the pieces into a zeroed buffer of size bytes; a longer piece fails, a shorter one
// leaves zeros.
bool read_pieces(HANDLE printer, const WCHAR* base, BYTE* buffer, DWORD size)
{
    DWORD count = piece_count(size);
    for (DWORD k = 1; k <= count; ++k) {
        DWORD offset = (k - 1) * kBlobPieceBytes;
        // The last piece asks only for what is left, so the read can't run past the buffer. For
        // 1600 bytes, piece 3 starts at 1536 and wants 64.
        DWORD want = size - offset < kBlobPieceBytes ? size - offset : kBlobPieceBytes;
        std::u16string name = piece_name(base, k);
        DWORD needed = 0, type = 0;
        if (GetPrinterDataW(printer, name.data(), &type, buffer + offset, want, &needed) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

struct BlobNames {
    std::u16string base;
    std::u16string size;
};

bool indexed_names(int index, BlobNames* names)
{
    // The bound must match the five entries of kIndexedNames, whose order is fixed by the BLOB_
    // constants in the header.
    if (index < 0 || index > 4)
        return false;
    names->base = kIndexedNames[index];
    names->size = names->base + u"Size";
    return true;
}

}  // namespace

int WritePrinterDataBlob(HANDLE printer, const void* data, DWORD size, const WCHAR* base_name, const WCHAR* size_name)
{
    // A null data pointer is accepted only with size 0; then no piece is written and the size
    // value alone records an empty blob.
    if (!printer || !base_name || !size_name || (size && !data))
        return 0;
    DWORD count = piece_count(size);
    // Checked before the batch begins, so a record over 76032 bytes is refused without touching
    // the printer's data.
    if (count > kBlobMaxPieces)
        return 0;
    if (!spooler::printer_data_begin(printer))
        return 0;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    bool ok = true;
    // The first piece that fails stops the loop, and ok then also keeps the size value from being
    // written.
    for (DWORD k = 1; k <= count && ok; ++k) {
        DWORD offset = (k - 1) * kBlobPieceBytes;
        DWORD length = size - offset < kBlobPieceBytes ? size - offset : kBlobPieceBytes;
        std::u16string name = piece_name(base_name, k);
        ok = SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(bytes + offset), length) ==
             ERROR_SUCCESS;
    }
    std::u16string size_value = size_name;
    ok = ok && SetPrinterDataW(printer, size_value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&size), 4) ==
                   ERROR_SUCCESS;
    // The end call must run on failure too, as it closes the batch; its argument says whether the
    // changes are to be kept. Success needs both the writes and this final step.
    bool stored = spooler::printer_data_end(printer, ok);
    return ok && stored ? 1 : 0;
}

int ReadPrinterDataBlob(HANDLE printer, BYTE** buffer, DWORD* size, const WCHAR* base_name, const WCHAR* size_name)
{
    if (!buffer || !size || !base_name || !size_name)
        return 0;
    *buffer = nullptr;
    *size = 0;
    if (!spooler::printer_data_begin(printer))
        return 0;
    DWORD stored = 0;
    BYTE* data = nullptr;
    // The limit is tested before allocating, so a damaged size value can't ask for gigabytes.
    bool ok = read_size(printer, size_name, &stored) && piece_count(stored) <= kBlobMaxPieces;
    if (ok) {
        // A stored size of 0 still gets a one-byte buffer, so the caller receives a non-null
        // pointer to free along with a size of 0.
        data = static_cast<BYTE*>(GlobalAlloc(GPTR, stored ? stored : 1));
        ok = data && read_pieces(printer, base_name, data, stored);
    }
    // A read has nothing to keep, hence false, whatever the outcome was.
    spooler::printer_data_end(printer, false);
    if (!ok) {
        if (data)
            GlobalFree(data);
        return 0;
    }
    *buffer = data;
    *size = stored;
    return 1;
}

int WriteIndexedBlob(HANDLE printer, const void* data, DWORD size, int index)
{
    BlobNames names;
    // Unlike WritePrinterDataBlob, an empty record is refused here, which matches ReadIndexedBlob
    // treating a stored size of 0 as no record.
    if (!printer || size == 0 || !indexed_names(index, &names))
        return 0;
    return WritePrinterDataBlob(printer, data, size, names.base.c_str(), names.size.c_str());
}

int ReadIndexedBlob(HANDLE printer, int index, void* buffer, DWORD* size)
{
    BlobNames names;
    if (!size || !indexed_names(index, &names))
        return 0;
    if (!spooler::printer_data_begin(printer))
        return 0;
    DWORD stored = 0;
    int result = 0;
    // A length that no record can have is never answered, so no caller allocates it.
    if (read_size(printer, names.size.c_str(), &stored) && stored != 0 && piece_count(stored) <= kBlobMaxPieces) {
        // The length query reads only the size value, not the pieces, so a later read can still
        // fail if a piece is missing.
        if (!buffer) {
            *size = stored;
            result = 1;
        } else if (*size >= stored) {
            // Room that is too small leaves both buffer and *size as they were and returns 0. A
            // piece that fails midway sets *size to 0, but the buffer may already hold the earlier
            // pieces.
            std::memset(buffer, 0, stored);
            result = read_pieces(printer, names.base.c_str(), static_cast<BYTE*>(buffer), stored) ? 1 : 0;
            *size = result ? stored : 0;
        }
    }
    spooler::printer_data_end(printer, false);
    return result;
}

int DeleteIndexedBlob(HANDLE printer, int index)
{
    BlobNames names;
    if (!indexed_names(index, &names))
        return 0;
    DWORD stored = 0;
    // No readable size value counts as already deleted, so deleting twice succeeds.
    if (!read_size(printer, names.size.c_str(), &stored))
        return 1;
    DWORD count = piece_count(stored);
    if (stored == 0 || count > kBlobMaxPieces)
        return 0;
    if (!spooler::printer_data_begin(printer))
        return 0;
    bool ok = true;
    // Pieces go before the size value, and a piece that can't be deleted stops the loop, so the
    // size is removed only once the pieces are gone.
    for (DWORD k = 1; k <= count && ok; ++k) {
        std::u16string name = piece_name(names.base.c_str(), k);
        ok = DeletePrinterDataW(printer, name.data()) == ERROR_SUCCESS;
    }
    ok = ok && DeletePrinterDataW(printer, names.size.data()) == ERROR_SUCCESS;
    bool stored_ok = spooler::printer_data_end(printer, ok);
    return ok && stored_ok ? 1 : 0;
}

int ReadFaxSendList(HANDLE printer, BYTE** buffer, DWORD* size)
{
    return ReadPrinterDataBlob(printer, buffer, size, u"FaxSendList", u"FaxSendListSize");
}
