// The page's colour set: colours filtered by the set's mode, kept once each, and the set given
// up as soon as a page holds more colours than it may count.
#include "render/device/colour_set.h"

namespace {

// Gathers the distinct colours of a page from single values, lists and image rows. Image pixels
// are unpacked to packed 24-bit values by one of two row walkers, and each value goes through
// img_AddColor, the one place that filters by mode, drops duplicates and enforces the limit. The
// shared state is the record itself: once img_AddColor clears analyse_colours, the loops see it
// and stop reading. Running out of room is therefore no error and answers 0, while -1 stands for
// unfit input or an unknown mode.
DWORD triplet_colour(const BYTE* t)
{
    return static_cast<DWORD>(t[0]) << 16 | static_cast<DWORD>(t[1]) << 8 | t[2];
}

// Gray means three equal bytes: 0x808080 passes, 0x808081 does not.
bool is_gray_colour(DWORD colour)
{
    const DWORD low = colour & 0xFF;
    return (colour >> 8 & 0xFF) == low && (colour >> 16 & 0xFF) == low;
}

// The colour of palette entry `index`, or false when the palette has no such entry.
bool palette_colour(const BYTE* palette, DWORD entries, DWORD index, bool colour, DWORD* out)
{
    if (!palette || index >= entries)
        return false;
    *out = colour ? triplet_colour(palette + 3 * index) : palette[index] * 0x010101u;
    return true;
}

// Adds the colours of indexed rows; a 1-bit image stops once both entries were seen.
int add_indexed(PageAttributeRecord* set, const BYTE* data, LONG width, LONG height, LONG bits, bool colour,
                const BYTE* palette, DWORD entries)
{
    // Rows are padded to whole bytes only: 5 pixels of 4 bits are 20 bits, so 3 bytes.
    const size_t row_bytes = (static_cast<size_t>(width) * bits + 7) / 8;
    const int per_byte = 8 / bits;
    const BYTE mask = static_cast<BYTE>((1u << bits) - 1);
    bool seen[2] = {false, false};
    for (LONG y = 0; y < height; ++y) {
        const BYTE* row = data + row_bytes * static_cast<size_t>(y);
        for (LONG x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const DWORD index = (row[x / per_byte] >> (8 - bits * (x % per_byte + 1))) & mask;
            DWORD value;
            if (!palette_colour(palette, entries, index, colour, &value) || img_AddColor(set, value) != 0)
                return -1;
            if (!set->analyse_colours)
                return 0;
            if (bits == 1) {
                seen[index] = true;
                if (seen[0] && seen[1])
                    return 0;
            }
        }
    }
    return 0;
}

// Adds the colours of direct rows: triplets, or one gray byte a pixel.
int add_direct(PageAttributeRecord* set, const BYTE* data, LONG width, LONG height, int pixel_bytes)
{
    // Direct rows have no padding between them, so the image is read as one run of pixels.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE* p = data + pixel_bytes * i;
        if (img_AddColor(set, pixel_bytes == 3 ? triplet_colour(p) : p[0] * 0x010101u) != 0)
            return -1;
        if (!set->analyse_colours)
            break;
    }
    return 0;
}

}  // namespace

int img_AddColor(PageAttributeRecord* set, DWORD colour)
{
    // A null set counts as an inactive one here, whereas the two functions below refuse it with
    // -1.
    if (!set || !set->analyse_colours)
        return 0;
    colour &= 0xFFFFFF;
    switch (set->option) {
    case COLOUR_SET_SKIP_WHITE:
        if (colour == kColourWhite)
            return 0;
        break;
    case COLOUR_SET_SKIP_WHITE_BLACK:
        if (colour == kColourWhite || colour == kColourBlack)
            return 0;
        break;
    case COLOUR_SET_GRAY_AS_BLACK:
        if (colour == kColourWhite)
            return 0;
        if (is_gray_colour(colour))
            colour = kColourBlack;
        break;
    default:
        return -1;
    }
    // A negative count is taken as an empty set, which keeps the slot index from going below 0.
    const int count = set->colours_found < 0 ? 0 : set->colours_found;
    // The search comes before the limit check, so a colour already held never switches a full set
    // off.
    for (int i = 0; i < count && i < kColourSlots; ++i)
        if (set->slots[i] == colour)
            return 0;
    // With a limit of 3 the fourth distinct colour ends the analysis; the three held and their
    // count stay as they are.
    if (count >= set->colour_limit || count >= kColourSlots) {
        set->analyse_colours = 0;
        return 0;
    }
    set->slots[count] = colour;
    set->colours_found = static_cast<SHORT>(count + 1);
    return 0;
}

int img_AddColorsToSet(PageAttributeRecord* set, const DWORD* colours, DWORD count)
{
    if (!set || (!colours && count != 0))
        return -1;
    for (DWORD i = 0; i < count && set->analyse_colours; ++i)
        if (img_AddColor(set, colours[i]) != 0)
            return -1;
    return 0;
}

int img_AddImageColors(PageAttributeRecord* set, const BYTE* data, LONG width, LONG height, LONG bits, bool colour,
                       const BYTE* palette, DWORD palette_entries)
{
    if (!set || !data)
        return -1;
    if (!set->analyse_colours || width <= 0 || height <= 0)
        return 0;
    switch (bits) {
    case 1:
    case 4:
        return add_indexed(set, data, width, height, bits, colour, palette, palette_entries);
    case 8:
        // With a palette 8-bit pixels are indices; without one they can only be gray levels, so a
        // colour image is refused.
        if (palette)
            return add_indexed(set, data, width, height, bits, colour, palette, palette_entries);
        return colour ? -1 : add_direct(set, data, width, height, 1);
    case 24:
        return colour ? add_direct(set, data, width, height, 3) : -1;
    default:
        return -1;
    }
}
