// GDIINFO and DEVINFO from a PDEV's frame A and settings: halftone patterns by resolution,
// colour and monochrome, the trailer's margins, a paper without margins, and the palette.
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_locale.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/win32/devmode.h"
#include "render/base/module_helpers.h"
#include "render/frontend/device_caps.h"
#include "render/frontend/paper_frames.h"
#include "render/setting_ids.h"
#include "render/tests/render_core_fixture.h"

namespace {

using render_test::OnOurPrinter;

// Each test starts from A4 portrait, changes settings through set, then calls build to get a fresh
// GDIINFO. The tests share only the PDEV that the base fixture prepares, so the order of set calls
// before build matters.
class Caps : public OnOurPrinter {
protected:
    void SetUp() override
    {
        OnOurPrinter::SetUp();
        rt_InstallLocaleServices();
        rt_SetPaperRegion(2);
        set(FUNC_DM_FIELDS, DM_PAPERSIZE | DM_ORIENTATION);
        set(FUNC_DM_PAPER_SIZE, 9);
    }
    void TearDown() override
    {
        // The palette that caps_BuildDevInfo leaves in the PDEV is a GDI object, so it is deleted
        // here while the PDEV is still at hand.
        if (pdev_->palette)
            EngDeletePalette(pdev_->palette);
        rt_ResetLocaleCache();
        OnOurPrinter::TearDown();
    }
    GDIINFO build(LONG dpi = 600)
    {
        // A test may call build several times with other settings. The paper records that both
        // frames hold from the earlier call are released first, so that resolving starts again
        // from the current settings.
        for (PaperFrame* f : {&pdev_->frame_a, &pdev_->frame_b})
            if (f->paper)
                ddd_FreeRecordByKind(&f->paper, 10);
        EXPECT_EQ(pf_ResolveFrames(pdev_), 1);
        pdev_->resolution = dpi;
        GDIINFO info{};
        // The resolution is a field of the image; the combined item carries both of its halves.
        set(FUNC_DM_RESOLUTION, (dpi << 16) | dpi);
        EXPECT_EQ(caps_BuildGdiInfo(pdev_, &pdev_->trailer, sizeof info, reinterpret_cast<ULONG*>(&info)), 1);
        return info;
    }
};

TEST_F(Caps, HalftonePatternsShrinkWithTheResolution)
{
    // The pairs 400 and 399, and 180 and 179, sit on either side of a step, which pins each limit
    // as inclusive: 400 still gives 7, 399 already gives 5.
    const struct {
        LONG dpi;
        ULONG pattern;
    } cases[] = {{2400, 15}, {1800, 13}, {1200, 11}, {900, 9}, {600, 7}, {400, 7}, {399, 5}, {180, 5}, {179, 3}};
    for (const auto& c : cases) {
        const GDIINFO info = build(c.dpi);
        EXPECT_EQ(info.ulHTPatternSize, c.pattern) << c.dpi;
        // The diagonal resolution uses whole numbers, so the fraction is dropped: 600 gives 848,
        // and 399 gives 564.
        EXPECT_EQ(info.ulAspectXY, static_cast<ULONG>(c.dpi * 1414 / 1000)) << c.dpi;
        EXPECT_EQ(info.denStyleStep, c.dpi / 25) << c.dpi;
    }
}

TEST_F(Caps, A4AtSixHundredDotsInBothOrientations)
{
    GDIINFO info = build();
    // A4 is 2100 by 2970 tenths of a millimetre: 2100 * 600 / 254 is 4960 dots across. Taking 99
    // dots off each side leaves 4762, and 7015 leaves 6817 in the same way.
    EXPECT_EQ(info.ulHorzRes, 4762u);
    EXPECT_EQ(info.ulVertRes, 6817u);
    EXPECT_EQ(info.ulHorzSize, 201u);
    EXPECT_EQ(info.szlPhysSize.cx, 4960);
    EXPECT_EQ(info.szlPhysSize.cy, 7015);
    EXPECT_EQ(info.ptlPhysOffset.x, 99);
    EXPECT_EQ(info.ptlPhysOffset.y, 99);
    set(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    info = build();
    EXPECT_EQ(info.ulHorzRes, 6817u);
    EXPECT_EQ(info.ulVertRes, 4762u);
    EXPECT_EQ(info.szlPhysSize.cx, 7015);
    EXPECT_EQ(info.ptlPhysOffset.x, 99);
}

TEST_F(Caps, ScaleAndColourShapeTheFields)
{
    set(FUNC_DM_SCALE, 50);
    set(FUNC_DM_COLOR, DMCOLOR_COLOR);
    set(FUNC_FULL_COLOR, 0);
    set(FUNC_COLOR_MODE, 2);
    GDIINFO info = build();
    // At full scale the width is about 201.6 mm and is reported as 201. Halving the scale gives
    // 403 and not 402, so the division by the scale comes before the fraction is dropped.
    EXPECT_EQ(info.ulHorzSize, 403u) << "the size in millimetres grows as the scale shrinks";
    EXPECT_EQ(info.cBitsPixel, 24u);
    EXPECT_EQ(info.ulNumColors, 16u);
    EXPECT_EQ(info.ulHTOutputFormat, 2u);
    set(FUNC_FULL_COLOR, 1);
    EXPECT_EQ(build().ulNumColors, 0xFFFFFFu);
    set(FUNC_DM_COLOR, DMCOLOR_MONOCHROME);
    // The full colour setting is still 1 here, so monochrome has to win over it.
    info = build();
    EXPECT_EQ(info.cBitsPixel, 1u);
    EXPECT_EQ(info.ulNumColors, 2u);
    EXPECT_EQ(info.ulHTOutputFormat, 0u);
}

TEST_F(Caps, NoMarginsAndTheUsersMarginsMoveTheOffset)
{
    set(FUNC_NO_MARGINS, 1);
    GDIINFO info = build();
    EXPECT_EQ(info.ptlPhysOffset.x, 0);
    EXPECT_EQ(info.ptlPhysOffset.y, 0);
    EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>(info.szlPhysSize.cx)) << "the whole paper is printable";
    set(FUNC_NO_MARGINS, 0);

    // The user's margins in the trailer: 10 left, 20 right, 30 top, 40 bottom (0.1 mm).
    set(FUNC_USER_MARGINS, 1);
    // The trailer's margins count only while its paper size equals the chosen paper, 9 here.
    pdev_->trailer.paperSize = 9;
    WORD* margins = pdev_->trailer.margins;
    margins[kPrvMarginLeft] = 10, margins[kPrvMarginRight] = 20;
    margins[kPrvMarginTop] = 30, margins[kPrvMarginBottom] = 40;
    info = build();
    EXPECT_EQ(info.ptlPhysOffset.x, 10 * 600 / 254);
    EXPECT_EQ(info.ptlPhysOffset.y, 30 * 600 / 254);
    // The margins are subtracted in tenths of a millimetre before scaling: 2070 * 600 / 254 is
    // 4889. Scaling each part first would give 4960 - 23 - 47 = 4890, one dot more.
    EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>((2100 - 30) * 600 / 254));
    EXPECT_EQ(info.ulVertRes, static_cast<ULONG>((2970 - 70) * 600 / 254));
    set(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    info = build();
    EXPECT_EQ(info.ptlPhysOffset.x, 40 * 600 / 254) << "landscape: the bottom margin leads";
    EXPECT_EQ(info.ptlPhysOffset.y, 10 * 600 / 254);
    EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>((2970 - 70) * 600 / 254));
    EXPECT_EQ(info.ulVertRes, static_cast<ULONG>((2100 - 30) * 600 / 254));
    pdev_->trailer.paperSize = 1;
    set(FUNC_DM_ORIENTATION, DMORIENT_PORTRAIT);
    EXPECT_EQ(build().ptlPhysOffset.x, 99) << "margins of another paper are not taken";
}

TEST_F(Caps, DevinfoMakesOnePaletteAndJournalsByTheDocumentMonitor)
{
    build();
    // Counted after build and before the first DEVINFO, so the one extra object found later is the
    // palette.
    const std::size_t objects = gdi::live_objects();
    DEVINFO info{};
    set(FUNC_JOB_STORAGE, 0);
    ASSERT_EQ(caps_BuildDevInfo(pdev_, sizeof info, &info), 1);
    EXPECT_EQ(info.flGraphicsCaps, 0x11Fu | GCAPS_DONTJOURNAL);
    EXPECT_EQ(info.hpalDefault, pdev_->palette);
    set(FUNC_JOB_STORAGE, 1);
    ASSERT_EQ(caps_BuildDevInfo(pdev_, sizeof info, &info), 1);
    EXPECT_EQ(info.flGraphicsCaps, 0x11Fu);
    EXPECT_EQ(gdi::live_objects(), objects + 1) << "the earlier palette was deleted";
    EXPECT_EQ(info.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(info.lfAnsiFixFont.lfPitchAndFamily, 0x31);
    EXPECT_EQ(info.lfDefaultFont.lfCharSet, 1);
    DEVINFO shorter{};
    // The fill pattern shows which bytes the call touched: with a size of 4 only the leading flags
    // may change.
    std::memset(&shorter, 0x5A, sizeof shorter);
    ASSERT_EQ(caps_BuildDevInfo(pdev_, 4, &shorter), 1);
    EXPECT_EQ(shorter.flGraphicsCaps, 0x11Fu);
    EXPECT_EQ(shorter.lfDefaultFont.lfHeight, 0x5A5A5A5A) << "only the bytes asked for are written";
}

}  // namespace
