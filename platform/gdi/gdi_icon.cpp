// Icons made of a colour bitmap and a mask; the icon keeps copies of both.
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"

using namespace gdi;

extern "C" {

HICON CreateIconIndirect(const ICONINFO* info)
{
    auto icon = std::make_unique<Icon>();
    bool ok = false;
    if (info && info->hbmMask) {
        lock();
        auto* mask = static_cast<Bitmap*>(find_locked(info->hbmMask, Kind::Bitmap));
        auto* colour = info->hbmColor ? static_cast<Bitmap*>(find_locked(info->hbmColor, Kind::Bitmap)) : nullptr;
        if (mask && colour && mask->width == colour->width && mask->height == colour->height) {
            icon->width = colour->width;
            icon->height = colour->height;
            icon->pixels = bitmap_pixels(*colour);
            ok = true;
        } else if (mask && !info->hbmColor && mask->height % 2 == 0) {
            // A monochrome icon: the upper half is the mask, the lower half the image.
            icon->width = mask->width;
            icon->height = mask->height / 2;
            const std::vector<COLORREF> both = bitmap_pixels(*mask);
            icon->pixels.assign(both.begin() + static_cast<long>(both.size() / 2), both.end());
            ok = true;
        }
        if (ok) {
            const std::vector<COLORREF> bits = bitmap_pixels(*mask);
            size_t n = static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height);
            icon->mask.resize(n);
            for (size_t i = 0; i < n; ++i)
                icon->mask[i] = (bits[i] & 0xFFFFFF) != 0 ? 1 : 0;
        }
        unlock();
    }
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HICON>(add(std::move(icon)));
}

BOOL DestroyIcon(HICON icon)
{
    if (remove(icon, Kind::Icon))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

}  // extern "C"
