// Scaling and placing stamps on the preview page.
#include "driver_ui/common/stamp_geometry.h"

#include <cmath>

#include "platform/win32/mul_div.h"

namespace {

// Turns stamp settings into preview pixels. For text stamps, ScaleStampFont gives the font and pen
// width, and ComputeStampBox then takes the measured text and that pen to size the frame and place
// the text in it. For bitmap stamps, StampBitmapMmPerPixel gives the scale that StampBitmapSize
// needs, and the resulting size goes to StampBitmapOrigin for a single picture or StampBitmapTiles
// for a repeated one. All are pure calculations on their arguments.
constexpr double kPageWidthMm = 202.0;  // of paper across the preview's 106 pixels
constexpr double kMmPerInch = 25.4;
constexpr LONG kPointsPerInch = 72;
constexpr LONG kMinFontHeight = 4;
constexpr double kPenPerSize = 0.06;
constexpr double kItalicSlant = 0.2679492;  // tan 15 degrees
constexpr double kFrameMargin = 1.2;

LONG axis_origin(int where, LONG page, LONG image)
{
    switch (where) {
    // With a page of 106 and an image of 40, the middle starts at 66 / 2 - 1 = 32 and the far end
    // at 64. An image larger than the page gets a negative origin.
    case 2: return (page - image) / 2 - 1;
    case 3: return page - image - 2;
    default: return 0;
    }
}

LONG drawn_side(double pixels, LONG pixels_per_metre, LONG scale, double mm_per_pixel)
{
    if (pixels_per_metre < 1)
        pixels_per_metre = kDefaultPixelsPerMetre;
    // Pixels over pixels per metre are metres, so a scale of 1000 yields millimetres at nominal
    // size: 0.1 m becomes 100 mm, or 50 pixels at 2 mm each.
    const double side = pixels / pixels_per_metre * scale / mm_per_pixel;
    // The range is tested before the cast, which is undefined for a double outside LONG. A side
    // below one pixel becomes 0, which StampBitmapSize reports as failure.
    return side >= 1 && side < 0x7FFFFFFF ? static_cast<LONG>(side) : 0;
}

LONG tiles(LONG page, LONG image)
{
    // Rounds up so that a partly visible tile counts: 106 over 40 is 145 / 40 = 3. The image side
    // must be above 0, which StampBitmapTiles checks.
    return page <= 0 ? 0 : static_cast<LONG>((static_cast<long long>(page) + image - 1) / image);
}

}  // namespace

LONG StampPreviewResolution(LONG print_quality)
{
    return print_quality > 0 ? print_quality : kDefaultPreviewResolution;
}

void ScaleStampFont(const StampFontSettings& settings, LOGFONTW* font, LONG* pen_width)
{
    const LONG r = StampPreviewResolution(settings.print_quality);
    // Preview pixels per device pixel. At 600 dpi the 202 mm are about 4772 device pixels, so a
    // 72-point size of 600 shrinks to about 13.3.
    const double s = kStampPageShortSide / (r * kPageWidthMm / kMmPerInch);
    const double size = MulDiv(settings.size, r, kPointsPerInch) * s;
    if (font != nullptr) {
        const LONG height = static_cast<LONG>(size);
        // A negative lfHeight asks GDI for the character height without internal leading; the
        // minimum of 4 applies before the sign.
        font->lfHeight = -(height > kMinFontHeight ? height : kMinFontHeight);
        font->lfWidth = static_cast<LONG>(MulDiv(settings.width, r, kPointsPerInch) * s);
        font->lfEscapement = settings.angle;
        font->lfOrientation = settings.angle;
        font->lfWeight = settings.weight;
        font->lfItalic = settings.italic;
    }
    if (pen_width != nullptr) {
        // Taken from the size before the font's minimum is applied: 13.3 * 0.06 is 0.8, cut to 0
        // and then raised to 1.
        const LONG pen = static_cast<LONG>(size * kPenPerSize);
        *pen_width = pen > 1 ? pen : 1;
    }
}

int ComputeStampBox(int frame_style, LONG text_width, LONG text_height, bool italic, LONG pen_width, StampBox* box)
{
    if (box == nullptr)
        return 0;
    double w = text_width, h = text_height;
    // A slanted text reaches further right by its height times the tangent: 100 high adds about
    // 26.
    if (italic)
        w += h * kItalicSlant;
    double bw, bh;
    switch (frame_style) {
    case STAMP_FRAME_NONE:
        *box = StampBox{static_cast<LONG>(w), static_cast<LONG>(h), 0, 0};
        return 1;
    case STAMP_FRAME_RECTANGLE:
        // Text of 100 by 20 with a pen of 2 gets a box of 122 by 26, and the text starts 11 and 3
        // inside it.
        bw = w * kFrameMargin + pen_width;
        bh = h * kFrameMargin + pen_width;
        break;
    case STAMP_FRAME_CIRCLE:
        // The text's diagonal is the diameter, so its corners stay inside the ring: 30 by 40 with
        // a pen of 2 gives 50 + 4 = 54.
        bw = bh = std::sqrt(w * w + h * h) + 2.0 * pen_width;
        break;
    default:
        return 0;
    }
    *box = StampBox{static_cast<LONG>(bw), static_cast<LONG>(bh), static_cast<LONG>((bw - w) / 2),
                    static_cast<LONG>((bh - h) / 2)};
    return 1;
}

double StampBitmapMmPerPixel(bool portrait, LONG picture_width)
{
    return (portrait ? 210.0 : 297.0) / (picture_width > 0 ? picture_width : 1);
}

int StampBitmapSize(const BITMAPINFOHEADER& header, LONG scale, double mm_per_pixel, SIZE* drawn)
{
    if (drawn == nullptr)
        return 0;
    *drawn = SIZE{0, 0};
    // Written as a negated comparison so that NaN is refused too.
    if (!(mm_per_pixel > 0) || scale <= 0)
        return 0;
    // A top-down bitmap has a negative biHeight; only its magnitude matters here.
    const double height = std::fabs(static_cast<double>(header.biHeight));
    drawn->cx = drawn_side(header.biWidth, header.biXPelsPerMeter, scale, mm_per_pixel);
    drawn->cy = drawn_side(height, header.biYPelsPerMeter, scale, mm_per_pixel);
    return drawn->cx > 0 && drawn->cy > 0 ? 1 : 0;
}

POINT StampBitmapOrigin(WORD position, SIZE page, SIZE image)
{
    // The high byte is the column and the low byte the row, each 1 to 3: 0x0301 is the right
    // column of the top row.
    const int column = HIBYTE(position), row = LOBYTE(position);
    if (column < 1 || column > 3 || row < 1 || row > 3)
        return POINT{0, 0};
    return POINT{axis_origin(column, page.cx, image.cx), axis_origin(row, page.cy, image.cy)};
}

int StampBitmapTiles(SIZE page, SIZE image, LONG* columns, LONG* rows)
{
    if (columns == nullptr || rows == nullptr)
        return 0;
    *columns = *rows = 0;
    if (image.cx <= 0 || image.cy <= 0)
        return 0;
    *columns = tiles(page.cx, image.cx);
    *rows = tiles(page.cy, image.cy);
    return 1;
}
