// Fonts and text: font objects, text measured in the selected font, and TextOutW handed to a
// printer DC's driver as one DrvTextOut of glyph positions along the font's turned baseline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/draw/paint.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::u16string text_of(LPCWSTR text, int count)
{
    if (count < 0) {
        std::size_t n = 0;
        while (text[n] != 0) ++n;
        return std::u16string(text, n);
    }
    return std::u16string(text, static_cast<std::size_t>(count));
}

LONG sum(const std::vector<LONG>& values)
{
    LONG total = 0;
    for (LONG v : values) total += v;
    return total;
}

// The selected font of a DC and the text measured in it; false with the last error set.
bool measure_in(const Dc& d, std::u16string_view text, LOGFONTW* font, TextMeasure* m)
{
    if (!font_of(d.drawing->font, font) || !measure_text(*font, text, m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// A font's realisation number: the same LOGFONT gives the same number.
ULONG unique_of(const LOGFONTW& font)
{
    ULONG hash = 2166136261u;
    const auto* bytes = reinterpret_cast<const BYTE*>(&font);
    for (std::size_t i = 0; i < sizeof font; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash | 1u;
}

// '&' marks the next character as an access key in DrawTextW: it is dropped, "&&" stays one.
std::u16string without_prefixes(const std::u16string& line)
{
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
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!single && (c == u'\r' || c == u'\n')) {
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

EngineFont* engine_font(FONTOBJ* pfo) { return engine_of<EngineFont>(pfo, kFontTag); }

void* stock_font()
{
    static std::once_flag made;
    static void* handle = nullptr;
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

bool font_of(void* handle, LOGFONTW* out)
{
    return with<Font>(handle, Kind::Font, [&](Font& f) { *out = f.logfont; });
}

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
    made->logfont = *font;
    return static_cast<HFONT>(add(std::move(made)));
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    Dc* d = find_dc(dc);
    if (!d || !size || (count > 0 && !text) || count < 0) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LOGFONTW font;
    TextMeasure m;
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
    if (!measure_in(*d, u"", &font, &m))
        return FALSE;
    TEXTMETRICW& t = *metrics;
    t = TEXTMETRICW{};
    t.tmHeight = m.ascent + m.descent;
    t.tmAscent = m.ascent;
    t.tmDescent = m.descent;
    t.tmInternalLeading = font.lfHeight < 0 ? std::max<LONG>(0, t.tmHeight + font.lfHeight) : 0;
    t.tmAveCharWidth = m.average_width;
    t.tmMaxCharWidth = m.max_width;
    t.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    DrawTarget target;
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
    t.tmPitchAndFamily = static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (font.lfPitchAndFamily & 0xF0));
    t.tmCharSet = font.lfCharSet;
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    Dc* d = find_dc(dc);
    if (!d || count < 0 || (count > 0 && !text)) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (d->memory)
        return memory_text_out(*d, x, y, std::u16string_view(text ? text : u"", static_cast<std::size_t>(count)));
    DrawTarget t;
    if (!printer_draw_target(*d, &t))
        return FALSE;
    if (count == 0)
        return TRUE;
    DcDrawing& s = *d->drawing;
    EngineString string;
    string.text.assign(text, static_cast<std::size_t>(count));
    EngineFont font;
    TextMeasure m;
    if (!measure_in(*d, string.text, &font.logfont, &m))
        return FALSE;

    // The baseline runs along u, the cell downwards along v, both turned by the escapement.
    const double angle = static_cast<double>(font.logfont.lfEscapement) / 10.0 * kPi / 180.0;
    const double ux = std::cos(angle), uy = -std::sin(angle), vx = std::sin(angle), vy = std::cos(angle);
    const LONG width = sum(m.advances);
    const UINT align = s.text_align;
    const double along = (align & TA_CENTER) == TA_CENTER ? -width / 2.0 : (align & TA_RIGHT) ? -width : 0.0;
    const double down = (align & TA_BASELINE) == TA_BASELINE ? 0.0
                        : (align & TA_BOTTOM)                ? -static_cast<double>(m.descent)
                                                             : static_cast<double>(m.ascent);
    const POINT reference = device_point(s, (align & TA_UPDATECP) ? s.position : POINT{x, y});
    auto at = [&](double a, double b) {
        return POINTL{static_cast<LONG>(std::lround(reference.x + a * ux + b * vx)),
                      static_cast<LONG>(std::lround(reference.y + a * uy + b * vy))};
    };
    double advanced = along;
    for (std::size_t i = 0; i < string.text.size(); ++i) {
        string.glyphs.push_back(GLYPHPOS{static_cast<HGLYPH>(string.text[i]), nullptr, at(advanced, down)});
        advanced += static_cast<double>(m.advances[i]);
    }
    // The background box: the turned cell of the whole text.
    RECTL box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (double a : {along, along + width})
        for (double b : {down - m.ascent, down + m.descent}) {
            const POINTL corner = at(a, b);
            box.left = std::min(box.left, corner.x);
            box.top = std::min(box.top, corner.y);
            box.right = std::max(box.right, corner.x);
            box.bottom = std::max(box.bottom, corner.y);
        }
    if (align & TA_UPDATECP)
        s.position = POINT{s.position.x + static_cast<LONG>(std::lround(width * ux)),
                           s.position.y + static_cast<LONG>(std::lround(width * uy))};

    string.obj.cGlyphs = static_cast<ULONG>(string.glyphs.size());
    string.obj.flAccel = SO_FLAG_DEFAULT_PLACEMENT | (font.logfont.lfEscapement == 0 ? SO_HORIZONTAL : 0);
    string.obj.rclBkGround = box;
    string.obj.pgp = string.glyphs.data();
    string.obj.pwszOrg = string.text.data();
    font.obj.iUniq = unique_of(font.logfont);
    font.obj.cxMax = static_cast<ULONG>(m.max_width);
    font.obj.flFontType = FO_TYPE_TRUETYPE;
    font.obj.sizLogResPpi = SIZEL{t.dpi_x, t.dpi_y};
    font.obj.pvProducer = &font;

    EngineClip clip;
    std::vector<RECTL> rects;
    bool trivial = false;
    if (!dc_clip_rects(*d, box, &rects, &trivial))
        return TRUE;  // wholly clipped away
    clip_set(clip, std::move(rects), trivial);
    EngineBrush fore, opaque;
    fore.obj.iSolidColor = device_colour(*t.colours, s.text_colour);
    opaque.obj.iSolidColor = device_colour(*t.colours, s.background);
    // An opaque background of turned text would be a turned box, which no rectangle gives.
    const bool fills = s.background_mode == OPAQUE && font.logfont.lfEscapement == 0;
    RECTL opaque_rect = box;
    POINTL origin{0, 0};
    if (!(t.hooks & HOOK_TEXTOUT) || !t.text_out)
        return not_hooked();
    SetLastError(ERROR_SUCCESS);
    return driver_answer(t.text_out(t.surface, &string.obj, &font.obj, &clip.obj, nullptr,
                                    fills ? &opaque_rect : nullptr, &fore.obj, fills ? &opaque.obj : nullptr, &origin,
                                    static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8))));
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    Dc* d = find_dc(dc);
    if (!d || !rect || (!text && count != 0) || count < -1) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string whole = text ? text_of(text, count) : std::u16string();
    std::vector<std::u16string> lines = lines_of(whole, (format & DT_SINGLELINE) != 0);
    LOGFONTW font;
    std::vector<LONG> widths;
    LONG line_height = 0;
    for (std::u16string& line : lines) {
        if (!(format & DT_NOPREFIX))
            line = without_prefixes(line);
        TextMeasure m;
        if (!measure_in(*d, line, &font, &m))
            return 0;
        widths.push_back(sum(m.advances));
        line_height = m.ascent + m.descent;
    }
    const LONG height = line_height * static_cast<LONG>(lines.size());
    if (format & DT_CALCRECT) {
        rect->right = rect->left + *std::max_element(widths.begin(), widths.end());
        rect->bottom = rect->top + height;
        return height;
    }
    DcDrawing& s = *d->drawing;
    LONG y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - height;
    }
    // Each line from its top-left corner, inside the rectangle unless DT_NOCLIP.
    const UINT align = s.text_align;
    std::unique_ptr<RegionShape> clip = s.clip ? std::make_unique<RegionShape>(*s.clip) : nullptr;
    if (!(format & DT_NOCLIP)) {
        const POINT a = device_point(s, POINT{rect->left, rect->top});
        const POINT b = device_point(s, POINT{rect->right, rect->bottom});
        IntersectClipRect(dc, a.x, a.y, b.x, b.y);
    }
    s.text_align = TA_LEFT | TA_TOP;
    bool drawn = true;
    for (std::size_t i = 0; i < lines.size() && drawn; ++i) {
        LONG x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - widths[i];
        drawn = TextOutW(dc, x, y + line_height * static_cast<LONG>(i), lines[i].c_str(),
                         static_cast<int>(lines[i].size())) != FALSE;
    }
    s.text_align = align;
    s.clip = std::move(clip);
    return drawn ? height : 0;
}

}  // extern "C"
