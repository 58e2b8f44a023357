// Lines of text of the road document: through GDI with the application's font, colours and
// background, and into the reference with the same face opened by fontconfig and cairo itself:
// the glyphs' outlines filled at whole-pixel advances, as a printer driver places them, with
// the face's own underline and strike-out bars.
#include <cairo/cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win32/wide_string.h"
#include "render/testing/road_parts.h"

namespace render_testing {

namespace {

// False for a context of no surface, which is in error from the start: the line is then printed
// through GDI alone and no font is looked up.
bool drawing(cairo_t* cr)
{
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// The face fontconfig gives for the line's family, weight and slant, at its em size, unhinted
// and without antialiasing; null when there is none.
cairo_scaled_font_t* reference_font(const TextLine& line)
{
    // The caller owns the font returned and must destroy it.
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    const std::string family = win32::wide_to_utf8(line.face);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(line.weight)));
    FcPatternAddInteger(pattern, FC_SLANT, line.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig requires both substitutions before a match. The match is the nearest font
    // installed, so an unknown family yields another face rather than null.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, line.em, line.em);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // Unrounded metrics leave the advances fractional; place_glyphs does the rounding itself.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    // Cairo reports failure through an object in error, never a null pointer; it is turned into
    // null here for the caller's check.
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(font);
        return nullptr;
    }
    return font;
}

// The glyphs of the line from its start, each character at the whole-pixel sum of the advances
// before it; the line's width.
double place_glyphs(cairo_scaled_font_t* font, const TextLine& line, std::vector<cairo_glyph_t>* glyphs)
{
    // Characters are converted one at a time, so no kerning applies between them. One that cannot
    // be converted is skipped and takes no room.
    double x = line.x;
    for (char16_t c : line.text) {
        const std::string utf8 = win32::wide_to_utf8(std::u16string(1, c));
        cairo_glyph_t* found = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &found, &count,
                                             nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            continue;
        if (count > 0) {
            cairo_text_extents_t e{};
            cairo_scaled_font_glyph_extents(font, found, 1, &e);
            glyphs->push_back(cairo_glyph_t{found[0].index, x, static_cast<double>(line.baseline)});
            // Each advance is rounded before it is added: two advances of 10.4 make 20, where
            // rounding their sum would give 21.
            x += std::lround(e.x_advance);
        }
        cairo_glyph_free(found);
    }
    return x - line.x;
}

// The underline and strike-out bars of the face at the line's size: the underline's middle at
// the face's underline position, the strike-out's top at its strike-out position.
void draw_bars(cairo_t* cr, cairo_scaled_font_t* font, const TextLine& line, double width)
{
    // A face that was locked must be unlocked again, and its tables are read only in between. With
    // no face there are no bars.
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    if (!face)
        return;
    const double per_unit = static_cast<double>(line.em) / face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (line.underline) {
        // The position is negative below the baseline, hence the sign change. With an em of 100,
        // 1000 units per em, position -100 and thickness 50, the bar is 5 high and starts
        // lround(10 - 2.5) = 8 below the baseline. It is at least one pixel high.
        const long size = std::max<long>(1, std::lround(face->underline_thickness * per_unit));
        const long top = line.baseline + std::lround(-face->underline_position * per_unit - size / 2.0);
        cairo_rectangle(cr, line.x, static_cast<double>(top), width, static_cast<double>(size));
    }
    if (line.strike_out) {
        // A face without an OS/2 table, or without usable values in it, falls back to the
        // underline's thickness and a third of the ascender.
        const double size = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : face->underline_thickness;
        const double top = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : face->ascender / 3.0;
        cairo_rectangle(cr, line.x, static_cast<double>(line.baseline - std::lround(top * per_unit)), width,
                        static_cast<double>(std::max<long>(1, std::lround(size * per_unit))));
    }
    cairo_ft_scaled_font_unlock_face(font);
    // Fills with the colour and rule draw_reference has set; with neither style asked for, the
    // path is empty and nothing is drawn.
    cairo_fill(cr);
}

void draw_reference(cairo_t* cr, const TextLine& line, const RECT& cell)
{
    cairo_scaled_font_t* font = reference_font(line);
    if (!font)
        return;
    cairo_save(cr);
    // A box is painted even when `opaque` is not set, as ETO_OPAQUE does through GDI, and it takes
    // precedence over the cell.
    if (line.boxed || line.opaque) {
        const RECT& r = line.boxed ? line.box : cell;
        line.background.use(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
    }
    // The clip also holds for the bars, and lasts until the cairo_restore below.
    if (line.boxed) {
        cairo_rectangle(cr, line.box.left, line.box.top, line.box.right - line.box.left, line.box.bottom - line.box.top);
        cairo_clip(cr);
    }
    std::vector<cairo_glyph_t> glyphs;
    const double width = place_glyphs(font, line, &glyphs);
    line.colour.use(cr);
    cairo_set_scaled_font(cr, font);
    // Filling outlines rather than showing glyphs takes the line's colour and the winding rule, so
    // overlapping contours of a glyph stay solid.
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    draw_bars(cr, font, line, width);
    cairo_restore(cr);
    cairo_scaled_font_destroy(font);
}

}  // namespace

bool draw_text_line(HDC dc, const TextLine& line, cairo_t* cr, Calls& calls, RECT* area)
{
    LOGFONTW lf{};
    // A negative height asks for the em height; a positive one would mean the cell height and give
    // smaller letters than the reference's em.
    lf.lfHeight = -line.em;
    lf.lfWeight = line.weight;
    lf.lfItalic = line.italic;
    lf.lfUnderline = line.underline;
    lf.lfStrikeOut = line.strike_out;
    // Stops one short of the array, so a long name is cut and the zero from the initialiser still
    // ends it.
    for (int i = 0; i < LF_FACESIZE - 1 && line.face[i]; ++i)
        lf.lfFaceName[i] = line.face[i];
    HFONT font = CreateFontIndirectW(&lf);
    if (!calls.check(font != nullptr, "CreateFontIndirectW"))
        return false;
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetTextColor(dc, line.colour.ref());
    SetBkColor(dc, line.background.ref());
    // With a box, ETO_OPAQUE paints the background, so the cell is not painted as well. Alignment,
    // colours and mode stay set on the DC; only the font is put back.
    SetBkMode(dc, line.opaque && !line.boxed ? OPAQUE : TRANSPARENT);
    TEXTMETRICW metrics{};
    SIZE extent{};
    const int count = static_cast<int>(line.text.size());
    // Both questions depend on the font selected above. If the first fails the second is not
    // asked, and nothing is drawn.
    bool ok = calls.check(GetTextMetricsW(dc, &metrics) != 0, "GetTextMetricsW") &&
              calls.check(GetTextExtentPoint32W(dc, line.text.c_str(), count, &extent) != 0, "GetTextExtentPoint32W");
    const RECT cell{line.x, line.baseline - metrics.tmAscent, line.x + extent.cx, line.baseline + metrics.tmDescent};
    if (ok && line.boxed)
        ok = calls.check(ExtTextOutW(dc, line.x, line.baseline, ETO_OPAQUE | ETO_CLIPPED, &line.box, line.text.c_str(),
                                     static_cast<UINT>(count), nullptr) != 0,
                         "ExtTextOutW");
    else if (ok)
        ok = calls.check(TextOutW(dc, line.x, line.baseline, line.text.c_str(), count) != 0, "TextOutW");
    // The font must leave the DC before it is deleted; this also runs when a call above failed.
    SelectObject(dc, old);
    DeleteObject(font);
    // The reference gets the line only if GDI drew it, so a failed line is absent from both.
    if (ok && drawing(cr))
        draw_reference(cr, line, cell);
    // Room for what leans or overhangs beyond the cell.
    const LONG margin = line.em / 4;
    *area = line.boxed ? line.box : RECT{cell.left - margin, cell.top, cell.right + margin, cell.bottom};
    return ok;
}

}  // namespace render_testing
