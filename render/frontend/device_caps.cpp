// GDIINFO and DEVINFO of the rendering module.
#include "render/frontend/device_caps.h"

#include <algorithm>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"
#include "render/base/printer_forms.h"
#include "render/base/units.h"
#include "render/frontend/pdev_access.h"
#include "render/setting_ids.h"

namespace {

constexpr ULONG kGdiInfoVersion = 0x400;

// Text capabilities: character and stroke output precision, clipping by stroke, any rotation,
// independent x and y scaling, doubled and integer and continuous scaling, underline and
// strike-out.
constexpr ULONG kTextCaps = 0x19F7;

constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr ULONG HT_FORMAT_4BPP = 2;
constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 2;

// The halftone pattern sizes of GDI by resolution, from 16 x 16 down to 4 x 4.
struct PatternSize {
    LONG from_dpi;
    ULONG size;
};
// The entries must run from the highest resolution to the lowest, because pattern_size takes the
// first one that dpi reaches. So 600 dpi passes over 2400 to 900 and stops at 400, giving 7, while
// 150 dpi reaches none and gets kSmallestPattern.
const PatternSize kPatternSizes[] = {{2400, 15}, {1800, 13}, {1200, 11}, {900, 9}, {400, 7}, {180, 5}};
constexpr ULONG kSmallestPattern = 3;

// The device's colours (x, y, Y × 10000), gammas and dye purities.
const COLORINFO kDeviceColours = {
    {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0},
    {5210, 2100, 0}, {4750, 5100, 0}, {3127, 3290, 0},
    12500, 12500, 12500,
    585, 120, 0, 0, 0, 10000,
};

constexpr FLONG kGraphicsCaps =
    GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT;
// Pins the combined value, so a changed flag or header definition stops the build instead of
// silently altering what GDI is told.
static_assert(kGraphicsCaps == 0x11F);

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE kVariablePitchSwiss = 0x22;
constexpr BYTE kFixedPitchModern = 0x31;

ULONG pattern_size(LONG dpi)
{
    for (const PatternSize& p : kPatternSizes)
        if (dpi >= p.from_dpi)
            return p.size;
    return kSmallestPattern;
}

// A printable length kept between the paper's smallest and largest printable length; a paper
// whose range is upside down keeps the largest.
LONG bounded(LONG value, LONG smallest, LONG largest)
{
    return std::min(std::max(value, smallest), largest);
}

// Tenths of a millimetre to pixels.
LONG to_pixels(LONG tenths, LONG dpi)
{
    // An inch has 254 tenths of a millimetre. Multiplying first keeps the precision, and the
    // division drops the fraction: 2100 tenths at 600 dpi give 1260000 / 254 = 4960 pixels.
    return tenths * dpi / 254;
}

// All three members are in tenths of a millimetre and already turned to the page's orientation;
// the offset runs from the sheet's top left corner to the printable area.
struct PageGeometry {
    SIZEL physical;   // 0.1 mm
    SIZEL printable;
    POINTL offset;
};

// The printer form's size of frame A, in tenths; false when the printer has no form of its name.
bool form_size(const PDEV* pdev, SIZEL* out)
{
    FORM_INFO_1W* form = nullptr;
    // On failure the output is left untouched, so a size the caller put there beforehand survives.
    // Form sizes come in thousandths of a millimetre and are rounded to the nearest tenth below:
    // 215900 becomes 2159.
    if (prn_GetFormByName(pdev->printer, pdev->frame_a.form_name, &form) != PRN_DONE)
        return false;
    *out = SIZEL{(form->Size.cx + 50) / 100, (form->Size.cy + 50) / 100};
    GlobalFree(form);
    return true;
}

// Works in three steps, each overriding the one before: the paper record or the bare frame, then
// the no-margins setting, then the user's own margins. The order decides the result when several
// apply.
PageGeometry page_geometry(const PDEV* pdev, const DcDevmodeTrailer* trailer)
{
    const PaperFrame& a = pdev->frame_a;
    PageGeometry g{};
    const auto* paper = reinterpret_cast<const DddPaperRecord*>(a.paper);
    if (paper) {
        const DddPair p1 = paper->margin_lb, p2 = paper->margin_rt;
        // The form and the paper's margins are the portrait way round.
        SIZEL size{paper->pair_a.width, paper->pair_a.height};
        // The result can be ignored: size already holds the paper record's own dimensions, and
        // they stay in force when the printer does not know the form.
        form_size(pdev, &size);
        const LONG width = bounded(size.cx - p1.width - p2.width, paper->pair_c.width, paper->pair_d.width);
        const LONG height =
            bounded(size.cy - p1.height - p2.height, paper->pair_c.height, paper->pair_d.height);
        // Everything above was worked out in portrait, so landscape swaps width and height. The
        // portrait bottom margin becomes the left offset and the portrait left margin the top
        // offset, the same turn as the user margins take further down.
        if (a.landscape) {
            g.physical = SIZEL{size.cy, size.cx};
            g.printable = SIZEL{height, width};
            g.offset = POINTL{p1.height, p1.width};
        } else {
            g.physical = size;
            g.printable = SIZEL{width, height};
            g.offset = POINTL{p1.width, p2.height};
        }
    } else {
        // Without a paper record the frame's own sizes serve, and the printable area is centred on
        // the sheet.
        g.physical = SIZEL{UnitsToTenths(a.width), UnitsToTenths(a.height)};
        g.printable = SIZEL{UnitsToTenths(a.right - a.left), UnitsToTenths(a.bottom - a.top)};
        g.offset = POINTL{(g.physical.cx - g.printable.cx) / 2, (g.physical.cy - g.printable.cy) / 2};
    }
    if (pdev_Number(pdev, FUNC_NO_MARGINS) == 1) {
        g.offset = POINTL{0, 0};
        g.printable = g.physical;
    }
    // User margins count only when they were set for the paper now selected; those kept for
    // another size are ignored. As they come last, they also win over FUNC_NO_MARGINS.
    if (trailer && pdev_Number(pdev, FUNC_USER_MARGINS) == 1 &&
        trailer->paperSize == static_cast<WORD>(pdev_Short(pdev, FUNC_DM_PAPER_SIZE))) {
        const LONG w = g.physical.cx, h = g.physical.cy;
        const LONG left = trailer->margins[kPrvMarginLeft], right = trailer->margins[kPrvMarginRight];
        const LONG top = trailer->margins[kPrvMarginTop], bottom = trailer->margins[kPrvMarginBottom];
        if (pdev_Short(pdev, FUNC_DM_ORIENTATION) == DMORIENT_PORTRAIT) {
            g.offset = POINTL{left, top};
            g.printable = SIZEL{w - left - right, h - top - bottom};
        } else {
            g.offset = POINTL{bottom, left};
            g.printable = SIZEL{w - top - bottom, h - left - right};
        }
    }
    return g;
}

}  // namespace

int caps_BuildGdiInfo(const PDEV* pdev, const DcDevmodeTrailer* trailer, ULONG size, ULONG* out)
{
    // A frame without a width has not been worked out yet, so there is no page to report.
    if (!pdev || !out || pdev->frame_a.width <= 0)
        return 0;
    const LONG dpi = pdev_Short(pdev, FUNC_DM_PRINT_QUALITY);
    const LONG scale = pdev_Short(pdev, FUNC_DM_SCALE);
    const bool colour = pdev_Short(pdev, FUNC_DM_COLOR) == DMCOLOR_COLOR;
    const PageGeometry g = page_geometry(pdev, trailer);

    GDIINFO info{};
    info.ulVersion = kGdiInfoVersion;
    info.ulTechnology = DT_RASPRINTER;
    // Scale is a percentage and the result is in millimetres. A printable width of 2000 tenths
    // gives 200 at 100 percent and 400 at 50 percent, so a reduced page offers more room for
    // layout. A scale of zero or less yields 0 instead of a division by zero.
    info.ulHorzSize = static_cast<ULONG>(scale > 0 ? g.printable.cx * 10 / scale : 0);
    info.ulVertSize = static_cast<ULONG>(scale > 0 ? g.printable.cy * 10 / scale : 0);
    // Unlike the millimetre sizes above, the pixel extents ignore the scale and follow the print
    // resolution alone.
    info.ulHorzRes = static_cast<ULONG>(to_pixels(g.printable.cx, dpi));
    info.ulVertRes = static_cast<ULONG>(to_pixels(g.printable.cy, dpi));
    info.cBitsPixel = colour ? 24 : 1;
    info.cPlanes = 1;
    info.ulNumColors = colour ? (pdev_Number(pdev, FUNC_FULL_COLOR) == 1 ? 0xFFFFFF : 16) : 2;
    info.flRaster = 0;
    info.ulLogPixelsX = info.ulLogPixelsY = static_cast<ULONG>(pdev->resolution);
    info.flTextCaps = kTextCaps;
    info.ulAspectX = info.ulAspectY = static_cast<ULONG>(dpi);
    // The diagonal resolution, using 1.414 for the square root of two in integer arithmetic: 600
    // dpi gives 848.
    info.ulAspectXY = static_cast<ULONG>(dpi * 1414 / 1000);
    info.xStyleStep = info.yStyleStep = 1;
    info.denStyleStep = dpi / 25;
    info.ptlPhysOffset = POINTL{to_pixels(g.offset.x, dpi), to_pixels(g.offset.y, dpi)};
    info.szlPhysSize = SIZEL{to_pixels(g.physical.cx, dpi), to_pixels(g.physical.cy, dpi)};
    info.ulNumPalReg = 0;
    info.ciDevice = kDeviceColours;
    info.ulHTPatternSize = pattern_size(dpi);
    // Four bits a pixel need both a colour job and a FUNC_COLOR_MODE other than 1; every other
    // combination halftones to one bit.
    info.ulHTOutputFormat = colour && pdev_Number(pdev, FUNC_COLOR_MODE) != 1 ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    std::memcpy(out, &info, std::min<ULONG>(size, sizeof info));
    return 1;
}

int caps_BuildDevInfo(PDEV* pdev, ULONG size, DEVINFO* out)
{
    if (!pdev || !out)
        return 0;
    // The PDEV owns one palette, so a repeated call must delete the earlier one before its handle
    // is overwritten. If creation then fails, the field holds null and no stale handle remains.
    if (pdev->palette)
        EngDeletePalette(pdev->palette);
    pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!pdev->palette)
        return 0;
    const LONG dpi = pdev_Short(pdev, FUNC_DM_PRINT_QUALITY);
    DEVINFO info{};
    info.flGraphicsCaps = kGraphicsCaps | (pdev_Number(pdev, FUNC_JOB_STORAGE) == 0 ? GCAPS_DONTJOURNAL : 0);
    LOGFONTW font{};
    // Ten points at 72 to the inch, so 600 dpi gives -83. The negative sign asks for a character
    // height rather than a cell height.
    font.lfHeight = -(10 * dpi / 72);
    font.lfCharSet = DEFAULT_CHARSET;
    // Copied before any face name is filled in, so the default font leaves the face open.
    info.lfDefaultFont = font;
    font.lfCharSet = ANSI_CHARSET;
    font.lfPitchAndFamily = kVariablePitchSwiss;
    std::memcpy(font.lfFaceName, u"Helvetica", sizeof(u"Helvetica"));
    info.lfAnsiVarFont = font;
    // Courier is shorter than Helvetica, so without this the last letter of the old name would
    // remain behind the new terminator.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    font.lfPitchAndFamily = kFixedPitchModern;
    std::memcpy(font.lfFaceName, u"Courier", sizeof(u"Courier"));
    info.lfAnsiFixFont = font;
    info.cFonts = 0;
    info.iDitherFormat = BMF_24BPP;
    info.cxDither = info.cyDither = 0;
    info.hpalDefault = pdev->palette;
    info.flGraphicsCaps2 = 0;
    std::memcpy(out, &info, std::min<ULONG>(size, sizeof info));
    return 1;
}
