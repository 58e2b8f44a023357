// Device contexts: the display's, created by name or given out for a window, printer DCs
// (printer/) and memory DCs (memory/), each with its drawing state (draw/).
#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/memory/memory_internal.h"
#include "platform/gdi/printer/printer_device.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

using namespace gdi;

namespace gdi {

Dc::Dc() : Object(Kind::Dc), drawing(std::make_unique<DcDrawing>()) {}

Dc::~Dc() = default;

Dc* find_dc(void* handle)
{
    lock();
    auto* dc = static_cast<Dc*>(find_locked(handle, Kind::Dc));
    unlock();
    return dc;
}

}  // namespace gdi

namespace {

HDC new_display_dc(bool from_get_dc)
{
    auto dc = std::make_unique<Dc>();
    dc->from_get_dc = from_get_dc;
    dc->palette = default_palette();
    return static_cast<HDC>(add(std::move(dc)));
}

bool is_display(LPCWSTR name)
{
    return name && lstrcmpiW(name, u"DISPLAY") == 0;
}

// Removes a DC of the given origin.
bool remove_dc(HDC dc, bool from_get_dc)
{
    bool matches = false;
    with<Dc>(dc, Kind::Dc, [&](Dc& d) { matches = d.from_get_dc == from_get_dc; });
    return matches && remove(dc, Kind::Dc);
}

}  // namespace

extern "C" {

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const void* init)
{
    // The display is named by the driver, or by the device with no driver; any other device
    // is a printer (the driver is then "WINSPOOL" or none).
    if (is_display(driver) || (!driver && is_display(device)))
        return new_display_dc(false);
    if (device && device[0])
        return create_printer_dc(device, static_cast<const DEVMODEW*>(init));
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

BOOL DeleteDC(HDC dc)
{
    Dc* d = find_dc(dc);
    if (d && !d->from_get_dc && d->printer)
        delete_printer_dc(dc, *d);
    if (d && d->memory)
        release_memory_dc(*d);
    if (remove_dc(dc, false))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HDC GetDC(HWND)
{
    return new_display_dc(true);
}

int ReleaseDC(HWND, HDC dc)
{
    return remove_dc(dc, true) ? 1 : 0;
}

}  // extern "C"
