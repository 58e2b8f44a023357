// Logical palettes, selected into and realised on a device context.
#include <algorithm>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/last_error.h"

using namespace gdi;

extern "C" {

// The entries are copied into the new object, so the caller's LOGPALETTE is no longer needed once
// the call returns. An empty palette or any version but 0x300 is refused before anything is
// allocated.
HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_unique<Palette>();
    object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    note_palette_created();
    return static_cast<HPALETTE>(add(std::move(object)));
}

// With no buffer the answer is the palette's size, whatever `start` and `count` say. A start at or
// past the end gives 0 without setting an error; only a bad handle sets one.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    UINT answer = 0;
    bool found = with<Palette>(palette, Kind::Palette, [&](Palette& p) {
        UINT size = static_cast<UINT>(p.entries.size());
        if (!entries) {
            answer = size;
            return;
        }
        if (start >= size)
            return;
        // The check above keeps size - start from wrapping below zero. With 16 entries, start 10
        // and count 20, 6 entries are copied.
        answer = std::min(count, size - start);
        std::copy_n(p.entries.begin() + start, answer, entries);
    });
    if (!found)
        SetLastError(ERROR_INVALID_HANDLE);
    return answer;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    lock();
    HPALETTE previous = nullptr;
    auto* d = static_cast<Dc*>(find_locked(dc, Kind::Dc));
    // Both handles are looked up under one lock, and the DC changes only if both are good.
    if (d && find_locked(palette, Kind::Palette)) {
        previous = static_cast<HPALETTE>(d->palette);
        d->palette = palette;
        d->realized = false;
    }
    unlock();
    if (!previous)
        SetLastError(ERROR_INVALID_HANDLE);
    return previous;
}

UINT RealizePalette(HDC dc)
{
    lock();
    UINT mapped = GDI_ERROR;
    auto* d = static_cast<Dc*>(find_locked(dc, Kind::Dc));
    if (d) {
        // The DC keeps a handle, not a pointer, so the palette is looked up afresh; if it is gone
        // the answer is 0, which is not an error.
        auto* p = static_cast<Palette*>(find_locked(d->palette, Kind::Palette));
        // The display maps every entry of a palette of its own; the default one is there already.
        mapped = p && !p->stock ? static_cast<UINT>(p->entries.size()) : 0;
        d->realized = true;
    }
    unlock();
    if (mapped == GDI_ERROR)
        SetLastError(ERROR_INVALID_HANDLE);
    return mapped;
}

}  // extern "C"
