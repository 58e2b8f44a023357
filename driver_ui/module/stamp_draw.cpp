// Stamps, header and footer texts drawn on the printer DC at the layout's placements: a text
// with its frame turned with the font's escapement, or a picture from a bitmap file; the mark
// origin told to the rendering module for each repeated placement.
#include <cmath>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/common/stamp_geometry.h"
#include "driver_ui/common/stamp_layout.h"
#include "driver_ui/module/escape_calls.h"
#include "driver_ui/module/page_marks.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// The frame's pen width is this share of the font height in pixels, a little more for bold text.
constexpr double kBoldPen = 0.07;
constexpr double kRegularPen = 0.06;
constexpr double kMmPerInch = 25.4;
constexpr LONG kPointsPerInch = 72;
constexpr LONG kMaxPictureTiles = 65535;

// What a drawing selects and makes, given back and the DC restored on every exit.
class DcScope {
public:
    // A null DC or a failed SaveDC leaves saved_ at 0; the destructor then does nothing, and
    // callers must test saved() before they draw.
    explicit DcScope(HDC dc) : dc_(dc), saved_(dc ? SaveDC(dc) : 0) {}
    ~DcScope()
    {
        if (!saved_)
            return;
        // The earlier objects are selected again in reverse order, so the DC ends with the ones it
        // had at the start. This comes before the deletion because GDI objects must not be deleted
        // while selected.
        for (auto it = selected_.rbegin(); it != selected_.rend(); ++it) SelectObject(dc_, *it);
        for (HGDIOBJ made : made_) DeleteObject(made);
        RestoreDC(dc_, saved_);
    }
    DcScope(const DcScope&) = delete;
    DcScope& operator=(const DcScope&) = delete;
    bool saved() const { return saved_ != 0; }
    // Selects an object the scope made; false when it could not be made.
    bool use(HGDIOBJ made)
    {
        if (!made)
            return false;
        // The scope owns the object from here on, so callers may pass a newly created one straight
        // in and return at any point.
        made_.push_back(made);
        selected_.push_back(SelectObject(dc_, made));
        return true;
    }

private:
    HDC dc_;
    int saved_;
    std::vector<HGDIOBJ> made_;
    std::vector<HGDIOBJ> selected_;
};

// Coordinates become device pixels, with no viewport offset and no clip region left from earlier
// drawing. DcScope's RestoreDC undoes all of it, so the scope must exist first. GDI_ERROR_ALIGN
// leaves the text alignment as it is.
void prepare(HDC dc, UINT align)
{
    SetMapMode(dc, MM_TEXT);
    if (align != GDI_ERROR_ALIGN)
        SetTextAlign(dc, align);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
}

bool mark_origin(HDC dc, LONG x, LONG y)
{
    const LONG offset[2] = {x, y};
    return EscapeDone(SendPrivateEscape(dc, PRVESC_SET_MARK_ORIGIN, offset, sizeof offset));
}

// A picture path of a document may name no share and no device: only files are read.
bool readable_picture(LPCWSTR path)
{
    if (!path || path[0] == 0)
        return false;
    // Any mix of two leading slashes is refused. Reading path[1] is in bounds because path[0] is
    // known not to be the terminator.
    const bool two_slashes = (path[0] == u'\\' || path[0] == u'/') && (path[1] == u'\\' || path[1] == u'/');
    return !two_slashes && !win32::native_path(path).empty();
}

LONG tiles(LONG length, LONG tile)
{
    // A part tile at the end counts as a whole one: 1000 over tiles of 300 gives 4, and 900 gives
    // 3. The tile must be positive, which DrawBitmapStamp checks before it calls.
    LONG n = std::min(length / tile, kMaxPictureTiles);
    if (n < kMaxPictureTiles && length > n * tile)
        ++n;
    return n;
}

LONG drawn_side(LONG pixels, LONG per_metre, LONG scale, WORD dpi)
{
    if (per_metre <= 0)
        per_metre = kDefaultPixelsPerMetre;
    // Pixels divided by pixels per metre give metres, so a scale of 1000 is the picture's natural
    // size in millimetres. 1000 pixels at 4000 per metre are 250 mm, about 2500 pixels at 254 dpi.
    // The fraction is cut off, so a tiny picture can come to 0.
    return static_cast<LONG>(1.0 / per_metre * pixels * scale * dpi / kMmPerInch);
}

}  // namespace

int DrawTextStamp(HDC dc, const PrvPageFrame* frame, WORD dpi, WORD position, const LOGFONTW* font, LPCWSTR text,
                  COLORREF colour, WORD frame_kind, WORD area_choice)
{
    if (!dc || !font || !text)
        return -1;
    DcScope scope(dc);
    if (!scope.saved())
        return -1;
    prepare(dc, IsRtlLanguage() ? TA_RTLREADING : TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    // Frame kinds are ordered with kStampCircle as the last, so a larger value is refused before
    // anything is made.
    if (frame_kind > kStampCircle)
        return -1;
    LOGFONTW sized = *font;
    sized.lfWidth = -MulDiv(font->lfWidth, dpi, kPointsPerInch);
    // The size comes in points: 12 at 600 dpi becomes -100. The negative sign asks GDI for the
    // character height rather than the cell height.
    sized.lfHeight = -MulDiv(font->lfHeight, dpi, kPointsPerInch);
    if (!scope.use(CreateFontIndirectW(&sized)))
        return -1;
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT only measures. The rectangle starts at 0,0, so its right and bottom are the
    // text's width and height, from which the box is computed.
    DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_NOCLIP);
    FloatPair area{};
    GetStampAreaSize(dc, frame, area_choice, &area);
    POINT window{0, 0};
    GetWindowOrgEx(dc, &window);

    LOGPEN pen{PS_SOLID, POINT{0, 0}, colour};
    if (frame_kind != kStampNoFrame) {
        const double share = font->lfWeight == FW_BOLD ? kBoldPen : kRegularPen;
        // A height of 72 points at 600 dpi is 600 pixels, so the pen is 42 wide for bold text and
        // 36 for other weights.
        pen.lopnWidth.x = static_cast<LONG>(std::abs(MulDiv(font->lfHeight, dpi, kPointsPerInch)) * share);
        // The frame is drawn after the text, so its brush must be hollow or the shape would paint
        // over the text.
        const LOGBRUSH hollow{BS_NULL, 0, 0};
        if (!scope.use(CreatePen(PS_SOLID, pen.lopnWidth.x, colour)) || !scope.use(CreateBrushIndirect(&hollow)))
            return -1;
    }
    StampBox box{};
    if (!ComputeStampBox(frame_kind, measured.right, measured.bottom, font->lfItalic != 0, pen.lopnWidth.x, &box))
        return -1;
    const FloatPair size{static_cast<float>(box.width), static_cast<float>(box.height)};
    const FloatPair text_at{static_cast<float>(box.text_x), static_cast<float>(box.text_y)};
    StampLayout layout{};
    // The font's escapement is in tenths of a degree and the layout takes whole degrees: 450
    // becomes 45.
    const int count = ComputeStampLayout(&area, &size, static_cast<SHORT>(font->lfEscapement / 10), frame_kind,
                                         position, &layout);
    if (count < 0)
        return -1;
    // Only the viewport origin was reset, so the window origin is added to bring the layout into
    // the DC's logical coordinates.
    layout.offsetX += static_cast<float>(window.x);
    layout.offsetY += static_cast<float>(window.y);
    SetROP2(dc, R2_COPYPEN);
    SetTextColor(dc, colour);
    const int length = lstrlenW(text);
    FloatPair first{};
    // Placement 0 is the reference from which the mark origin of each repeated placement is
    // measured.
    MapStampPoint(&layout, &text_at, 0, &first);
    const FloatPair origin{0, 0};
    for (int i = 0; i < count; ++i) {
        FloatPair at{};
        if (MapStampPoint(&layout, &text_at, static_cast<DWORD>(i), &at) != 0)
            return -1;
        // Each repeated placement, and the point of a header or footer text, becomes the mark
        // origin; the text is then drawn where the origin leaves it.
        LONG dx = 0, dy = 0;
        if (position == kStampRepeat) {
            dx = static_cast<LONG>(at.x - first.x);
            dy = static_cast<LONG>(at.y - first.y);
        } else if (area_choice == 0) {
            dx = static_cast<LONG>(first.x);
            dy = static_cast<LONG>(first.y);
        }
        if ((position == kStampRepeat || area_choice == 0) && !mark_origin(dc, dx, dy))
            return -1;
        // The origin already told to the rendering module is taken off again. With a first point
        // at 100,200 and a repeat at 700,200 the origin is 600,0 and the text is still drawn at
        // 100,200. A single text keeps only the fraction of its point, which the cast drops.
        if (area_choice == 0) {
            at.x -= static_cast<float>(dx);
            at.y -= static_cast<float>(dy);
        }
        if (!TextOutW(dc, static_cast<int>(at.x), static_cast<int>(at.y), text, length))
            return -1;
        if (frame_kind == kStampNoFrame)
            continue;
        LONG points[8];
        if (!ComputeStampFramePoints(&layout, frame_kind, &origin, &size, &pen, static_cast<DWORD>(i), points))
            return -1;
        // The frame's points come back at the repeated placement, so they lose the same offset
        // that the mark origin adds.
        if (position == kStampRepeat)
            for (int k = 0; k < 8; k += 2) points[k] -= dx, points[k + 1] -= dy;
        if (frame_kind == kStampRectangle) {
            const POINT corners[4] = {{points[0], points[1]}, {points[2], points[3]}, {points[4], points[5]},
                                      {points[6], points[7]}};
            Polygon(dc, corners, 4);
        } else {
            // For a circle the first two points are the corners of the bounding rectangle.
            Ellipse(dc, points[0], points[1], points[2], points[3]);
        }
    }
    return 1;
}

int DrawBitmapStamp(HDC dc, const PrvPageFrame* frame, WORD dpi, WORD position, LPCWSTR path, DWORD transparent,
                    LONG scale, WORD area_choice)
{
    if (!dc)
        return -1;
    DcScope scope(dc);
    if (!scope.saved())
        return -1;
    prepare(dc, GDI_ERROR_ALIGN);
    FloatPair area{};
    GetStampAreaSize(dc, frame, area_choice, &area);
    // A picture that is refused, missing or unreadable is left out and the result is still 1; only
    // a failed drawing step gives -1.
    if (!readable_picture(path))
        return 1;
    HGLOBAL picture = LoadBmpFileForPrint(path);
    BITMAPINFOHEADER header{};
    if (!picture || !ReadDibHeader(picture, &header)) {
        if (picture)
            GlobalFree(picture);
        return 1;
    }
    // A negative height marks a top-down bitmap. The size needs the plain row count, while the
    // sign stays in the header passed to StretchDIBits.
    const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const LONG width = drawn_side(header.biWidth, header.biXPelsPerMeter, scale, dpi);
    const LONG height = drawn_side(rows, header.biYPelsPerMeter, scale, dpi);
    int result = 1;
    // A side of 0 draws nothing and still succeeds; the test also keeps tiles() from dividing by
    // zero.
    if (width > 0 && height > 0) {
        const auto* block = static_cast<const BYTE*>(GlobalLock(picture));
        const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
        // The pixels of a packed DIB follow its header and colour table.
        const BYTE* bits = block + static_cast<WORD>(header.biSize) + DibColorTableSize(picture);
        // SRCAND leaves the page unchanged under white pixels, so the picture's white parts appear
        // transparent.
        const DWORD rop = transparent ? SRCAND : SRCCOPY;
        auto blit = [&](LONG x, LONG y) {
            return StretchDIBits(dc, x, y, width, height, 0, 0, header.biWidth, rows, bits, info, DIB_RGB_COLORS, rop) >
                   0;
        };
        const LONG aw = static_cast<LONG>(area.x), ah = static_cast<LONG>(area.y);
        if (position != kStampRepeat) {
            // The position holds the horizontal choice in bits 8 to 11 and the vertical one in
            // bits 0 to 3. For a picture 1000 wide in an area of 5000, x is 2000 for centre, 4000
            // for right and 0 otherwise.
            const WORD horizontal = position & 0xF00, vertical = position & 0xF;
            const LONG x = horizontal == kStampAlignCentre ? static_cast<LONG>((area.x - width) * 0.5)
                           : horizontal == kStampAlignRight ? static_cast<LONG>(area.x - width) : 0;
            const LONG y = vertical == kStampAlignMiddle ? static_cast<LONG>((area.y - height) * 0.5)
                           : vertical == kStampAlignBottom ? static_cast<LONG>(area.y - height) : 0;
            result = blit(x, y) ? 1 : -1;
        } else {
            const LONG columns = tiles(aw, width), tile_rows = tiles(ah, height);
            for (LONG c = 0; c < columns && result == 1; ++c)
                for (LONG r = 0; r < tile_rows && result == 1; ++r)
                    result = mark_origin(dc, c * width, r * height) && blit(0, 0) ? 1 : -1;
        }
        GlobalUnlock(picture);
    }
    // The lock is released before this point, and the memory is freed on the success and failure
    // paths alike.
    GlobalFree(picture);
    return result;
}
