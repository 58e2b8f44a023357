// Brush selection: the brush's kind from its realisation (hatches 0 to 5, patterns above,
// solid colours as 6), its colours converted as graphics colours, and the cache's pattern or
// colour operation of that kind.
#include "render/frontend/brush_select.h"

#include <cstring>
#include <vector>

#include "driver_core/settings/setting_ids.h"
#include "render/compose/overlay_queries.h"
#include "render/device/graphics_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/pdev_access.h"
#include "render/frontend/realized_brush.h"
#include "render/frontend/rop_tables.h"
#include "render/pdev.h"

namespace {

// Turns a GDI brush into calls on the graphics state cache. brush_Select first sends the
// foreground's binary code when a ROP4 is given, then picks one of four select functions by hatch
// index and bitmap format. These read the realised brush as one block: the header, the pixel rows
// straight after it, and a palette found by its offset. The select functions answer 1 for success,
// while the gs_ calls and brush_ConvertColour answer 0, hence the comparisons with 0.
constexpr ULONG kNotSolid = 0xFFFFFFFF;
constexpr ULONG kSolidIndex = HS_DDI_MAX;
constexpr BYTE kColourGray = 3;
constexpr BYTE kColourTriplet = 4;
constexpr BYTE kOpaque = 1;
constexpr BYTE kTransparent = 2;
constexpr BYTE kPatternBits = 8;
constexpr BYTE kPatternFlag = 1;

bool fits16(LONG value)
{
    return value >= -32768 && value <= 32767;
}

const ULONG* palette_of(const RealizedBrush* brush)
{
    return reinterpret_cast<const ULONG*>(reinterpret_cast<const BYTE*>(brush) + brush->palette_offset);
}

// Rows are padded to whole 32-bit units: 10 pixels at 1 bit take (10 + 31) / 32 * 4 = 4 bytes, at
// 24 bits (240 + 31) / 32 * 4 = 32. The 64-bit product keeps a wide row from wrapping before the
// division.
ULONG row_bytes(const RealizedBrush* brush, ULONG bits)
{
    return static_cast<ULONG>((static_cast<unsigned long long>(brush->cx) * bits + 31) / 32 * 4);
}

const BYTE* rows_of(const RealizedBrush* brush)
{
    return reinterpret_cast<const BYTE*>(brush) + sizeof(RealizedBrush);
}

// Hatch brush: the first palette entry is the background, the second the hatch colour.
int select_hatch(PDEV* pdev, BYTE target, LONG x, LONG y, const RealizedBrush* brush, const ROP4* rop4)
{
    if (brush->palette_count < 2)
        return 0;
    const ULONG* palette = palette_of(brush);
    if (!brush_SetBackground(pdev, palette[0], target, rop4))
        return 0;
    BYTE in[3], colour[3], kind = 0;
    brush_ColourBytes(palette[1], in);
    if (brush_ConvertColour(pdev, in, colour, &kind) != 0)
        return 0;
    return gs_SetHatchPattern(pdev->objects.graphics_state, x, y, target, kind, brush->hatch, colour) == 0;
}

// 1-bit pattern: the second palette entry is the background, the first paints the set bits.
int select_mask(PDEV* pdev, BYTE target, LONG x, LONG y, const RealizedBrush* brush, const ROP4* rop4)
{
    if (brush->palette_count < 2)
        return 0;
    const ULONG* palette = palette_of(brush);
    if (!brush_SetBackground(pdev, palette[1], target, rop4))
        return 0;
    BYTE in[3], colour[3], kind = 0;
    brush_ColourBytes(palette[0], in);
    if (brush_ConvertColour(pdev, in, colour, &kind) != 0)
        return 0;
    // The rows are sent packed to whole bytes, without the padding they have in the realisation:
    // at 10 pixels wide, packed is 2 and stride is 4, so the copy drops 2 bytes a row.
    const std::size_t packed = (static_cast<std::size_t>(brush->cx) + 7) / 8;
    const ULONG stride = row_bytes(brush, 1);
    std::vector<BYTE> bits(packed * static_cast<std::size_t>(brush->cy));
    for (LONG row = 0; row < brush->cy; ++row)
        std::memcpy(bits.data() + packed * row, rows_of(brush) + static_cast<std::size_t>(stride) * row, packed);
    return gs_SetMaskPattern(pdev->objects.graphics_state, x, y, target, kind, colour, static_cast<WORD>(brush->cx),
                             static_cast<WORD>(brush->cy), bits.data()) == 0;
}

// Any other pattern: its pixels as triplets, converted as graphics colours.
int select_raster(PDEV* pdev, BYTE target, LONG x, LONG y, const RealizedBrush* brush)
{
    // brush_Select has limited both sides to 1 to 32767, so three bytes a pixel come to at most
    // 3221028867, which still fits the DWORD size below.
    const std::size_t pixels = static_cast<std::size_t>(brush->cx) * static_cast<std::size_t>(brush->cy);
    std::vector<BYTE> triplets(pixels * 3);
    if (!brush_PatternToRgb(brush, triplets.data()))
        return 0;
    BYTE kind = kColourTriplet;
    DWORD size = static_cast<DWORD>(triplets.size());
    if (ColorContext* context = pdev->objects.colour) {
        // The conversion writes over its own input. Gray leaves one byte a pixel at the front of
        // the buffer, so an 8 x 8 pattern shrinks from 192 bytes to 64 and only those are sent.
        const int converted = clr_ConvertColors(context, pdev->objects.image_state, pdev, triplets.data(),
                                                triplets.data(), brush->cx, brush->cy, CLR_KIND_GRAPHICS, 0);
        if (converted == CLR_GRAY) {
            kind = kColourGray;
            size /= 3;
        } else if (converted != CLR_COLOUR) {
            return 0;
        }
    }
    return gs_SetRasterPattern(pdev->objects.graphics_state, x, y, target, kind, kPatternBits,
                               static_cast<WORD>(brush->cx), static_cast<WORD>(brush->cy), kPatternFlag, size,
                               triplets.data()) == 0;
}

// A solid colour; inside an overlay whose option is set, the overlay's own colour and pattern.
int select_solid(PDEV* pdev, BYTE target, ULONG solid)
{
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    // Here both solid and target are ignored: the colour comes from the FUNC_STAMP_COLOR setting
    // and is set with BRUSH_BOTH.
    if (job_InOverlay(pdev) && job_GetOverlayOption(pdev) != 0) {
        const DWORD overlay = static_cast<DWORD>(pdev_Number(pdev, FUNC_STAMP_COLOR));
        // High byte first, the reverse of brush_ColourBytes: 0x00112233 becomes 11, 22, 33 in hex.
        const BYTE counted[3] = {static_cast<BYTE>(overlay >> 16), static_cast<BYTE>(overlay >> 8),
                                 static_cast<BYTE>(overlay)};
        // The overlay colour does not pass through brush_ConvertColour; it is handed to the image
        // analysis as a picture of one 24-bit pixel, and a failure there leaves the pattern unset.
        if (pdev->objects.image_state &&
            img_AnalyseColors(pdev->objects.image_state, &pdev->job.state.page_attributes, pdev, counted, 1, 1,
                              nullptr, 0, IMG_KIND_TRIPLETS, 24) != 0)
            return 0;
        return gs_SetOverlayPattern(cache, BRUSH_BOTH, overlay) == 0;
    }
    BYTE in[3], colour[3], kind = 0;
    brush_ColourBytes(solid, in);
    if (brush_ConvertColour(pdev, in, colour, &kind) != 0)
        return 0;
    return gs_SetSolidColor(cache, target, kind, colour) == 0;
}

}  // namespace

// The lowest byte comes first and the top byte is dropped: 0x00112233 gives 33, 22, 11 in hex.
void brush_ColourBytes(ULONG colour, BYTE out[3])
{
    out[0] = static_cast<BYTE>(colour);
    out[1] = static_cast<BYTE>(colour >> 8);
    out[2] = static_cast<BYTE>(colour >> 16);
}

int brush_ConvertColour(PDEV* pdev, const BYTE in[3], BYTE out[3], BYTE* kind)
{
    ColorContext* context = pdev ? pdev->objects.colour : nullptr;
    if (!context) {
        std::memcpy(out, in, 3);
        *kind = kColourTriplet;
        return 0;
    }
    const int converted =
        clr_ConvertColors(context, pdev->objects.image_state, pdev, in, out, 1, 1, CLR_KIND_GRAPHICS, 0);
    if (converted != CLR_COLOUR && converted != CLR_GRAY)
        return -1;
    *kind = converted == CLR_GRAY ? kColourGray : kColourTriplet;
    return 0;
}

// rop_Rop4ToR2 packs two binary codes: the high byte belongs to the background and is tested here,
// the low byte to the foreground and is sent by brush_Select. Without a ROP4 the background is
// opaque.
int brush_SetBackground(PDEV* pdev, ULONG colour, BYTE target, const ROP4* rop4)
{
    BYTE in[3];
    brush_ColourBytes(colour, in);
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (rop4 && (rop_Rop4ToR2(*rop4) >> 8) == kBinaryLeave)
        return gs_SetPatternBackground(cache, target, kColourTriplet, kTransparent, in) == 0;
    BYTE converted[3], kind = 0;
    if (brush_ConvertColour(pdev, in, converted, &kind) != 0)
        return 0;
    return gs_SetPatternBackground(cache, target, kind, kOpaque, converted) == 0;
}

// The buffer must hold cx * cy * 3 bytes and may be partly written when the answer is false. 1-bit
// patterns are refused here; select_mask sends those as a mask.
bool brush_PatternToRgb(const RealizedBrush* brush, BYTE* out)
{
    const ULONG* palette = palette_of(brush);
    auto entry = [&](ULONG index, BYTE* to) {
        if (index >= brush->palette_count)
            return false;
        brush_ColourBytes(palette[index], to);
        return true;
    };
    ULONG bits = 0;
    switch (brush->format) {
    case BMF_4BPP: bits = 4; break;
    case BMF_8BPP: bits = 8; break;
    case BMF_24BPP: bits = 24; break;
    default: return false;
    }
    const ULONG stride = row_bytes(brush, bits);
    for (LONG y = 0; y < brush->cy; ++y) {
        const BYTE* row = rows_of(brush) + static_cast<std::size_t>(stride) * y;
        BYTE* to = out + static_cast<std::size_t>(brush->cx) * 3 * y;
        for (LONG x = 0; x < brush->cx; ++x, to += 3) {
            if (bits == 24) {
                std::memcpy(to, row + 3 * x, 3);
                continue;
            }
            // At 4 bits a byte holds two pixels, the left one in the high half: with row[2] =
            // 0x3A, x = 4 gives index 3 and x = 5 gives index 10.
            const ULONG index = bits == 8 ? row[x] : (x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
            if (!entry(index, to))
                return false;
        }
    }
    return true;
}

int brush_Select(PDEV* pdev, BYTE target, const POINTL* origin, BRUSHOBJ* brush, const ROP4* rop4)
{
    if (!pdev || !brush)
        return 0;
    const RealizedBrush* realized = nullptr;
    ULONG index = kSolidIndex;
    // Only a brush without a solid colour needs a realisation; for a solid one, realized stays
    // null and index keeps the value that leads to select_solid.
    if (brush->iSolidColor == kNotSolid) {
        realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
        if (!realized)
            return 0;
        index = realized->hatch;
    }
    GraphicsStateCache* cache = pdev->objects.graphics_state;
    if (rop4 && gs_SetRopMode(cache, ROP_KIND_BINARY, rop_Rop4ToR2(*rop4) & 0xFF) != 0)
        return 0;
    const LONG x = origin ? origin->x : 0;
    const LONG y = origin ? origin->y : 0;
    if (index < kSolidIndex)
        return select_hatch(pdev, target, x, y, realized, rop4);
    if (index == kSolidIndex)
        return select_solid(pdev, target, brush->iSolidColor);
    // Hatches have already left, since they use no bitmap size. For the two bitmap routes this
    // check must come before the sides are multiplied for the buffers and narrowed to WORD.
    if (!fits16(realized->cx) || !fits16(realized->cy) || realized->cx <= 0 || realized->cy <= 0)
        return 0;
    if (realized->format == BMF_1BPP)
        return select_mask(pdev, target, x, y, realized, rop4);
    return select_raster(pdev, target, x, y, realized);
}
