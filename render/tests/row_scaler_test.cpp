// The row scaler: area weights across and down, kept rows shared by two output rows, copies at
// equal widths, and the seventeenth held row refused.
#include <gtest/gtest.h>

#include <vector>

#include "render/frontend/row_scaler.h"

namespace {

// Puts every source row in and collects the output rows.
std::vector<BYTE> scale(RowScaler* sc, const std::vector<BYTE>& image)
{
    const size_t in_row = static_cast<size_t>(sc->source_width) * sc->components;
    std::vector<BYTE> out, row(static_cast<size_t>(sc->target_width) * sc->components);
    for (DWORD y = 0; y < sc->source_height; ++y) {
        const int r = scl_PutRow(sc, image.data() + y * in_row, row.data());
        EXPECT_TRUE(r == SCL_ROW_TAKEN || r == SCL_ROW_OUT) << "row " << y;
        if (r == SCL_ROW_OUT)
            out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST(RowScaler, SpansSplitSamplesByArea)
{
    // 3 -> 2 across: output 0 is sample 0 and half of sample 1, output 1 the other half and
    // sample 2; weights 256 + 128 each.
    RowScaler* sc = scl_Create(3, 1, 2, 1, 1);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->columns[0].first, 0u);
    EXPECT_EQ(sc->columns[0].last_weight, 128u);
    EXPECT_EQ(sc->columns[1].first_weight, 128u);
    EXPECT_EQ(scale(sc, {0, 90, 180}), (std::vector<BYTE>{30, 150}));
    scl_Destroy(sc);

    // 4 x 4 -> 2 x 2 averages each 2 x 2 block, rounding each row across and then the rows down.
    sc = scl_Create(4, 4, 2, 2, 1);
    ASSERT_NE(sc, nullptr);
    const std::vector<BYTE> image = {0, 2, 10, 10, 1, 2, 20, 20, 100, 100, 0, 0, 100, 101, 0, 255};
    EXPECT_EQ(scale(sc, image), (std::vector<BYTE>{2, 15, 101, 64}));
    scl_Destroy(sc);
}

TEST(RowScaler, ARowSharedByTwoSpansIsKeptForTheNext)
{
    // 1 x 3 -> 1 x 2 of triplets: row 1 weighs 128 in both output rows.
    RowScaler* sc = scl_Create(1, 3, 1, 2, 3);
    ASSERT_NE(sc, nullptr);
    const std::vector<BYTE> image = {0, 30, 60, 90, 90, 90, 180, 150, 120};
    EXPECT_EQ(scale(sc, image), (std::vector<BYTE>{30, 50, 70, 150, 130, 110}));
    BYTE row[3];
    EXPECT_EQ(scl_PutRow(sc, image.data(), row), SCL_BAD_ROW) << "every source row has arrived";
    scl_Destroy(sc);
}

TEST(RowScaler, EqualSizesCopy)
{
    RowScaler* sc = scl_Create(3, 2, 3, 2, 3);
    ASSERT_NE(sc, nullptr);
    std::vector<BYTE> image(18);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<BYTE>(i * 13);
    EXPECT_EQ(scale(sc, image), image);
    scl_Destroy(sc);
}

TEST(RowScaler, TheSeventeenthHeldRowIsRefusedAndNothingWritten)
{
    // 1 x 40 -> 1 x 2: the first output row needs 20 source rows.
    RowScaler* sc = scl_Create(1, 40, 1, 2, 1);
    ASSERT_NE(sc, nullptr);
    const BYTE source = 7;
    BYTE out = 0x5A;
    for (DWORD i = 0; i < kScalerHeldRows; ++i)
        ASSERT_EQ(scl_PutRow(sc, &source, &out), SCL_ROW_TAKEN);
    EXPECT_EQ(scl_PutRow(sc, &source, &out), SCL_TOO_MANY_ROWS);
    EXPECT_EQ(out, 0x5A);
    EXPECT_EQ(sc->held_count, kScalerHeldRows);
    EXPECT_EQ(sc->next_source, kScalerHeldRows) << "the refused row was not taken";
    scl_Destroy(sc);
}

TEST(RowScaler, EnlargingAndOtherDepthsAreRefused)
{
    EXPECT_EQ(scl_Create(2, 2, 3, 2, 1), nullptr);
    EXPECT_EQ(scl_Create(2, 2, 2, 3, 1), nullptr);
    EXPECT_EQ(scl_Create(2, 2, 0, 1, 1), nullptr);
    EXPECT_EQ(scl_Create(2, 2, 1, 1, 4), nullptr);
}

}  // namespace
