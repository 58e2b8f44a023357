// Driver-interface objects made by tests, for calling a driver's functions directly: paths
// (enumerated in chunks of a chosen size), clips, brushes, colour translations and transforms,
// each the same engine object GDI hands a driver, so the Eng services work on them.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/ddi/surface_pixels.h"

inline bool operator==(const POINTFIX& a, const POINTFIX& b) { return a.x == b.x && a.y == b.y; }

namespace gdi::testing {

// One PATHDATA as a driver sees it.
struct PathChunk {
    FLONG flags = 0;
    std::vector<POINTFIX> points;
    bool operator==(const PathChunk& other) const { return flags == other.flags && points == other.points; }
};

// Every PATHDATA of a path, from the start of its enumeration.
inline std::vector<PathChunk> enumerate(PATHOBJ* ppo)
{
    std::vector<PathChunk> out;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA data;
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(ppo, &data);
        if (data.count == 0)
            break;
        out.push_back(PathChunk{data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
    }
    return out;
}

// The batches of a string's glyph positions as STROBJ_bEnum hands them out, from the start.
inline std::vector<std::vector<GLYPHPOS>> enumerate(STROBJ* pstro)
{
    std::vector<std::vector<GLYPHPOS>> out;
    STROBJ_vEnumStart(pstro);
    BOOL more = TRUE;
    while (more) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(pstro, &count, &batch);
        if (count == 0)
            break;
        out.emplace_back(batch, batch + count);
    }
    return out;
}

// A path built figure by figure in 28.4 units.
class TestPath {
public:
    // At most `chunk_points` points a PATHDATA (Bézier chunks keep whole curves); 0: whole runs.
    explicit TestPath(ULONG chunk_points = 0) { path_.chunk_points = chunk_points; }

    TestPath& move_to(FIX x, FIX y)
    {
        figures_.push_back(Figure{POINTFIX{x, y}, {}, false});
        return *this;
    }
    TestPath& line_to(FIX x, FIX y) { return add(false, {POINTFIX{x, y}}); }
    TestPath& bezier_to(POINTFIX c1, POINTFIX c2, POINTFIX end) { return add(true, {c1, c2, end}); }
    TestPath& close()
    {
        figures_.back().closed = true;
        return *this;
    }
    // A closed axis rectangle from its top-left corner, the top edge first.
    TestPath& rectangle(FIX left, FIX top, FIX right, FIX bottom)
    {
        return move_to(left, top).line_to(right, top).line_to(right, bottom).line_to(left, bottom).close();
    }
    // Marks the path as an ellipse (PO_ELLIPSE), as GDI does for Ellipse.
    TestPath& ellipse()
    {
        flags_ |= PO_ELLIPSE;
        return *this;
    }
    PATHOBJ* get()
    {
        path_set(path_, figures_, flags_);
        return &path_.obj;
    }
    const std::vector<Figure>& figures() const { return figures_; }

private:
    TestPath& add(bool bezier, std::initializer_list<POINTFIX> points)
    {
        std::vector<PathRun>& runs = figures_.back().runs;
        if (runs.empty() || runs.back().bezier != bezier)
            runs.push_back(PathRun{bezier, {}});
        runs.back().points.insert(runs.back().points.end(), points);
        return *this;
    }
    std::vector<Figure> figures_;
    FLONG flags_ = 0;
    EnginePath path_;
};

// A clip: trivial, one rectangle, or the rectangles of a complex region (device pixels).
class TestClip {
public:
    static TestClip trivial(const RECTL& bounds) { return TestClip({bounds}, true); }
    static TestClip rect(const RECTL& r) { return TestClip({r}, false); }
    static TestClip complex(std::vector<RECTL> rects) { return TestClip(std::move(rects), false); }
    CLIPOBJ* get() { return &clip_->obj; }

private:
    TestClip(std::vector<RECTL> rects, bool is_trivial) : clip_(std::make_unique<EngineClip>())
    {
        clip_set(*clip_, std::move(rects), is_trivial);
    }
    std::unique_ptr<EngineClip> clip_;
};

// An engine bitmap of a format, its pixels read and written by their place in the picture.
class TestBitmap {
public:
    TestBitmap(LONG width, LONG height, ULONG format, FLONG flags = BMF_TOPDOWN)
        : surface_(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr)))
    {
    }
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;
    ~TestBitmap() { EngDeleteSurface(surface_); }
    SURFOBJ* get() const { return surface_object(surface_); }
    HSURF handle() const { return surface_; }
    ULONG at(LONG x, LONG y) const { return get_pixel(surface_row(*get(), y), x, format_bits(get()->iBitmapFormat)); }
    void set(LONG x, LONG y, ULONG value) { put_pixel(surface_row(*get(), y), x, format_bits(get()->iBitmapFormat), value); }
    // Every pixel one value.
    void fill(ULONG value)
    {
        for (LONG y = 0; y < get()->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < get()->sizlBitmap.cx; ++x) set(x, y, value);
    }
    // The picture's rows top-down, as rows of values.
    std::vector<std::vector<ULONG>> rows() const
    {
        std::vector<std::vector<ULONG>> out;
        for (LONG y = 0; y < get()->sizlBitmap.cy; ++y) {
            out.emplace_back();
            for (LONG x = 0; x < get()->sizlBitmap.cx; ++x) out.back().push_back(at(x, y));
        }
        return out;
    }

private:
    HSURF surface_;
};

// A brush: a solid device colour, or a hatch that `realize` realises for `target` (its 2-entry
// translation holds the background and hatch colours, device colours of `colour_type`), or a
// pattern of an engine bitmap's pixels (its translation by table, trivial when empty).
class TestBrush {
public:
    static TestBrush pattern(const TestBitmap& picture, std::vector<ULONG> table, PFN_DrvRealizeBrush realize = nullptr,
                             SURFOBJ* target = nullptr)
    {
        TestBrush b;
        SURFOBJ* so = picture.get();
        HSURF copy = reinterpret_cast<HSURF>(EngCreateBitmap(so->sizlBitmap, 0, so->iBitmapFormat, BMF_TOPDOWN, nullptr));
        SURFOBJ* to = surface_object(copy);
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
            std::memcpy(surface_row(*to, y), surface_row(*so, y), static_cast<std::size_t>(to->lDelta));
        xlate_set(b.brush_->translation, std::move(table), PAL_BGR);
        brush_set_pattern(*b.brush_, copy, target, realize);
        return b;
    }
    static TestBrush solid(ULONG colour)
    {
        TestBrush b;
        b.brush_->obj.iSolidColor = colour;
        return b;
    }
    static TestBrush hatch(ULONG hatch, ULONG background, ULONG foreground, PFN_DrvRealizeBrush realize,
                           SURFOBJ* target, USHORT colour_type = PAL_BGR)
    {
        TestBrush b;
        brush_set_hatch(*b.brush_, hatch, background, foreground, colour_type, nullptr, target, realize);
        return b;
    }
    BRUSHOBJ* get() { return &brush_->obj; }

private:
    TestBrush() : brush_(std::make_unique<EngineBrush>()) {}
    std::unique_ptr<EngineBrush> brush_;
};

// A colour translation by table (from indexed colours), or the trivial one when empty.
class TestXlate {
public:
    explicit TestXlate(std::vector<ULONG> table = {}, USHORT destination_type = PAL_BGR)
        : xlate_(std::make_unique<EngineXlate>())
    {
        xlate_set(*xlate_, std::move(table), destination_type);
    }
    // Direct colours of one format into another's.
    static TestXlate direct(const ColourFormat& source, const ColourFormat& destination)
    {
        TestXlate x;
        xlate_set_direct(*x.xlate_, source, destination);
        return x;
    }
    XLATEOBJ* get() { return &xlate_->obj; }

private:
    std::unique_ptr<EngineXlate> xlate_;
};

// The LOGFONT of a TextOut's font as GDI realised it (sizes in device pixels); NULL for a
// FONTOBJ that is none of GDI's.
inline const LOGFONTW* font_record(FONTOBJ* pfo)
{
    EngineFont* font = engine_font(pfo);
    return font ? &font->logfont : nullptr;
}

// A font for a driver's text functions: glyphs of given shapes (advance and ink, outline in
// 28.4 units from the glyph origin, picture rows over the ink), the notional-to-device
// transform, the face's metrics, and the FONTOBJ fields a driver reads.
class TestFont {
public:
    TestFont() : font_(std::make_unique<EngineFont>()), glyphs_(std::make_unique<std::vector<Glyph>>())
    {
        font_->source = GlyphSource{glyphs_.get(), &TestFont::shape};
        font_->obj.flFontType = FO_TYPE_TRUETYPE;
        font_->obj.iUniq = 1;
    }
    TestFont& glyph(HGLYPH hg, POINTFIX advance, RECTL ink, const TestPath& outline = TestPath(),
                    std::vector<BYTE> rows = {})
    {
        glyphs_->push_back(Glyph{hg, GlyphShape{advance, ink, outline.figures(), std::move(rows)}});
        return *this;
    }
    TestFont& xform(const XFORML& matrix)
    {
        font_->xform.matrix = matrix;
        return *this;
    }
    // The face's metrics, without names.
    TestFont& metrics(IFIMETRICS ifi)
    {
        ifi.cjThis = sizeof ifi;
        font_->metrics.assign(sizeof ifi / 8, 0);
        std::memcpy(font_->metrics.data(), &ifi, sizeof ifi);
        return *this;
    }
    // The face's metrics with its face and family names behind them.
    TestFont& metrics(IFIMETRICS ifi, const std::u16string& face, const std::u16string& family)
    {
        const std::size_t face_at = sizeof ifi, family_at = face_at + (face.size() + 1) * 2;
        ifi.cjThis = static_cast<ULONG>(family_at + (family.size() + 1) * 2);
        ifi.dpwszFaceName = static_cast<PTRDIFF>(face_at);
        ifi.dpwszFamilyName = static_cast<PTRDIFF>(family_at);
        font_->metrics.assign((ifi.cjThis + 7) / 8, 0);
        auto* bytes = reinterpret_cast<BYTE*>(font_->metrics.data());
        std::memcpy(bytes, &ifi, sizeof ifi);
        std::memcpy(bytes + face_at, face.c_str(), face.size() * 2);
        std::memcpy(bytes + family_at, family.c_str(), family.size() * 2);
        return *this;
    }
    TestFont& face(ULONG iFace, FLONG type, ULONG unique)
    {
        font_->obj.iFace = iFace;
        font_->obj.flFontType = type;
        font_->obj.iUniq = unique;
        return *this;
    }
    FONTOBJ* get() { return &font_->obj; }

private:
    struct Glyph {
        HGLYPH hg;
        GlyphShape shape;
    };
    static bool shape(const void* context, HGLYPH glyph, ULONG mode, GlyphShape* out)
    {
        for (const Glyph& g : *static_cast<const std::vector<Glyph>*>(context))
            if (g.hg == glyph) {
                *out = g.shape;
                if (mode != FO_PATHOBJ)
                    out->figures.clear();
                return true;
            }
        return false;
    }
    std::unique_ptr<EngineFont> font_;
    std::unique_ptr<std::vector<Glyph>> glyphs_;
};

// A string of glyphs at their positions, with its text (none: glyph indexes, pwszOrg NULL),
// handed out in batches of `batch` glyphs (pgp NULL) when it has more.
class TestString {
public:
    explicit TestString(std::vector<GLYPHPOS> glyphs, std::u16string text = {}, ULONG batch = 0)
        : string_(std::make_unique<EngineString>())
    {
        string_->glyphs = std::move(glyphs);
        string_->text = std::move(text);
        string_set_glyphs(*string_, batch == 0 ? static_cast<ULONG>(string_->glyphs.size()) + 1 : batch);
        string_->obj.flAccel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
    }
    // A constant increment from the first glyph, and the placement flags (SO_*).
    TestString& placed(ULONG increment, FLONG accel)
    {
        string_->obj.ulCharInc = increment;
        string_->obj.flAccel = accel;
        return *this;
    }
    STROBJ* get() { return &string_->obj; }

private:
    std::unique_ptr<EngineString> string_;
};

// A world-to-device transform (identity unless given).
class TestXform {
public:
    explicit TestXform(XFORML matrix = XFORML{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        : xform_(std::make_unique<EngineXform>())
    {
        xform_->matrix = matrix;
    }
    XFORMOBJ* get() { return &xform_->obj; }

private:
    std::unique_ptr<EngineXform> xform_;
};

}  // namespace gdi::testing
