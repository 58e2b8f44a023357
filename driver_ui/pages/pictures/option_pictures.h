// The option pictures: the providers of the pages' bitmap controls that show the option chosen
// in a setting of the same page, each from a table of the setting's values and the resource
// module's pictures, and the model's own picture from the model data.
#pragma once

#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"

// A value of the setting and its pictures: one for portrait and one for landscape pages (the
// same id twice when the orientation does not matter).
struct OptionPictureRow {
    SHORT value;
    WORD portrait;
    WORD landscape;
};

// The pictures of one control: the setting they follow, its rows in the order they are
// searched, and whether only the control's current link counts.
struct OptionPictureTable {
    int ctrl_id;
    WORD func_id;
    const OptionPictureRow* rows;
    int count;
    bool current_link_only;  // another current link gives no picture
};

// The picture of a value: the first row holding it, in the column of the orientation; 0 when
// no row holds it.
WORD FindOptionPicture(const OptionPictureTable& table, SHORT value, bool portrait);
// The table of the control (the pictures of a setting may differ between models, as those of
// the feed direction do), or null.
const OptionPictureTable* FindOptionPictureTable(const SheetState* state, int ctrl_id);

// The providers, as bitmap controls name them: the picture of the control's setting value in
// the page's tab (the tab asked with UIM_GETTABID). PICTURE_OK, or PICTURE_FAILED when the
// arguments, the tab, the control, its value or its row are missing or the picture cannot be
// loaded.
WORD LoadOptionPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);
// The same with the quality pictures of the quality tab's variant that shows the adjustments.
WORD LoadQualityVariantPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);
// The model's picture from the model data. PICTURE_OK, PICTURE_NO_MEMORY (no palette) or
// PICTURE_FAILED.
WORD LoadModelPicture(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette);

// The model-data info item of the model's picture; its two attributes give the picture's size.
constexpr WORD kModelPictureInfoItem = 40;
