// Fuzzes the blocks kept in printer data and document-property files, and fax destination blocks.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/pd_blob.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap block of exactly the input's size lets a memory checker catch a read past its end; an
    // empty input still gets one byte.
    std::unique_ptr<BYTE[]> bytes(new BYTE[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    std::vector<BYTE> extension(kExtensionAreaSize, 0), defaults(kExtensionAreaSize, 0);
    // The parsers take this cursor by address, so their call order is the order in which the
    // blocks are read.
    const BYTE* at = bytes.get();
    DWORD remaining = static_cast<DWORD>(size);
    if (ParseNdevBlock(&at, &remaining, extension.data(), defaults.data())) {
        BYTE* tmb = nullptr;
        DWORD tmb_length = 0;
        if (ParseTmbBlock(&at, &remaining, &tmb, &tmb_length) && tmb)
            GlobalFree(tmb);
        BYTE* fax = nullptr;
        DWORD fax_length = 0;
        if (remaining && ParseFaxBlock(&at, &remaining, &fax, &fax_length))
            GlobalFree(fax);
    }
    WORD count = 0;
    // Starts again from the first byte, whatever the parsers above made of the input.
    BYTE* block = fax_GetBlock(nullptr, static_cast<DWORD>(size), bytes.get(), &count);
    if (block) {
        BYTE header[1442], entry[742];
        fax_GetHeader(block, header);
        // The bound includes count itself: a count of 2 asks for entries 0, 1 and 2, and a large
        // count stops after eight.
        for (int i = 0; i <= count && i < 8; ++i)
            fax_GetEntry(block, i, entry);
        fax_FreeBlock(block);
    }
    return 0;
}
