// Document-property data in a file, the printer data or the user's key.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/tests/printer_data/blob_fixture.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/handle.h"
#include "platform/win32/state_dir.h"
#include "settings_items/fax_block.h"

namespace {

using blob_test::Blobs;
using blob_test::fax_block;
using blob_test::ndev_block;

// Writes an extension, a fax block and a third payload together and reads them back from a file,
// the printer's data and the user's key. The file test passes a name and a null printer; the other
// tests pass a printer and no name and choose the place by number. The extension is read into a
// fixed-size buffer of the caller, whereas the other two come back as allocated buffers with their
// lengths, which the caller releases with GlobalFree. An extension of an older format is completed
// from the defaults when it is read.
TEST_F(Blobs, DocPropFileMustExistAndRoundTrips)
{
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    ASSERT_TRUE(GetDefaultExtension(context, extension.data()));
    extension[10] = 0x42;
    std::vector<BYTE> fax = fax_block(2, 2), tmb = record(33, 1);
    WCHAR temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::u16string path = std::u16string(temp) + u"job.dp";
    const char16_t* name = path.c_str();
    EXPECT_EQ(WriteDocPropData(nullptr, context, name, 0, fax.data(), static_cast<DWORD>(fax.size()),
                               extension.data(), tmb.data(), 33),
              0);
    EXPECT_FALSE(std::filesystem::exists(win32::native_path(name)));

    // Writing needs a file that is already there, so an empty one is made first. It is opened
    // without sharing, so the handle has to be closed before the write can open the file.
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_EQ(WriteDocPropData(nullptr, context, name, 0, fax.data(), static_cast<DWORD>(fax.size()),
                               extension.data(), tmb.data(), 33),
              1);
    std::vector<BYTE> back(kExtensionAreaSize, 0);
    BYTE* fax_back = nullptr;
    BYTE* tmb_back = nullptr;
    DWORD fax_length = 0, tmb_length = 0;
    ASSERT_EQ(ReadDocPropData(nullptr, context, name, 0, &fax_back, &fax_length, back.data(), &tmb_back, &tmb_length),
              1);
    EXPECT_EQ(back, extension);
    ASSERT_EQ(fax_length, fax.size());
    EXPECT_EQ(std::memcmp(fax_back, fax.data(), fax.size()), 0);
    ASSERT_EQ(tmb_length, 33u);
    EXPECT_EQ(std::memcmp(tmb_back, tmb.data(), 33), 0);
    GlobalFree(fax_back);
    GlobalFree(tmb_back);
    // A payload given with length 0 and a fax block that is not whole are refused.
    EXPECT_EQ(WriteDocPropData(nullptr, context, name, 0, nullptr, 0, extension.data(), tmb.data(), 0), 0);
    EXPECT_EQ(WriteDocPropData(nullptr, context, name, 0, fax.data(), static_cast<DWORD>(fax.size() - 1),
                               extension.data(), nullptr, 0),
              0);
}

TEST_F(Blobs, LongFaxListKeepsItsLengthInPrinterDataAndTheUsersKey)
{
    // 87 destinations make a block past 65535 bytes; its length must not wrap at either place.
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    ASSERT_TRUE(GetDefaultExtension(context, extension.data()));
    extension[100] = 0x5A;
    // Kept in 16 bits, a length of 70000 would come back as 4464. The check below makes sure the
    // block is long enough for such a wrap to show.
    std::vector<BYTE> fax = fax_block(87, 87);
    ASSERT_GT(fax.size(), 65535u);
    const BYTE tmb[3] = {7, 8, 9};
    for (int place : {DOCPROP_PRINTER_DATA, DOCPROP_USER_KEY}) {
        ASSERT_EQ(WriteDocPropData(printer, context, nullptr, place, fax.data(), static_cast<DWORD>(fax.size()),
                                   extension.data(), tmb, sizeof tmb),
                  1)
            << place;
        std::vector<BYTE> back(kExtensionAreaSize, 0);
        BYTE* fax_back = nullptr;
        BYTE* tmb_back = nullptr;
        DWORD fax_length = 0, tmb_length = 0;
        ASSERT_EQ(ReadDocPropData(printer, context, nullptr, place, &fax_back, &fax_length, back.data(), &tmb_back,
                                  &tmb_length),
                  1)
            << place;
        EXPECT_EQ(back, extension) << place;
        EXPECT_EQ(fax_length, fax.size()) << place;
        EXPECT_EQ(std::memcmp(fax_back, fax.data(), fax.size()), 0) << place;
        ASSERT_EQ(tmb_length, sizeof tmb) << place;
        EXPECT_EQ(std::memcmp(tmb_back, tmb, sizeof tmb), 0) << place;
        GlobalFree(fax_back);
        GlobalFree(tmb_back);
    }
    // Without a file name the place number must be one the call supports: writing to 4 and reading
    // from 1 both return 0.
    EXPECT_EQ(WriteDocPropData(printer, context, nullptr, 4, nullptr, 0, extension.data(), nullptr, 0), 0);
    std::vector<BYTE> back(kExtensionAreaSize, 0);
    EXPECT_EQ(ReadDocPropData(printer, context, nullptr, 1, nullptr, nullptr, back.data(), nullptr, nullptr), 0);
}

TEST_F(Blobs, OlderExtensionInPrinterDataStartsFromTheDefaults)
{
    std::vector<BYTE> defaults(kExtensionAreaSize, 0);
    ASSERT_TRUE(GetDefaultExtension(context, defaults.data()));
    std::vector<BYTE> block = ndev_block(20000, 8, 0x11);
    ASSERT_EQ(WritePrinterDataBlob(printer, block.data(), static_cast<DWORD>(block.size()), u"N_Dev", u"N_DevSize"), 1);
    // The 0xCC fill makes bytes the read leaves alone stand out. Byte 4 must come from the stored
    // block, while bytes 8 and 3000 must equal the defaults.
    std::vector<BYTE> extension(kExtensionAreaSize, 0xCC);
    ASSERT_EQ(ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, nullptr, nullptr, extension.data(),
                              nullptr, nullptr),
              1);
    EXPECT_EQ(extension[4], 0x11);
    EXPECT_EQ(extension[8], defaults[8]);
    EXPECT_EQ(extension[3000], defaults[3000]);
}

}  // namespace
