// Fuzzes the document-property file reader: splitting a file image and handing out its blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "settings_items/docprop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DocPropSplit split;
    if (dma_SplitDocPropBlocks(data, size, &split) != DMA_OK) return 0;
    for (int i = 0; i < 3; ++i) {
        if (split.length[i] == 0) continue;
        if (split.offset[i] + split.length[i] > size) __builtin_trap();
    }
    // Hand the blocks out into buffers of exactly the sizes asked for.
    std::vector<uint8_t> buffers[3];
    DmaDocPropBlocks blocks{};
    DmaBlock* slots[3] = {&blocks.ndev, &blocks.tmb, &blocks.fax};
    for (int i = 0; i < 3; ++i) {
        buffers[i].resize(split.length[i] == 0 ? 1 : split.length[i]);
        *slots[i] = DmaBlock{buffers[i].data(), static_cast<uint32_t>(split.length[i])};
    }
    if (dma_HandOutDocPropBlocks(data, split, &blocks) != DMA_OK) __builtin_trap();
    return 0;
}
