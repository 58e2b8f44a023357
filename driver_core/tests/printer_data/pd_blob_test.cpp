// Printer-data blobs, their blocks, text-pair lists, the settings block and fax destination blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handle.h"
#include "platform/win32/state_dir.h"
#include <filesystem>
#include "driver_core/tests/settings/dm_test_support.h"
#include "driver_core/ui_module/ui_services.h"
#include "driver_core/user_store/usr_store.h"
#include "settings_items/user_setting_info.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "settings_items/fax_block.h"

namespace {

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

TEST_F(Blobs, RecordsOfEverySizeRoundTrip)
{
    for (DWORD n : {1u, 767u, 768u, 769u, 800u, 1536u, 5432u, 76031u, 76032u}) {
        std::vector<BYTE> r = record(n, static_cast<BYTE>(n));
        ASSERT_EQ(WriteIndexedBlob(printer, r.data(), n, BLOB_PRINTER_DATA), 1) << n;
        EXPECT_EQ(read_back(BLOB_PRINTER_DATA), r) << n;
        BYTE* buffer = nullptr;
        DWORD size = 0;
        ASSERT_EQ(ReadPrinterDataBlob(printer, &buffer, &size, u"PrinterData", u"PrinterDataSize"), 1);
        EXPECT_EQ(size, n);
        EXPECT_EQ(std::memcmp(buffer, r.data(), n), 0);
        GlobalFree(buffer);
    }
}

TEST_F(Blobs, PiecesAndSizeValue)
{
    std::vector<BYTE> r = record(800, 1);
    ASSERT_EQ(WriteIndexedBlob(printer, r.data(), 800, BLOB_USER_SETTING_INFO), 1);
    std::vector<BYTE> size = value(u"UserSettingInfoSize");
    ASSERT_EQ(size.size(), 4u);
    DWORD n = 0;
    std::memcpy(&n, size.data(), 4);
    EXPECT_EQ(n, 800u);
    EXPECT_EQ(value(u"UserSettingInfo1").size(), 768u);
    EXPECT_EQ(value(u"UserSettingInfo2").size(), 32u);
    bool found = true;
    value(u"UserSettingInfo3", &found);
    EXPECT_FALSE(found);
}

TEST_F(Blobs, LimitsAndEmptyRecords)
{
    std::vector<BYTE> big = record(kBlobMaxBytes + 1, 3);
    EXPECT_EQ(WritePrinterDataBlob(printer, big.data(), kBlobMaxBytes + 1, u"TMBInfo", u"TMBInfoSize"), 0);
    bool found = true;
    value(u"TMBInfoSize", &found);
    EXPECT_FALSE(found);  // refused before anything was written
    value(u"TMBInfo1", &found);
    EXPECT_FALSE(found);

    ASSERT_EQ(WritePrinterDataBlob(printer, nullptr, 0, u"TMBInfo", u"TMBInfoSize"), 1);
    EXPECT_EQ(value(u"TMBInfoSize"), (std::vector<BYTE>{0, 0, 0, 0}));
    BYTE* buffer = nullptr;
    DWORD size = 9;
    ASSERT_EQ(ReadPrinterDataBlob(printer, &buffer, &size, u"TMBInfo", u"TMBInfoSize"), 1);
    EXPECT_EQ(size, 0u);
    GlobalFree(buffer);
    // An indexed blob of length 0 cannot be written and does not read.
    EXPECT_EQ(WriteIndexedBlob(printer, big.data(), 0, BLOB_PAPER_MARGINS), 0);
    std::u16string name = u"PaperMarginArraySize";
    DWORD zero = 0;
    SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&zero), 4);
    DWORD asked = 0;
    EXPECT_EQ(ReadIndexedBlob(printer, BLOB_PAPER_MARGINS, nullptr, &asked), 0);
    EXPECT_EQ(WriteIndexedBlob(printer, big.data(), 10, 5), 0);
    EXPECT_EQ(ReadIndexedBlob(printer, -1, nullptr, &asked), 0);
}

TEST_F(Blobs, ShorterRecordLeavesOldPiecesThatAreIgnored)
{
    std::vector<BYTE> old_record = record(3000, 9), new_record = record(2000, 44);
    ASSERT_EQ(WriteIndexedBlob(printer, old_record.data(), 3000, BLOB_PRINTER_DATA), 1);
    ASSERT_EQ(WriteIndexedBlob(printer, new_record.data(), 2000, BLOB_PRINTER_DATA), 1);
    bool found = false;
    value(u"PrinterData4", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(read_back(BLOB_PRINTER_DATA), new_record);
}

TEST_F(Blobs, ShortPieceReadsAsZerosLongPieceFails)
{
    std::vector<BYTE> r = record(1000, 5);
    ASSERT_EQ(WriteIndexedBlob(printer, r.data(), 1000, BLOB_PRINTER_DATA), 1);
    std::u16string second = u"PrinterData2";
    BYTE shorter[100];
    std::memset(shorter, 0xEE, sizeof shorter);
    ASSERT_EQ(SetPrinterDataW(printer, second.data(), REG_BINARY, shorter, sizeof shorter), ERROR_SUCCESS);
    std::vector<BYTE> got = read_back(BLOB_PRINTER_DATA);
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got[768 + 99], 0xEE);
    EXPECT_EQ(got[768 + 100], 0);
    EXPECT_EQ(got[999], 0);

    BYTE longer[300] = {};
    ASSERT_EQ(SetPrinterDataW(printer, second.data(), REG_BINARY, longer, sizeof longer), ERROR_SUCCESS);
    std::vector<BYTE> room(1000);
    DWORD size = 1000;
    EXPECT_EQ(ReadIndexedBlob(printer, BLOB_PRINTER_DATA, room.data(), &size), 0);
    BYTE* buffer = nullptr;
    EXPECT_EQ(ReadPrinterDataBlob(printer, &buffer, &size, u"PrinterData", u"PrinterDataSize"), 0);
    EXPECT_EQ(buffer, nullptr);
    size = 999;  // less room than the record
    EXPECT_EQ(ReadIndexedBlob(printer, BLOB_PRINTER_DATA, room.data(), &size), 0);
}

TEST_F(Blobs, FailedWriteLeavesThePreviousRecord)
{
    std::vector<BYTE> old_record = record(3000, 1), new_record = record(3500, 2);
    ASSERT_EQ(WriteIndexedBlob(printer, old_record.data(), 3000, BLOB_PRINTER_DATA), 1);
    // Every step of the write fails in turn: the record read back is always the old one whole.
    for (int step = 1; step <= 6; ++step) {
        spooler::printer_data_fail_write(step);
        EXPECT_EQ(WriteIndexedBlob(printer, new_record.data(), 3500, BLOB_PRINTER_DATA), 0) << step;
        spooler::printer_data_fail_write(0);
        EXPECT_EQ(read_back(BLOB_PRINTER_DATA), old_record) << step;
    }
    // A writer without the right to write changes nothing either.
    std::u16string name = u"Office Colour";
    HANDLE use = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &use, nullptr));
    EXPECT_EQ(WriteIndexedBlob(use, new_record.data(), 3500, BLOB_PRINTER_DATA), 0);
    std::swap(use, printer);
    EXPECT_EQ(read_back(BLOB_PRINTER_DATA), old_record);  // readers need no more than use
    std::swap(use, printer);
    ClosePrinter(use);
}

TEST_F(Blobs, DeleteRemovesPiecesAndSize)
{
    EXPECT_EQ(DeleteIndexedBlob(printer, BLOB_FONT_SUB_TABLE), 1);  // nothing there
    std::vector<BYTE> r = record(1600, 1);
    ASSERT_EQ(WriteIndexedBlob(printer, r.data(), 1600, BLOB_FONT_SUB_TABLE), 1);
    EXPECT_EQ(DeleteIndexedBlob(printer, BLOB_FONT_SUB_TABLE), 1);
    bool found = true;
    for (const char16_t* n : {u"FontSubTableSize", u"FontSubTable1", u"FontSubTable3"}) {
        value(n, &found);
        EXPECT_FALSE(found);
    }
}

TEST(Blocks, NdevTmbAndFaxChecks)
{
    std::vector<BYTE> block(kNdevHeaderBytes + 100, 0);
    dma_WriteBlockTag(block.data(), kNdevBlockTag);
    DWORD format = 21049, length = 100;
    std::memcpy(block.data() + 16, &format, 4);
    std::memcpy(block.data() + 20, &length, 4);
    std::memset(block.data() + kNdevHeaderBytes, 0x33, 100);
    std::vector<BYTE> extension(kExtensionAreaSize, 0), defaults(kExtensionAreaSize, 0x77);
    const BYTE* at = block.data();
    DWORD remaining = static_cast<DWORD>(block.size());
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 0);
    format = 20000;
    std::memcpy(block.data() + 16, &format, 4);
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), nullptr), 0);  // older needs defaults
    ASSERT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 1);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(extension[2], 0x33);
    EXPECT_EQ(extension[100], 0x77);  // the tail keeps the defaults
    WORD marker = 0;
    std::memcpy(&marker, extension.data(), 2);
    EXPECT_EQ(marker, 21048);
    length = 101;  // payload past the bytes remaining
    std::memcpy(block.data() + 20, &length, 4);
    at = block.data();
    remaining = static_cast<DWORD>(block.size());
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 0);

    std::vector<BYTE> tmb(kTmbHeaderBytes, 0);
    dma_WriteBlockTag(tmb.data(), kTmbBlockTag);
    at = tmb.data();
    remaining = kTmbHeaderBytes;
    BYTE* payload = reinterpret_cast<BYTE*>(1);
    DWORD payload_length = 9;
    ASSERT_EQ(ParseTmbBlock(&at, &remaining, &payload, &payload_length), 1);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(payload_length, 0u);

    std::vector<BYTE> fax(kFaxBlockHeaderSize + kFaxEntrySize + 1, 0);
    dma_WriteBlockTag(fax.data(), kFaxBlockTag);
    fax[kFaxCountOffset] = 1;
    for (DWORD bytes : {2184u, 2185u, 2183u}) {
        at = fax.data();
        remaining = bytes;
        BYTE* copy = nullptr;
        DWORD copy_length = 0;
        EXPECT_EQ(ParseFaxBlock(&at, &remaining, &copy, &copy_length), bytes == 2184 ? 1 : 0) << bytes;
        if (copy)
            GlobalFree(copy);
    }
}

TEST(StringLists, FindMergeAppendRemove)
{
    const WCHAR list[] = u"A\0" u"1\0" u"B\0" u"2\0";
    EXPECT_EQ(std::u16string(FindInStringList(list, u"B")), u"2");
    EXPECT_EQ(FindInStringList(list, u"b"), nullptr);
    EXPECT_EQ(StringListBytes(list), sizeof(list));

    WCHAR* removed = MergeStringLists(list, u"B", nullptr);
    ASSERT_NE(removed, nullptr);
    const WCHAR only_a[] = u"A\0" u"1\0";
    EXPECT_EQ(StringListBytes(removed), sizeof(only_a));
    EXPECT_EQ(std::memcmp(removed, only_a, sizeof(only_a)), 0);
    std::free(removed);

    WCHAR* appended = MergeStringLists(list, u"C", u"3");
    const WCHAR with_c[] = u"A\0" u"1\0" u"B\0" u"2\0" u"C\0" u"3\0";
    ASSERT_EQ(StringListBytes(appended), sizeof(with_c));
    EXPECT_EQ(std::memcmp(appended, with_c, sizeof(with_c)), 0);
    std::free(appended);

    WCHAR* replaced = MergeStringLists(list, u"A", u"9");
    EXPECT_EQ(std::u16string(FindInStringList(replaced, u"A")), u"9");
    std::free(replaced);
    EXPECT_EQ(MergeStringLists(nullptr, u"A", u"1"), nullptr);
    EXPECT_EQ(MergeStringLists(list, nullptr, u"1"), nullptr);
}

TEST(DriverDirectoryPath, LastBackslashOfTheFilePath)
{
    struct Case {
        const char16_t* path;
        const char16_t* directory;
    } cases[] = {
        {u"c:\\drivers\\x.dll", u"c:\\drivers\\"},
        {u"c:\\my.dll.files\\v3\\DORVKZIU.DLL", u"c:\\my.dll.files\\v3\\"},
        {u"c:\\drivers\\x.exe", nullptr},
        {u"x.dll", nullptr},
    };
    for (const Case& c : cases) {
        WCHAR* got = DriverDirectoryOf(c.path);
        if (!c.directory) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::u16string(got), c.directory);
        }
        std::free(got);
    }
}

TEST_F(Blobs, DriverDirectoryOfThePrinter)
{
    WCHAR* dir = GetDriverDirectory(printer);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(std::u16string(dir), u"c:\\drivers\\");
    std::free(dir);
}

TEST_F(Blobs, UpgradedPrinterDataSizeProtocol)
{
    DWORD size = 0;
    EXPECT_TRUE(GetUpgradedPrinterData(printer, nullptr, &size));
    EXPECT_EQ(size, 5432u);
    size = 100;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, nullptr, &size));
    std::vector<BYTE> buffer(5432);
    size = 5431;
    EXPECT_FALSE(GetUpgradedPrinterData(printer, buffer.data(), &size));
    EXPECT_FALSE(GetUpgradedPrinterData(printer, buffer.data(), nullptr));
}

TEST_F(Blobs, SettingsBlockOfANewPrinterIsBuiltSavedAndLoaded)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);  // no "PrinterData": defaults
    EXPECT_EQ(get(8202), 5432);
    EXPECT_EQ(get(8203), 4103);
    EXPECT_EQ(get(8204), 21048);

    // A personal value is kept out of the printer's copy but stays in the caller's block.
    const char16_t* user = u"Alice";
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 12, &user), ITEM_DONE);
    set(5201, 1);
    ASSERT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, settings.data(), 5129, 6))),
              u"Alice");
    std::vector<BYTE> loaded(kSettingsBlockSize, 0);
    ASSERT_EQ(LoadSettingsBlock(printer, loaded.data(), context), 1);
    EXPECT_EQ(get(5201, nullptr), 1);
    LONG stored = 0;
    ASSERT_TRUE(dm_ReadNumber(5201, nullptr, loaded.data(), &stored));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, loaded.data(), 5129, 6))),
              u"");
}

TEST_F(Blobs, LoadingPutsTheUsersOwnValuesBack)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);
    set(5163, 1);  // the block holds personal values
    const char16_t* user = u"Bob";
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 8, &user), ITEM_DONE);
    std::vector<BYTE> record(kUserSettingInfoSize, 0);
    ASSERT_TRUE(usr_BuildUserSettingInfo(context, settings.data(), record.data()));
    ASSERT_TRUE(usr_SaveUserSettingInfo(printer, context, record.data(), USI_SAVE_WHOLE));
    ASSERT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 1);

    std::vector<BYTE> loaded(kSettingsBlockSize, 0);
    ASSERT_EQ(LoadSettingsBlock(printer, loaded.data(), context), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(nullptr, loaded.data(), 5129, 6))),
              u"Bob");
    BYTE id[kPrnidBytes];
    EXPECT_TRUE(usr_ReadPRNID(printer, id));  // made on the way
}

TEST_F(Blobs, FailedSaveKeepsTheUsersValues)
{
    ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1);
    const char16_t* user = u"Alice";
    ASSERT_EQ(dm_SetValue(5129, nullptr, settings.data(), 6, 12, &user), ITEM_DONE);
    std::vector<BYTE> before = settings;
    spooler::printer_data_fail_write(3);  // after the render module value, inside the blob
    EXPECT_EQ(SaveSettingsBlock(printer, settings.data(), context, 1), 0);
    EXPECT_EQ(settings, before);
    EXPECT_EQ(SaveSettingsBlock(printer, settings.data(), context, 0), 0);  // only the render value
    EXPECT_EQ(settings, before);
}

TEST_F(Blobs, StoredBlockOfAnotherVersionComesBackCurrent)
{
    for (WORD version : {4102, 4096, 0}) {
        std::vector<BYTE> stored(kSettingsBlockSize, 0);
        WORD header[3] = {5432, 21048, version};
        std::memcpy(stored.data(), header, sizeof header);
        ASSERT_EQ(WriteIndexedBlob(printer, stored.data(), 5432, BLOB_PRINTER_DATA), 1);
        settings.assign(kSettingsBlockSize, 0);
        ASSERT_EQ(LoadSettingsBlock(printer, settings.data(), context), 1) << version;
        EXPECT_EQ(get(8203), 4103) << version;
        EXPECT_EQ(get(8202), 5432) << version;
    }
    EXPECT_EQ(LoadSettingsBlock(nullptr, settings.data(), context), 0);
}

// ---- Fax destination blocks ----------------------------------------------------------------

std::vector<BYTE> fax_block(WORD count, WORD claimed);

// ---- Font substitution table and forms -------------------------------------------------------

TEST_F(Blobs, FontTableFromTheModelThenFromThePrinter)
{
    WCHAR* model = ddd_BuildStringList(context);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model[0], 0);  // our model has text lists
    const WCHAR* first_value = model + lstrlenW(model) + 1;
    EXPECT_EQ(FindInStringList(model, model), first_value);

    EXPECT_EQ(ReadFontSubTableBlob(printer), nullptr);
    WCHAR* table = GetFontSubTable(printer, context);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(StringListBytes(table), StringListBytes(model));
    std::free(table);
    ASSERT_EQ(InitFontSubTable(printer, context), 1);
    WCHAR* changed = MergeStringLists(model, u"Extra Face", u"Arial");
    ASSERT_EQ(WriteFontSubTable(printer, changed), 1);
    ASSERT_EQ(InitFontSubTable(printer, context), 1);  // a stored table stays
    table = GetFontSubTable(printer, context);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::u16string(FindInStringList(table, u"Extra Face")), u"Arial");
    std::free(table);
    std::free(changed);
    std::free(model);
}

TEST_F(Blobs, FormsNamesAndModelPapers)
{
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    ASSERT_EQ(EnumPrinterForms(printer, &forms, &needed, &count), 1);
    EXPECT_GT(count, 9u);
    GlobalFree(forms);
    WCHAR* name = nullptr;
    ASSERT_EQ(CopyFormName(printer, 9, &name), 1);
    EXPECT_EQ(std::u16string(name), u"A4");
    GlobalFree(name);
    EXPECT_EQ(CopyFormName(printer, static_cast<int>(count) + 1, &name), 2);
    EXPECT_EQ(CopyFormName(printer, 0, &name), 10);
    WORD paper = 7;
    ASSERT_EQ(MapFormToPaper(printer, context, 9, &paper), 1);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(MapFormToPaper(printer, nullptr, 1000, &paper), 10);
    BYTE* info = GetPrinterInfo(printer, 2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName), u"Office Colour");
    GlobalFree(info);
    BYTE* driver = GetPrinterDriverInfo(printer, 2);
    ASSERT_NE(driver, nullptr);
    GlobalFree(driver);
}

// ---- Document-property data -----------------------------------------------------------------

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
    EXPECT_EQ(WriteDocPropData(printer, context, nullptr, 4, nullptr, 0, extension.data(), nullptr, 0), 0);
    std::vector<BYTE> back(kExtensionAreaSize, 0);
    EXPECT_EQ(ReadDocPropData(printer, context, nullptr, 1, nullptr, nullptr, back.data(), nullptr, nullptr), 0);
}

TEST_F(Blobs, UserBlobIsASizeAndOneValueThatMustAgree)
{
    std::vector<BYTE> record(5000);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<BYTE>(i * 7);
    BYTE* back = nullptr;
    DWORD size = 0;
    EXPECT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 0) << "nothing stored yet";
    ASSERT_EQ(WriteUserBlob(printer, context, record.data(), static_cast<DWORD>(record.size()), u"Sample"), 1);
    DWORD stored = 0, length = 0;
    ASSERT_EQ(usr_ReadUserValue(printer, context, &stored, sizeof stored, nullptr, u"SampleSize", &length), 0);
    EXPECT_EQ(stored, 5000u);
    ASSERT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 1);
    EXPECT_EQ(std::vector<BYTE>(back, back + size), record);
    GlobalFree(back);

    // A record and a size that disagree (a write cut between the two) read as missing.
    DWORD wrong = 4999;
    ASSERT_EQ(usr_WriteUserValue(printer, context, &wrong, sizeof wrong, REG_DWORD, nullptr, u"SampleSize"), 1);
    EXPECT_EQ(ReadUserBlob(printer, context, &back, &size, u"Sample"), 0);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(WriteUserBlob(printer, context, nullptr, 0, u"Empty"), 1);
    ASSERT_EQ(ReadUserBlob(printer, context, &back, &size, u"Empty"), 1);
    EXPECT_EQ(size, 0u);
    GlobalFree(back);
    EXPECT_EQ(WriteUserBlob(printer, context, nullptr, 4, u"Sample"), 0);
    EXPECT_EQ(WriteUserBlob(nullptr, context, record.data(), 4, u"Sample"), 0);
    EXPECT_EQ(ReadUserBlob(printer, context, nullptr, &size, u"Sample"), 0);
}

TEST_F(Blobs, OlderExtensionInPrinterDataStartsFromTheDefaults)
{
    std::vector<BYTE> defaults(kExtensionAreaSize, 0);
    ASSERT_TRUE(GetDefaultExtension(context, defaults.data()));
    std::vector<BYTE> block(kNdevHeaderBytes + 8, 0);
    dma_WriteBlockTag(block.data(), kNdevBlockTag);
    DWORD format = 20000, length = 8;
    std::memcpy(block.data() + 16, &format, 4);
    std::memcpy(block.data() + 20, &length, 4);
    std::memset(block.data() + kNdevHeaderBytes, 0x11, 8);
    ASSERT_EQ(WritePrinterDataBlob(printer, block.data(), static_cast<DWORD>(block.size()), u"N_Dev", u"N_DevSize"), 1);
    std::vector<BYTE> extension(kExtensionAreaSize, 0xCC);
    ASSERT_EQ(ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, nullptr, nullptr, extension.data(),
                              nullptr, nullptr),
              1);
    EXPECT_EQ(extension[4], 0x11);
    EXPECT_EQ(extension[8], defaults[8]);
    EXPECT_EQ(extension[3000], defaults[3000]);
}

std::vector<BYTE> fax_block(WORD count, WORD claimed)
{
    std::vector<BYTE> block(fax_BlockBytes(count), 0);
    dma_WriteBlockTag(block.data(), kFaxBlockTag);
    std::memcpy(block.data() + kFaxCountOffset, &claimed, 2);
    for (WORD i = 0; i < count; ++i)
        block[kFaxBlockHeaderSize + kFaxEntrySize * i] = static_cast<BYTE>(i + 1);
    return block;
}

TEST(FaxBlocks, EntriesMustLieInsideTheBlock)
{
    struct Case {
        WORD stored, claimed;
        bool accepted;
    } cases[] = {{0, 0, true}, {2, 2, true}, {0, 5, false}, {2, 3, false}, {3, 2, true}};
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = fax_block(c.stored, c.claimed);
        // An exact-size heap copy, so that a read past it shows under ASan.
        std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        WORD count = 99;
        BYTE* block = fax_GetBlock(nullptr, static_cast<DWORD>(bytes.size()), exact.get(), &count);
        EXPECT_EQ(block != nullptr, c.accepted) << c.stored << "/" << c.claimed;
        if (block) {
            EXPECT_EQ(count, c.claimed);
            BYTE entry[kFaxEntrySize];
            for (int i = 0; i < c.claimed; ++i) {
                ASSERT_TRUE(fax_GetEntry(block, i, entry));
                EXPECT_EQ(entry[0], i + 1);
            }
            EXPECT_FALSE(fax_GetEntry(block, c.claimed, entry));
        }
        fax_FreeBlock(block);
    }
    std::vector<BYTE> wrong = fax_block(1, 1);
    wrong[2] = 'X';
    EXPECT_EQ(fax_GetBlock(nullptr, static_cast<DWORD>(wrong.size()), wrong.data(), nullptr), nullptr);
    std::vector<BYTE> small = fax_block(0, 0);
    EXPECT_EQ(fax_GetBlock(nullptr, 1441, small.data(), nullptr), nullptr);
}

TEST_F(Blobs, FaxSendListFromThePrinter)
{
    std::vector<BYTE> bytes = fax_block(2, 2);
    ASSERT_EQ(WritePrinterDataBlob(printer, bytes.data(), static_cast<DWORD>(bytes.size()), u"FaxSendList",
                                   u"FaxSendListSize"),
              1);
    WORD count = 0;
    BYTE* block = fax_GetBlock(printer, 0, nullptr, &count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 2);
    BYTE header[kFaxBlockHeaderSize];
    EXPECT_TRUE(fax_GetHeader(block, header));
    EXPECT_TRUE(dma_HasBlockTag(header, kFaxBlockTag));
    fax_FreeBlock(block);
}

TEST(FaxBlocks, SheetListRoundTripKeepsTheOrder)
{
    KeyedList list{};
    FaxSheetRecord sheet{};
    sheet.entries = &list;
    std::vector<BYTE> original = fax_block(3, 3);
    std::memcpy(original.data() + kFaxHeaderText1Offset, u"Sender", 14);
    ASSERT_TRUE(fax_ParseBlock(original.data(), &sheet));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(std::u16string(sheet.sender), u"Sender");
    EXPECT_EQ(static_cast<BYTE*>(list.head->data)[0], 3);  // newest first
    std::vector<BYTE> rebuilt(fax_BlockBytes(3));
    ASSERT_TRUE(fax_BuildBlock(3, &sheet, rebuilt.data()));
    EXPECT_EQ(rebuilt, original);
    std::vector<BYTE> too_many(fax_BlockBytes(4));
    EXPECT_FALSE(fax_BuildBlock(4, &sheet, too_many.data()));
    for (KeyedListNode* n = list.head; n; n = n->next)
        std::free(n->data);
    KeyedListFree(&list);

    KeyedList empty{};
    FaxSheetRecord none{};
    none.entries = &empty;
    std::vector<BYTE> zero = fax_block(0, 0);
    ASSERT_TRUE(fax_ParseBlock(zero.data(), &none));
    EXPECT_EQ(empty.count, 0);
    std::vector<BYTE> built(fax_BlockBytes(0));
    ASSERT_TRUE(fax_BuildBlock(0, &none, built.data()));
    EXPECT_EQ(built, zero);
}

}  // namespace
