// The favourites file's id map: the public map less the scrambled string row, with the override list.
#include "driver_core/base/runtime_dmaid.h"

#include "settings_items/dma_id_map.h"

namespace {

// DMAIDs that version-0x5002 favourites files store under their own number, in this order.
constexpr WORD kOverrideIds[] = {
    448,   449,   450,   0x501, 0x502, 0x503, 0x504, 0x505, 0x506, 0x507, 0x508, 0x509, 0x50A, 0x50B,
    0x50C, 0x50D, 0x50E, 0x50F, 0x510, 0x511, 0x512, 0x513, 0x514, 0x515, 0x516, 0x517, 0x518, 0x519,
    0x51A, 0x51B, 0x51C, 0x51D, 0x51E, 0x51F, 0x520, 0x521, 0x522, 0x523, 0x524, 0x525, 0x526, 0x527,
    0x528, 0x529, 0x52A, 0x52B, 0x52C, 0x52D, 0x52E, 0x52F, 0x530, 0x531, 0x532,
};
static_assert(sizeof kOverrideIds / sizeof kOverrideIds[0] == 53);

// The scrambled string items are not settings of the favourites file.
bool is_scrambled_row(const DmaIdRow& row)
{
    return row.first >= 0x9001 && row.last <= 0x9008;
}

}  // namespace

int MapDMAIDToFuncID(WORD dmaid, WORD* func_id, WORD favorites_version)
{
    if (func_id == nullptr)
        return 0;
    if (favorites_version == kFavoritesOverrideVersion)
        for (WORD id : kOverrideIds)
            if (id == dmaid) {
                *func_id = id;
                return 1;
            }
    for (const DmaIdRow* row = DmaIdMap; row->pairs != nullptr; ++row) {
        if (is_scrambled_row(*row) || dmaid < row->first || dmaid > row->last)
            continue;
        for (const DmaIdPair* pair = row->pairs; pair->dmaid != 0; ++pair)
            if (pair->dmaid == dmaid) {
                *func_id = pair->func_id;
                return 1;
            }
        return 0;  // only the first row holding the id is searched
    }
    return 0;
}

int MapFuncIDToDMAID(WORD func_id, WORD* dmaid)
{
    if (dmaid == nullptr)
        return 0;
    for (const DmaIdRow* row = DmaIdMap; row->pairs != nullptr; ++row) {
        if (is_scrambled_row(*row))
            continue;
        for (const DmaIdPair* pair = row->pairs; pair->dmaid != 0; ++pair)
            if (pair->func_id == func_id) {
                *dmaid = pair->dmaid;
                return 1;
            }
    }
    return 0;
}
