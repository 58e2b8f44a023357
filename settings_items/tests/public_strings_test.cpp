// ANSI texts by public id: size queries, plain and byte texts, scrambled items, fax header texts.
#include "settings_items/scramble.h"
#include "settings_items/tests/handle_fixture.h"

namespace {

using PublicStrings = HandleTest;

// With a null buffer and a length of 0 the call reports the bytes of the field, NUL included. For
// scrambled items this is the size of the clear text: 0x9005 answers 21 for 20 characters,
// although its stored form is longer.
TEST_F(PublicStrings, SizeQueriesAnswerTheFieldSize) {
    const struct { WORD dmaid; int32_t size; } queries[] = {
        {0x0103, 32}, {0x0001, 32}, {0x0149, 49}, {0x9001, 13}, {0x9005, 21}, {0x9008, 13}, {0x0429, 17}, {0x0228, 29},
    };
    for (const auto& q : queries) {
        int32_t length = 0;
        EXPECT_EQ(DMA_GetStringData(&handle, q.dmaid, nullptr, &length), DMA_ERR_BUFFER) << std::hex << q.dmaid;
        EXPECT_EQ(length, q.size) << std::hex << q.dmaid;
    }
    // For these items a null buffer counts as a size query only when the length is 0; the fax
    // header texts are more lenient.
    int32_t length = 5;
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, nullptr, &length), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, nullptr, nullptr), DMA_ERR_FAILED);
    // An id that is no text gets the code for its own kind, even without a buffer.
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0101, nullptr, &length), DMA_ERR_NOT_TEXT_OR_FONT);
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0130, nullptr, &length), DMA_ERR_FONT_ITEM);
    EXPECT_EQ(DMA_GetStringData(&handle, 0x9031, nullptr, &length), DMA_ERR_UNKNOWN_ID);
}

TEST_F(PublicStrings, PlainTextRoundTripInTheAnsiCodePage) {
    // The declared length counts the NUL: ten characters make 11.
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0103, "Caf\xE9 Laser", 11), DMA_OK);
    EXPECT_EQ(text_item(259), u"Caf\u00E9 Laser");
    char text[32];
    int32_t length = sizeof(text);
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, text, &length), DMA_OK);
    EXPECT_STREQ(text, "Caf\xE9 Laser");
    // The buffer is measured against the whole field, not the text in it. 31 bytes are refused
    // although this text needs 11, and the length is set to 32.
    length = 31;
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, text, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 32);

    // This variant measures the text itself and so asks for 11 bytes. A length of 10 is corrected
    // to 11 by the refusal, which lets the same call succeed when repeated.
    length = 0;
    EXPECT_EQ(DMA_GetStringData_StrLength(&handle, 0x0103, nullptr, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 11);
    length = 10;
    EXPECT_EQ(DMA_GetStringData_StrLength(&handle, 0x0103, text, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(DMA_GetStringData_StrLength(&handle, 0x0103, text, &length), DMA_OK);
    EXPECT_STREQ(text, "Caf\xE9 Laser");
}

// Two limits apply. The text with its NUL must fit the 32 characters of the field, and the NUL
// must lie within the declared length: "abc" declared as 2 is refused although the field has room.
TEST_F(PublicStrings, TextLengthsAreCheckedAgainstFieldAndDeclaredLength) {
    std::string fits(31, 'a');
    std::string too_long(32, 'a');
    const struct { const char* text; int32_t length; int32_t result; } cases[] = {
        {fits.c_str(), 32, DMA_OK}, {too_long.c_str(), 33, DMA_ERR_TOO_LONG},
        {too_long.c_str(), 32, DMA_ERR_TOO_LONG},  // its NUL lies past the declared length
        {"abc", 2, DMA_ERR_TOO_LONG}, {"abc", 0, DMA_ERR_TOO_LONG}, {"abc", -4, DMA_ERR_TOO_LONG},
        {"", 1, DMA_OK}, {nullptr, 4, DMA_ERR_FAILED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DMA_SetStringData(&handle, 0x0103, c.text, c.length), c.result) << c.length;
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0101, "x", 2), DMA_ERR_NOT_TEXT_OR_FONT);
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0130, "x", 2), DMA_ERR_FONT_ITEM);

    // This variant takes no length and measures the text up to its NUL, so only the field limit is
    // left.
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0103, fits.c_str()), DMA_OK);
    EXPECT_EQ(text_item(259), std::u16string(31, u'a'));
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0103, too_long.c_str()), DMA_ERR_TOO_LONG);
    // A shorter text must fully replace the 31 characters stored before it.
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0103, "short"), DMA_OK);
    EXPECT_EQ(text_item(259), u"short");
}

// Item 329 is kept as 49 single bytes from byte 693 of the DEVMODE, not as wide characters, so its
// text skips the code page conversion.
TEST_F(PublicStrings, ItemThreeTwentyNineIsAByteText) {
    std::string longest(48, 'b');
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0149, longest.c_str(), 49), DMA_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&devmode[693])), longest);
    // The declared length alone is enough for a refusal: the text still has 48 characters, but 50
    // exceeds the field.
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0149, longest.c_str(), 50), DMA_ERR_TOO_LONG);
    EXPECT_EQ(DMA_SetStringData(&handle, 0x0149, "\x82\xA0", 3), DMA_OK);  // bytes stay bytes
    EXPECT_EQ(devmode[693], 0x82);
    EXPECT_EQ(devmode[694], 0xA0);
    EXPECT_EQ(devmode[695], 0);
    // This position held a 'b' from the first store. Writing the new bytes without clearing the
    // rest would leave it there.
    EXPECT_EQ(devmode[700], 0);  // the field was cleared
    char text[49];
    int32_t length = 48;
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0149, text, &length), DMA_ERR_BUFFER);
    length = 49;
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0149, text, &length), DMA_OK);
    EXPECT_STREQ(text, "\x82\xA0");
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0149, longest.c_str()), DMA_OK);
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0149, std::string(49, 'c').c_str()), DMA_ERR_TOO_LONG);
}

// Under a double-byte code page a full field needs more bytes than it has characters:
// the copy stays within the caller's buffer and the needed size is reported.
TEST_F(PublicStrings, DoubleByteTextNeverOverrunsTheCallersBuffer) {
    ASSERT_TRUE(win32::set_ansi_code_page(932));
    set_text_item(259, std::u16string(31, u'\u3042'));  // hiragana a, two bytes in 932
    // The eight bytes beyond the declared 32 act as a guard that shows any write past the end.
    std::vector<char> text(32 + 8, 'Z');
    int32_t length = 32;
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, text.data(), &length), DMA_ERR_BUFFER);
    // 31 characters of two bytes each and one NUL make 63.
    EXPECT_EQ(length, 63);
    // A refused call writes nothing, not even the part that would have fitted.
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i], 'Z') << i;
    text.assign(63, 'Z');
    // The length still holds the 63 reported by the refused call, which matches the new buffer.
    EXPECT_EQ(DMA_GetStringData(&handle, 0x0103, text.data(), &length), DMA_OK);
    EXPECT_EQ(text[62], '\0');
    EXPECT_EQ(static_cast<BYTE>(text[0]), 0x82);
    EXPECT_EQ(static_cast<BYTE>(text[1]), 0xA0);
    // 31 double-byte characters are 62 bytes: within the field's 32 characters.
    std::string dbcs;
    for (int i = 0; i < 31; ++i) dbcs += "\x82\xA0";
    // The field limit applies after conversion, in wide characters. Counting the 62 bytes would
    // wrongly refuse this text.
    EXPECT_EQ(DMA_SetStringData_StrLength(&handle, 0x0103, dbcs.c_str()), DMA_OK);
    EXPECT_EQ(text_item(259), std::u16string(31, u'\u3042'));
}

// A scrambled item is stored as base64, four characters for every started group of three bytes: 20
// bytes give 7 groups and 28 characters, 12 bytes give 4 groups and 16.
TEST_F(PublicStrings, ScrambledItemsStoreBase64OfTheScrambledBytes) {
    std::string twenty(20, 'p');
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9005, twenty.c_str(), 21), DMA_OK);
    std::u16string stored = text_item(1858);
    EXPECT_EQ(stored.size(), 28u);
    std::string clear;
    ASSERT_TRUE(dma_UnscrambleStoredText(stored, &clear));
    EXPECT_EQ(clear, twenty);
    // The clear text is one run of the letter p, so a stored form containing such a run would mean
    // it was kept unscrambled.
    EXPECT_EQ(win32::wide_to_utf8(stored).find("pppp"), std::string::npos);
    // 22 is one more than the clear size of this item, so it is refused although the text has only
    // 20 characters.
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9005, twenty.c_str(), 22), DMA_ERR_TOO_LONG);

    std::string twelve = "123456789012";
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9001, twelve.c_str(), 13), DMA_OK);
    EXPECT_EQ(text_item(5159).size(), 16u);
    ASSERT_TRUE(dma_UnscrambleStoredText(text_item(5159), &clear));
    EXPECT_EQ(clear, twelve);
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9001, "1234567890123", 14), DMA_ERR_TOO_LONG);

    // An empty text clears the item and stays an empty string. The encoder is no help there, as it
    // answers -2 for zero bytes.
    set_text_item(5160, u"old");
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9002, "", 1), DMA_OK);
    EXPECT_EQ(text_item(5160), u"");
}

// A text longer than its declared length must not pass the check and be cut in storage.
TEST_F(PublicStrings, ScrambledTextLongerThanDeclaredIsRefused) {
    set_text_item(5175, u"keep");
    // The text has 20 characters, so no NUL is found within the 13 declared bytes. The call must
    // fail before it touches the old value.
    EXPECT_EQ(DMA_SetStringData(&handle, 0x9004, "a much longer secret", 13), DMA_ERR_TOO_LONG);
    EXPECT_EQ(text_item(5175), u"keep");
}

// These two ids address the fax block and not the DEVMODE. The block starts without a tag here,
// and storing the first text writes it.
TEST_F(PublicStrings, FaxHeaderTextsLiveInTheFaxBlock) {
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA001, "From the office", 16), DMA_OK);
    EXPECT_EQ(std::memcmp(fax.data(), u"DFAX001", 16), 0);
    char16_t first[16];
    // The first header text follows the 16-byte tag and the 2-byte address count, hence byte 18.
    std::memcpy(first, &fax[18], sizeof(first));
    EXPECT_EQ(std::u16string(first), u"From the office");
    // The first text holds 40 characters and the second 670. With the NUL that gives the sizes 41
    // and 671 which the queries report.
    std::string forty(40, 'f');
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA001, forty.c_str(), 41), DMA_OK);
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA001, std::string(41, 'f').c_str(), 42), DMA_ERR_TOO_LONG);
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA002, std::string(670, 'g').c_str(), 671), DMA_OK);
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA002, std::string(671, 'g').c_str(), 672), DMA_ERR_TOO_LONG);

    int32_t length = 0;
    EXPECT_EQ(DMA_GetStringData(&handle, 0xA001, nullptr, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 41);
    std::vector<char> text(41);
    // The length still holds 41 from the query, which is the size of this buffer.
    EXPECT_EQ(DMA_GetStringData(&handle, 0xA001, text.data(), &length), DMA_OK);
    EXPECT_EQ(std::string(text.data()), forty);
    length = 0;
    EXPECT_EQ(DMA_GetStringData(&handle, 0xA002, nullptr, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 671);
    // A null buffer asks for the size whatever the length holds.
    for (int32_t given : {7, 41, -1}) {
        length = given;
        EXPECT_EQ(DMA_GetStringData(&handle, 0xA001, nullptr, &length), DMA_ERR_BUFFER) << given;
        EXPECT_EQ(length, 41) << given;
        length = given;
        EXPECT_EQ(DMA_GetStringData(&handle, 0xA002, nullptr, &length), DMA_ERR_BUFFER) << given;
        EXPECT_EQ(length, 671) << given;
    }
    // The variant that measures the text does not serve the fax header ids.
    EXPECT_EQ(DMA_GetStringData_StrLength(&handle, 0xA001, nullptr, &length), DMA_ERR_UNKNOWN_ID);

    // Without a fax block the header ids have nothing to refer to and are reported as unknown, for
    // writing and for reading.
    handle.fax_block = nullptr;
    EXPECT_EQ(DMA_SetStringData(&handle, 0xA001, "x", 2), DMA_ERR_UNKNOWN_ID);
    EXPECT_EQ(DMA_GetStringData(&handle, 0xA001, text.data(), &length), DMA_ERR_UNKNOWN_ID);
}

}  // namespace
