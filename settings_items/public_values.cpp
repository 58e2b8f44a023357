// DMA_GetValue, DMA_SetValue and DMA_QueryStructSize: numbers by public id.
#include "settings_items/public_common.h"

#include "platform/win32/types.h"

namespace {

// Checks shared by both number functions.
int32_t locate_number(const DmaHandle* handle, uint16_t dmaid, WORD* func_id, ItemLocation* at) {
    // The order of these checks decides which error a caller sees: handle first, then fax header
    // ids, then the lookup, and the item's type last, because at->item is filled in by the lookup.
    if (handle == nullptr) return DMA_ERR_FAILED;
    if (dma_IsFaxHeaderId(dmaid)) return DMA_ERR_TEXT_ITEM;
    int32_t found = dma_LocatePublicItem(handle, dmaid, func_id, at);
    if (found != DMA_OK) return found;
    if (at->item->value_type == VALUE_WTEXT) return DMA_ERR_TEXT_ITEM;
    if (at->item->value_type == VALUE_LOGFONT) return DMA_ERR_FONT_ITEM;
    return DMA_OK;
}

}  // namespace

// Errors from locate_number leave *value untouched, while a read that fails later leaves it at 0.
DMA_API int32_t DMA_GetValue(const DmaHandle* handle, uint16_t dmaid, int32_t* value) {
    WORD func_id = 0;
    ItemLocation at;
    int32_t checked = locate_number(handle, dmaid, &func_id, &at);
    if (checked != DMA_OK) return checked;
    // Tested after the id, so a text id with a null value still reports DMA_ERR_TEXT_ITEM.
    if (value == nullptr) return DMA_ERR_FAILED;
    *value = 0;
    UINT_PTR cell = 0;
    WORD type = 0;
    LONG length = 0;
    if (!dma_ReadNumber(handle, func_id, &cell, &type, &length)) return DMA_ERR_FAILED;
    *value = static_cast<int32_t>(static_cast<DWORD>(cell & 0xFFFFFFFFu));
    return DMA_OK;
}

DMA_API int32_t DMA_SetValue(const DmaHandle* handle, uint16_t dmaid, int32_t value) {
    WORD func_id = 0;
    ItemLocation at;
    int32_t checked = locate_number(handle, dmaid, &func_id, &at);
    if (checked != DMA_OK) return checked;
    // The cast keeps the bit pattern: -1 is passed on as 0xFFFFFFFF, and the cast in DMA_GetValue
    // turns such a pattern back into -1.
    return dma_WriteNumber(handle, func_id, static_cast<DWORD>(value), false) ? DMA_OK : DMA_ERR_FAILED;
}

// These sizes repeat record_size in kLayouts and must change together with it.
DMA_API int32_t DMA_QueryStructSize(int32_t kind) {
    switch (kind) {
    case DMA_KIND_WATERMARK: return 308;
    case DMA_KIND_TEXT: return 706;
    case DMA_KIND_MARGIN: return 20;
    case DMA_KIND_FAX: return 742;
    case DMA_KIND_FAX_HEADER: return 1442;
    default: return 0;
    }
}

// The library's entry point has nothing to set up.
extern "C" BOOL DllMain(HANDLE module, DWORD reason, LPVOID reserved) { return TRUE; }
