// The glyphs of text on a printer DC as the driver takes them: each glyph's outline and picture
// from the face through FONTOBJ_cGetGlyphs, the font's transform and metrics, positions in
// batches, the constant increment of a fixed-pitch face, simulated styles, the bars of
// underlined and struck-out text and ExtTextOutW's options.
#include <cairo/cairo.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/gdi/draw/tests/drawing_fixture.h"

namespace {

using namespace drawing_test;

// Draws text on a printer DC and looks at it from two sides: in the record the driver leaves, and
// inside the driver call through a probe that gets the STROBJ, the FONTOBJ and the extra
// rectangles. The fixture opens a DC whose surface hooks text, fills and blits, and selects a
// 40-pixel font; text_out() installs a probe for one call and returns the last record, from which
// field() picks single values. Outlines are checked by filling them with cairo and comparing the
// pixels with the glyph's own picture. What a test needs after the call, the probe copies out.
constexpr FLONG kTextHooks = HOOK_BITBLT | HOOK_FILLPATH | HOOK_TEXTOUT;

// A negative height asks for the em size and not the cell height, so -40 gives an em of 40 pixels.
// The escapement counts tenths of a degree, so 900 is a quarter turn.
LOGFONTW logfont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, bool italic = false, LONG escapement = 0)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfEscapement = escapement;
    // The added one takes the terminating null along. The name with its null must fit lfFaceName,
    // which holds 32 characters.
    std::memcpy(lf.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t));
    return lf;
}

// An outline filled without antialiasing (non-zero winding) into 1-bit rows over `ink`, as
// GLYPHBITS holds a picture.
std::vector<BYTE> filled(PATHOBJ* ppo, const RECTL& ink)
{
    const int width = ink.right - ink.left, height = ink.bottom - ink.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Moves the top left corner of the ink to 0,0 of the surface, since the outline's points are
    // relative to the glyph's origin and not to its ink.
    cairo_translate(cr, -ink.left, -ink.top);
    // Path points are 28.4 fixed point while ink is in whole pixels: a value of 24 is 1.5 pixels.
    auto x = [](const POINTFIX& p) { return p.x / 16.0; };
    auto y = [](const POINTFIX& p) { return p.y / 16.0; };
    for (const gdi::testing::PathChunk& chunk : gdi::testing::enumerate(ppo)) {
        std::size_t i = 0;
        // The first point of a chunk that begins a subpath is its start, and i = 1 skips it below.
        // A chunk without the flag carries on from the current point, so all its points are used.
        if (chunk.flags & PD_BEGINSUBPATH)
            cairo_move_to(cr, x(chunk.points[0]), y(chunk.points[0])), i = 1;
        // Each curve takes three points, two controls and an end, and starts at the current point.
        if (chunk.flags & PD_BEZIERS)
            for (; i + 2 < chunk.points.size(); i += 3)
                cairo_curve_to(cr, x(chunk.points[i]), y(chunk.points[i]), x(chunk.points[i + 1]),
                               y(chunk.points[i + 1]), x(chunk.points[i + 2]), y(chunk.points[i + 2]));
        else
            for (; i < chunk.points.size(); ++i) cairo_line_to(cr, x(chunk.points[i]), y(chunk.points[i]));
        if (chunk.flags & PD_CLOSEFIGURE)
            cairo_close_path(cr);
    }
    cairo_fill(cr);
    // cairo may hold drawing back, so the surface has to be flushed before its memory is read.
    cairo_surface_flush(surface);
    // Rows are padded to whole bytes: a width of 13 takes 2 bytes.
    const std::size_t row_bytes = static_cast<std::size_t>(width + 7) / 8;
    std::vector<BYTE> rows(row_bytes * static_cast<std::size_t>(height), 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint32_t word;
            // CAIRO_FORMAT_A1 packs the pixels into 32-bit words, so column 35 is in the word at
            // byte 4 of its row.
            std::memcpy(&word, data + r * cairo_image_surface_get_stride(surface) + 4 * (c / 32), 4);
            // Inside a word the order follows the machine: on a little-endian one the leftmost
            // pixel is the lowest bit. The result has the leftmost pixel in the highest bit of a
            // byte, so column 35 goes from bit 3 of its word to byte 4, mask 0x10.
            const int bit = std::endian::native == std::endian::little ? c % 32 : 31 - c % 32;
            if ((word >> bit) & 1u)
                rows[row_bytes * static_cast<std::size_t>(r) + static_cast<std::size_t>(c / 8)] |=
                    static_cast<BYTE>(0x80 >> (c % 8));
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return rows;
}

int set_bits(const std::vector<BYTE>& rows)
{
    int n = 0;
    for (BYTE b : rows) n += std::popcount(static_cast<unsigned>(b));
    return n;
}

// The drawing fixture set up for text. Fonts go through made(), so they all live until finish()
// has put SYSTEM_FONT in their place and deleted the DC.
class Glyphs : public Drawing {
protected:
    void SetUp() override
    {
        Drawing::SetUp();
        // The restart makes a new DC, so the background mode and the font have to be set after it.
        restart_with_hooks(kTextHooks);
        SetBkMode(dc_, TRANSPARENT);
        select(logfont(u"DejaVu Sans", -40));
    }
    void TearDown() override
    {
        // The batch size is not part of the DC, so without this it would carry over into the next
        // test.
        gdi::set_string_batch(0);
        Drawing::TearDown();
    }
    void select(const LOGFONTW& lf) { SelectObject(dc_, made(CreateFontIndirectW(&lf))); }
    // Draws the text with `probe` looking at what the driver got; the driver's record.
    std::string text_out(const char16_t* text, const std::function<void(STROBJ*, FONTOBJ*, RECTL*)>& probe = {})
    {
        // Probes capture the test's locals by reference, so the probe is taken out again as soon
        // as the call returns.
        settings().text_probe = probe;
        EXPECT_TRUE(TextOutW(dc_, 100, 200, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
        settings().text_probe = nullptr;
        const Calls calls = drawn();
        return calls.empty() ? std::string() : calls.back();
    }
    // Returns what follows the name up to the next space, or an empty string when the field is
    // absent, so a test can also check that the driver was not given something. A value with a
    // space in it is cut there.
    static std::string field(const std::string& record, const std::string& name)
    {
        const std::size_t at = record.find(" " + name + "=");
        if (at == std::string::npos)
            return "";
        // The 2 counts the space before the name and the equals sign after it. If no space
        // follows, the length is too large and substr stops at the end of the record.
        const std::size_t from = at + name.size() + 2;
        return record.substr(from, record.find(' ', from) - from);
    }
};

// Fetches each glyph as an outline and as a bitmap and compares the two pixel by pixel, upright
// and turned, so that a wrong scale, axis direction or offset shows.
TEST_F(Glyphs, EachGlyphsOutlineFillsWhatItsPictureShows)
{
    for (LONG escapement : {0, 900}) {
        select(logfont(u"DejaVu Sans", -40, FW_NORMAL, false, escapement));
        int glyphs = 0;
        text_out(u"g@Q", [&](STROBJ* pstro, FONTOBJ* pfo, RECTL*) {
            for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
                HGLYPH hg = pstro->pgp[i].hg;
                GLYPHDATA* outline = nullptr;
                ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<PVOID*>(&outline)), 1u);
                EXPECT_EQ(outline->hg, hg);
                // The ink is copied and the outline is filled before the second fetch, so nothing
                // later depends on the first record still being intact.
                const RECTL ink = outline->rclInk;
                PATHOBJ* path = outline->gdf.ppo;
                ASSERT_NE(path, nullptr);
                EXPECT_TRUE(gdi::testing::enumerate(path).front().flags & PD_BEGINSUBPATH);
                // The advance reaches the next glyph's origin, whole pixels apart.
                if (i + 1 < pstro->cGlyphs) {
                    const POINTL next{pstro->pgp[i + 1].ptl.x - pstro->pgp[i].ptl.x,
                                      pstro->pgp[i + 1].ptl.y - pstro->pgp[i].ptl.y};
                    // The low 32 bits of the advance are a fraction, and the part above counts
                    // sixteenths of a pixel: a step of 25 pixels should be near 400. The positions
                    // are whole pixels, so a difference of 8, half a pixel, is allowed.
                    EXPECT_NEAR(static_cast<double>(outline->ptqD.x >> 32), next.x * 16.0, 8.0) << escapement;
                    EXPECT_NEAR(static_cast<double>(outline->ptqD.y >> 32), next.y * 16.0, 8.0) << escapement;
                }
                const std::vector<BYTE> from_outline = filled(path, ink);
                GLYPHDATA* picture = nullptr;
                ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&picture)), 1u);
                const GLYPHBITS* bits = picture->gdf.pgb;
                EXPECT_EQ(bits->ptlOrigin.x, ink.left);
                EXPECT_EQ(bits->ptlOrigin.y, ink.top);
                // The sizes must agree before the bits are compared: they give both pictures the
                // same row length, and the size of from_outline decides how many bytes are read
                // from aj.
                ASSERT_EQ(bits->sizlBitmap.cx, ink.right - ink.left);
                ASSERT_EQ(bits->sizlBitmap.cy, ink.bottom - ink.top);
                const std::vector<BYTE> shown(bits->aj, bits->aj + from_outline.size());
                std::vector<BYTE> differing(shown.size());
                // Exclusive or leaves a bit set where the two pictures differ.
                for (std::size_t b = 0; b < shown.size(); ++b) differing[b] = shown[b] ^ from_outline[b];
                // Without this floor two blank pictures would pass as equal. The limit after it
                // allows 5 percent: with 400 pixels set, 20 may differ.
                EXPECT_GT(set_bits(shown), 100) << escapement;
                EXPECT_LE(set_bits(differing), set_bits(shown) / 20)
                    << "glyph " << hg << " turned " << escapement << ": the outline is where the picture is";
                ++glyphs;
            }
        });
        // An ASSERT_ inside the lambda leaves the lambda alone, and a probe that is not called
        // checks nothing; the count shows that all three glyphs were compared to the end.
        EXPECT_EQ(glyphs, 3);
    }
}

TEST_F(Glyphs, TheTransformAndMetricsAreTheFacesAtTheFontsSize)
{
    struct Case {
        LONG escapement;
        ULONG complexity;
        POINTL up;  // (0, units per em) in 28.4 device units
    };
    // Device y grows downward, so up is negative: 40 pixels * 16 = 640. A quarter turn points the
    // em to the left, and as the axes change places the transform is no longer a plain scale.
    const Case cases[] = {{0, GX_SCALE, {0, -640}}, {900, GX_GENERAL, {-640, 0}}};
    for (const Case& c : cases) {
        select(logfont(u"DejaVu Sans", -40, FW_NORMAL, false, c.escapement));
        text_out(u"A", [&](STROBJ*, FONTOBJ* pfo, RECTL*) {
            const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
            ASSERT_NE(ifi, nullptr);
            EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
            // The name fields are byte offsets from the start of the record and not pointers.
            const auto* base = reinterpret_cast<const BYTE*>(ifi);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFamilyName)), u"DejaVu Sans");
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(base + ifi->dpwszFaceName)), u"DejaVu Sans");
            EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
            EXPECT_EQ(ifi->fsSelection & (FM_SEL_BOLD | FM_SEL_ITALIC | FM_SEL_REGULAR), FM_SEL_REGULAR);
            XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
            // A null matrix asks for the class of the transform alone.
            EXPECT_EQ(XFORMOBJ_iGetXform(pxo, nullptr), c.complexity);
            // One em up in font units: 2048 * 40 / 2048 * 16 gives the 640 expected in 28.4.
            POINTL up{0, ifi->fwdUnitsPerEm}, device{};
            ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &up, &device));
            EXPECT_EQ(device.x, c.up.x) << c.escapement;
            EXPECT_EQ(device.y, c.up.y) << c.escapement << ": the em of 40 pixels, up the glyphs";
            POINTL back{};
            // The inverse goes from 28.4 device units back to whole font units, so the round trip
            // must return the em.
            ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_INV_FXTOL, 1, &device, &back));
            EXPECT_EQ(back.y, 2048);
            EXPECT_FALSE(XFORMOBJ_bApplyXform(pxo, 7, 1, &up, &device));
        });
    }
}

TEST_F(Glyphs, ManyGlyphsComeInBatchesAtTheSamePositions)
{
    // Drawn before the batch size is lowered, so that its positions can serve as the reference.
    const std::string whole = text_out(u"ABCDEFGHIJ");
    EXPECT_EQ(field(whole, "batches"), "") << "ten glyphs fit one batch";
    gdi::set_string_batch(4);
    std::vector<std::string> seen;
    const std::string batched = text_out(u"ABCDEFGHIJ", [&](STROBJ* pstro, FONTOBJ*, RECTL*) {
        // A null pgp tells the driver to fetch the glyphs by enumeration, while cGlyphs still
        // counts the whole string.
        EXPECT_EQ(pstro->pgp, nullptr);
        EXPECT_EQ(pstro->cGlyphs, 10u);
        for (const std::vector<GLYPHPOS>& batch : gdi::testing::enumerate(pstro))
            seen.push_back(std::to_string(batch.size()));
    });
    // The record and the probe both see 4+4+2, so reading the glyphs in one does not use them up
    // for the other.
    EXPECT_EQ(field(batched, "batches"), "4+4+2");
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "4", "2"}));
    EXPECT_EQ(field(batched, "at"), field(whole, "at"));
    EXPECT_EQ(field(batched, "last"), field(whole, "last"));
}

TEST_F(Glyphs, AFixedPitchFaceHasAConstantIncrementAndMissingStylesAreSimulated)
{
    select(logfont(u"DejaVu Sans Mono", -40));
    SIZE one{};
    // The width of a lone i must be the increment of the whole face; the W in the drawn text shows
    // that a wide letter does not change it.
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"i", 1, &one));
    EXPECT_EQ(field(text_out(u"iWi"), "inc"), std::to_string(one.cx));
    EXPECT_EQ(field(text_out(u"iWi"), "sim"), "");
    select(logfont(u"DejaVu Sans Mono", -40, FW_NORMAL, false, 900));
    EXPECT_EQ(field(text_out(u"iWi"), "inc"), "") << "turned text has its own positions";
    select(logfont(u"DejaVu Sans", -40));
    EXPECT_EQ(field(text_out(u"iii"), "inc"), "") << "a proportional face has none, even for equal glyphs";

    struct Case {
        const char16_t* face;
        LONG weight;
        bool italic;
        std::string simulated;
    };
    // The last column is the record's sim field, empty where nothing has to be simulated. The row
    // with weight 900 shows that weights above FW_BOLD ask for bold too.
    const Case cases[] = {
        {u"DejaVu Sans", FW_BOLD, true, ""},
        {u"DejaVu Math TeX Gyre", FW_BOLD, false, "bold"},
        {u"DejaVu Math TeX Gyre", FW_NORMAL, true, "italic"},
        {u"DejaVu Math TeX Gyre", 900, true, "bold,italic"},
    };
    for (const Case& c : cases) {
        select(logfont(c.face, -40, c.weight, c.italic));
        EXPECT_EQ(field(text_out(u"A"), "sim"), c.simulated) << c.weight << " " << c.italic;
    }
}

TEST_F(Glyphs, UnderlineAndStrikeOutAreBarsOfTheTextsLength)
{
    LOGFONTW lf = logfont(u"DejaVu Sans", -40);
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    select(lf);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    // The extent gives the length expected of the bars without going through the driver.
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hx", 2, &size));
    std::vector<RECTL> bars;
    text_out(u"Hx", [&](STROBJ*, FONTOBJ*, RECTL* extra) {
        ASSERT_NE(extra, nullptr);
        // The list comes without a count; a rectangle of four zeros ends it.
        for (; extra->left || extra->top || extra->right || extra->bottom; ++extra) bars.push_back(*extra);
    });
    ASSERT_EQ(bars.size(), 2u);
    // The y given to TextOutW is the top of the text cell by default, so the baseline lies one
    // ascent below 200.
    const LONG baseline = 200 + tm.tmAscent;
    for (const RECTL& bar : bars) {
        EXPECT_EQ(bar.left, 100);
        EXPECT_EQ(bar.right, 100 + size.cx);
        EXPECT_GE(bar.bottom - bar.top, 1);
        EXPECT_LE(bar.bottom - bar.top, 4) << "a bar of a 40-pixel font is thin";
    }
    // The underline stands first in the list and the strike-out second. Their heights are checked
    // as ranges, since the exact place depends on the face.
    EXPECT_GT(bars[0].top, baseline) << "the underline below the baseline";
    EXPECT_LT(bars[0].bottom, baseline + tm.tmDescent);
    EXPECT_LT(bars[1].bottom, baseline) << "the strike-out above it";
    EXPECT_GT(bars[1].top, baseline - tm.tmAscent / 2);

    lf.lfEscapement = 900;
    select(lf);
    EXPECT_EQ(field(text_out(u"Hx"), "extra"), "") << "turned text has no bars";
}

TEST_F(Glyphs, ExtTextOutTakesItsRectangleWidthsAndGlyphIndexes)
{
    SetTextColor(dc_, RGB(0x10, 0x20, 0x30));
    SetBkColor(dc_, RGB(0xEE, 0xEE, 0xEE));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    const RECT rect{90, 190, 130, 260};
    const INT widths[] = {30, 25};
    // Returns the records of this one call. The rectangle goes along each time, even with options
    // that make no use of it.
    auto ext = [&](UINT options, const INT* dx, const char16_t* text, UINT count) {
        EXPECT_TRUE(ExtTextOutW(dc_, 100, 200, options, &rect, text, count, dx)) << options;
        return drawn();
    };
    const std::string base = std::to_string(200 + tm.tmAscent);
    Calls calls = ext(ETO_OPAQUE, nullptr, u"AB", 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(field(calls[0], "opaque"), "90,190,130,260") << "the rectangle given, on a transparent background";
    EXPECT_NE(calls[0].find("opaque=90,190,130,260 solid 0xEEEEEE"), std::string::npos);
    // With widths given, the second glyph starts at 100 + 30 = 130; the 25 would matter just for a
    // glyph after it.
    calls = ext(ETO_CLIPPED, widths, u"AB", 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(field(calls[0], "last"), "130," + base) << "the second glyph one given width on";
    // field() stops at the first space, so it gives the word rect alone and the coordinates need a
    // search of their own.
    EXPECT_EQ(field(calls[0], "clip"), "rect") << calls[0];
    EXPECT_NE(calls[0].find("clip=rect 90,190,130,260"), std::string::npos) << "cut to the rectangle";
    RECT clip{};
    GetClipBox(dc_, &clip);
    EXPECT_EQ(clip.right, 1000) << "the DC's clip is its own again";

    // Glyph indexes: the driver gets no characters, the same glyphs as for the text.
    std::vector<HGLYPH> of_text;
    // Collects the glyphs that the characters lead to. The probe has to be off again before the
    // call with indexes, or of_text would go on growing.
    settings().text_probe = [&](STROBJ* pstro, FONTOBJ*, RECTL*) {
        for (ULONG i = 0; i < pstro->cGlyphs; ++i) of_text.push_back(pstro->pgp[i].hg);
    };
    ext(0, nullptr, u"AB", 2);
    settings().text_probe = nullptr;
    ASSERT_EQ(of_text.size(), 2u);
    // The text argument now holds glyph indexes of 16 bits each, so the handles have to fit a
    // char16_t.
    const char16_t indexes[] = {static_cast<char16_t>(of_text[0]), static_cast<char16_t>(of_text[1])};
    calls = ext(ETO_GLYPH_INDEX, nullptr, indexes, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].substr(0, calls[0].find(" at=")),
              "DrvTextOut #1 glyphs " + std::to_string(of_text[0]) + "," + std::to_string(of_text[1]));

    // Null text is accepted with a count of 0. The rectangle is then painted as a PATCOPY blit in
    // the background colour.
    calls = ext(ETO_OPAQUE, nullptr, nullptr, 0);
    EXPECT_EQ(joined(calls), joined({"DrvBitBlt #1 rect=90,190,130,260 clip=trivial brush=solid 0xEEEEEE rop4=0xF0F0"}))
        << "no text: the rectangle alone";
    EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, nullptr, u"A", 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, ETO_PDY, nullptr, u"A", 1, widths)) << "vertical advances are not taken";
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // In 32 bits, INT_MAX + INT_MAX would wrap to -2 and look like a harmless position, so the sum
    // has to be noticed and refused.
    const INT far[] = {INT_MAX, INT_MAX, 1};
    EXPECT_FALSE(ExtTextOutW(dc_, 0, 0, 0, nullptr, u"ABC", 3, far)) << "advances past every coordinate";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Glyphs, GlyphsTheFaceLacksAreRefusedAndABlankGlyphIsOneEmptyPixel)
{
    text_out(u"A ", [&](STROBJ* pstro, FONTOBJ* pfo, RECTL*) {
        HGLYPH missing = 0xFFFFFF;
        GLYPHDATA* data = nullptr;
        EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &missing, reinterpret_cast<PVOID*>(&data)), 0u);
        // The text is an A and a space, so position 1 holds the space.
        HGLYPH space = pstro->pgp[1].hg;
        // The count says 2 but a single handle stands behind the pointer, so the refusal has to
        // come before a second one is read.
        EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 2, &space, reinterpret_cast<PVOID*>(&data)), 0u)
            << "one glyph a call";
        // A blank glyph is given as a bitmap of one unset pixel, so a driver does not meet a size
        // of zero here.
        ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &space, reinterpret_cast<PVOID*>(&data)), 1u);
        EXPECT_EQ(data->gdf.pgb->sizlBitmap.cx, 1);
        EXPECT_EQ(data->gdf.pgb->sizlBitmap.cy, 1);
        EXPECT_EQ(data->gdf.pgb->aj[0], 0);
        EXPECT_GT(data->fxD, 0) << "a space still moves on";
        // The path object exists but has no chunks, so code that takes the first chunk, as the
        // outline test does with front(), needs a glyph with ink.
        ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &space, reinterpret_cast<PVOID*>(&data)), 1u);
        EXPECT_TRUE(gdi::testing::enumerate(data->gdf.ppo).empty()) << "and has no outline";
    });
}

}  // namespace
