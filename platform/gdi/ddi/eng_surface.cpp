// Surfaces of the driver interface: device surfaces the driver draws, engine bitmaps whose bits
// pixman holds, the hooks a surface is associated with, and erasing a bitmap's rectangle.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/gdi/ddi/ddi_objects.h"
#include "platform/gdi/ddi/surface_pixels.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Creates surfaces, enters them in the handle table and finds them again from a handle or a
// SURFOBJ. A device surface has no bits here and becomes usable through its driver once it is
// associated with a device and hooks; a bitmap has memory of its own or the caller's, with a
// pixman image over it where the layout allows. Lookups that touch more than one field or object
// run under the table's lock. Erasing works on memory rows, filling through pixman or else pixel
// by pixel.
constexpr LONG kMaxPixels = 1 << 26;  // a larger bitmap is refused as out of memory

// The pixman format that holds a depth's bits unchanged; 0 for the depths pixman cannot fill.
pixman_format_code_t pixman_format_of(ULONG bits)
{
    switch (bits) {
    case 8: return PIXMAN_a8;  // palette indexes, stored as they are
    case 16: return PIXMAN_x1r5g5b5;
    case 24: return PIXMAN_r8g8b8;
    case 32: return PIXMAN_x8r8g8b8;
    default: return static_cast<pixman_format_code_t>(0);
    }
}

// The raw pointer is kept because ownership moves away before the handle is known. The handle must
// be written back into the SURFOBJ, since the lookups that start from a SURFOBJ go through its
// hsurf.
HSURF enter(std::unique_ptr<Surface> surface)
{
    Surface* s = surface.get();
    auto handle = static_cast<HSURF>(add(std::move(surface)));
    s->so.hsurf = handle;
    return handle;
}

// Row `y` of the picture in memory order (bottom-up bitmaps keep the last row first).
LONG memory_row(const SURFOBJ& so, LONG y)
{
    return so.lDelta < 0 ? so.sizlBitmap.cy - 1 - y : y;
}

}  // namespace

// The image only refers to the pixel memory. This body runs before the members are destroyed, so
// the image is released while the surface's own bits still exist.
Surface::~Surface()
{
    if (image)
        pixman_image_unref(image);
}

// Null if the handle names no surface. The pointer leads into the surface itself, so it is good
// only until the surface is deleted.
SURFOBJ* surface_object(HSURF hsurf)
{
    SURFOBJ* so = nullptr;
    with<Surface>(hsurf, Kind::Surface, [&](Surface& s) { so = &s.so; });
    return so;
}

FLONG surface_hooks(HSURF hsurf)
{
    FLONG hooks = 0;
    with<Surface>(hsurf, Kind::Surface, [&](Surface& s) { hooks = s.hooks; });
    return hooks;
}

// The caller must hold the lock and keep it while using the result. Comparing addresses turns down
// a copied SURFOBJ that merely carries a valid hsurf.
Surface* bitmap_surface_locked(SURFOBJ* pso)
{
    if (!pso)
        return nullptr;
    auto* s = static_cast<Surface*>(find_locked(pso->hsurf, Kind::Surface));
    return s && &s->so == pso && s->so.iType == STYPE_BITMAP ? s : nullptr;
}

// Surface and device are looked up under one lock, but the function is only returned, so the
// caller runs the driver after the lock is released. The palette mode is written only if the
// surface is a device surface with HOOK_COPYBITS and its device is found.
PFN_DrvCopyBits device_copy_bits(SURFOBJ* pso, ULONG* palette_mode)
{
    if (!pso)
        return nullptr;
    PFN_DrvCopyBits copy = nullptr;
    lock();
    auto* s = static_cast<Surface*>(find_locked(pso->hsurf, Kind::Surface));
    auto* device = s && &s->so == pso && s->so.iType == STYPE_DEVICE && (s->hooks & HOOK_COPYBITS)
                       ? static_cast<Device*>(find_locked(s->so.hdev, Kind::Device))
                       : nullptr;
    if (device) {
        copy = device->copy_bits;
        *palette_mode = device->colours.mode;
    }
    unlock();
    return copy;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

// The surface starts without a device; EngAssociateSurface fills in hdev, dhpdev and the hooks.
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat)
{
    if (sizl.cx <= 0 || sizl.cy <= 0 || format_bits(iFormatCompat) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    surface->so.dhsurf = dhsurf;
    surface->so.sizlBitmap = sizl;
    surface->so.iUniq = 1;
    surface->so.iBitmapFormat = iFormatCompat;
    surface->so.iType = STYPE_DEVICE;
    return enter(std::move(surface));
}

// With pvBits the memory stays the caller's: it must hold stride times height bytes and outlive
// the surface. Without it the surface allocates and owns its bits.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits)
{
    const ULONG bits = format_bits(iFormat);
    if (sizl.cx <= 0 || sizl.cy <= 0 || bits == 0 || lWidth < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Dividing avoids the overflow of cx * cy: 65536 x 65536 would wrap to 0 in 32 bits, while
    // here 65536 is compared with 2^26 / 65536 = 1024 and refused. The check above has ruled out a
    // height of 0.
    if (sizl.cx > kMaxPixels / sizl.cy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Rows are rounded up to 32 bits by default: 3 pixels of 24 bits are 72 bits, which gives 12
    // bytes.
    const std::size_t packed = (static_cast<std::size_t>(sizl.cx) * bits + 31) / 32 * 4;
    const std::size_t stride = lWidth > 0 ? static_cast<std::size_t>(lWidth) : packed;
    // A given width need only cover the pixels in whole bytes, so those 3 pixels accept 9 bytes
    // and refuse 8.
    if (stride < (static_cast<std::size_t>(sizl.cx) * bits + 7) / 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    const std::size_t size = stride * static_cast<std::size_t>(sizl.cy);
    BYTE* memory = static_cast<BYTE*>(pvBits);
    if (!memory) {
        // The trailing parentheses zero the memory, and nothrow turns a failed allocation into a
        // null pointer that can be reported as an error.
        surface->bits.reset(new (std::nothrow) BYTE[size]());
        if (!surface->bits) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        memory = surface->bits.get();
    }
    SURFOBJ& so = surface->so;
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(size);
    so.pvBits = memory;
    const bool top_down = (fl & BMF_TOPDOWN) != 0;
    // Bottom-up, the picture's top row is last in memory and lDelta is negative. With a stride of
    // 12 and 3 rows, pvScan0 is memory + 24 and picture row 2 lands at 24 - 2 * 12 = 0.
    so.pvScan0 = top_down ? memory : memory + stride * static_cast<std::size_t>(sizl.cy - 1);
    so.lDelta = top_down ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
    so.iUniq = 1;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
    const pixman_format_code_t format = pixman_format_of(bits);
    // Pixman takes its rows as 32-bit words, so address and stride must be multiples of 4.
    // Otherwise the image stays null and EngEraseSurface writes the pixels itself.
    if (format != 0 && stride % 4 == 0 && reinterpret_cast<std::uintptr_t>(memory) % 4 == 0)
        surface->image = pixman_image_create_bits(format, sizl.cx, sizl.cy, reinterpret_cast<uint32_t*>(memory),
                                                  static_cast<int>(stride));
    return reinterpret_cast<HBITMAP>(enter(std::move(surface)));
}

// The hooks replace the earlier ones rather than adding to them. After the unlock the two pointers
// are only tested for null, never followed.
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks)
{
    lock();
    auto* surface = static_cast<Surface*>(find_locked(hsurf, Kind::Surface));
    auto* device = static_cast<Device*>(find_locked(hdev, Kind::Device));
    if (surface && device) {
        surface->so.hdev = hdev;
        surface->so.dhpdev = device->dhpdev;
        surface->hooks = flHooks;
    }
    unlock();
    if (!surface || !device) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL EngDeleteSurface(HSURF hsurf)
{
    if (remove(hsurf, Kind::Surface))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

SURFOBJ* EngLockSurface(HSURF hsurf)
{
    return surface_object(hsurf);
}

// EngLockSurface holds and counts nothing, so there is nothing to release.
void EngUnlockSurface(SURFOBJ*) {}

// The colour is a raw pixel value and goes through no translation. The rectangle is cut to the
// bitmap, and one that ends up empty still succeeds.
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor)
{
    lock();
    Surface* s = bitmap_surface_locked(pso);
    if (!s || !prcl) {
        unlock();
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SURFOBJ& so = s->so;
    const LONG left = std::max<LONG>(prcl->left, 0), right = std::min<LONG>(prcl->right, so.sizlBitmap.cx);
    const LONG top = std::max<LONG>(prcl->top, 0), bottom = std::min<LONG>(prcl->bottom, so.sizlBitmap.cy);
    const ULONG bits = format_bits(so.iBitmapFormat);
    if (left < right && top < bottom) {
        const LONG stride = so.lDelta < 0 ? -so.lDelta : so.lDelta;
        // The picture's rows top..bottom are one block of memory rows either way round.
        const LONG first = std::min(memory_row(so, top), memory_row(so, bottom - 1));
        // The image serves here as the sign that the bits are aligned for pixman, whose stride
        // counts 32-bit words. Depths of 1 and 4 bits have no image, and a refusal by pixman_fill
        // also leads to the loop below.
        const bool filled = s->image && bits != 24 &&
                            pixman_fill(reinterpret_cast<uint32_t*>(so.pvBits), stride / 4, static_cast<int>(bits),
                                        left, first, right - left, bottom - top, iColor);
        if (!filled) {
            for (LONG y = 0; y < bottom - top; ++y) {
                BYTE* row = static_cast<BYTE*>(so.pvBits) + static_cast<std::size_t>(first + y) * stride;
                for (LONG x = left; x < right; ++x) put_pixel(row, x, bits, iColor);
            }
        }
    }
    unlock();
    return TRUE;
}

}  // extern "C"
