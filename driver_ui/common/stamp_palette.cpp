// Palette entries of the stamp preview.
#include "driver_ui/common/stamp_palette.h"

#include "driver_ui/common/dib_grey.h"

// Chooses how the stamp preview paints and builds its palette. BuildStampPalette writes the
// colours with StampTint's lighter copies, then greys them in place if asked.
StampPreviewMode GetStampPreviewMode(LONG info_item_5, LONG setting_270)
{
    if (info_item_5 == 0)
        return STAMP_PREVIEW_NONE;
    return info_item_5 != 2 || setting_270 == 1 ? STAMP_PREVIEW_GREY : STAMP_PREVIEW_COLOR;
}

BYTE StampTint(BYTE channel)
{
    return static_cast<BYTE>(128 + channel / 2);
}

void BuildStampPalette(const COLORREF samples[kStampColorSamples], COLORREF stamp, bool grey,
                       PALETTEENTRY out[kStampPaletteEntries])
{
    // The tint of entry i lies at i + 8, so the stamp colour's 7 pairs with 15.
    constexpr int kBase = kStampColorSamples + 1;
    for (int i = 0; i < kBase; ++i) {
        const COLORREF c = i < kStampColorSamples ? samples[i] : stamp;
        out[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), kPaletteNoCollapse};
        out[kBase + i] = PALETTEENTRY{StampTint(GetRValue(c)), StampTint(GetGValue(c)), StampTint(GetBValue(c)),
                                      kPaletteNoCollapse};
    }
    if (!grey)
        return;
    // Runs after the tints are made, so their grey comes from the tinted colour.
    for (int i = 0; i < kStampPaletteEntries; ++i) {
        PALETTEENTRY& e = out[i];
        e.peRed = e.peGreen = e.peBlue = GreyValue(e.peRed, e.peGreen, e.peBlue);
    }
}
