// Preset lists and record kinds: storing, loading, deleting, names and the id enumeration.
#include "settings_items/record_layouts.h"
#include "settings_items/tests/handle_fixture.h"

namespace {

// Backing memory for one DmaPresetList: a status byte per entry, and the entries laid end to end
// in a single byte vector. The list receives only raw pointers into these vectors, so the store
// must outlive every use of the list, and neither vector may be resized after attach().
struct PresetStore {
    std::vector<BYTE> status;
    std::vector<BYTE> entries;
    // Each status starts at 0, which the tests treat as an unused entry. The count is widened to
    // size_t before the multiplication, so the product is not cut to 32 bits. Three margin entries
    // of 20 bytes give 60 bytes.
    void attach(DmaPresetList* list, uint32_t count, uint32_t entry_size) {
        status.assign(count, 0);
        entries.assign(static_cast<std::size_t>(count) * entry_size, 0);
        *list = {count, entry_size, status.data(), entries.data()};
    }
    // Reads through memcpy because a record inside the byte vector need not be aligned for a LONG.
    // Entry 2 with size 20 and offset 4 reads bytes 44 to 47. Nothing checks the range, so the
    // caller must name an entry that exists.
    LONG long_at(uint32_t entry, uint32_t size, std::size_t off) const {
        LONG v;
        std::memcpy(&v, &entries[entry * size + off], 4);
        return v;
    }
};

// Gives each test a handle with four empty preset lists: three margin entries and two of each
// other kind. The entry sizes 20, 308, 706 and 742 are the ones DMA_QueryStructSize reports for
// these kinds, and a record layout change has to alter both. The base SetUp runs before the lists
// are attached, so nothing it does to the handle can undo them.
class Presets : public HandleTest {
protected:
    PresetStore margins, watermarks, texts, faxes;
    void SetUp() override {
        HandleTest::SetUp();
        margins.attach(&handle.margin_entries, 3, 20);
        watermarks.attach(&handle.watermark_entries, 2, 308);
        texts.attach(&handle.text_entries, 2, 706);
        faxes.attach(&handle.fax_entries, 2, 742);
    }
    // The arguments follow the order 1827, 1828, 1826, 1825, not ascending item numbers; the
    // expected values in the margin test depend on that order. The casts keep the bit pattern of a
    // negative margin.
    void set_margins(LONG m1827, LONG m1828, LONG m1826, LONG m1825) {
        set_item(1827, static_cast<DWORD>(m1827));
        set_item(1828, static_cast<DWORD>(m1828));
        set_item(1826, static_cast<DWORD>(m1826));
        set_item(1825, static_cast<DWORD>(m1825));
    }
};

// The same four item values land in different places of the record. With 1827=10, 1828=20, 1826=30
// and 1825=40, orientation 2 stores 1826, 1825, 1827, 1828, and orientation 1 stores 1827, 1828,
// 1825, 1826.
TEST_F(Presets, MarginsAreStoredInTheOrderOfTheOrientation) {
    const struct { SHORT orientation; LONG entry[4]; } cases[] = {
        {2, {30, 40, 10, 20}},
        {1, {10, 20, 40, 30}},
    };
    for (const auto& c : cases) {
        set_item(7, static_cast<DWORD>(c.orientation));
        set_margins(10, 20, 30, 40);
        // The key is read as a number up to the first character that is not a digit, so "12x"
        // means paper 12. With mode 1 the record lands in the last of the three entries, which
        // begins at byte 2 * 20 = 40.
        ASSERT_EQ(DMA_ApplyData(&handle, DMA_KIND_MARGIN, 1, "12x"), DMA_OK);
        EXPECT_EQ(margins.status[2], 1);
        WORD paper;
        std::memcpy(&paper, &margins.entries[40], 2);
        EXPECT_EQ(paper, 12);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(margins.long_at(2, 20, 4 + 4 * i), c.entry[i]) << c.orientation;

        // Clearing the items first makes sure the values checked below come out of the stored
        // entry. Loading under the same orientation has to undo the reordering.
        set_margins(0, 0, 0, 0);
        ASSERT_EQ(DMA_AccessibleData(&handle, DMA_KIND_MARGIN, "12"), DMA_OK);
        EXPECT_EQ(static_cast<LONG>(item(1827)), 10);
        EXPECT_EQ(static_cast<LONG>(item(1828)), 20);
        EXPECT_EQ(static_cast<LONG>(item(1826)), 30);
        EXPECT_EQ(static_cast<LONG>(item(1825)), 40);
    }
    // Orientation 0 has no margin order, so both directions are refused, even though an entry for
    // paper 12 exists by now.
    set_item(7, 0);
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_MARGIN, "12"), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_MARGIN, 1, "12"), DMA_ERR_FAILED);
}

// A key needs at least one leading digit and a value from 1 to 65535, the nonzero range of the
// WORD that holds it. Each accepted key is expected in entry 2, although the first one already
// filled it: mode 1 does not move on to a free entry here.
TEST_F(Presets, PaperNumberKeys) {
    set_item(7, 1);
    const struct { const char* key; int32_t result; WORD number; } keys[] = {
        {"12x", DMA_OK, 12}, {"65535", DMA_OK, 65535}, {"1", DMA_OK, 1}, {"0", DMA_ERR_FAILED, 0},
        {"70000", DMA_ERR_FAILED, 0}, {"x12", DMA_ERR_FAILED, 0}, {"123456", DMA_ERR_FAILED, 0},
    };
    for (const auto& k : keys) {
        // Wipes the paper number so that one left by the previous key cannot satisfy the check.
        // For refused keys only the result code is compared.
        std::memset(margins.entries.data() + 40, 0, 2);
        EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_MARGIN, 1, k.key), k.result) << k.key;
        WORD paper;
        std::memcpy(&paper, &margins.entries[40], 2);
        if (k.result == DMA_OK) {
            EXPECT_EQ(paper, k.number) << k.key;
        }
    }
}

// Follows one watermark through its life: stored under a key, asked for its name, loaded, deleted
// and stored again. The key, not item 297, becomes the name in the record, so "Draft" is replaced
// by "Confidential" when the entry is loaded.
TEST_F(Presets, WatermarkStoredLoadedAndDeletedByName) {
    set_text_item(297, u"Draft");
    set_text_item(299, u"second text");
    set_item(301, 0x01020304);
    set_item(300, 7);
    set_item(1287, 1);
    BYTE font[92];
    // Every byte differs from its neighbours, so a font copied to a shifted offset would fail the
    // comparison.
    for (int i = 0; i < 92; ++i) font[i] = static_cast<BYTE>(i);
    const BYTE* p = font;
    // A record value is passed by the address of a pointer to it, hence &p and not font itself.
    ASSERT_EQ(dma_SetValue(304, devmode.data(), block.data(), VALUE_LOGFONT, 92, &p), ITEM_DONE);
    watermarks.status[0] = 1;  // a used slot that will be overwritten by mode 0 only by name
    ASSERT_EQ(DMA_ApplyData(&handle, DMA_KIND_WATERMARK, 1, "Confidential"), DMA_OK);
    // Entry 1 starts at byte 308. Inside it the name is at 0, the second text at 66, item 300 at
    // 200, item 1287 at 204 and the font at 216; 216 + 92 = 308, so the font ends exactly where
    // the record does.
    const BYTE* entry = &watermarks.entries[308];
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(entry)), u"Confidential");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(entry + 66)), u"second text");
    EXPECT_EQ(entry[200], 7);
    EXPECT_EQ(entry[204], 1);
    EXPECT_EQ(std::memcmp(entry + 216, font, 92), 0);

    char name[64];
    int32_t length = 0;
    // Without a buffer the call reports the needed size, 12 characters plus the NUL. The next call
    // passes that 13 back in as the capacity.
    EXPECT_EQ(DMA_GetNameFromInfo(entry, DMA_KIND_WATERMARK, &length, nullptr), DMA_ERR_BUFFER);
    EXPECT_EQ(length, 13);
    EXPECT_EQ(DMA_GetNameFromInfo(entry, DMA_KIND_WATERMARK, &length, name), DMA_OK);
    EXPECT_STREQ(name, "Confidential");
    // Fax records are addressed by number and have no name to return.
    EXPECT_EQ(DMA_GetNameFromInfo(entry, DMA_KIND_FAX, &length, name), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_GetNameFromInfo(nullptr, DMA_KIND_TEXT, &length, name), DMA_ERR_FAILED);

    // Overwrites the items so that only a real load can bring the stored texts back.
    set_text_item(297, u"x");
    set_text_item(299, u"y");
    ASSERT_EQ(DMA_AccessibleData(&handle, DMA_KIND_WATERMARK, "Confidential"), DMA_OK);
    EXPECT_EQ(text_item(297), u"Confidential");
    EXPECT_EQ(text_item(299), u"second text");
    EXPECT_EQ(item(301), 0x01020304u);
    // Names are compared with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_WATERMARK, "confidential"), DMA_ERR_NO_NAMED_ENTRY);

    // Deleting only marks the entry with status 2. Loading then skips it, while storing by name
    // with mode 0 still finds it and sets the status back to 1.
    EXPECT_EQ(DMA_DeleteData(&handle, DMA_KIND_WATERMARK, "Confidential"), DMA_OK);
    EXPECT_EQ(watermarks.status[1], 2);
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_WATERMARK, "Confidential"), DMA_ERR_NO_NAMED_ENTRY);
    // A deleted entry can still be stored into by name.
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_WATERMARK, 0, "Confidential"), DMA_OK);
    EXPECT_EQ(watermarks.status[1], 1);
    // A failed search has its own code per kind: one for named entries, another for margins.
    EXPECT_EQ(DMA_DeleteData(&handle, DMA_KIND_TEXT, "none"), DMA_ERR_NO_NAMED_ENTRY);
    EXPECT_EQ(DMA_DeleteData(&handle, DMA_KIND_MARGIN, "99"), DMA_ERR_NO_MARGIN_ENTRY);
}

// For fax entries the key pointer itself carries a number and is never a string. Numbers start at
// 1: with two entries, 2 means index 1, while 0 and 3 are out of range. Number 1 fails as well,
// for loading and for mode 0, because that entry is still unused.
TEST_F(Presets, FaxEntriesByNumber) {
    tag_fax_block();
    set_item(1794, 1);
    set_text_item(1795, u"0123 456");
    set_text_item(1813, u"sub");
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_FAX, reinterpret_cast<const char*>(0)), DMA_ERR_NO_FAX_ENTRY);
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_FAX, reinterpret_cast<const char*>(1)), DMA_ERR_NO_FAX_ENTRY);
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_FAX, 0, reinterpret_cast<const char*>(1)), DMA_ERR_NO_FAX_ENTRY);
    // Removes the tag to show that storing an entry writes it again. The tag takes 16 bytes: seven
    // characters and a NUL, two bytes each.
    std::memset(fax.data(), 0, 16);
    ASSERT_EQ(DMA_ApplyData(&handle, DMA_KIND_FAX, 1, nullptr), DMA_OK);
    EXPECT_EQ(std::memcmp(fax.data(), u"DFAX001", 16), 0);
    EXPECT_EQ(faxes.status[1], 1);
    const BYTE* entry = &faxes.entries[742];
    EXPECT_EQ(entry[0], 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(entry + 2)), u"0123 456");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(entry + 516)), u"sub");

    // Emptied so that the number read below must come from entry 2.
    set_text_item(1795, u"");
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_FAX, reinterpret_cast<const char*>(2)), DMA_OK);
    EXPECT_EQ(text_item(1795), u"0123 456");
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_FAX, reinterpret_cast<const char*>(3)), DMA_ERR_NO_FAX_ENTRY);
    // Deletion does not serve the fax kind at all, whatever the key.
    EXPECT_EQ(DMA_DeleteData(&handle, DMA_KIND_FAX, "1"), DMA_ERR_UNKNOWN_KIND);

    // Without a FaxBlock nothing is stored.
    handle.fax_block = nullptr;
    // The earlier store left this status at 1; it is reset so that a refused store can be seen to
    // leave it alone.
    faxes.status[1] = 0;
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_FAX, 1, nullptr), DMA_ERR_FAILED);
    EXPECT_EQ(faxes.status[1], 0);
}

// Which kinds are accepted differs by function: kind 1 is refused here for storing and deleting,
// yet DMA_EnumDMAID_ByTargetInfo takes it.
TEST_F(Presets, KindsModesAndListShapes) {
    EXPECT_EQ(DMA_ApplyData(&handle, 1, 0, "x"), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_ApplyData(&handle, 6, 0, "x"), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_TEXT, 2, "x"), DMA_ERR_UNKNOWN_MODE);
    EXPECT_EQ(DMA_AccessibleData(&handle, 7, "x"), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_DeleteData(&handle, 1, "x"), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_ApplyData(nullptr, DMA_KIND_TEXT, 0, "x"), DMA_ERR_FAILED);
    // Entries closer together than a record would overlap one another.
    handle.text_entries.entry_size = 705;
    // An entry size of 705 is one byte short of the 706-byte record, so the store is refused
    // before the status changes.
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_TEXT, 1, "x"), DMA_ERR_FAILED);
    EXPECT_EQ(texts.status[1], 0);
    // An empty list with null pointers is a valid shape: the search ends without a match, and mode
    // 1 has no last entry to use.
    handle.text_entries = {0, 706, nullptr, nullptr};
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_TEXT, 1, "x"), DMA_ERR_NO_NAMED_ENTRY);
    EXPECT_EQ(DMA_AccessibleData(&handle, DMA_KIND_TEXT, "x"), DMA_ERR_NO_NAMED_ENTRY);
}

// A key of 40 characters and its NUL still fit. One more character is refused rather than cut,
// since a cut name could no longer be found by its full key.
TEST_F(Presets, TextKeyMustFitItsSlot) {
    set_text_item(1821, u"body");
    std::string fits(40, 'k');
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_TEXT, 1, fits.c_str()), DMA_OK);
    std::string too_long(41, 'k');
    EXPECT_EQ(DMA_ApplyData(&handle, DMA_KIND_TEXT, 1, too_long.c_str()), DMA_ERR_FAILED);
}

// The count is given in pairs, and each pair takes two uint32_t: the public id, then a word whose
// low bits tell the type.
TEST_F(Presets, EnumeratesPublicIdsByKind) {
    const struct { int32_t kind; uint16_t count; } counts[] = {{2, 9}, {3, 5}, {4, 5}, {5, 14}};
    for (const auto& c : counts) {
        uint16_t count = 0;
        EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, c.kind, &count, nullptr), DMA_ERR_BUFFER);
        EXPECT_EQ(count, c.count) << c.kind;
    }
    uint16_t count = 9;
    // Nine pairs need 18 words. The 0xF0 filling shows that only the low bits are set: a text
    // gives 0xF1, a font 0xF2, and a number leaves 0xF0.
    std::vector<uint32_t> pairs(18, 0xF0);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 2, &count, pairs.data()), DMA_OK);  // an exact fit
    EXPECT_EQ(count, 9);
    EXPECT_EQ(pairs[0], 0x0129u);  // item 297
    EXPECT_EQ(pairs[1], 0xF1u);    // text; the caller's other bits stay
    EXPECT_EQ(pairs[4], 0x012Du);  // item 301
    EXPECT_EQ(pairs[5], 0xF0u);
    EXPECT_EQ(pairs[16], 0x0130u);  // item 304, a font
    EXPECT_EQ(pairs[17], 0xF2u);
    // One pair fewer than needed is refused; the list is not cut to fit.
    count = 8;
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 2, &count, pairs.data()), DMA_ERR_BUFFER);

    // Kind 1 lists the ids of all kinds. The size query supplies the count for the buffer, and the
    // last id sits at index 2 * (all - 1).
    count = 0;
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 1, &count, nullptr), DMA_ERR_BUFFER);
    uint16_t all = count;
    EXPECT_GT(all, 800);
    std::vector<uint32_t> every(2u * all);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 1, &count, every.data()), DMA_OK);
    EXPECT_EQ(every[0], 0x0101u);  // table order starts with item 257
    EXPECT_EQ(every[2 * (all - 1)], 0x0019u);  // and ends with the standard fields
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 6, &count, nullptr), DMA_ERR_UNKNOWN_KIND);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(&handle, 2, nullptr, nullptr), DMA_ERR_FAILED);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(nullptr, 2, &count, nullptr), DMA_ERR_FAILED);
}

}  // namespace
