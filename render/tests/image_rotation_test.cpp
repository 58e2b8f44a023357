// Image rotation by 90 degrees clockwise: the pixel mapping at every depth, aligned rows, the
// buffer that only grows, and the depths that do not rotate.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/frontend/image_rotation.h"

namespace {

// Every test gets its own buffer, so a size seen in one test cannot come from an image rotated in
// another. The result pointer is not freed by the tests: it points into buffer_, which TearDown
// releases.
class Rotation : public ::testing::Test {
protected:
    void SetUp() override { buffer_ = img_CreateRotationBuffer(); }
    void TearDown() override { img_FreeRotationBuffer(buffer_); }
    RotationBuffer* buffer_ = nullptr;
};

TEST_F(Rotation, TheFirstRowIsTheFirstColumnReadBottomToTop)
{
    // 3 x 2:  1 2 3 / 4 5 6  gives 2 x 3:  4 1 / 5 2 / 6 3
    const BYTE image[] = {1, 2, 3, 4, 5, 6};
    BYTE* out = nullptr;
    ASSERT_EQ(img_Rotate(buffer_, 3, 2, 3, 8, image, 1, &out), 0);
    const BYTE expected[] = {4, 1, 5, 2, 6, 3};
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
}

TEST_F(Rotation, EveryDepthMapsPixelXYToHeightMinusOneMinusYX)
{
    std::mt19937 random(7);
    for (LONG bits : {8, 16, 24, 32}) {
        // The three spare bytes make the stride differ from the row length: at 24 bits a row has
        // 15 bytes and a stride of 18. Code that stepped by the row length would read wrong
        // pixels.
        const LONG n = bits / 8, width = 5, height = 3, stride = width * n + 3;  // rows with slack
        std::vector<BYTE> image(static_cast<size_t>(stride) * height);
        for (BYTE& b : image)
            b = static_cast<BYTE>(random());
        BYTE* out = nullptr;
        ASSERT_EQ(img_Rotate(buffer_, width, height, stride, bits, image.data(), 1, &out), 0) << bits;
        // An output row holds height pixels, unpadded at alignment 1. The bottom left pixel (0,2)
        // lands at 0 * 3 + (3 - 1 - 2) = 0, the first output pixel.
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                EXPECT_EQ(std::memcmp(out + (x * height + (height - 1 - y)) * n, &image[y * stride + x * n], n), 0)
                    << bits << " bits, pixel " << x << "," << y;
    }
}

TEST_F(Rotation, AlignedRowsArePaddedWithZerosAndTheBufferOnlyGrows)
{
    std::vector<BYTE> image(7 * 5, 0xAB);  // 7 x 5, 8 bits
    BYTE* out = nullptr;
    ASSERT_EQ(img_Rotate(buffer_, 7, 5, 7, 8, image.data(), 4, &out), 0);
    ASSERT_EQ(buffer_->size, 7u * 8u) << "7 rows of 5 bytes rounded to 8";
    // Bytes 0 to 4 of each row are pixels and bytes 5 to 7 are padding.
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(out[row * 8 + 4], 0xAB);
        EXPECT_EQ(out[row * 8 + 5], 0) << "padding";
        EXPECT_EQ(out[row * 8 + 7], 0);
    }
    const BYTE small[] = {1, 2, 3, 4};
    ASSERT_EQ(img_Rotate(buffer_, 2, 2, 2, 8, small, 1, &out), 0);
    EXPECT_EQ(buffer_->size, 56u) << "a smaller image keeps the buffer";
    EXPECT_EQ(out, buffer_->data);
}

TEST_F(Rotation, OtherDepthsAndBadArgumentsLeaveTheImageUnrotated)
{
    const BYTE image[8] = {};
    // A non-null marker that is never dereferenced, so that even a failing call that set the
    // pointer to null would show.
    BYTE* out = reinterpret_cast<BYTE*>(&buffer_);
    BYTE* const untouched = out;
    EXPECT_EQ(img_Rotate(buffer_, 8, 1, 1, 1, image, 1, &out), 1);
    EXPECT_EQ(img_Rotate(buffer_, 2, 2, 2, 4, image, 1, &out), 1);
    EXPECT_EQ(img_Rotate(buffer_, 4, 2, 3, 8, image, 1, &out), 1) << "a stride shorter than a row";
    EXPECT_EQ(img_Rotate(buffer_, 0, 2, 3, 8, image, 1, &out), 1);
    EXPECT_EQ(img_Rotate(nullptr, 1, 1, 1, 8, image, 1, &out), 1);
    EXPECT_EQ(out, untouched);
}

}  // namespace
