// Engine palettes of drivers and the device colours GDI hands the driver through them.
#include <climits>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/dib_layout.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// A component (0 to 255) placed in the bits of a mask, scaled to the mask's width.
ULONG into_mask(ULONG component, ULONG mask)
{
    // Without a set bit the search for the lowest one below would not end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int width = 0;
    while (shift + width < 32 && ((mask >> (shift + width)) & 1)) ++width;
    // For mask 0xF800 the shift is 11 and the width 5, so 255 becomes 31 and then 0xF800. Masks
    // wider than 8 bits fill the low bits with zeros: at 10 bits, 255 gives 1020.
    const ULONG value = width >= 8 ? component << (width - 8) : component >> (8 - width);
    return (value << shift) & mask;
}

}  // namespace

bool palette_format(HPALETTE palette, ColourFormat* format)
{
    // Set only inside the callback, so the answer stays false if that does not run.
    bool engine = false;
    with<Palette>(palette, Kind::Palette, [&](Palette& p) {
        engine = p.engine_mode != 0;
        // A null format merely asks whether this is an engine palette; for other palettes the
        // format is left untouched.
        if (!engine || !format)
            return;
        format->mode = p.engine_mode;
        for (int i = 0; i < 3; ++i) format->masks[i] = p.masks[i];
        format->entries = p.entries;
    });
    return engine;
}

ULONG device_colour(const ColourFormat& format, COLORREF colour)
{
    const ULONG r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (format.mode) {
    // A COLORREF keeps red in its low byte, so this mode swaps the ends: RGB(1, 2, 3), which is
    // 0x030201, becomes 0x010203.
    case PAL_BGR: return (r << 16) | (g << 8) | b;
    case PAL_BITFIELDS:
        return into_mask(r, format.masks[0]) | into_mask(g, format.masks[1]) | into_mask(b, format.masks[2]);
    case PAL_INDEXED: {
        ULONG best = 0;
        // Squared distances reach at most 3 * 255 * 255 = 195075, so they fit a long and the first
        // entry always beats this start value.
        long best_distance = LONG_MAX;
        for (std::size_t i = 0; i < format.entries.size(); ++i) {
            const PALETTEENTRY& e = format.entries[i];
            const long dr = static_cast<long>(e.peRed) - static_cast<long>(r);
            const long dg = static_cast<long>(e.peGreen) - static_cast<long>(g);
            const long db = static_cast<long>(e.peBlue) - static_cast<long>(b);
            const long distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index among equally near entries; an empty
            // table yields 0.
            if (distance < best_distance) {
                best_distance = distance;
                best = static_cast<ULONG>(i);
            }
        }
        return best;
    }
    default: return colour & 0x00FFFFFF;
    }
}

// Goes the opposite way to device_colour. An indexed or masked colour need not survive the round
// trip, since the nearest entry or a narrow mask loses detail.
COLORREF colour_of_pixel(const ColourFormat& format, ULONG value)
{
    switch (format.mode) {
    case PAL_BGR: return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
    case PAL_BITFIELDS:
        return RGB(mask_component(value, format.masks[0]), mask_component(value, format.masks[1]),
                   mask_component(value, format.masks[2]));
    case PAL_INDEXED: {
        // An index past the table reads as black instead of running off the entries.
        if (value >= format.entries.size())
            return 0;
        const PALETTEENTRY& e = format.entries[value];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    default: return value & 0x00FFFFFF;
    }
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue)
{
    // Held by a unique_ptr until add takes it, so the early returns for bad arguments free it.
    auto palette = std::make_unique<Palette>();
    palette->engine_mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        if (cColors == 0 || !pulColors || cColors > 65536) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        for (ULONG i = 0; i < cColors; ++i) {
            const ULONG c = pulColors[i];
            // Colours arrive with red in the low byte, as in a COLORREF: 0x030201 becomes red 1,
            // green 2, blue 3.
            palette->entries.push_back(PALETTEENTRY{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8),
                                                    static_cast<BYTE>(c >> 16), 0});
        }
        break;
    case PAL_BITFIELDS:
        // One empty mask rejects the palette, because into_mask would drop that component from
        // every colour.
        if (flRed == 0 || flGreen == 0 || flBlue == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        palette->masks[0] = flRed;
        palette->masks[1] = flGreen;
        palette->masks[2] = flBlue;
        break;
    case PAL_RGB:
    // These modes need no table or masks; the mode alone fixes the layout.
    case PAL_BGR: break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    return static_cast<HPALETTE>(add(std::move(palette)));
}

BOOL EngDeletePalette(HPALETTE hpal)
{
    bool engine = false;
    // A nonzero engine_mode marks palettes made by EngCreatePalette. Others are refused with
    // ERROR_INVALID_HANDLE and stay in place, and a failed removal reports the same error.
    with<Palette>(hpal, Kind::Palette, [&](Palette& p) { engine = p.engine_mode != 0; });
    if (engine && remove(hpal, Kind::Palette))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

}  // extern "C"
