// Fonts realised for a text on a printer DC: the face at the font's pixel size, turned by its
// escapement; the styles GDI simulates because the face lacks them; the face's metrics as the
// driver interface gives them (IFIMETRICS and the notional-to-device transform); the glyph
// indexes of a text and each glyph's outline or picture, all from cairo's FreeType faces.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/win32/devmode.h"

struct _cairo_scaled_font;
using cairo_scaled_font_t = _cairo_scaled_font;

namespace gdi {

// What fontconfig found for a LOGFONT: a face of the weight and slant asked for, or not.
struct MatchedFace {
    bool bold = false;
    bool italic = false;
    bool fixed_pitch = false;
};

// The face of a LOGFONT at its pixel size (font_faces.cpp), as measure_text measures it.
struct FaceAtSize {
    cairo_scaled_font_t* font = nullptr;  // the caller's reference
    MatchedFace matched;
    double em = 0.0;      // pixels to the em, up the glyphs
    double x_size = 0.0;  // and along the baseline
};
// Turned counter-clockwise by `radians`; false when no face can be found for the font.
bool face_at_size(const LOGFONTW& font, double radians, FaceAtSize* out);

// A bar a font draws under or through its text: its top `offset` pixels below the baseline
// (negative: above), `size` pixels thick.
struct TextBar {
    LONG offset = 0;
    LONG size = 0;
};

struct RealisedFont {
    RealisedFont() = default;
    RealisedFont(const RealisedFont&) = delete;
    RealisedFont& operator=(const RealisedFont&) = delete;
    ~RealisedFont();
    cairo_scaled_font_t* font = nullptr;  // turned by the escapement
    ULONG glyph_count = 0;                // glyph indexes of the face run below this
    FLONG simulations = 0;                // FO_SIM_BOLD, FO_SIM_ITALIC
    bool fixed_pitch = false;
    XFORML notional{};                    // design units (y up) to device pixels (y down)
    std::vector<ULONGLONG> metrics;       // IFIMETRICS, the names behind it
    TextBar underline;
    TextBar strike_out;
};

// Realises a LOGFONT (sizes in device pixels); false when no face can be found for it.
bool realise_font(const LOGFONTW& font, RealisedFont* out);

// The glyph index of each UTF-16 unit of a text; the second unit of a surrogate pair gets the
// blank glyph of a space, so that glyph i stays the glyph of the text's unit i.
std::vector<HGLYPH> text_glyphs(const RealisedFont& font, std::u16string_view text);

// The GlyphSource shape of a realised font (`font` is the RealisedFont): the glyph's advance
// and ink, and its outline (FO_PATHOBJ) or picture (FO_GLYPHBITS); false for a glyph index the
// face does not have.
bool realised_glyph_shape(const void* font, HGLYPH glyph, ULONG mode, GlyphShape* out);

}  // namespace gdi
