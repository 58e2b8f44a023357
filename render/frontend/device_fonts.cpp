// The PDEV's device fonts, built at DrvEnablePDEV from the model's font records: one record per
// family (a record repeating the family before it is left out), none for a family the desktop
// has as TrueType, each a DeviceFontRecord on the PDEV's heap.
#include <algorithm>
#include <cstring>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"
#include "render/frontend/device_font.h"
#include "render/frontend/font_data.h"
#include "render/frontend/pdev_access.h"
#include "render/pdev.h"

namespace {

constexpr WORD kFontRecordKind = 11;
constexpr int kFamilyChars = 32;

DWORD align8(DWORD n) { return (n + 7) & ~7u; }

// The family name of font data (its second name text), as bytes; empty when it cannot be read.
std::string family_of(const FontCodeTable& table)
{
    const char* face = reinterpret_cast<const char*>(table.data + table.names);
    const char* family = face + std::strlen(face) + 1;
    return std::string(family, std::min<std::size_t>(std::strlen(family), kFamilyChars));
}

bool listed(const WCHAR* families, const WCHAR* name)
{
    if (!families || !name || !*name)
        return false;
    for (const WCHAR* p = families; *p; p += ddd_WideLength(p) + 1)
        if (lstrcmpiW(p, name) == 0)
            return true;
    return false;
}

// The kerning pairs of the font data that lie inside it.
DWORD kerning_count(const BYTE* data, DWORD length)
{
    const DWORD at = fd_Dword(data, FD_KERNING);
    WORD count = 0;
    if (at == 0 || at >= length || !fd_Read16(data, length, FD_OFFSET_BASE + at, &count))
        return 0;
    const DWORD room = (length - FD_OFFSET_BASE - at - 2) / 4;
    return count < room ? count : room;
}

// Each part's place, from the record's start.
struct RecordLayout {
    DWORD ifi, ifi_size, kerning, data, table, total;
};

RecordLayout layout_of(const FontCodeTable& table, DWORD pairs, DWORD length)
{
    RecordLayout l{};
    l.ifi = align8(sizeof(DeviceFontRecord));
    l.ifi_size = align8(fnt_IfiMetricsSize(&table));
    l.kerning = l.ifi + l.ifi_size;
    l.data = l.kerning + align8((pairs + 1) * sizeof(FD_KERNINGPAIR));
    l.table = l.data + align8(length);
    l.total = l.table + sizeof(FontCodeTable);
    return l;
}

// One device font from a record's font data: nullptr with `*dropped` when its parts do not add
// up (the list is then given up), nullptr alone when the data is unusable or memory runs out.
DeviceFontRecord* build_font(PDEV* pdev, const BYTE* payload, DWORD length, bool* dropped)
{
    FontCodeTable probe;
    if (!fnt_OpenCodeTable(payload, length, &probe))
        return nullptr;
    const DWORD metrics_at = fd_Dword(payload, FD_METRICS);
    if (!fd_Fits(probe.length, metrics_at, kFontMetricsBlock))
        return nullptr;
    const DWORD pairs = kerning_count(payload, length);
    const RecordLayout l = layout_of(probe, pairs, length);
    auto* font = static_cast<DeviceFontRecord*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, l.total));
    if (!font)
        return nullptr;
    BYTE* bytes = reinterpret_cast<BYTE*>(font);
    font->version = kDeviceFontVersion;
    font->total_size = l.total;
    font->ifi_offset = l.ifi;
    font->kerning_count = pairs;
    font->kerning_offset = l.kerning;
    font->data_length = length;
    font->data_offset = l.data;
    font->code_table_offset = l.table;
    BYTE* copy = bytes + l.data;
    std::memcpy(copy, payload, length);
    FontCodeTable* table = fnt_CodeTable(font);
    font->code_table_open = fnt_OpenCodeTable(copy, length, table) ? 1 : 0;
    font->font_id = table->font_id;
    std::memcpy(font->metrics, table->data + metrics_at, kFontMetricsBlock);
    fnt_BuildWidths(copy, table, font->widths);
    fnt_BuildIfiMetrics(copy, font->metrics, table, pairs, fnt_Ifi(font));
    FD_KERNINGPAIR* kern = fnt_KerningPairs(font);
    const BYTE* pair = table->data + fd_Dword(copy, FD_KERNING) + 2;
    for (DWORD i = 0; i < pairs; ++i, pair += 4)
        kern[i] = FD_KERNINGPAIR{fnt_WesternChar(pair[0]), fnt_WesternChar(pair[1]),
                                 static_cast<FWORD>(load16(pair + 2))};
    // The sum of the parts: the IFIMETRICS as built must fill the room it was given.
    if (align8(fnt_Ifi(font)->cjThis) != l.ifi_size || l.ifi + l.ifi_size != l.kerning) {
        HeapFree(pdev->heap, 0, font);
        *dropped = true;
        return nullptr;
    }
    return font;
}

void free_fonts(PDEV* pdev, DeviceFontRecord** fonts, DWORD count)
{
    for (DWORD i = 0; i < count; ++i) HeapFree(pdev->heap, 0, fonts[i]);
    HeapFree(pdev->heap, 0, fonts);
}

}  // namespace

DWORD fnt_BuildDeviceFonts(PDEV* pdev)
{
    if (!pdev || !pdev->model_primary)
        return 0;
    pdev->fonts = nullptr;
    pdev->font_count = 0;
    const WORD records = ddd_GetRecordCount(pdev->model_primary, kFontRecordKind);
    if (records == 0)
        return 0;
    auto* fonts = static_cast<DeviceFontRecord**>(
        HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(DeviceFontRecord*) * records));
    if (!fonts)
        return 0;
    WCHAR* truetype = fnt_ListTrueTypeFamilies();
    DWORD count = 0;
    std::string previous;
    bool dropped = false;
    for (WORD position = 1; position <= records && !dropped; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_FULL, pdev->model_primary, pdev->model_base, kFontRecordKind, position,
                                 &record) != DDD_OK)
            continue;
        const auto* model_font = reinterpret_cast<const DddFontRecord*>(record);
        FontCodeTable table;
        const bool readable =
            model_font->payload && fnt_OpenCodeTable(model_font->payload, model_font->payload_size, &table);
        const std::string family = readable ? family_of(table) : std::string();
        const bool repeated = readable && !previous.empty() && family == previous;
        previous = family;
        if (readable && !repeated && !listed(truetype, model_font->second_text.text))
            if (DeviceFontRecord* font = build_font(pdev, model_font->payload, model_font->payload_size, &dropped))
                fonts[count++] = font;
        ddd_FreeRecordByKind(&record, kFontRecordKind);
    }
    if (truetype)
        GlobalFree(truetype);
    if (dropped || count == 0) {
        free_fonts(pdev, fonts, count);
        return 0;
    }
    pdev->fonts = fonts;
    pdev->font_count = count;
    return count;
}

DeviceFontRecord* fnt_DeviceFont(PDEV* pdev, ULONG face)
{
    if (!pdev || face == 0 || face > pdev->font_count || !pdev->fonts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev->fonts[face - 1];
}
