// Fuzzes the font data of a model font record: any bytes are refused or opened as a code table
// whose every lookup stays inside them, and the metrics built from them fill exactly the size
// they report.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/frontend/device_font.h"
#include "render/frontend/font_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x20000)
        return 0;
    // An exact copy, so that a read past the end is a read past the allocation.
    const std::vector<BYTE> bytes(data, data + size);
    FontCodeTable table;
    if (!fnt_OpenCodeTable(bytes.data(), static_cast<DWORD>(bytes.size()), &table))
        return 0;
    for (DWORD code = 0; code < 0x10000; code += code < 512 ? 1 : 97)
        if (fnt_MapCode(&table, static_cast<WORD>(code)) < -1)
            __builtin_trap();
    FontCodeTable fresh;
    fnt_OpenCodeTable(bytes.data(), static_cast<DWORD>(bytes.size()), &fresh);
    WORD widths[kFontWidths];
    fnt_BuildWidths(bytes.data(), &fresh, widths);
    BYTE metrics[kFontMetricsBlock] = {};
    const DWORD ifi_size = fnt_IfiMetricsSize(&fresh);
    std::vector<ULONGLONG> ifi((ifi_size + 7) / 8);
    fnt_BuildIfiMetrics(bytes.data(), metrics, &fresh, 0, reinterpret_cast<IFIMETRICS*>(ifi.data()));
    if (reinterpret_cast<IFIMETRICS*>(ifi.data())->cjThis != ifi_size)
        __builtin_trap();
    return 0;
}
