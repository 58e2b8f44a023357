// Finding public items in a handle, and the scrambled and fax header ids.
#include "settings_items/public_common.h"

#include "settings_items/dma_id_map.h"

// Public ids are resolved to engine items here, and numbers are read or written through the
// handle's devmode and settings block. Each step reports failure to its caller instead of going on
// with a missing item.
int dma_ScrambledTextLimit(WORD dmaid) {
    if (dmaid < 0x9001 || dmaid > 0x9008) return 0;
    return dmaid == 0x9005 ? 21 : 13;
}

bool dma_IsFaxHeaderId(WORD dmaid) { return dmaid == DMA_ID_FAX_HEADER_1 || dmaid == DMA_ID_FAX_HEADER_2; }

int32_t dma_LocatePublicItem(const DmaHandle* handle, WORD dmaid, WORD* func_id, ItemLocation* at) {
    WORD id = dma_DMAIDToFuncID(dmaid);
    if (id == 0) return DMA_ERR_UNKNOWN_ID;
    if (dma_FindItem(id, handle->devmode, handle->settings_block, at) != ITEM_DONE) return DMA_ERR_FAILED;
    *func_id = id;
    return DMA_OK;
}

// A failed read still leaves the cell at 0, so callers must check the result to tell it from a
// stored 0.
bool dma_ReadNumber(const DmaHandle* handle, WORD func_id, UINT_PTR* cell, WORD* type, LONG* length) {
    WORD area = 0;
    *cell = 0;
    return dma_GetValue(func_id, handle->devmode, handle->settings_block, type, length, cell, &area) == ITEM_DONE;
}

bool dma_WriteNumber(const DmaHandle* handle, WORD func_id, DWORD value, bool use_exchange) {
    ItemLocation at;
    if (dma_FindItem(func_id, handle->devmode, handle->settings_block, &at) != ITEM_DONE) return false;
    WORD type = at.item->value_type;
    // An exchange_type of 0 means there is none, so the stored type is kept.
    if (use_exchange && at.item->exchange_type != 0) type = static_cast<WORD>(at.item->exchange_type);
    int width = dma_GetTypeSize(type);
    // A negative width is refused before it can reach dma_SetValue as a length.
    if (width < 0) return false;
    return dma_SetValue(func_id, handle->devmode, handle->settings_block, type, width, &value) == ITEM_DONE;
}
