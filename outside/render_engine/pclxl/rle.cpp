// PackBits coding of image rows.
#include "outside/render_engine/pclxl/rle.h"

namespace hbre::pclxl {

namespace {

constexpr std::size_t kMaxRun = 128;
// A repeat of two costs what a literal of two does, and ending a literal around it costs a
// header more; so only runs of three or more leave the literals.
constexpr std::size_t kLeastRepeat = 3;

std::size_t run_at(const BYTE* data, std::size_t size, std::size_t at)
{
    std::size_t run = 1;
    while (at + run < size && run < kMaxRun && data[at + run] == data[at])
        ++run;
    return run;
}

}  // namespace

void rle_encode(const BYTE* data, std::size_t size, std::vector<BYTE>* out)
{
    std::size_t at = 0;
    while (at < size) {
        const std::size_t run = run_at(data, size, at);
        if (run >= kLeastRepeat || (run == 2 && at + run == size)) {
            out->push_back(static_cast<BYTE>(257 - run));
            out->push_back(data[at]);
            at += run;
            continue;
        }
        // Literals up to the next run of three or more.
        std::size_t end = at + 1;
        while (end < size && end - at < kMaxRun && run_at(data, size, end) < kLeastRepeat)
            ++end;
        out->push_back(static_cast<BYTE>(end - at - 1));
        out->insert(out->end(), data + at, data + end);
        at = end;
    }
}

}  // namespace hbre::pclxl
