// The stamp preview's 16-colour palette: seven colour samples, the stamp colour and their
// light tints, all in grey when the preview is grey.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

constexpr int kStampPaletteEntries = 16;
constexpr int kStampColorSamples = 7;
constexpr int kStampColorEntry = 7;        // the stamp colour
constexpr int kStampLightColorEntry = 15;  // its tint, with the light-colour setting 1287
constexpr BYTE kPaletteNoCollapse = 0x04;  // PC_NOCOLLAPSE: every entry keeps its own slot

// How the preview paints, from model-data info item 5 and setting 270.
enum StampPreviewMode {
    STAMP_PREVIEW_NONE = 0,   // info item 5 is 0: nothing is painted
    STAMP_PREVIEW_COLOR = 1,  // a colour model (info item 5 is 2) with setting 270 not 1
    STAMP_PREVIEW_GREY = 2,
};
StampPreviewMode GetStampPreviewMode(LONG info_item_5, LONG setting_270);

// The light tint of one channel: 128 + c / 2.
BYTE StampTint(BYTE channel);

// Entries 0 to 6 the samples, 7 the stamp colour, 8 to 15 their tints; every entry grey when
// `grey` is set; every entry flagged PC_NOCOLLAPSE.
void BuildStampPalette(const COLORREF samples[kStampColorSamples], COLORREF stamp, bool grey,
                       PALETTEENTRY out[kStampPaletteEntries]);
