// What the pictures of windows draw with: colours, rectangles, texts and arrows (cairo).
#include "platform/ui/draw_kit.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/win32/wide_string.h"

namespace ui_internal {

// The GDI library lets cairo's and fontconfig's caches go at the end, after its own faces.
void fonts_used()
{
    gdi::font_caches_used();
}

namespace {

bool has_word(const std::string& face, std::initializer_list<const char*> words)
{
    std::string lower;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of UTF-8 text can be where char is signed.
    for (char c : face) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* w : words)
        if (lower.find(w) != std::string::npos)
            return true;
    return false;
}

}  // namespace

namespace {
// Underlining is not part of cairo's state: cairo_save and cairo_restore leave it alone, and it
// holds for whatever this thread draws next until it is set again.
thread_local bool t_underline = false;
}  // namespace

void set_text_underline(bool underline)
{
    t_underline = underline;
}

// Maps a GDI font to one of three families by words in its name. Fixed-width words are tried
// first, and a serif word counts only without "sans", so "MS Sans Serif" gets the default face.
void select_font(cairo_t* cr, HFONT font)
{
    LOGFONTW lf{};
    // With no font or an unreadable one, the context keeps its font and the underline setting
    // stays as it was.
    if (font == nullptr || GetObjectW(font, sizeof lf, &lf) != sizeof lf)
        return;
    // A name that fills the whole array has no terminator, so the length is bounded by the array
    // as well.
    std::size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
    const std::string face = win32::wide_to_utf8(std::u16string_view(lf.lfFaceName, n));
    // Only the DejaVu faces are drawn, so a picture is the same on every machine.
    const char* family = has_word(face, {"courier", "mono", "console", "fixed"})         ? "DejaVu Sans Mono"
                         : has_word(face, {"times", "serif", "roman", "georgia", "garamond"}) &&
                                   !has_word(face, {"sans"})
                             ? "DejaVu Serif"
                             : kFontFace;
    t_underline = lf.lfUnderline != 0;
    cairo_select_font_face(cr, family, lf.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           lf.lfWeight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A negative height is the characters' own, a positive one their cell's.
    const double size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight * 0.85 : kFontSize;
    // A height of -12 gives size 12, 20 gives 17, and 0 gives the default size.
    cairo_set_font_size(cr, size);
}

void set_colour(cairo_t* cr, Colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void fill_rect(cairo_t* cr, double x, double y, double w, double h, Colour c)
{
    set_colour(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void frame_rect(cairo_t* cr, double x, double y, double w, double h, Colour c, double line)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, line);
    cairo_rectangle(cr, x + line / 2, y + line / 2, w - line, h - line);
    cairo_stroke(cr);
}

std::string shown_text(const std::u16string& text, bool prefixes)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the mark and keeps the character after it: "&File" becomes "File" and "A && B"
        // becomes "A & B". A single mark at the very end has nothing after it and is kept.
        if (prefixes && text[i] == u'&' && i + 1 < text.size()) {
            out.push_back(text[++i]);
            continue;
        }
        out.push_back(text[i]);
    }
    return win32::wide_to_utf8(out);
}

void draw_text(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
               Colour colour)
{
    if (text.empty() || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double tx = x;
    // A text wider than the box starts left of it here, so the clip cuts both ends.
    if (align == Align::centre)
        tx = x + (w - extents.x_advance) / 2;
    else if (align == Align::right)
        tx = x + w - extents.x_advance;
    // Cairo places text by its baseline. With height 20, ascent 11 and descent 3, the baseline
    // lies 3 + 11 = 14 below y.
    const double ty = y + (h - (font.ascent + font.descent)) / 2 + font.ascent;
    set_colour(cr, colour);
    cairo_move_to(cr, std::floor(tx), std::floor(ty));
    cairo_show_text(cr, text.c_str());
    if (t_underline) {
        cairo_rectangle(cr, std::floor(tx), std::floor(ty) + 1, extents.x_advance, 1);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

std::string with_end_ellipsis(cairo_t* cr, const std::string& line, double width)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, line.c_str(), &e);
    if (e.x_advance <= width)
        return line;
    // Whole UTF-8 characters are taken off the end until the cut line and its dots fit.
    std::string cut = line;
    while (!cut.empty()) {
        do
            cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        const std::string shown = cut + "...";
        cairo_text_extents(cr, shown.c_str(), &e);
        if (e.x_advance <= width)
            return shown;
    }
    // Reached when even the dots are too wide; draw_text then clips them.
    return "...";
}

namespace {

double advance(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// A line broken before the words that would pass the width; a word wider than the line keeps
// a line of its own.
std::vector<std::string> wrapped(cairo_t* cr, const std::string& line, double w)
{
    if (advance(cr, line) <= w)
        return {line};
    return break_between_words(line, w, [cr](const std::string& s) { return advance(cr, s); });
}

}  // namespace

void draw_lines(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Align align,
                Colour colour, bool wrap)
{
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double line = std::ceil(font.height);
    std::size_t start = 0;
    double top = y;
    // The "<=" gives a last empty line to a text that ends in a line break. Lines below the box
    // are not even measured.
    while (start <= text.size() && top < y + h) {
        // A line ends at "\r\n", "\n" or a "\r" of its own, as a static text breaks it.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        // Moves past the first half of "\r\n" so that the pair counts as one break. The piece is
        // already taken, so it is not affected.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        for (const std::string& part : wrap ? wrapped(cr, piece, w) : std::vector<std::string>{piece}) {
            if (top >= y + h)
                break;
            // The last line may get less than a full height: at line height 15 in a box of 40, the
            // third gets 10.
            draw_text(cr, part, x, top, w, std::min(line, y + h - top), align, colour);
            top += line;
        }
        start = end + 1;
    }
}

// Measures on a scratch surface in the default face and size. A font chosen with select_font has
// no influence, so the result fits only text drawn in the default font.
double text_width(const std::string& text)
{
    fonts_used();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e.x_advance;
}

// The default font's line height, rounded up to whole pixels; like text_width it ignores the font
// selected on a drawing context.
double line_height()
{
    fonts_used();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return std::ceil(font.height);
}

// Breaks at "\n" and drops a "\r" just before it; unlike draw_lines, it does not treat a "\r" on
// its own as a break. An empty text gives one empty line.
std::vector<std::string> wrap_lines(const std::string& text, double width, bool wrap)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (!wrap || width <= 0 || text_width(line) <= width) {
            out.push_back(line);
            continue;
        }
        // Words are added while the piece fits; a word wider than the line is cut where it must.
        std::string piece;
        // Splits off the longest start of the piece that fits, moving back from UTF-8 continuation
        // bytes. The cut never goes below 1, so each turn shortens the piece and the loop ends at
        // any width.
        auto cut_long = [&]() {
            while (piece.size() > 1 && text_width(piece) > width) {
                std::size_t cut = piece.size() - 1;
                while (cut > 1 && (text_width(piece.substr(0, cut)) > width ||
                                   (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80))
                    --cut;
                out.push_back(piece.substr(0, cut));
                piece = piece.substr(cut);
            }
        };
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t space = line.find(' ', at);
            // The space stays with the word before it and counts towards the width, so the pieces
            // of a line joined together give the line back.
            const std::size_t next = space == std::string::npos ? line.size() : space + 1;
            const std::string word = line.substr(at, next - at);
            at = next;
            if (!piece.empty() && text_width(piece + word) > width) {
                out.push_back(piece);
                piece.clear();
            }
            piece += word;
            cut_long();
        }
        out.push_back(piece);
    }
    return out;
}

void draw_arrow(cairo_t* cr, Box box, Arrow direction, Colour colour)
{
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    // A quarter of the shorter side, but at least 2 so the arrow stays visible. A box of 16 by 16
    // gives 4: a triangle 8 across its base and 4 deep.
    const double r = std::max(2.0, std::floor(std::min(box.width, box.height) / 4));
    set_colour(cr, colour);
    switch (direction) {
    case Arrow::up:
        cairo_move_to(cr, cx - r, cy + r / 2);
        cairo_line_to(cr, cx + r, cy + r / 2);
        cairo_line_to(cr, cx, cy - r / 2);
        break;
    case Arrow::down:
        cairo_move_to(cr, cx - r, cy - r / 2);
        cairo_line_to(cr, cx + r, cy - r / 2);
        cairo_line_to(cr, cx, cy + r / 2);
        break;
    case Arrow::left:
        cairo_move_to(cr, cx + r / 2, cy - r);
        cairo_line_to(cr, cx + r / 2, cy + r);
        cairo_line_to(cr, cx - r / 2, cy);
        break;
    case Arrow::right:
        cairo_move_to(cr, cx - r / 2, cy - r);
        cairo_line_to(cr, cx - r / 2, cy + r);
        cairo_line_to(cr, cx + r / 2, cy);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace ui_internal
