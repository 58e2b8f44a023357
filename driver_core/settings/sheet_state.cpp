// The sheet state of each page window, kept under one lock.
#include "driver_core/settings/sheet_state.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_pages_mutex;
std::map<HWND, SheetState*> g_pages;

}  // namespace

SheetState* GetPageSheetState(HWND page)
{
    std::lock_guard<std::mutex> lock(g_pages_mutex);
    auto it = g_pages.find(page);
    return it != g_pages.end() ? it->second : nullptr;
}

void ui_SetPageSheetState(HWND page, SheetState* state)
{
    std::lock_guard<std::mutex> lock(g_pages_mutex);
    if (state != nullptr)
        g_pages[page] = state;
    else
        g_pages.erase(page);
}
