// The PCL XL reader over hand-written streams: pages, their placement and media, streams
// cut anywhere, and each fault costing only its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

#include "outside/printer_sim/pclxl_reader.h"
#include "outside/printer_sim/tests/pclxl_sample.h"
#include "outside/printer_sim/tests/pclxl_stream_builder.h"

using namespace pclxl_test;
using printer_sim::DecodedPage;
using printer_sim::PclxlError;

namespace {

// At 72 dpi one session unit is one page pixel, so the cursor positions in these tests can be read
// directly as pixel positions: an image put at (10, 10) is expected at column 10, row 10.
constexpr int kSmallDpi = 72;  // Letter is 612 by 792 pixels

// Leaves the session and its data source open. What a test appends must be whole pages or records,
// and session_end() has to follow for the stream to reach its exit.
std::string session_start(int dpi = kSmallDpi)
{
    // The header goes in raw because it is text rather than tagged PCL XL. The reader settles the
    // binding from it before it reads the first tag.
    Stream s;
    s.raw(kHeader).begin_session(static_cast<std::uint16_t>(dpi)).open_data_source();
    return s.bytes;
}

// Closes in the reverse order of session_start(), then adds the universal exit. It is the exit,
// not EndSession, at which the tests expect the reader to report its end.
std::string session_end()
{
    Stream s;
    s.close_data_source().end_session().raw(kUniversalExit);
    return s.bytes;
}

// A Letter gray page with one small uncompressed image at (10, 10).
std::string good_page()
{
    // Drawn at its own 8 by 4 size, so nothing is scaled. The result is a page without a session
    // and belongs between session_start() and session_end().
    const Picture picture = test_picture(8, 4, 1);
    return Stream().begin_page(kLetter).color_space(kGray).image(10, 10, picture, 8, 4, kNoCompression).end_page().bytes;
}

// The numbers are those the reader gave, not positions in the vector. A dropped page therefore
// shows as a gap: {1, 3} means that page 2 was met and lost.
std::vector<int> numbers(const std::vector<DecodedPage>& pages)
{
    std::vector<int> out;
    for (const DecodedPage& page : pages) out.push_back(page.number);
    return out;
}

// A fault without its byte offset, so that a change in a stream's length does not change what a
// test expects. Page 0 stands for a fault met outside any page, such as one in the header or the
// session.
struct ErrorSeen {
    PclxlError code;
    int page;
    bool operator==(const ErrorSeen&) const = default;
};

// Keeps the order and any repeats, so comparing the result also checks that one fault is reported
// once.
std::vector<ErrorSeen> seen(const std::vector<printer_sim::PclxlErrorRecord>& errors)
{
    std::vector<ErrorSeen> out;
    for (const auto& error : errors) out.push_back({error.code, error.page});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorSeen. Without it a failed comparison would print raw bytes.
void PrintTo(const ErrorSeen& error, std::ostream* out)
{
    *out << printer_sim::pclxl_error_name(error.code) << " on page " << error.page;
}

}  // namespace

TEST(PclxlReader, TwoPageSampleDecodesToItsMediaResolutionAndPixels)
{
    const printer_sim::PclxlResult result = printer_sim::pclxl_decode(two_page_sample().stream);
    // The streamed part of a GoogleTest check is evaluated only when the check fails, so errors[0]
    // is read only when there is an error to read. The later tests rely on this too.
    EXPECT_TRUE(result.errors.empty()) << printer_sim::pclxl_error_name(result.errors[0].code);
    expect_sample_pages(result.pages);
}

TEST(PclxlReader, StreamCutAnywhereGivesTheSamePagesAndEndsAtItsExit)
{
    const std::string& stream = two_page_sample().stream;
    const std::string after = "@PJL EOJ\r\n";
    const std::string job = stream + after;
    // One byte at a time cuts inside every number, tag argument and data block. Since 7 and 4093
    // are primes, their cuts fall at shifting places, and the last size feeds everything in one
    // call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4093}, job.size()}) {
        SCOPED_TRACE(piece);
        printer_sim::PclxlReader* reader = printer_sim::pclxl_open();
        std::size_t used = 0;
        // Stops once the reader has ended, because what follows the exit belongs to the job and
        // not to the stream.
        for (std::size_t at = 0; at < job.size() && !printer_sim::pclxl_ended(reader); at += piece) {
            const std::size_t size = std::min(piece, job.size() - at);
            // The feed returns how many bytes it took. In the piece that holds the exit this can
            // be less than the piece: fed whole, the job is 10 bytes longer than what the reader
            // may take.
            used += printer_sim::pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(job.data()) + at, size);
        }
        EXPECT_TRUE(printer_sim::pclxl_ended(reader));
        // The sum must stop right behind the exit for each piece size, or the caller could not
        // tell where the PJL text after it begins.
        EXPECT_EQ(used, stream.size());
        EXPECT_TRUE(printer_sim::pclxl_take_errors(reader).empty());
        expect_sample_pages(printer_sim::pclxl_take_pages(reader));
        printer_sim::pclxl_close(reader);
    }
}

TEST(PclxlReader, ExitBytesInsideImageDataArePixels)
{
    // A gray image whose only row holds the universal exit's bytes and a few more.
    Picture picture{12, 1, 1, {}};
    const std::string exit = kUniversalExit;
    picture.pixels.assign(exit.begin(), exit.end());
    // Fills the row to its 12 pixels after the exit's bytes, so the data block goes on past them.
    // A reader that searched for the exit inside data would end there and lose the page.
    picture.pixels.resize(12, 0x41);
    Stream s;
    s.raw(session_start()).begin_page(kLetter).image(5, 6, picture, 12, 1, kNoCompression).end_page();
    const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(shows_exactly(result.pages[0], picture, 5, 6, 0, 1));
}

// A gray image followed by an RGB one makes the page change its colour format halfway, and the
// samples already painted have to survive the change.
TEST(PclxlReader, ImagesScaleByNearestNeighbourAndGrayJoinsAnRgbPage)
{
    const Picture gray{2, 2, 1, {0, 100, 200, 255}};
    const Picture rgb{1, 1, 3, {10, 20, 30}};
    Stream s;
    // Two by two pixels shown as 4 by 6: each source pixel covers 2 columns and 3 rows.
    s.raw(session_start()).begin_page(kLetter).color_space(kGray).image(0, 0, gray, 4, 6, kRunLength);
    s.color_space(kRgb).image(10, 10, rgb, 2, 2, kNoCompression).end_page();
    const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.pages.size(), 1u);
    const DecodedPage& page = result.pages[0];
    ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
    // The page is RGB by now, so a pixel takes three bytes and its red is the first of them.
    auto red = [&](int x, int y) { return page.pixels[(std::size_t(y) * page.width + x) * 3]; };
    // The source pixel is found by scaling back and rounding down. For x = 2, y = 3 that is column
    // 2 * 2 / 4 = 1 and row 3 * 2 / 6 = 1, which holds 255.
    const int expected[6][4] = {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 100, 100},
                                {200, 200, 255, 255}, {200, 200, 255, 255}, {200, 200, 255, 255}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(red(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(page.pixels[(std::size_t(3) * page.width + 2) * 3 + 2], 255);  // gray copied to blue too
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 12; ++x) {
            const std::uint8_t* pixel = &page.pixels[(std::size_t(y) * page.width + x) * 3];
            EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{10, 20, 30}));
        }
    // The 12 by 12 box reaches from the gray image's corner to the end of the RGB one, so it takes
    // in both.
    EXPECT_EQ(marks_outside(page, 0, 0, 12, 12) , 0);
}

// Delta rows: each row is the one before with the commands' bytes put in, from zeros before
// the first; a count of 0 repeats the row, and an offset of 31 or more takes bytes after it.
TEST(PclxlReader, DeltaRowsMakeEachRowFromTheOneBefore)
{
    // A row is its command bytes behind a two-byte count, low byte first. The high byte is fixed
    // at 0, so the commands of a row must stay under 256 bytes.
    auto row = [](const std::string& commands) {
        return std::string{static_cast<char>(commands.size()), 0} + commands;
    };
    // The top three bits of a command are the byte count less one, the low five the offset. 0x40
    // puts 3 bytes at offset 0; 0x1f puts 1 byte at 31 + 9 = 40; 0xe5 puts 8 bytes at 5, and the
    // 0x00 after it 1 byte right behind them, at 13. The strings carry explicit lengths because a
    // zero byte would otherwise end them.
    const std::string data = row(std::string("\x40\x10\x20\x30", 4))       // bytes 0-2
                             + row("")                                       // row 0 again
                             + row(std::string("\x1f\x09\xaa", 3))          // byte 40
                             + row(std::string("\xe5\x01\x02\x03\x04\x05\x06\x07\x08\x00\xff", 11));  // 5-12, 13
    Stream s;
    s.raw(session_start()).begin_page(kLetter).color_space(kRgb).cursor(10, 10);
    // Sixteen RGB pixels are 48 bytes, the length of the expected row below.
    s.begin_image(16, 4, 16, 4).read_image(0, 4, kDeltaRow, data).end_image().end_page();
    const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
    ASSERT_TRUE(result.errors.empty()) << printer_sim::pclxl_error_name(result.errors[0].code);
    ASSERT_EQ(result.pages.size(), 1u);
    const DecodedPage& page = result.pages[0];
    // Lives outside the loop so that changes pile up as they do in the format: byte 40, set in row
    // 2, must still be there in row 3.
    std::vector<std::uint8_t> want(48, 0);
    want[0] = 0x10, want[1] = 0x20, want[2] = 0x30;
    for (int y = 0; y < 4; ++y) {
        if (y == 2)
            want[40] = 0xaa;
        if (y == 3) {
            for (int i = 0; i < 8; ++i) want[5 + i] = static_cast<std::uint8_t>(i + 1);
            want[13] = 0xff;
        }
        // The first byte of image row y on the page: the cursor put the image at (10, 10), and a
        // pixel takes three bytes.
        const std::uint8_t* got = &page.pixels[(std::size_t(10 + y) * page.width + 10) * 3];
        EXPECT_EQ(std::vector<std::uint8_t>(got, got + 48), want) << "row " << y;
    }
}

// The rows JPEG blocks painted are told apart from the lossless ones: scaled as the image is
// shown, blocks that meet joined into one range.
TEST(PclxlReader, RowsPaintedFromJpegBlocksAreNoted)
{
    const Picture picture = test_picture(16, 12, 3);
    const Picture small = test_picture(4, 4, 3);
    Stream s;
    // Twelve source rows are shown over 24 page rows, so each covers two. The image starts at page
    // row 5.
    s.raw(session_start()).begin_page(kLetter).color_space(kRgb).cursor(3, 5).begin_image(16, 12, 16, 24);
    s.read_image(0, 4, kRunLength, run_length(padded_rows(picture, 0, 4)));
    // The two JPEG blocks hold source rows 4 to 7 and 8 to 11, which become page rows 13 to 20 and
    // 21 to 28. They touch, so one range is expected for both.
    s.read_image(4, 4, kJpeg, jpeg(picture, 4, 4)).read_image(8, 4, kJpeg, jpeg(picture, 8, 4)).end_image();
    s.image(0, 100, small, 4, 4, kJpeg).image(0, 200, small, 4, 4, kRunLength).end_page();
    const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
    ASSERT_TRUE(result.errors.empty()) << printer_sim::pclxl_error_name(result.errors[0].code);
    ASSERT_EQ(result.pages.size(), 1u);
    // Ranges hold their first row and the one after their last: {13, 29} for the two joined blocks
    // and {100, 104} for the unscaled JPEG image. The run-length image at row 200 must add none.
    const std::vector<std::pair<int, int>> want = {{5 + 8, 5 + 24}, {100, 104}};
    EXPECT_EQ(result.pages[0].lossy_rows, want);
}

// Pixels handed back are dirty memory: every later page, gray, RGB or turned RGB, starts white.
TEST(PclxlReader, PagesMadeInHandedBackMemoryStartWhite)
{
    const Picture picture = test_picture(8, 4, 1);
    const Picture rgb{1, 1, 3, {10, 20, 30}};
    printer_sim::PclxlReader* reader = printer_sim::pclxl_open();
    // Feeds one reader several times, since the test is about memory passed from page to page
    // within one stream.
    auto feed = [&](const std::string& bytes) {
        printer_sim::pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    };
    // Takes the pixels out of the page, so a page must be checked before it is given to this
    // function.
    auto give_back_dirty = [&](DecodedPage& page) {
        std::vector<std::uint8_t> pixels = std::move(page.pixels);
        // Grows the vector to its capacity so that the fill below reaches all of its memory. Zero
        // is black, so whatever a later page fails to clear shows up against white paper.
        pixels.resize(pixels.capacity());
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
        printer_sim::pclxl_give_pixels(reader, std::move(pixels));
    };
    feed(session_start());
    // An RGB page first, so that the memory handed back holds any later page.
    feed(Stream().begin_page(kLetter).color_space(kRgb).image(10, 10, rgb, 2, 2, kNoCompression).end_page().bytes);
    // The pages have to be taken between the feeds: only then is there memory to hand back before
    // the next page begins. The RGB page takes 612 * 792 * 3 = 1,454,112 bytes, the gray one a
    // third of that.
    std::vector<DecodedPage> pages = printer_sim::pclxl_take_pages(reader);
    ASSERT_EQ(pages.size(), 1u);
    give_back_dirty(pages[0]);
    feed(good_page());
    // The gray page is checked first and its memory dirtied again after, so that the third page
    // also starts from used memory.
    for (DecodedPage& page : printer_sim::pclxl_take_pages(reader)) {
        EXPECT_TRUE(shows_exactly(page, picture, 10, 10, 0, 4));
        EXPECT_EQ(marks_outside(page, 10, 10, 8, 4), 0);
        give_back_dirty(page);
    }
    // Starts as gray and turns RGB at its second image, so white has to hold both for the page as
    // begun and for the pixels it is widened to.
    feed(Stream().begin_page(kLetter).color_space(kGray).image(0, 0, picture, 8, 4, kNoCompression)
             .color_space(kRgb).image(20, 20, rgb, 2, 2, kNoCompression).end_page().bytes);
    feed(session_end());
    ASSERT_TRUE(printer_sim::pclxl_take_errors(reader).empty());
    pages = printer_sim::pclxl_take_pages(reader);
    printer_sim::pclxl_close(reader);
    ASSERT_EQ(pages.size(), 1u);
    const DecodedPage& turned = pages[0];
    ASSERT_EQ(turned.colour, printer_sim::PageColour::rgb);
    EXPECT_EQ(turned.pixels[(std::size_t(20) * turned.width + 20) * 3 + 1], 20);
    // Counts the pixels that are not white outside the two images, instead of checking each one,
    // so a dirty page gives one failure and not hundreds of thousands.
    long dark = 0;
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x) {
            // The gray image covers 8 by 4 pixels at the corner, the RGB one 2 by 2 pixels at (20,
            // 20).
            const bool inside = (x < 8 && y < 4) || (x >= 20 && x < 22 && y >= 20 && y < 22);
            const std::uint8_t* pixel = &turned.pixels[(std::size_t(y) * turned.width + x) * 3];
            if (!inside && (pixel[0] != 255 || pixel[1] != 255 || pixel[2] != 255)) ++dark;
        }
    EXPECT_EQ(dark, 0);
}

TEST(PclxlReader, PagesTakeTheirOrientationSizeSidesAndSource)
{
    // The two functions write into the stream at different points: `session` up to BeginSession,
    // `page_attributes` only the attributes, since in PCL XL these come before their operator.
    // Width and height are pixels after the page is turned.
    struct Case {
        const char* name;
        std::function<void(Stream&)> session;
        std::function<void(Stream&)> page_attributes;
        const char* media;
        int width, height;
        printer_sim::PageOrientation orientation;
        printer_sim::PageSides sides;
        bool back;
        int source, copies;
    };
    using printer_sim::PageOrientation;
    using printer_sim::PageSides;
    auto inch_session = [](Stream& s) { s.begin_session(150); };
    // A landscape page has its long side across: for A4 at 150 dpi, 297 / 25.4 * 150 = 1753.9
    // gives a width of 1754, and 210 mm gives a height of 1240.
    const Case cases[] = {
        {"A4 landscape", inch_session, [](Stream& s) { s.ubyte(1).attr(kOrientation).ubyte(kA4).attr(kMediaSize); },
         "A4", 1754, 1240, PageOrientation::landscape, PageSides::simplex, false, 0, 1},
        {"custom millimetres", inch_session,
         [](Stream& s) {
             // 100 by 150 mm at 150 dpi is 590.6 by 885.8 pixels, so the expected 591 by 886 needs
             // rounding to the nearest pixel, not down.
             s.ubyte(0).attr(kOrientation).uint16_xy(100, 150).attr(kCustomMediaSize).ubyte(kMillimeter).attr(
                 kCustomMediaSizeUnits);
         },
         "Custom", 591, 886, PageOrientation::portrait, PageSides::simplex, false, 0, 1},
        {"custom inches as reals, reverse landscape", inch_session,
         [](Stream& s) {
             // 4 by 6 inches is 600 by 900 pixels before turning. Reverse landscape swaps the
             // sides, as landscape does.
             s.ubyte(3).attr(kOrientation).real32_xy(4.0f, 6.0f).attr(kCustomMediaSize).ubyte(kInch).attr(
                 kCustomMediaSizeUnits);
         },
         "Custom", 900, 600, PageOrientation::reverse_landscape, PageSides::simplex, false, 0, 1},
        {"duplex back side from tray 4", inch_session,
         [](Stream& s) {
             s.ubyte(0).attr(kOrientation).ubyte(kLetter).attr(kMediaSize).ubyte(4).attr(kMediaSource);
             s.ubyte(1).attr(kDuplexPageMode).ubyte(1).attr(kDuplexPageSide);
         },
         "Letter", 1275, 1650, PageOrientation::portrait, PageSides::duplex_vertical_binding, true, 4, 3},
        {"session in millimetres", [](Stream& s) {
             // The resolution differs by axis and is given per millimetre: 210 mm * 4 = 840 across
             // and 297 mm * 2 = 594 down. Reverse portrait leaves the sides as they are.
             s.ubyte(kMillimeter).attr(kMeasure).uint16_xy(4, 2).attr(kUnitsPerMeasure).op(kBeginSession);
         },
         [](Stream& s) { s.ubyte(2).attr(kOrientation).ubyte(kA4).attr(kMediaSize).ubyte(0).attr(kSimplexPageMode); },
         "A4", 840, 594, PageOrientation::reverse_portrait, PageSides::simplex, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        s.raw(kHeader);
        c.session(s);
        s.open_data_source();
        c.page_attributes(s);
        s.op(kBeginPage);
        // The copy count is an attribute of EndPage, so it is written after BeginPage. It is left
        // out for 1, which makes those cases check the default as well.
        if (c.copies != 1) s.uint16(static_cast<std::uint16_t>(c.copies)).attr(kPageCopies);
        s.end_page().raw(session_end());
        const auto result = printer_sim::pclxl_decode(s.bytes);
        ASSERT_TRUE(result.errors.empty()) << printer_sim::pclxl_error_name(result.errors[0].code);
        ASSERT_EQ(result.pages.size(), 1u);
        const DecodedPage& page = result.pages[0];
        EXPECT_EQ(page.media_name, c.media);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_EQ(page.orientation, c.orientation);
        EXPECT_EQ(page.sides, c.sides);
        EXPECT_EQ(page.back_side, c.back);
        EXPECT_EQ(page.media_source, c.source);
        EXPECT_EQ(page.copies, c.copies);
        // A page without images is white, and gray.
        EXPECT_EQ(page.colour, printer_sim::PageColour::gray);
        EXPECT_EQ(page.pixels, std::vector<std::uint8_t>(std::size_t(c.width) * c.height, 0xff));
    }
}

// Page 2 of three carries one fault: it alone is dropped, with one error, and page 3
// decodes as if nothing happened.
TEST(PclxlReader, AFaultOnAPageDropsThatPageAndTheStreamGoesOn)
{
    const Picture picture = test_picture(16, 4, 3);
    const std::string rows = padded_rows(picture, 0, 4);
    // A marker inside the coded data of the one scan.
    std::string damaged_jpeg = jpeg(picture, 0, 4);
    // Finds the start-of-scan marker. Its header is followed directly by the coded data.
    const std::size_t scan = damaged_jpeg.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    // The segment's length, high byte first. It counts its own two bytes but not the marker, hence
    // the 2 added below to reach the coded data.
    const std::size_t header = (std::uint8_t(damaged_jpeg[scan + 2]) << 8) | std::uint8_t(damaged_jpeg[scan + 3]);
    const std::size_t coded = scan + 2 + header;
    // Overwrites two coded bytes and leaves the length as it was, so the fault lies in the coded
    // data alone and not in a JPEG that is too short.
    damaged_jpeg.replace(coded + 2, 2, "\xff\xd3");
    // An RGB page with one 16 by 4 image at (10, 10): `image` writes BeginImage to EndImage.
    auto rgb_page = [](std::function<void(Stream&)> image) {
        // Holds `image` by value because the returned function runs later, in the loop over the
        // cases, when the parameter is gone.
        return [image](Stream& s) {
            s.begin_page(kLetter).color_space(kRgb).cursor(10, 10);
            image(s);
            s.end_page();
        };
    };
    auto image_with = [&](std::uint8_t compression, const std::string& block) {
        // Copies the block for the same reason: several cases pass a temporary string that ends
        // with its own table entry.
        return rgb_page([=](Stream& s) { s.begin_image(16, 4, 16, 4).read_image(0, 4, compression, block).end_image(); });
    };
    // `page` writes all of page 2, from the attributes of its BeginPage to its EndPage, so that a
    // case can damage any part of it.
    struct Case {
        const char* name;
        std::function<void(Stream&)> page;
        PclxlError code;
    };
    const Case cases[] = {
        {"wrongly typed attribute",
         [](Stream& s) { s.uint16(0).attr(kOrientation).ubyte(kLetter).attr(kMediaSize).op(kBeginPage).end_page(); },
         PclxlError::illegal_attribute_type},
        {"attribute the operator does not take",
         [](Stream& s) {
             // Each attribute is well formed. The fault is that SetCursor is given a colour space.
             s.begin_page(kLetter).sint16_xy(1, 1).attr(kPoint).ubyte(1).attr(kColorSpace).op(kSetCursor).end_page();
         },
         PclxlError::illegal_attribute},
        {"attribute given twice",
         [](Stream& s) {
             s.begin_page(kLetter).ubyte(1).attr(kColorSpace).ubyte(2).attr(kColorSpace).op(kSetColorSpace);
             s.end_page();
         },
         PclxlError::illegal_attribute},
        {"no media size", [](Stream& s) { s.ubyte(0).attr(kOrientation).op(kBeginPage).end_page(); },
         PclxlError::missing_attribute},
        {"media size outside the table",
         [](Stream& s) { s.ubyte(0).attr(kOrientation).ubyte(99).attr(kMediaSize).op(kBeginPage).end_page(); },
         PclxlError::illegal_attribute_value},
        {"operator outside the subset", [](Stream& s) { s.begin_page(kLetter).op(0x85).end_page(); },
         PclxlError::unsupported_operator},
        {"operator outside the subset with data",
         [](Stream& s) { s.begin_page(kLetter).op(0x85).data("some data").end_page(); },
         PclxlError::unsupported_operator},
        {"value without its attribute id", [](Stream& s) { s.begin_page(kLetter).ubyte(1).op(kSetColorSpace).end_page(); },
         PclxlError::illegal_operator_sequence},
        {"image past the page's right edge",
         rgb_page([](Stream& s) { s.cursor(600, 10).begin_image(16, 4, 16, 4).end_image(); }),
         PclxlError::image_outside_page},
        {"image above the page", rgb_page([](Stream& s) { s.cursor(0, -1).begin_image(16, 4, 16, 4).end_image(); }),
         PclxlError::image_outside_page},
        {"block past the image's rows",
         rgb_page([&](Stream& s) { s.begin_image(16, 4, 16, 4).read_image(2, 4, kNoCompression, rows).end_image(); }),
         PclxlError::image_outside_page},
        {"page over 64 inches",
         [](Stream& s) {
             // Only one side is over the limit: 65 inches against 64, while the other is 10. At 72
             // dpi this is 4680 by 720 pixels.
             s.ubyte(0).attr(kOrientation).uint16_xy(65, 10).attr(kCustomMediaSize).ubyte(kInch).attr(kCustomMediaSizeUnits);
             s.op(kBeginPage).end_page();
         },
         PclxlError::page_too_large},
        {"indexed pixels",
         rgb_page([](Stream& s) {
             s.ubyte(1).attr(kColorMapping).ubyte(2).attr(kColorDepth).uint16(16).attr(kSourceWidth).uint16(4).attr(
                 kSourceHeight);
             s.uint16_xy(16, 4).attr(kDestinationSize).op(kBeginImage).end_image();
         }),
         PclxlError::illegal_attribute_value},
        {"run-length data cut short", image_with(kRunLength, run_length(rows).substr(0, 20)),
         PclxlError::damaged_image_data},
        {"run-length data past the block", image_with(kRunLength, run_length(rows + std::string(8, 'x'))),
         PclxlError::damaged_image_data},
        {"delta-row count past the data", image_with(kDeltaRow, std::string("\x10\x00\x40\x01\x02\x03", 6)),
         PclxlError::damaged_image_data},
        {"delta-row command past the row's end",
         image_with(kDeltaRow, std::string("\x05\x00\x5f\x0f\x01\x02\x03", 7) + std::string(6, '\0')),
         PclxlError::damaged_image_data},
        {"delta rows past the block", image_with(kDeltaRow, std::string(10, '\0')), PclxlError::damaged_image_data},
        {"damaged JPEG", image_with(kJpeg, damaged_jpeg), PclxlError::damaged_image_data},
        {"JPEG cut short", image_with(kJpeg, jpeg(picture, 0, 4).substr(0, 200)), PclxlError::damaged_image_data},
        {"JPEG of other rows than its block", image_with(kJpeg, jpeg(picture, 0, 2)), PclxlError::damaged_image_data},
        {"no JPEG at all", image_with(kJpeg, "not a JPEG image"), PclxlError::damaged_image_data},
        {"uncompressed data short of its rows", image_with(kNoCompression, rows.substr(1)),
         PclxlError::damaged_image_data},
        {"block byte length unlike the data",
         rgb_page([&](Stream& s) {
             s.begin_image(16, 4, 16, 4).uint16(0).attr(kStartLine).uint16(4).attr(kBlockHeight);
             // The attribute announces 5 bytes while the data that follows has 4 rows of 48 bytes,
             // 192 in all. The block itself is complete, so only the disagreement can be the
             // fault.
             s.ubyte(kNoCompression).attr(kCompressMode).uint32(5).attr(kBlockByteLength).op(kReadImage).data(rows);
             s.end_image();
         }),
         PclxlError::damaged_image_data},
        {"ReadImage without its data",
         rgb_page([](Stream& s) {
             s.begin_image(16, 4, 16, 4).uint16(0).attr(kStartLine).uint16(4).attr(kBlockHeight);
             // EndImage comes where the data of ReadImage is due.
             s.ubyte(kNoCompression).attr(kCompressMode).op(kReadImage).end_image();
         }),
         PclxlError::missing_data},
        {"data after an operator that takes none", [](Stream& s) { s.begin_page(kLetter).data("abc").end_page(); },
         PclxlError::missing_data},
        {"ReadImage outside an image",
         [&](Stream& s) { s.begin_page(kLetter).read_image(0, 4, kNoCompression, rows).end_page(); },
         PclxlError::illegal_operator_sequence},
        {"SetCursor inside an image",
         rgb_page([](Stream& s) { s.begin_image(16, 4, 16, 4).cursor(1, 1).end_image(); }),
         PclxlError::illegal_operator_sequence},
        {"EndPage with its image open", rgb_page([](Stream& s) { s.begin_image(16, 4, 16, 4); }),
         PclxlError::illegal_operator_sequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        s.raw(session_start()).raw(good_page());
        c.page(s);
        // A good page on both sides shows that the fault neither reaches back nor stops the reader
        // from finding the next BeginPage.
        s.raw(good_page()).raw(session_end());
        const auto result = printer_sim::pclxl_decode(s.bytes);
        // The last page is number 3 even where the BeginPage of page 2 was itself refused: a
        // dropped page still uses up its number.
        EXPECT_EQ(numbers(result.pages), (std::vector<int>{1, 3}));
        // Exactly one error is expected, so the rest of a faulty page has to be passed over in
        // silence, including an EndPage that no longer fits.
        EXPECT_EQ(seen(result.errors), (std::vector<ErrorSeen>{{c.code, 2}}));
    }
}

// Faults that cost more than a page: the header, the session, a byte that is no tag, and
// a stream that ends early.
TEST(PclxlReader, StreamFaultsAreRecordedAndKeepThePagesBeforeThem)
{
    // `pages` are the numbers of the pages that survive, and `ended` says whether the reader still
    // got to the exit after the fault.
    struct Case {
        const char* name;
        std::string stream;
        std::vector<int> pages;
        std::vector<ErrorSeen> errors;
        bool ended;  // at its universal exit
    };
    // Has no header of its own, so each header case can put its own line in front. Its good page
    // must not come out, since nothing after a refused header is decoded.
    const std::string body = Stream().begin_session(kSmallDpi).open_data_source().bytes + good_page() + session_end();
    Stream cut_data;
    cut_data.raw(session_start()).raw(good_page()).begin_page(kLetter).cursor(0, 0).begin_image(8, 4, 8, 4);
    cut_data.uint16(0).attr(kStartLine).uint16(4).attr(kBlockHeight).ubyte(0).attr(kCompressMode).op(kReadImage);
    // The data tag announces 32 bytes, the 8 by 4 gray pixels. The text brings 21, and the PJL
    // line the loop appends brings 10 more: 31, one short. A longer text would complete the block
    // and change the fault.
    cut_data.byte(0xfa).raw(std::string("\x20\x00\x00\x00", 4)).raw("only part of the rows");
    // Unlike a fault within a page, these lose the good pages behind them too, yet each is
    // recorded once. Where the stream has an exit the reader must still find it, or the job text
    // after it would be swallowed.
    const Case cases[] = {
        {"big-endian binding", "( HP-PCL XL;2;0\n" + body, {}, {{PclxlError::unsupported_binding, 0}}, true},
        {"ASCII binding", "' HP-PCL XL;2;0\n" + body, {}, {{PclxlError::unsupported_binding, 0}}, true},
        {"header without its revision", ") HP-PCL XL;2\n" + body, {}, {{PclxlError::bad_stream_header, 0}}, true},
        {"universal exit in place of the header", kUniversalExit, {},
         {{PclxlError::bad_stream_header, 0}}, true},
        {"resolution over 1200 dpi", Stream().raw(kHeader).begin_session(1300).open_data_source().bytes + good_page() +
                                         good_page() + session_end(),
         {}, {{PclxlError::page_too_large, 0}}, true},
        {"a byte that is no tag", session_start() + good_page() + Stream().begin_page(kLetter).byte(0x3f).bytes +
                                      good_page() + session_end(),
         {1}, {{PclxlError::illegal_tag, 2}}, true},
        {"a length past the data", cut_data.bytes, {1}, {{PclxlError::data_past_end, 2}}, false},
        {"exit with a page open", session_start() + good_page() + Stream().begin_page(kLetter).raw(kUniversalExit).bytes,
         {1}, {{PclxlError::stream_unfinished, 2}}, true},
        {"EndPage outside a page", session_start() + Stream().end_page().bytes + good_page() + session_end(), {1},
         {{PclxlError::illegal_operator_sequence, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer_sim::PclxlReader* reader = printer_sim::pclxl_open();
        const std::string job = c.stream + "@PJL EOJ\r\n";
        const std::size_t used =
            printer_sim::pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(job.data()), job.size());
        EXPECT_EQ(printer_sim::pclxl_ended(reader), c.ended);
        // A stream without its exit has no end to measure from: the text after it is taken as
        // image data, so the rest is compared only for the others.
        if (c.ended) {
            EXPECT_EQ(job.substr(used), "@PJL EOJ\r\n");
        }
        // Tells the reader that no more bytes will come. Until then a block that is short may just
        // be waiting for its next piece. Streams that reached their exit are finished as well, and
        // must gain no second fault by it.
        printer_sim::pclxl_finish(reader);
        EXPECT_EQ(numbers(printer_sim::pclxl_take_pages(reader)), c.pages);
        EXPECT_EQ(seen(printer_sim::pclxl_take_errors(reader)), c.errors);
        printer_sim::pclxl_close(reader);
    }
}

TEST(PclxlReader, PagesPastTheMemoryLimitAreRefusedBeforeAnyAllocation)
{
    printer_sim::PclxlLimits limits;
    // 1,048,576 bytes lies between the two forms of a Letter page at 72 dpi: 484,704 bytes in gray
    // and 1,454,112 in RGB.
    limits.page_bytes = 1 << 20;
    // Letter at 150 dpi is 2 MB of gray; at 72 dpi 0.5 MB of gray but 1.5 MB of RGB.
    Stream s;
    // 1275 by 1650 pixels is 2,103,750 bytes, so this page is over the limit in gray already.
    s.raw(session_start(150)).begin_page(kLetter).end_page().raw(session_end());
    auto result = printer_sim::pclxl_decode(s.bytes, limits);
    EXPECT_TRUE(result.pages.empty());
    EXPECT_EQ(seen(result.errors), (std::vector<ErrorSeen>{{PclxlError::insufficient_memory, 1}}));

    const Picture picture = test_picture(8, 4, 1);
    Stream rgb;
    // Page 2 fits as it begins and goes over the limit only as it turns RGB. No rows are sent for
    // its image, so the refusal cannot depend on reading any.
    rgb.raw(session_start()).raw(good_page()).begin_page(kLetter).color_space(kRgb).cursor(0, 0).begin_image(8, 4, 8, 4);
    rgb.end_image().end_page().raw(good_page()).raw(session_end());
    result = printer_sim::pclxl_decode(rgb.bytes, limits);
    // The refusal costs page 2 alone, and the gray page after it still fits.
    EXPECT_EQ(numbers(result.pages), (std::vector<int>{1, 3}));
    EXPECT_EQ(seen(result.errors), (std::vector<ErrorSeen>{{PclxlError::insufficient_memory, 2}}));
}

namespace {

// PackBits codings of padded rows that a writer may choose: each a valid stream of the rows.
std::string one_byte_literals(const std::string& rows)
{
    // In PackBits a control byte of 0 announces one literal byte, so the result is twice as long
    // as the rows.
    std::string out;
    for (char c : rows) out += std::string(1, '\0') + c;
    return out;
}

// A control byte of 0xff repeats the next byte twice. Bytes that differ from their neighbour go
// out as single literals, so ff 00 00 becomes the four bytes 00 ff ff 00.
std::string pairs_as_repeats(const std::string& rows)
{
    std::string out;
    // Runs over the rows as one string, so a pair may span two of them. The index moves by 2 or 1
    // in the body, depending on the coding chosen.
    for (std::size_t at = 0; at < rows.size();) {
        if (at + 1 < rows.size() && rows[at] == rows[at + 1]) {
            out += std::string(1, static_cast<char>(0xff)) + rows[at];
            at += 2;
        } else {
            out += std::string(1, '\0') + rows[at];
            ++at;
        }
    }
    return out;
}

// Needs rows.size() to be a multiple of row_bytes. Otherwise the last control byte would announce
// more bytes than substr() can give.
std::string literals_per_row(const std::string& rows, std::size_t row_bytes)
{
    std::string out;
    for (std::size_t row = 0; row < rows.size(); row += row_bytes)
        for (std::size_t at = row; at < row + row_bytes; at += 128) {
            // A literal run holds at most 128 bytes. A row of 904 gives seven full runs and one of
            // 8, each behind its control byte, so it grows to 912 bytes.
            const std::size_t count = std::min<std::size_t>(128, row + row_bytes - at);
            out += static_cast<char>(count - 1);
            out += rows.substr(at, count);
        }
    return out;
}

}  // namespace

// A solid colour's rows have no runs of three; however a writer codes them, the block is as
// long as PackBits can make it and decodes to its rows.
TEST(PclxlReader, EveryPackBitsCodingOfABlockDecodesEvenWhenLongerThanItsRows)
{
    constexpr int kWidth = 301, kLines = 8;  // 903 bytes a row, padded to 904
    Picture picture{kWidth, kLines, 3, {}};
    for (int i = 0; i < kWidth * kLines; ++i) picture.pixels.insert(picture.pixels.end(), {0xff, 0x00, 0x00});
    // Eight rows of 904 bytes are 7232. Coded as single literals they take 14,464, so a reader may
    // not refuse a block just for being longer than its rows.
    const std::string rows = padded_rows(picture, 0, kLines);
    struct Case {
        const char* name;
        std::string block;
    };
    const Case cases[] = {
        {"runs of three as repeats", run_length(rows)},
        {"every byte a literal of its own", one_byte_literals(rows)},
        {"runs of two as repeats", pairs_as_repeats(rows)},
        {"literals restarted at each row", literals_per_row(rows, rows.size() / kLines)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        s.raw(session_start()).begin_page(kLetter).color_space(kRgb).cursor(3, 5).begin_image(kWidth, kLines, kWidth, kLines);
        s.read_image(0, kLines, kRunLength, c.block).end_image().end_page();
        const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
        EXPECT_EQ(seen(result.errors), std::vector<ErrorSeen>{});
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_TRUE(shows_exactly(result.pages[0], picture, 3, 5, 0, kLines));
    }
    // Past the longest coding of its rows the data is damaged.
    Stream s;
    s.raw(session_start()).begin_page(kLetter).color_space(kRgb).cursor(3, 5).begin_image(kWidth, kLines, kWidth, kLines);
    // 0x80 is the PackBits control byte that does nothing, so the 200 extra bytes yield no pixels.
    // The block is at fault for its length alone: 14,664 bytes against the 14,464 that one literal
    // a byte needs.
    s.read_image(0, kLines, kRunLength, one_byte_literals(rows) + std::string(200, '\x80')).end_image().end_page();
    const auto result = printer_sim::pclxl_decode(s.raw(session_end()).bytes);
    EXPECT_EQ(seen(result.errors), (std::vector<ErrorSeen>{{PclxlError::damaged_image_data, 1}}));
}

namespace {

// High byte first, unlike the counts and lengths in the PCL XL data above, which are written low
// byte first.
std::string be16(std::uint16_t v)
{
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

std::string be_float(float f)
{
    std::uint32_t bits;
    // Copies the bits of the float as they are, which a cast to an integer would not do: 1.0f
    // becomes 3f 80 00 00.
    std::memcpy(&bits, &f, sizeof bits);
    return be16(static_cast<std::uint16_t>(bits >> 16)) + be16(static_cast<std::uint16_t>(bits));
}

// The fax model's records of a cover: the form "F1", the text preamble, a font and a size,
// two texts of which the second keeps the font and size.
std::string cover_records()
{
    std::string r = "Eg" + be16(2) + "F1";
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) r += be_float(f);
    r += '\0';
    // The literal is split after its hex escapes because "A" is a hex digit and would be read as
    // part of them. The length of 19 is given because the text contains zero bytes.
    r += std::string("ARAK\x02" "AL\x01\0\0\0\x0d" "AM\x02\x04\0\0\0", 19);
    // The 5 is the font number and the 50 the size that the test below expects on both texts,
    // although they are written only once, ahead of them.
    r += "DA" + be16(5) + "Db";
    for (float f : {50.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f}) r += be_float(f);
    for (const auto& [x, y, text] : {std::tuple{100.0f, 200.0f, std::string("To:")},
                                     std::tuple{300.5f, 200.0f, std::string("Head office")}}) {
        // A text is its position, then the count of its advances with one float for each
        // character, then the count again and the characters. The two counts have to agree with
        // the text, here 3 and 11.
        r += "Dd" + be_float(x) + be_float(y) + '\x02' + be16(static_cast<std::uint16_t>(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i) r += be_float(25.0f);
        r += be16(static_cast<std::uint16_t>(text.size())) + text;
    }
    return r;
}

}  // namespace

TEST(PclxlReader, TheFaxModelsRecordsBetweenPagesLayFormsAndTextsOverTheNextPage)
{
    // The records stand after the data source is opened and before the first BeginPage, the place
    // where the reader takes them.
    const std::string job = session_start() + cover_records() + good_page() + good_page() + session_end();
    // One and five bytes cut the records inside their names, counts and floats, so a half-read
    // record has to be kept until the next feed.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, job.size()}) {
        SCOPED_TRACE(piece);
        printer_sim::PclxlReader* reader = printer_sim::pclxl_open();
        for (std::size_t at = 0; at < job.size(); at += piece)
            printer_sim::pclxl_feed(reader, reinterpret_cast<const std::uint8_t*>(job.data()) + at,
                                    std::min(piece, job.size() - at));
        EXPECT_TRUE(printer_sim::pclxl_ended(reader));
        EXPECT_TRUE(printer_sim::pclxl_take_errors(reader).empty());
        const std::vector<DecodedPage> pages = printer_sim::pclxl_take_pages(reader);
        printer_sim::pclxl_close(reader);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].forms, std::vector<std::string>{"F1"});
        ASSERT_EQ(pages[0].texts.size(), 2u);
        const printer_sim::DeviceText& second = pages[0].texts[1];
        EXPECT_EQ(second.text, "Head office");
        EXPECT_EQ(second.font, 5) << "the font before it";
        EXPECT_EQ(second.em, 50.0);
        // The values in the records are exact as floats, so they can be compared with doubles
        // without a tolerance.
        EXPECT_EQ(second.x, 300.5);
        EXPECT_EQ(second.y, 200.0);
        EXPECT_EQ(second.advances, std::vector<double>(11, 25.0));
        EXPECT_EQ(pages[0].texts[0].text, "To:");
        EXPECT_TRUE(pages[1].forms.empty() && pages[1].texts.empty()) << "the records lay over one page";
    }
}

TEST(PclxlReader, TheFaxModelsRecordsInsideAPageOrCutByTheEndAreFaults)
{
    // Inside a page the letters are read as PCL XL, where "E" is no tag: the page is lost.
    std::string page = good_page();
    // Puts the two letters before the page's last byte, its EndPage, so they arrive while the page
    // is still open.
    const std::string in_page = session_start() + page.insert(page.size() - 1, cover_records().substr(0, 2)) +
                                session_end();
    const auto inside = printer_sim::pclxl_decode(in_page);
    // Asks only that there is a fault. Whatever pages are left, none may carry a text from the
    // records.
    EXPECT_FALSE(inside.errors.empty());
    for (const DecodedPage& decoded : inside.pages) EXPECT_TRUE(decoded.texts.empty());

    const std::string records = cover_records();
    // Drops the last 3 characters of "Head office": the record announces 11 and 8 arrive. No page
    // has begun, so the fault is counted on page 0.
    const auto cut = printer_sim::pclxl_decode(session_start() + records.substr(0, records.size() - 3));
    ASSERT_EQ(seen(cut.errors), (std::vector<ErrorSeen>{{PclxlError::data_past_end, 0}}));
    EXPECT_TRUE(cut.pages.empty());
}
