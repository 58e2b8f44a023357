// Unit kinds, decimal places, device pixels, margin quads and custom paper sizes.
#include "driver_ui/common/display_units.h"

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/mul_div.h"

namespace {

// Answers the pages' questions about lengths: the unit they are shown in, their decimal places,
// their device pixels, and the values of margins and custom paper. GetUnitKind builds on
// GetModelUnitKind, and the unit setting decides only for a model that does not measure in inches.
// Nothing is kept between calls.
constexpr WORD kUnitSetting = 270;
constexpr int kLayoutPixelsPerInch = 96;
constexpr int kSlotNameChars = 64;

// Settings with their decimal places in inches and in millimetres.
struct DecimalRow {
    WORD first, last;
    int inch, mm;
};
// Both ends of a range belong to it. A 0 in a row is still a hit: 268 in millimetres returns 1
// with 0 places, while an id in no row returns 0 and leaves the output alone.
const DecimalRow kDecimalRows[] = {
    {268, 269, 1, 0}, {324, 324, 1, 0},   {460, 461, 2, 1},   {1825, 1828, 2, 1},
    {1863, 1864, 2, 1}, {5889, 5928, 2, 1},  // the custom paper slots' sizes
};

}  // namespace

int GetModelUnitKind(DddContext* context)
{
    const WORD measure = ddd_GetMeasureKind(context);
    if (measure == 0xFFFF)
        return -1;
    return measure == 1 ? UNIT_MM : UNIT_INCH;
}

int GetUnitKind(const void* devmode, DddContext* context)
{
    const int model = GetModelUnitKind(context);
    LONG unit = 0;
    // The setting is read before the inch model is answered, so a failed read gives -1 for that
    // model too.
    if (model == -1 || !dm_ReadNumber(kUnitSetting, devmode, nullptr, &unit))
        return -1;
    if (model == UNIT_INCH)
        return UNIT_INCH;
    return unit == 1 ? UNIT_INCH : UNIT_MM;
}

int UnitKindOfSheetUnit(int sheet_unit) { return sheet_unit == 1 ? UNIT_INCH : UNIT_MM; }

int GetDecimalPlaces(WORD func_id, int unit_kind, int* places)
{
    if (places == nullptr || (unit_kind != UNIT_INCH && unit_kind != UNIT_MM))
        return 0;
    for (const DecimalRow& row : kDecimalRows) {
        if (func_id >= row.first && func_id <= row.last) {
            *places = unit_kind == UNIT_INCH ? row.inch : row.mm;
            return 1;
        }
    }
    return 0;
}

int ScaleToDevicePixels(HDC dc, int value, int axis)
{
    // MulDiv rounds to the nearest pixel: at 144 pixels per inch a length of 10 becomes 15.
    return MulDiv(value, GetDeviceCaps(dc, axis == LOGPIXELSX ? LOGPIXELSX : LOGPIXELSY), kLayoutPixelsPerInch);
}

int SetQuadValue(LONG quad[4], int side, LONG v0, LONG v1, LONG v2, LONG v3)
{
    const LONG values[4] = {v0, v1, v2, v3};
    if (quad == nullptr || side < 0 || side > QUAD_ALL_SIDES)
        return 0;
    // A single side takes the value of its own number: side 2 stores v2 in quad[2] and ignores the
    // other three.
    for (int i = 0; i < 4; ++i)
        if (side == QUAD_ALL_SIDES || side == i)
            quad[i] = values[i];
    return 1;
}

int GetQuadValue(const LONG quad[4], int side, LONG* v0, LONG* v1, LONG* v2, LONG* v3)
{
    LONG* outs[4] = {v0, v1, v2, v3};
    if (quad == nullptr || side < 0 || side > QUAD_ALL_SIDES)
        return 0;
    // A null output is skipped and the call still returns 1, so a caller may pass only the sides
    // it wants.
    for (int i = 0; i < 4; ++i)
        if ((side == QUAD_ALL_SIDES || side == i) && outs[i] != nullptr)
            *outs[i] = quad[i];
    return 1;
}

int GetCustomPaperSize(const void* devmode, const void* settings, WORD paper_code, LONG* width, LONG* length,
                       int value_type)
{
    WORD width_id = 0, length_id = 0, name_id = 0;
    WCHAR name[kSlotNameChars];
    if (width == nullptr || length == nullptr ||
        !FindCustomPaperSlot(paper_code, value_type, &width_id, &length_id, &name_id, name, kSlotNameChars))
        return 0;
    // The width goes straight to the caller's variable before the length is read, so it may be
    // filled although the result is 0.
    return dm_ReadNumber(width_id, devmode, settings, width) && dm_ReadNumber(length_id, devmode, settings, length)
               ? 1
               : 0;
}
