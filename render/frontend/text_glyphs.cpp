// Glyph records: an outline walked run by run into points (device pixels from the glyph origin)
// and operations two to a byte, the first in the high nibble; a picture copied row by row with
// its filler; and the emboldening step of simulated bold.
#include "render/frontend/text_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_core/base/setting_ids.h"
#include "platform/win32/resource.h"
#include "render/device/graphics_state.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/path_core.h"
#include "render/frontend/pdev_access.h"
#include "render/pdev.h"

namespace {

// Path points are in sixteenths of a pixel, so a coordinate of 24 becomes 1.5.
constexpr float kFixToPixels = 0.0625f;
constexpr DWORD kMaxCount = 0xFFFF;
constexpr BYTE kBitmapFiller = 0x11;
constexpr BYTE kBitmapMarker = 1;
// The emboldening number of the text path, and the divisors and limits of its step.
constexpr UINT kEmboldenString = 18;
constexpr float kOldDivisorWithNumber = 360.0f, kOldDivisor = 485.0f, kDivisor = 640.0f;
constexpr float kStepKnee = 2900.0f, kStepAboveKnee = 600.0f, kStepCap = 247.0f;
constexpr BYTE kStepBias = 8;
constexpr LONG kVersionClassWindows2000 = 2;

// Stores the low byte first, whatever the machine's byte order.
void put16(std::vector<BYTE>& b, std::size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void put32(std::vector<BYTE>& b, std::size_t at, DWORD v)
{
    std::memcpy(b.data() + at, &v, 4);
}

void put_float(std::vector<BYTE>& b, std::size_t at, float v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// The resource module's emboldening number, 0 when it has none.
LONG embolden_number()
{
    WCHAR text[16] = {};
    if (LoadStringW(GetResourceInstance(), kEmboldenString, text, 16) <= 0)
        return 0;
    LONG n = 0;
    // Reading stops at the first character that is not a digit, so "12a" gives 12. A digit is
    // added only while n is below 100000, which keeps the result at 999999 or less and clear of
    // overflow.
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9' && n < 100000; ++p) n = n * 10 + (*p - u'0');
    return n;
}

LONG version_class_of(const PDEV* pdev)
{
    // The class kept in the graphics state wins; without one it is worked out from the running
    // system: 3 from version 5.1, 2 for 5.0, 1 for older.
    if (pdev && pdev->objects.graphics_state)
        return pdev->objects.graphics_state->version_class;
    return IsVersionAtLeast(5, 1) == 1 ? 3 : IsVersionAtLeast(5, 0) == 1 ? 2 : 1;
}

}  // namespace

DWORD txt_OutlineRecordSize(DWORD points, DWORD operations)
{
    // The 19 is the 16-byte head plus 3, so the content is rounded up to a multiple of 4. With 3
    // points and 5 operations the content is 16 + 24 + 3 = 43 bytes and the record 44.
    return ((operations + 1) / 2 + points * 8 + 19) & ~3u;
}

DWORD txt_BitmapRecordSize(DWORD row_bytes, DWORD height)
{
    // The 22-byte head plus 3, rounding up in the same way: 2 bytes by 5 rows fill 32 bytes
    // exactly.
    return (row_bytes * height + 25) & ~3u;
}

bool txt_BuildOutlineGlyph(PATHOBJ* path, float em_points, BYTE embolden, bool italic, std::vector<BYTE>* out)
{
    std::vector<float> points;
    std::vector<BYTE> ops;
    auto point = [&](const POINTFIX& p) {
        points.push_back(static_cast<float>(p.x) * kFixToPixels);
        points.push_back(static_cast<float>(p.y) * kFixToPixels);
    };
    const bool walked = path_EachRun(path, [&](FLONG flags, const POINTFIX* run, ULONG count) {
        ULONG i = 0;
        // The begin operation uses up the first point of the run; a run without the flag carries
        // on the current figure, and all its points belong to lines or curves.
        if (flags & PD_BEGINSUBPATH) {
            ops.push_back(GLYPH_OP_BEGIN);
            point(run[i++]);
        }
        if (flags & PD_BEZIERS) {
            // Each curve takes two control points and an end point. A run of 7 points that begins
            // a figure leaves 6, which is two curves.
            if ((count - i) % 3 != 0)
                return false;
            for (; i < count; i += 3) {
                ops.push_back(GLYPH_OP_BEZIER);
                point(run[i]);
                point(run[i + 1]);
                point(run[i + 2]);
            }
        } else {
            for (; i < count; ++i) {
                ops.push_back(GLYPH_OP_LINE);
                point(run[i]);
            }
        }
        // A figure that ends without the close flag stays open and gets no operation of its own.
        if ((flags & PD_ENDSUBPATH) && (flags & PD_CLOSEFIGURE))
            ops.push_back(GLYPH_OP_CLOSE);
        return true;
    });
    // The end operation is part of the stored count, so even an empty path yields one operation.
    ops.push_back(GLYPH_OP_END);
    const DWORD point_count = static_cast<DWORD>(points.size() / 2);
    const DWORD op_count = static_cast<DWORD>(ops.size());
    // Both counts go into 16-bit fields; the check comes before the output is touched, so a
    // refused glyph leaves it as it was.
    if (!walked || point_count > kMaxCount || op_count > kMaxCount)
        return false;
    const DWORD size = txt_OutlineRecordSize(point_count, op_count);
    std::vector<BYTE>& b = *out;
    b.assign(size, 0);
    b[0] = GLYPH_OUTLINE;
    b[1] = embolden;
    b[3] = italic ? 1 : 0;
    put32(b, 4, size);
    put_float(b, 8, em_points);
    put16(b, 12, static_cast<WORD>(point_count));
    put16(b, 14, static_cast<WORD>(op_count));
    if (!points.empty())
        std::memcpy(b.data() + kOutlineGlyphHead, points.data(), points.size() * sizeof(float));
    BYTE* packed = b.data() + kOutlineGlyphHead + point_count * 8;
    // Packing ORs into bytes that assign set to 0. Operations 1, 2, 2, 5, 6 become 0x12, 0x25,
    // 0x60, the spare low nibble staying 0.
    for (DWORD i = 0; i < op_count; ++i)
        packed[i / 2] |= static_cast<BYTE>(i % 2 == 0 ? ops[i] << 4 : ops[i]);
    return true;
}

bool txt_BuildBitmapGlyph(const GLYPHBITS* bits, std::vector<BYTE>* out)
{
    const LONG width = bits->sizlBitmap.cx, height = bits->sizlBitmap.cy;
    // The row length goes into the single byte at offset 20, which 2040 pixels fill at 255. An
    // empty picture is refused too.
    if (width <= 0 || height <= 0 || width > kBitmapGlyphMaxWidth || height > static_cast<LONG>(kMaxCount))
        return false;
    const DWORD row_bytes = static_cast<DWORD>(width + 7) / 8;
    const DWORD rows = row_bytes * static_cast<DWORD>(height);
    const DWORD size = txt_BitmapRecordSize(row_bytes, static_cast<DWORD>(height));
    std::vector<BYTE>& b = *out;
    // The head and the picture overwrite all but the rounding bytes at the end, so only those keep
    // the filler.
    b.assign(size, kBitmapFiller);
    put32(b, 0, GLYPH_BITMAP);
    put32(b, 4, size);
    put_float(b, 8, static_cast<float>(bits->ptlOrigin.x));
    put_float(b, 12, static_cast<float>(bits->ptlOrigin.y));
    put16(b, 16, static_cast<WORD>(height));
    put16(b, 18, static_cast<WORD>(width));
    b[20] = static_cast<BYTE>(row_bytes);
    b[21] = kBitmapMarker;
    std::memcpy(b.data() + kBitmapGlyphHead, bits->aj, rows);
    return true;
}

BYTE txt_EmboldenStepFor(LONG number, LONG version_class, LONG quality, float points)
{
    float divisor = 0;
    // Older systems get a step even without a resource number; newer ones get none unless the
    // number is there.
    if (version_class <= kVersionClassWindows2000)
        divisor = number != 0 ? kOldDivisorWithNumber : kOldDivisor;
    else if (number == 0)
        return 0;
    else
        divisor = kDivisor;
    // Quality 600 at 12 points gives x = 1200; divided by 640 that is 1.875, rounded to step 2 and
    // returned as 10.
    const float x = static_cast<float>(quality) * points * 100.0f / 600.0f;
    float step = 0;
    // Above the knee the step grows by one for each 600 of x, on top of the quotient reached at
    // the knee. For x = 4100 and divisor 640, 2 + 4.53 is cut to 6 and returned as 14.
    if (x > kStepKnee)
        step = std::min(std::trunc((x - kStepKnee) / kStepAboveKnee + kStepKnee / divisor), kStepCap);
    else
        step = std::round(x / divisor);
    // Small sizes round down to no step, and a zero or negative print quality ends here as well.
    if (step <= 0)
        return 0;
    // The cap of 247 plus the bias of 8 is 255, the most a byte holds.
    return static_cast<BYTE>(static_cast<int>(step) + kStepBias);
}

BYTE txt_EmboldenStep(PDEV* pdev, float points)
{
    return txt_EmboldenStepFor(embolden_number(), version_class_of(pdev), pdev_Short(pdev, FUNC_DM_PRINT_QUALITY),
                               points);
}
