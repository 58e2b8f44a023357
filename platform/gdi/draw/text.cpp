// Fonts and text: font objects, text measured in the selected font, and TextOutW and
// ExtTextOutW handed to a printer DC's driver as one DrvTextOut of glyph positions along the
// font's turned baseline, with the opaque rectangle and the underline and strike-out bars.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/draw/font_glyphs.h"
#include "platform/gdi/draw/paint.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;
// ETO_PDY is in the mask so that it passes the check for unknown options and gets
// ERROR_NOT_SUPPORTED instead of ERROR_INVALID_PARAMETER.
constexpr UINT kTextOptions = ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX | ETO_PDY;  // ETO_PDY refused

// A negative count means that the text ends at its first zero character. The text must not be null
// then, which DrawTextW checks before it calls.
std::u16string text_of(LPCWSTR text, int count)
{
    if (count < 0) {
        std::size_t n = 0;
        while (text[n] != 0) ++n;
        return std::u16string(text, n);
    }
    return std::u16string(text, static_cast<std::size_t>(count));
}

// Coordinates hold 27 bits, as a shape's points do: a text whose advances take its glyphs
// beyond fails.
constexpr std::int64_t kMostCoordinate = (std::int64_t{1} << 27) - 1;

// The advances' total, held to the range of a LONG (the caller's advances may add up past it).
LONG sum(const std::vector<LONG>& values)
{
    // Added up in 64 bits, since two advances near LONG_MAX would already overflow a LONG.
    std::int64_t total = 0;
    for (LONG v : values) total += v;
    return static_cast<LONG>(std::clamp<std::int64_t>(total, LONG_MIN, LONG_MAX));
}

// True while every glyph's origin along the baseline stays within the coordinates.
bool advances_fit(const std::vector<LONG>& values)
{
    // Each partial total is checked, not just the last: advances of 2^27 and -2^27 add up to 0 but
    // are refused, because the second glyph would lie outside.
    std::int64_t along = 0;
    for (LONG v : values) {
        along += v;
        if (along > kMostCoordinate || along < -kMostCoordinate)
            return false;
    }
    return true;
}

// The selected font of a DC and the text measured in it; false with the last error set.
bool measure_in(const Dc& d, std::u16string_view text, LOGFONTW* font, TextMeasure* m)
{
    // The font is copied out first because the measurement needs it. Empty text is measured too:
    // callers pass it to get the ascent, descent and widths of the font alone.
    if (!font_of(d.drawing->font, font) || !measure_text(*font, text, m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// A font's realisation number: the same LOGFONT gives the same number.
ULONG unique_of(const LOGFONTW& font)
{
    // An FNV-1a hash over the whole structure, so bytes after the end of the face name count as
    // well. Setting the lowest bit keeps the number from being 0.
    ULONG hash = 2166136261u;
    const auto* bytes = reinterpret_cast<const BYTE*>(&font);
    for (std::size_t i = 0; i < sizeof font; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash | 1u;
}

// '&' marks the next character as an access key in DrawTextW: it is dropped, "&&" stays one.
std::u16string without_prefixes(const std::u16string& line)
{
    // Skipping the mark and copying whatever follows covers both cases at once: "&A&B" gives "AB"
    // and "&&" gives "&". A mark at the very end has nothing to follow it and is dropped.
    std::u16string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'&' && i + 1 < line.size())
            ++i;
        else if (line[i] == u'&')
            continue;
        out.push_back(line[i]);
    }
    return out;
}

std::vector<std::u16string> lines_of(const std::u16string& text, bool single)
{
    // The list starts with one line, so even empty text gives one empty line and DrawTextW has at
    // least one width to take the maximum of. A break at the end of the text likewise adds an
    // empty line.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // With single set, break characters stay in the line as ordinary characters.
        if (!single && (c == u'\r' || c == u'\n')) {
            // "\r\n" is one break; a lone '\r' or '\n' is one as well.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

}  // namespace

void* stock_font()
{
    static std::once_flag made;
    static void* handle = nullptr;
    // call_once makes a single object even when several threads ask at the same time, and each
    // later call returns the same handle.
    std::call_once(made, [] {
        auto font = std::make_unique<Font>();
        font->logfont.lfHeight = 16;
        font->logfont.lfWeight = FW_BOLD;
        const char16_t name[] = u"System";
        std::memcpy(font->logfont.lfFaceName, name, sizeof name);
        font->stock = true;
        handle = add(std::move(font));
    });
    return handle;
}

void* stock_gui_font()
{
    static std::once_flag made;
    static void* handle = nullptr;
    std::call_once(made, [] {
        auto font = std::make_unique<Font>();
        // 8 * 96 / 72 = 10.67, rounded to 11; negative because it is the character height, unlike
        // the positive cell height of the System font above.
        font->logfont.lfHeight = -11;  // 8 points at 96 dots an inch
        font->logfont.lfWeight = FW_NORMAL;
        const char16_t name[] = u"MS Shell Dlg";
        std::memcpy(font->logfont.lfFaceName, name, sizeof name);
        font->stock = true;
        handle = add(std::move(font));
    });
    return handle;
}

bool font_of(void* handle, LOGFONTW* out)
{
    // The LOGFONT is copied inside the callback, so callers work on their own copy and hold no
    // reference to the Font object.
    return with<Font>(handle, Kind::Font, [&](Font& f) { *out = f.logfont; });
}

namespace {

// A text laid out for the driver: its font realised, its glyphs at their positions along the
// turned baseline, and the turned cell of the whole text.
struct TextPlacement {
    // The font's glyph source points at this member, and the font's pvProducer points at the font
    // beside it. Once place_text has filled a placement it must therefore stay where it is: pass
    // it by reference, and do not copy or move it.
    RealisedFont realised;
    EngineFont font;
    EngineString string;
    RECTL box{};
    double start = 0.0;  // the first glyph's origin along the baseline from the reference point
    LONG width = 0;
    POINT reference{};
    // Two unit vectors in device pixels. Unturned they are (1, 0) and (0, 1); at an escapement of
    // 900 they are (0, -1) and (1, 0).
    double ux = 1.0, uy = 0.0, vx = 0.0, vy = 1.0;  // along the baseline, and down the cell
    double baseline = 0.0;                           // down the cell from the reference point
    // Turns a distance along the baseline and one down the cell into a device point. Rounding
    // happens only here, at the end, so the errors of a turned baseline do not add up from glyph
    // to glyph.
    POINTL at(double along, double down) const
    {
        return POINTL{static_cast<LONG>(std::lround(reference.x + along * ux + down * vx)),
                      static_cast<LONG>(std::lround(reference.y + along * uy + down * vy))};
    }
};

// The advance of a glyph given by its index, in whole pixels; 0 for an index the face lacks.
LONG glyph_advance(const RealisedFont& font, HGLYPH glyph)
{
    GlyphShape shape;
    if (!realised_glyph_shape(&font, glyph, FO_HGLYPHS, &shape))
        return 0;
    // The advance is a vector in sixteenths of a pixel. Its length is taken, so the direction does
    // not matter: (0, -400) gives 25.
    return std::lround(std::hypot(static_cast<double>(shape.advance.x), static_cast<double>(shape.advance.y)) / 16.0);
}

// Fills a placement in three steps: an advance for each glyph, the positions along the turned
// baseline, then the string and font objects handed to the driver. The text must not be empty. On
// failure the last error is set and the DC's current position has not moved.
bool place_text(Dc& d, int x, int y, std::u16string_view text, bool glyph_index, const INT* dx, TextPlacement* out)
{
    DcDrawing& s = *d.drawing;
    LOGFONTW& lf = out->font.logfont;
    TextMeasure m;
    // Glyph indices are not characters and cannot be measured as text, so an empty text is
    // measured for the ascent and descent, and the advances are taken glyph by glyph below.
    if (!font_of(s.font, &lf) || !realise_font(lf, &out->realised) ||
        !measure_text(lf, glyph_index ? std::u16string_view() : text, &m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::vector<HGLYPH> glyphs;
    if (glyph_index) {
        m.advances.clear();
        for (char16_t g : text) {
            glyphs.push_back(g);
            m.advances.push_back(glyph_advance(out->realised, g));
        }
    } else {
        glyphs = text_glyphs(out->realised, text);
        // The characters are kept beside the glyphs only when characters were given; for glyph
        // indices the string's text stays empty.
        out->string.text.assign(text);
    }
    // The caller's distances replace the font's own, one for each character or glyph index, so dx
    // must hold as many entries as the text.
    if (dx)
        for (std::size_t i = 0; i < text.size(); ++i) m.advances[i] = dx[i];
    // Checked after dx is applied, as the caller may give any distances, and before any position
    // is computed. It also keeps the total width below within 27 bits.
    if (!advances_fit(m.advances)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }

    // The baseline runs along u, the cell downwards along v, both turned by the escapement.
    const double angle = static_cast<double>(lf.lfEscapement) / 10.0 * kPi / 180.0;
    out->ux = std::cos(angle), out->uy = -std::sin(angle), out->vx = std::sin(angle), out->vy = std::cos(angle);
    out->width = sum(m.advances);
    const UINT align = s.text_align;
    // TA_CENTER includes the bit of TA_RIGHT, so it is compared as a whole and tested first;
    // otherwise centred text would be taken as right-aligned. A width of 55 starts at -27.5, -55
    // or 0.
    out->start = (align & TA_CENTER) == TA_CENTER ? -out->width / 2.0 : (align & TA_RIGHT) ? -out->width : 0.0;
    // TA_BASELINE likewise includes the bit of TA_BOTTOM and must come first. For TA_TOP the
    // baseline lies one ascent below the reference point, for TA_BOTTOM one descent above it.
    out->baseline = (align & TA_BASELINE) == TA_BASELINE ? 0.0
                    : (align & TA_BOTTOM)                ? -static_cast<double>(m.descent)
                                                         : static_cast<double>(m.ascent);
    // With TA_UPDATECP the x and y of the call are ignored and the text goes on from the DC's
    // current position.
    out->reference = device_point(s, (align & TA_UPDATECP) ? s.position : POINT{x, y});
    // Kept as a double so that the half pixel of centred text carries through to each glyph.
    double advanced = out->start;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        out->string.glyphs.push_back(GLYPHPOS{glyphs[i], nullptr, out->at(advanced, out->baseline)});
        advanced += static_cast<double>(m.advances[i]);
    }
    // The box starts inside out, so the first corner sets all four sides. The four corners of the
    // cell are turned one by one and the smallest upright rectangle around them is kept; this also
    // orders the sides when the advances add up to a negative width.
    RECTL box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (double a : {out->start, out->start + out->width})
        for (double b : {out->baseline - m.ascent, out->baseline + m.descent}) {
            const POINTL corner = out->at(a, b);
            box.left = std::min(box.left, corner.x);
            box.top = std::min(box.top, corner.y);
            box.right = std::max(box.right, corner.x);
            box.bottom = std::max(box.bottom, corner.y);
        }
    out->box = box;
    // The position moves by the whole width along the turned baseline, so the next text joins on:
    // at an escapement of 900 and a width of 55, y falls by 55 and x stays.
    if (align & TA_UPDATECP)
        s.position = POINT{s.position.x + static_cast<LONG>(std::lround(out->width * out->ux)),
                           s.position.y + static_cast<LONG>(std::lround(out->width * out->uy))};

    // A fixed-pitch face placing every glyph one advance on, unturned, has a constant increment.
    const bool unturned = lf.lfEscapement == 0;
    const bool even = std::all_of(m.advances.begin(), m.advances.end(), [&](LONG a) { return a == m.advances[0]; });
    EngineString& string = out->string;
    // Default placement is claimed only when the font's own advances were used; with dx the driver
    // has to take the positions from the glyph list.
    string.obj.flAccel = (dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT) | (unturned ? SO_HORIZONTAL : 0);
    // 0 says that there is no constant increment and the positions count. Reading the first
    // advance relies on the text not being empty, which ExtTextOutW ensures.
    string.obj.ulCharInc = out->realised.fixed_pitch && unturned && even ? static_cast<ULONG>(m.advances[0]) : 0;
    string.obj.rclBkGround = box;
    string_set_glyphs(string);

    EngineFont& font = out->font;
    font.source = GlyphSource{&out->realised, realised_glyph_shape};
    font.xform.matrix = out->realised.notional;
    font.metrics = out->realised.metrics;
    // The number comes from the LOGFONT alone, so a font selected again, or a second font with
    // equal bytes, has the same one.
    font.obj.iUniq = unique_of(lf);
    font.obj.cxMax = static_cast<ULONG>(m.max_width);
    font.obj.flFontType = FO_TYPE_TRUETYPE | out->realised.simulations;
    font.obj.pvProducer = &font;
    return true;
}

// The rectangles of the underline and strike-out of unturned text, as the driver's list ends
// them: with an empty rectangle.
std::vector<RECTL> text_bars(const TextPlacement& p)
{
    std::vector<RECTL> bars;
    const LOGFONTW& lf = p.font.logfont;
    // No bars means an empty list, without even the closing rectangle, and draw_text then passes
    // null to the driver. Turned text has none, as an upright rectangle cannot follow its
    // baseline.
    if (lf.lfEscapement != 0 || (!lf.lfUnderline && !lf.lfStrikeOut))
        return bars;
    // The first glyph's origin lies on the baseline, and the offsets of both bars are added to its
    // y. The bars run the full width of the text.
    const POINTL origin = p.at(p.start, p.baseline);
    for (const auto& [wanted, bar] : {std::pair{lf.lfUnderline != 0, p.realised.underline},
                                      std::pair{lf.lfStrikeOut != 0, p.realised.strike_out}})
        if (wanted)
            bars.push_back(RECTL{origin.x, origin.y + bar.offset, origin.x + p.width, origin.y + bar.offset + bar.size});
    bars.push_back(RECTL{0, 0, 0, 0});
    return bars;
}

// Hands a finished placement to the driver as one call. Text that is wholly clipped away counts as
// drawn, and that is settled before the hook is looked at, so such text succeeds even with a
// driver that does not draw text.
BOOL draw_text(Dc& d, const DrawTarget& t, UINT options, const RECTL& given, TextPlacement& p)
{
    DcDrawing& s = *d.drawing;
    // The resolution belongs to the target and not to the font, so it is filled in here and not in
    // place_text.
    p.font.obj.sizLogResPpi = SIZEL{t.dpi_x, t.dpi_y};
    // The opaque rectangle: the one given, or the text's own box on an opaque background (a
    // turned text's box would be turned, which no rectangle gives).
    const bool given_opaque = (options & ETO_OPAQUE) != 0;
    // ETO_OPAQUE fills the given rectangle whatever the background mode is, and also behind turned
    // text.
    const bool fills = given_opaque || (s.background_mode == OPAQUE && p.font.logfont.lfEscapement == 0);
    RECTL opaque_rect = given_opaque ? given : p.box;
    std::vector<RECTL> bars = text_bars(p);
    // The clip's bounds take in everything the driver draws.
    std::vector<RECTL> marks = bars;
    if (fills)
        marks.push_back(opaque_rect);
    // Rectangles without width are passed over. This matters for the closing one of the bars:
    // taking in 0,0,0,0 would stretch the bounds to the surface's corner.
    RECTL bounds = p.box;
    for (const RECTL& r : marks)
        if (r.right > r.left)
            bounds = RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                           std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
    EngineClip clip;
    if (!dc_clip_object(d, bounds, &clip))
        return TRUE;  // wholly clipped away
    EngineBrush fore, opaque;
    fore.obj.iSolidColor = device_colour(*t.colours, s.text_colour);
    opaque.obj.iSolidColor = device_colour(*t.colours, s.background);
    POINTL origin{0, 0};
    if (!(t.hooks & HOOK_TEXTOUT) || !t.text_out)
        return not_hooked();
    // Cleared so that an error found after the call comes from the driver and not from something
    // earlier.
    SetLastError(ERROR_SUCCESS);
    // The opaque rectangle and its brush go together: both are given or both are null. The mix
    // holds the foreground mode in its low byte and the background mode in the next one; both are
    // R2_COPYPEN, which makes 0x0D0D.
    return driver_answer(t.text_out(t.surface, &p.string.obj, &p.font.obj, &clip.obj, bars.empty() ? nullptr : bars.data(),
                                    fills ? &opaque_rect : nullptr, &fore.obj, fills ? &opaque.obj : nullptr, &origin,
                                    static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8))));
}

// ExtTextOutW's opaque rectangle without text: a fill in the background colour.
BOOL paint_background(Dc& d, const RECTL& rect)
{
    HBRUSH brush = CreateSolidBrush(d.drawing->background);
    if (!brush)
        return FALSE;
    // PATCOPY is 0x00F00021, and the byte wanted is its third one, 0xF0.
    const BOOL painted = paint_rect(d, rect, brush, static_cast<BYTE>(PATCOPY >> 16));
    // Deleting the brush could change the last error, so the one left by the painting is kept and
    // put back for the caller.
    const DWORD error = GetLastError();
    DeleteObject(brush);
    SetLastError(error);
    return painted;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto made = std::make_unique<Font>();
    // The description is copied as it stands and nothing is looked up yet. A face that cannot be
    // realised shows up later, when text is measured or drawn.
    made->logfont = *font;
    return static_cast<HFONT>(add(std::move(made)));
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    Dc* d = find_dc(dc);
    // A null text is accepted when the count is 0. The size is written only on success.
    if (!d || !size || (count > 0 && !text) || count < 0) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LOGFONTW font;
    TextMeasure m;
    // Empty text gives a width of 0 but the font's full height.
    if (!measure_in(*d, count > 0 ? std::u16string_view(text, static_cast<std::size_t>(count)) : u"", &font, &m))
        return FALSE;
    *size = SIZE{sum(m.advances), m.ascent + m.descent};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    Dc* d = find_dc(dc);
    if (!d || !metrics) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LOGFONTW font;
    TextMeasure m;
    // The metrics come from measuring an empty text, so they follow the same path as the extents,
    // and the two heights agree.
    if (!measure_in(*d, u"", &font, &m))
        return FALSE;
    TEXTMETRICW& t = *metrics;
    t = TEXTMETRICW{};
    t.tmHeight = m.ascent + m.descent;
    t.tmAscent = m.ascent;
    t.tmDescent = m.descent;
    // The internal leading is what the cell has beyond the character height. A negative lfHeight
    // gives that height: a cell of 47 with -40 leaves 7. A positive one already means the cell,
    // and 0 is reported.
    t.tmInternalLeading = font.lfHeight < 0 ? std::max<LONG>(0, t.tmHeight + font.lfHeight) : 0;
    t.tmAveCharWidth = m.average_width;
    t.tmMaxCharWidth = m.max_width;
    t.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    DrawTarget target;
    // 96 dots an inch stands in for a DC that is not a printer's and for a printer whose target
    // cannot be had.
    const bool printer = d->printer && printer_draw_target(*d, &target);
    t.tmDigitizedAspectX = printer ? target.dpi_x : 96;
    t.tmDigitizedAspectY = printer ? target.dpi_y : 96;
    t.tmFirstChar = 0x20;
    t.tmLastChar = 0xFFFC;
    t.tmDefaultChar = 0x1F;
    t.tmBreakChar = 0x20;
    t.tmItalic = font.lfItalic;
    t.tmUnderlined = font.lfUnderline;
    t.tmStruckOut = font.lfStrikeOut;
    // The high four bits are the family as the LOGFONT asked for it; the low four are the TMPF
    // flags.
    t.tmPitchAndFamily = static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (font.lfPitchAndFamily & 0xF0));
    t.tmCharSet = font.lfCharSet;
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // Refused before the cast below, which would turn -1 into 4294967295.
    if (count < 0) {
        SetLastError(find_dc(dc) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// Checks the arguments, sends memory DCs their own way, and for a printer DC places the text,
// clips it if asked and hands it to the driver. Arguments are checked before the DC's kind, so
// both kinds refuse them with the same errors.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    Dc* d = find_dc(dc);
    if (!d || (count > 0 && !text) || count > static_cast<UINT>(INT_MAX) || (options & ~kTextOptions) ||
        ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !rect)) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested after the general check, so a call that is wrong in other ways as well gets the
    // parameter error first.
    if (options & ETO_PDY) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (d->memory)
        return memory_text_out(*d, x, y, std::u16string_view(text ? text : u"", static_cast<std::size_t>(count)));
    DrawTarget t;
    if (!printer_draw_target(*d, &t))
        return FALSE;
    DcDrawing& s = *d->drawing;
    RECTL given{};
    // Both corners are mapped to device points and then put in order, so a rectangle given with
    // its sides swapped still works.
    if (rect) {
        const POINT a = device_point(s, POINT{rect->left, rect->top});
        const POINT b = device_point(s, POINT{rect->right, rect->bottom});
        given = rect_ordered(RECTL{a.x, a.y, b.x, b.y});
    }
    // Without text only the opaque rectangle can be left to do. Returning here also keeps empty
    // text away from place_text, which reads the first advance.
    if (count == 0)
        return (options & ETO_OPAQUE) ? paint_background(*d, given) : TRUE;
    TextPlacement placed;
    // Placed before the clip is touched, so a failure here can return at once with nothing to put
    // back.
    if (!place_text(*d, x, y, std::u16string_view(text, count), (options & ETO_GLYPH_INDEX) != 0, dx, &placed))
        return FALSE;
    // ETO_CLIPPED cuts the text to the rectangle, for this call only.
    std::unique_ptr<RegionShape> clip_before;
    const bool clipped = (options & ETO_CLIPPED) != 0;
    if (clipped) {
        // The clip is copied because the intersection below changes the DC's own. Null stands for
        // a DC without a clip and is put back as such. There must be no return between the
        // intersection and the restore.
        clip_before = s.clip ? std::make_unique<RegionShape>(*s.clip) : nullptr;
        IntersectClipRect(dc, given.left, given.top, given.right, given.bottom);
    }
    const BOOL drawn = draw_text(*d, t, options, given, placed);
    if (clipped)
        s.clip = std::move(clip_before);
    return drawn;
}

// Draws the text piece by piece between tabs, each through TextOutW, and moves to a tab stop after
// each tab. Returns the width in the low word and the height in the high word, or 0 on failure.
LONG TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int stop_count, const INT* stops, int origin)
{
    Dc* d = find_dc(dc);
    if (!d || count < 0 || (count > 0 && !text) || stop_count < 0 || (stop_count > 0 && !stops)) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    LOGFONTW font;
    TextMeasure m;
    if (!measure_in(*d, u"", &font, &m))
        return 0;
    const LONG height = m.ascent + m.descent;
    // A positive value means stops at regular distances: eight average widths when none is given,
    // or the single stop given. 0 means that the list is used. The lower limit of 1 keeps the
    // division below from dividing by zero.
    const LONG every = stop_count == 0 ? 8 * std::max<LONG>(1, m.average_width)
                                       : stop_count == 1 ? std::max(1, stops[0]) : 0;
    const std::u16string_view whole(text ? text : u"", static_cast<std::size_t>(count));
    LONG at = x;
    std::size_t start = 0;
    int next_stop = 0;
    while (true) {
        const std::size_t tab = whole.find(u'\t', start);
        // At the last piece there is no tab, and npos as the length takes the rest of the text.
        const std::u16string_view piece = whole.substr(start, tab == std::u16string_view::npos ? tab : tab - start);
        // An empty piece, as between two tabs in a row, draws nothing, but its tab still moves on.
        if (!piece.empty()) {
            SIZE size{};
            if (!GetTextExtentPoint32W(dc, piece.data(), static_cast<int>(piece.size()), &size) ||
                !TextOutW(dc, at, y, piece.data(), static_cast<int>(piece.size())))
                return 0;
            at += size.cx;
        }
        if (tab == std::u16string_view::npos)
            break;
        if (every > 0) {
            // The division counts the whole steps already passed, and one more gives the next
            // stop. With origin 10, steps of 200 and the text at 135: 125 / 200 = 0, plus 1, gives
            // 210. Text that ends exactly on 210 goes on to 410.
            at = origin + ((at - origin) / every + 1) * every;
        } else {
            // Stops are taken in the order given and the index never goes back, so they should
            // rise. Stops at or before the text's end are passed over; once none is left, a tab
            // adds no space.
            while (next_stop < stop_count && origin + stops[next_stop] <= at)
                ++next_stop;
            if (next_stop < stop_count)
                at = origin + stops[next_stop++];
        }
        start = tab + 1;
    }
    // The width runs from x to the end of the last piece, tab gaps included. Each half of the
    // result holds 16 bits.
    return MAKELONG(static_cast<WORD>(at - x), static_cast<WORD>(height));
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    Dc* d = find_dc(dc);
    // A count of -1 means text that ends at a zero character, and lower ones are refused. Null
    // text is accepted only with a count of 0.
    if (!d || !rect || (!text && count != 0) || count < -1) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string whole = text ? text_of(text, count) : std::u16string();
    std::vector<std::u16string> lines = lines_of(whole, (format & DT_SINGLELINE) != 0);
    LOGFONTW font;
    std::vector<LONG> widths;
    LONG line_height = 0;
    // The lines are changed in place, marks removed and ends cut, so the drawing loop below draws
    // exactly what was measured here.
    for (std::u16string& line : lines) {
        if (!(format & DT_NOPREFIX))
            line = without_prefixes(line);
        TextMeasure m;
        if (!measure_in(*d, line, &font, &m))
            return 0;
        LONG width = sum(m.advances);
        // Characters go from the end until what is left and its dots fit.
        while ((format & DT_END_ELLIPSIS) && width > rect->right - rect->left && !line.empty()) {
            // Once the line ends in dots, the character before them goes as well: "ABBBB" becomes
            // "ABBB...", then "ABB...", down to "A...". The test for more than three characters
            // keeps size() - 4 from going below zero.
            const std::size_t keep = line.size() > 3 && line.compare(line.size() - 3, 3, u"...") == 0 ? line.size() - 4
                                                                                                       : line.size() - 1;
            line = line.substr(0, keep) + u"...";
            if (!measure_in(*d, line, &font, &m))
                return 0;
            width = sum(m.advances);
            // With keep at 0 only the dots are left, and they stay even if too wide. Without this
            // stop, "..." would be cut to two dots, given three more, and the loop would not end.
            if (keep == 0)
                break;
        }
        widths.push_back(width);
        line_height = m.ascent + m.descent;
    }
    const LONG height = line_height * static_cast<LONG>(lines.size());
    // Only the right and bottom edges change, and the function returns before the DC's clip or
    // alignment is touched.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + *std::max_element(widths.begin(), widths.end());
        rect->bottom = rect->top + height;
        return height;
    }
    DcDrawing& s = *d->drawing;
    LONG y = rect->top;
    // Vertical placement applies to a single line only; several lines start at the top whatever
    // the flags say.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - height;
    }
    // Each line from its top-left corner, inside the rectangle unless DT_NOCLIP.
    const UINT align = s.text_align;
    // Kept even with DT_NOCLIP, as the restore at the end runs in both cases.
    std::unique_ptr<RegionShape> clip = s.clip ? std::make_unique<RegionShape>(*s.clip) : nullptr;
    if (!(format & DT_NOCLIP)) {
        const POINT a = device_point(s, POINT{rect->left, rect->top});
        const POINT b = device_point(s, POINT{rect->right, rect->bottom});
        IntersectClipRect(dc, a.x, a.y, b.x, b.y);
    }
    // The corners are computed here, so the DC's own alignment must not shift them again. The
    // value also has no TA_UPDATECP, so the current position is neither used nor moved.
    s.text_align = TA_LEFT | TA_TOP;
    bool drawn = true;
    // A failed line ends the loop but not the function: the alignment and the clip still have to
    // be put back below.
    for (std::size_t i = 0; i < lines.size() && drawn; ++i) {
        LONG x = rect->left;
        // A line wider than the rectangle gets a negative offset: (20 - 55) / 2 = -17, so it
        // reaches out on both sides.
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - widths[i];
        // The row comes from the line's index, so an empty line takes up its height though a
        // printer DC sends nothing to the driver for it.
        drawn = TextOutW(dc, x, y + line_height * static_cast<LONG>(i), lines[i].c_str(),
                         static_cast<int>(lines[i].size())) != FALSE;
    }
    s.text_align = align;
    s.clip = std::move(clip);
    return drawn ? height : 0;
}

}  // extern "C"
