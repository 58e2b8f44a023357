// The objects behind GDI handles and the process-wide table that hands them out.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

enum class Kind { Dc, Bitmap, Palette, Icon };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;  // rows top-down
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct Icon : Object {
    Icon() : Object(Kind::Icon) {}
    LONG width = 0;
    LONG height = 0;
    std::vector<COLORREF> pixels;
    std::vector<BYTE> mask;
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool from_get_dc = false;  // given by GetDC, given back by ReleaseDC
    void* palette = nullptr;   // handle of the selected palette
    bool realized = false;
};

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
