// Memory DCs: a DC whose surface is the bitmap selected into it, a 1 x 1 monochrome stock bitmap
// until the application selects one of its own; a bitmap is selected into one DC at a time.
#include <mutex>

#include "platform/gdi/dib_layout.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// The stock bitmap of new memory DCs, made on first use, never deleted.
void* stock_bitmap()
{
    static std::once_flag made;
    static void* handle = nullptr;
    std::call_once(made, [] {
        HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
        lock();
        if (Object* object = find_locked(bitmap, Kind::Bitmap))
            object->stock = true;
        unlock();
        handle = bitmap;
    });
    return handle;
}

}  // namespace

void* select_bitmap(Dc& dc, void* bitmap)
{
    if (!dc.memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* previous = dc.bitmap;
    bool taken = false;
    lock();
    auto* chosen = static_cast<Bitmap*>(find_locked(bitmap, Kind::Bitmap));
    if (chosen && (chosen->stock || !chosen->selected_in || chosen->selected_in == &dc)) {
        if (auto* old = static_cast<Bitmap*>(find_locked(previous, Kind::Bitmap)))
            if (!old->stock)
                old->selected_in = nullptr;
        if (!chosen->stock)
            chosen->selected_in = &dc;
        dc.bitmap = bitmap;
        taken = true;
    }
    unlock();
    if (!taken) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return previous;
}

void release_memory_dc(Dc& dc)
{
    lock();
    if (auto* bitmap = static_cast<Bitmap*>(find_locked(dc.bitmap, Kind::Bitmap)))
        if (bitmap->selected_in == &dc)
            bitmap->selected_in = nullptr;
    dc.bitmap = nullptr;
    unlock();
}

}  // namespace gdi

using namespace gdi;

extern "C" HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<Dc>();
    dc->memory = true;
    dc->palette = default_palette();
    dc->bitmap = stock_bitmap();
    return static_cast<HDC>(add(std::move(dc)));
}
