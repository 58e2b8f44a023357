// Shared steps of the public DMA_* functions: finding an item by DMAID in a handle.
#pragma once

#include "settings_items/dma_api.h"
#include "settings_items/item_engine.h"

// The clear-text limit (bytes with NUL) of a scrambled DMAID, 0 for any other id.
int dma_ScrambledTextLimit(WORD dmaid);

bool dma_IsFaxHeaderId(WORD dmaid);

// Finds the item of a DMAID in the handle's buffers: DMA_OK, DMA_ERR_UNKNOWN_ID, or
// DMA_ERR_FAILED when the engine cannot locate it.
int32_t dma_LocatePublicItem(const DmaHandle* handle, WORD dmaid, WORD* func_id, ItemLocation* at);

// Reads a numeric item in its exchange width into a zeroed pointer-wide cell.
bool dma_ReadNumber(const DmaHandle* handle, WORD func_id, UINT_PTR* cell, WORD* type, LONG* length);

// Writes a number in the item's stored type and width (its exchange type for a byte
// item given as 16 bits when use_exchange is set).
bool dma_WriteNumber(const DmaHandle* handle, WORD func_id, DWORD value, bool use_exchange);
