// Pens and brushes: made by the application or stock, selected into a DC, asked about and
// kept from deletion while a DC has them selected.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Creation calls check their arguments, fill a Pen or Brush and hand it to add, which yields the
// handle the application sees. Stock objects take the same route, but are built from a table when
// first asked for and then reused. A DC holds handles in its pen, brush and font slots;
// SelectObject swaps a slot and returns the handle it held. The queries at the middle of this code
// read the same Pen, Brush and Font records, and drawing_selects searches the current slots and
// those of saved states.
constexpr std::size_t kMaxUserStyle = 16;

// The stock pens and brushes, made on first use, never deleted.
struct StockObject {
    int which;
    bool pen;
    UINT style;  // the pen's style or the brush's
    COLORREF colour;
};
// An entry's position is also its index in stock_drawing_object's cache, which takes its size from
// this table. The null pen and brush carry a style that paint_figures treats as nothing to draw.
static const StockObject kStockObjects[] = {
    {WHITE_BRUSH, false, BS_SOLID, RGB(255, 255, 255)},
    {LTGRAY_BRUSH, false, BS_SOLID, RGB(192, 192, 192)},
    {GRAY_BRUSH, false, BS_SOLID, RGB(128, 128, 128)},
    {DKGRAY_BRUSH, false, BS_SOLID, RGB(64, 64, 64)},
    {BLACK_BRUSH, false, BS_SOLID, RGB(0, 0, 0)},
    {NULL_BRUSH, false, BS_NULL, 0},
    {WHITE_PEN, true, PS_SOLID, RGB(255, 255, 255)},
    {BLACK_PEN, true, PS_SOLID, RGB(0, 0, 0)},
    {NULL_PEN, true, PS_NULL, 0},
};

// The pen's style has no PS_GEOMETRIC bit, so stock pens are cosmetic. The stock mark is set
// before the object is returned, so it is in place by the time add gives out a handle.
std::unique_ptr<Object> make_stock(const StockObject& s)
{
    std::unique_ptr<Object> object;
    if (s.pen) {
        auto pen = std::make_unique<Pen>();
        pen->style = s.style;
        pen->brush = LOGBRUSH{BS_SOLID, s.colour, 0};
        object = std::move(pen);
    } else {
        auto brush = std::make_unique<Brush>();
        brush->logbrush = LOGBRUSH{s.style, s.colour, 0};
        object = std::move(brush);
    }
    object->stock = true;
    return object;
}

// Ownership passes to add; the caller keeps just the handle.
HPEN enter(std::unique_ptr<Pen> pen)
{
    return static_cast<HPEN>(add(std::move(pen)));
}

HBRUSH enter(const LOGBRUSH& logbrush)
{
    auto brush = std::make_unique<Brush>();
    brush->logbrush = logbrush;
    return static_cast<HBRUSH>(add(std::move(brush)));
}

// The value is unsigned, so one comparison covers the range from 0 to HS_DIAGCROSS.
bool valid_hatch(ULONG_PTR hatch)
{
    return hatch <= static_cast<ULONG_PTR>(HS_DIAGCROSS);
}

}  // namespace

// A new DC starts with stock objects in its slots, so the first SelectObject of a pen, brush or
// font has a previous handle to return.
DcDrawing::DcDrawing()
{
    pen = stock_drawing_object(BLACK_PEN);
    brush = stock_drawing_object(WHITE_BRUSH);
    font = stock_font();
}

// The same index gives the same handle on later calls, in whichever DC. An index outside the
// table, such as that of a stock font, gives null. The mutex keeps two threads from both making an
// entry; add runs while it is held.
void* stock_drawing_object(int which)
{
    static std::mutex made_lock;
    static void* made[sizeof kStockObjects / sizeof kStockObjects[0]] = {};
    std::lock_guard<std::mutex> guard(made_lock);
    for (std::size_t i = 0; i < sizeof kStockObjects / sizeof kStockObjects[0]; ++i) {
        if (kStockObjects[i].which != which)
            continue;
        if (!made[i])
            made[i] = add(make_stock(kStockObjects[i]));
        return made[i];
    }
    return nullptr;
}

DWORD drawing_object_type(const Object& object)
{
    switch (object.kind) {
    case Kind::Pen: return static_cast<const Pen&>(object).extended ? OBJ_EXTPEN : OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Region: return OBJ_REGION;
    case Kind::Font: return OBJ_FONT;
    default: return 0;
    }
}

// The kind decides the record: LOGBRUSH, LOGFONTW, LOGPEN for a plain pen or EXTLOGPEN for an
// extended one. Other kinds give 0. Each record goes out through write_object_bytes with the
// caller's size.
int drawing_object_info(const Object& object, int size, void* out)
{
    auto write = [&](const void* value, int value_size) { return write_object_bytes(out, size, value, value_size); };
    if (object.kind == Kind::Brush) {
        const LOGBRUSH& lb = static_cast<const Brush&>(object).logbrush;
        return write(&lb, sizeof lb);
    }
    if (object.kind == Kind::Font) {
        const LOGFONTW& lf = static_cast<const Font&>(object).logfont;
        return write(&lf, sizeof lf);
    }
    if (object.kind != Kind::Pen)
        return 0;
    const auto& pen = static_cast<const Pen&>(object);
    if (!pen.extended) {
        LOGPEN lp{pen.style, POINT{static_cast<LONG>(pen.width), 0}, pen.brush.lbColor};
        return write(&lp, sizeof lp);
    }
    // The style entries go on past the one the record declares.
    const std::size_t entries = pen.user_style.size();
    // Room for at least one entry is needed even without a user style, because the whole head,
    // with its one declared entry, is copied in below.
    std::vector<BYTE> record(offsetof(EXTLOGPEN, elpStyleEntry) + std::max<std::size_t>(entries, 1) * sizeof(DWORD));
    EXTLOGPEN head{pen.style, pen.width, pen.brush.lbStyle, pen.brush.lbColor, pen.brush.lbHatch,
                   static_cast<DWORD>(entries), {0}};
    std::memcpy(record.data(), &head, sizeof head);
    if (entries)
        std::memcpy(record.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen.user_style.data(), entries * sizeof(DWORD));
    // The size counts just the entries the pen has: three add 12 bytes after the fixed part, none
    // add nothing, although the buffer is larger.
    return write(record.data(), static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD)));
}

// Saved states count as well as current slots, since restoring one puts its handles back into the
// DC. Handles are compared, not the objects' contents.
bool drawing_selects(const Dc& dc, void* object)
{
    if (!dc.drawing)
        return false;
    const DcDrawing& s = *dc.drawing;
    if (s.pen == object || s.brush == object || s.font == object)
        return true;
    for (const DcSavedState& saved : s.saved)
        if (saved.modes.pen == object || saved.modes.brush == object || saved.modes.font == object)
            return true;
    return false;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HPEN CreatePen(int style, int width, COLORREF colour)
{
    const auto kind = static_cast<DWORD>(style) & PS_STYLE_MASK;
    // Just the plain styles up to PS_INSIDEFRAME pass. User and alternate styles, and any end,
    // join or type bits, belong to ExtCreatePen.
    if (style < 0 || static_cast<DWORD>(style) != kind || kind > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<Pen>();
    // Negative widths become 0. Widths 0 and 1 give a cosmetic pen, which pen_attributes draws one
    // pixel wide; from 2 up the pen is geometric and its dashes scale, so PS_DASH at width 5 has
    // dashes of 15 and gaps of 5.
    pen->width = width > 0 ? static_cast<DWORD>(width) : 0;
    pen->geometric = width > 1;
    // A wide pen has round ends and joins.
    pen->style = kind | (pen->geometric ? PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND : PS_COSMETIC);
    pen->brush = LOGBRUSH{BS_SOLID, colour, 0};
    return enter(std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD cStyle, const DWORD* pstyle)
{
    const DWORD kind = style & PS_STYLE_MASK, type = style & PS_TYPE_MASK;
    // Bits outside the four masks are refused, and so are values within a mask beyond its last
    // known one.
    const bool known = (style & ~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK)) == 0 &&
                       (type == PS_COSMETIC || type == PS_GEOMETRIC) && kind <= PS_ALTERNATE &&
                       (style & PS_ENDCAP_MASK) <= PS_ENDCAP_FLAT && (style & PS_JOIN_MASK) <= PS_JOIN_MITER;
    // A cosmetic pen must be exactly 1 wide with a solid brush; a geometric one may have any
    // width, and its brush is checked below.
    const bool cosmetic_ok = type == PS_GEOMETRIC || (width == 1 && brush && brush->lbStyle == BS_SOLID);
    // A user style needs 1 to 16 entries and an array; any other style must come with a count of
    // 0.
    const bool user_ok = kind == PS_USERSTYLE ? cStyle > 0 && cStyle <= kMaxUserStyle && pstyle : cStyle == 0;
    const bool brush_ok = brush && (brush->lbStyle == BS_SOLID || brush->lbStyle == BS_NULL ||
                                    (brush->lbStyle == BS_HATCHED && valid_hatch(brush->lbHatch)));
    if (!known || !cosmetic_ok || !user_ok || !brush_ok || (kind == PS_ALTERNATE && type != PS_COSMETIC)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    pen->width = width;
    pen->geometric = type == PS_GEOMETRIC;
    // This makes the pen report itself as OBJ_EXTPEN and be described by an EXTLOGPEN.
    pen->extended = true;
    pen->brush = *brush;
    // The entries are copied, so the caller's array need not outlive the call.
    if (kind == PS_USERSTYLE)
        pen->user_style.assign(pstyle, pstyle + cStyle);
    return enter(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return enter(LOGBRUSH{BS_SOLID, colour, 0});
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour)
{
    if (hatch < 0 || !valid_hatch(static_cast<ULONG_PTR>(hatch))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return enter(LOGBRUSH{BS_HATCHED, colour, static_cast<ULONG_PTR>(hatch)});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    // For the two pattern styles lbHatch is no hatch: it holds a bitmap handle or a pointer to a
    // packed bitmap, whose colour usage is in lbColor. They must branch off before the check
    // below, which would refuse them.
    if (brush && brush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    if (brush && brush->lbStyle == BS_DIBPATTERNPT)
        return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(brush->lbHatch), brush->lbColor);
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED) ||
        (brush->lbStyle == BS_HATCHED && !valid_hatch(brush->lbHatch))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return enter(*brush);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Dc* d = find_dc(dc);
    lock();
    Object* found = nullptr;
    // A handle does not tell its kind here, so each kind is tried until one matches, all under one
    // lock.
    for (Kind kind : {Kind::Pen, Kind::Brush, Kind::Region, Kind::Font, Kind::Bitmap})
        if (!found)
            found = find_locked(object, kind);
    unlock();
    if (!d || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (found->kind == Kind::Bitmap)
        return select_bitmap(*d, object);
    // A region becomes the clip, and the result is SelectClipRgn's region kind cast to a handle,
    // not a previous object; callers must not select it back.
    if (found->kind == Kind::Region) {
        const int kind = SelectClipRgn(dc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(kind));
    }
    // Only pens, fonts and brushes get this far, so whatever is neither pen nor font is a brush.
    // The reference lets one swap serve all three slots.
    void*& slot = found->kind == Kind::Pen ? d->drawing->pen : found->kind == Kind::Font ? d->drawing->font
                                                                                          : d->drawing->brush;
    void* previous = slot;
    slot = object;
    return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    Dc* d = find_dc(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return d->drawing->pen;
    case OBJ_BRUSH: return d->drawing->brush;
    case OBJ_FONT: return d->drawing->font;
    case OBJ_PAL: return d->palette;
    case OBJ_BITMAP: return d->bitmap;
    default: return nullptr;
    }
}

}  // extern "C"
