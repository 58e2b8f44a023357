// The option pictures: the tables from a setting's value (and the orientation) to a picture,
// and the providers that load the picture of the current value for a page's control.
#include <gtest/gtest.h>

#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/pictures/option_pictures.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"

namespace {

using layout_test::provided_picture;

TEST(OptionPictureTables, GiveThePictureOfEachValueInTheOrientationsColumn)
{
    // The model's flag words are all zero here, so control 3465 is expected to give the pictures
    // of the other models, 5649 and 5650.
    SheetState plain{};
    plain.model_flags_loaded = 1;
    const struct {
        int ctrl_id;
        SHORT value;
        WORD portrait, landscape;
    } cases[] = {
        {3838, 1, 5358, 5646}, {3838, 2, 5359, 5360}, {3838, 3, 5361, 5362},  // 2-sided printing
        {3836, 0, 5352, 5352}, {3836, 3, 5356, 5356}, {3836, 4, 5355, 5355}, {3836, 5, 5357, 5357},
        {3849, 2, 5316, 5316}, {2232, 0, 5314, 5314},
        {2233, 1025, 5343, 5343}, {2233, 264, 5341, 5341},
        {2234, 3, 5399, 5399}, {2235, 9, 5330, 5330}, {2236, 6, 5340, 5340},
        {3772, 5, 5398, 5398},
        {3850, 0, 5363, 5363}, {3850, 1, 5364, 5365}, {3850, 8, 5378, 5379}, {3850, 9, 5380, 5380},
        {3850, 11, 5382, 5382},
        {3851, 4, 5390, 5391}, {3851, 5, 5392, 5392},
        {4917, 2, 5660, 5660}, {4947, 1, 5659, 5659},
        {3465, 1, 5649, 5649}, {3465, 2, 5650, 5650},
        // Values without a row give no picture.
        {3838, 0, 0, 0}, {3850, 12, 0, 0}, {2235, 5, 0, 0}, {3836, -1, 0, 0},
    };
    // Each value is asked in both orientations, so a row with its two columns exchanged fails
    // although both ids are right. The rows of zeros expect the table to exist and only the value
    // to be missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ctrl_id << " = " << c.value);
        const OptionPictureTable* table = FindOptionPictureTable(&plain, c.ctrl_id);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(FindOptionPicture(*table, c.value, true), c.portrait);
        EXPECT_EQ(FindOptionPicture(*table, c.value, false), c.landscape);
    }
    EXPECT_EQ(FindOptionPictureTable(&plain, 1012), nullptr) << "a list has no pictures";
}

TEST(OptionPictureTables, TheFeedDirectionFollowsTheModelsFlag)
{
    SheetState flagged{};
    flagged.model_flags_loaded = 1;
    // The same bit as kFeedPictureFlag in option_pictures.cpp, which is private to that file; the
    // two have to be changed together.
    flagged.model_flags[0] = 0x80000000u;
    const OptionPictureTable* table = FindOptionPictureTable(&flagged, 3465);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(FindOptionPicture(*table, 1, true), 5648);
    // Asked for landscape on purpose: the feed rows hold one id for both columns, so 5647 comes
    // back here as well.
    EXPECT_EQ(FindOptionPicture(*table, 2, false), 5647);
    // The table is looked up anew after the flag is cleared, since `table` still points to the
    // flagged one.
    flagged.model_flags[0] = 0;
    EXPECT_EQ(FindOptionPicture(*FindOptionPictureTable(&flagged, 3465), 1, true), 5649);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class OptionPictures : public layout_test::LayoutFixture {};

TEST_F(OptionPictures, TheDuplexPictureFollowsTheValueAndTheOrientation)
{
    set_current(FUNC_DM_DUPLEX, 1);
    set_current(FUNC_DM_ORIENTATION, DMORIENT_PORTRAIT);
    open_tab();
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, 3838), 5358);
    // List 1012 changes the duplex setting that picture 3838 follows, so value 2 in portrait must
    // give 5359.
    change(1012, 2);
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, 3838), 5359) << "the picture follows the list at once";
    set_current(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    // Going back to value 1 separates the columns: portrait gave 5358 above, landscape gives 5646.
    change(1012, 1);
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, 3838), 5646);
}

TEST_F(OptionPictures, AValueWithoutAPictureOrAPageWithoutATabGivesNone)
{
    open_tab();
    set_current(FUNC_DM_DUPLEX, 0);
    // The provider takes the value from the control's link, so after the direct write the control
    // is refreshed before its picture is asked for.
    RefreshCtrl(page_context(page, 1).get(), FindCtrlInfo(page, 1, 3838));
    // Starts as success, so that the failure seen below must have come from the provider.
    WORD answer = PICTURE_OK;
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, 3838, &answer), -1);
    EXPECT_EQ(answer, PICTURE_FAILED);
    // A window that is no page of the framework, a missing control and missing arguments.
    HWND stranger = CreateWindowExW(0, WC_STATIC, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(stranger);
    // A plain static window does not answer UIM_GETTABID, so the provider stops at the missing
    // tab.
    EXPECT_EQ(provided_picture(LoadOptionPicture, stranger, 3838, &answer), -1);
    EXPECT_EQ(answer, PICTURE_FAILED);
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, kNoControl, &answer), -1);
    EXPECT_EQ(answer, PICTURE_FAILED);
    // With no place for the results the provider has to return before it writes through either
    // pointer.
    EXPECT_EQ(LoadOptionPicture(GetResourceInstance(), page, 3838, nullptr, nullptr), PICTURE_FAILED);
}

TEST_F(OptionPictures, TheJobTypeAndFeedPicturesOnTheirVariants)
{
    // Value 3 is one of the two that the table pairs crosswise with their pictures, so 5356 also
    // guards against the rows being put in numeric order.
    set_current(FUNC_JOB_TYPE, 3);
    open_tab();
    EXPECT_EQ(provided_picture(LoadOptionPicture, page, 3836), 5356);
}

TEST_F(OptionPictures, TheModelPictureComesFromTheModelData)
{
    open_tab();
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    ASSERT_EQ(LoadModelPicture(GetResourceInstance(), page, kInfoPicture, &layers, &palette), PICTURE_OK);
    ASSERT_NE(layers, nullptr);
    BITMAP shape{};
    // For a bitmap GetObjectW returns the number of bytes it stored, so the full size shows that
    // the handle is a valid bitmap.
    ASSERT_EQ(GetObjectW(layers[0].bitmap, sizeof shape, &shape), static_cast<int>(sizeof shape));
    EXPECT_EQ(shape.bmWidth, 64) << "the size the picture's control is given";
    EXPECT_EQ(shape.bmHeight, 64);
    // A drawing, not a patch of one colour: the printer's body, its paper and the mark below.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, layers[0].bitmap);
    // The points are chosen for the 64 by 64 picture checked above; a drawing of another size or
    // layout needs other points.
    const COLORREF ground = GetPixel(dc, 1, 1), body = GetPixel(dc, 30, 30), sheet = GetPixel(dc, 30, 8),
                   mark = GetPixel(dc, 50, 50);
    // The bitmap has to leave the device context before it is freed below, because GDI does not
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_NE(body, ground);
    EXPECT_NE(sheet, body);
    EXPECT_NE(mark, body);
    // The layer array ends with an entry whose bitmap is null, so one layer means that the second
    // entry is this end mark.
    EXPECT_EQ(layers[1].bitmap, nullptr) << "one layer";
    FreeGdiObjectArray(layers);
    if (palette != nullptr)
        DeleteObject(palette);
    // No control 9999 exists on the page. The call also sets `layers` back to null, so the array
    // freed above is no longer pointed to.
    EXPECT_EQ(LoadModelPicture(GetResourceInstance(), page, 9999, &layers, &palette), PICTURE_FAILED);
}

}  // namespace
