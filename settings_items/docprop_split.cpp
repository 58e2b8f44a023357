// Splitting a document-property file image into its NDEV001, TMBINFO and DFAX001 blocks.
#include <cstdint>
#include <cstring>

#include "platform/win32/byte_order.h"
#include "settings_items/docprop_file.h"
#include "settings_items/fax_block.h"

namespace {

enum Block { NDEV = 0, TMB = 1, FAX = 2 };

// Length of the block at `at` when its tag is `which`; 0 when another tag is there;
// -1 when the block is malformed (marker or length past the data).
long long block_length(const BYTE* at, std::size_t remaining, Block which) {
    switch (which) {
    case NDEV:
        if (remaining < kNdevHeaderSize || !dma_HasBlockTag(at, kNdevBlockTag)) return 0;
        if (load32(at + 16) != kNdevFormatMarker) return -1;
        // Compared in 64 bits so that a huge length cannot wrap past the check.
        if (std::uint64_t{load32(at + 20)} > remaining - kNdevHeaderSize) return -1;
        return static_cast<long long>(kNdevHeaderSize + load32(at + 20));
    case TMB:
        if (remaining < kTmbHeaderSize || !dma_HasBlockTag(at, kTmbBlockTag)) return 0;
        if (std::uint64_t{load32(at + 16)} > remaining - kTmbHeaderSize) return -1;
        return static_cast<long long>(kTmbHeaderSize + load32(at + 16));
    case FAX: {
        if (remaining < kFaxBlockHeaderSize || !dma_HasBlockTag(at, kFaxBlockTag)) return 0;
        WORD count;
        std::memcpy(&count, at + kFaxCountOffset, 2);
        std::uint64_t need = kFaxBlockHeaderSize + std::uint64_t{count} * kFaxEntrySize;
        if (need > remaining) return -1;
        return static_cast<long long>(need);
    }
    }
    return -1;
}

}  // namespace

// A file that can hold an NDEV001 header starts with one; after it a block is recognised by
// its tag, so that a file written without its TMBINFO block reads back. Bytes after the last
// block are ignored; a rest after a block that could hold a block header but starts with no
// expected tag is malformed.
int32_t dma_SplitDocPropBlocks(const BYTE* image, std::size_t size, DocPropSplit* out) {
    *out = DocPropSplit{};
    std::size_t pos = 0;
    int next = NDEV;
    if (size >= kNdevHeaderSize) {
        long long found = block_length(image, size, NDEV);
        if (found <= 0) return DMA_ERR_FILE_MALFORMED;
        out->length[NDEV] = static_cast<std::size_t>(found);
        pos = out->length[NDEV];
        next = TMB;
    }
    while (next <= FAX) {
        std::size_t remaining = size - pos;
        long long found = 0;
        int which = next;
        for (; which <= FAX; ++which) {
            found = block_length(image + pos, remaining, static_cast<Block>(which));
            if (found != 0) break;
        }
        if (found < 0) return DMA_ERR_FILE_MALFORMED;
        if (found == 0) {
            // Nothing more recognised: a remainder that could start a block is refused.
            std::size_t smallest = next == FAX ? kFaxBlockHeaderSize : kTmbHeaderSize;
            if (remaining >= smallest) return DMA_ERR_FILE_MALFORMED;
            break;
        }
        out->offset[which] = pos;
        out->length[which] = static_cast<std::size_t>(found);
        pos += static_cast<std::size_t>(found);
        next = which + 1;
    }
    return DMA_OK;
}

bool dma_StartsWithNdevBlock(const BYTE* data, std::size_t size) {
    return data != nullptr && block_length(data, size, NDEV) > 0;
}

int32_t dma_HandOutDocPropBlocks(const BYTE* image, const DocPropSplit& split, DmaDocPropBlocks* blocks) {
    DmaBlock* dest[3] = {&blocks->ndev, &blocks->tmb, &blocks->fax};
    bool fits = true;
    for (int i = 0; i < 3; ++i) {
        // The first two buffers are always expected; the third only for a fax block.
        bool needed = i < 2 || split.length[i] != 0;
        if (needed && (dest[i]->data == nullptr || dest[i]->size < split.length[i])) fits = false;
    }
    if (fits)
        for (int i = 0; i < 3; ++i)
            if (split.length[i] != 0) std::memcpy(dest[i]->data, image + split.offset[i], split.length[i]);
    for (int i = 0; i < 3; ++i) dest[i]->size = static_cast<uint32_t>(split.length[i]);
    return fits ? DMA_OK : DMA_ERR_BUFFER;
}
