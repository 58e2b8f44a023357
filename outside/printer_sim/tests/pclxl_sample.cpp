// Test side: the two-page sample stream and the checks of its pages.
#include "outside/printer_sim/tests/pclxl_sample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pclxl_test {

using printer_sim::DecodedPage;

// Builds one print stream with a colour A4 page and a gray Letter page, then judges decoded pages
// against the pictures that went into it. The sample keeps both source pictures beside the stream
// bytes, so the checks compare pixels with the same data the stream was made from. The colour
// picture is split between a lossless and a lossy block, and the checks treat the two bands
// differently.
const Sample& two_page_sample()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // tests.
    static const Sample sample = [] {
        Sample s{test_picture(kRgbWidth, kRgbHeight, 3), test_picture(kGrayWidth, kGrayHeight, 1), {}};
        // The JPEG block takes the lines left after the run-length band, so the two blocks
        // together cover the picture height exactly.
        const int jpeg_lines = kRgbHeight - kRunLengthLines;
        Stream stream;
        stream.raw(kHeader)
            .begin_session(kSampleDpi)
            .open_data_source()
            .begin_page(kA4)
            .color_space(kRgb)
            .cursor(kRgbX, kRgbY)
            .begin_image(kRgbWidth, kRgbHeight, kRgbWidth, kRgbHeight)
            .read_image(0, kRunLengthLines, kRunLength, run_length(padded_rows(s.rgb, 0, kRunLengthLines)))
            .read_image(kRunLengthLines, jpeg_lines, kJpeg, jpeg(s.rgb, kRunLengthLines, jpeg_lines))
            .end_image()
            .end_page()
            .begin_page(kLetter)
            .color_space(kGray)
            .image(kGrayX, kGrayY, s.gray, kGrayWidth, kGrayHeight, kNoCompression)
            .end_page()
            .close_data_source()
            .end_session()
            .raw(kUniversalExit);
        s.stream = stream.bytes;
        return s;
    }();
    return sample;
}

double psnr(const DecodedPage& page, const Picture& picture, int x, int y, int first, int lines)
{
    const int bytes = picture.pixel_bytes;
    double squares = 0;
    for (int row = 0; row < lines; ++row) {
        // Nothing is clipped here: the page must use the picture's bytes per pixel and hold the
        // whole compared area.
        const std::uint8_t* shown = page.pixels.data() + (std::size_t(y + row) * page.width + x) * bytes;
        const std::uint8_t* source = picture.pixels.data() + std::size_t(first + row) * picture.width * bytes;
        for (int i = 0; i < picture.width * bytes; ++i) {
            const double difference = double(shown[i]) - double(source[i]);
            squares += difference * difference;
        }
    }
    const double mean = squares / (double(lines) * picture.width * bytes);
    // Identical bytes would divide by zero, so 99 stands for a perfect match, and shows_exactly
    // tests for that value.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

bool shows_exactly(const DecodedPage& page, const Picture& picture, int x, int y, int first, int lines)
{
    return psnr(page, picture, x, y, first, lines) == 99;
}

long marks_outside(const DecodedPage& page, int x, int y, int width, int height)
{
    // The enum's numeric value serves as the bytes per pixel.
    const int bytes = static_cast<int>(page.colour);
    long marks = 0;
    for (int row = 0; row < page.height; ++row)
        for (int column = 0; column < page.width; ++column) {
            if (column >= x && column < x + width && row >= y && row < y + height) continue;
            const std::uint8_t* pixel = page.pixels.data() + (std::size_t(row) * page.width + column) * bytes;
            // Counts bytes, not pixels: one black RGB pixel adds 3.
            for (int i = 0; i < bytes; ++i) marks += pixel[i] != 0xff;
        }
    return marks;
}

void expect_sample_pages(const std::vector<DecodedPage>& pages)
{
    const Sample& sample = two_page_sample();
    // A failed ASSERT returns from this function, so the indexing below never runs on a short
    // list.
    ASSERT_EQ(pages.size(), 2u);
    const DecodedPage& a4 = pages[0];
    EXPECT_EQ(a4.number, 1);
    EXPECT_EQ(a4.media_size, kA4);
    EXPECT_EQ(a4.media_name, "A4");
    EXPECT_EQ(a4.orientation, printer_sim::PageOrientation::portrait);
    EXPECT_EQ(a4.x_dpi, kSampleDpi);
    EXPECT_EQ(a4.y_dpi, kSampleDpi);
    EXPECT_EQ(a4.width, 1240);  // 210 mm and 297 mm at 150 dpi
    EXPECT_EQ(a4.height, 1754);
    ASSERT_EQ(a4.colour, printer_sim::PageColour::rgb);
    ASSERT_EQ(a4.pixels.size(), 1240u * 1754u * 3u);
    EXPECT_TRUE(shows_exactly(a4, sample.rgb, kRgbX, kRgbY, 0, kRunLengthLines));
    // JPEG is lossy, so this band only has to be close: 35 dB allows a mean squared error of about
    // 20.6, roughly 4.5 levels per byte.
    EXPECT_GE(psnr(a4, sample.rgb, kRgbX, kRgbY + kRunLengthLines, kRunLengthLines, kRgbHeight - kRunLengthLines),
              35.0);
    EXPECT_EQ(marks_outside(a4, kRgbX, kRgbY, kRgbWidth, kRgbHeight), 0);

    const DecodedPage& letter = pages[1];
    EXPECT_EQ(letter.number, 2);
    EXPECT_EQ(letter.media_size, kLetter);
    EXPECT_EQ(letter.media_name, "Letter");
    EXPECT_EQ(letter.width, 1275);  // 8.5 and 11 inches at 150 dpi
    EXPECT_EQ(letter.height, 1650);
    ASSERT_EQ(letter.colour, printer_sim::PageColour::gray);
    // 1275 is not a multiple of 4, so rows padded to four bytes would fail here.
    ASSERT_EQ(letter.pixels.size(), 1275u * 1650u);
    EXPECT_TRUE(shows_exactly(letter, sample.gray, kGrayX, kGrayY, 0, kGrayHeight));
    EXPECT_EQ(marks_outside(letter, kGrayX, kGrayY, kGrayWidth, kGrayHeight), 0);
}

}  // namespace pclxl_test
