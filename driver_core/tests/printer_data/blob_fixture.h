// A printer of our model for the printer-data tests, with its values as stored and fax blocks made to order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "settings_items/fax_block.h"

namespace blob_test {

class Blobs : public dm_test::OnPrinterBase {
protected:
    void SetUp() override
    {
        OnPrinterBase::SetUp();
        add_printer();
    }
    void TearDown() override
    {
        spooler::printer_data_fail_write(0);
        OnPrinterBase::TearDown();
    }
    std::vector<BYTE> record(DWORD n, BYTE seed)
    {
        std::vector<BYTE> r(n);
        for (DWORD i = 0; i < n; ++i)
            r[i] = static_cast<BYTE>(seed + i * 7);
        return r;
    }
    // A value as stored, or empty with found false.
    std::vector<BYTE> value(const char16_t* name, bool* found = nullptr)
    {
        std::u16string n = name;
        DWORD needed = 0;
        DWORD code = GetPrinterDataW(printer, n.data(), nullptr, nullptr, 0, &needed);
        if (found)
            *found = code == ERROR_SUCCESS || code == ERROR_MORE_DATA;
        std::vector<BYTE> out(needed);
        if (needed)
            GetPrinterDataW(printer, n.data(), nullptr, out.data(), needed, &needed);
        return out;
    }
    std::vector<BYTE> read_back(int index)
    {
        DWORD size = 0;
        if (!ReadIndexedBlob(printer, index, nullptr, &size))
            return {};
        std::vector<BYTE> out(size);
        EXPECT_EQ(ReadIndexedBlob(printer, index, out.data(), &size), 1);
        return out;
    }
};

// An "NDEV001" block of `length` payload bytes of `fill` whose header claims `format`.
inline std::vector<BYTE> ndev_block(DWORD format, DWORD length, BYTE fill)
{
    std::vector<BYTE> block(kNdevHeaderBytes + length, 0);
    dma_WriteBlockTag(block.data(), kNdevBlockTag);
    std::memcpy(block.data() + 16, &format, 4);
    std::memcpy(block.data() + 20, &length, 4);
    std::memset(block.data() + kNdevHeaderBytes, fill, length);
    return block;
}

// A fax block of `count` entries (entry i starts with i + 1) whose header claims `claimed`.
inline std::vector<BYTE> fax_block(WORD count, WORD claimed)
{
    std::vector<BYTE> block(fax_BlockBytes(count), 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(block.data() + kFaxCountOffset, &claimed, 2);
    for (WORD i = 0; i < count; ++i)
        block[kFaxBlockHeaderSize + kFaxEntrySize * i] = static_cast<BYTE>(i + 1);
    return block;
}

}  // namespace blob_test
