// The parts the road document's pages are made of, each drawn through GDI and into a cairo
// reference from the same coordinates (a reference of no surface, cairo's nil context, draws
// nothing), and the small helpers they share.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi.h"

namespace render_testing {

// Colours as COLORREF and as cairo's source.
struct Colour {
    BYTE r, g, b;
    COLORREF ref() const { return RGB(r, g, b); }
    void use(cairo_t* cr) const { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }
};
inline constexpr Colour kRed{255, 0, 0}, kBlue{0, 0, 200}, kGreen{0, 160, 0}, kMagenta{200, 0, 200},
    kOrange{255, 140, 0}, kBlack{0, 0, 0}, kPurple{100, 30, 160}, kCyan{0, 200, 200}, kDarkGreen{0, 90, 40},
    kGray{200, 200, 200}, kYellow{250, 230, 0}, kWhite{255, 255, 255}, kNavy{20, 30, 120}, kPaleYellow{255, 250, 200};

// GDI objects selected for one drawing and put back after it.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        old_pen_ = SelectObject(dc, pen);
        old_brush_ = SelectObject(dc, brush);
    }
    ~Selected()
    {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ pen_, brush_, old_pen_, old_brush_;
};

inline HGDIOBJ no_pen() { return GetStockObject(NULL_PEN); }
inline HGDIOBJ no_brush() { return GetStockObject(NULL_BRUSH); }

// The failures of one page's GDI calls: the first one's name is kept.
struct Calls {
    std::string failed;
    bool check(bool ok, const char* name)
    {
        if (!ok && failed.empty())
            failed = name;
        return ok;
    }
};

// A line of text as the application asks for it: the face, the em height in pixels, the
// style, the colours, and where its baseline starts.
struct TextLine {
    const char16_t* face;
    int em;
    LONG weight;
    bool italic;
    bool underline;
    bool strike_out;
    Colour colour;
    int x;
    int baseline;
    std::u16string text;
    // An opaque background: the cell of the text in `background` (SetBkMode OPAQUE), or, with
    // `box` set, ExtTextOutW's ETO_OPAQUE rectangle, the text cut to it (ETO_CLIPPED).
    bool opaque = false;
    Colour background{255, 255, 255};
    bool boxed = false;
    RECT box{};
};

// The line through GDI (TA_BASELINE) and into the reference; its box (the cell of the text,
// or its given box) in `area`.
bool draw_text_line(HDC dc, const TextLine& line, cairo_t* cr, Calls& calls, RECT* area);

// The shapes under clips (its hatched fill in `hatched`), the pictures of several kinds (in
// `pictures`), and a photo-like 24-bit picture drawn in strips, scaled, its rectangle answered.
void draw_shapes(HDC dc, cairo_t* cr, Calls& calls, RECT* hatched);
void draw_pictures(HDC dc, cairo_t* cr, Calls& calls, std::vector<RECT>* pictures);
RECT draw_photo_in_strips(HDC dc, cairo_t* cr, Calls& calls, int left, int top, int width, int height, int scale,
                          int strip_rows);

}  // namespace render_testing
