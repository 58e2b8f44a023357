// The public id map: DMAIDs of outside callers to FuncIDs of the item engine and back.
#pragma once

#include "platform/win32/types.h"

struct DmaIdPair {
    WORD dmaid;  // 0 ends a pair list
    WORD func_id;
};

struct DmaIdRow {
    const DmaIdPair* pairs;  // null ends the map
    WORD first;
    WORD last;
};

constexpr int kDmaIdRowCount = 14;
constexpr int kDmaIdPairCount = 826;

extern const DmaIdRow DmaIdMap[kDmaIdRowCount + 1];

// FuncID of a DMAID (first row enclosing it, exact pair); 0 when unknown.
WORD dma_DMAIDToFuncID(WORD dmaid);

// First DMAID in row order paired with a FuncID; 0 when none.
WORD dma_FuncIDToDMAID(WORD func_id);
