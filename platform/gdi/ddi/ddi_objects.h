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
#include "platform/gdi/ddi/ddi_fonts.h"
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

// A rectangle with left <= right and top <= bottom.
inline RECTL rect_ordered(const RECTL& r)
{
    return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                 r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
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
// The COLORREF of a pixel value of a format (an index past the entries is black).
COLORREF colour_of_pixel(const ColourFormat& format, ULONG value);

// ---------------------------------------------------------------- translations and transforms

constexpr ULONG kXlateTag = 0x54414C58;
constexpr ULONG kXformTag = 0x4D524F46;

// A translation of source pixels into device colours. Its XLATEOBJ points into it: it stays
// where it was made.
struct EngineXlate {
    EngineXlate() = default;
    EngineXlate(const EngineXlate&) = delete;
    EngineXlate& operator=(const EngineXlate&) = delete;
    XLATEOBJ obj{};
    ULONG tag = kXlateTag;
    std::vector<ULONG> table;
    // Without a table: the formats a pixel is read in and written in.
    ColourFormat source;
    ColourFormat destination;
};

// A translation by table (XO_TABLE from indexed colours), or the trivial one with no table.
void xlate_set(EngineXlate& xlate, std::vector<ULONG> table, USHORT destination_type);
// A translation of direct colours (PAL_BGR, PAL_RGB or PAL_BITFIELDS pixels): XO_TRIVIAL when
// both formats are the same, else each pixel is read as a colour and written as the device's.
void xlate_set_direct(EngineXlate& xlate, const ColourFormat& source, const ColourFormat& destination);
EngineXlate* engine_xlate(XLATEOBJ* pxlo);

struct EngineXform {
    XFORMOBJ obj{};
    ULONG tag = kXformTag;
    XFORML matrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
};
EngineXform* engine_xform(XFORMOBJ* pxo);
// GX_IDENTITY, GX_OFFSET, GX_SCALE or GX_GENERAL.
ULONG xform_complexity(const XFORML& m);

// ---------------------------------------------------------------- brushes

constexpr ULONG kBrushTag = 0x53555242;

// The iHatch DrvRealizeBrush gets for a pattern brush (any value from HS_DDI_MAX up is one).
constexpr ULONG kPatternHatch = 0xFFFFFFFF;

struct EngineBrush {
    EngineBrush() = default;
    EngineBrush(const EngineBrush&) = delete;
    EngineBrush& operator=(const EngineBrush&) = delete;
    ~EngineBrush();
    BRUSHOBJ obj{};
    ULONG tag = kBrushTag;
    // What DrvRealizeBrush gets for a brush that is not solid, and what GDI's own blits read of
    // it: the pattern (a hatch's 8 x 8 1-bit rows or a pattern brush's bitmap) and the
    // translation of its pixels into device colours (a hatch's: background, hatch colour).
    ULONG hatch = 0;  // HS_* index of a hatch brush, kPatternHatch for a pattern
    HSURF pattern = nullptr;
    bool owns_pattern = false;
    EngineXlate translation;
    SURFOBJ* target = nullptr;
    PFN_DrvRealizeBrush realize = nullptr;
    // The driver's realisation (BRUSHOBJ_pvAllocRbrush); obj.pvRbrush points to it once made.
    std::unique_ptr<BYTE[]> realization;
};

// A brush the driver realises as a hatch (HS_HORIZONTAL ... HS_DIAGCROSS): the pattern is
// the driver's own surface when it gave one, else GDI's. Colours are device colours.
void brush_set_hatch(EngineBrush& brush, ULONG hatch, ULONG background, ULONG foreground, USHORT colour_type,
                     HSURF driver_pattern, SURFOBJ* target, PFN_DrvRealizeBrush realize);
// A brush the driver realises from a pattern bitmap, which the brush now owns; the caller sets
// the brush's translation of the pattern's pixels.
void brush_set_pattern(EngineBrush& brush, HSURF pattern, SURFOBJ* target, PFN_DrvRealizeBrush realize);
// GDI's 8 x 8 1-bit hatch pattern (a set bit draws the hatch colour), rows padded to 4 bytes.
void hatch_pattern_rows(ULONG hatch, BYTE rows[32]);
EngineBrush* engine_brush(BRUSHOBJ* pbo);

// ---------------------------------------------------------------- fonts and strings

constexpr ULONG kFontTag = 0x544E4F46;
constexpr ULONG kStringTag = 0x52545353;

// One glyph of a realised font as the layer that realised it makes it: its advance (a device
// vector, 28.4), its ink box (device pixels from the glyph origin, empty for a glyph without
// ink) and, as asked, its outline (28.4 from the glyph origin) or its picture over the ink box
// (rows of (width + 7) / 8 bytes, the first pixel in the high bit).
struct GlyphShape {
    POINTFIX advance{};
    RECTL ink{};
    std::vector<Figure> figures;
    std::vector<BYTE> rows;
};

// The glyphs of a realised font, made above this layer, which knows no faces.
struct GlyphSource {
    const void* context = nullptr;
    // Fills `out` for FO_PATHOBJ (the outline) or FO_GLYPHBITS (the picture); false for a glyph
    // or form it cannot give.
    bool (*shape)(const void* context, HGLYPH glyph, ULONG mode, GlyphShape* out) = nullptr;
};

// The font of a TextOut: the LOGFONT as realised (sizes in device pixels), its transform, its
// face's metrics and the glyph FONTOBJ_cGetGlyphs answered last.
struct EngineFont {
    FONTOBJ obj{};
    ULONG tag = kFontTag;
    LOGFONTW logfont{};
    GlyphSource source;
    EngineXform xform;
    std::vector<ULONGLONG> metrics;  // the IFIMETRICS with its names behind it (none: unknown)
    GLYPHDATA glyph{};
    EnginePath outline;
    std::vector<ULONGLONG> picture;  // GLYPHBITS and its rows
};
EngineFont* engine_font(FONTOBJ* pfo);

// The glyphs of a TextOut. With more glyphs than a batch holds, `pgp` is NULL and the driver
// takes their positions in batches through STROBJ_bEnum.
struct EngineString {
    STROBJ obj{};
    ULONG tag = kStringTag;
    std::vector<GLYPHPOS> glyphs;
    std::u16string text;  // empty for glyph-index text: pwszOrg NULL
    ULONG batch = 0;
    std::size_t enum_at = 0;
};

// Hands out a string's glyphs: cGlyphs, pwszOrg (NULL without text), and pgp unless they are
// more than one batch of `batch` glyphs (0: the process-wide batch) holds.
void string_set_glyphs(EngineString& string, ULONG batch = 0);
// The most glyphs of one batch of a string; 0: the process-wide default. For tests of batches.
void set_string_batch(ULONG glyphs);
EngineString* engine_string(STROBJ* pstro);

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
    // The driver's DrvCopyBits, through which GDI's own blits read and write its device
    // surfaces that hook it, and its palette's colours.
    PFN_DrvCopyBits copy_bits = nullptr;
    ColourFormat colours;
};

// The SURFOBJ of a surface handle, valid until the surface is deleted; NULL for another handle.
SURFOBJ* surface_object(HSURF hsurf);
// The hooks a surface was associated with.
FLONG surface_hooks(HSURF hsurf);
// The engine bitmap behind a SURFOBJ; NULL for a device surface or anything else.
Surface* bitmap_surface_locked(SURFOBJ* pso);
// The most pixels one temporary bitmap of GDI's own blits holds (rows beyond go in further
// bands); 0: the process-wide default. For tests of the bands.
void set_blit_band_pixels(LONG pixels);
// The DrvCopyBits of a device surface that hooks it, and the mode of its device's palette;
// NULL for any other surface.
PFN_DrvCopyBits device_copy_bits(SURFOBJ* pso, ULONG* palette_mode);

}  // namespace gdi
