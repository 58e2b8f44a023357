// Help for a page and its controls: not built yet.
#include "driver_ui/shell/sheet/page_presentation.h"

void ShowHelp(HWND, UINT, WPARAM, LPARAM, int) {}

int CloseHelp(HWND)
{
    return 0;
}
