// The levels of a picture: one black point and one white point for all three components,
// so that stretching keeps the balance of the colours.
#include "outside/colour_library/vlx_levels.h"

#include <cstring>

namespace {

// Components left out at each end before the black and white points are taken: one in a
// thousand, so that a few stray dust or highlight pixels do not hold the range open.
constexpr std::uint64_t kOutlierShare = 1000;
// A picture of fewer levels than this (a flat fill, a faint scan) is left as it is rather
// than stretched into noise.
constexpr int kMinimumSpan = 64;

}  // namespace

void vlx_ResetLevels(VlxLevels* levels)
{
    std::memset(levels, 0, sizeof *levels);
}

void vlx_GatherLevels(VlxLevels* levels, const BYTE* components, std::size_t bytes)
{
    // Four partial histograms let consecutive equal bytes count without waiting on each other.
    std::uint32_t partial[4][256] = {};
    std::size_t i = 0;
    while (i < bytes) {
        // Counts of a run this long fit 32 bits.
        const std::size_t run_end = bytes - i > (std::size_t{1} << 30) ? i + (std::size_t{1} << 30) : bytes;
        for (; i + 4 <= run_end; i += 4) {
            ++partial[0][components[i]];
            ++partial[1][components[i + 1]];
            ++partial[2][components[i + 2]];
            ++partial[3][components[i + 3]];
        }
        for (; i < run_end; ++i)
            ++partial[0][components[i]];
        for (int v = 0; v < 256; ++v) {
            levels->histogram[v] += std::uint64_t{partial[0][v]} + partial[1][v] + partial[2][v] + partial[3][v];
            partial[0][v] = partial[1][v] = partial[2][v] = partial[3][v] = 0;
        }
    }
    levels->count += bytes;
}

bool vlx_ChooseLevels(const VlxLevels* levels, BYTE table[256])
{
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<BYTE>(v);
    const std::uint64_t outliers = levels->count / kOutlierShare;
    int low = 0;
    for (std::uint64_t seen = 0; low < 255; ++low) {
        seen += levels->histogram[low];
        if (seen > outliers)
            break;
    }
    int high = 255;
    for (std::uint64_t seen = 0; high > 0; --high) {
        seen += levels->histogram[high];
        if (seen > outliers)
            break;
    }
    const int span = high - low;
    if (span < kMinimumSpan || (low == 0 && high == 255))
        return false;
    for (int v = 0; v < 256; ++v) {
        if (v <= low)
            table[v] = 0;
        else if (v >= high)
            table[v] = 255;
        else
            table[v] = static_cast<BYTE>(((v - low) * 510 + span) / (2 * span));
    }
    return true;
}
