// The road document's four pages and its printing through GDI.
#include "render/testing/road_document.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/gdi/printer/printing.h"
#include "render/testing/road_parts.h"

namespace render_testing {

// Draws a four-page test document through GDI and, call by call, through cairo on an RGB picture
// of the sheet that serves as the reference. The printing loop starts each page, sizes a picture
// from the device context if the caller wants one, and passes its cairo context to the page
// drawing. Each page function works through a PageDraw, which gathers the areas drawn and the
// first failed call. The device context is reset for the landscape page before that page starts,
// so the picture takes the turned sheet's size.
PaperPicture::PaperPicture(int width, int height, int offset_x, int offset_y)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr_(cairo_create(surface_)),
      width_(width),
      height_(height),
      offset_x_(offset_x),
      offset_y_(offset_y)
{
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    // GDI's origin is the corner of the printable area, the picture's is the corner of the sheet.
    // With offsets of 120 and 100, a point drawn at (0, 300) is read back at (120, 400).
    cairo_translate(cr_, offset_x, offset_y);
    // Without smoothing a pixel is either painted or not, so edges bring in no mixed colours.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

PaperPicture::~PaperPicture()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::uint32_t PaperPicture::at(int x, int y) const
{
    // Flushed on the first read only, so drawing must be finished before any pixel is read.
    if (!flushed_) {
        cairo_surface_flush(surface_);
        flushed_ = true;
    }
    // Rows lie a stride apart, which may be more than four bytes times the width.
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    // The top byte of an RGB24 pixel is undefined in cairo; the mask leaves 0xRRGGBB.
    return v & 0xFFFFFF;
}

namespace {

constexpr short kPaperA4 = 9;
constexpr const char16_t* kSans = u"DejaVu Sans";
constexpr const char16_t* kSerif = u"DejaVu Serif";
constexpr const char16_t* kMono = u"DejaVu Sans Mono";

// One page's drawing: its areas and the first failed call.
struct PageDraw {
    HDC dc;
    cairo_t* cr;
    Calls calls;
    RoadPageAreas areas;

    // The area is recorded only when draw_text_line reports success.
    void text(const TextLine& line)
    {
        RECT area{};
        if (draw_text_line(dc, line, cr, calls, &area))
            areas.text.push_back(area);
    }
    // Right and bottom are exclusive on both sides: RECT{0, 2040, 3200, 2260} paints columns 0 to
    // 3199 and rows 2040 to 2259.
    void fill(const RECT& r, const Colour& colour)
    {
        Selected s(dc, no_pen(), CreateSolidBrush(colour.ref()));
        // A rectangle without a pen leaves its right and bottom edges out.
        calls.check(Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1) != 0, "Rectangle");
        colour.use(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
    }
};

// The initialiser follows the order of TextLine's members; the box and background are left at
// their defaults for the caller to set.
TextLine plain(const char16_t* face, int em, Colour colour, int x, int baseline, std::u16string text)
{
    return TextLine{face, em, FW_NORMAL, false, false, false, colour, x, baseline, std::move(text)};
}

// Text in three faces, four sizes and six colours: bold, italic, bold italic, underlined, struck
// out, white on an opaque background, fixed pitch in an opaque box it is cut to, and text over a
// filled rectangle.
void text_page(PageDraw& p)
{
    TextLine title = plain(kSerif, 200, kNavy, 0, 300, u"Printing from an application");
    title.weight = FW_BOLD;
    p.text(title);
    p.text(plain(kSans, 100, kBlack, 0, 560, u"The quick brown fox jumps over the lazy dog, 0123456789."));
    TextLine italic = plain(kSerif, 117, kRed, 0, 790, u"Italic words lean to the right; the serifs stay.");
    italic.italic = true;
    p.text(italic);
    TextLine underlined = plain(kSans, 100, kGreen, 0, 1010, u"Underlined text has a bar under it.");
    underlined.underline = true;
    p.text(underlined);
    TextLine opaque = plain(kSans, 83, kWhite, 0, 1220, u"White bold letters on an opaque navy background");
    opaque.weight = FW_BOLD;
    opaque.opaque = true;
    opaque.background = kNavy;
    p.text(opaque);
    TextLine boxed = plain(kMono, 100, kBlack, 40, 1440, u"Fixed pitch, cut at the right edge of its box");
    boxed.boxed = true;
    boxed.background = kPaleYellow;
    boxed.box = RECT{0, 1330, 2400, 1490};
    p.text(boxed);
    TextLine struck = plain(kSerif, 83, kPurple, 0, 1660, u"Struck-out words are crossed through.");
    struck.strike_out = true;
    p.text(struck);
    TextLine bold_italic = plain(kSans, 117, kBlue, 0, 1900, u"Bold italic in blue");
    bold_italic.weight = FW_BOLD;
    bold_italic.italic = true;
    p.text(bold_italic);
    // Must come before the text below, which would otherwise be covered.
    p.fill(RECT{0, 2040, 3200, 2260}, kCyan);
    p.text(plain(kSans, 100, kBlack, 60, 2190, u"Transparent text over a filled rectangle"));
    for (int i = 0; i < 6; ++i)
        p.text(plain(kSerif, 83, kBlack, 0, 2500 + 110 * i,
                     u"A paragraph of body text, line " + std::u16string(1, static_cast<char16_t>(u'1' + i)) +
                         u": small letters set one line below another."));
}

// Shapes and lines under clips, and a large text cut by a clip.
void shapes_page(PageDraw& p)
{
    RECT hatched{};
    draw_shapes(p.dc, p.cr, p.calls, &hatched);
    p.areas.hatched.push_back(hatched);
    SaveDC(p.dc);
    // The same clip is set in GDI and in cairo, columns 200 to 1799 and rows 3900 to 4299. The
    // text starts at 100, so its first letter is cut on the left.
    IntersectClipRect(p.dc, 200, 3900, 1800, 4300);
    cairo_save(p.cr);
    cairo_rectangle(p.cr, 200, 3900, 1600, 400);
    cairo_clip(p.cr);
    p.text(plain(kSans, 300, kMagenta, 100, 4200, u"Clipped"));
    cairo_restore(p.cr);
    // -1 restores the state saved last, so the clip does not outlive this text.
    RestoreDC(p.dc, -1);
}

// A photo of 640 x 480 pixels in eight strips, four dots a pixel, under a title and over its
// caption.
void photo_page(PageDraw& p)
{
    TextLine title = plain(kSans, 117, kBlack, 200, 250, u"A photograph");
    title.weight = FW_BOLD;
    p.text(title);
    // At four dots a pixel the photo covers 2560 x 1920 from (200, 400), down to row 2319, above
    // the caption. Strips of 60 rows make the eight.
    p.areas.pictures.push_back(draw_photo_in_strips(p.dc, p.cr, p.calls, 200, 400, 640, 480, 4, 60));
    TextLine caption = plain(kSerif, 83, kBlack, 200, 2480,
                             u"Figure 1. A photo-like picture of 640 by 480 pixels, sent in eight strips.");
    caption.italic = true;
    p.text(caption);
}

// Landscape: a heading, a photo with its caption, shapes under a clip, and text beside them.
void landscape_page(PageDraw& p)
{
    TextLine heading = plain(kSans, 150, kDarkGreen, 200, 250, u"Landscape: text, shapes and a photo");
    heading.weight = FW_BOLD;
    p.text(heading);
    // 400 x 300 pixels become 1600 x 1200 dots, ending at row 1649; 50 rows a strip make six.
    p.areas.pictures.push_back(draw_photo_in_strips(p.dc, p.cr, p.calls, 200, 450, 400, 300, 4, 50));
    TextLine caption = plain(kSerif, 83, kBlack, 200, 1800, u"A smaller photo, in six strips.");
    caption.italic = true;
    p.text(caption);
    {
        Selected s(p.dc, no_pen(), CreateSolidBrush(kRed.ref()));
        p.calls.check(Ellipse(p.dc, 2200, 450, 3600, 1650) != 0, "Ellipse");
        // Without a pen the GDI ellipse ends one dot short of its right and bottom bounds, hence
        // 3599 and 1649. The centre is (2899.5, 1049.5) and the half axes are 699.5 and 599.5.
        const double cx = (2200 + 3599) / 2.0, cy = (450 + 1649) / 2.0;
        cairo_save(p.cr);
        cairo_translate(p.cr, cx, cy);
        cairo_scale(p.cr, (3599 - 2200) / 2.0, (1649 - 450) / 2.0);
        cairo_arc(p.cr, 0, 0, 1, 0, 2 * M_PI);
        // The path is not part of cairo's saved state, so it survives the restore, while the
        // scaling is gone.
        cairo_restore(p.cr);
        kRed.use(p.cr);
        cairo_fill(p.cr);
    }
    SaveDC(p.dc);
    IntersectClipRect(p.dc, 2200, 1900, 3600, 2600);
    cairo_save(p.cr);
    cairo_rectangle(p.cr, 2200, 1900, 1400, 700);
    cairo_clip(p.cr);
    // Larger than the clip on three sides; what remains is columns 2200 to 3199 and rows 1900 to
    // 2599. The yellow rectangle, drawn once the clip is lifted, joins it at column 3200 without a
    // gap.
    p.fill(RECT{2000, 1800, 3200, 2800}, kBlue);
    cairo_restore(p.cr);
    RestoreDC(p.dc, -1);
    p.fill(RECT{3200, 1900, 3600, 2600}, kYellow);
    TextLine beside = plain(kSerif, 100, kBlack, 4000, 700, u"Text beside shapes");
    beside.underline = true;
    p.text(beside);
    p.text(plain(kSans, 83, kBlue, 4000, 900, u"on a page turned by ResetDCW."));
    p.text(plain(kMono, 83, kBlack, 4000, 1100, u"mono 0123456789"));
}

}  // namespace

bool road_draw_page(HDC dc, int page, cairo_t* reference, RoadPageAreas* areas, std::string* failed)
{
    // Without a reference the cairo calls go to a context in error, which draws nothing.
    cairo_t* cr = reference ? reference : cairo_create(nullptr);
    PageDraw p{dc, cr, {}, {}};
    switch (page) {
    case 0: text_page(p); break;
    case 1: shapes_page(p); break;
    case 2: photo_page(p); break;
    case 3: landscape_page(p); break;
    // An unknown page number is recorded like a failed call, so the function returns false with a
    // reason.
    default: p.calls.check(false, "no such page");
    }
    // Only the context made here is destroyed; a reference stays the caller's.
    if (!reference)
        cairo_destroy(cr);
    if (areas)
        *areas = std::move(p.areas);
    if (failed)
        *failed = p.calls.failed;
    return p.calls.failed.empty();
}

DEVMODEW road_devmode(short orientation)
{
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    // The flags name the members that are meant to count; a member set without its flag would be
    // ignored.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR;
    dm.dmOrientation = orientation;
    dm.dmPaperSize = kPaperA4;
    dm.dmColor = DMCOLOR_COLOR;
    return dm;
}

// Returns the job number, or 0 when the document could not be carried through. A failed drawing
// call still gives a job number, so callers must look at `failed` too, which may not be null.
int road_print_document(HDC dc, const DEVMODEW* landscape, const char16_t* name, std::vector<RoadPage>* pages,
                        std::string* failed)
{
    failed->clear();
    DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    // No document has begun, so there is nothing to abort here, unlike in the failures below.
    if (job <= 0) {
        *failed = "StartDocW";
        return 0;
    }
    for (int page = 0; page < kRoadPages; ++page) {
        // ResetDCW is allowed only between pages, so it comes before StartPage. It returns the
        // same device context on success.
        if (page == kRoadLandscapePage && ResetDCW(dc, landscape) != dc) {
            *failed = "ResetDCW";
            AbortDoc(dc);
            return 0;
        }
        if (StartPage(dc) <= 0) {
            *failed = "StartPage";
            AbortDoc(dc);
            return 0;
        }
        RoadPage* kept = nullptr;
        // Pages are appended to what the vector already holds. The pointer stays valid for this
        // round because the vector grows again only in the next.
        if (pages) {
            pages->emplace_back();
            kept = &pages->back();
            // Read after any reset, so the sizes and offsets are those of the page now being
            // printed.
            kept->picture = std::make_unique<PaperPicture>(
                GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, PHYSICALOFFSETX),
                GetDeviceCaps(dc, PHYSICALOFFSETY));
        }
        // A failed drawing call is reported, and the document still printed whole.
        std::string page_failed;
        // The page is drawn first in the condition, whatever failed earlier; only the first page's
        // failure is kept, with index 2 reported as "page 3".
        if (!road_draw_page(dc, page, kept ? kept->picture->cr() : nullptr, kept ? &kept->areas : nullptr,
                            &page_failed) &&
            failed->empty())
            *failed = "page " + std::to_string(page + 1) + ": " + page_failed;
        if (EndPage(dc) <= 0) {
            *failed = "EndPage";
            AbortDoc(dc);
            return 0;
        }
    }
    // A failure here replaces any drawing failure noted before; pages already appended stay in the
    // vector.
    if (EndDoc(dc) <= 0) {
        *failed = "EndDoc";
        return 0;
    }
    return job;
}

}  // namespace render_testing
