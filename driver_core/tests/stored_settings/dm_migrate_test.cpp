// Migration of DEVMODEs and settings blocks, and the spooler's conversion entry.
#include <cstring>
#include <memory>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/tests/printer_data/blob_fixture.h"
#include "driver_core/tests/user_store/user_store_fixture.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

namespace user_store_test {
namespace {

// Runs current, older, foreign and cut DEVMODE and settings-block images through the migration
// calls and checks the result code together with the bytes produced. The shared fixture builds the
// defaults of the first printer, and the tests overwrite single header words, low byte first, to
// make an image look older, newer or foreign. In a DEVMODE the format is the word at byte 220 and
// the version the word at 222; in a settings block they are at bytes 2 and 4. One fixture also
// stores a block with the printer first, because converting an early DEVMODE takes values from
// there.
void put16(std::vector<BYTE>& image, std::size_t offset, WORD value)
{
    image[offset] = static_cast<BYTE>(value);
    image[offset + 1] = static_cast<BYTE>(value >> 8);
}

// The bytes are widened to int before the shift, so 0x06 followed by 0x10 gives 0x1006, which is
// 4102.
WORD get16(const std::vector<BYTE>& image, std::size_t offset)
{
    return static_cast<WORD>(image[offset] | image[offset + 1] << 8);
}

class Migration : public UserStore {
protected:
    void SetUp() override
    {
        UserStore::SetUp();
        current.assign(kDevmodeBufferSize, 0);
        block.assign(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, current.data(), block.data(), kFirstPrinter);
        // The fixed offsets from 220 on count on a public part of 220 bytes, so another dmSize
        // keeps the test body from running.
        ASSERT_EQ(get16(current, 68), 220);
    }
    // A DEVMODE image of this model as the current release writes it, with room to spare.
    std::vector<BYTE> source(std::size_t bytes = kDevmodeBufferSize) const
    {
        std::vector<BYTE> image = current;
        // resize cuts as well as pads: with kPublicDevmodeBytes only the first 1576 bytes remain,
        // and the header stays as built.
        image.resize(bytes, 0);
        return image;
    }
    int migrate(const std::vector<BYTE>& image, std::vector<BYTE>* out)
    {
        // The 0xEE fill keeps an untouched buffer from passing for the defaults.
        out->assign(kPublicDevmodeBytes, 0xEE);
        return dm_MigrateDevmode(image.data(), static_cast<DWORD>(image.size()), out->data(), kFirstPrinter, context);
    }
    bool same_as_defaults(const std::vector<BYTE>& out) const
    {
        return std::memcmp(out.data(), current.data(), kPublicDevmodeBytes) == 0;
    }
    // Reads one numeric item from an image that may be shorter than the full layout. The image is
    // first copied into a zeroed buffer of full size, so an item behind its end reads zeros and
    // not memory outside the vector.
    LONG item(WORD id, const std::vector<BYTE>& image)
    {
        std::vector<BYTE> full(kDevmodeBufferSize, 0);
        std::memcpy(full.data(), image.data(), std::min(image.size(), full.size()));
        LONG v = -1;
        EXPECT_TRUE(dm_ReadNumber(id, full.data(), block.data(), &v)) << id;
        return v;
    }
    std::vector<BYTE> current;
    std::vector<BYTE> block;
};

TEST_F(Migration, CurrentImagesAreCopiedAndForeignOnesGiveTheDefaults)
{
    std::vector<BYTE> marked = source();
    put16(marked, 70 + 8, 7);  // dmCopies, so that a copy shows
    std::vector<BYTE> out;
    ASSERT_EQ(migrate(marked, &out), MIGRATE_COPIED);
    EXPECT_EQ(std::memcmp(out.data(), marked.data(), kPublicDevmodeBytes), 0);

    std::vector<BYTE> upper = marked;
    // Walks the 32 UTF-16 units of the model name at bytes 224 to 287 and changes only ASCII
    // letters, such as 'a' (97) to 'A' (65).
    for (std::size_t i = 224; i < 224 + 64; i += 2)
        if (upper[i] >= 'a' && upper[i] <= 'z' && upper[i + 1] == 0)
            upper[i] = static_cast<BYTE>(upper[i] - 32);
    EXPECT_EQ(migrate(upper, &out), MIGRATE_COPIED) << "the model name in any case";

    // Each row changes one header word of an image that was copied above, so that word alone turns
    // the result into the defaults.
    const struct {
        std::size_t offset;
        WORD value;
        const char* what;
    } foreign[] = {
        {220, 21047, "another format of this version"},
        {222, 4104, "a newer version"},
        {68, 212, "another dmSize"},
        {70, 68, "dmDriverExtra below 69"},
        {64, 0x0400, "another dmSpecVersion"},
        {224, 'Z', "another model"},
    };
    for (const auto& f : foreign) {
        std::vector<BYTE> image = marked;
        put16(image, f.offset, f.value);
        ASSERT_EQ(migrate(image, &out), MIGRATE_DEFAULTS) << f.what;
        EXPECT_TRUE(same_as_defaults(out)) << f.what;
    }
    // These 60 bytes end before dmSpecVersion at byte 64, and the defaults are still produced.
    // Without a context, the next call reports failure instead.
    ASSERT_EQ(migrate(std::vector<BYTE>(60, 0), &out), MIGRATE_DEFAULTS) << "no header at all";
    EXPECT_EQ(dm_MigrateDevmode(marked.data(), 5552, out.data(), kFirstPrinter, nullptr), MIGRATE_FAILED);
}

TEST_F(Migration, CopiedImagesClaimOnlyTheBytesTheyHold)
{
    // A current image handed to CreateDC (dmDriverExtra 5356) is copied, and the copy's header
    // says the 1576 bytes it holds; one whose header claims another private length is not
    // one we wrote. The spooler's conversion never hands back more than its size says.
    const struct {
        WORD extra;
        int code;
    } cases[] = {{1356, MIGRATE_COPIED}, {5356, MIGRATE_COPIED}, {1400, MIGRATE_DEFAULTS}, {1385, MIGRATE_DEFAULTS},
                 {100, MIGRATE_DEFAULTS}};
    // 220 + 1356 is 1576 and 220 + 5356 is 5576, and both claims are accepted. The extras 1400,
    // 1385 and 100 claim 1620, 1605 and 320 bytes and give the defaults.
    for (const auto& c : cases) {
        std::vector<BYTE> image = source();
        put16(image, 70, c.extra);
        put16(image, 70 + 8, 7);  // dmCopies, so that a copy shows
        std::vector<BYTE> out;
        ASSERT_EQ(migrate(image, &out), c.code) << c.extra;
        EXPECT_EQ(get16(out, 68) + get16(out, 70), kPublicDevmodeBytes) << c.extra;
        EXPECT_EQ(get16(out, 78), c.code == MIGRATE_COPIED ? 7 : get16(current, 78)) << c.extra;
        DWORD size = kPublicDevmodeBytes;
        std::vector<BYTE> converted(kPublicDevmodeBytes, 0);
        // The conversion entry returns the migration code plus one, so a copied image gives 2 and
        // the defaults give 3.
        EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, image.data(), static_cast<DWORD>(image.size()),
                                    converted.data(), &size, CDM_CONVERT),
                  c.code + 1)
            << c.extra;
        EXPECT_EQ(DWORD{get16(converted, 68)} + get16(converted, 70), size) << c.extra;
    }
}

TEST_F(Migration, OlderVersionIsConvertedWithinTheSourcesOwnBytes)
{
    std::vector<BYTE> image = source();
    // These two words alone turn a copy into a conversion, and both must come back with the
    // current values.
    put16(image, 222, 4102);
    put16(image, 220, 20500);
    put16(image, 70 + 8, 9);  // dmCopies
    std::vector<BYTE> out;
    ASSERT_EQ(migrate(image, &out), MIGRATE_CONVERTED);
    EXPECT_EQ(get16(out, 78), 9) << "copied values stay";
    EXPECT_EQ(get16(out, 220), kCurrentFormat);
    EXPECT_EQ(get16(out, 222), kCurrentVersion);

    std::vector<BYTE> long_private = image;
    // A current image with this dmDriverExtra is copied, but an older one gives the defaults, so
    // the two paths need separate length rules.
    put16(long_private, 70, 5356);
    ASSERT_EQ(migrate(long_private, &out), MIGRATE_DEFAULTS) << "its private part cannot be copied whole";
    EXPECT_TRUE(same_as_defaults(out));

    // A source that claims more bytes than it holds is read only within them.
    std::vector<BYTE> cut(image.begin(), image.begin() + 1000);
    // The header still claims 220 + 1356 = 1576 bytes, 576 more than the vector holds.
    ASSERT_EQ(migrate(cut, &out), MIGRATE_DEFAULTS);
    EXPECT_TRUE(same_as_defaults(out));

    // Formats older than the intermediate layout are foreign.
    std::vector<BYTE> old = image;
    // 20482 gives the defaults while 20484 is converted in the tests below, so the lowest accepted
    // format lies above 20482.
    put16(old, 220, 20482);
    ASSERT_EQ(migrate(old, &out), MIGRATE_DEFAULTS);
}

TEST_F(Migration, ImagesCutAnywhereAreReadOnlyWithinTheirBytes)
{
    std::vector<BYTE> image = source(kPublicDevmodeBytes);
    put16(image, 222, 4102);
    put16(image, 220, 20500);
    std::vector<BYTE> block_image(kSettingsBlockSize, 0);
    BuildDefaultDevmode(context, current.data(), block_image.data(), u"DummyName");
    put16(block_image, 4, 4000);
    put16(block_image, 2, 16390);
    // The lengths sit on both sides of header ends: 72 is just past dmDriverExtra, 220 past the
    // public part and 224 past the version word. 1575 is one byte short of a whole image.
    for (std::size_t n : {0, 1, 71, 72, 219, 220, 223, 224, 250, 1000, 1575, 1608, 1900, 5431}) {
        // Heap buffers of exactly n bytes: a read past them is a fault the sanitizer reports.
        std::unique_ptr<BYTE[]> exact(new BYTE[n ? n : 1]);
        // The image has 1576 bytes, so from 1608 on the copy stops there and the rest of the
        // buffer stays unset; the result must not depend on that rest.
        std::memcpy(exact.get(), image.data(), std::min(n, image.size()));
        std::vector<BYTE> out(kPublicDevmodeBytes, 0);
        EXPECT_EQ(dm_MigrateDevmode(exact.get(), static_cast<DWORD>(n), out.data(), kFirstPrinter, context),
                  n >= kPublicDevmodeBytes ? MIGRATE_CONVERTED : MIGRATE_DEFAULTS)
            << n;
        std::memcpy(exact.get(), block_image.data(), std::min(n, block_image.size()));
        std::vector<BYTE> block_out(kSettingsBlockSize, 0);
        // An old block needs its first 1608 bytes and the ten paper records behind them.
        EXPECT_EQ(dm_MigrateSettingsBlock(exact.get(), static_cast<DWORD>(n), block_out.data(), context),
                  n >= 1608 + 10 * 34 ? MIGRATE_CONVERTED : MIGRATE_DEFAULTS)
            << n;
    }
}

TEST_F(Migration, EarlyFormatsTakeTheSplitBits)
{
    std::vector<BYTE> image = source(kPublicDevmodeBytes);
    put16(image, 222, 4102);
    put16(image, 220, 20484);
    // Item 454 joins the two old bits: 1308 counts 1 and 1311 counts 2, so a clear 1308 with a set
    // 1311 gives 2.
    const struct {
        bool b1308, b1311;
        LONG v454;
    } cases[] = {{true, true, 3}, {false, true, 2}, {true, false, 1}, {false, false, 0}};
    for (const auto& c : cases) {
        // The items are written into a full-size copy, which is then cut back to 1576 bytes so
        // that the migration gets only the public image.
        std::vector<BYTE> full = source();
        std::memcpy(full.data(), image.data(), kPublicDevmodeBytes);
        ASSERT_TRUE(dm_WriteNumber(1308, full.data(), block.data(), c.b1308 ? 1 : 0));
        ASSERT_TRUE(dm_WriteNumber(1311, full.data(), block.data(), c.b1311 ? 1 : 0));
        full.resize(kPublicDevmodeBytes);
        std::vector<BYTE> out;
        ASSERT_EQ(migrate(full, &out), MIGRATE_CONVERTED);
        EXPECT_EQ(item(454, out), c.v454) << c.b1308 << c.b1311;
    }
}

// Images of format 20484 and below: the settings that moved from the printer's block reach
// the DEVMODE, and those that moved into the extension reach the printer's "N_Dev".
class BlockItemsMove : public Migration {
protected:
    void SetUp() override
    {
        Migration::SetUp();
        old = source(kPublicDevmodeBytes);
        put16(old, 222, 4102);
        put16(old, 220, 20484);
        // The changed block must be stored with the printer before a test calls migrate, which is
        // given only the DEVMODE image. The fixture's own block keeps the defaults.
        std::vector<BYTE> stored = block;
        for (const auto& v : kBlockValues)
            ASSERT_TRUE(dm_WriteNumber(v.from, nullptr, stored.data(), v.value)) << v.from;
        ASSERT_EQ(SaveSettingsBlock(printer, stored.data(), context, 1), 1);
    }
    // The printer's stored extension and fax block; false when it has none that reads.
    bool stored_extension(std::vector<BYTE>* extension, std::vector<BYTE>* fax)
    {
        extension->assign(kExtensionAreaSize, 0);
        BYTE* fax_back = nullptr;
        DWORD fax_length = 0;
        if (!ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, &fax_back, &fax_length,
                             extension->data(), nullptr, nullptr))
            return false;
        // A length of 0 gives an empty vector even when the pointer stayed null. A returned buffer
        // belongs to the caller, so it is copied first and then freed.
        fax->assign(fax_back, fax_back + fax_length);
        if (fax_back)
            GlobalFree(fax_back);
        return true;
    }
    // Extension items are read at their place in a whole DEVMODE buffer, directly behind the
    // public bytes, so the bare extension is put there first.
    LONG extension_item(WORD id, const std::vector<BYTE>& extension)
    {
        std::vector<BYTE> full(kDevmodeBufferSize, 0);
        std::memcpy(full.data() + kPublicDevmodeBytes, extension.data(), kExtensionAreaSize);
        return item(id, full);
    }
    // Settings-block items and the DEVMODE items they moved to, with values the defaults do not hold.
    static constexpr struct {
        // Target ids from 1793 up lie in the extension and lower ones in the DEVMODE, so 456 and
        // 457 are looked up in the migrated image, 1859 and 1860 in "N_Dev".
        WORD from, to;
        LONG value;
    } kBlockValues[] = {{5651, 456, 2}, {5652, 457, 1}, {5653, 1859, 1}, {5654, 1860, 2}};
    std::vector<BYTE> old;
};

TEST_F(BlockItemsMove, IntoTheDevmodeAndThePrintersOlderExtension)
{
    // The printer's extension predates the current format and carries a fax block.
    std::vector<BYTE> ndev = blob_test::ndev_block(20000, 8, 0x11);
    std::vector<BYTE> fax = blob_test::fax_block(1, 1);
    ndev.insert(ndev.end(), fax.begin(), fax.end());
    ASSERT_EQ(WritePrinterDataBlob(printer, ndev.data(), static_cast<DWORD>(ndev.size()), u"N_Dev", u"N_DevSize"), 1);

    std::vector<BYTE> out;
    ASSERT_EQ(migrate(old, &out), MIGRATE_CONVERTED);
    for (const auto& v : kBlockValues) {
        if (v.to < 1793)
            EXPECT_EQ(item(v.to, out), v.value) << v.to;
    }
    std::vector<BYTE> extension, fax_back;
    ASSERT_TRUE(stored_extension(&extension, &fax_back));
    for (const auto& v : kBlockValues) {
        if (v.to >= 1793)
            EXPECT_EQ(extension_item(v.to, extension), v.value) << v.to;
    }
    EXPECT_EQ(extension[4], 0x11) << "the stored payload is kept over the defaults";
    // Item 1793 holds the extension's format, so the rewritten extension counts as current
    // although an older one was stored.
    EXPECT_EQ(extension_item(1793, extension), kCurrentFormat);
    EXPECT_EQ(fax_back, fax) << "the fax block stays with the extension";
}

TEST_F(BlockItemsMove, IntoTheDefaultExtensionOfAPrinterWithoutOne)
{
    std::vector<BYTE> out;
    // This test stores nothing under "N_Dev", so the extension read back below comes from the
    // migration itself, with the two moved values set and no fax block.
    ASSERT_EQ(migrate(old, &out), MIGRATE_CONVERTED);
    std::vector<BYTE> extension, fax;
    ASSERT_TRUE(stored_extension(&extension, &fax));
    EXPECT_EQ(extension_item(1859, extension), 1);
    EXPECT_EQ(extension_item(1860, extension), 2);
    EXPECT_TRUE(fax.empty());
}

TEST_F(BlockItemsMove, WithoutFullAccessTheDefaultsAreUsedAndNothingIsWritten)
{
    // The rights are dropped only after SetUp has stored the block. The same image converts with
    // full access; here the whole result falls back to the defaults, not just the moved items.
    spooler::set_user_is_administrator(false);
    std::vector<BYTE> out;
    ASSERT_EQ(migrate(old, &out), MIGRATE_DEFAULTS);
    EXPECT_TRUE(same_as_defaults(out));
    std::vector<BYTE> extension, fax;
    EXPECT_FALSE(stored_extension(&extension, &fax));
}

TEST_F(Migration, SpoolerConversionResultsAndSizes)
{
    std::vector<BYTE> in = source(kPublicDevmodeBytes), out(kPublicDevmodeBytes, 0);
    // One byte too few gives -1, and size comes back as the 1576 bytes needed, so a caller can
    // allocate that much and call again.
    DWORD size = 1575;
    SetLastError(0);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), &size, CDM_CONVERT), -1);
    EXPECT_EQ(size, 1576u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // size now holds 1576, so this failure comes from the mode and not from the buffer.
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), &size, CDM_CONVERT351), -2);
    SetLastError(0);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), nullptr, CDM_CONVERT), -2);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A larger buffer is accepted, and size is lowered from 4000 to the 1576 bytes that count.
    size = 4000;
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), &size, CDM_CONVERT), 2);
    EXPECT_EQ(size, 1576u);
    // The same image now takes the other outcomes: version 4102 is converted and returns 1, while
    // 4200 is newer than the current version and returns 3 for the defaults.
    put16(in, 222, 4102);
    put16(in, 220, 20600);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), &size, CDM_CONVERT), 1);
    put16(in, 222, 4200);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, in.data(), 1576, out.data(), &size, CDM_CONVERT), 3);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, nullptr, 0, out.data(), &size, CDM_CONVERT), -2);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, nullptr, in.data(), 1576, out.data(), &size, CDM_CONVERT), -2);
    // Zeroing the buffer first means that a dmSize of 220 was written by the next call. Asking for
    // the driver default accepts a null input, which CDM_CONVERT refuses.
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(dm_ConvertDevMode(kFirstPrinter, context, nullptr, 0, out.data(), &size, CDM_DRIVER_DEFAULT), 3);
    EXPECT_EQ(get16(out, 68), 220);
    EXPECT_EQ(dm_ConvertDevMode(u"No such printer", context, nullptr, 0, out.data(), &size, CDM_DRIVER_DEFAULT), -2);
    EXPECT_EQ(get16(out, 68), 220) << "the default image is still handed out";
}

// Covers settings blocks, whose header has the size at byte 0, the format at 2, the version at 4
// and the model id at 1188. The migration gets a context but no printer name, so the reference
// defaults are built under a placeholder name.
class BlockMigration : public Migration {
protected:
    int migrate_block(const std::vector<BYTE>& image, std::vector<BYTE>* out)
    {
        out->assign(kSettingsBlockSize, 0xEE);
        return dm_MigrateSettingsBlock(image.data(), static_cast<DWORD>(image.size()), out->data(), context);
    }
    std::vector<BYTE> defaults_block()
    {
        std::vector<BYTE> dm(kDevmodeBufferSize, 0), b(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, dm.data(), b.data(), u"DummyName");
        return b;
    }
};

TEST_F(BlockMigration, CurrentBlocksAreCopiedAndForeignOnesGiveTheDefaults)
{
    // The id is stored as a WORD below, where a negative result would turn into a large positive
    // one.
    ASSERT_GE(dm_CurrentModelId(context), 0);
    std::vector<BYTE> image = defaults_block();
    // XOR with a nonzero value is sure to change the byte, so output equal to the image cannot be
    // the plain defaults.
    image[100] ^= 0x5A;
    std::vector<BYTE> out;
    ASSERT_EQ(migrate_block(image, &out), MIGRATE_COPIED);
    EXPECT_EQ(out, image);
    std::vector<BYTE> other_model = image;
    put16(other_model, 1188, static_cast<WORD>(dm_CurrentModelId(context) + 1));
    ASSERT_EQ(migrate_block(other_model, &out), MIGRATE_DEFAULTS);
    EXPECT_EQ(out, defaults_block());
    std::vector<BYTE> newer = image;
    put16(newer, 4, 4104);
    EXPECT_EQ(migrate_block(newer, &out), MIGRATE_DEFAULTS);
    std::vector<BYTE> short_copy(image.begin(), image.begin() + 5000);
    EXPECT_EQ(migrate_block(short_copy, &out), MIGRATE_DEFAULTS) << "a current block cut short";
    EXPECT_EQ(dm_MigrateSettingsBlock(nullptr, 0, out.data(), context), MIGRATE_FAILED);
}

TEST_F(BlockMigration, OldBlocksBringTheirCustomPapers)
{
    const WORD id = static_cast<WORD>(dm_CurrentModelId(context));
    // Format 16390 and later: ten 34-byte records from byte 1608.
    std::vector<BYTE> late(kSettingsBlockSize, 0);
    put16(late, 0, 2000);
    put16(late, 2, 16390);
    put16(late, 4, 4000);
    put16(late, 1188, id);
    for (int n = 0; n < 10; ++n) {
        // A record holds width, length and 30 bytes of name. Record 9 starts at 1608 + 306 = 1914
        // and ends at 1948, inside the 2000 bytes the header claims.
        std::size_t r = 1608 + 34 * n;
        put16(late, r, static_cast<WORD>(1000 + n));
        put16(late, r + 2, static_cast<WORD>(2000 + n));
        late[r + 4] = static_cast<BYTE>('A' + n);
    }
    std::vector<BYTE> out;
    ASSERT_EQ(migrate_block(late, &out), MIGRATE_CONVERTED);
    LONG width = 0;
    // Item ids run in step with the records, so 5889 + 9 is the width of the tenth paper, 1000 +
    // 9.
    ASSERT_TRUE(dm_ReadNumber(5889 + 9, nullptr, out.data(), &width));
    EXPECT_EQ(width, 1009);
    EXPECT_EQ(get16(out, 4), kCurrentVersion);
    EXPECT_EQ(get16(out, 2), kCurrentFormat);

    // Format 16389 and earlier: five slots from the layout at bytes 896 to 1065.
    std::vector<BYTE> early(2000, 0);
    put16(early, 0, 2000);
    put16(early, 2, 16389);
    put16(early, 4, 4000);
    put16(early, 1188, id);
    for (int n = 0; n < 5; ++n) {
        // Widths, lengths and names are separate arrays here: slot 4 has its width at 904, its
        // length at 914 and its name at 1036. The zero fill supplies the upper byte and the
        // terminator of each one-letter name.
        put16(early, 896 + 2 * n, static_cast<WORD>(300 + n));
        put16(early, 906 + 2 * n, static_cast<WORD>(400 + n));
        early[916 + 30 * n] = static_cast<BYTE>('a' + n);
    }
    ASSERT_EQ(migrate_block(early, &out), MIGRATE_CONVERTED);
    LONG length = 0;
    ASSERT_TRUE(dm_ReadNumber(5909 + 4, nullptr, out.data(), &length));
    EXPECT_EQ(length, 404);
    WORD type = 0;
    LONG bytes = 0;
    ULONG_PTR text = 0;
    ASSERT_EQ(dm_GetValue(5929 + 4, nullptr, out.data(), &type, &bytes, &text), ITEM_DONE);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(text)), u"e");
    // The oldest format has no model id of its own and takes the device setting 4103 from
    // the model data's device mask.
    std::vector<BYTE> oldest(1200, 0);
    put16(oldest, 0, 1200);
    put16(oldest, 2, 256);
    put16(oldest, 4, 1);
    // This id does not match the context's model and the block is still converted, whereas the
    // same mismatch in a current block gives the defaults.
    put16(oldest, 1188, static_cast<WORD>(id + 1));
    ASSERT_EQ(migrate_block(oldest, &out), MIGRATE_CONVERTED);
    LONG device = -1;
    ASSERT_TRUE(dm_ReadNumber(4103, nullptr, out.data(), &device));
    // The setting must be 1 when the mask test returns 0; for another result its value is left
    // open.
    if (ddd_TestDeviceMask(&context->primary, &context->base, 4103) == 0)
        EXPECT_EQ(device, 1);
    std::vector<BYTE> cut(early.begin(), early.begin() + 1500);
    EXPECT_EQ(migrate_block(cut, &out), MIGRATE_DEFAULTS) << "its size says 2000 bytes";
}

TEST_F(BlockMigration, FixupWithoutAValueForTheFamilyGivesTheDefaults)
{
    // The mask drops the low four bits, so ids 0x20 to 0x2F all count as family 0x20. The last two
    // checks hold only for families outside this list.
    const LONG family = dm_CurrentModelId(context) & 0xFFF0;
    if (family == 0x20 || family == 0x30 || family == 0x40 || family == 0xA0 || family == 0x110 || family == 0x190)
        GTEST_SKIP() << "the model's family has a value";
    std::vector<BYTE> image = defaults_block();
    put16(image, 2, 20490);
    put16(image, 4, 4102);
    // Item 4101 decides whether a family value is needed. Clear, the block converts without one;
    // set, the missing value makes the whole block fall back to the defaults.
    ASSERT_TRUE(dm_WriteNumber(4101, nullptr, image.data(), 0));
    std::vector<BYTE> out;
    EXPECT_EQ(migrate_block(image, &out), MIGRATE_CONVERTED) << "bit 4101 clear";
    ASSERT_TRUE(dm_WriteNumber(4101, nullptr, image.data(), 1));
    EXPECT_EQ(migrate_block(image, &out), MIGRATE_DEFAULTS);
    EXPECT_EQ(out, defaults_block());
}

}  // namespace
}  // namespace user_store_test
