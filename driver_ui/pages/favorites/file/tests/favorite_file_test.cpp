// The favourites file as the writer makes it and the reader takes it, over our printer's
// store: the sections and their forms, the settings no file may carry, values outside their
// items, the paper margins, and round trips of what the writer writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver_ui/pages/favorites/file/tests/favorite_file_fixture.h"
#include "settings_items/item_engine.h"

namespace {

using ::testing::ElementsAre;
using namespace favorite_file_test;

// ---- The forms the writer uses --------------------------------------------------------------------

TEST_F(FavoriteFile, ATextIsWrittenAsSizeLinesAndCountAndReadsBackAsItWas)
{
    // Size counts the characters, two for each break, plus one for the terminator: "a\r\nb" is 4 +
    // 1 = 5, and the quoted case is 6 + 2 + 8 + 1 = 17. Num is the number of breaks plus one, so
    // even an empty text has one line.
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string size, num;
        std::vector<std::u16string> lines;
    } const cases[] = {
        {"an empty text is one empty line", u"", u"1", u"1", {u""}},
        {"a break splits the lines", u"a\r\nb", u"5", u"2", {u"a", u"b"}},
        {"an empty last line is a line", u"a\r\n", u"4", u"2", {u"a", u""}},
        {"blanks and quotes around a line stay", u" two  \r\n\"quoted\"", u"17", u"2", {u" two  ", u"\"quoted\""}},
        {"a character beyond the code page counts as one byte", u"\u65e5\u672c", u"3", u"1", {u"\u65e5\u672c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty file, so no String2 stays from the case before, and with
        // the UTF-16 mark, without which the two characters beyond the code page could be lost on
        // the way to the file.
        unicode_file(u"text.fav");
        ASSERT_TRUE(WriteMultiLineText(u"Sel Comment", VALUE_WTEXT, c.text.c_str(), path(u"text.fav").c_str()));
        EXPECT_EQ(value(u"Sel Comment", u"Size", u"text.fav"), c.size);
        EXPECT_EQ(value(u"Sel Comment", u"Num", u"text.fav"), c.num);
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(value(u"Sel Comment", (u"String" + decimal_text(static_cast<long long>(i + 1))).c_str(), u"text.fav"),
                      c.lines[i]);
        std::u16string back;
        ASSERT_TRUE(ReadMultiLineText(u"Sel Comment", path(u"text.fav").c_str(), 256, &back));
        EXPECT_EQ(back, c.text);
    }
    // A break inside a line would end the line in the file.
    for (const char16_t* text : {u"a\rb", u"a\nb", u"a\r\r\nb"})
        EXPECT_FALSE(WriteMultiLineText(u"Sel Comment", VALUE_WTEXT, text, path(u"text.fav").c_str()));
    EXPECT_FALSE(WriteMultiLineText(u"Sel Comment", VALUE_INT32, u"a", path(u"text.fav").c_str()))
        << "only texts have the form";
}

// Each case builds the section by hand with put(), since the writer would not produce most of
// these sizes and counts, and then reads it with the field's capacity in characters, terminator
// included.
TEST_F(FavoriteFile, ATextIsReadWithinItsSizeAndItsFieldAndAMissingSizeOrCountIsNoText)
{
    // The first text is 2 + 2 + 1 + 2 + 1 = 8 characters, so Size 9 is exact. Capacity 10 leaves 9
    // of the 300 x's. With capacity 8, "a\r\nb\r\n" takes 6 characters and leaves room for one
    // beside the terminator, too little for another break, which ends the walk through a count of
    // 4294967295.
    struct Case {
        const char* what;
        std::u16string size, num;
        std::vector<std::u16string> lines;
        int capacity;
        bool read;
        std::u16string text;
    } const cases[] = {
        {"the lines joined by breaks", u"9", u"3", {u"ab", u"c", u"d"}, 64, true, u"ab\r\nc\r\nd"},
        {"a size too small cuts the text at the buffer's end", u"3", u"2", {u"abcd", u"ef"}, 64, true, u"abcd"},
        {"a huge size is capped at the field", u"4000000000", u"1", {std::u16string(300, u'x')}, 10, true,
         std::u16string(9, u'x')},
        {"a huge count stops at the field", u"100", u"4294967295", {u"a", u"b"}, 8, true, u"a\r\nb\r\n"},
        {"size 0 is no text", u"0", u"1", {u"a"}, 64, false, u""},
        {"count 0 is no text", u"5", u"0", {u"a"}, 64, false, u""},
        {"a size that is not a decimal", u"5x", u"1", {u"a"}, 64, false, u""},
        {"a count above 32 bits", u"5", u"4294967296", {u"a"}, 64, false, u""},
        {"a line holding a carriage return of its own", u"9", u"2", {u"a", u"b\rc"}, 64, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys of an earlier case must not stay: String3 "d" of the first case would otherwise be
        // found by the huge count and make its text "a\r\nb\r\nd", which still fits the 8
        // characters.
        DeleteFileW(path(u"lines.fav").c_str());
        put(u"7", u"Size", c.size, u"lines.fav");
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            put(u"7", (u"String" + decimal_text(static_cast<long long>(i + 1))).c_str(), c.lines[i], u"lines.fav");
        put(u"7", u"Num", c.num, u"lines.fav");
        std::u16string text = u"left over";
        EXPECT_EQ(ReadMultiLineText(u"7", path(u"lines.fav").c_str(), c.capacity, &text), c.read);
        // The text is compared just for a successful read; what the string holds after a refused
        // one is left open here.
        if (c.read) {
            EXPECT_EQ(text, c.text);
        }
    }
}

// The writer leaves out settings equal to those of favourite 1, so a favourite without a
// difference has no numbered section. The reader works the other way round: it starts from
// favourite 1 and lays the file's settings over it.
TEST_F(FavoriteFile, AFavouriteLikeTheFirstWritesOnlyTheHeaderAndCommentAndImportsAsItsCopy)
{
    store(3, u"Same", 1);
    ASSERT_EQ(export_favorite(3, u"Just the same", u"", u"same.fav"), FAVFILE_DONE);
    EXPECT_THAT(sections(u"same.fav"), ElementsAre(u"Header", u"Sel Comment"));
    EXPECT_EQ(value(u"Header", u"Model Name", u"same.fav"),
              dm_TextOf(259, record->current.devmode, record->current.settings));
    EXPECT_EQ(value(u"Header", u"FavoriteFileVersion", u"same.fav"), u"100");
    // The two version keys cross over in number order: DRVVersion holds setting 258 and DDMVersion
    // setting 257. Both are written as decimals, which the reader insists on.
    EXPECT_EQ(value(u"Header", u"DRVVersion", u"same.fav"), decimal_text(current(258)));
    EXPECT_EQ(value(u"Header", u"DDMVersion", u"same.fav"), decimal_text(current(257)));
    EXPECT_EQ(value(u"Header", u"Sel Name", u"same.fav"), u"Just the same");
    EXPECT_NE(value(u"Header", u"DDDVersion", u"same.fav"), u"<none>");
    EXPECT_NE(value(u"Header", u"Lang", u"same.fav"), u"<none>");

    WORD number = 0;
    std::u16string name, comment = u"left over";
    ASSERT_EQ(import(u"same.fav", &number, &name, &comment), FAVFILE_DONE);
    // The list holds 1 and 2, and import() pads it with zeros up to the capacity. Favourite 3 is
    // in the store but not in the list, and the list alone decides which numbers are free.
    EXPECT_EQ(number, 3) << "the smallest number the list lacks";
    EXPECT_EQ(name, u"Just the same");
    EXPECT_EQ(comment, u"");
    DWORD flag = 0;
    std::u16string stored_comment = u"left over";
    // The slot held the name "Same" before, so the new name shows that the import wrote to the
    // store itself and did not just fill the caller's buffers.
    EXPECT_EQ(stored_name(3, &flag, &stored_comment), u"Just the same");
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(stored_comment, u"");
    EXPECT_EQ(stored_settings(3), stored_settings(1)) << "a copy of favourite 1";
    // The import stores the favourite but does not enter its number in the index. A caller that
    // wants it listed has to add the number itself.
    EXPECT_THAT(user_index(), ElementsAre(1, 2)) << "the list is the caller's";
}

TEST_F(FavoriteFile, TheSettingsTheFileCarriesComeBackAsTheyWereWritten)
{
    // The types are looked up in the item table instead of naming fixed settings. Copies is left
    // out of the first search because it gets a value of its own below, and a signed type is
    // needed for the -5.
    const Item whole = first_item(VALUE_INT16, FUNC_COPIES), text = first_item(VALUE_WTEXT);
    ASSERT_NE(whole.func_id, 0);
    ASSERT_NE(text.func_id, 0);
    // Our printer's first such text (329) starts at an odd byte of the image: it is read out
    // byte by byte, never through a misaligned pointer.
    const std::u16string words = u" Two lines\r\nand \u00e9t\u00e9 \u65e5\u672c ";
    // The field must hold the text whole, or the round trip would compare a cut one. The 23
    // characters take 46 bytes and the terminator 2, so the field has to be larger than 48 bytes.
    ASSERT_LT(static_cast<LONG>(words.size() * 2 + 2), text.max_bytes) << text.func_id;
    store(3, u"Mixed", 1, [&](BYTE* image, BYTE* block) {
        dm_WriteNumber(FUNC_COPIES, image, block, 42);
        dm_WriteNumber(whole.func_id, image, block, -5);
        dm_WriteText(text.func_id, image, block, words.c_str());
    });
    ASSERT_EQ(export_favorite(3, u"Mixed", u"A comment\r\nof two lines", u"mixed.fav"), FAVFILE_DONE);
    EXPECT_EQ(value(section_of(FUNC_COPIES).c_str(), u"Data", u"mixed.fav"), u"42");
    EXPECT_EQ(value(section_of(whole.func_id).c_str(), u"Data", u"mixed.fav"), u"-5");
    EXPECT_EQ(value(section_of(text.func_id).c_str(), u"Num", u"mixed.fav"), u"2");
    // The settings are kept aside before "Gone" overwrites slot 3. Without that overwrite the last
    // comparison would hold even if the import stored nothing.
    const std::vector<BYTE> exported = stored_settings(3);
    write_index({1, 2});  // favourite 3 leaves the list: the import takes its number again
    store(3, u"Gone", 1);
    WORD number = 0;
    std::u16string comment;
    ASSERT_EQ(import(u"mixed.fav", &number, nullptr, &comment), FAVFILE_DONE) << win32::wide_to_utf8(file_text(u"mixed.fav"));
    ASSERT_EQ(number, 3);
    EXPECT_EQ(comment, u"A comment\r\nof two lines");
    EXPECT_EQ(stored_settings(3), exported);
}

// The order of writes matters on both sides: a linked item changes its partner as it is written,
// so a partner that should differ from the rule's result has to be put right afterwards.
TEST_F(FavoriteFile, APartnerThatDoesNotFollowItsLinkedItemComesBackAsWritten)
{
    // A write of 267, 320 or 341 sets 325, 326 or 344 through the linked rules. Here each
    // partner keeps the first favourite's value, so the file carries the linked item alone:
    // the import must not let the rules change the partner it does not carry.
    const std::vector<BYTE> first = stored_settings(1);
    const WORD pairs[][2] = {{267, 325}, {320, 326}, {341, 344}};
    store(3, u"Linked", 1, [&](BYTE* image, BYTE* block) {
        for (const auto& pair : pairs) {
            // Picks a value that differs from favourite 1's whatever that is: 2 when it holds 1,
            // otherwise 1. An equal value would be left out of the file and the pair would test
            // nothing.
            dm_WriteNumber(pair[0], image, block, dm_NumberOf(pair[0], first.data(), nullptr) == 1 ? 2 : 1);
            // Written after its linked item on purpose; the other way round, the linked rule would
            // overwrite the partner again.
            dm_WriteNumber(pair[1], image, block, dm_NumberOf(pair[1], first.data(), nullptr));
        }
    });
    ASSERT_EQ(export_favorite(3, u"Linked", u"", u"linked.fav"), FAVFILE_DONE);
    const std::vector<BYTE> exported = stored_settings(3);
    write_index({1, 2});
    store(3, u"Gone", 1);
    WORD number = 0;
    ASSERT_EQ(import(u"linked.fav", &number, nullptr, nullptr), FAVFILE_DONE)
        << win32::wide_to_utf8(file_text(u"linked.fav"));
    const std::vector<BYTE> imported = stored_settings(3);
    // Compared pair by pair before the whole images, so that a failure names the setting instead
    // of showing just two differing byte arrays.
    for (const auto& pair : pairs)
        for (WORD id : pair)
            EXPECT_EQ(dm_NumberOf(id, imported.data(), nullptr), dm_NumberOf(id, exported.data(), nullptr)) << id;
    EXPECT_EQ(imported, exported);
}

// Two orders are in play: the store's arrays run top, bottom, right, left, while the file's line
// runs left, right, top, bottom. The test checks the line as text and then the stored array, so a
// swap made in both directions would still show.
TEST_F(FavoriteFile, TheMarginsTheFavouriteKeepsAreWrittenLeftRightTopBottom)
{
    store(3, u"Margins", 1, [](BYTE* image, BYTE* block) {
        dm_WriteNumber(FUNC_FAVORITE_MARGINS, image, block, 1);
        dm_WriteNumber(FUNC_ORIENTATION, image, block, kPortrait);
    });
    const LONG top_bottom_right_left[4] = {1, 2, 3, 4};
    // Top -7, bottom 2000000000, right 0, left 46, hence the line L46,R0,T-7,B2000000000. The
    // sign, the zero and a value far beyond 16 bits must all survive.
    const LONG wide[4] = {-7, 2000000000, 0, 46};
    ASSERT_TRUE(fav_WriteMargin(state->printer, state->model, 3, kPortrait, u"9", top_bottom_right_left));
    ASSERT_TRUE(fav_WriteMargin(state->printer, state->model, 3, kPortrait, u"11", wide));
    // The count is stored apart from the rectangles, so it has to be written to match the two
    // papers above.
    ASSERT_TRUE(fav_WriteMarginCount(state->printer, state->model, 3, 2));
    ASSERT_EQ(export_favorite(3, u"Margins", u"", u"margins.fav"), FAVFILE_DONE);
    EXPECT_EQ(sections(u"margins.fav").back(), u"Paper Margin");
    EXPECT_EQ(value(u"Paper Margin", u"9", u"margins.fav"), u"L4,R3,T1,B2");
    EXPECT_EQ(value(u"Paper Margin", u"11", u"margins.fav"), u"L46,R0,T-7,B2000000000");

    write_index({1, 2});
    // The export's own margins lie under the number the import will take. They are removed first,
    // so that the count and rectangles read below can come from the file alone.
    fav_DeleteMarginKey(state->printer, state->model, 3);
    WORD number = 0;
    ASSERT_EQ(import(u"margins.fav", &number), FAVFILE_DONE);
    ASSERT_EQ(number, 3);
    EXPECT_EQ(fav_ReadMarginCount(state->printer, state->model, 3), 2u);
    HKEY key = nullptr;
    // The rectangles lie in the favourite's PaperMargin subkey, one for each paper number and
    // orientation. The opened key belongs to the test, which closes it at the end.
    ASSERT_TRUE(usr_OpenUserKey(state->printer, state->model, (fav_KeyName(3) + u"\\PaperMargin").c_str(), &key));
    LONG margin[4] = {};
    ASSERT_TRUE(mrg_QueryMarginValue(key, u"9", kPortrait, margin));
    EXPECT_THAT(margin, ElementsAre(1, 2, 3, 4));
    ASSERT_TRUE(mrg_QueryMarginValue(key, u"11", kPortrait, margin));
    EXPECT_THAT(margin, ElementsAre(-7, 2000000000, 0, 46));
    RegCloseKey(key);
}

// ---- What the reader refuses ---------------------------------------------------------------------

TEST_F(FavoriteFile, AFileTheWriterCouldNotHaveWrittenIsRefusedWholeAndNothingIsStored)
{
    const Item byte_item = first_item(VALUE_BYTE), word_item = first_item(VALUE_UINT16);
    WORD font_dmaid = 0, field_dmaid = 0, block_dmaid = 0;
    // Both levels of the table end in a sentinel: a range without items and an item with func_id
    // 0. The loop takes the first font, font field and device setting that have a DMAID, since a
    // file names its settings by DMAID.
    for (const SettingRange* range = SettingItemTable; range->items != nullptr; ++range)
        for (const SettingItem* item = range->items; item->func_id != 0; ++item) {
            WORD dmaid = 0;
            if (!MapFuncIDToDMAID(static_cast<WORD>(item->func_id), &dmaid))
                continue;
            if (item->value_type == VALUE_LOGFONT && font_dmaid == 0)
                font_dmaid = dmaid;
            if (item->value_type == VALUE_FONT_FIELD && field_dmaid == 0)
                field_dmaid = dmaid;
            if (range->area == AREA_SETTINGS && block_dmaid == 0)
                block_dmaid = dmaid;
        }
    // A DMAID still 0 would turn its case into a section named "0", refused for a different reason
    // than the case states.
    ASSERT_NE(font_dmaid, 0);
    ASSERT_NE(field_dmaid, 0);
    ASSERT_NE(block_dmaid, 0);
    const std::u16string copies = section_of(FUNC_COPIES);
    // The numbers sit just past a limit where there is one: 4294967296 is 2 to the 32nd,
    // -2147483649 is one below the signed range, and 65536 one above 16 bits. 40000 fits 32 bits
    // but not the signed 16-bit copies, whose largest value is 32767. The 11-digit Data is worth 7
    // and is refused for its length.
    struct Case {
        const char* what;
        std::u16string section, key, text;
    } const cases[] = {
        {"a Data above 32 bits", copies, u"Data", u"4294967296"},
        {"a Data below the signed range", copies, u"Data", u"-2147483649"},
        {"a Data of 11 digits", copies, u"Data", u"00000000007"},
        {"a Data that is not a number", copies, u"Data", u"7 copies"},
        {"an empty Data", copies, u"Data", u""},
        {"a value outside its 16-bit item", copies, u"Data", u"40000"},
        {"a byte item's 256", section_of(byte_item.func_id), u"Data", u"256"},
        {"a negative unsigned item", section_of(word_item.func_id), u"Data", u"-1"},
        {"another model", u"Header", u"Model Name", u"Another Printer"},
        {"a driver version that is not a number", u"Header", u"DRVVersion", u"4.1"},
        {"a format version above 16 bits", u"Header", u"DDMVersion", u"65536"},
        {"an empty name", u"Header", u"Sel Name", u""},
        {"a name of 33 characters", u"Header", u"Sel Name", std::u16string(33, u'n')},
        {"a comment without lines", u"Sel Comment", u"Num", u"0"},
        {"the one-time file path", section_of(FUNC_ONE_TIME_PATH), u"Size", u"12"},
        {"the document-property file path", section_of(FUNC_DOCUMENT_PATH), u"Size", u"12"},
        {"the device name", section_of(1), u"Size", u"12"},
        {"the model name as a setting", section_of(259), u"Size", u"12"},
        {"the job code", section_of(FUNC_JOB_CODE), u"Size", u"5"},
        {"the obscured job code", section_of(FUNC_OBSCURED_CODE), u"Size", u"5"},
        {"the fields mask", section_of(6), u"Data", u"0"},
        {"the selected position", section_of(FUNC_FAVORITE_POSITION), u"Data", u"0"},
        {"a margin item", section_of(1825), u"Data", u"0"},
        {"a font", decimal_text(font_dmaid), u"Size", u"3"},
        {"a field of a font", decimal_text(field_dmaid), u"Data", u"0"},
        {"the format marker as a setting", section_of(257), u"Data", u"21048"},
        {"the format version as a setting", section_of(258), u"Data", u"4103"},
        {"a device setting", decimal_text(block_dmaid), u"Data", u"1"},
        {"an id no setting has", u"65000", u"Data", u"1"},
        {"a section name that is not a decimal", copies + u"x", u"Data", u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path(u"crafted.fav").c_str());
        // Each case starts from a file the reader takes and changes a single section, so the
        // refusal can be put down to that change.
        write_valid_file(u"crafted.fav");
        write_index({1, 2});
        put(c.section.c_str(), c.key.c_str(), c.text, u"crafted.fav");
        // A case that sets Size is about a text section. It gets a line and a count as well, so
        // that it is a complete text and is refused for its id, not for missing keys.
        if (c.key == u"Size") {
            put(c.section.c_str(), u"String1", u"c:\\target", u"crafted.fav");
            put(c.section.c_str(), u"Num", u"1", u"crafted.fav");
        }
        const std::u16string before = stored_name(4);
        WORD number = 0;
        EXPECT_EQ(import(u"crafted.fav", &number), FAVFILE_REFUSED);
        EXPECT_THAT(user_index(), ElementsAre(1, 2));
        EXPECT_EQ(stored_name(4), before) << "no favourite stored";
    }
}

// The file's number is checked against what the item really stores, not against the wider type
// dm_GetValue hands out. Otherwise a 256 meant for a byte would pass the 16-bit check and lose its
// high bits on storing.
TEST_F(FavoriteFile, AValueIsTakenOnlyWhenItsItemKeepsItWhole)
{
    // Items kept narrower than the type they are handed in: a byte or a bit handed as a wider
    // number, and a byte packed with others into one word.
    const Item byte_item = first_kept_as(VALUE_BYTE, VALUE_UINT16), bit_as_byte = first_kept_as(VALUE_BOOL, VALUE_BYTE),
               bit_as_word = first_kept_as(VALUE_BOOL, VALUE_UINT16);
    WORD packed = 0;
    // Looks for a setting packed at byte position 1 whose DMAID maps back to the same id. The way
    // back matters because the reader knows the setting by its DMAID alone.
    for (WORD id = 393; id <= 403 && packed == 0; ++id) {
        WORD dmaid = 0, back = 0;
        if (dma_GetPackedBytePosition(id) == 1 && MapFuncIDToDMAID(id, &dmaid) && MapDMAIDToFuncID(dmaid, &back, 0) &&
            back == id)
            packed = id;
    }
    ASSERT_NE(packed, 0);
    // A byte at position 1 covers bits 8 to 15 of the word: 256 has just bit 8 set and fits, while
    // 257 also sets bit 0, which belongs to another byte. The bit's 256 would become 0 if it were
    // cut to a byte, so a cut would go unnoticed.
    struct Case {
        const char* what;
        WORD func_id;
        std::u16string data;
        bool taken;
    } const cases[] = {
        {"the largest byte", byte_item.func_id, u"255", true},
        {"a byte's 256", byte_item.func_id, u"256", false},
        {"a bit that is set", bit_as_byte.func_id, u"1", true},
        {"a bit's 2 handed as a byte", bit_as_byte.func_id, u"2", false},
        {"a bit's 256 handed as 16 bits", bit_as_word.func_id, u"256", false},
        {"a packed byte in its place", packed, u"256", true},
        {"a packed byte's bits outside its place", packed, u"257", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.func_id, 0);
        DeleteFileW(path(u"narrow.fav").c_str());
        write_valid_file(u"narrow.fav");
        // With 3 in the list as well, the import has to take 4, and the exported favourite stays
        // untouched.
        write_index({1, 2, 3});
        put(section_of(c.func_id).c_str(), u"Data", c.data, u"narrow.fav");
        // Slot 4 may still hold a favourite that an earlier case of this loop imported, so a
        // refusal is checked against the name before the import and not against an empty slot.
        const std::u16string before = stored_name(4);
        WORD number = 0;
        const int result = import(u"narrow.fav", &number);
        if (c.taken) {
            ASSERT_EQ(result, FAVFILE_DONE);
            ASSERT_EQ(number, 4);
            EXPECT_EQ(decimal_text(stored_number(4, c.func_id)), c.data);
        } else {
            EXPECT_EQ(result, FAVFILE_REFUSED) << "refused, not cut";
            EXPECT_EQ(stored_name(4), before) << "no favourite stored";
        }
    }
}

// The length has to count in the comparison: a name read into a buffer for 31 characters and cut
// there would equal the sheet's name, and files of a longer-named model would be taken.
TEST_F(FavoriteFile, AModelNameLongerThanTheRoomForItNeverMatches)
{
    // A sheet whose model name fills the room of 31 characters.
    const std::u16string longest(31, u'M');
    // Changes the devmode that sheet() hands to both writer and reader, so the exported header
    // already carries the long name and each case replaces it with its own.
    ASSERT_TRUE(dm_WriteText(259, record->current.devmode, record->current.settings, longest.c_str()));
    struct Case {
        const char* what;
        std::u16string model;
        int result;
    } const cases[] = {
        {"the same name", longest, FAVFILE_DONE},
        {"the name with more after it", longest + u"M", FAVFILE_REFUSED},
        {"the name with other text after it", longest + u" Plus", FAVFILE_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path(u"model.fav").c_str());
        write_valid_file(u"model.fav");
        write_index({1, 2});
        put(u"Header", u"Model Name", c.model, u"model.fav");
        WORD number = 0;
        EXPECT_EQ(import(u"model.fav", &number), c.result);
    }
}

TEST_F(FavoriteFile, SectionsOutOfOrderAreRefusedAndWhatFollowsTheMarginsIsNotRead)
{
    // Favourite 3 keeps margins, so its file ends with them; a section after them, even one
    // the reader refuses, is not read.
    ASSERT_NO_FATAL_FAILURE(write_margins_file(u"after.fav"));
    // The profile writer appends a section that does not exist yet, so both of these land behind
    // "Paper Margin". The second would have the whole file refused if it were read.
    put(section_of(FUNC_COPIES).c_str(), u"Data", u"9", u"after.fav");
    put(section_of(FUNC_ONE_TIME_PATH).c_str(), u"Size", u"4", u"after.fav");
    WORD number = 0;
    ASSERT_EQ(import(u"after.fav", &number), FAVFILE_DONE);
    // The file's 9 copies lie behind the margins and are passed by, so the value is the one taken
    // over from favourite 1.
    EXPECT_EQ(stored_number(number, FUNC_COPIES), stored_number(1, FUNC_COPIES));
    EXPECT_EQ(fav_ReadMarginCount(state->printer, state->model, number), 1u);

    // The header must come first and the comment second.
    const std::u16string written = file_text(u"after.fav");
    const std::u16string header = written.substr(0, written.find(u"[Sel Comment]"));
    {
        // The file is put together byte by byte because the profile functions append new sections
        // and could not place the comment before an existing header. The comment is a valid empty
        // text (Size 1, one empty line, Num 1), which leaves the order as the reason for the
        // refusal.
        std::ofstream out(native(u"order.fav"), std::ios::binary | std::ios::trunc);
        out << "[Sel Comment]\r\nSize=1\r\nString1=\r\nNum=1\r\n";
        for (char16_t c : header)
            out.put(static_cast<char>(c));
    }
    // Makes sure that the profile functions find both sections in the swapped order; a header that
    // could not be read would be refused for another reason.
    ASSERT_THAT(sections(u"order.fav"), ElementsAre(u"Sel Comment", u"Header"));
    EXPECT_EQ(import(u"order.fav", &number), FAVFILE_REFUSED);
}

// Margin lines are treated more gently than settings: a bad line is skipped and the import still
// succeeds, so the outcome shows in the stored count and not in the result code.
TEST_F(FavoriteFile, AMarginLineIsTakenOnlyAsAPaperNumberWithItsFourMargins)
{
    // A key has to be a decimal from 1 to 65535, and the text has to be L, R, T and B in that
    // order, each with a signed 32-bit number and nothing after the last.
    struct Case {
        const char* what;
        std::u16string key, text;
        bool taken;
    } const cases[] = {
        {"as the writer writes it", u"9", u"L4,R3,T1,B2", true},
        {"negative margins", u"65535", u"L-4,R-3,T-1,B-2", true},
        {"paper 0", u"0", u"L4,R3,T1,B2", false},
        {"paper 65536", u"65536", u"L4,R3,T1,B2", false},
        {"a key that is not a number", u"A4", u"L4,R3,T1,B2", false},
        {"a path for a key", u"..\\..\\Run", u"L4,R3,T1,B2", false},
        {"a letter missing", u"9", u"L4,R3,T1", false},
        {"a number missing", u"9", u"L4,R,T1,B2", false},
        {"the letters in another order", u"9", u"R3,L4,T1,B2", false},
        {"text after the last number", u"9", u"L4,R3,T1,B2,X", false},
        {"a number above 32 bits", u"9", u"L4294967296,R3,T1,B2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path(u"margin.fav").c_str());
        // The favourite is marked as keeping margins, but no rectangle is written for it here; the
        // line under test is added to the exported file afterwards.
        store(3, u"Margins", 1,
              [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_FAVORITE_MARGINS, image, block, 1); });
        ASSERT_EQ(export_favorite(3, u"Margins", u"", u"margin.fav"), FAVFILE_DONE);
        put(u"Paper Margin", c.key.c_str(), c.text, u"margin.fav");
        write_index({1, 2, 3});
        WORD number = 0;
        ASSERT_EQ(import(u"margin.fav", &number), FAVFILE_DONE) << "a line is passed over, not the file";
        ASSERT_EQ(number, 4);
        EXPECT_EQ(fav_ReadMarginCount(state->printer, state->model, 4), c.taken ? 1u : 0u);
        // Each case imports into number 4, so its margins go before the next one; a rectangle left
        // over could hide what the next line did.
        fav_DeleteMarginKey(state->printer, state->model, 4);
    }
}

// The count must match the rectangles stored, not the lines read. "9" and "09" are the same paper
// once read as numbers, so the three lines yield one rectangle, kept under "9".
TEST_F(FavoriteFile, APaperNamedTwiceInTheMarginsIsStoredOnceAndCountedOnce)
{
    ASSERT_NO_FATAL_FAILURE(write_margins_file(u"twice.fav"));
    // The margins are the file's last section: the same paper again, as is and with a zero
    // before its number, which the profile writer never writes but a hand may.
    const std::u16string text = file_text(u"twice.fav") + u"9=L5,R6,T7,B8\r\n09=L9,R9,T9,B9\r\n";
    {
        // The file is written anew as raw UTF-16, low byte first after the mark, because
        // WritePrivateProfileStringW would replace the value of an existing key and never leave a
        // second line for it.
        std::ofstream out(native(u"twice.fav"), std::ios::binary | std::ios::trunc);
        out.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFE));
        for (char16_t c : text)
            out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>(c >> 8));
    }
    write_index({1, 2, 3});
    WORD number = 0;
    ASSERT_EQ(import(u"twice.fav", &number), FAVFILE_DONE);
    ASSERT_EQ(number, 4);
    EXPECT_EQ(fav_ReadMarginCount(state->printer, state->model, 4), 1u) << "as many as the key's rectangles";
    HKEY key = nullptr;
    ASSERT_TRUE(usr_OpenUserKey(state->printer, state->model, (fav_KeyName(4) + u"\\PaperMargin").c_str(), &key));
    LONG read[4] = {};
    EXPECT_TRUE(mrg_QueryMarginValue(key, u"9", kPortrait, read));
    EXPECT_THAT(read, ElementsAre(1, 2, 3, 4)) << "the first line, as the profile reader takes it";
    // The stored name is made from the paper's number and not copied from the key in the file, so
    // no value called "09" exists.
    EXPECT_FALSE(mrg_QueryMarginValue(key, u"09", kPortrait, read));
    RegCloseKey(key);
}

TEST_F(FavoriteFile, TheImportKeepsThisDriversLayoutVersionsAndTheSheetsDeviceName)
{
    write_valid_file(u"versions.fav");
    // An older or newer version number does not stop the import as long as it is a decimal. It is
    // not stored either: 258 and 257 describe the layout of the image in this driver's store.
    put(u"Header", u"DRVVersion", u"1", u"versions.fav");
    WORD number = 0;
    ASSERT_EQ(import(u"versions.fav", &number), FAVFILE_DONE);
    EXPECT_EQ(stored_number(number, 258), current(258));
    EXPECT_EQ(stored_number(number, 257), current(257));
    // Shows that the file's settings were still applied, so the version values above are not
    // simply those of a file that was passed over.
    EXPECT_EQ(stored_number(number, FUNC_COPIES), 7);
}

TEST_F(FavoriteFile, ATextLongerThanItsFieldIsCutAndAFullListTakesNoFile)
{
    const Item text = first_item(VALUE_WTEXT);
    // Two bytes would hold nothing but the terminator, and the cut text below would be empty.
    ASSERT_GT(text.max_bytes, 2);
    write_valid_file(u"long.fav");
    const std::u16string section = decimal_text(text.dmaid);
    put(section.c_str(), u"Size", u"4000000000", u"long.fav");
    put(section.c_str(), u"String1", std::u16string(1000, u'w'), u"long.fav");
    put(section.c_str(), u"Num", u"1", u"long.fav");
    WORD number = 0;
    ASSERT_EQ(import(u"long.fav", &number), FAVFILE_DONE);
    const std::vector<BYTE> image = stored_settings(number);
    // The field keeps max_bytes / 2 characters, one of them the terminator: a field of 64 bytes
    // would hold 31 w's of the 1000.
    EXPECT_EQ(dm_TextOf(text.func_id, image.data(), record->current.settings),
              std::u16string(static_cast<std::size_t>(text.max_bytes / 2 - 1), u'w'));

    // Takes each number from 1 to the capacity, so import() has no zero to pad with and the reader
    // finds no free number, even for a file it has just taken.
    std::vector<WORD> full;
    for (int n = 1; n <= favorites_test::kOurCapacity; ++n)
        full.push_back(static_cast<WORD>(n));
    write_index(full);
    EXPECT_EQ(import(u"long.fav", &number), FAVFILE_NO_ROOM);
}

// ---- The writer's failures -------------------------------------------------------------------------

TEST_F(FavoriteFile, AWriteThatFailsLeavesNoFile)
{
    store(3, u"Own", 1, [](BYTE* image, BYTE* block) { dm_WriteNumber(FUNC_COPIES, image, block, 3); });
    // The two cases fail at different points: the lone line feed is a text that WriteMultiLineText
    // refuses, while the missing folder keeps the file from being created at all.
    struct Case {
        const char* what;
        std::u16string comment;
        std::u16string file;
    } const cases[] = {
        {"a comment with a lone line feed", u"one\ntwo", u"c:\\favs\\lone.fav"},
        {"a folder that is not there", u"", u"c:\\nowhere\\at\\all\\x.fav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of that name from before goes too: no stale file is taken for this export.
        std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/favs");
        put(u"Header", u"Sel Name", u"Old", u"lone.fav");
        const std::vector<BYTE> image = stored_settings(3);
        const FavoriteFileSheet s = sheet();
        EXPECT_EQ(WriteFavoriteFile(&s, image.data(), u"Own", c.comment.c_str(), 3, c.file.c_str()),
                  FAVFILE_NOT_WRITTEN);
        EXPECT_EQ(GetFileAttributesW(c.file.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(FavoriteFile, TheExportsDefaultNameLosesTheCharactersAFileNameCannotHold)
{
    // Eleven characters are dropped, not replaced, which joins the letters around them. Comma and
    // semicolon go too, although Windows allows them in file names; blanks stay. A name of nothing
    // else gives an empty text, so a caller has to expect one.
    struct Case {
        std::u16string name, file;
    } const cases[] = {
        {u"Office A4", u"Office A4"},
        {u"a\\b/c:d,e;f*g?h\"i<j>k|l", u"abcdefghijkl"},
        {u"\\/:,;*?\"<>|", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FavoriteFileName(c.name.c_str()), c.file) << win32::wide_to_utf8(c.name);
}

}  // namespace
