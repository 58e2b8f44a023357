// The public id map (DmaIdMap): DMAID <-> FuncID pairs in 14 rows.
#include "settings_items/dma_id_map.h"

#include <array>
#include <cstddef>

namespace {

// DMAIDs first..last pair with FuncIDs func_id.. rising together; grouped by row.
struct IdRun {
    WORD first;
    // Inclusive: a run of a single id has first equal to last.
    WORD last;
    WORD func_id;
};

// The source of both directions of the map. In {0x0121, 0x0122, 1832} the id 0x0122 becomes 1833.
// Ids between runs, such as 0x0231 to 0x023C, have no FuncID. Each run must lie wholly inside one
// row's range. Several DMAIDs may share a FuncID: 0x0427 and 0x9001 both give 5159.
constexpr IdRun kIdRuns[] = {
    {0x0001, 0x0019, 1},
    {0x0101, 0x0120, 257},
    {0x0121, 0x0122, 1832},
    {0x0123, 0x012F, 291},
    {0x0130, 0x0150, 304},
    {0x0151, 0x0151, 1829},
    {0x0152, 0x015A, 338},
    {0x015B, 0x015B, 1831},
    {0x015C, 0x015F, 348},
    {0x0160, 0x0179, 352},
    {0x017A, 0x017A, 1830},
    {0x017B, 0x018F, 379},
    {0x0190, 0x019E, 400},
    {0x019F, 0x01B2, 1834},
    {0x01B3, 0x01BF, 435},
    {0x1001, 0x1008, 448},
    {0x1009, 0x1016, 458},
    {0x01C1, 0x01CE, 1281},
    {0x01CF, 0x01CF, 4129},
    {0x01D0, 0x01F3, 1296},
    {0x01F4, 0x0200, 1335},
    {0x03C1, 0x03CB, 1348},
    {0x03D8, 0x03D8, 1371},
    {0x0201, 0x0224, 1793},
    {0x0225, 0x0228, 1855},
    {0x0229, 0x0230, 1861},
    {0x023D, 0x0242, 1882},
    {0x0301, 0x0320, 4097},
    {0x0321, 0x032A, 4353},
    {0x032B, 0x032C, 4366},
    {0x032D, 0x0336, 4130},
    {0x0337, 0x0337, 4368},
    {0x0338, 0x0339, 4140},
    {0x0381, 0x03A0, 4609},
    {0x0401, 0x0401, 5121},
    {0x0402, 0x0402, 1333},
    {0x0403, 0x0403, 5123},
    {0x0404, 0x0404, 1332},
    {0x0405, 0x0405, 4365},
    {0x0406, 0x0407, 5126},
    {0x0408, 0x0408, 1334},
    {0x0409, 0x040C, 5129},
    {0x040D, 0x040D, 456},
    {0x040E, 0x0412, 5134},
    {0x0413, 0x0414, 1859},
    {0x0415, 0x041E, 5141},
    {0x041F, 0x041F, 457},
    {0x0420, 0x0421, 5152},
    {0x0422, 0x0422, 4363},
    {0x0423, 0x0425, 5155},
    {0x0426, 0x0426, 4364},
    {0x0427, 0x0457, 5159},
    {0x0501, 0x0501, 8201},
    {0x0511, 0x0512, 8202},
    {0x051B, 0x051E, 8204},
    {0x051F, 0x0528, 5889},
    {0x0529, 0x0532, 5909},
    {0x0533, 0x053C, 5929},
    {0x053D, 0x0587, 6145},
    {0x0588, 0x0591, 6401},
    {0x0592, 0x0595, 8208},
    {0x0596, 0x059F, 5899},
    {0x0600, 0x0609, 5919},
    {0x060A, 0x0613, 5939},
    {0x0614, 0x0614, 8212},
    {0x0615, 0x067D, 6220},
    {0x067E, 0x0687, 6411},
    {0x0688, 0x0689, 8213},
    {0x9001, 0x9003, 5159},
    {0x9004, 0x9004, 5175},
    {0x9005, 0x9005, 1858},
    {0x9006, 0x9007, 5181},
    {0x9008, 0x9008, 5185},
};

// Sizes a row's array at compile time, so it must select the same runs as expand_row. For 0x0001
// to 0x0019 it gives 25.
constexpr std::size_t count_pairs(WORD first, WORD last) {
    std::size_t n = 0;
    for (const IdRun& run : kIdRuns)
        if (run.first >= first && run.last <= last) n += run.last - run.first + 1u;
    return n;
}

// Unrolls the runs inside First..Last into single pairs while compiling, in table order, so the
// lookups need no setup at run time.
template <WORD First, WORD Last>
constexpr auto expand_row() {
    // The extra element holds the end mark.
    std::array<DmaIdPair, count_pairs(First, Last) + 1> pairs{};
    std::size_t k = 0;
    for (const IdRun& run : kIdRuns) {
        if (run.first < First || run.last > Last) continue;
        // The counter is wider than WORD, so a run ending at 0xFFFF would still end the loop
        // instead of wrapping to 0.
        for (unsigned id = run.first; id <= run.last; ++id)
            pairs[k++] = DmaIdPair{static_cast<WORD>(id), static_cast<WORD>(run.func_id + (id - run.first))};
    }
    // DMAID 0 belongs to no run, which lets it mark the end of a row for the lookups.
    pairs[k] = DmaIdPair{0, 0};
    return pairs;
}

constexpr auto kRow1 = expand_row<0x0001, 0x0019>();
constexpr auto kRow2 = expand_row<0x0101, 0x012F>();
constexpr auto kRow3 = expand_row<0x0130, 0x015F>();
constexpr auto kRow4 = expand_row<0x0160, 0x018F>();
constexpr auto kRow5 = expand_row<0x0190, 0x01BF>();
constexpr auto kRow6 = expand_row<0x1001, 0x1016>();
constexpr auto kRow7 = expand_row<0x01C1, 0x0200>();
constexpr auto kRow8 = expand_row<0x03C1, 0x03D8>();
constexpr auto kRow9 = expand_row<0x0201, 0x0242>();
constexpr auto kRow10 = expand_row<0x0301, 0x0339>();
constexpr auto kRow11 = expand_row<0x0381, 0x03A0>();
constexpr auto kRow12 = expand_row<0x0401, 0x0457>();
constexpr auto kRow13 = expand_row<0x0501, 0x0689>();
constexpr auto kRow14 = expand_row<0x9001, 0x9008>();

// The 14 taken off are the end marks, one per row.
constexpr std::size_t kPairCount = kRow1.size() + kRow2.size() + kRow3.size() + kRow4.size() +
                                   kRow5.size() + kRow6.size() + kRow7.size() + kRow8.size() +
                                   kRow9.size() + kRow10.size() + kRow11.size() + kRow12.size() +
                                   kRow13.size() + kRow14.size() - 14;
// Adding or removing ids means changing kDmaIdPairCount as well. A run that crosses a row's border
// is skipped by the rows on both sides, which lowers the sum and stops the build here.
static_assert(kPairCount == kDmaIdPairCount);

}  // namespace

// The bounds repeat the arguments of expand_row above and must change with them, or ids in the row
// are not found. The rows are not sorted by DMAID (0x1001 stands before 0x01C1), so a binary
// search over them would fail. The null row ends both walks.
const DmaIdRow DmaIdMap[kDmaIdRowCount + 1] = {
    {kRow1.data(), 0x0001, 0x0019},  {kRow2.data(), 0x0101, 0x012F},  {kRow3.data(), 0x0130, 0x015F},
    {kRow4.data(), 0x0160, 0x018F},  {kRow5.data(), 0x0190, 0x01BF},  {kRow6.data(), 0x1001, 0x1016},
    {kRow7.data(), 0x01C1, 0x0200},  {kRow8.data(), 0x03C1, 0x03D8},  {kRow9.data(), 0x0201, 0x0242},
    {kRow10.data(), 0x0301, 0x0339}, {kRow11.data(), 0x0381, 0x03A0}, {kRow12.data(), 0x0401, 0x0457},
    {kRow13.data(), 0x0501, 0x0689}, {kRow14.data(), 0x9001, 0x9008}, {nullptr, 0, 0},
};

// Picks the row by its bounds, then walks its pairs up to the end mark; 0 means the id has no
// FuncID.
WORD dma_DMAIDToFuncID(WORD dmaid) {
    for (const DmaIdRow* row = DmaIdMap; row->pairs != nullptr; ++row) {
        if (dmaid < row->first || dmaid > row->last) continue;
        for (const DmaIdPair* pair = row->pairs; pair->dmaid != 0; ++pair)
            if (pair->dmaid == dmaid) return pair->func_id;
        // Row ranges do not overlap, so an id missing from its row, such as 0x0231, cannot be in a
        // later one.
        return 0;
    }
    return 0;
}

// FuncIDs are not grouped by row bounds, so this walks the pairs from the start and the first
// match wins. For 5159 that is 0x0427, because its row comes before the one with 0x9001;
// converting 0x9001 to a FuncID and back therefore does not return 0x9001.
WORD dma_FuncIDToDMAID(WORD func_id) {
    if (func_id == 0) return 0;
    for (const DmaIdRow* row = DmaIdMap; row->pairs != nullptr; ++row)
        for (const DmaIdPair* pair = row->pairs; pair->dmaid != 0; ++pair)
            if (pair->func_id == func_id) return pair->dmaid;
    return 0;
}
