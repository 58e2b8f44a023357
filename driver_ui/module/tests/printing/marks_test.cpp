// The page marks as the rendering module asks for them: the page frame at STARTPAGE, text
// stamps with their frames at the layout's placements, repeated stamps with their mark
// origins, picture stamps, header and footer lines, and the page added at the document's end.
#include <cmath>
#include <regex>

#include "driver_ui/common/testing/bmp_writer.h"
#include "driver_ui/module/tests/printing/printing_fixture.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/mul_div.h"

namespace {

using namespace printing_test;

constexpr WORD kStampText = 299, kStampColor = 301, kStampFrame = 302, kStampPosition = 303, kStampFont = 304;
constexpr WORD kStampOverlay = 1287, kStampRepeat = 1288, kStampScale = 1856, kStampPicture = 1857;
constexpr WORD kPrintQuality = 20, kPaperSize = 8, kItemFont = 357, kItemColor = 373;
constexpr double kPi = 3.1415926536;

// The height is given in points and stored as a positive number, the form in which the tests set a
// stamp's font. Escapement is in tenths of a degree, so 300 is 30 degrees.
LOGFONTW dejavu(LONG points, LONG weight, LONG escapement = 0)
{
    LOGFONTW f{};
    f.lfHeight = points;
    f.lfWeight = weight;
    f.lfEscapement = escapement;
    const char16_t face[] = u"DejaVu Sans";
    // The size of face includes its terminator, so the copied name is closed. It takes 12
    // characters and fits the 32 of lfFaceName.
    std::memcpy(f.lfFaceName, face, sizeof face);
    return f;
}

// The text's extent and ascent at a print size, measured where the module measures it.
struct Measured {
    LONG width, height, ascent;
};
// Expected positions are built from these measurements instead of fixed numbers, so the tests
// don't depend on the exact metrics of the installed font.
Measured measure(const std::u16string& text, LONG points, LONG weight)
{
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // At 600 dpi a point size becomes points * 600 / 72 pixels: 36 points are 300. The minus sign
    // asks for that height as the character height, without the internal leading.
    LOGFONTW f = dejavu(-MulDiv(points, 600, 72), weight);
    HFONT font = CreateFontIndirectW(&f);
    HGDIOBJ old = SelectObject(display, font);
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT makes DrawTextW grow the rectangle to fit the text and draw nothing. The
    // rectangle starts at 0,0, so its right and bottom are the width and height.
    DrawTextW(display, text.c_str(), -1, &r, DT_CALCRECT | DT_NOCLIP);
    TEXTMETRICW tm{};
    GetTextMetricsW(display, &tm);
    // The old font goes back into the DC first, because a GDI object should not be deleted while
    // it is selected.
    SelectObject(display, old);
    DeleteObject(font);
    DeleteDC(display);
    return Measured{r.right, r.bottom, tm.tmAscent};
}

// The values of "name=x,y" in a recorded line.
POINT point_of(const std::string& line, const std::string& name)
{
    std::smatch m;
    const std::regex pattern(name + "=(-?[0-9]+),(-?[0-9]+)");
    if (!std::regex_search(line, m, pattern))
        return POINT{-99999, -99999};
    return POINT{std::stoi(m[1]), std::stoi(m[2])};
}

std::string joined(const std::vector<std::string>& calls)
{
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

// rfind with position 0 tests for a prefix. A short start also takes longer names: "DrvStroke"
// finds DrvStrokePath, and "DrvStretchBlt" finds DrvStretchBltROP.
std::vector<std::string> calls_starting(const std::vector<std::string>& calls, const std::string& start)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(start, 0) == 0)
            out.push_back(c);
    return out;
}

class Marks : public Printing {
protected:
    // Every test begins with an open document on a DC, so print_page can start pages at once.
    // Elements 2 and 3 of both frames give a width of 4800 and a height of 6800, and the centres
    // worked out in the tests rest on these.
    void SetUp() override
    {
        Printing::SetUp();
        ASSERT_NE(create(), nullptr);
        ASSERT_GT(start_doc(), 0);
        set_number(kPrintQuality, 600);
        peer.this_page.frameA[2] = peer.this_page.frameB[2] = 4800;
        peer.this_page.frameA[3] = peer.this_page.frameB[3] = 6800;
    }
    // One page: its marks are drawn at its end.
    std::vector<std::string> print_page()
    {
        // The recorder is emptied and the log position kept before the page starts. The returned
        // calls and peer.sequence(start) then cover this page only, even after several pages in
        // one test.
        gdi_recorder::take();
        start = peer.log.size();
        EXPECT_GT(StartPage(dc_), 0);
        EXPECT_GT(EndPage(dc_), 0);
        return gdi_recorder::take();
    }
    // Where the latest page begins in the peer's log; print_page sets it anew each time.
    std::size_t start = 0;
};

TEST_F(Marks, StartPageSendsThePaperOfTheFormAndItsMargins)
{
    print_page();
    const std::vector<escape_peer::Sent> frames = peer.of(PRVESC_SET_PAGE_FRAME);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(peer.page_frame.paper, 256) << "the DC's form is one of the model's papers";
    EXPECT_EQ(std::vector<WORD>(peer.page_frame.margins, peer.page_frame.margins + 4), std::vector<WORD>(4, 46));
    // An unknown paper size changes the paper that is sent to 256, but the margins are expected to
    // stay as they were.
    set_number(kPaperSize, 9999);
    print_page();
    EXPECT_EQ(peer.page_frame.paper, 256) << "a form that is no model paper";
    EXPECT_EQ(std::vector<WORD>(peer.page_frame.margins, peer.page_frame.margins + 4), std::vector<WORD>(4, 46));
}

TEST_F(Marks, NothingToDrawSendsNoBracket)
{
    // The overlay is asked for but there is nothing to draw. The second 0x5002 is still sent, and
    // the 0x5003 pair is not. In the second half the stamp has a text but the overlay is off, so
    // even that last 0x5002 is missing.
    peer.this_page.pageOverlay = 1;
    print_page();
    EXPECT_EQ(peer.sequence(start), "0x5002 0x5010{10} 0x5001(0) 0x5002") << "no stamp text and no picture";
    peer.this_page.pageOverlay = 0;
    set_text(kStampText, u"DRAFT");
    print_page();
    EXPECT_EQ(peer.sequence(start), "0x5002 0x5010{10} 0x5001(0)") << "no mark is due";
}

TEST_F(Marks, AFramedTurnedStampLiesWhereItsLayoutPutsIt)
{
    const std::u16string text = u"CONFIDENTIAL";
    set_text(kStampText, text);
    set_font(kStampFont, dejavu(36, FW_BOLD, 300));
    set_number(kStampRepeat, 0);
    set_number(kStampFrame, 1);
    set_number(kStampColor, RGB(0xC0, 0, 0));
    // Position 0x202 puts the stamp in the middle of the frame, which is why ox and oy below start
    // from half of 4800 and half of 6800.
    set_number(kStampPosition, 0x202);
    peer.this_page.pageOverlay = 1;
    const std::vector<std::string> calls = print_page();
    EXPECT_EQ(peer.sequence(start), "0x5002 0x5010{10} 0x5001(0) 0x5002 0x5003(1) 0x5003(0)");
    EXPECT_TRUE(peer.mark_origins.empty()) << "a stamp at a position needs no mark origin";

    // The Part's geometry, worked here: a 36-point bold text at 600 dpi, its frame and pen.
    const Measured m = measure(text, 36, FW_BOLD);
    // 7% of 300 pixels gives a pen of 21.
    const LONG pen = static_cast<LONG>(300 * 0.07);
    // The box is 1.2 times the text plus the pen, cut to whole pixels, and the text is centred in
    // it. A text 100 wide would get a box of 100 * 1.2 + 21 = 141 and start at (141 - 100) / 2 =
    // 20. The casts must cut where the module cuts, or the results drift by a pixel.
    const LONG bw = static_cast<LONG>(m.width * 1.2 + pen), bh = static_cast<LONG>(m.height * 1.2 + pen);
    const LONG tx = (bw - m.width) / 2, ty = (bh - m.height) / 2;
    const float a = static_cast<float>(30 * kPi / 180), s = std::sin(a), c = std::cos(a);
    // The width and height of the upright rectangle that encloses the turned box. It is this
    // rectangle that is centred in the frame, not the box before turning.
    const float w2 = bw * c + bh * s, h2 = bw * s + bh * c;
    // Page y grows downwards and the turn is anticlockwise, so the box's top right corner rises bw
    // * s above its top left one. Adding bw * s to oy brings that highest corner to the upper edge
    // of the centred rectangle. The leftmost corner is the top left one, so ox needs no such term.
    const float ox = 4800 / 2.0f - w2 / 2, oy = bw * s + 6800 / 2.0f - h2 / 2;
    // Turns a point of the unturned box about its top left corner, then moves it to its place on
    // the page.
    auto map = [&](float x, float y) { return std::pair<float, float>{x * c + y * s + ox, -x * s + y * c + oy}; };

    const std::vector<std::string> texts = calls_starting(calls, "DrvTextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"CONFIDENTIAL\""), std::string::npos);
    EXPECT_NE(texts[0].find("height=-300 width=0 escapement=300 weight=700"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("fore=solid 0xC00000"), std::string::npos) << texts[0];
    const auto [px, py] = map(static_cast<float>(tx), static_cast<float>(ty));
    // The text's reference point is its top-left corner; its baseline lies `ascent` below it, turned.
    const POINT at = point_of(texts[0], "at");
    // A step of ascent straight down in the unturned text becomes ascent * sin to the right and
    // ascent * cos down after the turn. One pixel of tolerance covers the rounding on the way.
    EXPECT_NEAR(at.x, static_cast<LONG>(px) + m.ascent * std::sin(a), 1.0) << texts[0];
    EXPECT_NEAR(at.y, static_cast<LONG>(py) + m.ascent * std::cos(a), 1.0) << texts[0];

    // The frame: a polygon of the inset corners, stroked with a 21-pixel pen.
    const std::vector<std::string> strokes = calls_starting(calls, "DrvStroke");
    ASSERT_EQ(strokes.size(), 1u) << joined(calls);
    EXPECT_NE(strokes[0].find("geometric"), std::string::npos);
    EXPECT_NE(strokes[0].find("width=21"), std::string::npos) << strokes[0];
    // Integer division gives half of 21 as 10. The outline is drawn this far inside the box so
    // that the thick pen stays within it: with bw = 141 the upper edge runs from 10 to 10 + 141 -
    // 21 = 130.
    const float half = static_cast<float>(pen / 2);
    const auto [x0, y0] = map(half, half);
    const auto [x1, y1] = map(half + bw - pen, half);
    char corners[64];
    // Path points are recorded in sixteenths of a pixel. Each coordinate is cut to a whole pixel
    // first and then multiplied by 16, so 130.7 is expected as 2080 and not 2091. The first two
    // corners are enough to fix place and angle.
    std::snprintf(corners, sizeof corners, "[BEC: %d,%d %d,%d", static_cast<int>(x0) * 16, static_cast<int>(y0) * 16,
                  static_cast<int>(x1) * 16, static_cast<int>(y1) * 16);
    EXPECT_NE(strokes[0].find(corners), std::string::npos) << strokes[0] << " wants " << corners;
}

// The frame's pen is 7% of the font's height for a bold font and 6% for any other: 36 points at
// 600 dpi are 300 pixels.
TEST_F(Marks, TheFramePenFollowsTheFontsWeight)
{
    const struct Row {
        LONG weight;
        // The widths come from 300 * 0.07 = 21 and 300 * 0.06 = 18. The row with weight 600 shows
        // that a semi-bold font still gets the thinner pen.
        const char* width;
    } rows[] = {{FW_BOLD, "width=21"}, {FW_NORMAL, "width=18"}, {600, "width=18"}};
    set_text(kStampText, u"DRAFT");
    set_number(kStampRepeat, 0);
    set_number(kStampFrame, 1);
    set_number(kStampPosition, 0x202);
    peer.this_page.pageOverlay = 1;
    for (const Row& row : rows) {
        // The font is changed between pages of the same document, so each page must pick up the
        // setting in force when it is printed.
        set_font(kStampFont, dejavu(36, row.weight));
        const std::vector<std::string> strokes = calls_starting(print_page(), "DrvStroke");
        ASSERT_EQ(strokes.size(), 1u) << row.weight;
        EXPECT_NE(strokes[0].find(row.width), std::string::npos) << row.weight << ": " << strokes[0];
    }
}

TEST_F(Marks, ARepeatedStampMovesTheMarkOriginPerPlacement)
{
    const std::u16string text = u"COPY";
    set_text(kStampText, text);
    set_font(kStampFont, dejavu(12, FW_NORMAL));
    set_number(kStampRepeat, 1);
    const Measured m = measure(text, 12, FW_NORMAL);
    // Frame B holds two whole boxes across and a bit more, one and a bit down: 3 x 2 placements.
    peer.this_page.frameB[2] = static_cast<float>(2 * m.width + 1);
    // One pixel more than a full row is enough to call for another row, since a box that is partly
    // outside the frame still counts as a placement.
    peer.this_page.frameB[3] = static_cast<float>(m.height + 1);
    peer.this_page.pageOverlay = 1;
    const std::vector<std::string> texts = calls_starting(print_page(), "DrvTextOut");
    ASSERT_EQ(texts.size(), 6u);
    std::vector<POINTL> expected;
    // The placements run row by row. With three columns, index 4 is column 4 % 3 = 1 and row 4 / 3
    // = 1, which puts its origin at one width and one height.
    for (LONG i = 0; i < 6; ++i) expected.push_back(POINTL{m.width * (i % 3), m.height * (i / 3)});
    ASSERT_EQ(peer.mark_origins.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(peer.mark_origins[i].x, expected[i].x) << i;
        EXPECT_EQ(peer.mark_origins[i].y, expected[i].y) << i;
        // The text has the same y in both rows because the row's offset travels in the mark
        // origin. If it were added to the text as well, the second row would be moved twice.
        EXPECT_EQ(point_of(texts[i], "at").y, m.ascent) << "each drawn where its origin leaves it";
    }
}

TEST_F(Marks, PictureStampsAreSizedByTheirHeaderAndSkipSharesAndMissingFiles)
{
    bmp_testing::BmpSpec spec;
    spec.width = 4;
    spec.height = 2;
    // A row of four 24-bit pixels is 12 bytes, already a multiple of four, so the two rows take 24
    // bytes.
    spec.pixels.assign(bmp_testing::bmp_stride(4, 24) * 2, 0x40);
    // Drive c: of the emulated system is the folder drives/c under state_, so the file written
    // here is the one the stamp names as c:\pics\logo.bmp.
    std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/pics");
    ASSERT_TRUE(bmp_testing::write_file(state_ + "/drives/c/pics/logo.bmp", bmp_testing::bmp_file_bytes(spec)));
    set_text(kStampPicture, u"c:\\pics\\logo.bmp");
    // A scale of 1000 leaves the picture at its own size, so the rectangle below depends on the
    // resolution in the file alone.
    set_number(kStampScale, 1000);
    set_number(kStampRepeat, 0);
    set_number(kStampPosition, 0x202);
    peer.this_page.pageOverlay = 1;
    // 0 pixels per metre count as 3780: 4 pixels at 600 dpi are 24 device pixels, 2 are 12.
    std::vector<std::string> blits = calls_starting(print_page(), "DrvStretchBlt");
    ASSERT_EQ(blits.size(), 1u);
    // The size is cut down, not rounded: 4 * 23622 / 3780 is 24.99 and gives 24. Centring then
    // gives a left edge of (4800 - 24) / 2 = 2388 and a top of (6800 - 12) / 2 = 3394.
    EXPECT_NE(blits[0].find("rect=2388,3394,2412,3406 "), std::string::npos) << blits[0];
    EXPECT_NE(blits[0].find("source=4x2/5 bottom-up"), std::string::npos);
    set_number(kStampOverlay, 1);
    blits = calls_starting(print_page(), "DrvStretchBltROP");
    ASSERT_EQ(blits.size(), 1u);
    // Raster operation 0x88 ANDs the source with the destination, so the page shows through where
    // the picture is white.
    EXPECT_NE(blits[0].find("rop4=0x8888"), std::string::npos) << "combined with the page";
    // A path is set in both cases, so the 0x5003 pair is still sent, with no drawing between. That
    // differs from a stamp with neither text nor picture, which sends no pair. The share is
    // refused by the form of its path.
    for (const char16_t* path : {u"\\\\server\\share\\logo.bmp", u"c:\\pics\\missing.bmp"}) {
        set_text(kStampPicture, path);
        const std::vector<std::string> calls = print_page();
        EXPECT_TRUE(calls_starting(calls, "DrvStretch").empty()) << win32::wide_to_utf8(path);
        EXPECT_EQ(peer.sequence(start), "0x5002 0x5010{10} 0x5001(0) 0x5002 0x5003(1) 0x5003(0)");
    }
}

TEST_F(Marks, HeaderAndFooterTextsShareALinePerPosition)
{
    set_font(kItemFont, dejavu(10, FW_NORMAL));
    set_number(kItemColor, RGB(0, 0, 0x80));
    peer.have_texts = true;
    peer.texts.present = 1;
    // The byte counts include the terminator: four characters of two bytes for "Pat" and seven for
    // "Report". The userHost field is left empty on purpose.
    std::memcpy(peer.texts.user, u"Pat", 8);
    std::memcpy(peer.texts.document, u"Report", 14);
    // The entries follow the order user, user and host, document, page number, date, time. The
    // first three share position 3 and are joined into one line; the page number has a position of
    // its own, and date and time are not printed.
    const WORD positions[kPrvJobTextItems] = {3, 3, 3, 0x301, kPrvTextNotPrinted, kPrvTextNotPrinted};
    std::memcpy(peer.positions, positions, sizeof positions);
    peer.page_number = 5;
    peer.this_page.textMarks = 1;
    const std::vector<std::string> texts = calls_starting(print_page(), "DrvTextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"Pat : Report\""), std::string::npos) << "an empty user-and-host text is left out";
    EXPECT_NE(texts[1].find("\"5 p.\""), std::string::npos) << texts[1];
    EXPECT_NE(texts[0].find("fore=solid 0x000080"), std::string::npos);
    // Each of the two lines sends one 0x5004 with eight bytes, its mark origin, inside the 0x5008
    // pair.
    EXPECT_EQ(peer.sequence(start), "0x5002 0x5010{10} 0x5001(0) 0x5002 0x5006 0x5008(1) 0x5004{8} 0x5004{8} 0x5008(0)");
    // Each line's point is its mark origin: the first at the bottom left, the second at the bottom right.
    const Measured line = measure(u"Pat : Report", 10, FW_NORMAL);
    ASSERT_EQ(peer.mark_origins.size(), 2u);
    EXPECT_EQ(peer.mark_origins[0].x, 0);
    // The origin is the top of the line, so it lies one line height above the lower edge of the
    // frame at 6800.
    EXPECT_EQ(peer.mark_origins[0].y, 6800 - line.height);
    EXPECT_EQ(point_of(texts[0], "at").x, 0);
}

// The rendering module's texts may fill each field to its width without a terminator: each
// line ends at its field's width and never runs on into the next field or past the record.
TEST_F(Marks, EachHeaderTextEndsAtItsFieldsWidth)
{
    set_font(kItemFont, dejavu(4, FW_NORMAL));
    // The wide frame and the 4-point font leave room for a line of 261 letters.
    peer.this_page.frameA[2] = peer.this_page.frameB[2] = 40000;
    peer.have_texts = true;
    peer.texts.present = 1;
    const struct {
        WCHAR* field;
        std::size_t width;
        char16_t fill;
    } fields[] = {
        {peer.texts.user, 64, u'A'},     {peer.texts.userHost, 32, u'B'}, {peer.texts.document, 261, u'C'},
        {peer.texts.date, 11, u'D'},     {peer.texts.time, 7, u'E'},
    };
    // Every field is filled to its last character with a letter of its own, so a read past the end
    // would show up as a foreign letter in the line.
    for (const auto& f : fields) std::fill(f.field, f.field + f.width, f.fill);
    // Six different positions keep the items from being joined, so each makes a line that can be
    // checked by itself.
    const WORD positions[kPrvJobTextItems] = {0x101, 0x103, 0x201, 0x301, 0x203, 0x303};
    std::memcpy(peer.positions, positions, sizeof positions);
    peer.page_number = 5;
    peer.this_page.textMarks = 1;
    const std::vector<std::string> texts = calls_starting(print_page(), "DrvTextOut");
    // The lines are expected in the order of the items, not of the positions. The page number is
    // the fourth item and comes from page_number, not from a text field.
    const std::string expected[] = {std::string(64, 'A'), std::string(32, 'B'), std::string(261, 'C'), "5 p.",
                                    std::string(11, 'D'), std::string(7, 'E')};
    ASSERT_EQ(texts.size(), std::size(expected)) << joined(texts);
    // The quotes on both sides pin the length: one letter too many or too few breaks the match,
    // which a search for the letters alone would not notice.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find(" \"" + expected[i] + "\" at="), std::string::npos) << texts[i];
}

TEST_F(Marks, AtTheDocumentsEndOnePageIsAddedForTheOverlayAndTexts)
{
    set_text(kStampText, u"DRAFT");
    set_font(kStampFont, dejavu(24, FW_NORMAL));
    set_number(kStampRepeat, 0);
    set_number(kStampPosition, 0x202);
    peer.have_texts = true;
    peer.texts.present = 1;
    std::memcpy(peer.texts.user, u"Pat", 8);
    peer.positions[0] = 1;
    peer.document_end.addedPageOverlay = 1;
    peer.document_end.textMarks = 1;
    // The added page takes its marks and frames from document_end, not from this_page, so the
    // frame sizes have to be set here again.
    peer.document_end.frameA[2] = peer.document_end.frameB[2] = 4800;
    peer.document_end.frameA[3] = peer.document_end.frameB[3] = 6800;
    // An ordinary page comes first. this_page asks for no marks, so the stamp and the line counted
    // below belong to the added page.
    print_page();
    gdi_recorder::take();
    ASSERT_GT(EndDoc(dc_), 0);
    const std::vector<std::string> calls = gdi_recorder::take();
    EXPECT_EQ(calls_starting(calls, "DrvStartPage").size(), 1u) << joined(calls);
    EXPECT_EQ(calls_starting(calls, "DrvSendPage").size(), 1u);
    EXPECT_EQ(calls_starting(calls, "DrvTextOut").size(), 2u) << "the stamp and the user's line";
    // The added page has to be finished before the document is closed, so DrvEndDoc must be the
    // last call recorded.
    EXPECT_EQ(calls.back().rfind("DrvEndDoc", 0), 0u);
}

}  // namespace

namespace {

using namespace printing_test;

// Two pages as an application prints them: a framed 30-degree "CONFIDENTIAL" with the header
// line on the first, then, with the stamp changed to a picture as a reset would change it, the
// picture with the header line on the second; each mark reaches the rendering module in its
// bracket on its own page.
TEST_F(Marks, TwoPagesCarryTheirStampsAndHeaderTexts)
{
    set_text(kStampText, u"CONFIDENTIAL");
    set_font(kStampFont, dejavu(36, FW_BOLD, 300));
    set_number(kStampRepeat, 0);
    set_number(kStampFrame, 1);
    set_number(kStampPosition, 0x202);
    set_font(kItemFont, dejavu(10, FW_NORMAL));
    peer.have_texts = true;
    peer.texts.present = 1;
    std::memcpy(peer.texts.document, u"Report", 14);
    // Index 2 is the document's name, so the line on both pages reads "Report".
    peer.positions[2] = 0x101;
    peer.this_page.pageOverlay = 1;
    peer.this_page.textMarks = 1;
    const std::vector<std::string> first = print_page();
    bmp_testing::BmpSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.x_pels_per_metre = spec.y_pels_per_metre = 23622;  // 600 dpi: 8 device pixels
    spec.pixels.assign(bmp_testing::bmp_stride(8, 24) * 8, 0x80);
    std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/pics");
    ASSERT_TRUE(bmp_testing::write_file(state_ + "/drives/c/pics/seal.bmp", bmp_testing::bmp_file_bytes(spec)));
    set_text(kStampText, u"");
    set_text(kStampPicture, u"c:\\pics\\seal.bmp");
    set_number(kStampScale, 1000);
    const std::vector<std::string> second = print_page();

    // Reduces the recorded calls to five kinds, in the order they came, so that one string shows
    // what was drawn and when. The space after the name makes it an exact match: a longer name
    // with the same beginning is not counted.
    auto kinds = [](const std::vector<std::string>& calls) {
        std::string out;
        for (const std::string& c : calls)
            for (const char* kind : {"DrvTextOut", "DrvStrokePath", "DrvBitBlt", "DrvStartPage", "DrvSendPage"})
                if (c.rfind(std::string(kind) + " ", 0) == 0)
                    out += (out.empty() ? "" : " ") + std::string(kind);
        return out;
    };
    // The stamp's text comes before its frame, and the header line follows the whole stamp. All of
    // them fall between the start and the sending of the page.
    EXPECT_EQ(kinds(first), "DrvStartPage DrvTextOut DrvStrokePath DrvTextOut DrvSendPage") << joined(first);
    EXPECT_EQ(kinds(second), "DrvStartPage DrvBitBlt DrvTextOut DrvSendPage") << joined(second);
    // The edges come from (4800 - 8) / 2 = 2396 and (6800 - 8) / 2 = 3396, each plus 8 for the far
    // side.
    EXPECT_NE(calls_starting(second, "DrvBitBlt")[0].find("rect=2396,3396,2404,3404 "), std::string::npos)
        << "8 pixels at 600 dpi, centred: the picture's own size, so not stretched";
    EXPECT_NE(calls_starting(second, "DrvTextOut")[0].find("\"Report\""), std::string::npos);
}

}  // namespace
