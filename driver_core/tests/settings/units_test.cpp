// Unit conversions of shown values, the unit flags of a sheet and the sheet state of a page.
#include <gtest/gtest.h>

#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_core/tests/settings/sheet_page.h"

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
    EXPECT_EQ(ClampAdjustValue(60, 268), 19) << "6 mm shows as 0.19 inch, not 0.24";
    EXPECT_EQ(ClampAdjustValue(-1000, 324), -19);
    EXPECT_EQ(ClampAdjustValue(1000, 311), 394);

    DWORD flags[2];
    EXPECT_EQ(GetUnitFlags(nullptr, flags), 0);
    SheetState state{};
    EXPECT_EQ(GetUnitFlags(&state, nullptr), 0);
    EXPECT_EQ(GetUnitFlags(&state, flags), 1);
    EXPECT_EQ(flags[0], 0u);
    sheet_test::SheetPage page;
    page.open(&state);
    EXPECT_EQ(GetPageData(page.window), &page.record);
    EXPECT_EQ(GetPageSheetState(page.window), &state);
    page.open(nullptr);
    EXPECT_EQ(GetPageSheetState(page.window), nullptr);
    EXPECT_EQ(GetPageSheetState(nullptr), nullptr);
    // A window that is no dialog carries no record.
    HWND plain = CreateWindowExW(0, WC_STATIC, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPageSheetState(plain), nullptr);
    DestroyWindow(plain);
}

TEST(Units, ConversionsOfEachKind)
{
    struct Case {
        int direction;
        WORD func_id;
        int value_type;
        LONG in, out;
    };
    const Case cases[] = {
        {2, 393, 5, 256, -3},     // base 256: the base itself is the smallest exponent
        {2, 393, 5, 1024, -1},
        {2, 393, 5, 100, -4},     // below the base
        {2, 393, 5, 1025, 0},     // the smallest exponent that reaches the value
        {1, 392, 5, -4, 0},       // below -3: half the base
        {1, 393, 5, -4, 128},
        {1, 394, 5, -9, 32768},
        {1, 394, 5, -3, 65536},
        {2, 269, 2, -125, -12},   // truncated toward zero
        {2, 311, 2, 0x10005, 0},  // read as signed 16-bit: 5 tenths
        {1, 1856, 3, 7000, 65535},  // scaled, then kept in an unsigned 16-bit value
        {1, 1856, 3, -2, 0},
        {1, 1856, 2, 4000, 32767},  // and in a signed one
        {1, 1856, 2, -4000, -32768},
        {1, 1856, 5, 7000, 70000},  // other types as they come
        {2, 1856, 3, 70000, 7000},  // read as 32-bit
    };
    for (const Case& c : cases) {
        LONG out = 12345;
        EXPECT_EQ(ConvertUnitValue(c.direction, c.func_id, c.value_type, c.in, &out), 1)
            << c.func_id << " " << c.in;
        EXPECT_EQ(out, c.out) << "direction " << c.direction << " item " << c.func_id << " " << c.in;
    }
}

}  // namespace
