// Reading and writing items: widening, narrowing, bits, packed bytes, texts, fonts, mirrors.
#include <sys/mman.h>
#include <unistd.h>

#include "settings_items/tests/engine_fixture.h"

namespace {

using ItemAccess = EngineTest;

// Item 264 occupies one byte but reads back zero-extended as a 16-bit value. Writes may come as
// VALUE_UINT16 or VALUE_BYTE, each with exactly its own size, and only the low byte is stored, so
// 0x0105 leaves 0x05.
TEST_F(ItemAccess, ByteItemIsExchangedAsSixteenBits) {
    devmode[300] = 0xAB;
    devmode[301] = 0x77;  // the neighbour byte is not part of item 264
    ItemRead r = get(264);
    EXPECT_EQ(r.result, ITEM_DONE);
    EXPECT_EQ(r.type, VALUE_UINT16);
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(r.value, 0xABu);
    EXPECT_EQ(r.area, AREA_DEVMODE);

    const struct { WORD type; LONG size; DWORD value; WORD result; BYTE stored; } writes[] = {
        {VALUE_UINT16, 2, 0x0105, ITEM_DONE, 0x05},
        {VALUE_BYTE, 1, 0x09, ITEM_DONE, 0x09},
        {VALUE_UINT16, 4, 0x22, ITEM_SIZE_MISMATCH, 0xAB},
        {VALUE_BYTE, 2, 0x22, ITEM_SIZE_MISMATCH, 0xAB},
        {VALUE_UINT32, 4, 0x22, ITEM_TYPE_MISMATCH, 0xAB},
        {VALUE_NONE, 0, 0x22, ITEM_TYPE_MISMATCH, 0xAB},
    };
    for (const auto& w : writes) {
        // Restoring 0xAB before each write lets a refused one be recognised by the unchanged byte.
        devmode[300] = 0xAB;
        EXPECT_EQ(set(264, w.type, w.size, w.value), w.result) << w.type << "/" << w.size;
        EXPECT_EQ(devmode[300], w.stored) << w.type << "/" << w.size;
        EXPECT_EQ(devmode[301], 0x77);
    }
}

// With VALUE_BOOL the size is ignored, even 0 or -7, and only the low part of the value counts:
// 256 clears the bit while 0x0201 sets it.
TEST_F(ItemAccess, BitItemsSetTheirOwnBitWhateverTheSize) {
    const struct { DWORD value; LONG size; bool set; } cases[] = {
        {1, 4, true}, {0, 4, false}, {256, 4, false}, {1, 0, true}, {0x0201, -7, true}, {0, 2, false},
    };
    for (const auto& c : cases) {
        // The other bits hold a pattern, so a write that disturbed its neighbours would show.
        put_dev32(288, 0x00F0F000);
        EXPECT_EQ(set(1281, VALUE_BOOL, c.size, c.value), ITEM_DONE) << c.value;
        EXPECT_EQ(dev32(288), c.set ? 0x00F0F001u : 0x00F0F000u) << c.value;
        ItemRead r = get(1281);
        EXPECT_EQ(r.type, VALUE_BOOL);
        EXPECT_EQ(r.length, 4);
        EXPECT_EQ(r.value, c.set ? 1u : 0u);
        // Item 260 is the whole word that holds this bit, so both names must see the same change.
        EXPECT_EQ(get(260).value, dev32(288));
    }
    // The other bit words: 1313.. at 292, 1376 at 1516, 4129 in the settings block at 4444.
    EXPECT_EQ(set(1376, VALUE_BOOL, 4, 1), ITEM_DONE);
    // The bit number is the id's distance from the first id of its word: 1376 - 1345 = 31, which
    // gives 0x80000000.
    EXPECT_EQ(dev32(1516), 0x80000000u);
    EXPECT_EQ(get(462).value, 0x80000000u);
    EXPECT_EQ(set(1314, VALUE_BOOL, 4, 1), ITEM_DONE);
    EXPECT_EQ(dev32(292), 2u);
    EXPECT_EQ(set(4130, VALUE_BOOL, 4, 1), ITEM_DONE);
    DWORD word;
    std::memcpy(&word, &block[4444], 4);
    EXPECT_EQ(word, 2u);
    EXPECT_EQ(set(4640, VALUE_BOOL, 4, 1), ITEM_DONE);
    std::memcpy(&word, &block[2988], 4);
    EXPECT_EQ(word, 0x80000000u);
}

// The bit is 1284 - 1281 = 3, mask 8, and its meaning is reversed: writing 1 turns 0xFFFFFFFF into
// 0xFFFFFFF7, and writing 0 sets the bit again. A write typed VALUE_UINT32 has its size checked,
// unlike one typed VALUE_BOOL.
TEST_F(ItemAccess, InvertedBitItemMeansOnWhenClear) {
    put_dev32(288, 0xFFFFFFFF);
    EXPECT_EQ(set(1284, VALUE_UINT32, 4, 1), ITEM_DONE);
    EXPECT_EQ(dev32(288), 0xFFFFFFF7u);
    ItemRead r = get(1284);
    EXPECT_EQ(r.type, VALUE_UINT32);
    EXPECT_EQ(r.value, 1u);
    EXPECT_EQ(set(1284, VALUE_BOOL, 4, 0), ITEM_DONE);
    EXPECT_EQ(dev32(288), 0xFFFFFFFFu);
    EXPECT_EQ(get(1284).value, 0u);
    EXPECT_EQ(set(1284, VALUE_UINT32, 2, 0), ITEM_SIZE_MISMATCH);
}

// The exchange type of a bit item sets the type and length that callers see, not where the bit is
// stored. Item 1296 is bit 15 of the word at 288 yet travels as one byte, so a size of 4 is
// refused.
TEST_F(ItemAccess, BitItemsWithNarrowExchangeTypes) {
    put_dev32(288, 1u << (1296 - 1281));
    ItemRead r = get(1296);
    EXPECT_EQ(r.type, VALUE_BYTE);
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(r.value, 1u);
    EXPECT_EQ(set(1296, VALUE_BYTE, 1, 0), ITEM_DONE);
    EXPECT_EQ(dev32(288), 0u);
    EXPECT_EQ(set(1296, VALUE_BYTE, 4, 1), ITEM_SIZE_MISMATCH);
    r = get(1322);
    EXPECT_EQ(r.type, VALUE_UINT16);
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(set(1322, VALUE_UINT16, 2, 1), ITEM_DONE);
    EXPECT_EQ(dev32(292), 1u << (1322 - 1313));
}

// The high half of the value goes to offset 90 and the low half to offset 96. Items 20 and 21 read
// the two halves separately.
TEST_F(ItemAccess, PrintQualityAndResolutionTravelAsOneWord) {
    EXPECT_EQ(set(14, VALUE_UINT32, 4, 600u * 65536u + 600u), ITEM_DONE);
    EXPECT_EQ(dev16(90), 600);
    EXPECT_EQ(dev16(96), 600);
    ItemRead r = get(14);
    EXPECT_EQ(r.type, VALUE_UINT32);
    EXPECT_EQ(r.value, 600u * 65536u + 600u);
    EXPECT_EQ(get(20).value, 600u);
    EXPECT_EQ(get(21).value, 600u);
}

// A negative resolution must not borrow from the quality half on the round trip.
TEST_F(ItemAccess, PrintQualityRoundTripKeepsANegativeResolution) {
    put_dev16(90, 600);
    put_dev16(96, static_cast<WORD>(-1));
    ItemRead r = get(14);
    // The low half has to be joined as an unsigned 16-bit value. Adding a sign-extended -1 to 600
    // * 65536 would give 0x0257FFFF and turn the 600 into 599.
    EXPECT_EQ(r.value, 0x0258FFFFu);
    // Clearing both fields makes sure the checks below see what the write stored, not the starting
    // values.
    put_dev16(90, 0);
    put_dev16(96, 0);
    EXPECT_EQ(set(14, VALUE_UINT32, 4, static_cast<DWORD>(r.value)), ITEM_DONE);
    EXPECT_EQ(static_cast<SHORT>(dev16(90)), 600);
    EXPECT_EQ(static_cast<SHORT>(dev16(96)), -1);
}

// Each item covers one byte of a shared word and keeps it at its own position instead of shifting
// it down: from 0x44332211, item 393 reads 0x2200, not 0x22. A write replaces that byte alone, so
// the top byte 0x44 survives throughout.
TEST_F(ItemAccess, PackedBytesStayInPlace) {
    put_dev32(356, 0x44332211);
    put_dev32(368, 0xDDCCBBAA);
    const struct { WORD id; DWORD value; } reads[] = {
        {392, 0x11}, {393, 0x2200}, {394, 0x330000}, {401, 0xAA}, {402, 0xBB00}, {403, 0xCC0000},
    };
    for (const auto& r : reads) EXPECT_EQ(get(r.id).value, r.value) << r.id;
    EXPECT_EQ(set(393, VALUE_UINT32, 4, 0x1200), ITEM_DONE);
    EXPECT_EQ(dev32(356), 0x44331211u);
    EXPECT_EQ(get(393).value, 0x1200u);
    EXPECT_EQ(get(392).value, 0x11u);
    EXPECT_EQ(get(394).value, 0x330000u);
    // Bytes of the given value at other positions are ignored.
    EXPECT_EQ(set(394, VALUE_UINT32, 4, 0xFF7700FF), ITEM_DONE);
    EXPECT_EQ(dev32(356), 0x44771211u);
}

// The field has 64 bytes, so 31 characters and a terminator just fit. The stated size must hold
// the terminator as well, which rules out 62 for that text, and it must not exceed the field, so
// 66 is refused even though the text itself would fit.
TEST_F(ItemAccess, TextLengthsAgainstFieldAndCallerSize) {
    const struct { std::size_t chars; LONG size; WORD result; } cases[] = {
        {31, 64, ITEM_DONE}, {32, 64, ITEM_TOO_LONG}, {31, 62, ITEM_TOO_LONG}, {31, 66, ITEM_TOO_LONG},
        {0, 2, ITEM_DONE}, {0, 0, ITEM_TOO_LONG}, {3, -1, ITEM_TOO_LONG},
    };
    for (const auto& c : cases) {
        std::u16string text(c.chars, u'x');
        EXPECT_EQ(set_text(259, text, c.size), c.result) << c.chars << "/" << c.size;
    }
    // The filler shows how far the write reaches: "Model" and its terminator take 12 bytes, up to
    // devmode[235].
    std::memset(&devmode[224], 0x5A, 64);
    ASSERT_EQ(set_text(259, u"Model", 64), ITEM_DONE);
    EXPECT_EQ(devmode[224 + 10], 0);
    EXPECT_EQ(devmode[224 + 11], 0);
    EXPECT_EQ(devmode[224 + 12], 0x5A);  // the rest of the field keeps its bytes
    ItemRead r = get(259);
    EXPECT_EQ(r.type, VALUE_WTEXT);
    EXPECT_EQ(r.length, 12);
    // A text read returns the field's offset within its area, not a pointer or the characters, and
    // the length counts the terminator.
    EXPECT_EQ(r.value, 224u);
    EXPECT_EQ(r.area, AREA_DEVMODE);
    ItemRead ext = get(1795);
    // Extension offsets count from the start of the extension area, not of the buffer. An empty
    // text still has length 2 for its terminator.
    EXPECT_EQ(ext.value, 4u);
    EXPECT_EQ(ext.area, AREA_EXTENSION);
    EXPECT_EQ(ext.length, 2);
}

TEST_F(ItemAccess, TextReadLengthNeverExceedsTheField) {
    // With no zero character to stop at, the length must be capped at the 64 bytes of the field.
    std::memset(&devmode[224], 'A', 64);  // no terminator in the field
    EXPECT_EQ(get(259).length, 64);
}

// A caller's text that is not terminated within its size is refused without reading past it.
TEST_F(ItemAccess, UnterminatedTextIsNotReadPastTheCallersBuffer) {
    // The text is placed so that its last byte touches a page without access. Reading even one
    // character beyond the stated 8 bytes would crash the test rather than pass unnoticed.
    long page = sysconf(_SC_PAGESIZE);
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    BYTE* guard = static_cast<BYTE*>(map) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    char16_t* text = reinterpret_cast<char16_t*>(guard) - 4;  // 4 characters, then the guard page
    for (int i = 0; i < 4; ++i) text[i] = u'a';
    const char16_t* p = text;
    EXPECT_EQ(dma_SetValue(259, devmode.data(), block.data(), VALUE_WTEXT, 8, &p), ITEM_TOO_LONG);
    // The same 8 bytes now hold three characters and a terminator, so the write is accepted.
    text[3] = 0;
    EXPECT_EQ(dma_SetValue(259, devmode.data(), block.data(), VALUE_WTEXT, 8, &p), ITEM_DONE);
    munmap(map, 2 * page);
}

// A font record is copied whole or not at all: 92 bytes succeed, fewer are a size mismatch, and 93
// is reported as too long. As with texts, the value argument is the address of a pointer to the
// data.
TEST_F(ItemAccess, FontRecordsAreWholeAndExact) {
    BYTE font[kLogFontWSize];
    // Bytes 1 to 92 contain no zero, so the cleared field cannot match by chance.
    for (std::size_t i = 0; i < sizeof(font); ++i) font[i] = static_cast<BYTE>(i + 1);
    const BYTE* p = font;
    const struct { LONG size; WORD result; } cases[] = {
        {92, ITEM_DONE}, {60, ITEM_SIZE_MISMATCH}, {0, ITEM_SIZE_MISMATCH}, {93, ITEM_TOO_LONG},
    };
    for (const auto& c : cases) {
        std::memset(&devmode[588], 0, 92);
        EXPECT_EQ(dma_SetValue(304, devmode.data(), block.data(), VALUE_LOGFONT, c.size, &p), c.result) << c.size;
        EXPECT_EQ(std::memcmp(&devmode[588], font, 92) == 0, c.result == ITEM_DONE) << c.size;
    }
    const BYTE* none = nullptr;
    // The size is right here, so the failure comes from the null record pointer.
    EXPECT_EQ(dma_SetValue(357, devmode.data(), block.data(), VALUE_LOGFONT, 92, &none), ITEM_FAILURE);
    ItemRead r = get(357);
    EXPECT_EQ(r.type, VALUE_LOGFONT);
    EXPECT_EQ(r.length, 92);
    EXPECT_EQ(r.value, 816u);
}

// Items 311 and 364 each stand for two adjacent 32-bit fields of a font record. A write fills
// both, but a read has a single answer only while the two are equal.
TEST_F(ItemAccess, TextAngleWritesBothFieldsAndReadsOnlyWhenTheyAgree) {
    EXPECT_EQ(set(311, VALUE_FONT_FIELD, 4, 900), ITEM_DONE);
    EXPECT_EQ(dev32(596), 900u);
    EXPECT_EQ(dev32(600), 900u);
    EXPECT_EQ(get(311).value, 900u);
    EXPECT_EQ(set(309, VALUE_FONT_FIELD, 4, 450), ITEM_DONE);
    // Item 309 changed just one of the two fields to 450 while the other still holds 900, so the
    // combined read fails.
    EXPECT_EQ(get(311).result, ITEM_FAILURE);
    EXPECT_EQ(set(364, VALUE_FONT_FIELD, 4, 2700), ITEM_DONE);
    EXPECT_EQ(dev32(824), 2700u);
    EXPECT_EQ(dev32(828), 2700u);
}

TEST_F(ItemAccess, SettingsBlockAndExtensionNumbers) {
    EXPECT_EQ(set(8202, VALUE_UINT16, 2, 5432), ITEM_DONE);
    WORD w;
    std::memcpy(&w, &block[0], 2);
    EXPECT_EQ(w, 5432);
    EXPECT_EQ(set(1825, VALUE_INT32, 4, static_cast<DWORD>(-25)), ITEM_DONE);
    // The extension area starts 1576 bytes into the devmode buffer, and the item lies 2052 bytes
    // into that area.
    EXPECT_EQ(static_cast<LONG>(dev32(1576 + 2052)), -25);
    ItemRead r = get(1825);
    EXPECT_EQ(r.type, VALUE_INT32);
    // The value comes back in a pointer-sized integer, so both sides are cut to 32 bits to compare
    // the same bits of -25.
    EXPECT_EQ(static_cast<DWORD>(r.value), static_cast<DWORD>(-25));
    EXPECT_EQ(set(257, VALUE_UINT16, 2, 21048), ITEM_DONE);
    EXPECT_EQ(get(257).value, 21048u);
}

// Each output pointer is required, and so is the base pointer of the area the item lives in. An
// unknown id gets its own result, distinct from a missing argument.
TEST_F(ItemAccess, MissingArgumentsFailAndChangeNothing) {
    WORD type, area;
    LONG length;
    UINT_PTR value;
    EXPECT_EQ(dma_GetValue(7, devmode.data(), block.data(), nullptr, &length, &value, &area), ITEM_FAILURE);
    EXPECT_EQ(dma_GetValue(7, devmode.data(), block.data(), &type, nullptr, &value, &area), ITEM_FAILURE);
    EXPECT_EQ(dma_GetValue(7, devmode.data(), block.data(), &type, &length, nullptr, &area), ITEM_FAILURE);
    EXPECT_EQ(dma_GetValue(7, devmode.data(), block.data(), &type, &length, &value, nullptr), ITEM_FAILURE);
    EXPECT_EQ(dma_SetValue(7, devmode.data(), block.data(), VALUE_INT16, 2, nullptr), ITEM_FAILURE);
    EXPECT_EQ(dma_GetValue(9000, devmode.data(), block.data(), &type, &length, &value, &area), ITEM_NOT_IN_RANGE);
    EXPECT_EQ(dma_GetValue(2, nullptr, block.data(), &type, &length, &value, &area), ITEM_FAILURE);
    EXPECT_EQ(dma_GetValue(8202, devmode.data(), nullptr, &type, &length, &value, &area), ITEM_FAILURE);
    // The address passed is valid, but the text pointer stored there is null, which is refused
    // too.
    const char16_t* none = nullptr;
    EXPECT_EQ(dma_SetValue(259, devmode.data(), block.data(), VALUE_WTEXT, 64, &none), ITEM_FAILURE);
    std::vector<BYTE> zero(kDevmodeBufferSize, 0);
    // Comparing the whole buffer also catches a stray write to some field other than the items
    // named above.
    EXPECT_EQ(devmode, zero);
}

}  // namespace
