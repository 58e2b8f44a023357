// The line coder: exact bit streams of small lines, the after-run flag at the chunk length, the
// end marker, the code-table switch, the coder's limits, and random images of every depth back
// through the tests' decoder.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/frontend/line_coder.h"
#include "render/tests/line_decoder.h"

namespace {

// Codes the image line by line into one buffer and finishes; the stream, or empty on failure.
std::vector<BYTE> code_image(const std::vector<BYTE>& image, DWORD width, DWORD height, int bits,
                             LineCoder** keep = nullptr)
{
    LineCoder* coder = lc_Create(width, height, bits);
    if (!coder)
        return {};
    const size_t row = static_cast<size_t>(width) * (bits / 8);
    std::vector<BYTE> out(image.size() * 2 + 64);
    DWORD written = 0;
    for (DWORD y = 0; y < height; ++y) {
        const LONG n = lc_CodeLine(coder, image.data() + y * row, out.data() + written,
                                   static_cast<DWORD>(out.size()) - written);
        if (n < 0) {
            lc_Finish(coder, nullptr, 0);
            return {};
        }
        written += static_cast<DWORD>(n);
    }
    if (keep) {
        *keep = coder;
        out.resize(written);
        return out;
    }
    const LONG n = lc_Finish(coder, out.data() + written, static_cast<DWORD>(out.size()) - written);
    if (n < 0)
        return {};
    out.resize(written + static_cast<DWORD>(n));
    return out;
}

TEST(LineCoder, SmallLinesCodeToTheirExactBits)
{
    struct Case {
        const char* what;
        std::vector<BYTE> line;
        int bits;
        std::vector<BYTE> stream;
    } const cases[] = {
        // literal 10 100 0 01 (+5), the pending run 0 011 (symbol 1, length 3), end 11111 111, pad 1111
        {"5, 5, 5, 5", {5, 5, 5, 5}, 8, {0xA1, 0x3F, 0xFF}},
        // the literal fills one byte, so the end marker is the single byte 0xFF
        {"one pixel 5", {5}, 8, {0xA1, 0xFF}},
        // FF FF FF matches predictor 0 against the fill slot: run 0 010 (length 2), then the
        // literal 10 and three differences of -255, that is +1 modulo 256: 001 001 001
        {"white, white, black", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}, 24, {0x28, 0x93, 0xFF}},
    };
    for (const Case& c : cases) {
        const DWORD width = static_cast<DWORD>(c.line.size() / (c.bits / 8));
        EXPECT_EQ(code_image(c.line, width, 1, c.bits), c.stream) << c.what;
    }
    EXPECT_EQ(code_image({}, 3, 0, 8), (std::vector<BYTE>{0xFF})) << "no lines at all";
}

TEST(LineCoder, ARunOfExactlyTheChunkLengthLeavesTheAfterRunFlagClear)
{
    // Line 1: a literal 9 and a run of 9s to the line end, left pending. Line 2, the same again:
    // its first pixel breaks the pending run (predictor 0 sees the fill before the line), which
    // is then written out, and the whole line is a new pending run of the pixel above, so the
    // flag is still the one the first run left.
    for (DWORD run : {kLcMaxRun - 1, kLcMaxRun, kLcMaxRun + 1, 2 * kLcMaxRun}) {
        const std::vector<BYTE> image(2 * (run + 1), 9);
        LineCoder* coder = nullptr;
        ASSERT_FALSE(code_image(image, run + 1, 2, 8, &coder).empty());
        EXPECT_EQ(coder->after_run, run % kLcMaxRun != 0 ? 1 : 0) << "run " << run;
        EXPECT_EQ(coder->run_length, run + 1);
        EXPECT_EQ(coder->predictors[0], 0) << "the first run's predictor moved to the front";
        lc_Finish(coder, nullptr, 0);

        const std::vector<BYTE> stream = code_image(image, run + 1, 2, 8);
        std::vector<BYTE> decoded;
        ASSERT_TRUE(lc_test_Decode(stream.data(), stream.size(), run + 1, 2, 8, &decoded)) << "run " << run;
        EXPECT_EQ(decoded, image);
    }
}

TEST(LineCoder, NoisyLinesSwitchTheShortCodeToLiterals)
{
    std::mt19937 random(3);
    std::vector<BYTE> image(64 * 2);
    for (BYTE& b : image)
        b = static_cast<BYTE>(random());
    LineCoder* coder = nullptr;
    code_image(image, 64, 1, 8, &coder);
    ASSERT_NE(coder, nullptr);
    EXPECT_EQ(coder->selector, 1);
    lc_Finish(coder, nullptr, 0);
}

TEST(LineCoder, LimitsAndFullBuffersStopTheCoder)
{
    EXPECT_EQ(lc_Create(4, 1, 16), nullptr);
    EXPECT_EQ(lc_Create(0, 1, 8), nullptr);
    EXPECT_EQ(lc_Create(kLcMaxBuffer - kLcBufferExtra + 1, 1, 8), nullptr) << "a line buffer past 65535 bytes";
    LineCoder* widest = lc_Create(kLcMaxBuffer - kLcBufferExtra, 1, 8);
    EXPECT_NE(widest, nullptr);
    lc_Finish(widest, nullptr, 0);
    EXPECT_EQ(lc_Create((kLcMaxBuffer - kLcBufferExtra) / 4 + 1, 1, 24), nullptr);

    const BYTE line[4] = {1, 2, 3, 4};
    BYTE out[16];
    LineCoder* coder = lc_Create(4, 1, 8);
    ASSERT_GE(lc_CodeLine(coder, line, out, sizeof out), 0);
    EXPECT_EQ(lc_CodeLine(coder, line, out, sizeof out), -1) << "past the line limit";
    EXPECT_EQ(coder->status, LC_DONE);
    EXPECT_GT(lc_Finish(coder, out, sizeof out), 0) << "a coder that reached its limit still finishes";

    coder = lc_Create(4, 0, 8);
    EXPECT_EQ(lc_CodeLine(coder, line, out, 1), -1) << "four literals do not fit one byte";
    EXPECT_EQ(coder->status, LC_ERROR);
    EXPECT_EQ(lc_CodeLine(coder, line, out, sizeof out), -1);
    EXPECT_EQ(lc_Finish(coder, out, sizeof out), -1);
}

// Images of every depth with noise, flat areas, stripes and runs across lines come back whole.
TEST(LineCoder, RandomImagesRoundTripThroughTheDecoder)
{
    enum Content { noise, flat_and_noise, stripes, gradient };
    struct Case {
        int bits;
        DWORD width, height;
        Content content;
    } const cases[] = {
        {8, 1, 7, noise},           {8, 13, 9, noise},          {8, 300, 40, flat_and_noise},
        {8, 64, 64, stripes},       {8, 200, 30, gradient},     {24, 1, 5, noise},
        {24, 31, 17, noise},        {24, 257, 33, flat_and_noise}, {24, 40, 40, stripes},
        {24, 120, 20, gradient},    {32, 9, 9, noise},          {32, 150, 25, flat_and_noise},
        {32, 33, 12, stripes},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        const int n = c.bits / 8;
        std::vector<BYTE> image(static_cast<size_t>(c.width) * c.height * n);
        for (DWORD y = 0; y < c.height; ++y)
            for (DWORD x = 0; x < c.width; ++x)
                for (int k = 0; k < n; ++k) {
                    BYTE& v = image[(static_cast<size_t>(y) * c.width + x) * n + k];
                    switch (c.content) {
                    case noise:
                        v = static_cast<BYTE>(random());
                        break;
                    case flat_and_noise:
                        v = (x / 16 + y / 8) % 3 == 0 ? static_cast<BYTE>(random()) : static_cast<BYTE>(k * 40);
                        break;
                    case stripes:
                        v = static_cast<BYTE>((x / 3 + y) % 4 * 60 + k);
                        break;
                    case gradient:
                        v = static_cast<BYTE>(x + 2 * y + k + random() % 3);
                        break;
                    }
                }
        const std::vector<BYTE> stream = code_image(image, c.width, c.height, c.bits);
        ASSERT_FALSE(stream.empty()) << c.bits << " bits " << c.width << " x " << c.height;
        std::vector<BYTE> decoded;
        ASSERT_TRUE(lc_test_Decode(stream.data(), stream.size(), c.width, c.height, c.bits, &decoded))
            << c.bits << " bits " << c.width << " x " << c.height;
        EXPECT_EQ(decoded, image) << c.bits << " bits " << c.width << " x " << c.height;
    }
}

}  // namespace
