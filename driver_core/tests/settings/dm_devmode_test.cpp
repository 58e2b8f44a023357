// The DEVMODE engine: the driver's own DEVMODE, merging outside DEVMODEs, rules and the effective getter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/win32/devmode.h"
#include "platform/win32/wide_string.h"

using dm_test::OnModel;

namespace {

// The pointer aims into the vector's own storage, so it is good only until the vector is resized
// or reallocated. The tests therefore call this afresh for each access instead of keeping the
// result.
DEVMODEW* header(std::vector<BYTE>& buffer)
{
    return reinterpret_cast<DEVMODEW*>(buffer.data());
}

// Each test starts from a freshly built default DEVMODE. Tests change items by number with set and
// read them with get; passing a buffer to set edits that image instead of the fixture's devmode.
class Engine : public OnModel {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the default DEVMODE is built on top of it, so a
        // derived fixture must keep this order.
        OnModel::SetUp();
        build_default();
    }
    // A caller's DEVMODE in a heap block of exactly dmSize + dmDriverExtra bytes: its public
    // part (at most dmSize bytes) from the image, and from byte 220 on, where every private
    // item has its place whatever dmSize says, as much of the image as the block holds.
    std::unique_ptr<BYTE[]> outside(WORD size, WORD extra, std::vector<BYTE>* image = nullptr)
    {
        std::vector<BYTE>& from = image ? *image : devmode;
        const size_t bytes = size_t{size} + extra;
        std::unique_ptr<BYTE[]> block(new BYTE[bytes]);
        std::memset(block.get(), 0, bytes);
        // The public copy stops at byte 220 even for a larger dmSize. With size 1576 it takes 220
        // bytes and the next copy brings the rest; with size 212 it takes 212, and bytes 212 to
        // 219 stay zero.
        std::memcpy(block.get(), from.data(), size < 220 ? size : 220);
        // Without this test a block of 156 bytes would make the unsigned count below wrap round to
        // a huge number. The smaller of block and image length bounds the copy, so a block longer
        // than the image ends in zeros.
        if (bytes > 220)
            std::memcpy(block.get() + 220, from.data() + 220, std::min(bytes, from.size()) - 220);
        auto* dm = reinterpret_cast<DEVMODEW*>(block.get());
        // The two sizes are written last because the copied header brings the image's own values.
        // They lie at bytes 68 and 70, so a block must have at least 72 bytes.
        dm->dmSize = size;
        dm->dmDriverExtra = extra;
        return block;
    }
};

TEST(DevmodeBuffer, SizeKinds)
{
    // Kind 1 is the short form of 1576 bytes, which equals the 220 byte header plus 1356 private
    // bytes used in the tests below. Kinds 0 and 2 share the long form.
    EXPECT_EQ(dm_DevmodeSize(1), 1576u);
    EXPECT_EQ(dm_DevmodeSize(0), 5552u);
    EXPECT_EQ(dm_DevmodeSize(2), 5552u);
    void* small = dm_AllocDevmode(1);
    ASSERT_NE(small, nullptr);
    std::vector<BYTE> zeros(1576, 0);
    EXPECT_EQ(std::memcmp(small, zeros.data(), 1576), 0);
    // Both buffers have the long size, so a copy of kind 1 must stop inside them: byte 1575 is the
    // last one taken and byte 1576 keeps its zero.
    std::vector<BYTE> src(5552, 0x5A), dst(5552, 0);
    dm_CopyDevmode(dst.data(), src.data(), 1);
    EXPECT_EQ(dst[1575], 0x5A);
    EXPECT_EQ(dst[1576], 0);
    dm_ZeroDevmode(src.data(), 0);
    EXPECT_EQ(src[5551], 0);
    // The block from dm_AllocDevmode belongs to the caller and goes back through the C heap, not
    // through delete.
    std::free(small);
}

// Starts from an accepted DEVMODE and spoils one header item per case, so a refusal can be traced
// to that item. Three size pairs are accepted: 220 with 1356, 212 with 5356 and 1576 with 5356.
TEST_F(Engine, DriverDevmodeNeedsEveryHeaderItem)
{
    EXPECT_TRUE(IsDriverDevmode(context, devmode.data(), settings.data()));
    EXPECT_FALSE(IsDriverDevmode(context, nullptr, settings.data()));
    struct Case {
        const char* what;
        WORD size, extra, spec, version;
        const char16_t* model;
        bool own;
    };
    const char16_t* ours = reinterpret_cast<const char16_t*>(devmode.data() + 224);
    std::u16string model(ours);
    const Case cases[] = {
        {"spec 0x0400", 220, 1356, 0x0400, 4103, nullptr, false},
        {"size 216", 216, 1356, 0x0401, 4103, nullptr, false},
        {"extra 1400", 220, 1400, 0x0401, 4103, nullptr, false},
        {"version 4102", 220, 1356, 0x0401, 4102, nullptr, false},
        {"other model", 220, 1356, 0x0401, 4103, u"Other Model", false},
        {"size 212", 212, 5356, 0x0401, 4103, nullptr, true},
        {"size 1576", 1576, 5356, 0x0401, 4103, nullptr, true},
        {"plain", 220, 1356, 0x0401, 4103, nullptr, true},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> image = devmode;
        header(image)->dmSpecVersion = c.spec;
        WORD version = c.version;
        // The driver's version is a 16-bit number at byte 222, inside the private part. It is
        // apart from dmSpecVersion, which lies in the public header.
        std::memcpy(image.data() + 222, &version, 2);
        if (c.model) {
            // All 64 bytes of the name field are cleared first, so nothing of a longer old name is
            // left behind the new one and the new one ends in a zero.
            std::memset(image.data() + 224, 0, 64);
            std::memcpy(image.data() + 224, c.model, 2 * std::char_traits<char16_t>::length(c.model));
        }
        auto block = outside(c.size, c.extra, &image);
        EXPECT_EQ(IsDriverDevmode(context, block.get(), settings.data()), c.own) << c.what;
    }
    // The check for a queued job needs no model: another model's name passes it.
    std::vector<BYTE> image = devmode;
    // Twelve bytes are five characters and the terminator, two bytes each, so the name reads as
    // "Other" whatever followed it before.
    std::memcpy(image.data() + 224, u"Other", 12);
    auto block = outside(220, 1356, &image);
    EXPECT_TRUE(dm_CheckForQueryPrint(block.get()));
    header(image)->dmSpecVersion = 0x0400;
    // The first block is a copy and does not see the change to the image, so a second one is built
    // to carry the old spec version.
    auto old = outside(220, 1356, &image);
    EXPECT_FALSE(dm_CheckForQueryPrint(old.get()));
    EXPECT_FALSE(dm_CheckForQueryPrint(nullptr));
}

TEST_F(Engine, ShortOutsideDevmodeIsReadOnlyWithinItsBytes)
{
    // A public-only DEVMODE of 156 bytes with no private part: under ASan any read past the
    // block shows up; the merge reads nothing but the enforced overrides apply.
    auto block = outside(156, 0);
    std::vector<BYTE> before = devmode;
    // The block is not recognised as the driver's own, yet both merges below return 1: a foreign
    // DEVMODE is a normal input and not an error.
    EXPECT_FALSE(IsDriverDevmode(context, block.get(), settings.data()));
    EXPECT_EQ(MergeDevmode(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1);
    // Just the 220 public bytes are compared, since the overrides may still change items behind
    // them. The traced variant is held to the same result.
    EXPECT_EQ(std::memcmp(before.data(), devmode.data(), 220), 0);
    EXPECT_EQ(MergeDevmodeTraced(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1);
    EXPECT_EQ(std::memcmp(before.data(), devmode.data(), 220), 0);
}

TEST_F(Engine, NullAndTooShortInputsMergeNothing)
{
    std::vector<BYTE> before = devmode;
    // A null source counts as nothing to merge: the call returns 1 and the output stays the same
    // to the last byte. A null output or null settings gives 0 instead.
    EXPECT_EQ(MergeDevmode(context, devmode.data(), nullptr, settings.data(), nullptr, 2), 1);
    EXPECT_EQ(before, devmode);
    EXPECT_EQ(MergeDevmode(context, nullptr, devmode.data(), settings.data(), nullptr, 2), 0);
    EXPECT_EQ(MergeDevmode(context, devmode.data(), devmode.data(), nullptr, nullptr, 2), 0);

    std::vector<BYTE> image = devmode;
    header(image)->dmOrientation = 2;
    header(image)->dmFields |= DM_ORIENTATION;
    // dmOrientation lies at byte 76, well inside these 180 bytes, and its flag is set. It is still
    // not taken, so the declared header size decides and not whether the field's bytes are
    // present.
    auto block = outside(180, 0, &image);
    EXPECT_EQ(MergeDevmode(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1);
    EXPECT_EQ(header(devmode)->dmOrientation, header(before)->dmOrientation);
}

// Shows that one byte of dmSize decides whether the media type is merged: 211 is too short and 212
// is enough. Item 24 is put back before each pass so that neither size sees the other's result.
TEST_F(Engine, MediaTypeNeedsTheLongerHeader)
{
    LONG original = get(24);
    for (WORD size : {211, 212}) {
        set(24, original);
        std::vector<BYTE> image = devmode;
        header(image)->dmMediaType = original + 7;
        header(image)->dmFields |= DM_MEDIATYPE;
        // dmMediaType lies at 196, inside both headers.
        auto block = outside(size, 0, &image);
        ASSERT_EQ(MergeDevmode(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1) << size;
        DWORD supported = 0;
        ASSERT_TRUE(GetSupportedDmFields(context, &supported, 1));
        // The model has its say too. At size 212 the new value is expected only if the model
        // reports DM_MEDIATYPE as supported; otherwise, and at size 211, the original stays.
        LONG expected = (size == 212 && (supported & DM_MEDIATYPE)) ? original + 7 : original;
        EXPECT_EQ(get(24), expected) << size;
    }
}

TEST_F(Engine, RejectedCopyCountKeepsTheOutput)
{
    set(12, 2);
    // The copies flag is cleared in the output beforehand, so the checks below can tell whether
    // the merge itself set it.
    LONG fields = get(6) & ~static_cast<LONG>(DM_COPIES);
    set(6, fields);
    std::vector<BYTE> image = devmode;
    // One more than the model's limit is the smallest count that must be refused. The refusal
    // drops the value and its flag together, while the merge as a whole still returns 1.
    header(image)->dmCopies = static_cast<short>(ddd_GetCopyLimit(context) + 1);
    header(image)->dmFields |= DM_COPIES;
    auto block = outside(220, 1356, &image);
    ASSERT_EQ(MergeDevmode(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1);
    EXPECT_EQ(get(12), 2);
    EXPECT_EQ(get(6) & DM_COPIES, 0);

    // The same image with 3 copies is the counterpart: the value arrives and the merge sets the
    // flag that was clear until now.
    header(image)->dmCopies = 3;
    auto good = outside(220, 1356, &image);
    ASSERT_EQ(MergeDevmode(context, devmode.data(), good.get(), settings.data(), nullptr, 2), 1);
    EXPECT_EQ(get(12), 3);
    EXPECT_NE(get(6) & DM_COPIES, 0);
}

TEST_F(Engine, PrivatePartComesOnlyFromOurOwnDevmode)
{
    // Item 296 with the value 77 serves as the marker of the private part. Both images carry it
    // and differ just in the model name, so the name alone decides whether it gets through.
    std::vector<BYTE> image = devmode;
    set(296, 77, image.data());
    std::vector<BYTE> foreign = image;
    std::memcpy(foreign.data() + 224, u"Other", 12);
    auto theirs = outside(220, 1356, &foreign);
    const std::vector<BYTE> before = devmode;
    ASSERT_EQ(MergeDevmode(context, devmode.data(), theirs.get(), settings.data(), nullptr, 2), 1);
    EXPECT_NE(get(296), 77);
    // Our own DEVMODE under each header it may carry: the private part is read from byte 220.
    const struct {
        WORD size, extra;
    } shapes[] = {{220, 1356}, {212, 5356}, {1576, 5356}};
    for (const auto& shape : shapes) {
        // The output is put back each time, as a 77 left by the previous shape would let the next
        // one pass without any merge.
        devmode = before;
        auto ours = outside(shape.size, shape.extra, &image);
        ASSERT_EQ(MergeDevmode(context, devmode.data(), ours.get(), settings.data(), nullptr, 2), 1) << shape.size;
        EXPECT_EQ(get(296), 77) << shape.size;
    }
}

// Item 1324 is cleared in the incoming image. A scale of 55 with DM_SCALE set must then leave the
// output's dmScale as it was, so the flag alone is not enough.
TEST_F(Engine, ScaleIsNotTakenWhileItsItemIsClear)
{
    std::vector<BYTE> image = devmode;
    set(1324, 0, image.data());
    header(image)->dmScale = 55;
    header(image)->dmFields |= DM_SCALE;
    auto block = outside(220, 1356, &image);
    short before = header(devmode)->dmScale;
    ASSERT_EQ(MergeDevmode(context, devmode.data(), block.get(), settings.data(), nullptr, 2), 1);
    EXPECT_EQ(header(devmode)->dmScale, before);
}

TEST_F(Engine, MergeLeavesColourAndIcmConsistent)
{
    // dmColor becomes 1, monochrome, only in the row where 270 and 345 are both 1; the other rows
    // give 2, colour. For dmICMMethod, 293 at 3 gives 2, and 1 or 2 give 1.
    struct Case {
        LONG mode270, mono345, icm293;
        short color;
        DWORD icm;
    } cases[] = {{1, 1, 3, 1, 2}, {1, 0, 1, 2, 1}, {2, 1, 2, 2, 1}, {0, 0, 3, 2, 2}};
    for (const Case& c : cases) {
        set(270, c.mode270);
        set(345, c.mono345);
        set(293, c.icm293);
        set(5202, 0);
        // Output and source are the same buffer here, so the merge must bear being given its own
        // target. The public fields are brought into line with the items just set.
        ASSERT_EQ(MergeDevmode(context, devmode.data(), devmode.data(), settings.data(), nullptr, 2), 1);
        EXPECT_EQ(header(devmode)->dmColor, c.color) << c.mode270 << c.mono345;
        EXPECT_EQ(header(devmode)->dmICMMethod, c.icm) << c.icm293;
        EXPECT_NE(header(devmode)->dmFields & DM_COLOR, 0u);
        EXPECT_NE(header(devmode)->dmFields & DM_ICMMETHOD, 0u);
    }
}

TEST_F(Engine, PairRuleFollowsTheDefaultSource)
{
    // The rule works only while 457 is 1: then 265 takes the value of 13, so 3 becomes 7. A source
    // of 15 is exempt, and under rules 0 and 2 the 3 stays.
    struct Case {
        LONG rule, source, before, after;
    } cases[] = {{1, 7, 3, 7}, {1, 15, 3, 3}, {0, 7, 3, 3}, {2, 7, 3, 3}};
    for (const Case& c : cases) {
        set(457, c.rule);
        set(13, c.source);
        set(265, c.before);
        // The arguments are the exempt value, the item to read and the item to write, in that
        // order.
        ASSERT_TRUE(ApplyPairRule(devmode.data(), settings.data(), 15, 13, 265));
        EXPECT_EQ(get(265), c.after) << c.rule << " " << c.source;
    }
    set(457, 1);
    set(265, 0x102);
    set(13, 4);
    // This goes the other way, from 265 to 13. With 0x102 in 265 the 4 in 13 stays, while a 7 in
    // 265 is carried over.
    ASSERT_TRUE(FixDefaultSourceRule(devmode.data(), settings.data()));
    EXPECT_EQ(get(13), 4);
    set(265, 7);
    ASSERT_TRUE(FixDefaultSourceRule(devmode.data(), settings.data()));
    EXPECT_EQ(get(13), 7);
}

// The last argument names the item that was changed and so the direction of the sync. From 17 to
// 292, 1 gives 1 and 3 gives 2; from 292 to 17, 1 gives 1.
TEST_F(Engine, TrueTypeOptionPair)
{
    set(17, 1);
    ASSERT_TRUE(SyncTTOptionPair(devmode.data(), settings.data(), 17));
    EXPECT_EQ(get(292), 1);
    set(17, 3);
    ASSERT_TRUE(SyncTTOptionPair(devmode.data(), settings.data(), 17));
    EXPECT_EQ(get(292), 2);
    set(292, 0);
    // A 0 in 292 cuts the link both ways: the 3 in 17 does not overwrite it, and syncing from 292
    // leaves that 3 alone.
    ASSERT_TRUE(SyncTTOptionPair(devmode.data(), settings.data(), 17));
    EXPECT_EQ(get(292), 0);
    ASSERT_TRUE(SyncTTOptionPair(devmode.data(), settings.data(), 292));
    EXPECT_EQ(get(17), 3);
    set(292, 1);
    ASSERT_TRUE(SyncTTOptionPair(devmode.data(), settings.data(), 292));
    EXPECT_EQ(get(17), 1);
}

TEST_F(Engine, GroupMask273)
{
    // The whole group is zeroed first so that no default value adds to the mask.
    for (WORD id = 274; id <= 285; ++id)
        set(id, 0);
    set(1314, 1);
    set(276, 5);
    set(285, 1);
    ASSERT_TRUE(UpdateAdjustRangeMask(devmode.data(), settings.data()));
    // 6 is binary 110, so bits 1 and 2 are set and bit 0 is clear.
    EXPECT_EQ(get(273), 6);
    set(1314, 0);
    ASSERT_TRUE(UpdateAdjustRangeMask(devmode.data(), settings.data()));
    // Items 276 and 285 still hold 5 and 1, yet the mask drops to 0 once 1314 is clear. Below, 278
    // raises it to 7 although 1314 is still 0.
    EXPECT_EQ(get(273), 0);
    set(278, 1);
    ASSERT_TRUE(UpdateAdjustRangeMask(devmode.data(), settings.data()));
    EXPECT_EQ(get(273), 7);
}

TEST_F(Engine, ResolutionLimitOfLongPapers)
{
    // The sizes are in tenths of a millimetre. At 30000 a quality of 600 falls to 200 and at 20000
    // to 300, while 11000 brings 1200 down to 600 but leaves 646 alone. The two rows with result 0
    // change nothing.
    struct Case {
        LONG edge, quality;
        int result;
        LONG after;
    } cases[] = {{30000, 600, 1, 200}, {11000, 1200, 1, 600}, {35560, 600, 0, 600}, {2970, 600, 1, 600},
                 {11000, 646, 1, 646}, {20000, 600, 1, 300}, {0, 600, 0, 600}};
    // Item 9 carries the long edge and item 10 a shorter side of 2100; the row with edge 0 has
    // both at zero. Items 20 and 21 start equal and must end equal.
    for (const Case& c : cases) {
        set(9, c.edge);
        set(10, 2100 < c.edge ? 2100 : 0);
        set(20, c.quality);
        set(21, c.quality);
        EXPECT_EQ(LimitResolution(devmode.data()), c.result) << c.edge;
        EXPECT_EQ(get(20), c.after) << c.edge;
        EXPECT_EQ(get(21), c.after) << c.edge;
    }
}

TEST(CustomPaper, CodesAndSlots)
{
    // The twenty slots lie in two runs of codes: slots 0 to 4 are 262 to 266, and slots 5 to 19
    // are 287 to 301. Slot 5 is thus 282 + 5 = 287, and a slot outside 0 to 19 gives -1.
    const int codes[][2] = {{0, 262}, {4, 266}, {5, 287}, {19, 301}, {20, -1}, {-1, -1}};
    for (const auto& c : codes)
        EXPECT_EQ(dm_CustomPaperCode(c[0]), c[1]) << c[0];
    // The way back must refuse the gap between the runs, so both its ends, 267 and 286, are tried
    // as well as the codes just outside.
    const int slots[][2] = {{262, 0}, {266, 4}, {267, -1}, {286, -1}, {287, 5}, {301, 19}, {302, -1}, {256, -1}};
    for (const auto& s : slots)
        EXPECT_EQ(dm_CustomPaperSlot(s[0]), s[1]) << s[0];
    // Code 256 is a user paper but has no slot, so the two tests differ on it.
    EXPECT_TRUE(dm_IsUserPaper(256));
    EXPECT_TRUE(dm_IsUserPaper(290));
    EXPECT_FALSE(dm_IsCustomPaper(256));
    // The range 5889 to 5928 holds 40 IDs, two for each of the twenty slots.
    EXPECT_TRUE(dm_IsCustomPaperFuncID(5889));
    EXPECT_TRUE(dm_IsCustomPaperFuncID(5928));
    EXPECT_FALSE(dm_IsCustomPaperFuncID(5929));
}

TEST_F(Engine, FreeSizeMovesBothWays)
{
    set(1863, 1000);
    set(1864, 2000);
    // Direction 0 copies the free size 1863 by 1864 into items 10 and 9, so the width goes to 10
    // and the length to 9. Direction 1 copies back, and any other number tried here, such as 2, is
    // refused.
    ASSERT_TRUE(dm_SetCustomSize(0, devmode.data(), settings.data()));
    EXPECT_EQ(get(10), 1000);
    EXPECT_EQ(get(9), 2000);
    set(10, 1500);
    ASSERT_TRUE(dm_SetCustomSize(1, devmode.data(), settings.data()));
    EXPECT_EQ(get(1863), 1500);
    EXPECT_FALSE(dm_SetCustomSize(2, devmode.data(), settings.data()));
}

// An item can hold a value that has no effect under the other settings; the getter then gives 0
// while the stored value stays. So 274 counts only with 293 at 2 or 4, 454 needs 270 to be
// nonzero, and 346 counts at 600 but not at 1200 in item 20.
TEST_F(Engine, EffectiveValuesOfSettingsThatDoNotApply)
{
    set(274, 9);
    for (LONG mode : {1, 2, 3, 4}) {
        set(293, mode);
        EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 274, 2), (mode == 2 || mode == 4) ? 9u : 0u)
            << mode;
    }
    set(454, 1);
    set(270, 0);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 454, 8), 0u);
    set(270, 1);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 454, 8), 1u);

    set(346, 1);
    set(20, 600);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 346, 8), 1u);
    set(20, 1200);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 346, 8), 0u);

    set(336, 1);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 8205, 5), 0x1010802u);
    // An unknown ID gives all ones, the failure mark of the number form.
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 20000, 5), 0xFFFFFFFFu);

    // A signed 16-bit -1 comes back zero-extended, apart from the failure mark.
    set(293, 2);
    set(274, -1);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 274, 2), 65535u);
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    // The item form reports failure through its return code instead: 3 for an unknown ID, and the
    // same 3 for a missing output pointer.
    EXPECT_EQ(dm_GetEffectiveItem(20000, devmode.data(), settings.data(), &type, &size, &value), 3);
    EXPECT_EQ(dm_GetEffectiveItem(274, devmode.data(), settings.data(), nullptr, &size, &value), 3);
}

TEST_F(Engine, EffectiveU32AllOnesIsTellableFromFailureThroughTheItem)
{
    // 273 is a 32-bit item: all ones is a legal value that the number form cannot tell from failure.
    set(293, 2);
    set(273, -1);
    EXPECT_EQ(dm_GetEffectiveValue(devmode.data(), settings.data(), 273, 5), 0xFFFFFFFFu);
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    // Return code 0 marks success, so all ones in value is data here. The value is zero-extended,
    // so the upper half of a 64-bit ULONG_PTR stays clear.
    EXPECT_EQ(dm_GetEffectiveItem(273, devmode.data(), settings.data(), &type, &size, &value), 0);
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST_F(Engine, SetterByTypeWritesEveryWidth)
{
    // Each row gives the type the item is written with; get then reads the value back by ID alone,
    // so a write of the wrong width or place would show.
    struct Case {
        WORD id, type;
        ULONG_PTR value;
    } cases[] = {{4097, 1, 1}, {12, 2, 4}, {296, 3, 9}, {273, 5, 6}, {270, 3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dm_SetValueByType(devmode.data(), settings.data(), c.id, c.type, c.value), ITEM_DONE) << c.id;
        EXPECT_EQ(get(c.id), static_cast<LONG>(c.value)) << c.id;
    }
    const char16_t* text = u"Quarterly report";
    // For type 6, text, the number argument carries a pointer to a zero-terminated UTF-16 string,
    // and reading it back gives a pointer as well.
    EXPECT_EQ(dm_SetValueByType(devmode.data(), settings.data(), 297, 6, reinterpret_cast<ULONG_PTR>(text)),
              ITEM_DONE);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(dm_GetValueOfType(devmode.data(), settings.data(), 297, 6))),
              text);
}

TEST_F(Engine, ComparisonSkipsItemsAndGroups)
{
    // A result of 1 means equal. The differences in 17, 266, 1824, 300 and 1287 pile up without
    // changing it, so these items are left out of the comparison.
    std::vector<BYTE> other = devmode;
    EXPECT_EQ(dm_CompareGroups(devmode.data(), other.data(), settings.data()), 1);
    set(17, 4, other.data());
    set(266, 3, other.data());
    set(1824, 3, other.data());
    EXPECT_EQ(dm_CompareGroups(devmode.data(), other.data(), settings.data()), 1);
    set(300, 1, other.data());
    set(1287, 1, other.data());
    EXPECT_EQ(dm_CompareGroups(devmode.data(), other.data(), settings.data()), 1);
    EXPECT_EQ(dm_SetValueByType(other.data(), settings.data(), 297, 6, reinterpret_cast<ULONG_PTR>(u"x")), ITEM_DONE);
    // The text item 297 does count, and one different string is enough to make the result 0.
    EXPECT_EQ(dm_CompareGroups(devmode.data(), other.data(), settings.data()), 0);
    // Starting again from an equal copy leaves item 12 as the sole difference, so the 0 below can
    // come from nothing else.
    other = devmode;
    set(12, get(12) + 1, other.data());
    EXPECT_EQ(dm_CompareGroups(devmode.data(), other.data(), settings.data()), 0);
}

TEST(SettingItemWalk, RowsAndAreas)
{
    // 9 is none of the expected areas, so the first row can pass only if the call really writes
    // its output.
    WORD area = 9;
    const WORD areas[12] = {0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 0};
    for (int row = 0; row < 12; ++row) {
        ASSERT_TRUE(SettingItemTable_GetArea(row, &area));
        EXPECT_EQ(area, areas[row]) << row;
    }
    EXPECT_FALSE(SettingItemTable_GetArea(12, &area));
    EXPECT_EQ(SettingItemTable_GetFuncID(0, 0), 257);
    EXPECT_EQ(SettingItemTable_GetFuncID(11, 0), 1);
    EXPECT_EQ(SettingItemTable_GetFuncID(11, 24), 25);
    // Row 11 ends after index 24, and a 0 marks the end, so a walk can stop at the first 0. A row
    // past the table gives 0 too.
    EXPECT_EQ(SettingItemTable_GetFuncID(11, 25), 0);
    EXPECT_EQ(SettingItemTable_GetFuncID(12, 0), 0);
}

}  // namespace
