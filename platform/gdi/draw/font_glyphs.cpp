// Fonts realised for text on a printer DC: the face's metrics read from its FreeType face into
// IFIMETRICS, the transform from its design units to device pixels, and each glyph's outline
// (cairo's path of the glyph, in 28.4 units from its origin) or 1-bit picture.
#include "platform/gdi/draw/font_glyphs.h"

#include <cairo/cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/gdi/draw/text.h"
#include "platform/win32/wide_string.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr LONG kSemiBold = 600;  // the weight from which a font asks for a bold face
constexpr BYTE kAnsiCharset = 0;
constexpr BYTE kDefaultCharset = 1;
constexpr BYTE kFixedPitch = 1;
constexpr BYTE kVariablePitch = 2;

// Clamps instead of wrapping, since some sources are wider than a FWORD: an unsigned usWinAscent
// of 40000 becomes 32767, where a plain cast would turn it negative.
FWORD fword(long value) { return static_cast<FWORD>(std::clamp<long>(value, -32768, 32767)); }

// The names of a face: family, style, the face's full name and a unique name.
struct FaceNames {
    std::u16string family, style, face, unique;
};

// FreeType may give null for either name, so both fall back to an empty string. A plain style adds
// nothing to the full name: family "Foo" with style "Book" gives the face "Foo", while style
// "Bold" gives the face "Foo Bold" and the unique name "Foo:Bold".
FaceNames names_of(FT_Face face)
{
    FaceNames n;
    n.family = win32::utf8_to_wide(face->family_name ? face->family_name : "");
    n.style = win32::utf8_to_wide(face->style_name ? face->style_name : "");
    const bool plain = n.style.empty() || n.style == u"Regular" || n.style == u"Book" || n.style == u"Normal";
    n.face = plain ? n.family : n.family + u" " + n.style;
    n.unique = n.family + u":" + n.style;
    return n;
}

// IFIMETRICS of a face in its design units, with its names behind it (each slot rounded up to
// a whole number of 8 bytes).
std::vector<ULONGLONG> face_metrics(FT_Face face, const LOGFONTW& font, const RealisedFont& realised)
{
    const FaceNames names = names_of(face);
    const std::u16string* texts[] = {&names.family, &names.style, &names.face, &names.unique};
    std::size_t size = sizeof(IFIMETRICS);
    // Byte offsets from the start of the IFIMETRICS, as the dpwsz fields want them, not pointers.
    PTRDIFF offsets[4];
    for (int i = 0; i < 4; ++i) {
        offsets[i] = static_cast<PTRDIFF>(size);
        // The + 1 leaves room for the terminator. A name of 5 units needs 12 bytes and takes a
        // slot of 16, so the next name starts on an 8-byte boundary again.
        size += ((texts[i]->size() + 1) * sizeof(WCHAR) + 7) / 8 * 8;
    }
    // The zero fill matters: the names are copied without terminators, and a field not set below
    // stays 0. Elements of 8 bytes give the structure its alignment.
    std::vector<ULONGLONG> out((size + 7) / 8, 0);
    auto* ifi = reinterpret_cast<IFIMETRICS*>(out.data());
    for (int i = 0; i < 4; ++i)
        std::memcpy(reinterpret_cast<BYTE*>(ifi) + offsets[i], texts[i]->data(), texts[i]->size() * sizeof(WCHAR));
    // The size covers the names as well as the structure, so that a copy of cjThis bytes keeps the
    // offsets valid.
    ifi->cjThis = static_cast<ULONG>(size);
    ifi->dpwszFamilyName = offsets[0];
    ifi->dpwszStyleName = offsets[1];
    ifi->dpwszFaceName = offsets[2];
    ifi->dpwszUniqueName = offsets[3];

    // FreeType gives null for a table the face lacks, as with fonts that are not sfnt, so each use
    // below has a fallback. The tables belong to the face and are not freed here.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The post table holds degrees in 16.16 fixed point and the field takes tenths of a degree:
    // -12 degrees is stored as -786432 and comes out as -120.
    ifi->lItalicAngle = post ? static_cast<LONG>(std::lround(post->italicAngle / 65536.0 * 10.0)) : 0;
    ifi->jWinCharSet = font.lfCharSet == kDefaultCharset ? kAnsiCharset : font.lfCharSet;
    // The family in the high four bits is what the LOGFONT asked for, but the pitch is that of the
    // face found: a request of 0x31 met by a proportional face gives 0x32.
    ifi->jWinPitchAndFamily =
        static_cast<BYTE>((font.lfPitchAndFamily & 0xF0) | (realised.fixed_pitch ? kFixedPitch : kVariablePitch));
    ifi->usWinWeight = os2 ? os2->usWeightClass : static_cast<USHORT>(bold ? 700 : 400);
    ifi->flInfo = FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED |
                  (FT_IS_SFNT(face) ? FM_INFO_TECH_TRUETYPE : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE) |
                  (realised.fixed_pitch ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
    // Bold and italic describe the face itself, not the request; what was asked for and is lacking
    // goes into the simulations instead. Underline and strike-out do come from the request.
    ifi->fsSelection = static_cast<FSHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                                           (!bold && !italic ? FM_SEL_REGULAR : 0) |
                                           (font.lfUnderline ? FM_SEL_UNDERSCORE : 0) |
                                           (font.lfStrikeOut ? FM_SEL_STRIKEOUT : 0));
    ifi->fsType = static_cast<FSHORT>(os2 && (os2->fsType & 0x0002) ? FM_NO_EMBEDDING : 0);
    ifi->fwdUnitsPerEm = fword(face->units_per_EM);
    ifi->fwdLowestPPEm = head ? fword(head->Lowest_Rec_PPEM) : 1;
    ifi->fwdWinAscender = os2 ? fword(os2->usWinAscent) : fword(face->ascender);
    // usWinDescent counts downwards as a positive number, while FreeType's descender is negative
    // below the baseline, hence the sign change in the fallback. The Mac and typographic
    // descenders below keep the negative sign.
    ifi->fwdWinDescender = os2 ? fword(os2->usWinDescent) : fword(-face->descender);
    ifi->fwdMacAscender = fword(face->ascender);
    ifi->fwdMacDescender = fword(face->descender);
    ifi->fwdMacLineGap = hhea ? fword(hhea->Line_Gap) : 0;
    ifi->fwdTypoAscender = os2 ? fword(os2->sTypoAscender) : fword(face->ascender);
    ifi->fwdTypoDescender = os2 ? fword(os2->sTypoDescender) : fword(face->descender);
    ifi->fwdTypoLineGap = os2 ? fword(os2->sTypoLineGap) : 0;
    ifi->fwdAveCharWidth = os2 ? fword(os2->xAvgCharWidth) : fword(face->max_advance_width / 2);
    ifi->fwdMaxCharInc = fword(face->max_advance_width);
    // The cap height and x-height exist in the OS/2 table only from version 2 on.
    ifi->fwdCapHeight = os2 && os2->version >= 2 ? fword(os2->sCapHeight) : 0;
    ifi->fwdXHeight = os2 && os2->version >= 2 ? fword(os2->sxHeight) : 0;
    if (os2) {
        ifi->fwdSubscriptXSize = fword(os2->ySubscriptXSize);
        ifi->fwdSubscriptYSize = fword(os2->ySubscriptYSize);
        ifi->fwdSubscriptXOffset = fword(os2->ySubscriptXOffset);
        ifi->fwdSubscriptYOffset = fword(os2->ySubscriptYOffset);
        ifi->fwdSuperscriptXSize = fword(os2->ySuperscriptXSize);
        ifi->fwdSuperscriptYSize = fword(os2->ySuperscriptYSize);
        ifi->fwdSuperscriptXOffset = fword(os2->ySuperscriptXOffset);
        ifi->fwdSuperscriptYOffset = fword(os2->ySuperscriptYOffset);
        ifi->fwdStrikeoutSize = fword(os2->yStrikeoutSize);
        ifi->fwdStrikeoutPosition = fword(os2->yStrikeoutPosition);
        std::memcpy(&ifi->panose, os2->panose, sizeof ifi->panose);
        std::memcpy(ifi->achVendId, os2->achVendID, sizeof ifi->achVendId);
        ifi->wcFirstChar = os2->usFirstCharIndex;
        ifi->wcLastChar = os2->usLastCharIndex;
    } else {
        ifi->wcFirstChar = 0x20;
        ifi->wcLastChar = 0xFFFC;
    }
    ifi->fwdUnderscoreSize = fword(face->underline_thickness);
    ifi->fwdUnderscorePosition = fword(face->underline_position);
    ifi->chFirstChar = 0x20;
    ifi->chLastChar = 0xFF;
    ifi->chDefaultChar = 0x1F;
    ifi->chBreakChar = 0x20;
    ifi->wcDefaultChar = 0x1F;
    ifi->wcBreakChar = 0x20;
    ifi->ptlBaseline = POINTL{1, 0};
    ifi->ptlAspect = POINTL{1, 1};
    // A rise of 0 would be no usable slope, so it falls back to an upright caret, as does a face
    // without the hhea table.
    ifi->ptlCaret = hhea && hhea->caret_Slope_Rise != 0 ? POINTL{hhea->caret_Slope_Run, hhea->caret_Slope_Rise}
                                                        : POINTL{0, 1};
    // Design units have y running up, so the top of the box is yMax and its bottom yMin.
    ifi->rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                            static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    return out;
}

// The bars of the face at the font's size: the underline from the face's underline, its middle
// at the face's position; the strike-out from its top at the face's position above the baseline.
void set_bars(FT_Face face, double pixels_per_unit, RealisedFont& out)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // At least one pixel, so that the bar does not vanish at small sizes.
    const LONG underline = std::max<LONG>(1, static_cast<LONG>(std::lround(face->underline_thickness * pixels_per_unit)));
    // The face's position is measured upwards and the bar's offset downwards, hence the minus.
    // With a position of -100, a thickness of 50 and 0.04 pixels per unit, the bar is 2 thick and
    // starts at 4 - 1 = 3 below the baseline.
    out.underline = TextBar{static_cast<LONG>(std::lround(-face->underline_position * pixels_per_unit - underline / 2.0)), underline};
    // Without usable values in the OS/2 table the bar is as thick as the underline, with its top a
    // third of the ascender above the baseline.
    const double strike_size = os2 && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : face->underline_thickness;
    const double strike_top = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : face->ascender / 3.0;
    out.strike_out = TextBar{-static_cast<LONG>(std::lround(strike_top * pixels_per_unit)),
                             std::max<LONG>(1, static_cast<LONG>(std::lround(strike_size * pixels_per_unit)))};
}

// A cairo path as figures of line and Bézier runs, in 28.4 units.
std::vector<Figure> figures_of(const cairo_path_t* path)
{
    // 16 units make a pixel: 2.5 becomes 40.
    auto fix = [](const cairo_path_data_t& p) {
        return POINTFIX{static_cast<FIX>(std::lround(p.point.x * 16.0)), static_cast<FIX>(std::lround(p.point.y * 16.0))};
    };
    // Points of the same kind as the last run join it, and a change of kind starts a new run, so
    // two runs in a row never share a kind. Drawing before any move opens a default figure, so
    // that figures.back() is valid.
    auto add = [](std::vector<Figure>& figures, bool bezier, std::initializer_list<POINTFIX> points) {
        if (figures.empty())
            figures.push_back(Figure{});
        std::vector<PathRun>& runs = figures.back().runs;
        if (runs.empty() || runs.back().bezier != bezier)
            runs.push_back(PathRun{bezier, {}});
        runs.back().points.insert(runs.back().points.end(), points);
    };
    std::vector<Figure> figures;
    // header.length counts the header and the points behind it, so it is the step to the next
    // element; d[1] to d[3] are those points.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
        // A move with nothing drawn after it leaves a figure without runs.
        case CAIRO_PATH_MOVE_TO: figures.push_back(Figure{fix(d[1]), {}, false}); break;
        case CAIRO_PATH_LINE_TO: add(figures, false, {fix(d[1])}); break;
        case CAIRO_PATH_CURVE_TO: add(figures, true, {fix(d[1]), fix(d[2]), fix(d[3])}); break;
        case CAIRO_PATH_CLOSE_PATH:
            if (!figures.empty())
                figures.back().closed = true;
            break;
        }
    }
    // A figure closed back onto its start needs no last line there.
    for (Figure& f : figures) {
        // Only a line's end can be dropped; the end point of a Bézier run is part of its last
        // curve and has to stay.
        if (!f.closed || f.runs.empty() || f.runs.back().bezier || f.runs.back().points.empty())
            continue;
        std::vector<POINTFIX>& last = f.runs.back().points;
        // Compared after rounding to 28.4, so ends that differ by less than a unit can still
        // match. A closed figure from (0,0) through (16,0) and (16,16) back to (0,0) loses its
        // last point, and closing it draws that edge.
        if (last.back().x == f.start.x && last.back().y == f.start.y) {
            last.pop_back();
            // A run holding just that point goes too, so that no empty run is left behind.
            if (last.empty())
                f.runs.pop_back();
        }
    }
    return figures;
}

// The outline is relative to the glyph's position, in the device space of the scaled font, so any
// turn of the font is already in it.
bool outline_of(cairo_scaled_font_t* font, const cairo_glyph_t& glyph, std::vector<Figure>* out)
{
    // cairo needs a target to make a context, but nothing is painted on it: a path is not cut to
    // the surface, so one pixel is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, font);
    cairo_glyph_path(cr, &glyph, 1);
    cairo_path_t* path = cairo_copy_path(cr);
    // On failure cairo still returns a path object, with the error in its status, so it is
    // destroyed in either case.
    const bool ok = path->status == CAIRO_STATUS_SUCCESS;
    if (ok)
        *out = figures_of(path);
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

// The glyph drawn without antialiasing into 1-bit rows over its ink box, the first pixel of a
// row in the high bit of its first byte.
bool picture_of(cairo_scaled_font_t* font, cairo_glyph_t glyph, const RECTL& ink, std::vector<BYTE>* out)
{
    const int width = ink.right - ink.left, height = ink.bottom - ink.top;
    // A glyph without ink, such as a space, succeeds and leaves the rows untouched.
    if (width <= 0 || height <= 0)
        return true;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_scaled_font(cr, font);
    // Moves the corner of the ink box to pixel (0,0). For an ink box of left -1, top -12, right 8
    // and bottom 3, the picture is 9 by 15 and the origin lies at (1,12).
    glyph.x = -ink.left;
    glyph.y = -ink.top;
    cairo_show_glyphs(cr, &glyph, 1);
    // Pending drawing has to reach the memory before it is read directly.
    cairo_surface_flush(surface);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    // Rows are packed to whole bytes here, while cairo's stride is in whole 32-bit words: a width
    // of 9 takes 2 bytes here and at least 4 there.
    const std::size_t row_bytes = static_cast<std::size_t>(width + 7) / 8;
    out->assign(row_bytes * static_cast<std::size_t>(height), 0);
    // If the surface could not be made, the context is in an error state too, so ok is false and
    // the loop never touches this pointer.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; ok && y < height; ++y) {
        const auto* words = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // cairo packs 1-bit pixels into 32-bit words in the machine's own bit order.
            uint32_t word;
            std::memcpy(&word, words + 4 * (x / 32), 4);
            // On a little-endian machine pixel 33 is bit 1 of the second word, and it sets 0x40 in
            // byte 4 of the output row.
            const int bit = std::endian::native == std::endian::little ? x % 32 : 31 - x % 32;
            if ((word >> bit) & 1u)
                (*out)[row_bytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    // Only after the loop, because the pixels read there belong to the surface.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Releases the reference that face_at_size created and realise_font stored here.
RealisedFont::~RealisedFont()
{
    if (font)
        cairo_scaled_font_destroy(font);
}

// The order of the steps matters: the font, simulations and pitch are set first, because
// face_metrics reads the pitch from out, and everything that needs the FreeType face happens
// between its lock and unlock.
bool realise_font(const LOGFONTW& font, RealisedFont* out)
{
    // lfEscapement is in tenths of a degree, counter-clockwise: 900 is a quarter turn.
    const double radians = static_cast<double>(font.lfEscapement) / 10.0 * kPi / 180.0;
    FaceAtSize sized;
    if (!face_at_size(font, radians, &sized))
        return false;
    // Stored before anything else can fail, so the destructor releases it even when the function
    // returns false further on.
    out->font = sized.font;
    const LONG weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    // Marks what was asked for but the matched face does not have, for it to be made up when
    // drawing. A weight of 700 met by a regular face sets FO_SIM_BOLD; a weight of 500 never does.
    out->simulations = (weight >= kSemiBold && !sized.matched.bold ? FO_SIM_BOLD : 0) |
                       (font.lfItalic && !sized.matched.italic ? FO_SIM_ITALIC : 0);
    out->fixed_pitch = sized.matched.fixed_pitch;
    // The face may be used only until it is unlocked below; face_metrics copies what it needs out
    // of it.
    FT_Face face = cairo_ft_scaled_font_lock_face(out->font);
    if (!face)
        return false;
    // A face that does not scale can report 0 units, which would make the divisions below fail.
    const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048.0;
    out->glyph_count = static_cast<ULONG>(face->num_glyphs);
    // The two scales differ when lfWidth stretches or narrows the font.
    const double sx = sized.x_size / units, sy = sized.em / units;
    const double c = std::cos(radians), s = std::sin(radians);
    // Maps design units, with y up, to device pixels, with y down. Unturned, it is (sx, 0, 0,
    // -sy): at 0.04 pixels per unit the point (500,700) goes to (20,-28). At a quarter turn it is
    // (0, -sx, -sy, 0), so text runs up the page.
    out->notional = XFORML{static_cast<FLOATL>(sx * c), static_cast<FLOATL>(-sx * s), static_cast<FLOATL>(-sy * s),
                           static_cast<FLOATL>(-sy * c), 0.0f, 0.0f};
    out->metrics = face_metrics(face, font, *out);
    // The bars' offset and thickness are measured across the line, so they take the vertical
    // scale.
    set_bars(face, sy, *out);
    cairo_ft_scaled_font_unlock_face(out->font);
    return true;
}

// Gives one glyph for each UTF-16 unit, not each character, so that the result lines up with the
// advances of measure_text, which gives the second half of a pair an advance of 0.
std::vector<HGLYPH> text_glyphs(const RealisedFont& font, std::u16string_view text)
{
    auto index_of = [&](std::u16string_view unit) -> HGLYPH {
        const std::string utf8 = win32::wide_to_utf8(unit);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        // Stays 0, the index fonts keep for a missing glyph, when the conversion fails or yields
        // nothing.
        HGLYPH index = 0;
        if (cairo_scaled_font_text_to_glyphs(font.font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs,
                                             &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
            // Only the first glyph counts, since each unit has room for one.
            if (count > 0)
                index = static_cast<HGLYPH>(glyphs[0].index);
            cairo_glyph_free(glyphs);
        }
        return index;
    };
    std::vector<HGLYPH> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both halves must be there; a lone surrogate is looked up by itself. The second half of a
        // pair gets the glyph of a space as a filler, so "A", a pair and "B" give four glyphs.
        const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] < 0xE000;
        out.push_back(index_of(text.substr(i, pair ? 2 : 1)));
        if (pair)
            out.push_back(index_of(u" ")), ++i;
    }
    return out;
}

// The context must point to a RealisedFont. The advance and ink box are filled in for every mode;
// the mode only decides whether an outline, a picture or nothing more is added.
bool realised_glyph_shape(const void* context, HGLYPH glyph, ULONG mode, GlyphShape* out)
{
    const auto& font = *static_cast<const RealisedFont*>(context);
    // A bad index would put the scaled font in an error state for every later glyph.
    if (!font.font || glyph >= font.glyph_count)
        return false;
    // Placed at the origin, so that all that follows is relative to the glyph's own origin.
    const cairo_glyph_t g{glyph, 0.0, 0.0};
    cairo_text_extents_t e{};
    cairo_scaled_font_glyph_extents(font.font, &g, 1, &e);
    if (cairo_scaled_font_status(font.font) != CAIRO_STATUS_SUCCESS)
        return false;
    // In 28.4 units, so 7.5 pixels become 120. In a turned font the advance has a y part as well.
    out->advance = POINTFIX{static_cast<FIX>(std::lround(e.x_advance * 16.0)),
                            static_cast<FIX>(std::lround(e.y_advance * 16.0))};
    // Stays empty for a glyph without ink, which picture_of relies on to skip it.
    out->ink = RECTL{};
    // Rounded outwards so that partly covered pixels are inside: a left bearing of 0.6 and a width
    // of 5.8 span pixels 0 to 7, the right edge not included.
    if (e.width > 0 && e.height > 0)
        out->ink = RECTL{static_cast<LONG>(std::floor(e.x_bearing)), static_cast<LONG>(std::floor(e.y_bearing)),
                         static_cast<LONG>(std::ceil(e.x_bearing + e.width)),
                         static_cast<LONG>(std::ceil(e.y_bearing + e.height))};
    if (mode == FO_PATHOBJ)
        return outline_of(font.font, g, &out->figures);
    if (mode == FO_GLYPHBITS)
        return picture_of(font.font, g, out->ink, &out->rows);
    return true;
}

}  // namespace gdi
