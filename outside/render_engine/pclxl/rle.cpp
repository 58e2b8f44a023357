// PackBits coding of image rows. Rows are mostly long runs (white paper, solid fills), so runs
// are found a machine word at a time.
#include "outside/render_engine/pclxl/rle.h"

#include <cstdint>
#include <cstring>

namespace hbre::pclxl {

namespace {

constexpr std::size_t kMaxRun = 128;
constexpr std::size_t kMaxLiteral = 128;
// A repeat of two costs what a literal of two does, and ending a literal around it costs a
// header more; so only runs of three or more leave the literals.
constexpr std::size_t kLeastRepeat = 3;

// How many bytes from `at` (at most kMaxRun) equal data[at].
std::size_t run_at(const BYTE* data, std::size_t size, std::size_t at)
{
    const std::size_t limit = size - at < kMaxRun ? size - at : kMaxRun;
    const BYTE* p = data + at;
    std::size_t run = 1;
    if (limit >= 8 + 1) {
        const std::uint64_t same = 0x0101010101010101ull * p[0];
        while (run + 8 <= limit) {
            std::uint64_t word;
            std::memcpy(&word, p + run, sizeof word);
            if (word != same)
                break;
            run += 8;
        }
    }
    while (run < limit && p[run] == p[0])
        ++run;
    return run;
}

}  // namespace

std::size_t rle_encode_repeat(BYTE value, std::size_t count, BYTE* out)
{
    BYTE* o = out;
    for (; count >= kMaxRun; count -= kMaxRun) {
        *o++ = static_cast<BYTE>(257 - kMaxRun);
        *o++ = value;
    }
    if (count >= 2) {
        *o++ = static_cast<BYTE>(257 - count);
        *o++ = value;
    } else if (count == 1) {
        *o++ = 0;
        *o++ = value;
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t rle_encode(const BYTE* data, std::size_t size, BYTE* out)
{
    BYTE* o = out;
    std::size_t at = 0;
    while (at < size) {
        std::size_t run = run_at(data, size, at);
        if (run >= kLeastRepeat || (run == 2 && at + run == size)) {
            *o++ = static_cast<BYTE>(257 - run);
            *o++ = data[at];
            at += run;
            continue;
        }
        // Literals up to the next run of three or more.
        std::size_t end = at + run;
        while (end < size && end - at < kMaxLiteral) {
            run = run_at(data, size, end);
            if (run >= kLeastRepeat)
                break;
            end += run;
        }
        if (end - at > kMaxLiteral)
            end = at + kMaxLiteral;
        *o++ = static_cast<BYTE>(end - at - 1);
        std::memcpy(o, data + at, end - at);
        o += end - at;
        at = end;
    }
    return static_cast<std::size_t>(o - out);
}

void rle_encode(const BYTE* data, std::size_t size, std::vector<BYTE>* out)
{
    const std::size_t old = out->size();
    out->resize(old + rle_bound(size));
    out->resize(old + rle_encode(data, size, out->data() + old));
}

}  // namespace hbre::pclxl
