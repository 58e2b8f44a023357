// A recording rendering module: every driver function GDI calls is recorded with what it was
// given (paths as their PATHDATA runs, clips, brushes and line attributes), and answers as the
// recorder's settings say. Its PDEVs are numbered in the order they are enabled.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/gdi/testing/recorder.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/wide_string.h"

using namespace gdi_recorder;

namespace {

// Acts as a printer driver that writes down the calls it gets instead of drawing. DrvEnableDriver
// hands GDI the function table; DrvEnablePDEV then allocates a Pdev, whose pointer comes back as
// the handle in later calls, directly or through a surface's dhpdev. The text helpers turn each
// argument into a piece of one line, which goes to the shared recorder, and the recorder's
// settings choose the answers. A surface is to be disabled before its PDEV, since the Pdev holds
// the surface handle and is freed by DrvDisablePDEV.
struct Pdev {
    int id = 0;
    HDEV hdev = nullptr;
    HANDLE printer = nullptr;
    HPALETTE palette = nullptr;
    HSURF surface = nullptr;
};

// What DrvRealizeBrush keeps of a hatch or a pattern: its first two colours and the first byte
// of its first eight rows.
struct RealizedHatch {
    ULONG hatch;
    ULONG format;
    SIZEL size;
    ULONG colours[2];
    BYTE rows[8];
};

// Counts the PDEVs enabled since the last DrvEnableDriver; a refused enable uses up no number.
int g_pdevs = 0;

Pdev* pdev_of(DHPDEV dhpdev) { return reinterpret_cast<Pdev*>(dhpdev); }
// A null surface gives a null Pdev, which id_of prints as "#?".
Pdev* pdev_of(SURFOBJ* pso) { return pso ? pdev_of(pso->dhpdev) : nullptr; }
std::string id_of(Pdev* pdev) { return pdev ? "#" + std::to_string(pdev->id) : std::string("#?"); }

std::string hex(ULONG value, int digits)
{
    // Eight hex digits, the prefix and the terminator take 11 bytes. The digit count is a minimum:
    // 5 with four digits gives 0x0005, and a longer value is not cut.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

std::string number(float value)
{
    char buffer[32];
    // The %g format drops trailing zeros, so 2.0 prints as "2" and 1.5 as "1.5".
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

std::string rect_text(const RECTL& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The runs of a path: "[BECZ: x,y ...]" with the PD_ flags as letters.
std::string path_text(PATHOBJ* ppo)
{
    std::string out;
    if (ppo->fl & PO_ELLIPSE)
        out += "ellipse ";
    for (const gdi::testing::PathChunk& chunk : gdi::testing::enumerate(ppo)) {
        out += "[";
        if (chunk.flags & PD_BEGINSUBPATH) out += "B";
        if (chunk.flags & PD_ENDSUBPATH) out += "E";
        if (chunk.flags & PD_CLOSEFIGURE) out += "C";
        if (chunk.flags & PD_BEZIERS) out += "Z";
        out += ":";
        // Coordinates are printed as the raw 28.4 fixed-point integers, so x = 10 pixels appears
        // as 160.
        for (const POINTFIX& p : chunk.points) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        out += "]";
    }
    return out;
}

std::string clip_text(CLIPOBJ* pco)
{
    if (!pco)
        return "none";
    switch (pco->iDComplexity) {
    case DC_TRIVIAL: return "trivial";
    case DC_RECT: return "rect " + rect_text(pco->rclBounds);
    default: {
        // The path returned here belongs to the caller, so it is turned into text first and then
        // deleted.
        PATHOBJ* path = CLIPOBJ_ppoGetPath(pco);
        std::string out = "complex " + rect_text(pco->rclBounds) + " " + (path ? path_text(path) : "no path");
        EngDeletePath(path);
        return out;
    }
    }
}

std::string brush_text(BRUSHOBJ* pbo)
{
    if (!pbo)
        return "none";
    // The value 0xFFFFFFFF marks a brush that has no single device colour and must be realised by
    // the driver.
    if (pbo->iSolidColor != 0xFFFFFFFF)
        return "solid " + hex(pbo->iSolidColor, 6);
    // This can call back into DrvRealizeBrush, which records a line of its own. That line comes
    // before the line of the drawing call, whose text is still being put together and for which
    // the recorder's lock is not yet held.
    const auto* hatch = static_cast<const RealizedHatch*>(BRUSHOBJ_pvGetRbrush(pbo));
    if (!hatch)
        return "unrealised";
    // DrvRealizeBrush stored the iHatch it was given: values below HS_DDI_MAX are the standard
    // hatches, the rest are pattern bitmaps.
    if (hatch->hatch >= HS_DDI_MAX)
        return "pattern " + std::to_string(hatch->size.cx) + "x" + std::to_string(hatch->size.cy) + "/" +
               std::to_string(hatch->format) + " " + hex(hatch->colours[0], 6) + "," + hex(hatch->colours[1], 6);
    return "hatch " + std::to_string(hatch->hatch) + " " + hex(hatch->colours[0], 6) + " on " + hex(hatch->colours[1], 6);
}

std::string attrs_text(const LINEATTRS* la)
{
    if (!la)
        return "none";
    // The width and the style entries are unions: a geometric line uses the float member, a
    // cosmetic one the integer. Reading the wrong member would print the bits of the other type.
    const bool geometric = (la->fl & LA_GEOMETRIC) != 0;
    std::string out = geometric ? "geometric" : "cosmetic";
    out += " fl=" + hex(la->fl, 1);
    if (geometric)
        out += " width=" + number(la->elWidth.e) + " join=" + std::to_string(la->iJoin) +
               " cap=" + std::to_string(la->iEndCap) + " miter=" + number(la->eMiterLimit);
    else
        out += " width=" + std::to_string(la->elWidth.l);
    out += " style=[";
    // A solid line has cstyle 0, so pstyle is not touched and the text is "style=[]".
    for (ULONG i = 0; i < la->cstyle; ++i)
        out += (i ? " " : "") + (geometric ? number(la->pstyle[i].e) : std::to_string(la->pstyle[i].l));
    return out + "]";
}

void write_bytes(Pdev* pdev, const std::string& bytes)
{
    // An empty setting makes no WritePrinter call at all, not one with zero bytes.
    if (bytes.empty() || !pdev)
        return;
    DWORD written = 0;
    // A short write counts as a failure too. It only adds a line to the record; the document
    // functions still answer TRUE.
    if (!WritePrinter(pdev->printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) ||
        written != bytes.size())
        record("WritePrinter failed");
}

BOOL drawn() { return settings().draw_answer; }

std::string point_text(const POINTL& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A pixel of a source bitmap as the translation gives it: its colour, or "?" for a format
// without plain pixels.
std::string pixel_text(SURFOBJ* pso, XLATEOBJ* pxlo, LONG x, LONG y)
{
    const ULONG bits = gdi::format_bits(pso->iBitmapFormat);
    if (bits == 0)
        return "?";
    ULONG value = gdi::get_pixel(gdi::surface_row(*pso, y), x, bits);
    // The top byte of a 32-bit pixel is no part of its colour, so 0xFF123456 enters the
    // translation as 0x123456.
    if (bits == 32)
        value &= 0xFFFFFF;
    return hex(XLATEOBJ_iXlate(pxlo, value), 6);
}

// The translation of a source: none, trivial, a table of its entries' count or direct colours
// of a palette mode.
std::string xlate_text(XLATEOBJ* pxlo)
{
    if (!pxlo)
        return "none";
    // The trivial flag is tested first, so a translation that carries both flags is reported as
    // trivial.
    if (pxlo->flXlate & XO_TRIVIAL)
        return "trivial";
    if (pxlo->flXlate & XO_TABLE)
        return "table[" + std::to_string(pxlo->cEntries) + "]";
    return "direct from " + std::to_string(pxlo->iSrcType);
}

// A source bitmap: its size and depth, its rows bottom-up when its first row lies last in
// memory, the pixel at the source point and its translation.
std::string source_text(SURFOBJ* pso, XLATEOBJ* pxlo, const POINTL& from)
{
    std::string order;
    if (pso->lDelta < 0) {
        // With a negative lDelta the first row has to start one row before the end of the bits.
        // For 4 rows of 8 bytes, cjBits is 32 and lDelta is -8, so pvScan0 must be at offset 24.
        const BYTE* last = static_cast<const BYTE*>(pso->pvBits) + pso->cjBits + pso->lDelta;
        order = pso->pvScan0 == last ? " bottom-up" : " bottom-up with its first row misplaced";
    }
    return "source=" + std::to_string(pso->sizlBitmap.cx) + "x" + std::to_string(pso->sizlBitmap.cy) + "/" +
           std::to_string(pso->iBitmapFormat) + order + " from=" + point_text(from) +
           " first=" + pixel_text(pso, pxlo, from.x, from.y) + " xlate=" + xlate_text(pxlo);
}

// The pixels a source hands over for a rectangle, rows split by ";", when it holds at most 16.
std::string pixels_text(SURFOBJ* pso, XLATEOBJ* pxlo, const RECTL& rect, const POINTL& from)
{
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A 4x4 rectangle is still listed, a 17x1 one is not; an empty or inverted rectangle adds
    // nothing.
    if (w <= 0 || h <= 0 || w * h > 16)
        return "";
    std::string out = " pixels=";
    // A comma goes before each pixel but the first of a row, a semicolon before each later row:
    // 2x2 pixels read "a,b;c,d".
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            out += (x ? "," : y ? ";" : "") + pixel_text(pso, pxlo, from.x + x, from.y + y);
    return out;
}

std::string mask_text(SURFOBJ* mask, const POINTL* at)
{
    // Without a mask nothing is added, so lines of unmasked calls carry no mask field.
    if (!mask)
        return "";
    return " mask=" + std::to_string(mask->sizlBitmap.cx) + "x" + std::to_string(mask->sizlBitmap.cy) + "/" +
           std::to_string(mask->iBitmapFormat) + (at ? " at=" + point_text(*at) : std::string(" at=none"));
}

// A masked operation a driver hands back to GDI, as a driver does for what it does not draw.
bool hands_off(ROP4 rop4)
{
    // The low byte of a ROP4 applies where the mask is set and the next byte where it is clear.
    // When they are equal, as in 0xCCCC, the mask has no effect and the call stays here; 0xAACC
    // differs and is handed off.
    return settings().hand_off_masked && (rop4 & 0xFF) != ((rop4 >> 8) & 0xFF);
}

// ---------------------------------------------------------------- the driver functions

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver)
{
    // This compares addresses, so a DEVMODE with equal contents in other memory does not count as
    // the one handed out.
    const bool handed = !handed_devmodes().empty() && handed_devmodes().back() == pdm;
    record("DrvEnablePDEV #" + std::to_string(g_pdevs + 1) + " devmode=" +
           (pdm ? win32::wide_to_utf8(pdm->dmDeviceName) : std::string("none")) + (handed ? " (handed)" : "") +
           " device=" + win32::wide_to_utf8(pwszDeviceName) + " patterns=" + std::to_string(cPat) +
           " caps=" + std::to_string(cjCaps) + " info=" + std::to_string(cjDevInfo));
    driver_printer() = hDriver;
    enabled_devmode().clear();
    if (pdm) {
        const auto* bytes = reinterpret_cast<const BYTE*>(pdm);
        // The bytes are copied because pdm belongs to the caller. The driver's private part
        // follows directly after the dmSize bytes of the public part.
        enabled_devmode().assign(bytes, bytes + pdm->dmSize + pdm->dmDriverExtra);
    }
    // The refusal comes after the recording, so a test can examine a failed attempt as well. The
    // size checks protect the memcpy and memset below, which write whole structures.
    if (settings().fail_enable_pdev || !hdev || cjCaps < sizeof(GDIINFO) || cjDevInfo < sizeof(DEVINFO))
        return nullptr;
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
    GDIINFO caps{};
    caps.ulVersion = 0x400;
    caps.ulTechnology = 2;
    // The width in millimetres follows from the resolution: 4800 dots at 600 per inch are 8
    // inches, or 203.2 mm.
    caps.ulHorzSize = 203;
    caps.ulVertSize = 290;
    caps.ulHorzRes = 4800;
    caps.ulVertRes = 6840;
    caps.cBitsPixel = 24;
    caps.cPlanes = 1;
    caps.ulNumColors = 0xFFFFFF;
    caps.ulLogPixelsX = 600;
    // The vertical values differ slightly from the horizontal ones, 601 against 600 here and 602
    // against 600 for the aspect, so a mix-up of the axes shows in what GDI reports.
    caps.ulLogPixelsY = 601;
    caps.flTextCaps = 0x19F7;
    caps.ulAspectX = 600;
    caps.ulAspectY = 602;
    caps.ulAspectXY = 848;
    caps.xStyleStep = caps.yStyleStep = 1;
    caps.denStyleStep = 24;
    caps.ptlPhysOffset = POINTL{100, 120};
    // The sheet is larger than the printable area. Across, 100 offset and 4800 printable dots
    // leave 60 of 4960; down, 120 and 6840 leave 56 of 7016.
    caps.szlPhysSize = SIZEL{4960, 7016};
    caps.ulHTPatternSize = 7;
    caps.flShadeBlend = 0x5A;
    std::memcpy(pdevcaps, &caps, sizeof caps);
    std::memset(pdi, 0, sizeof *pdi);
    pdi->flGraphicsCaps = settings().caps;
    pdi->iDitherFormat = BMF_24BPP;
    // The Pdev is allocated only after the last refusal, so a failed enable leaves nothing to
    // free.
    auto* pdev = new Pdev;
    pdev->id = ++g_pdevs;
    pdev->hdev = hdev;
    pdev->printer = hDriver;
    // The palette belongs to this PDEV although GDI gets its handle too; DrvDisablePDEV deletes
    // it.
    pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    pdi->hpalDefault = pdev->palette;
    return reinterpret_cast<DHPDEV>(pdev);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    Pdev* pdev = pdev_of(dhpdev);
    // The HDEV should be the one DrvEnablePDEV was given; a different one is noted in the line but
    // not stored.
    record("DrvCompletePDEV " + id_of(pdev) + (hdev == pdev->hdev ? "" : " another hdev"));
}

void DrvDisablePDEV(DHPDEV dhpdev)
{
    Pdev* pdev = pdev_of(dhpdev);
    // The line is recorded first because id_of reads the Pdev, and the palette goes before the
    // structure that holds its handle.
    record("DrvDisablePDEV " + id_of(pdev));
    EngDeletePalette(pdev->palette);
    delete pdev;
}

BOOL DrvResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev)
{
    record("DrvResetPDEV " + id_of(pdev_of(old_pdev)) + " " + id_of(pdev_of(new_pdev)));
    // Nothing is carried over from the old PDEV to the new one; only the order of the two numbers
    // and the answer matter to a test.
    return settings().fail_reset_pdev ? FALSE : TRUE;
}

HSURF DrvEnableSurface(DHPDEV dhpdev)
{
    Pdev* pdev = pdev_of(dhpdev);
    record("DrvEnableSurface " + id_of(pdev));
    // The surface is 1000x1400, not the resolution reported in GDIINFO, so the two can be told
    // apart in a test.
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), SIZEL{1000, 1400}, BMF_24BPP);
    // Association ties the surface to the PDEV, which is what lets pdev_of find the Pdev from a
    // SURFOBJ. The hooks decide which drawing calls GDI sends to this driver.
    if (!pdev->surface || !EngAssociateSurface(pdev->surface, pdev->hdev, settings().hooks))
        return nullptr;
    return pdev->surface;
}

void DrvDisableSurface(DHPDEV dhpdev)
{
    Pdev* pdev = pdev_of(dhpdev);
    record("DrvDisableSurface " + id_of(pdev));
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
}

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    Pdev* pdev = pdev_of(pso);
    // The document state is shared by all PDEVs of the module, so it describes the latest document
    // call, whichever PDEV made it.
    driver_document() = DriverDocument{true, false};
    record("DrvStartDoc " + id_of(pdev) + " doc=" + win32::wide_to_utf8(pwszDocName) + " job=" + std::to_string(dwJobId));
    // Writing follows the recording, so a "WritePrinter failed" line stands after the line of the
    // call that caused it.
    write_bytes(pdev, settings().document_bytes);
    return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso)
{
    record("DrvStartPage " + id_of(pdev_of(pso)));
    driver_document().page = true;
    return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso)
{
    Pdev* pdev = pdev_of(pso);
    record("DrvSendPage " + id_of(pdev));
    // The page counts as closed before its bytes are written, whether or not the write succeeds.
    driver_document().page = false;
    write_bytes(pdev, settings().page_bytes);
    return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl)
{
    Pdev* pdev = pdev_of(pso);
    record("DrvEndDoc " + id_of(pdev) + (fl & ED_ABORTDOC ? " abort" : ""));
    // Both flags are cleared, so a page still open when a document is aborted does not stay marked
    // as open.
    driver_document() = DriverDocument{};
    if (!(fl & ED_ABORTDOC))
        write_bytes(pdev, settings().end_bytes);
    return TRUE;
}

// Records the input bytes and sizes, fills the output with 0xA5 and answers the sizes' sum;
// with a test's answer set, records the sizes and what that answered.
ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    // The function is copied out of the recorder, so an answer may replace or clear escape_answer
    // while it is running.
    if (EscapeAnswer answer = escape_answer()) {
        // The answer runs before the recording, so lines it adds itself come ahead of the
        // DrvEscape line. The result is printed as signed: 0xFFFFFFFF reads "-1".
        const ULONG result = answer(iEsc, cjIn, pvIn, cjOut, pvOut);
        record("DrvEscape " + id_of(pdev_of(pso)) + " escape=" + hex(iEsc, 4) + " in=" + std::to_string(cjIn) +
               " out=" + std::to_string(cjOut) + " answered " + std::to_string(static_cast<LONG>(result)));
        return result;
    }
    // The input is taken by its length, so it needs no terminator and zero bytes inside it are
    // kept.
    std::string input = pvIn ? std::string(static_cast<const char*>(pvIn), cjIn) : std::string("(none)");
    record("DrvEscape " + id_of(pdev_of(pso)) + " escape=" + std::to_string(iEsc) + " in=" + std::to_string(cjIn) +
           " " + input + " out=" + std::to_string(cjOut) + (pvOut ? " with buffer" : ""));
    if (pvOut)
        std::memset(pvOut, 0xA5, cjOut);
    // For example, 4 bytes in and 16 bytes out answer 20, which shows a test that both sizes
    // arrived.
    return cjIn + cjOut;
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch)
{
    // GDI owns this memory and keeps it with the brush; brush_text gets the same block back later,
    // and the driver does not free it.
    auto* hatch = static_cast<RealizedHatch*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(RealizedHatch)));
    if (!hatch)
        return FALSE;
    hatch->hatch = iHatch;
    hatch->format = psoPattern->iBitmapFormat;
    hatch->size = psoPattern->sizlBitmap;
    // The colours of the first two pixels of the pattern's first row.
    for (LONG x = 0; x < 2; ++x) {
        // A pattern one pixel wide has no second column, so its only pixel is used for both
        // colours.
        const LONG column = std::min<LONG>(x, psoPattern->sizlBitmap.cx - 1);
        const ULONG bits = gdi::format_bits(psoPattern->iBitmapFormat);
        // For a standard hatch, entries 0 and 1 of the translation are looked up directly and the
        // bitmap's pixels are not consulted.
        const ULONG value = iHatch < HS_DDI_MAX ? static_cast<ULONG>(x)
                                                : gdi::get_pixel(gdi::surface_row(*psoPattern, 0), column, bits);
        hatch->colours[x] = XLATEOBJ_iXlate(pxlo, value);
    }
    std::string rows;
    for (LONG y = 0; y < 8; ++y) {
        // Rows beyond the height are stored as 0, so a pattern of 4 rows ends in four zero bytes.
        // One byte covers 8 pixels at 1 bit per pixel and fewer at greater depths.
        hatch->rows[y] = y < psoPattern->sizlBitmap.cy ? *gdi::surface_row(*psoPattern, y) : 0;
        rows += (y ? " " : "") + hex(hatch->rows[y], 2);
    }
    const bool pattern = iHatch >= HS_DDI_MAX;
    record("DrvRealizeBrush " + id_of(pdev_of(psoTarget)) + " hatch=" +
           (pattern ? (iHatch == 0xFFFFFFFF ? std::string("pattern") : hex(iHatch, 1)) : std::to_string(iHatch)) +
           " entries=" + std::to_string(pxlo->cEntries) + " " + hex(hatch->colours[0], 6) + "," +
           hex(hatch->colours[1], 6) + " pattern=" + std::to_string(psoPattern->sizlBitmap.cx) + "x" +
           std::to_string(psoPattern->sizlBitmap.cy) +
           (pattern ? "/" + std::to_string(psoPattern->iBitmapFormat) + (psoPattern->lDelta < 0 ? " bottom-up" : "") : "") +
           " " + rows);
    return TRUE;
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*, LINEATTRS* la,
                   MIX mix)
{
    // The brush is described in a statement of its own, so a realisation happens before the path
    // and the clip are walked. Inside one expression that order would be left to the compiler.
    const std::string brush = brush_text(pbo);
    record("DrvStrokePath " + id_of(pdev_of(pso)) + " " + path_text(ppo) + " clip=" + clip_text(pco) + " pen=" +
           brush + " " + attrs_text(la) + " mix=" + hex(mix, 4) +
           (XFORMOBJ_iGetXform(pxo, nullptr) == GX_IDENTITY ? "" : " transformed"));
    return drawn();
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG flOptions)
{
    // DrvFillPath prints flOptions as its mode: 1 is the alternate fill and 2 the winding fill.
    const std::string brush = brush_text(pbo);
    record("DrvFillPath " + id_of(pdev_of(pso)) + " " + path_text(ppo) + " clip=" + clip_text(pco) + " brush=" + brush +
           " origin=" + std::to_string(origin->x) + "," + std::to_string(origin->y) + " mix=" + hex(mix, 4) +
           " mode=" + std::to_string(flOptions));
    return drawn();
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pboStroke, LINEATTRS* la,
                          BRUSHOBJ* pboFill, POINTL*, MIX mix, FLONG flOptions)
{
    // The declaration evaluates its parts from left to right, so when both brushes need realising,
    // the pen's DrvRealizeBrush line comes before the fill's.
    const std::string pen = brush_text(pboStroke), brush = brush_text(pboFill);
    record("DrvStrokeAndFillPath " + id_of(pdev_of(pso)) + " " + path_text(ppo) + " clip=" + clip_text(pco) +
           " pen=" + pen + " " + attrs_text(la) + " brush=" + brush + " mix=" + hex(mix, 4) +
           " mode=" + std::to_string(flOptions));
    return drawn();
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    const std::string brush = brush_text(pbo);
    record("DrvBitBlt " + id_of(pdev_of(psoTrg)) + " rect=" + rect_text(*prclTrg) + " clip=" + clip_text(pco) +
           " brush=" + brush + " rop4=" + hex(rop4, 4) +
           (psoSrc && pptlSrc ? " " + source_text(psoSrc, pxlo, *pptlSrc) : "") + mask_text(psoMask, pptlMask));
    // The call is recorded before it is handed over, so calls GDI makes back into the driver
    // appear after it. The answer is then that of EngBitBlt, not draw_answer.
    if (hands_off(rop4))
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    return drawn();
}

// A copy from a bitmap to the device is recorded with its pixels; a copy from the device into a
// bitmap erases the bitmap's rectangle to white, as this printer's driver does.
BOOL DrvCopyBits(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, POINTL* pptlSrc)
{
    // The type of the source tells the direction. When the device is the source, the Pdev has to
    // come from psoSrc, as the destination is a plain bitmap.
    if (psoSrc->iType != STYPE_BITMAP) {
        record("DrvCopyBits " + id_of(pdev_of(psoSrc)) + " from the device rect=" + rect_text(*prclDst) + " at=" +
               point_text(*pptlSrc) + " into=" + std::to_string(psoDst->sizlBitmap.cx) + "x" +
               std::to_string(psoDst->sizlBitmap.cy) + "/" + std::to_string(psoDst->iBitmapFormat));
        // This branch answers with the result of the erase, so draw_answer has no influence on it.
        return EngEraseSurface(psoDst, prclDst, 0xFFFFFFFF);
    }
    record("DrvCopyBits " + id_of(pdev_of(psoDst)) + " rect=" + rect_text(*prclDst) + " clip=" + clip_text(pco) + " " +
           source_text(psoSrc, pxlo, *pptlSrc) + pixels_text(psoSrc, pxlo, *prclDst, *pptlSrc));
    return drawn();
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode)
{
    record("DrvStretchBlt " + id_of(pdev_of(psoDest)) + " rect=" + rect_text(*prclDest) + " clip=" + clip_text(pco) +
           " " + source_text(psoSrc, pxlo, POINTL{prclSrc->left, prclSrc->top}) + " of=" + rect_text(*prclSrc) +
           " mode=" + std::to_string(iMode) + mask_text(psoMask, pptlMask));
    return drawn();
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4)
{
    const std::string brush = brush_text(pbo);
    record("DrvStretchBltROP " + id_of(pdev_of(psoDest)) + " rect=" + rect_text(*prclDest) + " clip=" +
           clip_text(pco) + " " +
           (psoSrc ? source_text(psoSrc, pxlo, POINTL{prclSrc->left, prclSrc->top}) : std::string("source=none")) +
           " of=" + rect_text(*prclSrc) + " mode=" + std::to_string(iMode) + " rop4=" + hex(rop4, 4) +
           " brush=" + brush + mask_text(psoMask, pptlMask));
    // The same test as in DrvBitBlt, with the arguments passed on unchanged and the engine's
    // result returned.
    if (hands_off(rop4))
        return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                pbo, rop4);
    return drawn();
}

// A string's glyph positions, from pgp or in STROBJ_bEnum's batches (their sizes in `batches`).
std::vector<GLYPHPOS> positions_of(STROBJ* pstro, std::string* batches)
{
    // When GDI supplies the whole array, batches stays empty, and DrvTextOut then leaves out the
    // batches field.
    if (pstro->pgp)
        return std::vector<GLYPHPOS>(pstro->pgp, pstro->pgp + pstro->cGlyphs);
    std::vector<GLYPHPOS> out;
    for (const std::vector<GLYPHPOS>& batch : gdi::testing::enumerate(pstro)) {
        // Glyphs of later batches are appended in order, so batches of 256 and 44 give 300
        // positions and the text "256+44".
        out.insert(out.end(), batch.begin(), batch.end());
        *batches += (batches->empty() ? "" : "+") + std::to_string(batch.size());
    }
    return out;
}

// The text as its glyphs: the characters (or, without them, the glyph indexes), the first and
// last glyph's origin, the font as realised, the box, the colours and the clip; then what is
// not the plain case: simulated styles, a constant increment, batches and the bars.
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix)
{
    std::string batches;
    // This has to run before the optional fields are put together, because it fills the batches
    // text they use.
    const std::vector<GLYPHPOS> glyphs = positions_of(pstro, &batches);
    std::string text;
    if (pstro->pwszOrg) {
        // The string is read by the glyph count, one character to a glyph, and not up to a
        // terminator.
        text = "\"" + win32::wide_to_utf8(std::u16string_view(pstro->pwszOrg, pstro->cGlyphs)) + "\"";
    } else {
        text = "glyphs";
        // Comparing addresses finds the first glyph, which gets a space before it where the others
        // get a comma.
        for (const GLYPHPOS& g : glyphs) text += (&g == glyphs.data() ? " " : ",") + std::to_string(g.hg);
    }
    const LOGFONTW* font = gdi::testing::font_record(pfo);
    std::string font_text = "unknown";
    if (font)
        font_text = win32::wide_to_utf8(font->lfFaceName) + " height=" + std::to_string(font->lfHeight) +
                    " width=" + std::to_string(font->lfWidth) + " escapement=" + std::to_string(font->lfEscapement) +
                    " weight=" + std::to_string(font->lfWeight) + (font->lfItalic ? " italic" : "");
    std::string more;
    if (pfo->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC))
        more += std::string(" sim=") + (pfo->flFontType & FO_SIM_BOLD ? "bold" : "") +
                (pfo->flFontType & FO_SIM_BOLD && pfo->flFontType & FO_SIM_ITALIC ? "," : "") +
                (pfo->flFontType & FO_SIM_ITALIC ? "italic" : "");
    if (pstro->ulCharInc)
        more += " inc=" + std::to_string(pstro->ulCharInc);
    if (!batches.empty())
        more += " batches=" + batches;
    if (prclExtra) {
        more += " extra=";
        // The array of bars carries no count; a rectangle of four zeros ends it and is not printed
        // itself.
        for (const RECTL* r = prclExtra; r->left || r->right || r->top || r->bottom; ++r)
            more += (r == prclExtra ? "" : " ") + rect_text(*r);
    }
    record("DrvTextOut " + id_of(pdev_of(pso)) + " " + text + " at=" +
           (glyphs.empty() ? std::string("none") : point_text(glyphs.front().ptl) + " last=" +
                                                       point_text(glyphs.back().ptl)) +
           " font=" + font_text + " box=" + rect_text(pstro->rclBkGround) + " fore=" + brush_text(pboFore) +
           " opaque=" + (prclOpaque ? rect_text(*prclOpaque) + " " + brush_text(pboOpaque) : std::string("none")) +
           " clip=" + clip_text(pco) + " mix=" + hex(mix, 4) + more);
    // The probe runs after the recording and while the STROBJ and FONTOBJ are still valid, as they
    // are only during this call.
    if (settings().text_probe)
        settings().text_probe(pstro, pfo, prclExtra);
    return drawn();
}

// Each driver function has its own signature, so the table stores them all as PFN; GDI picks the
// real type by the index beside it.
PFN as_pfn(auto function) { return reinterpret_cast<PFN>(reinterpret_cast<void*>(function)); }

}  // namespace

extern "C" BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded)
{
    // The table is static because GDI keeps using the pointer after this function has returned.
    static const DRVFN kFunctions[] = {
        {INDEX_DrvEnablePDEV, as_pfn(DrvEnablePDEV)},
        {INDEX_DrvResetPDEV, as_pfn(DrvResetPDEV)},
        {INDEX_DrvCompletePDEV, as_pfn(DrvCompletePDEV)},
        {INDEX_DrvDisablePDEV, as_pfn(DrvDisablePDEV)},
        {INDEX_DrvEnableSurface, as_pfn(DrvEnableSurface)},
        {INDEX_DrvDisableSurface, as_pfn(DrvDisableSurface)},
        {INDEX_DrvBitBlt, as_pfn(DrvBitBlt)},
        {INDEX_DrvCopyBits, as_pfn(DrvCopyBits)},
        {INDEX_DrvStretchBlt, as_pfn(DrvStretchBlt)},
        {INDEX_DrvStretchBltROP, as_pfn(DrvStretchBltROP)},
        {INDEX_DrvTextOut, as_pfn(DrvTextOut)},
        {INDEX_DrvSendPage, as_pfn(DrvSendPage)},
        {INDEX_DrvStrokePath, as_pfn(DrvStrokePath)},
        {INDEX_DrvFillPath, as_pfn(DrvFillPath)},
        {INDEX_DrvStrokeAndFillPath, as_pfn(DrvStrokeAndFillPath)},
        {INDEX_DrvRealizeBrush, as_pfn(DrvRealizeBrush)},
        {INDEX_DrvStartPage, as_pfn(DrvStartPage)},
        {INDEX_DrvStartDoc, as_pfn(DrvStartDoc)},
        {INDEX_DrvEscape, as_pfn(DrvEscape)},
        {INDEX_DrvEndDoc, as_pfn(DrvEndDoc)},
    };
    record("DrvEnableDriver " + hex(iEngineVersion, 5) + " " + std::to_string(cj));
    // The numbering starts again with each enabling of the driver, so the first PDEV is #1 again.
    g_pdevs = 0;
    // A refusal comes before pded is written, so a structure that is too small is left untouched.
    if (iEngineVersion < DDI_DRIVER_VERSION_NT5 || cj < sizeof(DRVENABLEDATA))
        return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    // The count follows from the array, so a new function needs only its row above.
    pded->c = sizeof kFunctions / sizeof kFunctions[0];
    pded->pdrvfn = const_cast<DRVFN*>(kFunctions);
    return TRUE;
}

extern "C" void DrvDisableDriver()
{
    // There is nothing to free here: the function table is static, and each Pdev goes with its own
    // DrvDisablePDEV.
    record("DrvDisableDriver");
}
