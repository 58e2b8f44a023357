// The FaxBlock's tag and entry count: DMA_GetFaxAddressNum and DMA_SetFaxAddressNum.
#include "settings_items/fax_block.h"

#include <cstring>

#include "settings_items/public_common.h"

namespace {
constexpr WORD kFaxCountItem = 380;
}

bool dma_HasBlockTag(const BYTE* block, const char16_t (&tag)[8]) {
    return std::memcmp(block, tag, kBlockTagBytes) == 0;
}

void dma_WriteBlockTag(BYTE* block, const char16_t (&tag)[8]) { std::memcpy(block, tag, kBlockTagBytes); }

DMA_API int32_t DMA_GetFaxAddressNum(const void* fax_block, int32_t* count) {
    if (fax_block == nullptr || count == nullptr) return DMA_ERR_FAILED;
    const BYTE* block = static_cast<const BYTE*>(fax_block);
    if (!dma_HasBlockTag(block, kFaxBlockTag)) return DMA_ERR_FAILED;
    WORD n;
    std::memcpy(&n, block + kFaxCountOffset, 2);
    *count = n;
    return DMA_OK;
}

// The count is checked against the block and its 16-bit field before anything is written,
// so that later readers never find a count the block cannot hold.
DMA_API int32_t DMA_SetFaxAddressNum(const DmaHandle* handle, int32_t number, int32_t relative) {
    if (handle == nullptr) return DMA_ERR_FAILED;
    if (handle->fax_block == nullptr || !dma_HasBlockTag(handle->fax_block, kFaxBlockTag)) return DMA_ERR_FAILED;
    long long count = number;
    if (relative != 0) {
        UINT_PTR cell = 0;
        WORD type = 0;
        LONG length = 0;
        if (!dma_ReadNumber(handle, kFaxCountItem, &cell, &type, &length)) return DMA_ERR_FAILED;
        count += static_cast<WORD>(cell);
    }
    if (count < 0 || count > 0xFFFF) return DMA_ERR_FAILED;
    if (!dma_WriteNumber(handle, kFaxCountItem, static_cast<DWORD>(count), false)) return DMA_ERR_FAILED;
    WORD stored = static_cast<WORD>(count);
    std::memcpy(handle->fax_block + kFaxCountOffset, &stored, 2);
    return DMA_OK;
}
