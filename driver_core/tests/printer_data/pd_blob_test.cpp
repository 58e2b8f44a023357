// Printer-data blobs, their blocks, text-pair lists, fonts and forms, and fax destination blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "driver_core/base/keyed_list.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/tests/printer_data/blob_fixture.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "settings_items/fax_block.h"

namespace {

using blob_test::Blobs;
using blob_test::fax_block;
using blob_test::ndev_block;

// Checks how records are stored as printer data and how the blocks inside them are read. A record
// is cut into numbered pieces of 768 bytes beside a value that holds its size, and reading joins
// the pieces that this size calls for. On top of that come parsers for tagged blocks, lists of
// text pairs used as the font substitution table, form lookups and fax destination blocks. Several
// tests write through one function and read through another, so the value names and layouts must
// stay in step. Returned memory belongs to the caller, and the function that made it decides
// between GlobalFree and free.
TEST_F(Blobs, RecordsOfEverySizeRoundTrip)
{
    // The sizes sit on the borders of a piece: 767, 768 and 769 need one, one and two pieces.
    // 76032 is 99 pieces of 768 bytes, the largest record allowed.
    for (DWORD n : {1u, 767u, 768u, 769u, 800u, 1536u, 5432u, 76031u, 76032u}) {
        std::vector<BYTE> r = record(n, static_cast<BYTE>(n));
        ASSERT_EQ(WriteIndexedBlob(printer, r.data(), n, BLOB_PRINTER_DATA), 1) << n;
        EXPECT_EQ(read_back(BLOB_PRINTER_DATA), r) << n;
        BYTE* buffer = nullptr;
        DWORD size = 0;
        // The reader by name has to find what the writer by index stored, so the index stands for
        // exactly these two value names.
        ASSERT_EQ(ReadPrinterDataBlob(printer, &buffer, &size, u"PrinterData", u"PrinterDataSize"), 1);
        EXPECT_EQ(size, n);
        EXPECT_EQ(std::memcmp(buffer, r.data(), n), 0);
        GlobalFree(buffer);
    }
}

// 800 bytes make a piece of 768 and a rest of 32. Pieces are numbered from 1, and the last is
// stored at its true length without padding.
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

    // An empty record is valid through the functions that take names: the size value 0 is written,
    // and reading succeeds with size 0. The indexed functions refuse a length of 0.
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
    // The zero size is stored directly, since the indexed writer would refuse to produce it.
    SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&zero), 4);
    DWORD asked = 0;
    EXPECT_EQ(ReadIndexedBlob(printer, BLOB_PAPER_MARGINS, nullptr, &asked), 0);
    EXPECT_EQ(WriteIndexedBlob(printer, big.data(), 10, 5), 0);
    EXPECT_EQ(ReadIndexedBlob(printer, -1, nullptr, &asked), 0);
}

TEST_F(Blobs, SizesThatNoRecordCanHaveAreRefused)
{
    // A size value past 99 pieces, also one whose piece count wraps in 32 bits: such a
    // record can never be read, so it is neither answered nor allocated, and never written.
    std::vector<BYTE> piece = record(kBlobPieceBytes, 1);
    // With 768-byte pieces rounded up, 0xFFFFFD01 + 767 is exactly 2^32, so a 32-bit piece count
    // becomes 0. The check therefore has to look at the size itself and not at the computed count.
    for (DWORD claimed : {kBlobMaxBytes + 1, 0xFFFFFD01u, 0xFFFFFFFFu}) {
        for (const char16_t* base : {u"UserSettingInfo", u"N_Dev"}) {
            std::u16string size_name = std::u16string(base) + u"Size";
            std::u16string first = std::u16string(base) + u"1";
            SetPrinterDataW(printer, size_name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&claimed), 4);
            // The first piece is really there, so a refusal can only be due to the claimed size.
            SetPrinterDataW(printer, first.data(), REG_BINARY, piece.data(), kBlobPieceBytes);
        }
        DWORD asked = 0;
        EXPECT_EQ(ReadIndexedBlob(printer, BLOB_USER_SETTING_INFO, nullptr, &asked), 0) << claimed;
        BYTE* buffer = nullptr;
        DWORD size = 0;
        EXPECT_EQ(ReadPrinterDataBlob(printer, &buffer, &size, u"N_Dev", u"N_DevSize"), 0) << claimed;
        EXPECT_EQ(buffer, nullptr);
        // The source holds just 768 bytes while the claim is far larger, so the writer must refuse
        // before it reads from the buffer.
        EXPECT_EQ(WritePrinterDataBlob(printer, piece.data(), claimed, u"TMBInfo", u"TMBInfoSize"), 0) << claimed;
    }
}

// 3000 bytes take four pieces and 2000 take three. The fourth piece of the old record stays
// behind, and the reader does not notice it because it stops at the piece count given by the size.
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

// 1000 bytes are a piece of 768 and one of 232. If the second holds just 100 bytes, the record
// keeps its size and bytes 868 to 999 read as zero. A second piece of 300 bytes exceeds its 232
// and fails the read.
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
    // After a failure the caller gets no buffer and has nothing to free.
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
        // The forced failure is switched off before the record is read back and the next round
        // begins.
        spooler::printer_data_fail_write(0);
        EXPECT_EQ(read_back(BLOB_PRINTER_DATA), old_record) << step;
    }
    // A writer without the right to write changes nothing either.
    std::u16string name = u"Office Colour";
    HANDLE use = nullptr;
    // Without printer defaults the handle is opened with no more than the right to use the
    // printer.
    ASSERT_TRUE(OpenPrinterW(name.data(), &use, nullptr));
    EXPECT_EQ(WriteIndexedBlob(use, new_record.data(), 3500, BLOB_PRINTER_DATA), 0);
    // read_back works on the fixture's handle, so the two are exchanged for one read. They are
    // exchanged back at once, so that the handle closed below is the limited one.
    std::swap(use, printer);
    EXPECT_EQ(read_back(BLOB_PRINTER_DATA), old_record);  // readers need no more than use
    std::swap(use, printer);
    ClosePrinter(use);
}

// Deleting a blob that does not exist is a success. 1600 bytes make three pieces, so the check on
// piece 3 shows that the removal goes on to the last one.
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

// Runs the three block parsers over their edge cases. They take a cursor and a count of bytes
// remaining.
TEST(Blocks, NdevTmbAndFaxChecks)
{
    std::vector<BYTE> block = ndev_block(21049, 100, 0x33);
    DWORD format = 0, length = 0;
    std::vector<BYTE> extension(kExtensionAreaSize, 0), defaults(kExtensionAreaSize, 0x77);
    const BYTE* at = block.data();
    DWORD remaining = static_cast<DWORD>(block.size());
    // Format 21049 is refused although defaults are given, while a successful parse marks its
    // result as 21048.
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 0);
    format = 20000;
    std::memcpy(block.data() + 16, &format, 4);
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), nullptr), 0);  // older needs defaults
    // The refused calls left cursor and count as they were, so the same variables can be used
    // again. The format was changed in place, which keeps the pointer into the vector valid.
    ASSERT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 1);
    EXPECT_EQ(remaining, 0u);
    // The first two bytes of the area hold the marker, so the payload shows from byte 2 and ends
    // at byte 99, as it is 100 bytes long.
    EXPECT_EQ(extension[2], 0x33);
    EXPECT_EQ(extension[100], 0x77);  // the tail keeps the defaults
    WORD marker = 0;
    std::memcpy(&marker, extension.data(), 2);
    EXPECT_EQ(marker, 21048);
    length = 101;  // payload past the bytes remaining
    std::memcpy(block.data() + 20, &length, 4);
    // The successful parse consumed the block and left 0 bytes remaining, so both variables are
    // set anew.
    at = block.data();
    remaining = static_cast<DWORD>(block.size());
    EXPECT_EQ(ParseNdevBlock(&at, &remaining, extension.data(), defaults.data()), 0);

    std::vector<BYTE> tmb(kTmbHeaderBytes, 0);
    dma_WriteBlockTag(tmb.data(), kTmbBlockTag);
    at = tmb.data();
    remaining = kTmbHeaderBytes;
    // Starts as a non-null address so that the null expected below proves a write. A block that is
    // just a header is valid and has no payload.
    BYTE* payload = reinterpret_cast<BYTE*>(1);
    DWORD payload_length = 9;
    ASSERT_EQ(ParseTmbBlock(&at, &remaining, &payload, &payload_length), 1);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(payload_length, 0u);

    std::vector<BYTE> fax(kFaxBlockHeaderSize + kFaxEntrySize + 1, 0);
    dma_WriteBlockTag(fax.data(), kFaxBlockTag);
    fax[kFaxCountOffset] = 1;
    // 2184 bytes are the header and one entry exactly. This parser refuses one byte more as well
    // as one byte fewer.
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

// A list is key, zero, value, zero and so on, with one more zero at the end. Here the literal's
// own terminator supplies that last zero, so sizeof gives the full length: nine characters, 18
// bytes.
TEST(StringLists, FindMergeAppendRemove)
{
    const WCHAR list[] = u"A\0" u"1\0" u"B\0" u"2\0";
    EXPECT_EQ(std::u16string(FindInStringList(list, u"B")), u"2");
    // Keys are compared with case.
    EXPECT_EQ(FindInStringList(list, u"b"), nullptr);
    EXPECT_EQ(StringListBytes(list), sizeof(list));

    // A null value removes the pair. The result is a new list, and the source stays as it was for
    // the calls below.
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
    // Without a list or a key there is nothing to merge, and the result is null rather than a
    // copy.
    EXPECT_EQ(MergeStringLists(nullptr, u"A", u"1"), nullptr);
    EXPECT_EQ(MergeStringLists(list, nullptr, u"1"), nullptr);
}

// The directory ends at the last backslash, which it keeps. The path has to end in .dll, so an
// .exe yields null, and so does a name without a directory. The folder my.dll.files shows that an
// earlier .dll in the path must not end the search.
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

// ---- Font substitution table and forms -------------------------------------------------------

TEST_F(Blobs, FontTableFromTheModelThenFromThePrinter)
{
    // The model's table is itself a pair list, so its start can serve as the first key.
    WCHAR* model = ddd_BuildStringList(context);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model[0], 0);  // our model has text lists
    // The first value begins right after the zero that closes the first key. Comparing addresses
    // shows that the lookup returns a pointer into the list and not a copy.
    const WCHAR* first_value = model + lstrlenW(model) + 1;
    EXPECT_EQ(FindInStringList(model, model), first_value);

    EXPECT_EQ(ReadFontSubTableBlob(printer), nullptr);
    // With nothing stored on the printer, the table is built from the model instead, although the
    // direct read above gives null.
    WCHAR* table = GetFontSubTable(printer, context);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(StringListBytes(table), StringListBytes(model));
    std::free(table);
    ASSERT_EQ(InitFontSubTable(printer, context), 1);
    WCHAR* changed = MergeStringLists(model, u"Extra Face", u"Arial");
    ASSERT_EQ(WriteFontSubTable(printer, changed), 1);
    // Initialising again must not replace a stored table, or the user's substitutions would be
    // lost. The added pair read back below proves that it survived.
    ASSERT_EQ(InitFontSubTable(printer, context), 1);  // a stored table stays
    table = GetFontSubTable(printer, context);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::u16string(FindInStringList(table, u"Extra Face")), u"Arial");
    std::free(table);
    std::free(changed);
    std::free(model);
}

// Forms are counted from 1, so number 9 is A4. Number 0 gives code 10, and one past the end gives
// code 2.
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
    // Starts at 7 so that the expected 9 has to be written by the call.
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

// The claimed count may be smaller than the entries stored, as with three stored and two claimed,
// and the spare entry is then out of reach. A count that would run past the end is refused.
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
        // Without a printer the block comes from the bytes passed in. With a printer and no bytes,
        // as in the test below, it comes from the stored FaxSendList record.
        BYTE* block = fax_GetBlock(nullptr, static_cast<DWORD>(bytes.size()), exact.get(), &count);
        EXPECT_EQ(block != nullptr, c.accepted) << c.stored << "/" << c.claimed;
        if (block) {
            EXPECT_EQ(count, c.claimed);
            BYTE entry[kFaxEntrySize];
            for (int i = 0; i < c.claimed; ++i) {
                ASSERT_TRUE(fax_GetEntry(block, i, entry));
                EXPECT_EQ(entry[0], i + 1);
            }
            // Entries are counted from 0, so the count itself is the first index refused.
            EXPECT_FALSE(fax_GetEntry(block, c.claimed, entry));
        }
        fax_FreeBlock(block);
    }
    std::vector<BYTE> wrong = fax_block(1, 1);
    wrong[2] = 'X';
    EXPECT_EQ(fax_GetBlock(nullptr, static_cast<DWORD>(wrong.size()), wrong.data(), nullptr), nullptr);
    std::vector<BYTE> small = fax_block(0, 0);
    // One byte less than the header, so the block is refused before its count can matter.
    EXPECT_EQ(fax_GetBlock(nullptr, 1441, small.data(), nullptr), nullptr);
}

// The record is written by name here, and fax_GetBlock finds it without being told the name, so
// the two names are part of its contract.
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

// Parsing puts new entries at the head of the list, which reverses them, and building has to
// reverse them again. Comparing the whole block proves both steps along with the header text.
TEST(FaxBlocks, SheetListRoundTripKeepsTheOrder)
{
    KeyedList list{};
    FaxSheetRecord sheet{};
    sheet.entries = &list;
    std::vector<BYTE> original = fax_block(3, 3);
    // 14 bytes are the six letters of Sender and the closing zero, at two bytes each.
    std::memcpy(original.data() + kFaxHeaderText1Offset, u"Sender", 14);
    ASSERT_TRUE(fax_ParseBlock(original.data(), &sheet));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(std::u16string(sheet.sender), u"Sender");
    EXPECT_EQ(static_cast<BYTE*>(list.head->data)[0], 3);  // newest first
    std::vector<BYTE> rebuilt(fax_BlockBytes(3));
    ASSERT_TRUE(fax_BuildBlock(3, &sheet, rebuilt.data()));
    EXPECT_EQ(rebuilt, original);
    std::vector<BYTE> too_many(fax_BlockBytes(4));
    // Asking for more entries than the list holds is refused instead of leaving the last one
    // blank.
    EXPECT_FALSE(fax_BuildBlock(4, &sheet, too_many.data()));
    // The entry data is released here first, because the nodes that point to it are gone after
    // KeyedListFree.
    for (KeyedListNode* n = list.head; n; n = n->next)
        std::free(n->data);
    KeyedListFree(&list);

    KeyedList empty{};
    FaxSheetRecord none{};
    none.entries = &empty;
    // A block without entries is still a full header, and it has to survive the round trip
    // unchanged with an empty list.
    std::vector<BYTE> zero = fax_block(0, 0);
    ASSERT_TRUE(fax_ParseBlock(zero.data(), &none));
    EXPECT_EQ(empty.count, 0);
    std::vector<BYTE> built(fax_BlockBytes(0));
    ASSERT_TRUE(fax_BuildBlock(0, &none, built.data()));
    EXPECT_EQ(built, zero);
}

}  // namespace
