// What a test sets of the display (palette or true colour) and the records tests read of it:
// palettes made and blits from bitmap resources.
#include <atomic>
#include <mutex>

#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/gdi_objects.h"

namespace gdi {
namespace {

std::atomic<bool> g_palette_display{false};
std::atomic<bool> g_recording{false};
std::atomic<std::size_t> g_palettes_created{0};

struct BlitRecord {
    std::mutex lock;
    std::vector<ResourceBlit> blits;
};

BlitRecord& blit_record()
{
    static auto* record = new BlitRecord;
    return *record;
}

}  // namespace

void note_palette_created()
{
    ++g_palettes_created;
}

void set_palette_display(bool palette)
{
    g_palette_display = palette;
}

bool palette_display()
{
    return g_palette_display;
}

std::size_t palettes_created()
{
    return g_palettes_created;
}

void record_resource_blits(bool on)
{
    g_recording = on;
    if (!on)
        resource_blits_take();
}

std::vector<ResourceBlit> resource_blits_take()
{
    BlitRecord& r = blit_record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<ResourceBlit> taken;
    taken.swap(r.blits);
    return taken;
}

void note_resource_blit(DWORD resource, LONG x, LONG y, LONG width, LONG height, DWORD rop, bool into_monochrome)
{
    if (!g_recording || resource == 0)
        return;
    BlitRecord& r = blit_record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.blits.push_back(ResourceBlit{resource, x, y, width, height, rop, into_monochrome});
}

}  // namespace gdi
