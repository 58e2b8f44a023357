// Unit conversions of shown values, the unit flags of a sheet and the sheet state of a page.
#include <gtest/gtest.h>

#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"

namespace {

TEST(Units, ConversionsClampFlagsAndSheetState)
{
    LONG out = 0;
    EXPECT_EQ(ConvertUnitValue(2, 268, 2, 125, &out), 1);
    EXPECT_EQ(out, 12);
    EXPECT_EQ(ConvertUnitValue(2, 392, 5, 0, &out), 1);
    EXPECT_EQ(out, -4);
    EXPECT_EQ(ConvertUnitValue(2, 393, 5, 2048, &out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(ConvertUnitValue(2, 394, 5, 65536, &out), 1);
    EXPECT_EQ(out, -3);
    EXPECT_EQ(ConvertUnitValue(1, 393, 5, 0, &out), 1);
    EXPECT_EQ(out, 2048);
    EXPECT_EQ(ConvertUnitValue(1, 268, 2, 12, &out), 1);
    EXPECT_EQ(out, 120);
    EXPECT_EQ(ConvertUnitValue(2, 500, 2, 77, &out), 0);
    EXPECT_EQ(out, 77);

    EXPECT_EQ(ClampAdjustValue(1000, 268), 19);
    EXPECT_EQ(ClampAdjustValue(-1000, 324), -19);
    EXPECT_EQ(ClampAdjustValue(1000, 311), 394);

    DWORD flags[2];
    EXPECT_EQ(GetUnitFlags(nullptr, flags), 0);
    SheetState state{};
    EXPECT_EQ(GetUnitFlags(&state, nullptr), 0);
    EXPECT_EQ(GetUnitFlags(&state, flags), 1);
    EXPECT_EQ(flags[0], 0u);
    int page = 0;
    ui_SetPageSheetState(&page, &state);
    EXPECT_EQ(GetPageSheetState(&page), &state);
    ui_SetPageSheetState(&page, nullptr);
    EXPECT_EQ(GetPageSheetState(&page), nullptr);
}

}  // namespace
