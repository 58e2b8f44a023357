// The document-property file: its blocks, the splitter and the path rule for its files.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"
#include "settings_items/dma_api.h"

constexpr DWORD kNdevFormatMarker = 21048;
constexpr std::size_t kNdevHeaderSize = 24;
constexpr std::size_t kTmbHeaderSize = 20;

// The largest file the three blocks make: the NDEV001 and TMBINFO blocks each at most the
// 76032 bytes a printer-data record holds (where the driver keeps them besides this file),
// and a fax block of 65535 entries.
constexpr std::size_t kDocPropRecordMaxBytes = 76032;
constexpr std::size_t kDocPropFileMaxBytes = 2 * kDocPropRecordMaxBytes + 1442 + 65535 * std::size_t{742};

// Where each block lies in a file image; length 0 for an absent block.
struct DocPropSplit {
    std::size_t offset[3];
    std::size_t length[3];
};

// Splits a file image into its blocks, in file order: an image that can hold an NDEV001 header
// starts with that block, the others are found by their tags. DMA_OK, or
// DMA_ERR_FILE_MALFORMED for a wrong tag, marker or a length past the data.
int32_t dma_SplitDocPropBlocks(const BYTE* image, std::size_t size, DocPropSplit* out);

// True when the bytes start with a whole NDEV001 block (tag, marker, length within them).
bool dma_StartsWithNdevBlock(const BYTE* data, std::size_t size);

// Copies a split image into the caller's buffers: DMA_ERR_BUFFER (the three sizes written)
// when a buffer is missing or too small, else DMA_OK with the sizes written.
int32_t dma_HandOutDocPropBlocks(const BYTE* image, const DocPropSplit& split, DmaDocPropBlocks* blocks);

// Only the driver's own temporary files ("TQF<hex>.tmp" in the user's temporary directory)
// are opened for these files.
bool dma_IsAcceptedDocPropPath(const std::u16string& path);
