// The engine objects behind the public records of the driver interface. Each public record is
// the first member of GDI's own object, so the pointer a driver is given leads back to it; a
// tag after it tells a live object of the kind from anything else.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi.h"
#include "platform/gdi/gdi_objects.h"

namespace gdi {

// The engine object behind a public record a driver was given, known by its tag; NULL for a
// null pointer or an object of another kind.
template <typename Engine, typename Public>
Engine* engine_of(Public* record, ULONG tag)
{
    auto* object = reinterpret_cast<Engine*>(record);
    return object && object->tag == tag ? object : nullptr;
}

// ---------------------------------------------------------------- paths

// A run of one figure: lines to each point, or Bézier curves of three points each.
struct PathRun {
    bool bezier = false;
    std::vector<POINTFIX> points;
};

// A figure (subpath): its start point and the runs drawn from it.
struct Figure {
    POINTFIX start{};
    std::vector<PathRun> runs;
    bool closed = false;
};

constexpr ULONG kPathTag = 0x48544150;

struct EnginePath {
    PATHOBJ obj{};
    ULONG tag = kPathTag;
    std::vector<Figure> figures;
    ULONG chunk_points = 0;  // the most points of one PATHDATA; 0: the process-wide limit
    // Enumeration: the run handed out next and how many of its points are already out.
    std::size_t figure_at = 0;
    std::size_t run_at = 0;
    std::size_t point_at = 0;
    std::vector<POINTFIX> chunk;  // the points of the last PATHDATA
};

// Fills a path with its figures (figures without runs are dropped) and sets PO_BEZIERS and
// cCurves; `flags` adds PO_ELLIPSE for an ellipse.
void path_set(EnginePath& path, std::vector<Figure> figures, FLONG flags);
// The path of a driver's PATHOBJ; NULL for anything else.
EnginePath* engine_path(PATHOBJ* ppo);
// A path handed to the driver to keep, which it frees with EngDeletePath.
EnginePath* new_driver_path();
// The most points one PATHDATA holds (Bézier runs keep whole curves, at least one); 0 lets
// every run come out whole. Process-wide, for tests of a driver's enumeration.
void set_path_chunk_points(ULONG points);

// ---------------------------------------------------------------- clips

constexpr ULONG kClipTag = 0x50494C43;

struct EngineClip {
    CLIPOBJ obj{};
    ULONG tag = kClipTag;
    std::vector<RECTL> rects;  // the region, bands top-down and left to right in each
    std::size_t enum_at = 0;
};

// Sets a clip to the rectangles of a region: DC_RECT for one, DC_COMPLEX for more, with their
// bounds; DC_TRIVIAL when `trivial` says the region does not cut the mark.
void clip_set(EngineClip& clip, std::vector<RECTL> rects, bool trivial);
EngineClip* engine_clip(CLIPOBJ* pco);

// ---------------------------------------------------------------- brushes

constexpr ULONG kBrushTag = 0x53555242;

struct EngineBrush {
    EngineBrush() = default;
    EngineBrush(const EngineBrush&) = delete;
    EngineBrush& operator=(const EngineBrush&) = delete;
    ~EngineBrush();
    BRUSHOBJ obj{};
    ULONG tag = kBrushTag;
    // What DrvRealizeBrush gets for a brush that is not solid.
    ULONG hatch = 0;                 // HS_* index of a hatch brush
    ULONG colours[2] = {0, 0};       // device colours of the 2-entry translation: background, hatch
    HSURF pattern = nullptr;         // the 8 x 8 1-bit pattern
    bool owns_pattern = false;
    USHORT colour_type = PAL_RGB;    // the device palette's mode, the translation's destination
    SURFOBJ* target = nullptr;
    PFN_DrvRealizeBrush realize = nullptr;
    // The driver's realisation (BRUSHOBJ_pvAllocRbrush); obj.pvRbrush points to it once made.
    std::unique_ptr<BYTE[]> realization;
};

// A brush the driver realises as a hatch (HS_HORIZONTAL ... HS_DIAGCROSS): the pattern is
// the driver's own surface when it gave one, else GDI's. Colours are device colours.
void brush_set_hatch(EngineBrush& brush, ULONG hatch, ULONG background, ULONG foreground, USHORT colour_type,
                     HSURF driver_pattern, SURFOBJ* target, PFN_DrvRealizeBrush realize);
// GDI's 8 x 8 1-bit hatch pattern (a set bit draws the hatch colour), rows padded to 4 bytes.
void hatch_pattern_rows(ULONG hatch, BYTE rows[32]);
EngineBrush* engine_brush(BRUSHOBJ* pbo);

// ---------------------------------------------------------------- translations and transforms

constexpr ULONG kXlateTag = 0x54414C58;
constexpr ULONG kXformTag = 0x4D524F46;

struct EngineXlate {
    XLATEOBJ obj{};
    ULONG tag = kXlateTag;
    std::vector<ULONG> table;
};

// A translation by table (XO_TABLE from indexed colours), or the trivial one with no table.
void xlate_set(EngineXlate& xlate, std::vector<ULONG> table, USHORT destination_type);
EngineXlate* engine_xlate(XLATEOBJ* pxlo);

struct EngineXform {
    XFORMOBJ obj{};
    ULONG tag = kXformTag;
    XFORML matrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};
EngineXform* engine_xform(XFORMOBJ* pxo);
// GX_IDENTITY, GX_OFFSET, GX_SCALE or GX_GENERAL.
ULONG xform_complexity(const XFORML& m);

// ---------------------------------------------------------------- fonts and strings

constexpr ULONG kFontTag = 0x544E4F46;
constexpr ULONG kStringTag = 0x52545353;

// The font of a TextOut: the LOGFONT as realised (sizes in device pixels).
struct EngineFont {
    FONTOBJ obj{};
    ULONG tag = kFontTag;
    LOGFONTW logfont{};
};
EngineFont* engine_font(FONTOBJ* pfo);

struct EngineString {
    STROBJ obj{};
    ULONG tag = kStringTag;
    std::vector<GLYPHPOS> glyphs;
    std::u16string text;
};

// ---------------------------------------------------------------- surfaces and devices

// A surface: a device surface drawn by its driver, or an engine bitmap whose bits pixman
// holds for the depths it knows.
struct Surface : Object {
    Surface() : Object(Kind::Surface) {}
    ~Surface() override;
    SURFOBJ so{};
    FLONG hooks = 0;
    std::unique_ptr<BYTE[]> bits;    // the bits GDI allocated (none for caller memory)
    pixman_image_t* image = nullptr;  // the bits in memory order, rows top-down in memory
};

// GDI's record of one PDEV: the handle a driver is given as its `hdev`.
struct Device : Object {
    Device() : Object(Kind::Device) {}
    DHPDEV dhpdev = nullptr;
};

// The SURFOBJ of a surface handle, valid until the surface is deleted; NULL for another handle.
SURFOBJ* surface_object(HSURF hsurf);
// The hooks a surface was associated with.
FLONG surface_hooks(HSURF hsurf);
// The engine bitmap behind a SURFOBJ; NULL for a device surface or anything else.
Surface* bitmap_surface_locked(SURFOBJ* pso);

// ---------------------------------------------------------------- colours

// How a palette turns colours into device colours.
struct ColourFormat {
    ULONG mode = PAL_RGB;
    ULONG masks[3] = {0, 0, 0};
    std::vector<PALETTEENTRY> entries;
};

// The format of an engine palette; false for another handle.
bool palette_format(HPALETTE palette, ColourFormat* format);
// A COLORREF (its index flags ignored) as a colour of the device: 0x00RRGGBB for PAL_BGR,
// 0x00BBGGRR for PAL_RGB, the masks' bits for PAL_BITFIELDS, the nearest entry for PAL_INDEXED.
ULONG device_colour(const ColourFormat& format, COLORREF colour);

}  // namespace gdi
