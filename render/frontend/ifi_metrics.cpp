// The IFIMETRICS of a device font from its font data and metrics block, with the face and
// family names and the FONTSIM block of its bold, italic and bold-italic simulations behind
// it, and the 256 character widths it reports.
#include <algorithm>
#include <cstring>

#include "platform/win32/byte_order.h"
#include "platform/win32/code_page.h"
#include "render/frontend/device_font.h"
#include "render/frontend/font_data.h"

namespace {

// Longer names are cut to this many characters; the extra element in FontName's array holds the
// terminator.
constexpr int kNameChars = 32;
constexpr SHORT kUnitsPerEm = 1000;
constexpr USHORT kNormalWeight = 400;
constexpr USHORT kHeaviestWeight = 1000;
constexpr FLONG kBaseInfo = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS;
constexpr BYTE kPitchFixed = 1;
constexpr BYTE kPitchVariable = 2;
constexpr FSHORT kNoEmbedding = 2;
constexpr SHORT kStrikeoutQuarterAbove = 880;
constexpr UINT kWesternCodePage = 1252;
constexpr BYTE kProportionMonospaced = 9;
constexpr USHORT kBoldWeightStep = 300;
// Shift-JIS fonts: their break and default characters and the span of their characters.
constexpr BYTE kShiftJisBreak = 32;
// This is the single-byte Shift-JIS code for U+FF65, so the narrow and wide default characters
// name the same character.
constexpr BYTE kShiftJisDefault = 0xA5;
constexpr WCHAR kShiftJisWideDefault = 0xFF65;
constexpr WCHAR kShiftJisLastWide = 0xFFE5;

DWORD align4(DWORD n) { return (n + 3) & ~3u; }
DWORD align8(DWORD n) { return (n + 7) & ~7u; }

// A name of the font data in wide characters, at most 32.
struct FontName {
    // The array is zeroed, so a FontName that was never filled reads as an empty string.
    WCHAR text[kNameChars + 1] = {};
    int length = 0;
    // Bytes the name takes in the record, terminator included, rounded up to four: 4 characters
    // need 10 bytes and take 12.
    DWORD slot() const { return align4(static_cast<DWORD>(length + 1) * sizeof(WCHAR)); }
};

// Converts with the system's ANSI code page. An empty name, or one whose conversion fails, comes
// out with length 0 and just a terminator.
void read_name(const BYTE* text, FontName* out)
{
    const int bytes = static_cast<int>(std::strlen(reinterpret_cast<const char*>(text)));
    WCHAR wide[256] = {};
    // The byte count leaves the terminator out, so none is converted or counted. A zero count is
    // an error to MultiByteToWideChar, hence the test. A name needing more than 255 wide
    // characters makes the call return 0 and so ends up empty.
    const int made = bytes ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(text), bytes, wide, 255) : 0;
    out->length = std::clamp(made, 0, kNameChars);
    std::memcpy(out->text, wide, static_cast<std::size_t>(out->length) * sizeof(WCHAR));
    out->text[out->length] = 0;
}

// The face and family names of an opened table (its names were checked when it was opened).
void read_names(const FontCodeTable* table, FontName* face, FontName* family)
{
    const BYTE* first = table->data + table->names;
    read_name(first, face);
    // The family name starts right behind the face name's terminating zero.
    read_name(first + std::strlen(reinterpret_cast<const char*>(first)) + 1, family);
}

// Byte offsets from the start of the IFIMETRICS record, and its total size.
struct Layout {
    DWORD face;
    DWORD family;
    DWORD simulations;
    DWORD size;
};

// Both the size query and the builder take their offsets from here, so the size reported to the
// caller matches what is written. A part added to the record has to be added here too.
Layout layout_of(const FontName& face, const FontName& family)
{
    Layout l{};
    l.face = sizeof(IFIMETRICS);
    l.family = l.face + face.slot();
    // The family slot ends on a multiple of four; the extra rounding puts the FONTSIM block on a
    // multiple of eight.
    l.simulations = align8(l.family + family.slot());
    // The three FONTDIFF records lie behind the FONTSIM block, inside the record.
    l.size = l.simulations + sizeof(FONTSIM) + 3 * sizeof(FONTDIFF);
    return l;
}

// Reads a signed value at a byte offset, so a stored 0xFFF6 gives -10. There is no length to check
// against: the metrics block has to cover each offset asked for.
SHORT metric(const BYTE* metrics, DWORD at)
{
    return static_cast<SHORT>(load16(metrics + at));
}

// Copies the values of the unsimulated font, so the IFIMETRICS fields read here must be final
// before the call.
FONTDIFF base_difference(const IFIMETRICS& ifi)
{
    FONTDIFF d{};
    d.bWeight = ifi.panose.bWeight;
    d.usWinWeight = ifi.usWinWeight;
    d.fsSelection = ifi.fsSelection;
    d.fwdAveCharWidth = ifi.fwdAveCharWidth;
    d.fwdMaxCharInc = ifi.fwdMaxCharInc;
    d.ptlCaret = ifi.ptlCaret;
    return d;
}

// A normal font with weight 400 and a panose weight of 5 becomes 700 and 6. Each character is
// taken to grow by one unit, so the average and maximum widths grow by one as well.
void embolden(FONTDIFF* d)
{
    d->bWeight = static_cast<BYTE>(d->bWeight + 1);
    d->usWinWeight = static_cast<USHORT>(d->usWinWeight + kBoldWeightStep);
    d->fwdAveCharWidth = static_cast<FWORD>(d->fwdAveCharWidth + 1);
    d->fwdMaxCharInc = static_cast<FWORD>(d->fwdMaxCharInc + 1);
    d->fsSelection |= FM_SEL_BOLD;
}

void slant(FONTDIFF* d)
{
    d->fsSelection |= FM_SEL_ITALIC;
    // This replaces the font's own caret slope, even that of a font that is already italic.
    d->ptlCaret = POINTL{1, 3};
}

}  // namespace

// Uses code page 1252 whatever the system's ANSI code page is, so byte 0x80 gives U+20AC on any
// machine. A byte that fails to convert stands for itself.
WCHAR fnt_WesternChar(BYTE c)
{
    WCHAR wide = c;
    const char byte = static_cast<char>(c);
    if (MultiByteToWideChar(kWesternCodePage, 0, &byte, 1, &wide, 1) != 1)
        wide = c;
    return wide;
}

DWORD fnt_IfiMetricsSize(const FontCodeTable* table)
{
    FontName face, family;
    read_names(table, &face, &family);
    return layout_of(face, family).size;
}

// Fills all entries of the array, either with one common width or from the font's width table.
void fnt_BuildWidths(const BYTE* data, const FontCodeTable* table, WORD widths[kFontWidths])
{
    WORD increment = fd_Word(data, FD_MAX_INCREMENT);
    // In a double-byte font the largest increment belongs to the full-width characters, while
    // these single-byte ones get half: 1000 gives 500.
    if (fd_DoubleByte(fd_Byte(data, FD_CHARSET)))
        increment /= 2;
    const DWORD table_at = fd_Dword(data, FD_WIDTHS);
    // The offset serves only to tell whether there is a width table; the entries are located
    // through table->width_table.
    if (table_at == 0) {
        std::fill(widths, widths + kFontWidths, increment);
        return;
    }
    // Entries read through the table's bounds; a missing or ignored entry is 0.
    auto entry = [&](int character) -> WORD {
        WORD w = 0;
        const DWORD at = table->width_table + 2u * static_cast<DWORD>(character - table->first);
        // The test against first has to come before the read: for a smaller character the
        // subtraction above wraps and the offset is meaningless.
        if (character < table->first || !fd_Read16(table->data, table->length, at, &w))
            return 0;
        // The top bit marks an entry to be ignored.
        return (w & 0x8000) ? 0 : w;
    };
    // The default character's width goes everywhere first, so characters outside first to last
    // keep it after the loop has overwritten the rest.
    std::fill(widths, widths + kFontWidths, entry(table->first + fd_Byte(data, FD_DEFAULT)));
    for (int c = table->first; c <= table->last; ++c) widths[c] = entry(c);
}

// The buffer must hold at least the size fnt_IfiMetricsSize gives for the same table, since that
// many bytes are cleared and filled. Later steps read fields set by earlier ones, so their order
// matters.
void fnt_BuildIfiMetrics(const BYTE* data, const BYTE* metrics, const FontCodeTable* table, DWORD kerning_pairs,
                         IFIMETRICS* out)
{
    FontName face, family;
    read_names(table, &face, &family);
    const Layout l = layout_of(face, family);
    std::memset(out, 0, l.size);
    IFIMETRICS& ifi = *out;
    auto* bytes = reinterpret_cast<BYTE*>(out);
    ifi.cjThis = l.size;
    ifi.dpwszFaceName = l.face;
    ifi.dpwszFamilyName = l.family;
    // Style and unique names are empty: the family name's terminator.
    ifi.dpwszStyleName = ifi.dpwszUniqueName = l.family + static_cast<DWORD>(family.length) * sizeof(WCHAR);
    ifi.dpFontSim = l.simulations;
    std::memcpy(bytes + l.face, face.text, (face.length + 1) * sizeof(WCHAR));
    std::memcpy(bytes + l.family, family.text, (family.length + 1) * sizeof(WCHAR));

    const BYTE charset = fd_Byte(data, FD_CHARSET);
    const bool double_byte = fd_DoubleByte(charset);
    const BYTE pitch_family = fd_Byte(data, FD_PITCH_FAMILY);
    // A low nibble of 0 means fixed pitch in the font data, but the metrics use 1 for fixed and 2
    // for variable: 0x30 becomes 0x31, and 0x31 becomes 0x32.
    const bool fixed = (pitch_family & 0x0F) == 0;
    const BYTE family_kind = pitch_family & 0xF0;
    ifi.jWinCharSet = charset;
    ifi.jWinPitchAndFamily = static_cast<BYTE>(family_kind | (fixed ? kPitchFixed : kPitchVariable));
    const USHORT weight = fd_Word(data, FD_WEIGHT);
    // Weights of 0 or above 1000 fall back to 400; 1000 itself is kept.
    ifi.usWinWeight = weight == 0 || weight > kHeaviestWeight ? kNormalWeight : weight;
    ifi.flInfo = kBaseInfo;
    if (fixed)
        ifi.flInfo |= double_byte ? FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_DBCS_FIXED_PITCH
                                  : FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
    if (fd_Byte(data, FD_STRUCK_OUT))
        ifi.fsSelection |= FM_SEL_STRIKEOUT;
    if (fd_Byte(data, FD_UNDERLINED))
        ifi.fsSelection |= FM_SEL_UNDERSCORE;
    ifi.fsType = kNoEmbedding;
    ifi.fwdUnitsPerEm = kUnitsPerEm;
    ifi.fwdLowestPPEm = metric(metrics, FM_LOWEST_SIZE);

    const SHORT ascender = fd_Short(data, FD_ASCENDER);
    const SHORT descender_ref = fd_Short(data, FD_DESCENDER_REF);
    const SHORT descender = static_cast<SHORT>(descender_ref - ascender + kUnitsPerEm);
    const SHORT line_gap = static_cast<SHORT>(std::max(fd_Short(data, FD_LINE_REF) - descender_ref, 0));
    ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = ascender;
    ifi.fwdWinDescender = descender;
    // The Windows descender keeps its sign while these two are negated: 200 is stored as 200 there
    // and as -200 here.
    ifi.fwdMacDescender = ifi.fwdTypoDescender = static_cast<FWORD>(-descender);
    ifi.fwdMacLineGap = ifi.fwdTypoLineGap = line_gap;

    SHORT average = static_cast<SHORT>(fd_Word(data, FD_AVERAGE_WIDTH));
    // Without a stored average, one is computed from the widths of the font's characters.
    if (average == 0) {
        WORD widths[kFontWidths];
        fnt_BuildWidths(data, table, widths);
        long sum = 0;
        // Keeps the count at 1 or more, so the division below cannot be by zero.
        const int first = table->first, last = std::max<int>(table->first, table->last);
        for (int c = first; c <= last; ++c) sum += widths[c];
        const long count = last - first + 1;
        // Adding half the count rounds to nearest: widths 500 and 501 give (1001 + 1) / 2 = 501.
        average = static_cast<SHORT>((sum + count / 2) / count);
    }
    ifi.fwdAveCharWidth = average;
    // The maximum is never reported below the average.
    ifi.fwdMaxCharInc = std::max<SHORT>(static_cast<SHORT>(fd_Word(data, FD_MAX_INCREMENT)), average);
    ifi.fwdCapHeight = metric(metrics, FM_CAP_HEIGHT);
    ifi.fwdXHeight = metric(metrics, FM_X_HEIGHT);
    ifi.fwdSubscriptYSize = metric(metrics, FM_SUBSCRIPT_Y_SIZE);
    ifi.fwdSubscriptYOffset = metric(metrics, FM_SUBSCRIPT_Y_OFFSET);
    ifi.fwdSuperscriptYSize = metric(metrics, FM_SUPERSCRIPT_Y_SIZE);
    ifi.fwdSuperscriptYOffset = metric(metrics, FM_SUPERSCRIPT_Y_OFFSET);
    ifi.fwdUnderscoreSize = metric(metrics, FM_UNDERSCORE_SIZE);
    ifi.fwdUnderscorePosition = static_cast<FWORD>(-metric(metrics, FM_UNDERSCORE_SIZE) / 2);
    ifi.fwdStrikeoutSize = metric(metrics, FM_STRIKEOUT_SIZE);
    const SHORT strikeout = metric(metrics, FM_STRIKEOUT_REF);
    // A reference above 880 is quartered, others are halved: 900 gives 225, but 880 gives 440.
    ifi.fwdStrikeoutPosition = static_cast<FWORD>(strikeout > kStrikeoutQuarterAbove ? strikeout / 4 : strikeout / 2);

    ifi.chFirstChar = table->first;
    ifi.chLastChar = table->last;
    // The font data stores the default and break characters relative to the first one: with first
    // 32, a break value of 0 means character 32.
    ifi.chDefaultChar = static_cast<BYTE>(table->first + fd_Byte(data, FD_DEFAULT));
    ifi.chBreakChar = static_cast<BYTE>(table->first + fd_Byte(data, FD_BREAK));
    ifi.wcDefaultChar = fnt_WesternChar(ifi.chDefaultChar);
    ifi.wcBreakChar = fnt_WesternChar(ifi.chBreakChar);
    // The span covers all 256 bytes of code page 1252, not just the font's own characters.
    WCHAR low = 0xFFFF, high = 0;
    for (int c = 0; c < 256; ++c) {
        const WCHAR w = fnt_WesternChar(static_cast<BYTE>(c));
        low = std::min(low, w);
        high = std::max(high, w);
    }
    ifi.wcFirstChar = low;
    ifi.wcLastChar = high;
    // Must follow the Western assignments above, which it overrides for Shift-JIS.
    if (charset == kShiftJisCharset) {
        ifi.chBreakChar = kShiftJisBreak;
        ifi.wcBreakChar = kShiftJisBreak;
        ifi.chDefaultChar = kShiftJisDefault;
        ifi.wcDefaultChar = kShiftJisWideDefault;
        ifi.wcFirstChar = 0;
        ifi.wcLastChar = kShiftJisLastWide;
    }

    ifi.ptlBaseline = POINTL{1, 0};
    ifi.ptlAspect = POINTL{fd_Word(data, FD_ASPECT_X), fd_Word(data, FD_ASPECT_Y)};
    const SHORT italic_angle = metric(metrics, FM_ITALIC_ANGLE);
    ifi.lItalicAngle = italic_angle;
    ifi.ptlCaret = italic_angle != 0 ? POINTL{1, 2} : POINTL{0, 1};
    ifi.rclFontBox = RECTL{0, ascender, ifi.fwdMaxCharInc, -descender};
    std::memcpy(ifi.achVendId, "Unkn", 4);
    ifi.cKerningPairs = kerning_pairs;
    if (family_kind != 0)
        ifi.panose.bFamilyType = ifi.panose.bSerifStyle = 1;
    // Weight 400 gives 5, and 700 gives 8.
    ifi.panose.bWeight = static_cast<BYTE>(ifi.usWinWeight / 100 + 1);
    if (fixed)
        ifi.panose.bProportion = kProportionMonospaced;

    auto* sim = reinterpret_cast<FONTSIM*>(bytes + l.simulations);
    // These offsets count from the FONTSIM block, not from the start of the record.
    sim->dpBold = sizeof(FONTSIM);
    sim->dpItalic = sizeof(FONTSIM) + sizeof(FONTDIFF);
    sim->dpBoldItalic = sizeof(FONTSIM) + 2 * sizeof(FONTDIFF);
    auto* diffs = reinterpret_cast<FONTDIFF*>(bytes + l.simulations + sizeof(FONTSIM));
    // Taken only now because weight, widths, selection flags and caret are all final. Struck-out
    // and underlined flags thus carry over into each simulation.
    diffs[0] = diffs[1] = diffs[2] = base_difference(ifi);
    embolden(&diffs[0]);
    slant(&diffs[1]);
    embolden(&diffs[2]);
    slant(&diffs[2]);
}
