// DrvTextOut: the opaque rectangle, the text colour, every glyph as a glyph record at its
// position (its outline, or for two Chinese faces simulated bold, its picture), and the
// underline and strike-out bars.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_version.h"
#include "driver_core/base/setting_ids.h"
#include "platform/win32/last_error.h"
#include "render/compose/job_sequence.h"
#include "render/compose/overlay_queries.h"
#include "render/device/device_layer.h"
#include "render/device/graphics_state.h"
#include "render/frontend/brush_select.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/device_font.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/pdev_access.h"
#include "render/frontend/rop_tables.h"
#include "render/frontend/text_glyphs.h"
#include "render/pdev.h"

namespace {

constexpr LONG kFillRuleAlternate = 1;
constexpr LONG kDrawFill = 2;
constexpr BYTE kTargetFill = 2;
constexpr BYTE kColourGray = 3;
constexpr BYTE kColourTriplet = 4;
constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
constexpr float kFixToPixels = 0.0625f;
constexpr float kPointsPerInch = 72.0f;
constexpr SHORT kDefaultUnitsPerEm = 2048;
// The two faces whose simulated bold is sent as pictures; a leading '@' marks a vertical face.
constexpr char16_t kFangSong[] = u"\u4EFF\u5B8B_GB2312";
constexpr char16_t kKaiTi[] = u"\u6977\u4F53_GB2312";

// The metrics of the realised font: GDI's face, or the device font it stands for.
IFIMETRICS* metrics_of(PDEV* pdev, FONTOBJ* pfo)
{
    if (IFIMETRICS* ifi = FONTOBJ_pifi(pfo))
        return ifi;
    if (pfo->iFace != 0 && pfo->iFace <= pdev->font_count)
        return fnt_Ifi(pdev->fonts[pfo->iFace - 1]);
    return nullptr;
}

const char16_t* name_at(const IFIMETRICS* ifi, PTRDIFF offset)
{
    if (offset <= 0 || static_cast<ULONG>(offset) >= ifi->cjThis)
        return u"";
    const auto* name = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
    return *name == u'@' ? name + 1 : name;
}

bool same(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Simulated bold of the two faces whose pictures print better than their outlines, from XP on.
bool as_pictures(FONTOBJ* pfo, const IFIMETRICS* ifi)
{
    if (!(pfo->flFontType & FO_SIM_BOLD) || !ifi || IsXPOrLater() != 1)
        return false;
    const char16_t* face = name_at(ifi, ifi->dpwszFaceName);
    const char16_t* family = name_at(ifi, ifi->dpwszFamilyName);
    return (same(face, kFangSong) && same(family, kFangSong)) || (same(face, kKaiTi) && same(family, kKaiTi));
}

// The em height in points: the transformed em's length in pixels at the print quality.
float em_points(PDEV* pdev, FONTOBJ* pfo, const IFIMETRICS* ifi)
{
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(pfo);
    POINTL in{0, ifi && ifi->fwdUnitsPerEm > 0 ? ifi->fwdUnitsPerEm : kDefaultUnitsPerEm}, out{0, 0};
    if (!xform || !XFORMOBJ_bApplyXform(xform, XF_LTOFX, 1, &in, &out))
        return 0;
    const LONG quality = pdev_Short(pdev, FUNC_DM_PRINT_QUALITY);
    if (quality <= 0)
        return 0;
    return static_cast<float>(IntHypot(out.x, out.y)) * kFixToPixels * kPointsPerInch / static_cast<float>(quality);
}

// The text colour as the fill's solid colour (or, in an overlay with its option on, the overlay
// pattern), after the ROP of the mix.
bool set_text_colour(PDEV* pdev, BRUSHOBJ* fore, MIX mix)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (gs_SetRopMode(cache, ROP_KIND_BINARY, mix & 0xFF) != 0)
        return false;
    const ULONG colour = fore->iSolidColor == kNoSolidColour ? 0 : fore->iSolidColor;
    BYTE in[3];
    brush_ColourBytes(colour, in);
    if (job_InOverlay(pdev)) {
        // The overlay's colours are counted for the page's colour class and taken as they are.
        const BYTE counted[3] = {in[2], in[1], in[0]};
        if (pdev->objects.image_state &&
            img_AnalyseColors(pdev->objects.image_state, &pdev->job.state.page_attributes, pdev, counted, 1, 1,
                              nullptr, 0, IMG_KIND_TRIPLETS, 24) != 0)
            return false;
        if (job_GetOverlayOption(pdev) != 0)
            return gs_SetOverlayPattern(cache, kTargetFill, colour) == 0;
        return gs_SetSolidColor(cache, kTargetFill, kColourTriplet, in) == 0;
    }
    BYTE converted[3] = {in[0], in[1], in[2]};
    BYTE kind = kColourTriplet;
    if (ColorContext* context = pdev->objects.colour) {
        const int result = clr_ConvertColors(context, pdev->objects.image_state, pdev, in, converted, 1, 1,
                                             CLR_KIND_TEXT, 0);
        if (result == CLR_GRAY)
            kind = kColourGray;
        else if (result != CLR_COLOUR)
            return false;
    }
    return gs_SetSolidColor(cache, kTargetFill, kind, converted) == 0;
}

// Fills a rectangle of device pixels with the brush as the fill.
bool fill_rectangle(PDEV* pdev, BRUSHOBJ* brush, const ROP4* rop4, const RECTL& r)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    return brush_Select(pdev, BRUSH_FILL, nullptr, brush, rop4) && gs_SetFillMode(cache, kFillRuleAlternate) == 0 &&
           gs_SetDrawMode(cache, kDrawFill) == 0 && gs_DrawRectangleInt(cache, r.left, r.top, r.right, r.bottom) == 0;
}

struct TextCall {
    PDEV* pdev;
    STROBJ* string;
    FONTOBJ* font;
    const IFIMETRICS* metrics;
    bool pictures;
    float em_points;
    BYTE embolden;
    POINTL first{};  // the first glyph's position, for a constant increment
};

// Where glyph `index` of the string goes.
POINTL position_of(const TextCall& call, ULONG index, const GLYPHPOS& glyph)
{
    const STROBJ& s = *call.string;
    if (s.ulCharInc == 0)
        return glyph.ptl;
    const LONG step = static_cast<LONG>(s.ulCharInc) * static_cast<LONG>(index);
    const LONG signed_step = (s.flAccel & SO_REVERSED) ? -step : step;
    POINTL p = call.first;
    if (s.flAccel & SO_VERTICAL)
        p.y += signed_step;
    else
        p.x += signed_step;
    return p;
}

// The character of glyph `index`: the text's, or for glyph-index text (no text) the handle's
// low 16 bits.
WORD character_of(const TextCall& call, ULONG index, HGLYPH glyph)
{
    const STROBJ& s = *call.string;
    if (s.pwszOrg && index < s.cGlyphs)
        return static_cast<WORD>(s.pwszOrg[index]);
    return static_cast<WORD>(glyph & 0xFFFF);
}

bool draw_outline(const TextCall& call, HGLYPH hg, const POINTL& at, DWORD code)
{
    HGLYPH handle = hg;
    GLYPHDATA* glyph = nullptr;
    if (FONTOBJ_cGetGlyphs(call.font, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID*>(&glyph)) != 1 || !glyph ||
        !glyph->gdf.ppo)
        return false;
    std::vector<BYTE> record;
    const bool italic = (call.font->flFontType & FO_SIM_ITALIC) != 0;
    if (!txt_BuildOutlineGlyph(glyph->gdf.ppo, call.em_points, call.embolden, italic, &record)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return dev_DrawDataFont(call.pdev->objects.graphics_state->channel, static_cast<float>(at.x),
                            static_cast<float>(at.y), code, record.data()) == 0;
}

bool draw_glyph(const TextCall& call, ULONG index, const GLYPHPOS& glyph)
{
    const POINTL at = position_of(call, index, glyph);
    const DWORD code = call.font->iUniq << 16 | character_of(call, index, glyph.hg);
    if (call.pictures) {
        HGLYPH handle = glyph.hg;
        GLYPHDATA* data = nullptr;
        if (FONTOBJ_cGetGlyphs(call.font, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)) != 1 || !data ||
            !data->gdf.pgb)
            return false;
        std::vector<BYTE> record;
        // A picture too wide for the record's row length goes as its outline.
        if (txt_BuildBitmapGlyph(data->gdf.pgb, &record))
            return gs_DrawDataFont(call.pdev->objects.graphics_state, static_cast<float>(at.x),
                                   static_cast<float>(at.y), record.data()) == 0;
    }
    return draw_outline(call, glyph.hg, at, code);
}

bool draw_glyphs(TextCall& call)
{
    STROBJ* s = call.string;
    ULONG index = 0;
    auto batch = [&](const GLYPHPOS* glyphs, ULONG count) {
        for (ULONG i = 0; i < count; ++i, ++index) {
            if (index == 0)
                call.first = glyphs[i].ptl;
            if (!draw_glyph(call, index, glyphs[i]))
                return false;
        }
        return true;
    };
    if (s->pgp)
        return batch(s->pgp, s->cGlyphs);
    STROBJ_vEnumStart(s);
    BOOL more = TRUE;
    while (more) {
        ULONG count = 0;
        GLYPHPOS* glyphs = nullptr;
        more = STROBJ_bEnum(s, &count, &glyphs);
        if (count == 0 || !glyphs)
            break;
        if (!batch(glyphs, count))
            return false;
    }
    return true;
}

// The bounds of everything the call draws, for the clip.
RECTL text_bounds(const STROBJ* s, const RECTL* opaque, const RECTL* extra)
{
    RECTL b = s->rclBkGround;
    auto add = [&](const RECTL& r) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    };
    if (opaque)
        add(*opaque);
    for (const RECTL* r = extra; r && (r->left != 0 || r->right != 0 || r->top != 0 || r->bottom != 0); ++r) add(*r);
    return b;
}

BOOL text_out(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
              BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, MIX mix)
{
    PDEV* pdev = pso && pstro && pfo && pboFore ? pdev_OfSurface(pso) : nullptr;
    if (!pdev || (pdev->flags & FE_JOB_FAILED)) {
        if (!pso || !pstro || !pfo || !pboFore)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (img_FlushQueue(pdev, 1) != 0 || job_BeginMark(pdev) == -1)
        return FALSE;
    // A fax that sends its cover sheet alone draws nothing of the document.
    if (job_SendsCoverAlone(pdev))
        return TRUE;
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (!cache)
        return FALSE;
    if (job_GetOverlayMode(pdev) == 0) {
        const RECTL bounds = text_bounds(pstro, prclOpaque, prclExtra);
        if (!path_SetClipRect(pdev, job_InOverlay(pdev) ? nullptr : pco, &bounds))
            return FALSE;
    }
    const ROP4 rop4 = rop_MixToRop4(mix);
    if (prclOpaque && !fill_rectangle(pdev, pboOpaque, &rop4, *prclOpaque))
        return FALSE;

    if (gs_SetDrawMode(cache, kDrawFill) != 0 || !set_text_colour(pdev, pboFore, mix))
        return FALSE;
    TextCall call{pdev, pstro, pfo, metrics_of(pdev, pfo), false, 0, 0};
    call.pictures = as_pictures(pfo, call.metrics);
    call.em_points = em_points(pdev, pfo, call.metrics);
    call.embolden = (pfo->flFontType & FO_SIM_BOLD) ? txt_EmboldenStep(pdev, call.em_points) : 0;
    if (!draw_glyphs(call))
        return FALSE;

    for (const RECTL* r = prclExtra; r && (r->left != 0 || r->right != 0 || r->top != 0 || r->bottom != 0); ++r)
        if (!fill_rectangle(pdev, pboFore, &rop4, *r))
            return FALSE;
    return TRUE;
}

}  // namespace

DRV_EXPORT BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                           RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix)
{
    return drv_Traced(u"DrvTextOut", u"DrvTextOut RetValue = %d", [&] {
        return text_out(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix);
    });
}
