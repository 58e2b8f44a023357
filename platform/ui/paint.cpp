// Painting: invalid windows, the WM_PAINT the queue hands out, BeginPaint's DC over a window's
// part of a picture, and the standard controls' plain look drawn there.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/paint_state.h"
#include "platform/win32/last_error.h"

namespace ui_internal {
namespace {

// Windows marked invalid, in the order they were; guarded by the table's lock.
std::vector<HWND>& invalid_windows()
{
    // Allocated once and not freed, so the list can still be used while other statics are being
    // destroyed.
    static auto* list = new std::vector<HWND>;
    return *list;
}

// Pictures this thread is painting, the innermost last. The pointers are not owned, so a target
// has to stay alive until it is popped.
thread_local std::vector<PictureTarget*> t_targets;

// A DC that BeginPaint or open_picture_dc gave out: its bitmap, and where it goes back.
struct PaintDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    PictureTarget* target = nullptr;
    RECT part{};       // in the window's client coordinates
    bool keep = false;  // copied back into the picture at the end
};
// Kept per thread, so a DC has to be closed on the thread that opened it; close_dc finds no entry
// for it anywhere else.
thread_local std::vector<PaintDc> t_dcs;

// At least 1 x 1, so that BeginPaint can still make a bitmap for an empty client area or when
// GetClientRect leaves the rectangle zero.
SIZE client_size(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom)};
}

// The picture's pixels of a rectangle (picture coordinates) as 32-bit rows, and back, only
// where the clip lets them.
void copy_pixels(PictureTarget& t, RECT at, std::vector<DWORD>& pixels, bool into_picture)
{
    // Cairo may hold drawing back, so it is flushed before the pixels are touched directly; the
    // matching mark_dirty after a write tells it that its surface changed.
    cairo_surface_flush(t.surface);
    unsigned char* data = cairo_image_surface_get_data(t.surface);
    const int stride = cairo_image_surface_get_stride(t.surface);
    const LONG width = at.right - at.left;
    // Only the overlap of the rectangle and the clip is visited. Pixels outside it keep what the
    // caller's buffer held, and the picture there stays untouched.
    for (LONG y = std::max(at.top, t.clip.top); y < std::min(at.bottom, t.clip.bottom); ++y)
        for (LONG x = std::max(at.left, t.clip.left); x < std::min(at.right, t.clip.right); ++x) {
            // The stride counts bytes, so the row is found on the byte pointer before x is added
            // in whole pixels.
            auto* p = reinterpret_cast<DWORD*>(data + y * stride) + x;
            // The buffer is indexed from the rectangle's own corner: with `at` {10, 20, 14, 23}
            // the pixel (11, 22) is entry 2 * 4 + 1 = 9.
            DWORD& q = pixels[static_cast<std::size_t>((y - at.top) * width + (x - at.left))];
            if (into_picture)
                *p = q & 0xFFFFFF;
            else
                q = *p;
        }
    if (into_picture)
        cairo_surface_mark_dirty(t.surface);
}

// Moves a client rectangle to the picture: with the client area at (10, 20), the part {5, 5, 15,
// 25} becomes {15, 25, 25, 45}.
RECT picture_rect(const PictureTarget& t, RECT part)
{
    const LONG x = static_cast<LONG>(t.client.x), y = static_cast<LONG>(t.client.y);
    return RECT{x + part.left, y + part.top, x + part.right, y + part.bottom};
}

// A memory DC over the part, holding the picture's pixels there when there is a picture.
HDC open_dc(HWND window, RECT part, bool keep)
{
    PaintDc p;
    p.target = picture_target(window);
    p.part = part;
    // Without a target there is nowhere to copy back to, so close_dc may use the target whenever
    // `keep` is set.
    p.keep = keep && p.target != nullptr;
    const LONG width = std::max<LONG>(1, part.right - part.left), height = std::max<LONG>(1, part.bottom - part.top);
    // White where the picture gives nothing: no target, or a place outside its clip.
    std::vector<DWORD> pixels(static_cast<std::size_t>(width * height), 0xFFFFFF);
    if (p.target != nullptr)
        copy_pixels(*p.target, picture_rect(*p.target, part), pixels, false);
    p.dc = CreateCompatibleDC(nullptr);
    p.bitmap = CreateBitmap(width, height, 1, 32, pixels.data());
    if (p.dc == nullptr || p.bitmap == nullptr) {
        DeleteDC(p.dc);
        DeleteObject(p.bitmap);
        return nullptr;
    }
    // The DC's first bitmap is remembered because close_dc must select it again before it deletes
    // ours.
    p.previous = SelectObject(p.dc, p.bitmap);
    // The DC's origin is the part's corner, so the window draws in its client coordinates.
    SetViewportOrgEx(p.dc, -part.left, -part.top, nullptr);
    t_dcs.push_back(p);
    return p.dc;
}

// Copies a kept DC's pixels back and frees it. A DC that is not in this thread's list, null
// included, is ignored. The target noted at opening must still be alive here.
void close_dc(HDC dc)
{
    auto it = std::find_if(t_dcs.begin(), t_dcs.end(), [dc](const PaintDc& p) { return p.dc == dc; });
    if (it == t_dcs.end())
        return;
    // Copied out first, since the erase ends the life of the list's entry.
    PaintDc p = *it;
    t_dcs.erase(it);
    if (p.keep) {
        const LONG width = std::max<LONG>(1, p.part.right - p.part.left);
        const LONG height = std::max<LONG>(1, p.part.bottom - p.part.top);
        std::vector<DWORD> pixels(static_cast<std::size_t>(width * height));
        GetBitmapBits(p.bitmap, static_cast<LONG>(pixels.size() * sizeof(DWORD)), pixels.data());
        copy_pixels(*p.target, picture_rect(*p.target, p.part), pixels, true);
    }
    SelectObject(p.dc, p.previous);
    DeleteDC(p.dc);
    DeleteObject(p.bitmap);
}

// Takes the window's invalid mark; whether it had one and whether to erase.
bool take_invalid(HWND window, bool* erase)
{
    // The list and the window's flag change together under the lock: InvalidateRect adds a window
    // only when its flag is off, so a window is listed once.
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    auto& list = invalid_windows();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    Window* w = find_window(window);
    // `erase` is left unwritten for an unknown window, so the caller sets it beforehand.
    if (w == nullptr)
        return false;
    const bool was = w->invalid;
    if (erase != nullptr)
        *erase = w->erase;
    w->invalid = false;
    w->erase = false;
    return was;
}

}  // namespace

void push_picture_target(PictureTarget* target)
{
    t_targets.push_back(target);
}

void pop_picture_target()
{
    if (!t_targets.empty())
        t_targets.pop_back();
}

PictureTarget* picture_target(HWND window)
{
    // Searched from the innermost target outwards, so the latest push wins when a window has more
    // than one.
    for (auto it = t_targets.rbegin(); it != t_targets.rend(); ++it)
        if ((*it)->window == window)
            return *it;
    return nullptr;
}

HDC open_picture_dc(HWND window, RECT part)
{
    return open_dc(window, part, true);
}

void close_picture_dc(HDC dc)
{
    close_dc(dc);
}

HFONT control_font(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    const Window* w = find_window(window);
    if (w == nullptr)
        return nullptr;
    // The control's own font wins; otherwise only the direct parent is asked, not windows further
    // up.
    if (w->font != nullptr)
        return w->font;
    const Window* parent = find_window(w->parent);
    return parent != nullptr ? parent->font : nullptr;
}

void paint_control(HWND window)
{
    // Painting as the default procedure does: the background erased, the window valid.
    PAINTSTRUCT ps;
    if (BeginPaint(window, &ps) == nullptr)
        return;
    // EndPaint comes before the plain look is drawn: it copies the erased background into the
    // picture and would otherwise cover that look.
    EndPaint(window, &ps);
    PictureTarget* t = picture_target(window);
    // BeginPaint leaves rcPaint empty for a window that was already valid, so such a window draws
    // nothing.
    if (t == nullptr || ps.rcPaint.right <= ps.rcPaint.left || ps.rcPaint.bottom <= ps.rcPaint.top)
        return;
    draw_plain_look(*t);
    draw_through_dc(*t);
}

bool take_paint(std::thread::id thread, HWND filter, bool remove, MSG* msg)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    // The window marked first is handed out first. Nothing is unmarked here, so a window that is
    // not validated meanwhile is found again at the next call.
    for (HWND window : invalid_windows()) {
        const Window* w = find_window(window);
        if (w == nullptr || w->thread != thread || (filter != nullptr && window != filter) || w->redraw_off ||
            !IsWindowVisible(window))
            continue;
        *msg = MSG{window, WM_PAINT, 0, 0, 0, {0, 0}, 0};
        (void)remove;  // the window stays invalid until it is painted
        return true;
    }
    return false;
}

}  // namespace ui_internal

using namespace ui_internal;

extern "C" HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (paint == nullptr || !IsWindow(window)) {
        SetLastError(paint == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::memset(paint, 0, sizeof *paint);
    bool erase = false;
    // The mark is taken before WM_ERASEBKGND is sent, so an InvalidateRect made while painting
    // counts as a new one.
    const bool was_invalid = take_invalid(window, &erase);
    const SIZE size = client_size(window);
    // A valid window still gets a DC, but with `keep` false its drawing is thrown away at
    // EndPaint.
    HDC dc = open_dc(window, RECT{0, 0, size.cx, size.cy}, was_invalid);
    paint->hdc = dc;
    if (was_invalid) {
        GetClientRect(window, &paint->rcPaint);
        if (erase && dc != nullptr)
            paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

extern "C" BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr)
        return FALSE;
    close_dc(paint->hdc);
    return TRUE;
}

extern "C" BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    (void)rect;
    if (window == nullptr)
        return TRUE;
    std::thread::id thread;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        Window* w = find_window(window);
        if (w == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!w->invalid)
            invalid_windows().push_back(window);
        w->invalid = true;
        // A request to erase sticks until the mark is taken: TRUE followed by FALSE still erases.
        w->erase = w->erase || erase;
        thread = w->thread;
    }
    // Woken after the lock is released, with the thread id copied while it was held.
    wake_thread(thread);
    return TRUE;
}

extern "C" BOOL ValidateRect(HWND window, const RECT* rect)
{
    (void)rect;
    if (window != nullptr && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    take_invalid(window, nullptr);
    return TRUE;
}

// Only reads the mark; the window stays invalid.
extern "C" BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    (void)erase;
    bool invalid = false;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        const Window* w = find_window(window);
        invalid = w != nullptr && w->invalid;
    }
    if (rect != nullptr) {
        *rect = RECT{};
        if (invalid)
            GetClientRect(window, rect);
    }
    return invalid ? TRUE : FALSE;
}

extern "C" BOOL UpdateWindow(HWND window)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (GetUpdateRect(window, nullptr, FALSE))
        SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

extern "C" BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE, UINT flags)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // RDW_INVALIDATE wins when both it and RDW_VALIDATE are set, and RDW_NOERASE wins over
    // RDW_ERASE.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(window, rect, (flags & RDW_ERASE) != 0 && (flags & RDW_NOERASE) == 0);
    else if (flags & RDW_VALIDATE)
        ValidateRect(window, rect);
    // Comes last, so that it paints what this same call has just marked.
    if (flags & RDW_UPDATENOW)
        UpdateWindow(window);
    return TRUE;
}
