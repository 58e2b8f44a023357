// The colour dialog answered by the scripted user: the colour it starts at, the one it gives
// back, what it was asked, Cancel, a part that is no colour, and its errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;

// Drives ChooseColorW with a scripted user and checks both directions: the colour shown in the
// red, green and blue fields, and the colour written back to rgbResult. SetUp leaves a valid
// request in cc, which the tests alter or copy, and drains the recorded calls so that a later take
// returns just those of the running test. A script is queued on a ui::Script before the call,
// because ChooseColorW returns only once the dialog has been answered.
class ColourDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::colour_dialog_calls_take();
        // The entries all differ, so a mixed-up order would show: entry 15 is 0x010101 * 15 =
        // 0x0F0F0F.
        for (int i = 0; i < kCustomColours; ++i)
            custom[i] = static_cast<COLORREF>(0x010101 * i);
        cc.lStructSize = sizeof cc;
        cc.rgbResult = 0x00336699;  // red 0x99, green 0x66, blue 0x33
        cc.lpCustColors = custom;
        cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    }
    COLORREF custom[kCustomColours] = {};
    CHOOSECOLORW cc{};
};

TEST_F(ColourDialog, StartsAtTheGivenColourAndGivesBackTheChosenOne)
{
    std::u16string red, green, blue;
    {
        ui::Script user;
        user.expect_caption(u"Color")
            .read(kColourRedEditId, &red)
            .read(kColourGreenEditId, &green)
            .read(kColourBlueEditId, &blue)
            .type(kColourRedEditId, u"300")  // no colour part: OK keeps the dialog
            .ok()
            .type(kColourRedEditId, u"255")
            .type(kColourBlueEditId, u"0")
            .ok();
        ASSERT_TRUE(ChooseColorW(&cc));
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // A COLORREF holds red in its low byte, so 0x00336699 reads as 0x99 = 153, 0x66 = 102 and 0x33
    // = 51.
    EXPECT_EQ(red, u"153");
    EXPECT_EQ(green, u"102");
    EXPECT_EQ(blue, u"51");
    // Red 255 is 0xFF in the low byte, green stays at 0x66 and blue is 0. The rejected 300 leaves
    // no trace.
    EXPECT_EQ(cc.rgbResult, 0x000066FFu);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(custom[15], 0x0F0F0Fu) << "the custom colours stay";

    const std::vector<ui::ColourDialogCall> calls = ui::colour_dialog_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].flags, CC_RGBINIT | CC_FULLOPEN);
    // The record holds the colour as it was asked for, not the chosen one that cc.rgbResult
    // contains by now.
    EXPECT_EQ(calls[0].colour, 0x00336699u);
    ASSERT_EQ(calls[0].custom_colours.size(), 16u);
    EXPECT_EQ(calls[0].custom_colours[15], 0x0F0F0Fu);
}

TEST_F(ColourDialog, WithoutRgbInitItStartsAtBlack)
{
    std::u16string red;
    ui::Script user;
    user.expect_caption(u"Color").read(kColourRedEditId, &red).ok();
    // Without CC_RGBINIT the 0x00336699 from SetUp is ignored as a starting colour, and OK then
    // overwrites it with black.
    cc.Flags = CC_FULLOPEN;
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(red, u"0");
    EXPECT_EQ(cc.rgbResult, 0u);
}

TEST_F(ColourDialog, CancelAndErrorsAnswerFalse)
{
    {
        ui::Script user;
        user.expect_caption(u"Color").type(kColourRedEditId, u"1").cancel();
        EXPECT_FALSE(ChooseColorW(&cc));
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
        EXPECT_EQ(cc.rgbResult, 0x00336699u) << "Cancel keeps the colour";
    }
    {
        ui::Script user;
        user.expect_caption(u"Color").end_with_error(CCERR_CHOOSECOLORCODES);
        EXPECT_FALSE(ChooseColorW(&cc));
        EXPECT_EQ(CommDlgExtendedError(), CCERR_CHOOSECOLORCODES);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    const struct {
        const char* what;
        void (*change)(CHOOSECOLORW&);
        DWORD error;
    } cases[] = {
        {"bad size", [](CHOOSECOLORW& c) { c.lStructSize = 60; }, CDERR_STRUCTSIZE},
        {"no custom colours", [](CHOOSECOLORW& c) { c.lpCustColors = nullptr; }, CDERR_INITIALIZATION},
        {"hook flag without a hook", [](CHOOSECOLORW& c) { c.Flags |= CC_ENABLEHOOK; }, CDERR_NOHOOK},
    };
    for (const auto& c : cases) {
        // Each case spoils its own copy, so cc stays valid for the next one and one error cannot
        // hide another.
        CHOOSECOLORW bad = cc;
        c.change(bad);
        EXPECT_FALSE(ChooseColorW(&bad)) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
    }
    // No ui::Script is alive during the loop, so a dialog opened for a bad request would be listed
    // here.
    EXPECT_THAT(ui::unexpected_windows_take(), IsEmpty()) << "no window for a bad request";
}

}  // namespace
