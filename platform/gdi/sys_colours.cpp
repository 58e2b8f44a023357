// The system colours: a fixed table of a plain desktop theme, and a stock brush of each.
#include <mutex>

#include "platform/gdi/draw/draw_objects.h"
#include "platform/gdi/memory/memory.h"

namespace gdi {
namespace {

// Answers the system colour calls from one constant table. Both exported functions look an index
// up through find_colour, so a row in the table is what makes an index valid. GetSysColor returns
// the row's colour directly. GetSysColorBrush makes a solid brush on the first request for an
// index and hands out the same handle afterwards, its cache guarded by a mutex.
struct SysColour {
    int index;
    COLORREF colour;
};
// clang-format off
static const SysColour kSysColours[] = {
    {COLOR_SCROLLBAR,               RGB(200, 200, 200)},
    {COLOR_BACKGROUND,              RGB(0, 99, 177)},
    {COLOR_ACTIVECAPTION,           RGB(43, 87, 154)},
    {COLOR_INACTIVECAPTION,         RGB(191, 205, 219)},
    {COLOR_MENU,                    RGB(240, 240, 240)},
    {COLOR_WINDOW,                  RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME,             RGB(100, 100, 100)},
    {COLOR_MENUTEXT,                RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT,              RGB(0, 0, 0)},
    {COLOR_CAPTIONTEXT,             RGB(255, 255, 255)},
    {COLOR_ACTIVEBORDER,            RGB(180, 180, 180)},
    {COLOR_INACTIVEBORDER,          RGB(244, 247, 252)},
    {COLOR_APPWORKSPACE,            RGB(171, 171, 171)},
    {COLOR_HIGHLIGHT,               RGB(0, 120, 215)},
    {COLOR_HIGHLIGHTTEXT,           RGB(255, 255, 255)},
    {COLOR_BTNFACE,                 RGB(240, 240, 240)},
    {COLOR_BTNSHADOW,               RGB(160, 160, 160)},
    {COLOR_GRAYTEXT,                RGB(109, 109, 109)},
    {COLOR_BTNTEXT,                 RGB(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT,     RGB(0, 0, 0)},
    {COLOR_BTNHIGHLIGHT,            RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW,              RGB(105, 105, 105)},
    {COLOR_3DLIGHT,                 RGB(227, 227, 227)},
    {COLOR_INFOTEXT,                RGB(0, 0, 0)},
    {COLOR_INFOBK,                  RGB(255, 255, 225)},
    {COLOR_HOTLIGHT,                RGB(0, 102, 204)},
    {COLOR_GRADIENTACTIVECAPTION,   RGB(185, 209, 234)},
    {COLOR_GRADIENTINACTIVECAPTION, RGB(215, 228, 242)},
    {COLOR_MENUHILIGHT,             RGB(0, 120, 215)},
    {COLOR_MENUBAR,                 RGB(240, 240, 240)},
};
// clang-format on

const SysColour* find_colour(int index)
{
    // The search goes by the index field, so the rows need not be in numeric order and gaps
    // between indexes do no harm.
    for (const SysColour& c : kSysColours)
        if (c.index == index)
            return &c;
    return nullptr;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

extern "C" {

DWORD GetSysColor(int index)
{
    const SysColour* c = find_colour(index);
    // An unknown index gives 0, the same value as the black of COLOR_MENUTEXT, so the result alone
    // does not show a failed lookup.
    return c ? c->colour : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex made_lock;
    // Slots are addressed by the colour index itself, so a table row above COLOR_MENUBAR needs a
    // larger array.
    static void* made[COLOR_MENUBAR + 1] = {};
    const SysColour* c = find_colour(index);
    // This check also keeps negative and too large indexes away from the array access below.
    if (!c)
        return nullptr;
    std::lock_guard<std::mutex> guard(made_lock);
    void*& brush = made[index];
    if (!brush) {
        auto b = std::make_unique<Brush>();
        b->logbrush = LOGBRUSH{BS_SOLID, c->colour, 0};
        // The fields are filled before the move, after which b is empty.
        b->stock = true;
        brush = add(std::move(b));
    }
    return static_cast<HBRUSH>(brush);
}

}  // extern "C"
