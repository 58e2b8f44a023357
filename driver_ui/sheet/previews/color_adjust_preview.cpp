// The colour-adjustment preview: the 8-bit sample picture shown through a palette whose
// colours carry the brightness, saturation and contrast of the settings, in grey for
// monochrome printing.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/color_adjust.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Recolours an 8-bit picture by changing its colour table alone; the pixels are never touched.
// LoadColorSample must come first: it keeps the picture resource and a writable copy of its header
// and table in the sheet state. BuildColorAdjustPreview then has AdjustColorSample recompute the
// copy from the current settings, and joins that table with the picture's own pixels into a
// palette and a bitmap. FreeSheetColorSample releases the sample when the sheet no longer needs
// it.
constexpr LONG kMonochrome = 1;

// A range of the sample's colour table and the kind of adjustment it follows.
struct SampleRange {
    // Index into kAdjustmentIds, so it must stay within 0 to 3.
    int type;
    // Both ends are included: 2 to 97 covers 96 colours.
    DWORD first;
    DWORD last;
};
// With separate adjustments (1314 = 1) three ranges, else one.
const SampleRange kSeparateRanges[] = {{2, 2, 97}, {0, 98, 113}, {1, 114, 127}};
// Either way the ranges cover entries 2 to 127. Entries 0 and 1 and those from 128 on keep the
// picture's own colours.
const SampleRange kOneRange[] = {{3, 2, 127}};

// Brightness, saturation and contrast settings of each adjustment type.
struct AdjustmentIds {
    WORD brightness;
    WORD saturation;
    WORD contrast;
};
// Found by position, so the order of the rows must follow the type numbers.
const AdjustmentIds kAdjustmentIds[] = {
    {275, 279, 283},  // type 0
    {276, 280, 284},  // type 1
    {277, 281, 285},  // type 2
    {274, 278, 282},  // type 3: one for all
};

struct Adjustment {
    LONG brightness;
    LONG saturation;
    LONG contrast;
    LONG color_mode;
};

bool read_adjustment(const void* devmode, const void* settings, int type, Adjustment* out)
{
    const AdjustmentIds& ids = kAdjustmentIds[type];
    LONG quality = 0;
    return dm_ReadNumber(ids.brightness, devmode, settings, &out->brightness) &&
           dm_ReadNumber(ids.saturation, devmode, settings, &out->saturation) &&
           dm_ReadNumber(ids.contrast, devmode, settings, &out->contrast) &&
           dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings, &out->color_mode) &&
           dm_ReadNumber(FUNC_QUALITY_MODE, devmode, settings, &quality);
}

// The colours of one range, from the picture's own table into the adjusted copy.
WORD adjust_range(const void* devmode, const void* settings, const SampleRange& range, ColorSample* sample)
{
    // A range that does not fit wholly into the table is left unadjusted, without an error. With
    // 100 colours, 2 to 97 is adjusted and 98 to 113 is not.
    if (range.last >= sample->colours)
        return PICTURE_OK;
    Adjustment a{};
    if (!read_adjustment(devmode, settings, range.type, &a))
        return PICTURE_NO_SETTING;
    const bool mono = a.color_mode == kMonochrome;
    // Saturation has no meaning in grey, so its setting is ignored; brightness and contrast still
    // count.
    if (mono)
        a.saturation = 0;
    const DWORD count = range.last - range.first + 1;
    // The source is always the untouched picture, not the adjusted copy, so repeated previews do
    // not add one adjustment to another. LoadColorSample has checked that biSize equals the header
    // size used for the copy, so both tables start at the same offset.
    const auto* from = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sample->picture) +
                                                        sample->picture->biSize) + range.first;
    auto* to = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(sample->adjusted) + sizeof(BITMAPINFOHEADER)) +
               range.first;
    // The table's entries hold blue, green and red, as the matrix takes them.
    BYTE* in = static_cast<BYTE*>(std::malloc(3 * count));
    BYTE* out = static_cast<BYTE*>(std::malloc(3 * count));
    if (in == nullptr || out == nullptr) {
        std::free(in);
        std::free(out);
        return PICTURE_NO_MEMORY;
    }
    for (DWORD i = 0; i < count; ++i) {
        in[3 * i] = from[i].rgbBlue;
        in[3 * i + 1] = from[i].rgbGreen;
        in[3 * i + 2] = from[i].rgbRed;
    }
    // With all three at zero the colours are copied as they are, without a matrix.
    if (a.brightness != 0 || a.saturation != 0 || a.contrast != 0) {
        ColorAdjustMatrix matrix{};
        clr_BuildAdjustMatrix(&matrix, static_cast<SHORT>(a.brightness), static_cast<SHORT>(a.saturation),
                              static_cast<SHORT>(a.contrast));
        clr_ApplyMatrix(&matrix, in, out, count);
    } else {
        std::memcpy(out, in, 3 * count);
    }
    for (DWORD i = 0; i < count; ++i) {
        BYTE* c = out + 3 * i;
        // Grey is made after the adjustment, so that brightness and contrast show in it.
        if (mono) {
            BYTE grey = 0;
            RgbToGray(c, &grey, 1, 1);
            c[0] = c[1] = c[2] = grey;
        }
        to[i].rgbBlue = c[0];
        to[i].rgbGreen = c[1];
        to[i].rgbRed = c[2];
    }
    std::free(in);
    std::free(out);
    return PICTURE_OK;
}

}  // namespace

WORD LoadColorSample(HINSTANCE module, HWND page)
{
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr)
        return PICTURE_BAD_ARGUMENT;
    // Loaded once per sheet; later calls keep the sample already there.
    if (state->color_sample != nullptr)
        return PICTURE_OK;
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    const BITMAPINFOHEADER* picture = FindBitmapResource(module, kSampleBitmap, &handle, &size);
    if (picture == nullptr)
        return PICTURE_NO_RESOURCE;
    // A count of 0 in the header means a full table, which is 256 colours at 8 bits.
    const DWORD colours = picture->biClrUsed != 0 ? picture->biClrUsed
                          : picture->biBitCount <= 8 ? 1u << picture->biBitCount
                                                     : 0;
    const DWORD table_bytes = sizeof(BITMAPINFOHEADER) + 4 * colours;
    // A negative height marks a picture stored from the top down. It is widened before the sign
    // changes, as the lowest LONG has no positive counterpart.
    const ULONGLONG rows = picture->biHeight < 0 ? -static_cast<LONGLONG>(picture->biHeight) : picture->biHeight;
    // Rows are padded to four bytes: a width of 101 gives (808 + 31) / 32 = 26 units, or 104
    // bytes.
    const ULONGLONG image_bytes = ((static_cast<ULONGLONG>(picture->biWidth) * 8 + 31) / 32) * 4 * rows;
    // The adjustment relies on these checks: a plain header, 8-bit pixels, a table of at most 256
    // colours, and a resource long enough for table and pixels.
    if (picture->biSize != sizeof(BITMAPINFOHEADER) || picture->biBitCount != 8 || picture->biWidth <= 0 ||
        colours == 0 || colours > 256 || size < table_bytes + image_bytes) {
        FreeBitmapResource(handle);
        return PICTURE_FAILED;
    }
    auto* sample = static_cast<ColorSample*>(std::calloc(1, sizeof(ColorSample)));
    auto* adjusted = static_cast<BITMAPINFOHEADER*>(std::malloc(table_bytes));
    if (sample == nullptr || adjusted == nullptr) {
        std::free(sample);
        std::free(adjusted);
        FreeBitmapResource(handle);
        return PICTURE_NO_MEMORY;
    }
    // Only header and table are copied. The pixels stay in the resource, so its handle is kept in
    // the sample until it is freed.
    std::memcpy(adjusted, picture, table_bytes);
    *sample = ColorSample{handle, picture, adjusted, colours};
    state->color_sample = sample;
    return PICTURE_OK;
}

void FreeColorSample(HWND page)
{
    FreeSheetColorSample(GetPageSheetState(page));
}

void FreeSheetColorSample(SheetState* state)
{
    if (state == nullptr || state->color_sample == nullptr)
        return;
    FreeBitmapResource(state->color_sample->resource);
    std::free(state->color_sample->adjusted);
    std::free(state->color_sample);
    // Cleared so that a second call does nothing and the sample can be loaded again.
    state->color_sample = nullptr;
}

WORD AdjustColorSample(const void* devmode, const void* settings, ColorSample* sample)
{
    if (sample == nullptr || devmode == nullptr)
        return PICTURE_BAD_ARGUMENT;
    LONG separate = 0;
    if (!dm_ReadNumber(FUNC_ADJUST_PER_RANGE, devmode, settings, &separate))
        return PICTURE_NO_SETTING;
    const SampleRange* ranges = separate == 1 ? kSeparateRanges : kOneRange;
    const int count = separate == 1 ? 3 : 1;
    // Stops at the first failure; ranges done before it stay adjusted in the copy.
    for (int n = 0; n < count; ++n)
        if (const WORD answer = adjust_range(devmode, settings, ranges[n], sample); answer != PICTURE_OK)
            return answer;
    return PICTURE_OK;
}

WORD BuildColorAdjustPreview(HINSTANCE, HWND control, HWND page, int, void* devmode, BitmapLayer** layers,
                             HPALETTE* palette)
{
    if (layers == nullptr || palette == nullptr || devmode == nullptr)
        return PICTURE_BAD_ARGUMENT;
    *layers = nullptr;
    SheetState* state = GetPageSheetState(page);
    SheetRecord* record = GetPageData(page);
    if (state == nullptr || record == nullptr)
        return PICTURE_BAD_ARGUMENT;
    ColorSample* sample = state->color_sample;
    if (sample == nullptr)
        return PICTURE_OK;  // no sample: nothing drawn
    const WORD adjusted = AdjustColorSample(devmode, record->current.settings, sample);
    if (adjusted != PICTURE_OK)
        return adjusted;
    *palette = CreateDibPalette(sample->adjusted);
    if (*palette == nullptr)
        return PICTURE_NO_MEMORY;
    // The header and colours come from the adjusted copy, the pixels from the resource.
    HBITMAP bitmap = CreatePaletteBitmap(control, sample->adjusted, sample->picture, *palette);
    if (bitmap == nullptr)
        return PICTURE_FAILED;
    int room = 0;
    return AddPreviewLayer(layers, &room, bitmap, 0, 0);
}
