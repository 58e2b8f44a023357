// LOGFONTA records by public id, and the fax address count.
#include "platform/win32/devmode.h"
#include "settings_items/tests/handle_fixture.h"

namespace {

using PublicFonts = HandleTest;
using FaxCount = HandleTest;

// The caller exchanges a 60-byte LOGFONTA while the DEVMODE keeps a 92-byte LOGFONTW. Both begin
// with the same 28 bytes of numbers; only the face name changes width, from 32 to 64 bytes.
TEST_F(PublicFonts, LogFontRoundTripOverTheStoredWideRecord) {
    int32_t length = 0;
    EXPECT_EQ(DMA_GetLogFontData(&handle, 0x0130, nullptr, &length), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 60);
    LOGFONTA in{};
    in.lfHeight = -120;
    in.lfWidth = 7;
    in.lfEscapement = 450;
    in.lfOrientation = 450;
    in.lfWeight = 700;
    in.lfItalic = 1;
    in.lfCharSet = 128;
    in.lfPitchAndFamily = 0x31;
    // The byte 0xC6 lies outside ASCII, so the face name has to pass through the ANSI code page to
    // be stored as U+00C6.
    std::strcpy(in.lfFaceName, "Arial \xC6");
    // The length must be exactly 60: a larger one, a smaller one and a null record each have their
    // own result.
    EXPECT_EQ(DMA_SetLogFontData(&handle, 0x0130, &in, 61), DMA_ERR_TOO_LONG);
    EXPECT_EQ(DMA_SetLogFontData(&handle, 0x0130, &in, 59), DMA_ERR_BUFFER);
    EXPECT_EQ(DMA_SetLogFontData(&handle, 0x0130, nullptr, 60), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_SetLogFontData(&handle, 0x0130, &in, 60), DMA_OK);
    LOGFONTW stored;
    // The record of item 304 starts at byte 588 of the DEVMODE. It is copied out because that
    // position in a byte vector need not suit the alignment of a LOGFONTW.
    std::memcpy(&stored, &devmode[588], sizeof(stored));
    EXPECT_EQ(stored.lfHeight, -120);
    EXPECT_EQ(stored.lfWeight, 700);
    EXPECT_EQ(stored.lfCharSet, 128);
    EXPECT_EQ(std::u16string(stored.lfFaceName), u"Arial \u00C6");

    LOGFONTA out;
    // The filling makes fields that the call fails to write show up in the comparison.
    std::memset(&out, 0x77, sizeof(out));
    length = 59;
    EXPECT_EQ(DMA_GetLogFontData(&handle, 0x0130, &out, &length), DMA_ERR_BUFFER);
    length = 60;
    EXPECT_EQ(DMA_GetLogFontData(&handle, 0x0130, &out, &length), DMA_OK);
    // Only the numeric part is compared byte by byte; the name is compared as a string, so bytes
    // after its NUL do not matter.
    EXPECT_EQ(std::memcmp(&out, &in, offsetof(LOGFONTA, lfFaceName)), 0);
    EXPECT_STREQ(out.lfFaceName, "Arial \xC6");

    const struct { WORD dmaid; int32_t result; } refused[] = {
        {0xA001, DMA_ERR_TEXT_ITEM}, {0x9031, DMA_ERR_UNKNOWN_ID}, {0x0001, DMA_ERR_TEXT_ITEM},
        {0x0101, DMA_ERR_NOT_TEXT_OR_FONT},
    };
    // Reading and writing must refuse an id with the same code, which depends on what the id
    // stands for.
    for (const auto& r : refused) {
        length = 60;
        EXPECT_EQ(DMA_GetLogFontData(&handle, r.dmaid, &out, &length), r.result) << std::hex << r.dmaid;
        EXPECT_EQ(DMA_SetLogFontData(&handle, r.dmaid, &in, 60), r.result) << std::hex << r.dmaid;
    }
}

// The face name of item 357 begins 28 bytes into its record at 816. All 32 characters are filled,
// so the ANSI copy has to give up the last one to make room for a NUL.
TEST_F(PublicFonts, LongFaceNameKeepsItsTerminator) {
    char16_t face[32];
    for (char16_t& c : face) c = u'W';  // a stored face name without NUL
    std::memcpy(&devmode[816 + 28], face, sizeof(face));
    LOGFONTA out;
    int32_t length = 60;
    EXPECT_EQ(DMA_GetLogFontData(&handle, 0x0165, &out, &length), DMA_OK);  // item 357
    EXPECT_EQ(std::strlen(out.lfFaceName), 31u);

    // Under a double-byte code page 31 characters need 62 bytes: whole characters are kept.
    ASSERT_TRUE(win32::set_ansi_code_page(932));
    for (char16_t& c : face) c = u'\u3042';
    std::memcpy(&devmode[816 + 28], face, sizeof(face));
    EXPECT_EQ(DMA_GetLogFontData(&handle, 0x0165, &out, &length), DMA_OK);
    // Of the 32 bytes one is kept for the NUL. The other 31 hold 15 two-byte characters, which
    // makes 30 bytes. A lead byte 0x82 at each even position shows that no character was split.
    EXPECT_EQ(std::strlen(out.lfFaceName), 30u);
    for (int i = 0; i < 30; i += 2) EXPECT_EQ(static_cast<BYTE>(out.lfFaceName[i]), 0x82) << i;
}

TEST_F(FaxCount, ReadsTheCountOfATaggedBlockOnly) {
    int32_t count = -1;
    EXPECT_EQ(DMA_GetFaxAddressNum(fax.data(), &count), DMA_ERR_FAILED);
    tag_fax_block();
    // The count is the WORD right after the 16-byte tag; setting its low byte is enough for 3.
    fax[16] = 3;
    EXPECT_EQ(DMA_GetFaxAddressNum(fax.data(), &count), DMA_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(DMA_GetFaxAddressNum(nullptr, &count), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_GetFaxAddressNum(fax.data(), nullptr), DMA_ERR_FAILED);
}

// The steps build on each other, since a nonzero relative flag adds to the current count: 2, then
// 2 + 3 = 5, then 5 - 5 = 0. Results outside 0 to 65535 are refused, so 65535 + 1 leaves 65535 in
// place.
TEST_F(FaxCount, SetsItemAndBlockOrChangesNothing) {
    tag_fax_block();
    const struct { int32_t number; int32_t relative; int32_t result; DWORD count; } steps[] = {
        {2, 0, DMA_OK, 2}, {3, 1, DMA_OK, 5}, {-5, 1, DMA_OK, 0}, {-1, 1, DMA_ERR_FAILED, 0},
        {-1, 0, DMA_ERR_FAILED, 0}, {65535, 0, DMA_OK, 65535}, {1, 1, DMA_ERR_FAILED, 65535},
        {65536, 0, DMA_ERR_FAILED, 65535},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(DMA_SetFaxAddressNum(&handle, s.number, s.relative), s.result) << s.number;
        // Item 380 and the WORD in the block hold the same count and must agree after every step,
        // refused ones included.
        EXPECT_EQ(item(380), s.count) << s.number;
        WORD in_block;
        std::memcpy(&in_block, &fax[16], 2);
        EXPECT_EQ(in_block, s.count) << s.number;
    }
}

// Without a tagged block there is nowhere to keep the count: nothing is written.
TEST_F(FaxCount, MissingOrUntaggedBlockIsRefused) {
    // The block is present here but carries no tag. Unlike storing a fax entry, setting the count
    // does not write one.
    EXPECT_EQ(DMA_SetFaxAddressNum(&handle, 2, 0), DMA_ERR_FAILED);
    EXPECT_EQ(item(380), 0u);
    handle.fax_block = nullptr;
    EXPECT_EQ(DMA_SetFaxAddressNum(&handle, 2, 0), DMA_ERR_FAILED);
    EXPECT_EQ(item(380), 0u);
    EXPECT_EQ(DMA_SetFaxAddressNum(nullptr, 2, 0), DMA_ERR_FAILED);
}

}  // namespace
