// Font families for EnumFontFamiliesW: the desktop's fonts through fontconfig, or a test's list.
#include "platform/gdi/gdi_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

using namespace gdi;

namespace {

constexpr BYTE kOutStrokePrecision = 3;
constexpr BYTE kClipStrokePrecision = 2;
constexpr BYTE kDraftQuality = 1;
constexpr BYTE kFamilySwiss = 0x20;
constexpr BYTE kFamilyModern = 0x30;

// Guards both lists below; hold it for any access to them.
std::mutex g_mutex;
// An empty list that was set still counts as set and hides the desktop's fonts.
std::optional<std::vector<InstalledFont>> g_fixed;    // a test's list, else the desktop's
// Kept for the life of the process, so a font installed after the first read does not appear.
std::optional<std::vector<InstalledFont>> g_desktop;  // read once: every family's styles ask again

// The string belongs to the pattern, so it is converted into a copy and never freed here. Index 0
// takes the first value where a font lists several.
std::u16string pattern_text(FcPattern* font, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, 0, &value) != FcResultMatch || !value)
        return {};
    return win32::utf8_to_wide(reinterpret_cast<const char*>(value));
}

// The fallback also covers a value that is not a single number, such as the weight range of a
// variable font.
int pattern_int(FcPattern* font, const char* object, int fallback)
{
    int value = 0;
    return FcPatternGetInteger(font, object, 0, &value) == FcResultMatch ? value : fallback;
}

// Outline fonts as Windows sees them: TrueType and OpenType outlines are TrueType fonts,
// bitmap formats raster fonts, anything else a device font.
DWORD font_type_of(const std::u16string& format)
{
    if (format == u"TrueType" || format == u"CFF")
        return TRUETYPE_FONTTYPE;
    if (format == u"PCF" || format == u"BDF")
        return RASTER_FONTTYPE;
    return DEVICE_FONTTYPE;
}

std::vector<InstalledFont> desktop_fonts()
{
    std::vector<InstalledFont> fonts;
    // This configuration is the caller's own, separate from fontconfig's current one, and is
    // destroyed below.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return fonts;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT,
                                            FC_SPACING, nullptr);
    // The empty pattern matches every font. If either allocation failed the set is null, the loop
    // is skipped and the cleanup frees only what was made.
    FcFontSet* set = all && objects ? FcFontList(config, all, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        InstalledFont f;
        f.family = pattern_text(font, FC_FAMILY);
        if (f.family.empty())
            continue;
        f.style = pattern_text(font, FC_STYLE);
        f.full_name = pattern_text(font, FC_FULLNAME);
        // Family "Noto Sans" with style "Bold" becomes "Noto Sans Bold".
        if (f.full_name.empty())
            f.full_name = f.style.empty() ? f.family : f.family + u" " + f.style;
        f.type = font_type_of(pattern_text(font, FC_FONTFORMAT));
        // Fontconfig has its own weight scale, on which bold is 200; the LOGFONT needs the 100 to
        // 900 scale, where it is 700.
        f.weight = FcWeightToOpenType(pattern_int(font, FC_WEIGHT, FC_WEIGHT_REGULAR));
        // Oblique faces count as italic too.
        f.italic = pattern_int(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN ? 1 : 0;
        f.pitch_and_family = pattern_int(font, FC_SPACING, FC_PROPORTIONAL) == FC_MONO ? kFamilyModern : kFamilySwiss;
        fonts.push_back(std::move(f));
    }
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (all)
        FcPatternDestroy(all);
    FcConfigDestroy(config);
    // One entry per family and style, in a stable order.
    std::sort(fonts.begin(), fonts.end(), [](const InstalledFont& a, const InstalledFont& b) {
        return a.family != b.family ? a.family < b.family : a.style < b.style;
    });
    // std::unique drops only neighbouring duplicates, so it relies on the sort above using the
    // same two keys.
    fonts.erase(std::unique(fonts.begin(), fonts.end(),
                            [](const InstalledFont& a, const InstalledFont& b) {
                                return a.family == b.family && a.style == b.style;
                            }),
                fonts.end());
    return fonts;
}

// `chars` counts the terminator and must be at least 1, or `chars - 1` wraps round. A name of 40
// characters going into 32 keeps 31.
void copy_text(const std::u16string& text, WCHAR* out, size_t chars)
{
    const size_t n = std::min(text.size(), chars - 1);
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

// Both records are cleared first, so whatever is not set here, the heights and widths among it,
// reaches the callback as 0.
void describe(const InstalledFont& f, ENUMLOGFONTW* font, NEWTEXTMETRICW* metric)
{
    std::memset(font, 0, sizeof *font);
    std::memset(metric, 0, sizeof *metric);
    LOGFONTW& lf = font->elfLogFont;
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfOutPrecision = kOutStrokePrecision;
    lf.lfClipPrecision = kClipStrokePrecision;
    lf.lfQuality = kDraftQuality;
    lf.lfPitchAndFamily = f.pitch_and_family;
    copy_text(f.family, lf.lfFaceName, LF_FACESIZE);
    copy_text(f.full_name, font->elfFullName, LF_FULLFACESIZE);
    copy_text(f.style, font->elfStyle, LF_FACESIZE);
    metric->tm.tmWeight = f.weight;
    metric->tm.tmItalic = f.italic;
    // The family sits in the high four bits and the TMPF flags in the low ones: a Swiss TrueType
    // font gives 0x20 | 0x02 | 0x04 = 0x26.
    metric->tm.tmPitchAndFamily = static_cast<BYTE>((f.pitch_and_family & 0xF0) | TMPF_VECTOR |
                                                    (f.type & TRUETYPE_FONTTYPE ? TMPF_TRUETYPE : 0));
}

bool is_dc(HDC dc)
{
    // The empty function does nothing to the DC; only the result of the lookup matters.
    return with<Dc>(dc, Kind::Dc, [](Dc&) {});
}

}  // namespace

namespace gdi {

void set_installed_fonts(const std::vector<InstalledFont>& fonts)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed = fonts;
}

void use_system_fonts()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixed.reset();
}

// Returns a copy, which the caller can walk after the lock is released. The first desktop read
// runs under the lock, so other callers wait for it instead of reading again.
std::vector<InstalledFont> installed_fonts()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fixed)
        return *g_fixed;
    if (!g_desktop)
        g_desktop = desktop_fonts();
    return *g_desktop;
}

}  // namespace gdi

extern "C" int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data)
{
    if (!callback || !is_dc(dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The callbacks run without any lock held: they may enumerate again.
    const std::vector<InstalledFont> fonts = installed_fonts();
    // Returned unchanged when no font matches, so an unknown family gives 1, not a failure.
    int answer = 1;
    std::vector<std::u16string> families_seen;
    for (const InstalledFont& f : fonts) {
        // With a family name, each of its styles gets a callback. With none, each family gets one,
        // for its first style in the list: in the sorted desktop list "Bold" comes before
        // "Regular".
        if (family) {
            if (lstrcmpiW(f.family.c_str(), family) != 0)
                continue;
        } else {
            if (std::find(families_seen.begin(), families_seen.end(), f.family) != families_seen.end())
                continue;
            families_seen.push_back(f.family);
        }
        ENUMLOGFONTW font;
        NEWTEXTMETRICW metric;
        describe(f, &font, &metric);
        // Both records are locals, so the callback must copy what it wants to keep. Its answer 0
        // ends the enumeration and is returned; otherwise the last answer is.
        answer = callback(&font.elfLogFont, &metric.tm, f.type, data);
        if (answer == 0)
            break;
    }
    return answer;
}
