// The objects behind GDI handles and the process-wide table that hands them out.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

// Surfaces and devices belong to the driver interface, pens, brushes, regions and fonts to
// drawing.
enum class Kind { Dc, Bitmap, Palette, Icon, Surface, Device, Pen, Brush, Region, Font };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct BitmapBits;

// A bitmap: a display bitmap of COLORREF pixels, or the bits of a DIB section or of a bitmap
// made from bits.
struct Bitmap : Object {
    Bitmap();
    ~Bitmap() override;
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;  // rows top-down (a display bitmap)
    std::unique_ptr<BitmapBits> bits;
    bool section = false;          // made by CreateDIBSection
    void* selected_in = nullptr;   // the memory DC it is selected into
    DWORD resource = 0;            // the bitmap resource it was decoded from, for the blit record
};

// A logical palette of an application, or an engine palette of a driver (mode not 0), whose
// colours are the entries (PAL_INDEXED) or the masks (PAL_BITFIELDS).
struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
    ULONG engine_mode = 0;
    ULONG masks[3] = {0, 0, 0};  // red, green, blue
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;
    std::vector<BYTE> mask;
};

// The display as a test set it: 8 bits a pixel with a palette, or true colour (the default).
bool palette_display();
// Counts a palette CreatePalette made, for gdi::palettes_created.
void note_palette_created();
// Notes a blit from a bitmap decoded from a resource, while a test records them.
void note_resource_blit(DWORD resource, LONG x, LONG y, LONG width, LONG height, DWORD rop, bool into_monochrome);

// A copy of an icon's size, pixels and mask; false for a handle that is no icon.
bool copy_icon(void* handle, Icon* out);

struct DcDrawing;
struct PrinterDevice;

// A device context. A DC is used by one thread at a time, as on Windows: its drawing state and
// its printer device are reached without the table lock once the DC is found.
struct Dc : Object {
    Dc();
    ~Dc() override;
    bool from_get_dc = false;  // given by GetDC, given back by ReleaseDC
    bool memory = false;       // made by CreateCompatibleDC
    void* bitmap = nullptr;    // the bitmap selected into a memory DC
    DWORD layout = 0;          // SetLayout of a memory DC
    void* palette = nullptr;   // handle of the selected palette
    bool realized = false;
    std::unique_ptr<DcDrawing> drawing;    // pens, brushes, modes, clip and path (draw/)
    std::unique_ptr<PrinterDevice> printer;  // the driver behind a printer DC (printer/)
};

// The DC of a handle, found under the lock and used without it; NULL for another handle.
Dc* find_dc(void* handle);

// A bitmap's pixels rows top-down, whatever it holds them in.
std::vector<COLORREF> bitmap_pixels(const Bitmap& bitmap);
// GetObjectW's answer of a record: its size without a buffer, nothing into one too small, else
// the bytes copied.
int write_object_bytes(void* out, int size, const void* value, int value_size);
// GetObjectW of a bitmap: BITMAP, or DIBSECTION for a DIB section given room for one.
int bitmap_object_info(const Bitmap& bitmap, int size, void* out);
// Selects a bitmap into a memory DC: the bitmap it replaces, NULL (with the error) when the DC
// is none or the bitmap is selected into another DC.
void* select_bitmap(Dc& dc, void* bitmap);
// Lets go of the bitmap of a memory DC that is deleted.
void release_memory_dc(Dc& dc);

// Enters a new object; the handle is a number, never a pointer into the process.
void* add(std::unique_ptr<Object> object);
// Runs `use` on the object of a handle when it is of that kind, under the table lock;
// false for an unknown handle or another kind.
template <typename T, typename F>
bool with(void* handle, Kind kind, F&& use);
Object* find_locked(void* handle, Kind kind);
void lock();
void unlock();
// Removes and destroys the object of a handle of that kind; false when there is none.
bool remove(void* handle, Kind kind);
// Runs `use` on every object of the kind, under the table lock.
void for_each_object(Kind kind, const std::function<void(Object&)>& use);
// The stock default palette.
void* default_palette();

template <typename T, typename F>
bool with(void* handle, Kind kind, F&& use)
{
    lock();
    Object* object = find_locked(handle, kind);
    if (object)
        use(*static_cast<T*>(object));
    unlock();
    return object != nullptr;
}

}  // namespace gdi
