// Fonts and strings of the driver interface: the glyphs of a realised font handed out one at a
// time as outlines or pictures with their metrics, its transform and face metrics, and a
// string's glyph positions in batches.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The glyphs of one batch of a string too long to hand out at once.
constexpr ULONG kStringBatch = 64;
std::atomic<ULONG> g_string_batch{0};

FIX fix_of_pixels(LONG pixels) { return static_cast<FIX>(pixels * 16); }

// A 28.4 value in the high half of a 64-bit fixed-point number.
LONGLONG quad_of(FIX value) { return static_cast<LONGLONG>(value) * (LONGLONG{1} << 32); }

// The glyph's metrics as GLYPHDATA gives them, along the unturned baseline.
void set_metrics(GLYPHDATA& g, const GlyphShape& shape)
{
    const double length = std::hypot(static_cast<double>(shape.advance.x), static_cast<double>(shape.advance.y));
    g.fxD = static_cast<FIX>(std::lround(length));
    g.fxA = fix_of_pixels(shape.ink.left);
    g.fxAB = fix_of_pixels(shape.ink.right);
    g.fxInkTop = -fix_of_pixels(shape.ink.top);
    g.fxInkBottom = -fix_of_pixels(shape.ink.bottom);
    g.rclInk = shape.ink;
    g.ptqD = POINTQF{quad_of(shape.advance.x), quad_of(shape.advance.y)};
}

// The picture of a glyph as GLYPHBITS and its rows, in the font's own storage; a glyph without
// ink is one blank pixel at its origin.
GLYPHBITS* set_picture(EngineFont& font, const GlyphShape& shape)
{
    RECTL ink = shape.ink;
    const bool blank = ink.right <= ink.left || ink.bottom <= ink.top;
    if (blank)
        ink = RECTL{0, 0, 1, 1};
    const std::size_t row_bytes = static_cast<std::size_t>(ink.right - ink.left + 7) / 8;
    const std::size_t rows = static_cast<std::size_t>(ink.bottom - ink.top);
    const std::size_t size = offsetof(GLYPHBITS, aj) + row_bytes * rows;
    font.picture.assign((size + 7) / 8, 0);
    auto* bits = reinterpret_cast<GLYPHBITS*>(font.picture.data());
    bits->ptlOrigin = POINTL{ink.left, ink.top};
    bits->sizlBitmap = SIZEL{ink.right - ink.left, ink.bottom - ink.top};
    if (!blank)
        std::memcpy(bits->aj, shape.rows.data(), std::min(shape.rows.size(), row_bytes * rows));
    return bits;
}

}  // namespace

void set_string_batch(ULONG glyphs) { g_string_batch = glyphs; }

void string_set_glyphs(EngineString& string, ULONG batch)
{
    if (batch == 0)
        batch = g_string_batch != 0 ? g_string_batch.load() : kStringBatch;
    string.batch = batch;
    string.enum_at = 0;
    string.obj.cGlyphs = static_cast<ULONG>(string.glyphs.size());
    string.obj.pgp = string.glyphs.size() <= batch ? string.glyphs.data() : nullptr;
    string.obj.pwszOrg = string.text.empty() ? nullptr : string.text.data();
}

EngineFont* engine_font(FONTOBJ* pfo) { return engine_of<EngineFont>(pfo, kFontTag); }

EngineString* engine_string(STROBJ* pstro) { return engine_of<EngineString>(pstro, kStringTag); }

}  // namespace gdi

using namespace gdi;

extern "C" {

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph)
{
    EngineFont* font = engine_font(pfo);
    if (!font || !font->source.shape || cGlyph != 1 || !phg || !ppvGlyph ||
        (iMode != FO_PATHOBJ && iMode != FO_GLYPHBITS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    GlyphShape shape;
    if (!font->source.shape(font->source.context, *phg, iMode, &shape)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    GLYPHDATA& g = font->glyph;
    g = GLYPHDATA{};
    g.hg = *phg;
    set_metrics(g, shape);
    if (iMode == FO_PATHOBJ) {
        path_set(font->outline, std::move(shape.figures), 0);
        g.gdf.ppo = &font->outline.obj;
    } else {
        g.gdf.pgb = set_picture(*font, shape);
    }
    *ppvGlyph = &g;
    return 1;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo)
{
    EngineFont* font = engine_font(pfo);
    return font ? &font->xform.obj : nullptr;
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo)
{
    EngineFont* font = engine_font(pfo);
    if (!font || font->metrics.empty())
        return nullptr;
    return reinterpret_cast<IFIMETRICS*>(font->metrics.data());
}

void STROBJ_vEnumStart(STROBJ* pstro)
{
    if (EngineString* string = engine_string(pstro))
        string->enum_at = 0;
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos)
{
    EngineString* string = engine_string(pstro);
    if (!string || !pc || !ppgpos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t total = string->glyphs.size();
    const std::size_t batch = string->obj.pgp ? total : std::max<std::size_t>(string->batch, 1);
    const std::size_t count = std::min(batch, total - std::min(string->enum_at, total));
    *pc = static_cast<ULONG>(count);
    *ppgpos = count ? string->glyphs.data() + string->enum_at : nullptr;
    string->enum_at += count;
    return string->enum_at < total ? TRUE : FALSE;
}

BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos)
{
    return STROBJ_bEnum(pstro, pc, ppgpos);
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    EngineXform* xform = engine_xform(pxo);
    if (!xform || iMode > XF_INV_FXTOL || (cPoints && (!pvIn || !pvOut))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const XFORML& m = xform->matrix;
    double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22, dx = m.eDx, dy = m.eDy;
    const bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    if (inverse) {
        const double det = a * d - b * c;
        if (det == 0.0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The inverse of x' = a x + c y + dx, y' = b x + d y + dy.
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        const double idx = -(ia * dx + ic * dy), idy = -(ib * dx + id * dy);
        a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
    }
    // 28.4 units are sixteen to the unit: on the way out of XF_LTOFX, on the way in of XF_INV_FXTOL.
    const double in_scale = iMode == XF_INV_FXTOL ? 1.0 / 16.0 : 1.0;
    const double out_scale = iMode == XF_LTOFX ? 16.0 : 1.0;
    const auto* in = static_cast<const POINTL*>(pvIn);
    auto* out = static_cast<POINTL*>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        const double x = in[i].x * in_scale, y = in[i].y * in_scale;
        out[i] = POINTL{static_cast<LONG>(std::lround((a * x + c * y + dx) * out_scale)),
                        static_cast<LONG>(std::lround((b * x + d * y + dy) * out_scale))};
    }
    return TRUE;
}

}  // extern "C"
