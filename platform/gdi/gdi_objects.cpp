// The GDI handle table, stock objects and the object queries.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// Keeps every object behind a handle in one map that owns it, and answers the general calls on
// handles from there. add gives out the number, find_locked turns it back into an object of the
// expected kind, and remove or DeleteObject ends its life. One lock guards the map, the handle
// counter and the default palette. It is recursive because functions that hold it call others that
// take it again, as default_palette does with add.
std::recursive_mutex g_lock;
// Never destroyed: a process may end with objects alive, and a DC let go at its end lets go
// of the objects it holds through this table.
auto& g_objects = *new std::unordered_map<ULONG_PTR, std::unique_ptr<Object>>;
// Handles run 0x10000, 0x10004, 0x10008 and so on. The counter only goes up, so deleting an object
// does not free its number for the next one.
ULONG_PTR g_next = 0x10000;
void* g_default_palette = nullptr;

// The 20 reserved colours of the display.
const PALETTEENTRY kDefaultColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

}  // namespace

// For a palette's 2-byte entry count, a null buffer answers 2, a size of 1 answers 0 with nothing
// written, and a size of 2 or more copies it and answers 2.
int write_object_bytes(void* out, int size, const void* value, int value_size)
{
    if (!out)
        return value_size;
    if (size < value_size)
        return 0;
    std::memcpy(out, value, static_cast<std::size_t>(value_size));
    return value_size;
}

// Every lock needs its own unlock on the same thread; nested pairs are fine.
void lock() { g_lock.lock(); }
void unlock() { g_lock.unlock(); }

void* add(std::unique_ptr<Object> object)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    ULONG_PTR handle = g_next;
    g_next += 4;
    g_objects.emplace(handle, std::move(object));
    return reinterpret_cast<void*>(handle);
}

// Takes no lock itself: the caller must hold it for as long as it uses the pointer. A handle of
// another kind is treated like an unknown one, which is what makes the callers' casts to the
// concrete type valid.
Object* find_locked(void* handle, Kind kind)
{
    auto it = g_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_objects.end() || it->second->kind != kind)
        return nullptr;
    return it->second.get();
}

bool remove(void* handle, Kind kind)
{
    // Declared outside the guarded block so that the object is destroyed after this function's
    // guard has let go of the lock, not in the middle of changing the map. Stock objects are
    // refused.
    std::unique_ptr<Object> gone;
    {
        std::lock_guard<std::recursive_mutex> guard(g_lock);
        auto it = g_objects.find(reinterpret_cast<ULONG_PTR>(handle));
        if (it == g_objects.end() || it->second->kind != kind || it->second->stock)
            return false;
        gone = std::move(it->second);
        g_objects.erase(it);
    }
    return true;
}

// The callback must not add or remove objects, since that can invalidate the iteration over the
// map, and the recursive lock would not stop it.
void for_each_object(Kind kind, const std::function<void(Object&)>& use)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (auto& entry : g_objects)
        if (entry.second->kind == kind)
            use(*entry.second);
}

void* default_palette()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Made on first request under the lock, so threads cannot make two. It is marked stock before
    // it enters the table, which keeps DeleteObject from ever destroying it.
    if (!g_default_palette) {
        auto palette = std::make_unique<Palette>();
        palette->stock = true;
        palette->entries.assign(std::begin(kDefaultColours), std::end(kDefaultColours));
        g_default_palette = add(std::move(palette));
    }
    return g_default_palette;
}

bool view_bitmap(HBITMAP bitmap, ImageView* out)
{
    return out && with<Bitmap>(bitmap, Kind::Bitmap, [&](Bitmap& b) {
               out->width = b.width;
               out->height = b.height;
               out->pixels = bitmap_pixels(b);
               // Cleared because the same view may have held an icon before.
               out->mask.clear();
           });
}

bool view_icon(HICON icon, ImageView* out)
{
    return out && with<Icon>(icon, Kind::Icon, [&](Icon& i) {
               out->width = i.width;
               out->height = i.height;
               out->pixels = i.pixels;
               out->mask = i.mask;
           });
}

// For a handle that is no DC the answer is null and the flag is left untouched.
HPALETTE selected_palette(HDC dc, bool* realized)
{
    HPALETTE palette = nullptr;
    with<Dc>(dc, Kind::Dc, [&](Dc& d) {
        palette = static_cast<HPALETTE>(d.palette);
        if (realized)
            *realized = d.realized;
    });
    return palette;
}

// Stock objects are left out because some are made on first use and would otherwise shift the
// count.
std::size_t live_objects()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    std::size_t n = 0;
    for (const auto& entry : g_objects)
        n += entry.second->stock ? 0 : 1;
    return n;
}

}  // namespace gdi

using namespace gdi;

extern "C" {

HGDIOBJ GetStockObject(int which)
{
    if (which == DEFAULT_PALETTE)
        return default_palette();
    if (which == DEFAULT_GUI_FONT)
        return stock_gui_font();
    return which == SYSTEM_FONT ? stock_font() : stock_drawing_object(which);
}

// Only an unknown handle sets the error; an icon, surface or device answers 0 without one.
DWORD GetObjectType(HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = g_objects.find(reinterpret_cast<ULONG_PTR>(object));
    if (it == g_objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (it->second->kind) {
    case Kind::Dc: return static_cast<const Dc&>(*it->second).memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Pen:
    case Kind::Brush:
    case Kind::Region:
    case Kind::Font: return drawing_object_type(*it->second);
    default: return 0;  // icons, surfaces and devices are no GDI objects
    }
}

// The object's type chooses who fills the record, and a type of 0 writes nothing and answers 0.
int GetObjectW(HGDIOBJ object, int size, void* out)
{
    int written = 0;
    DWORD type = GetObjectType(object);
    if (type == OBJ_BITMAP) {
        with<Bitmap>(object, Kind::Bitmap, [&](Bitmap& b) { written = bitmap_object_info(b, size, out); });
    } else if (type == OBJ_PAL) {
        with<Palette>(object, Kind::Palette,
                      [&](Palette& p) { const WORD entries = static_cast<WORD>(p.entries.size());
                          // A palette answers with its number of entries, not the entries
                          // themselves: the default palette writes 20 and returns 2.
                          written = write_object_bytes(out, size, &entries, sizeof entries);
                      });
    } else if (type != 0) {
        std::lock_guard<std::recursive_mutex> guard(g_lock);
        auto it = g_objects.find(reinterpret_cast<ULONG_PTR>(object));
        written = drawing_object_info(*it->second, size, out);
    }
    return written;
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = g_objects.find(reinterpret_cast<ULONG_PTR>(object));
    // For an unknown handle the kind is only a filler; the test below refuses it either way. DCs
    // and icons are refused because other calls end them, such as DestroyIcon.
    const Kind kind = it == g_objects.end() ? Kind::Dc : it->second->kind;
    if (it == g_objects.end() || kind == Kind::Dc || kind == Kind::Icon || kind == Kind::Surface || kind == Kind::Device) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second->stock)
        return TRUE;  // stock objects stay
    // A palette, pen or brush still selected into a DC is not deleted.
    for (const auto& entry : g_objects) {
        if (entry.second->kind != Kind::Dc)
            continue;
        const auto& dc = static_cast<const Dc&>(*entry.second);
        // Bitmaps selected into a memory DC are held back as well. This refusal sets no error, and
        // finding it means walking the whole table.
        if (dc.palette == object || dc.bitmap == object || drawing_selects(dc, object))
            return FALSE;
    }
    // Unlike in remove, the object's destructor runs here while the lock is still held.
    g_objects.erase(it);
    return TRUE;
}

}  // extern "C"
