// The drawing objects behind pen, brush and region handles, the drawing state of a DC, and
// what a drawing call needs of the DC's driver.
#pragma once

#include <pixman.h>

#include <memory>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/dib_layout.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_objects.h"

namespace gdi {

// An area as rectangles in bands top-down, left to right in each band (pixman's regions).
class RegionShape {
public:
    RegionShape();
    explicit RegionShape(const RECTL& rect);
    RegionShape(const RegionShape& other);
    RegionShape& operator=(const RegionShape& other);
    ~RegionShape();
    pixman_region32_t* get() { return &region_; }
    const pixman_region32_t* get() const { return &region_; }
    std::vector<RECTL> rects() const;
    RECTL extents() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int kind() const;
    bool contains(const RECTL& rect) const;

private:
    pixman_region32_t region_;
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    RegionShape shape;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    DWORD style = PS_SOLID;  // the whole style word: type, ends, joins and dashes
    DWORD width = 0;
    bool geometric = false;
    bool extended = false;  // made by ExtCreatePen
    LOGBRUSH brush{BS_SOLID, 0, 0};
    std::vector<DWORD> user_style;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    LOGBRUSH logbrush{BS_SOLID, 0, 0};
    std::shared_ptr<const BitmapBits> pattern;  // a pattern brush's own copy of its picture
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW logfont{};
};

// A brush as the driver was last given it, kept while the next call uses the same brush, so
// that the driver realises it once.
struct CachedBrush {
    void* handle = nullptr;
    COLORREF text = 0;
    COLORREF background = 0;
    int background_mode = 0;
    HSURF surface = nullptr;
    std::unique_ptr<EngineBrush> brush;
};

// The selections, modes and origins of a DC: what SaveDC keeps, with the clip, and RestoreDC
// puts back. Logical units are device pixels (MM_TEXT) moved by the origins: device = logical -
// window origin + viewport origin.
struct DcModes {
    void* pen = nullptr;
    void* brush = nullptr;
    void* font = nullptr;
    int rop2 = R2_COPYPEN;
    int fill_mode = ALTERNATE;
    int background_mode = OPAQUE;
    COLORREF background = RGB(255, 255, 255);
    COLORREF text_colour = RGB(0, 0, 0);
    POINT position{0, 0};
    POINT brush_origin{0, 0};
    FLOAT miter_limit = 10.0f;
    int map_mode = MM_TEXT;
    int stretch_mode = BLACKONWHITE;
    UINT text_align = TA_LEFT | TA_TOP;
    POINT viewport_origin{0, 0};
    POINT window_origin{0, 0};
};

struct DcSavedState {
    DcModes modes;
    std::unique_ptr<RegionShape> clip;
};

// The drawing state of a DC.
struct DcDrawing : DcModes {
    DcDrawing();
    std::unique_ptr<RegionShape> clip;  // none: nothing is clipped but the surface
    std::vector<DcSavedState> saved;  // SaveDC's states, the newest last
    // The path bracket: figures collect while open; a path stays after EndPath until used.
    bool path_open = false;
    bool path_ready = false;
    std::vector<Figure> path;
    bool figure_open = false;  // the last figure takes further lines
    CachedBrush fill_brush;
    CachedBrush stroke_brush;
};

// What drawing needs of a printer DC's driver: its surface, hooks, capabilities and colours,
// and the drawing functions it exports.
struct DrawTarget {
    SURFOBJ* surface = nullptr;
    FLONG hooks = 0;
    FLONG caps = 0;  // DEVINFO.flGraphicsCaps
    const ColourFormat* colours = nullptr;
    const HSURF* hatch_patterns = nullptr;  // HS_DDI_MAX surfaces the driver gave, or nulls
    PFN_DrvStrokePath stroke = nullptr;
    PFN_DrvFillPath fill = nullptr;
    PFN_DrvStrokeAndFillPath stroke_and_fill = nullptr;
    PFN_DrvBitBlt bit_blt = nullptr;
    PFN_DrvCopyBits copy_bits = nullptr;
    PFN_DrvRealizeBrush realize = nullptr;
    PFN_DrvTextOut text_out = nullptr;
    PFN_DrvStretchBlt stretch_blt = nullptr;
    PFN_DrvStretchBltROP stretch_blt_rop = nullptr;
    LONG dpi_x = 0;  // the device's resolution (GDIINFO)
    LONG dpi_y = 0;
};

// The device point of a logical point of the DC.
POINT device_point(const DcDrawing& drawing, POINT logical);

// The drawing target of a DC; false (ERROR_INVALID_HANDLE) for a DC without a driver surface.
bool printer_draw_target(Dc& dc, DrawTarget* target);

// The rectangles a DC's clip leaves of its surface and whether they leave a mark with these
// bounds whole (always, without a clip); false when the mark lies wholly outside the clip.
bool dc_clip_rects(const Dc& dc, const RECTL& bounds, std::vector<RECTL>* rects, bool* trivial);
// The CLIPOBJ of those rectangles for a mark of these bounds; false when it is wholly clipped away.
bool dc_clip_object(const Dc& dc, const RECTL& bounds, EngineClip* clip);

// Drops the brushes realised for the DC's driver (a reset makes a new PDEV).
void drawing_forget_realizations(DcDrawing& drawing);

// The stock pens and brushes (GetStockObject); NULL for another index.
void* stock_drawing_object(int which);
// The object type and GetObjectW answer of a pen or brush object; 0 for another kind.
DWORD drawing_object_type(const Object& object);
int drawing_object_info(const Object& object, int size, void* out);
// The stock font (SYSTEM_FONT) and the LOGFONT of a font handle; false for another handle.
void* stock_font();
// DEFAULT_GUI_FONT: the dialogs' font, "MS Shell Dlg" at 8 points.
void* stock_gui_font();
bool font_of(void* handle, LOGFONTW* out);
// Whether a DC has the pen, brush or font selected, now or in a saved state (such an object is
// not deleted).
bool drawing_selects(const Dc& dc, void* object);

}  // namespace gdi
