// GDI's questions about the device fonts: their metrics, kerning pairs and glyph set, a realised
// font's glyph metrics and extents, and advance widths. Every question names a font by its
// 1-based face index; an index outside the list is ERROR_INVALID_PARAMETER.
#include <algorithm>
#include <cmath>

#include "driver_core/base/setting_ids.h"
#include "driver_core/base/trace.h"
#include "platform/win32/last_error.h"
#include "render/frontend/device_font.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/pdev_access.h"
#include "render/pdev.h"

namespace {

constexpr LONG kWidthScale = 4096;  // the transformed (4096, 0) gives a width's scale, << 12
constexpr LONG kPointsPerInch = 72;
constexpr LONG kLeadingDivisor = 196;
constexpr BYTE kFamilyMask = 0xF0;
constexpr BYTE kSwissFamily = 0x20;
constexpr BYTE kFamilyLeadingBit = 0x10;
constexpr LONG kSwissSmall = 12, kSwissMiddle = 14;
constexpr LONG kOneFix = 16;

// Keeps only the low 32 bits of a pointer, enough for the %08X of the trace lines; the result must
// not be turned back into a pointer.
DWORD trace_handle(const void* handle)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
}

// A 28.4 value rounded to whole pixels.
LONG round_fix(LONG v)
{
    // Adds half a pixel (8/16) and clears the four fraction bits: 23 becomes 16, 24 becomes 32.
    // Halves go up for negative values too, so -24 becomes -16.
    return (v + 8) & ~15;
}

// A design-unit vector through the font's transform, in 28.4 or (XF_LTOL) whole pixels.
POINTL transformed(XFORMOBJ* xform, LONG x, LONG y, ULONG mode = XF_LTOFX)
{
    POINTL in{x, y}, out{0, 0};
    // A failed transform yields the zero vector, so lengths and widths derived from it come out as
    // 0 and no error reaches the caller.
    if (!XFORMOBJ_bApplyXform(xform, mode, 1, &in, &out))
        return POINTL{0, 0};
    return out;
}

// The length does not depend on the font's rotation, but it also loses the sign of the source; a
// caller that needs the sign must restore it.
LONG length_of(XFORMOBJ* xform, LONG x, LONG y, ULONG mode = XF_LTOFX)
{
    const POINTL p = transformed(xform, x, y, mode);
    return static_cast<LONG>(IntHypot(p.x, p.y));
}

// The length of a transformed vertical, negative when the source is, rounded to whole pixels.
LONG vertical_fix(XFORMOBJ* xform, LONG y)
{
    // Rounding comes before the sign so that heights above and below the baseline round alike: a
    // length of 24 gives 32 or -32, where round_fix(-24) would give -16.
    const LONG length = round_fix(length_of(xform, 0, y));
    return y < 0 ? -length : length;
}

// The device font a realised font stands for, and its transform.
DeviceFontRecord* font_of(DHPDEV dhpdev, FONTOBJ* pfo, XFORMOBJ** xform)
{
    PDEV* pdev = pdev_Checked(dhpdev);
    if (!pdev || !pfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DeviceFontRecord* font = fnt_DeviceFont(pdev, pfo->iFace);
    if (font && xform) {
        *xform = FONTOBJ_pxoGetXform(pfo);
        // A font without a transform is reported as no font at all, so callers that passed `xform`
        // need to test only the returned pointer.
        if (!*xform) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    return font;
}

// The advance in design units. The low 16 bits of the glyph handle are the character code; a
// closed code table or a negative answer falls back to the font's average width, while a width of
// 0 is kept.
LONG width_of(DeviceFontRecord* font, HGLYPH glyph)
{
    const LONG w = font->code_table_open ? fnt_MapCode(fnt_CodeTable(font), static_cast<WORD>(glyph & 0xFFFF)) : -1;
    return w >= 0 ? w : fnt_Ifi(font)->fwdAveCharWidth;
}

// Fills the metrics and answers 0 in every case, since no bitmap bytes are produced; a null `pgd`
// is therefore not an error.
LONG glyph_and_bitmap(DeviceFontRecord* font, XFORMOBJ* xform, HGLYPH hg, GLYPHDATA* pgd)
{
    if (!pgd)
        return 0;
    const IFIMETRICS& ifi = *fnt_Ifi(font);
    const LONG w = width_of(font, hg);
    const POINTL unit = transformed(xform, kWidthScale, 0);
    // The scale in 28.4 per 4096 design units. At half a pixel a unit, (4096, 0) becomes 2048
    // pixels, or 32768; a width of 500 then gives 500 * 32768 >> 12 = 4000, which is 250 pixels.
    const LONG s = static_cast<LONG>(IntHypot(unit.x, unit.y));
    *pgd = GLYPHDATA{};
    pgd->hg = hg;
    // The ink limits come from the box of the whole font, so they are the same for every glyph.
    pgd->fxInkTop = vertical_fix(xform, ifi.rclFontBox.top);
    pgd->fxInkBottom = vertical_fix(xform, ifi.rclFontBox.bottom);
    pgd->fxD = pgd->fxAB = round_fix(static_cast<LONG>((static_cast<LONGLONG>(w) * s) >> 12));
    pgd->fxA = 0;
    // Uses the signed components of the transformed vector rather than its length, so the advance
    // follows rotated text. The 28.4 value goes into the upper 32 bits of the 64-bit field.
    pgd->ptqD.x = static_cast<LONGLONG>(round_fix(static_cast<LONG>((static_cast<LONGLONG>(w) * unit.x) >> 12))) << 32;
    pgd->ptqD.y = static_cast<LONGLONG>(round_fix(static_cast<LONG>((static_cast<LONGLONG>(w) * unit.y) >> 12))) << 32;
    return 0;
}

// A unit vector along the transformed one: (48, 64) has length 80 and gives (0.6, 0.8). A zero
// vector is returned as such, to avoid dividing by 0.
POINTE direction(XFORMOBJ* xform, LONG x, LONG y)
{
    const POINTL p = transformed(xform, x, y);
    const double length = std::hypot(static_cast<double>(p.x), static_cast<double>(p.y));
    if (length == 0)
        return POINTE{0, 0};
    return POINTE{static_cast<FLOATL>(p.x / length), static_cast<FLOATL>(p.y / length)};
}

// Answers the size of the structure on success. The buffer is checked before anything is written,
// and clearing it first lets the later early return leave both leadings at 0.
LONG max_extents(PDEV* pdev, DeviceFontRecord* font, XFORMOBJ* xform, FD_DEVICEMETRICS* out, ULONG size)
{
    if (!out || size < sizeof(FD_DEVICEMETRICS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FD_ERROR;
    }
    const IFIMETRICS& ifi = *fnt_Ifi(font);
    const LONG em = ifi.fwdUnitsPerEm;
    const LONG top = ifi.rclFontBox.top, bottom = ifi.rclFontBox.bottom;
    FD_DEVICEMETRICS& m = *out;
    m = FD_DEVICEMETRICS{};
    m.pteBase = direction(xform, em, 0);
    m.pteSide = direction(xform, 0, -em);
    m.cxMax = static_cast<ULONG>(length_of(xform, ifi.fwdMaxCharInc, 0, XF_LTOL));
    // A non-zero lD declares one advance for all glyphs; 0 means the widths vary.
    m.lD = (ifi.flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(m.cxMax) : 0;
    const bool fixed = (ifi.jWinPitchAndFamily & 0x0F) == 1;
    const bool dbcs_fixed = (ifi.flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    m.fxMaxAscender = round_fix(length_of(xform, 0, top));
    LONG descender = bottom < 0 ? -bottom : bottom;
    // Pads a fixed-pitch font whose box is shorter than the em. With em 1000, top 800 and bottom
    // -100, the descender grows from 100 to 200, so ascender and descender together fill the em.
    if (fixed && !dbcs_fixed)
        descender += std::max<LONG>(0, em + bottom - top);
    m.fxMaxDescender = round_fix(length_of(xform, 0, descender));
    // Offsets below the baseline point down the device.
    m.ptlUnderline1 = transformed(xform, 0, ifi.fwdUnderscorePosition, XF_LTOL);
    m.ptlStrikeOut = transformed(xform, 0, ifi.fwdStrikeoutPosition, XF_LTOL);
    m.ptlULThickness = transformed(xform, 0, -ifi.fwdUnderscoreSize, XF_LTOL);
    m.ptlSOThickness = transformed(xform, 0, -ifi.fwdUnderscoreSize, XF_LTOL);
    const LONG h = length_of(xform, 0, em, XF_LTOL);
    LONG resolution = pdev_Number(pdev, FUNC_DM_Y_RESOLUTION);
    // The print quality stands in when no vertical resolution is set; it can be a negative quality
    // code instead of dots per inch, hence the second test, which also guards the divisions below.
    if (resolution <= 0)
        resolution = pdev_Number(pdev, FUNC_DM_PRINT_QUALITY);
    if (resolution <= 0 || em <= 0)
        return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
    // The em height in points: 100 pixels at 600 dpi give 12.
    const LONG pt = h * kPointsPerInch / resolution;
    const BYTE family = ifi.jWinPitchAndFamily & kFamilyMask;
    LONG n = 0;
    // A bit test, so several family codes match it. The n chosen here is a leading in points; a
    // Swiss font gets 2 up to 12 points, 3 at 13 and 4 from 14.
    if (family & kFamilyLeadingBit)
        n = 2;
    else if (family == kSwissFamily)
        n = pt <= kSwissSmall ? 2 : pt < kSwissMiddle ? 3 : 4;
    else
        n = pt * kLeadingDivisor / em;
    // The part of the font box beyond the em, in pixels: top 900, bottom -250, em 1000 and h 100
    // give 15.
    const LONG internal = std::max<LONG>(0, (top - bottom - em) * h / em);
    if (!fixed && !dbcs_fixed) {
        m.lNonLinearIntLeading = internal * kOneFix;
        // n covers both leadings, so the internal part is taken off: 2 points at 600 dpi are 16
        // pixels, less 15 leaves 1, stored as 16 in 28.4. It never goes below 0.
        m.lNonLinearExtLeading = std::max<LONG>(0, (n * resolution / kPointsPerInch - internal) * kOneFix);
    }
    return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
}

}  // namespace

// The square root of x² + y² rounded up to a whole number: (3, 4) gives 5, (1, 1) gives 2.
ULONG IntHypot(LONG x, LONG y)
{
    const unsigned long long squares = static_cast<unsigned long long>(static_cast<long long>(x) * x) +
                                       static_cast<unsigned long long>(static_cast<long long>(y) * y);
    // The floating-point root is only an estimate; the two loops move it to the smallest n whose
    // square reaches the sum, so the result does not depend on the precision of long double.
    unsigned long long n = static_cast<unsigned long long>(std::sqrt(static_cast<long double>(squares)));
    while (n > 0 && (n - 1) * (n - 1) >= squares) --n;
    while (n * n < squares) ++n;
    return static_cast<ULONG>(n);
}

DRV_EXPORT IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid)
{
    log_TraceIn(u"DrvQueryFont");
    if (pid)
        *pid = 0;
    PDEV* pdev = pdev_Checked(dhpdev);
    DeviceFontRecord* font = pdev ? fnt_DeviceFont(pdev, iFace) : nullptr;
    if (!pdev)
        SetLastError(ERROR_INVALID_PARAMETER);
    IFIMETRICS* ifi = font ? fnt_Ifi(font) : nullptr;
    log_TraceOut(u"DrvQueryFont RetValue = 0x%08X", trace_handle(ifi));
    return ifi;
}

DRV_EXPORT PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid)
{
    log_TraceIn(u"DrvQueryFontTree");
    if (pid)
        *pid = 0;
    PDEV* pdev = pdev_Checked(dhpdev);
    DeviceFontRecord* font = pdev ? fnt_DeviceFont(pdev, iFace) : nullptr;
    // Null without an error set here is a valid answer for the kerning mode: the font has no
    // pairs.
    PVOID answer = nullptr;
    if (!font)
        SetLastError(ERROR_INVALID_PARAMETER);
    else if (iMode == QFT_KERNPAIRS)
        answer = font->kerning_count ? fnt_KerningPairs(font) : nullptr;
    else if (iMode == QFT_GLYPHSET)
        answer = fnt_GetGlyphSet(font);
    else
        SetLastError(ERROR_INVALID_PARAMETER);
    log_TraceOut(u"DrvQueryFontTree RetValue = 0x%08X", trace_handle(answer));
    return answer;
}

DRV_EXPORT LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                 ULONG cjSize)
{
    log_TraceIn(u"DrvQueryFontData");
    XFORMOBJ* xform = nullptr;
    DeviceFontRecord* font = font_of(dhpdev, pfo, &xform);
    // A missing font object answers 0, a face or mode the fonts do not have FD_ERROR.
    LONG result = pfo ? FD_ERROR : 0;
    if (font && iMode == QFD_GLYPHANDBITMAP)
        result = glyph_and_bitmap(font, xform, hg, pgd);
    else if (font && iMode == QFD_MAXEXTENTS)
        result = max_extents(pdev_Checked(dhpdev), font, xform, static_cast<FD_DEVICEMETRICS*>(pv), cjSize);
    else if (font)
        SetLastError(ERROR_INVALID_PARAMETER);
    log_TraceOut(u"DrvQueryFontData RetValue = %ld", result);
    return result;
}

DRV_EXPORT BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                      ULONG cGlyphs)
{
    log_TraceIn(u"DrvQueryAdvanceWidths");
    BOOL result = FALSE;
    XFORMOBJ* xform = nullptr;
    // The font is looked up only when both arrays are given; otherwise the branch below sets the
    // error.
    DeviceFontRecord* font = phg && pvWidths ? font_of(dhpdev, pfo, &xform) : nullptr;
    if (!phg || !pvWidths || (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else if (font) {
        const POINTL unit = transformed(xform, kWidthScale, 0);
        // The scale depends on the transform alone, so it is computed once for all glyphs. It is
        // 64 bits wide to keep the product with a width from overflowing.
        const LONGLONG s = IntHypot(unit.x, unit.y);
        auto* widths = static_cast<USHORT*>(pvWidths);
        for (ULONG i = 0; i < cGlyphs; ++i)
            widths[i] = static_cast<USHORT>((((s * width_of(font, phg[i])) >> 12) + 8) & 0xFFF0);
        result = TRUE;
    }
    log_TraceOut(u"DrvQueryAdvanceWidths RetValue = %d", result);
    return result;
}

// The answer is the same for every font, so neither argument is examined.
DRV_EXPORT ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo)
{
    log_TraceIn(u"DrvGetGlyphMode");
    log_TraceOut(u"DrvGetGlyphMode RetValue = %ld", static_cast<LONG>(FO_GLYPHBITS));
    return FO_GLYPHBITS;
}
