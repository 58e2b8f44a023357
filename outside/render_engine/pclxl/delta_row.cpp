// Delta-row coding of image rows, comparing a machine word at a time where rows agree.
#include "outside/render_engine/pclxl/delta_row.h"

#include <cstdint>
#include <cstring>

namespace hbre::pclxl {

namespace {

// Codes an image row as the bytes that differ from the row before. A search skips the bytes that
// agree, then a run of up to eight differing bytes is copied out behind its command, and the two
// steps alternate until the row ends. The caller keeps both rows and passes the earlier one as the
// seed.
constexpr std::size_t kMaxReplaced = 8;
constexpr std::size_t kOffsetMore = 31;
constexpr std::size_t kOffsetByteMore = 255;
constexpr std::size_t kMaxCount = 0xFFFF;

// The first byte from `at` where the rows differ, or `size`.
std::size_t next_difference(const BYTE* row, const BYTE* seed, std::size_t size, std::size_t at)
{
    while (at + 8 <= size) {
        std::uint64_t a, b;
        std::memcpy(&a, row + at, sizeof a);
        std::memcpy(&b, seed + at, sizeof b);
        if (a != b)
            break;
        at += 8;
    }
    while (at < size && row[at] == seed[at])
        ++at;
    return at;
}

}  // namespace

std::size_t delta_row_encode(const BYTE* row, const BYTE* seed, std::size_t size, BYTE* out)
{
    BYTE* o = out + 2;
    std::size_t column = 0;  // the end of the last replacement
    std::size_t at = next_difference(row, seed, size, 0);
    while (at < size) {
        std::size_t end = at + 1;
        while (end < size && end - at < kMaxReplaced && row[end] != seed[end])
            ++end;
        std::size_t offset = at - column;
        const BYTE replaced = static_cast<BYTE>((end - at - 1) << 5);
        // Offsets 0 to 30 fit the command byte. An offset of 300 writes 31, then 255, then 14; one
        // of exactly 31 still needs a closing 0, or the first replacing byte would be read as an
        // offset.
        if (offset < kOffsetMore) {
            *o++ = static_cast<BYTE>(replaced | offset);
        } else {
            *o++ = static_cast<BYTE>(replaced | kOffsetMore);
            for (offset -= kOffsetMore; offset >= kOffsetByteMore; offset -= kOffsetByteMore)
                *o++ = static_cast<BYTE>(kOffsetByteMore);
            *o++ = static_cast<BYTE>(offset);
        }
        std::memcpy(o, row + at, end - at);
        o += end - at;
        column = end;
        at = next_difference(row, seed, size, end);
    }
    const std::size_t count = static_cast<std::size_t>(o - out) - 2;
    // Tested after the whole row is coded, so `out` needs its full bound even when 0 is returned.
    if (count > kMaxCount)
        return 0;
    out[0] = static_cast<BYTE>(count);
    out[1] = static_cast<BYTE>(count >> 8);
    return count + 2;
}

}  // namespace hbre::pclxl
