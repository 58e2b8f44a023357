// The document of the print road, as an application draws it through GDI on a printer DC, and
// the same drawing into a cairo picture of the paper for the tests to compare with: a page of
// text in several faces, sizes, colours and styles; shapes and lines under clips; a photo in
// strips with its caption; a landscape page of text, shapes and a photo. The tests, the demo and
// the benchmark print the same pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/devmode.h"

struct _cairo;
using cairo_t = _cairo;
struct _cairo_surface;
using cairo_surface_t = _cairo_surface;

namespace render_testing {

// A picture of the paper in the page's pixel form (0x00RRGGBB), white, whose drawing
// coordinates are those of the DC: its origin at the printable area's corner.
class PaperPicture {
public:
    PaperPicture(int width, int height, int offset_x, int offset_y);
    ~PaperPicture();
    PaperPicture(const PaperPicture&) = delete;
    PaperPicture& operator=(const PaperPicture&) = delete;
    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int offset_x() const { return offset_x_; }
    int offset_y() const { return offset_y_; }
    std::uint32_t at(int x, int y) const;  // paper coordinates

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
    int width_, height_, offset_x_, offset_y_;
    mutable bool flushed_ = false;
};

constexpr int kRoadPages = 4;
constexpr int kRoadLandscapePage = 3;  // from 0: the page after the reset to landscape

// What a page holds besides plain marks, in DC coordinates: its pictures (which the engine
// codes as JPEG), its hatched fills (whose cell is the engine's own, so a reference leaves them
// alone) and the boxes of its lines of text.
struct RoadPageAreas {
    std::vector<RECT> pictures;
    std::vector<RECT> hatched;
    std::vector<RECT> text;
};

// Draws page `page` (0 to kRoadPages - 1) through GDI on the DC, and into `reference` when it
// is given; what it holds in `areas`. False when a GDI call failed, its name in `failed`. The
// text's layout is the application's: it asks the DC for the font's metrics, so the reference
// places the text where the DC says it lies; the glyphs and their advances the reference takes
// from the faces itself.
bool road_draw_page(HDC dc, int page, cairo_t* reference, RoadPageAreas* areas, std::string* failed);

// A printed page's picture of its paper, as GetDeviceCaps gives the page, and its areas.
struct RoadPage {
    std::unique_ptr<PaperPicture> picture;
    RoadPageAreas areas;
};

// The application's DEVMODE of the document: A4 in colour, in `orientation`.
DEVMODEW road_devmode(short orientation);

// The whole document on a printer DC: StartDocW, the first pages on the DC's DEVMODE, ResetDCW
// to `landscape` before the landscape page, EndDoc. Its spool job, or 0 when the document could
// not be printed. `failed` names the first call that failed: a failed drawing call leaves the
// document printed without that mark. With `pages`, each page's reference is drawn beside it.
int road_print_document(HDC dc, const DEVMODEW* landscape, const char16_t* name, std::vector<RoadPage>* pages,
                        std::string* failed);

}  // namespace render_testing
