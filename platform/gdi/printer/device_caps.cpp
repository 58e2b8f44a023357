// GetDeviceCaps: a printer DC answers from the GDIINFO and DEVINFO its driver reported, the
// display from fixed values.
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/printer/printer_device.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// GDI hands every drawing call to the driver, so a printer DC draws every kind of line, curve
// and polygon; of the raster calls it draws pattern blits so far.
constexpr int kPrinterCurveCaps =
    CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS | CC_ROUNDRECT;
constexpr int kPrinterLineCaps =
    LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
constexpr int kPrinterPolygonCaps =
    PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_WIDESTYLED | PC_INTERIORS;
// Leaves out the stretch and DIB bits that the display's value carries, so a program that checks
// RASTERCAPS first learns not to count on StretchBlt or StretchDIBits here. A bit belongs in this
// value only once printer DCs really perform that call.
constexpr int kPrinterRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT;

constexpr int kDisplayPixelsPerInch = 96;
// Used when the display has no palette; with one, display_caps answers the palette depth instead.
constexpr int kDisplayBitsPerPixel = 32;

// Most answers are the driver's own GDIINFO fields, cast because those are unsigned while
// GetDeviceCaps returns int. The drawing capabilities come from the constants above instead, since
// they describe what GDI passes on. An index with no case gives 0.
int printer_caps(const GDIINFO& caps, const DEVINFO& info, int index)
{
    switch (index) {
    case DRIVERVERSION: return static_cast<int>(caps.ulVersion);
    case TECHNOLOGY: return static_cast<int>(caps.ulTechnology);
    // A negative size is in micrometres.
    case HORZSIZE: return static_cast<LONG>(caps.ulHorzSize) < 0 ? -static_cast<LONG>(caps.ulHorzSize) / 1000
                                                                  : static_cast<int>(caps.ulHorzSize);
    // The field is unsigned, so the sign shows only after the cast to LONG: a stored -297000 gives
    // 297000 / 1000 = 297 millimetres. The division drops any fraction, so -279400 gives 279. A
    // positive value is already in millimetres and passes through.
    case VERTSIZE: return static_cast<LONG>(caps.ulVertSize) < 0 ? -static_cast<LONG>(caps.ulVertSize) / 1000
                                                                  : static_cast<int>(caps.ulVertSize);
    case HORZRES: return static_cast<int>(caps.ulHorzRes);
    case VERTRES: return static_cast<int>(caps.ulVertRes);
    case BITSPIXEL: return static_cast<int>(caps.cBitsPixel);
    case PLANES: return static_cast<int>(caps.cPlanes);
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return static_cast<int>(info.cFonts);
    case NUMCOLORS: return static_cast<int>(caps.ulNumColors);
    case CURVECAPS: return kPrinterCurveCaps;
    case LINECAPS: return kPrinterLineCaps;
    case POLYGONALCAPS: return kPrinterPolygonCaps;
    case TEXTCAPS: return static_cast<int>(caps.flTextCaps);
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS: return kPrinterRasterCaps;
    case ASPECTX: return static_cast<int>(caps.ulAspectX);
    case ASPECTY: return static_cast<int>(caps.ulAspectY);
    case ASPECTXY: return static_cast<int>(caps.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(caps.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(caps.ulLogPixelsY);
    case SIZEPALETTE: return static_cast<int>(caps.ulNumPalReg);
    // The physical size and offsets are in device units and describe the whole sheet, while
    // HORZRES and VERTRES cover the printable area within it.
    case PHYSICALWIDTH: return caps.szlPhysSize.cx;
    case PHYSICALHEIGHT: return caps.szlPhysSize.cy;
    case PHYSICALOFFSETX: return caps.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return caps.ptlPhysOffset.y;
    case VREFRESH: return static_cast<int>(caps.ulVRefresh);
    // A printer has no desktop larger than its page, so these two repeat HORZRES and VERTRES.
    case DESKTOPHORZRES: return static_cast<int>(caps.ulHorzRes);
    case DESKTOPVERTRES: return static_cast<int>(caps.ulVertRes);
    case BLTALIGNMENT: return static_cast<int>(caps.ulBltAlignment);
    case SHADEBLENDCAPS: return static_cast<int>(caps.flShadeBlend);
    default: return 0;
    }
}

// A display blits and stretches bitmaps and DIBs; a palette display also maps through palettes.
constexpr int kDisplayRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
constexpr int kPaletteDisplayBitsPerPixel = 8;
// Must agree with the depth above: 8 bits address 2^8 = 256 entries.
constexpr int kPaletteDisplayEntries = 256;

int display_caps(int index)
{
    // Depth, raster bits and palette size all follow this one flag, so RC_PALETTE is reported
    // exactly when SIZEPALETTE is nonzero.
    const bool palette = palette_display();
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case BITSPIXEL: return palette ? kPaletteDisplayBitsPerPixel : kDisplayBitsPerPixel;
    case RASTERCAPS: return kDisplayRasterCaps | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE: return palette ? kPaletteDisplayEntries : 0;
    case NUMCOLORS: return palette ? 20 : 0;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDisplayPixelsPerInch;
    default: return 0;
    }
}

}  // namespace

// Returns false, leaving the output untouched, for an unknown DC, a DC without a printer, a
// printer without a surface or a null output pointer.
bool view_printer_surface(HDC dc, PrinterSurfaceView* out)
{
    Dc* d = find_dc(dc);
    SURFOBJ* surface = d && d->printer ? surface_object(d->printer->device.surface) : nullptr;
    if (!surface || !out)
        return false;
    out->size = surface->sizlBitmap;
    out->format = surface->iBitmapFormat;
    out->hooks = surface_hooks(d->printer->device.surface);
    return true;
}

}  // namespace gdi

using namespace gdi;

// 0 is also a valid answer, so only the last error marks a bad handle; a successful call leaves it
// unset here.
extern "C" int GetDeviceCaps(HDC dc, int index)
{
    Dc* d = find_dc(dc);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A DC without a printer device is answered as the display.
    if (!d->printer)
        return display_caps(index);
    return printer_caps(d->printer->device.caps, d->printer->device.info, index);
}
