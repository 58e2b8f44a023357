// Device fonts: the PDEV's list of fonts built from the model's font records (kind 11), each
// with its IFIMETRICS, widths, kerning pairs, a copy of its font data and the code table opened
// over that copy, and the module's glyph sets that GDI asks for them.
//
// Font data (bytes as the model data stores them, little-endian; offsets from its start, those
// of its tables counted from its byte 6): see font_data.h.
#pragma once

#include "platform/gdi/ddi/ddi_fonts.h"
#include "platform/win32/types.h"
#include "render/frontend/code_table.h"

struct PDEV;

constexpr DWORD kDeviceFontVersion = 0x10000;
constexpr DWORD kFontMetricsBlock = 52;
constexpr int kFontWidths = 256;

// One device font, on the PDEV's heap: this head, then the IFIMETRICS (names and FONTSIM behind
// it), the kerning pairs ending with an all-zero pair, the copy of the font data, and the code
// table, each at the offset the head gives (from the record's start).
struct DeviceFontRecord {
    DWORD version;           // kDeviceFontVersion
    DWORD total_size;
    DWORD ifi_offset;
    DWORD kerning_count;
    DWORD kerning_offset;
    DWORD data_length;
    DWORD data_offset;
    LONG font_id;
    BYTE metrics[kFontMetricsBlock];
    WORD widths[kFontWidths];
    DWORD code_table_open;
    DWORD code_table_offset;
};

inline IFIMETRICS* fnt_Ifi(DeviceFontRecord* font)
{
    return reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(font) + font->ifi_offset);
}
inline FD_KERNINGPAIR* fnt_KerningPairs(DeviceFontRecord* font)
{
    return reinterpret_cast<FD_KERNINGPAIR*>(reinterpret_cast<BYTE*>(font) + font->kerning_offset);
}
inline FontCodeTable* fnt_CodeTable(DeviceFontRecord* font)
{
    return reinterpret_cast<FontCodeTable*>(reinterpret_cast<BYTE*>(font) + font->code_table_offset);
}

// Builds the PDEV's device fonts from the model's font records: a record is left out when its
// family repeats the one before it or its second text names an installed TrueType family. The
// number of device fonts; 0 (and none) when the model has no font records, memory runs out or
// a record's parts do not add up to its size.
DWORD fnt_BuildDeviceFonts(PDEV* pdev);
// The device font of a 1-based face index, or null (ERROR_INVALID_PARAMETER) for an invalid
// PDEV or an index outside the list.
DeviceFontRecord* fnt_DeviceFont(PDEV* pdev, ULONG face);

// The installed TrueType families of the desktop: one block of zero-terminated names ending
// with an extra zero (GlobalFree frees it), or null.
WCHAR* fnt_ListTrueTypeFamilies();

// The IFIMETRICS of font data `data` (its fixed part, its code table opened, its metrics block
// `metrics`) into `out`, which has fnt_IfiMetricsSize bytes; `kerning_pairs` is the count it
// reports.
DWORD fnt_IfiMetricsSize(const FontCodeTable* table);
void fnt_BuildIfiMetrics(const BYTE* data, const BYTE* metrics, const FontCodeTable* table, DWORD kerning_pairs,
                         IFIMETRICS* out);
// A character of code page 1252 as the wide character the fonts report.
WCHAR fnt_WesternChar(BYTE c);
// The 256 character widths of font data.
void fnt_BuildWidths(const BYTE* data, const FontCodeTable* table, WORD widths[kFontWidths]);

// The glyph set GDI gets for a device font, under the glyph-set lock: the shared 256-character
// set, or the Shift-JIS set for SHIFTJIS_CHARSET fonts; null when that cannot be made.
FD_GLYPHSET* fnt_GetGlyphSet(DeviceFontRecord* font);

// The smallest n with n * n >= x * x + y * y.
ULONG IntHypot(LONG x, LONG y);
