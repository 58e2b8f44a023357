// The faces behind fonts: fontconfig's best match of a LOGFONT's face name, weight and slant,
// opened through cairo's FreeType support, and the advance widths and extents of text in it at
// the font's pixel size, without hinting, so that a text measures the same wherever it is drawn.
#include <cairo/cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/draw/font_glyphs.h"
#include "platform/gdi/draw/text.h"
#include "platform/win32/wide_string.h"

namespace gdi {
namespace {

constexpr std::size_t kMaxFaces = 64;
constexpr double kDefaultCellHeight = 16.0;  // a font of height 0

using FaceKey = std::tuple<std::string, LONG, bool>;  // family, weight, italic

struct FaceTable {
    std::mutex lock;
    std::map<FaceKey, cairo_font_face_t*> faces;
    std::map<FaceKey, MatchedFace> matched;  // what fontconfig found for each key
};

FaceTable& face_table()
{
    static auto* table = new FaceTable;  // never destroyed: fonts may be measured at exit
    return *table;
}

// cairo and fontconfig keep their font caches to the end; they are let go with this library,
// the faces first, so that a sanitizer build reports only what is ours. The libraries above it
// (the pictures of windows) leave it to this one: a reset while faces live breaks them.
std::atomic<bool> g_measured{false};
struct FontCaches {
    ~FontCaches()
    {
        if (!g_measured)
            return;
        FaceTable& table = face_table();
        std::lock_guard<std::mutex> guard(table.lock);
        for (auto& entry : table.faces) cairo_font_face_destroy(entry.second);
        table.faces.clear();
        cairo_debug_reset_static_data();
        FcFini();
    }
} g_font_caches;

std::string face_name(const LOGFONTW& font)
{
    std::size_t n = 0;
    while (n < LF_FACESIZE && font.lfFaceName[n] != 0) ++n;
    std::string name = win32::wide_to_utf8(std::u16string_view(font.lfFaceName, n));
    return name.empty() ? std::string("DejaVu Sans") : name;
}

// Under the table lock: the face of a key, matched once.
cairo_font_face_t* face_for(FaceTable& table, const FaceKey& key)
{
    auto found = table.faces.find(key);
    if (found != table.faces.end())
        return found->second;
    if (!FcInit())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::get<0>(key).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(std::get<1>(key))));
    FcPatternAddInteger(pattern, FC_SLANT, std::get<2>(key) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    // fontconfig's configuration may ask for a bold or slanted face it lacks to be made up
    // (emboldened, sheared); the face is taken plain, and what it lacks is said.
    MatchedFace matched;
    int weight = 0, slant = 0, spacing = 0;
    FcBool embolden = FcFalse;
    FcMatrix* shear = nullptr;
    const bool made_bold = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
    const bool made_slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &shear) == FcResultMatch;
    matched.bold = !made_bold && FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                   weight >= FC_WEIGHT_DEMIBOLD;
    matched.italic = !made_slanted && FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch &&
                     slant != FC_SLANT_ROMAN;
    matched.fixed_pitch = FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
    FcPatternDel(match, FC_EMBOLDEN);
    FcPatternDel(match, FC_MATRIX);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    if (table.faces.size() >= kMaxFaces) {
        cairo_font_face_destroy(table.faces.begin()->second);
        table.matched.erase(table.faces.begin()->first);
        table.faces.erase(table.faces.begin());
    }
    table.faces.emplace(key, face);
    table.matched[key] = matched;
    return face;
}

cairo_scaled_font_t* scaled(cairo_font_face_t* face, double x_size, double y_size)
{
    cairo_matrix_t matrix, identity;
    cairo_matrix_init_scale(&matrix, x_size, y_size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &matrix, &identity, options);
    cairo_font_options_destroy(options);
    return font;
}

// The advance of one character (a surrogate pair counts for its first unit).
double advance_of(cairo_scaled_font_t* font, const std::string& utf8)
{
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
        return 0.0;
    cairo_text_extents_t extents{};
    cairo_scaled_font_glyph_extents(font, glyphs, count, &extents);
    cairo_glyph_free(glyphs);
    return extents.x_advance;
}

// Under the table lock: the font of a LOGFONT at its pixel size, unturned; null when no face
// can be found for it.
cairo_scaled_font_t* sized_font(FaceTable& table, const LOGFONTW& font)
{
    g_measured = true;
    const LONG weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    cairo_font_face_t* face = face_for(table, FaceKey{face_name(font), weight, font.lfItalic != 0});
    if (!face)
        return nullptr;
    // The em size in pixels: asked for directly, or the share of the cell the face gives it.
    double em = -static_cast<double>(font.lfHeight);
    if (font.lfHeight >= 0) {
        cairo_scaled_font_t* unit = scaled(face, 1.0, 1.0);
        cairo_font_extents_t e{};
        cairo_scaled_font_extents(unit, &e);
        cairo_scaled_font_destroy(unit);
        const double cell = font.lfHeight == 0 ? kDefaultCellHeight : static_cast<double>(font.lfHeight);
        em = e.ascent + e.descent > 0 ? cell / (e.ascent + e.descent) : cell;
    }
    cairo_scaled_font_t* upright = scaled(face, em, em);
    const double natural_average = advance_of(upright, "x");
    double x_size = em;
    if (font.lfWidth != 0 && natural_average > 0)
        x_size = em * std::abs(static_cast<double>(font.lfWidth)) / natural_average;
    cairo_scaled_font_t* sized = x_size == em ? upright : scaled(face, x_size, em);
    if (sized != upright)
        cairo_scaled_font_destroy(upright);
    return sized;
}

}  // namespace

bool measure_text(const LOGFONTW& font, std::u16string_view text, TextMeasure* out)
{
    FaceTable& table = face_table();
    std::lock_guard<std::mutex> guard(table.lock);
    cairo_scaled_font_t* sized = sized_font(table, font);
    if (!sized)
        return false;
    bool ok = cairo_scaled_font_status(sized) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_font_extents_t e{};
        cairo_scaled_font_extents(sized, &e);
        out->ascent = std::lround(e.ascent);
        out->descent = std::lround(e.descent);
        out->average_width = std::lround(advance_of(sized, "x"));
        out->max_width = std::lround(e.max_x_advance);
        out->advances.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
            out->advances.push_back(std::lround(advance_of(sized, win32::wide_to_utf8(text.substr(i, pair ? 2 : 1)))));
            if (pair)
                out->advances.push_back(0), ++i;
        }
    }
    cairo_scaled_font_destroy(sized);
    return ok;
}

bool draw_text_glyphs(const LOGFONTW& font, std::u16string_view text, const std::vector<LONG>& advances, cairo_t* cr)
{
    FaceTable& table = face_table();
    std::lock_guard<std::mutex> guard(table.lock);
    cairo_scaled_font_t* sized = sized_font(table, font);
    if (!sized)
        return false;
    bool ok = cairo_scaled_font_status(sized) == CAIRO_STATUS_SUCCESS;
    std::vector<cairo_glyph_t> placed;
    double x = 0.0;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size();
        const std::string utf8 = win32::wide_to_utf8(text.substr(i, pair ? 2 : 1));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(sized, x, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
            for (int g = 0; g < count; ++g) placed.push_back(cairo_glyph_t{glyphs[g].index, x, 0.0});
            cairo_glyph_free(glyphs);
        }
        x += i < advances.size() ? static_cast<double>(advances[i]) : 0.0;
        if (pair)
            x += i + 1 < advances.size() ? static_cast<double>(advances[i + 1]) : 0.0, ++i;
    }
    if (ok && !placed.empty()) {
        cairo_set_scaled_font(cr, sized);
        cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
    }
    cairo_scaled_font_destroy(sized);
    return ok;
}

bool face_at_size(const LOGFONTW& font, double radians, FaceAtSize* out)
{
    FaceTable& table = face_table();
    std::lock_guard<std::mutex> guard(table.lock);
    cairo_scaled_font_t* sized = sized_font(table, font);
    if (!sized)
        return false;
    const LONG weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    const FaceKey key{face_name(font), weight, font.lfItalic != 0};
    out->matched = table.matched[key];
    cairo_matrix_t size, turn, matrix, identity;
    cairo_scaled_font_get_font_matrix(sized, &size);
    out->em = size.yy;
    out->x_size = size.xx;
    // Counter-clockwise on the page is clockwise in cairo's space, whose y runs down.
    cairo_matrix_init_rotate(&turn, -radians);
    cairo_matrix_multiply(&matrix, &size, &turn);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(sized, options);
    out->font = cairo_scaled_font_create(cairo_scaled_font_get_font_face(sized), &matrix, &identity, options);
    cairo_font_options_destroy(options);
    cairo_scaled_font_destroy(sized);
    if (cairo_scaled_font_status(out->font) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(out->font);
        out->font = nullptr;
        return false;
    }
    return true;
}

void font_caches_used()
{
    g_measured = true;
}

}  // namespace gdi
