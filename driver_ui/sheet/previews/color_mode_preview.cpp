// The colour-mode preview: one resource bitmap by the colour mode, the quality mode (271), the
// halftone (390) and the colour matching (293).
#include "driver_core/base/keyed_list.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Picks one ready-made picture for the current colour settings and hands it over as a single
// layer. BuildColorModePreview reads four settings and, for the automatic modes, looks in the
// sheet's option cache to see whether colour is on offer. ColorModeBitmap turns these values into
// a bitmap number through the tables, without touching any window or setting. A number of 0 means
// that no picture fits, and the preview then fails.
constexpr LONG kGrey = 1;
constexpr LONG kColour = 2;
constexpr LONG kAuto = 0;
constexpr LONG kAutoOther = 3;
constexpr LONG kMatchingByHalftone = 2;
constexpr ULONGLONG kCacheSubkey = 0xFFFF;

struct ValueBitmap {
    LONG value;
    int bitmap;
};

// Grey pages by the quality mode.
const ValueBitmap kGreyByQuality[] = {
    {1, 903}, {513, 901}, {769, 902}, {8, 902}, {264, 903}, {776, 902}, {257, 901}, {1288, 902},
};

// A table row: the quality modes it covers and a bitmap per halftone column (0: none).
struct HalftoneRow {
    LONG qualities[4];  // 0 ends the list early
    // In the order of the halftone list that goes with the table. Rows with fewer columns are
    // filled up with 0.
    int bitmaps[8];
};

// Colour (mode 2) with matching by halftone; columns for halftone 0, 1, 2, 4, 6, 8.
const LONG kColourHalftones[] = {0, 1, 2, 4, 6, 8};
// Quality 8 with halftone 4 takes the second row and the fourth column, bitmap 942.
const HalftoneRow kColourRows[] = {
    {{1, 257, 0, 0}, {906, 912, 936, 943, 931, 922}},
    {{8, 769, 0, 0}, {905, 911, 935, 942, 932, 921}},
    {{1032, 0, 0, 0}, {907, 913, 937, 944, 930, 923}},
};
// Automatic colour (modes 0 and 3) with matching by halftone; columns for halftone 0, 1, 2, 3,
// 4, 6, 8, 9.
const LONG kAutoHalftones[] = {0, 1, 2, 3, 4, 6, 8, 9};
// Halftones 3 and 9 have columns only here: quality 1 with halftone 3 gives 1333. Quality 257 with
// halftone 1 meets a 0, so it has no picture.
const HalftoneRow kAutoRows[] = {
    {{1, 264, 0, 0}, {900, 909, 926, 1333, 940, 947, 925, 1015}},
    {{8, 769, 776, 1288}, {898, 908, 919, 1332, 939, 946, 918, 1014}},
    {{257, 513, 0, 0}, {897, 0, 924, 1331, 938, 945, 0, 1013}},
    {{1032, 0, 0, 0}, {899, 910, 948, 0, 941, 933, 920, 0}},
};

// By the colour matching otherwise: the pictures of a mode that offers colour, and of one that
// does not.
const ValueBitmap kOfferedByMatching[] = {{1, 895}, {3, 914}, {4, 916}};
const ValueBitmap kPlainByMatching[] = {{1, 896}, {3, 915}, {4, 917}};

template <std::size_t N>
int lookup(const ValueBitmap (&table)[N], LONG value)
{
    for (const ValueBitmap& row : table)
        if (row.value == value)
            return row.bitmap;
    return 0;
}

// The column index comes from the halftone list, so that list may have no more entries than a row
// has bitmaps.
template <std::size_t R, std::size_t C>
int lookup(const HalftoneRow (&rows)[R], const LONG (&halftones)[C], LONG quality, LONG halftone)
{
    // The test for 0 keeps a quality of 0 from matching the unused places of a row. A known
    // quality with an unlisted halftone also ends in 0.
    for (const HalftoneRow& row : rows)
        for (LONG q : row.qualities)
            if (q != 0 && q == quality)
                for (std::size_t c = 0; c < C; ++c)
                    if (halftones[c] == halftone)
                        return row.bitmaps[c];
    return 0;
}

}  // namespace

int ColorModeBitmap(LONG color_mode, LONG quality, LONG halftone, LONG matching, bool offers_two)
{
    switch (color_mode) {
    case kGrey:
        // Grey depends on the quality alone; halftone and matching are ignored.
        return lookup(kGreyByQuality, quality);
    case kColour:
        if (matching == kMatchingByHalftone)
            return lookup(kColourRows, kColourHalftones, quality, halftone);
        // Mode 2 uses the plain pictures whatever offers_two says: matching 3 gives 915.
        return lookup(kPlainByMatching, matching);
    case kAuto:
    case kAutoOther:
        if (matching == kMatchingByHalftone)
            return lookup(kAutoRows, kAutoHalftones, quality, halftone);
        // In the automatic modes the same matching 3 gives 914 when colour is offered and 915 when
        // it is not.
        return offers_two ? lookup(kOfferedByMatching, matching) : lookup(kPlainByMatching, matching);
    default:
        return 0;
    }
}

WORD BuildColorModePreview(HINSTANCE module, HWND control, int, void* devmode, BitmapLayer** layers,
                           HPALETTE* palette)
{
    if (layers == nullptr || devmode == nullptr || control == nullptr)
        return PICTURE_BAD_ARGUMENT;
    *layers = nullptr;
    HWND page = GetParent(control);
    SheetRecord* record = GetPageData(page);
    void* settings = record != nullptr ? record->current.settings : nullptr;
    LONG mode = 0, quality = 0, halftone = 0, matching = 0;
    if (!dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings, &mode) ||
        !dm_ReadNumber(FUNC_QUALITY_MODE, devmode, settings, &quality) ||
        !dm_ReadNumber(FUNC_HALFTONE, devmode, settings, &halftone) ||
        !dm_ReadNumber(FUNC_COLOR_MATCHING, devmode, settings, &matching))
        return PICTURE_NO_SETTING;
    bool offers_two = false;
    // Only the automatic modes depend on the option list, so grey and colour previews work without
    // a cached one.
    if (mode == kAuto || mode == kAutoOther) {
        const auto* cached =
            static_cast<const OptionCacheEntry*>(KeyedListFind(GetSheetOptionCache(page), FUNC_COLOR_MODE, kCacheSubkey));
        // Without the list it cannot be told whether colour is offered, so the preview fails
        // instead of showing the plain picture.
        if (cached == nullptr || cached->list == nullptr)
            return PICTURE_FAILED;
        // The search takes a pointer to the value, and the list's own value type goes with it. A
        // negative index means that mode 2 is not among the options.
        const ULONG_PTR two = kColour;
        offers_two = FindOptionIndex(cached->list, &two, cached->list->value_type) >= 0;
    }
    const int bitmap = ColorModeBitmap(mode, quality, halftone, matching, offers_two);
    if (bitmap == 0)
        return PICTURE_FAILED;
    HBITMAP picture = nullptr;
    const WORD loaded = LoadResourceBitmap(module, control, bitmap, palette, &picture);
    // The loader's own code is passed on, so the caller learns why the picture is missing; the
    // layers stay null.
    if (loaded != PICTURE_OK)
        return loaded;
    int room = 0;
    return AddPreviewLayer(layers, &room, picture, 0, 0);
}
