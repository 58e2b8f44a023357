// Demo step: reads and writes a few settings by FuncID in a fresh DevmodeBuffer and SettingsBlock.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {


// Writes a series of numbered settings into two zeroed buffers through dma_SetValue and reads a
// list of them back through dma_GetValue. put and show print the result code of each call, and
// main carries on after a failed one, so the printed text is the outcome and the exit code stays
// 0.
void show(WORD id, const BYTE* devmode, const BYTE* block) {
    WORD type = 0, area = 0;
    LONG length = 0;
    UINT_PTR value = 0;
    WORD rc = dma_GetValue(id, devmode, block, &type, &length, &value, &area);
    if (rc != ITEM_DONE) {
        std::printf("  get %5u -> result %u\n", id, rc);
        return;
    }
    if (type == VALUE_WTEXT) {
        // For text, value is a byte offset and area picks its base: 2 is the block, 1 the part of
        // the devmode buffer after kDevmodeAreaSize, anything else the buffer's start.
        const BYTE* base = area == 2 ? block : devmode + (area == 1 ? kDevmodeAreaSize : 0);
        // length counts bytes including the terminator: 26 bytes give 26 / 2 - 1 = 12 characters.
        std::u16string text(reinterpret_cast<const char16_t*>(base + value),
                            static_cast<std::size_t>(length / 2 - 1));
        std::printf("  get %5u -> area %u offset %zu text \"%s\"\n", id, area, static_cast<std::size_t>(value),
                    win32::wide_to_utf8(text).c_str());
    } else {
        std::printf("  get %5u -> area %u type %u length %d value %zu (0x%zx)\n", id, area, type, length,
                    static_cast<std::size_t>(value), static_cast<std::size_t>(value));
    }
}

void put(WORD id, WORD type, LONG size, DWORD value, BYTE* devmode, BYTE* block) {
    // Passes the address of a DWORD even for two-byte types; on a little-endian machine its first
    // two bytes are the low half.
    WORD rc = dma_SetValue(id, devmode, block, type, size, &value);
    std::printf("  set %5u = %u (type %u, size %d) -> result %u\n", id, value, type, size, rc);
}

}  // namespace

int main() {
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0);
    std::vector<BYTE> block(kSettingsBlockSize, 0);
    BYTE* dm = devmode.data();
    BYTE* sb = block.data();

    std::printf("fresh DevmodeBuffer (%zu bytes) and SettingsBlock (%zu bytes)\n", devmode.size(), block.size());
    put(257, VALUE_UINT16, 2, 21048, dm, sb);
    put(258, VALUE_UINT16, 2, 4103, dm, sb);
    std::u16string model = u"Colour Laser";
    // A text item is handed over as the address of a pointer to the characters, hence &text below.
    const char16_t* text = model.c_str();
    std::printf("  set   259 = \"Colour Laser\" -> result %u\n",
                dma_SetValue(259, dm, sb, VALUE_WTEXT, 64, &text));
    put(7, VALUE_INT16, 2, 1, dm, sb);
    // Puts 600 in both 16-bit halves: 0x02580258.
    put(14, VALUE_UINT32, 4, 600u * 65536u + 600u, dm, sb);
    put(264, VALUE_UINT16, 2, 0x0105, dm, sb);
    put(1284, VALUE_UINT32, 4, 1, dm, sb);
    put(295, VALUE_UINT16, 2, 4, dm, sb);
    put(320, VALUE_UINT16, 2, 3, dm, sb);
    put(267, VALUE_UINT16, 2, 7, dm, sb);
    put(8202, VALUE_UINT16, 2, 5432, dm, sb);
    put(4097, VALUE_BOOL, 4, 1, dm, sb);

    std::printf("reading back\n");
    // 20, 21, 260, 326 and 325 were not set by number above; their lines show what the earlier
    // writes left for them.
    for (WORD id : {257, 258, 259, 7, 14, 20, 21, 264, 1284, 260, 326, 325, 8202, 4097})
        show(id, dm, sb);
    std::printf("items that are not there\n");
    for (WORD id : {9000, 289}) show(id, dm, sb);
    return 0;
}
