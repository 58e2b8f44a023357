// The colour-level page of the colour sheet: its edits follow the colour set, and its swatch
// area paints how far each row's level reaches.
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/color_levels.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_record.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

void fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The swatches are coloured only while the check box is enabled, the levels are on and the
// sheet may be changed.
bool swatches_coloured(HWND page, const void* devmode, const void* settings)
{
    HWND check = GetDlgItem(page, kColorLevelCheck);
    const SheetState* state = GetPageSheetState(page);
    LONG on = 0;
    return check != nullptr && IsWindowEnabled(check) && state != nullptr && state->editable &&
           dm_ReadNumber(FUNC_COLOR_LEVELS_ON, devmode, settings, &on) && on != 0;
}

// A swatch control's rectangle in the swatch area's client coordinates.
bool swatch_rect(HWND page, HWND area, int ctrl_id, RECT* rect)
{
    HWND swatch = GetDlgItem(page, ctrl_id);
    if (swatch == nullptr || !GetClientRect(swatch, rect))
        return false;
    MapWindowPoints(swatch, area, reinterpret_cast<POINT*>(rect), 2);
    return true;
}

}  // namespace

LONG_PTR ColorLevelEditHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                               const CtrlInfo* ctrl, void* descriptor)
{
    if (IsShowMessage(message, lparam) && ctrl != nullptr) {
        LONG on = 0, set = 0;
        if (!ReadSettingNumber(context, FUNC_COLOR_LEVELS_ON, &on) || !ReadSettingNumber(context, FUNC_COLOR_SET, &set))
            return 1;
        HWND page = MsgCtxGetWindow(context);
        if (set >= 0 && set < ctrl->link_count) {
            SetCtrlCurLink(page, ctrl, static_cast<int>(set));
            SHORT state = STATE_AVAILABLE;
            DWORD word = 0;
            if (GetSettingAvailability(page, FUNC_COLOR_SET, &state, &word))
                SetSettingAvailability(page, ctrl->links[set].func_id, state);
        }
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

int PaintColorLevels(HWND page, HDC dc)
{
    HWND area = GetDlgItem(page, kSwatchArea);
    SheetRecord* record = GetPageData(page);
    RECT client{};
    if (area == nullptr || dc == nullptr || !GetClientRect(area, &client))
        return 0;
    const void* devmode = record != nullptr ? record->current.devmode : nullptr;
    const void* settings = record != nullptr ? record->current.settings : nullptr;
    LONG set = 0;
    if (devmode == nullptr || !dm_ReadNumber(FUNC_COLOR_SET, devmode, settings, &set))
        set = 0;
    const int table_set = set >= 0 && set < kColorLevelSets ? static_cast<int>(set) : 0;
    DWORD values[kColorLevelRows] = {};
    for (int row = 0; row < kColorLevelRows; ++row) {
        LONG value = 0;
        if (devmode != nullptr && dm_ReadNumber(kColorLevelTable[row].func_ids[table_set], devmode, settings, &value))
            values[row] = static_cast<DWORD>(value);
    }
    COLORREF colours[kColorLevelRows][kColorLevelSteps];
    ColorLevelSwatchColors(static_cast<int>(set), values, swatches_coloured(page, devmode, settings), colours);

    // Drawn off-screen, then copied in whole.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    if (bitmap == nullptr) {
        if (memory != nullptr)
            DeleteDC(memory);
        return 0;
    }
    HGDIOBJ previous = SelectObject(memory, bitmap);
    fill(memory, client, kBlack);
    fill(memory, RECT{1, 1, client.right - 1, client.bottom - 1}, kWhite);
    for (int row = 0; row < kColorLevelRows; ++row)
        for (int step = 0; step < kColorLevelSteps; ++step) {
            RECT at{};
            if (!swatch_rect(page, area, kColorLevelTable[row].swatches[step], &at))
                continue;
            // A black frame with the colour inside it; the insets are alike on both sides, so a
            // right-to-left page needs no mirrored ones.
            fill(memory, at, kBlack);
            fill(memory, RECT{at.left + 1, at.top + 1, at.right - 1, at.bottom - 1}, colours[row][step]);
        }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return 1;
}

LONG_PTR ColorLevelPaint(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    HWND page = MsgCtxGetWindow(context);
    if (message == WM_DRAWITEM && lparam != 0) {
        PaintColorLevels(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hDC);
        return 0;
    }
    if (IsShowMessage(message, lparam) && ctrl != nullptr) {
        // The area repaints itself through its owner: the swatches follow the settings shown.
        HWND area = GetDlgItem(page, ctrl->ctrl_id);
        InvalidateRect(area, nullptr, FALSE);
        UpdateWindow(area);
    }
    return 0;
}
