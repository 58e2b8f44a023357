// MessageBeep's record.
#include "platform/ui/sound.h"

#include <mutex>

#include "platform/win32/clock.h"

namespace {

// Keeps the type and tick of each MessageBeep call in one locked list, which beep_calls_take hands
// over and empties.
struct BeepRecord {
    std::mutex lock;
    std::vector<ui::BeepCall> calls;
};

BeepRecord& record()
{
    static auto* r = new BeepRecord;
    return *r;
}

}  // namespace

extern "C" BOOL MessageBeep(UINT type)
{
    BeepRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    // The tick is read under the lock, so calls are stored in the order they were timed.
    r.calls.push_back(ui::BeepCall{type, GetTickCount()});
    return TRUE;
}

namespace ui {

std::vector<BeepCall> beep_calls_take()
{
    BeepRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<BeepCall> out;
    out.swap(r.calls);
    return out;
}

}  // namespace ui
