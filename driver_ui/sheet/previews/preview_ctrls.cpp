// The fixed preview controls: each id names its picture, its background and how it erases; the
// item handler that subclasses them and keeps them current; and the setting icons.
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/bitmaps/bitmap_drawing.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/images.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"

namespace {

// Paints the fixed preview controls and keeps them and the setting icons in step with the page.
// FixedPreviewCtrlProc finds a control's row in kFixedPreviews, and at each paint the layers are
// built anew, drawn and freed, so a repaint is enough to show changed settings. PreviewItemHandler
// drives this from the page's messages: it subclasses controls at start, renews icons and
// backgrounds on activation, and invalidates on refresh and palette changes. The colour sample is
// loaded on activation and freed when the page is left.
enum class Picture { tab_bitmap, model_data, model_info, color_adjust, color_mode };

struct FixedPreview {
    int ctrl_id;
    Picture picture;
    BOOL composed;
    DWORD background;  // BITMAP_BACKGROUND_*
    DWORD recapture;   // for a captured background
};
// Ids must be unique, since the lookup takes the first match. A control missing here paints
// nothing.
const FixedPreview kFixedPreviews[] = {
    {1105, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {1761, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {1762, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {3841, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {4026, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {4027, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {4028, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_CAPTURED, 0},
    {4308, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_BUTTON_FACE, 0},
    {4309, Picture::tab_bitmap, TRUE, BITMAP_BACKGROUND_BUTTON_FACE, 0},
    {kPrinterPictureCtrl, Picture::model_data, TRUE, BITMAP_BACKGROUND_CAPTURED, 1},
    {kOptionsPictureCtrl, Picture::model_data, TRUE, BITMAP_BACKGROUND_CAPTURED, 1},
    {kModelPictureCtrl, Picture::model_info, TRUE, BITMAP_BACKGROUND_BUTTON_FACE, 0},
    {kColorAdjustCtrl, Picture::color_adjust, FALSE, BITMAP_BACKGROUND_NONE, 0},
    {kColorModeCtrl, Picture::color_mode, FALSE, BITMAP_BACKGROUND_NONE, 0},
};

// The controls the handler subclasses, repaints on a refresh, and shows icons in.
const int kSubclassed[] = {1105, 1187, 1217, 1282, 1285, 1310, 1761, 1762, 1766, 3841, 4026, 4027, 4028, 4308, 4309};
// Looked at before kIconCtrls on a refresh, so an id in both lists would be repainted without
// getting a new icon. 1340 is repainted although the handler does not subclass it.
const int kRefreshed[] = {1187, 1282, 1285, 1310, 1340, 1766};
constexpr int kLayoutIconCtrl = 1199;
constexpr int kBindingIconCtrl = 1205;
constexpr int kBookletIconCtrl = 1508;
constexpr int kBookletCoverIconCtrl = 1531;
// The first two follow the layout kind and binding edge, the last two the booklet cover and kind;
// ShowSettingIcon picks the settings to read by that split.
const int kIconCtrls[] = {kLayoutIconCtrl, kBindingIconCtrl, kBookletIconCtrl, kBookletCoverIconCtrl};

// The layout icons by the layout kind (267), in two columns by the binding edge.
struct LayoutIconRow {
    LONG kind;
    int icons[4];  // 1199 column 1, 1199 column 2, 1205 column 1, 1205 column 2
};
// Kinds 1 and 3, 2 and 7, 4 and 8, and 5 and 6 share their icons; kind 0 shows 363 whatever the
// edge. A kind without a row gets no icon.
const LayoutIconRow kLayoutIcons[] = {
    {0, {363, 363, 363, 363}}, {1, {359, 999, 364, 369}}, {2, {360, 997, 365, 370}},
    {3, {359, 999, 364, 369}}, {7, {360, 997, 365, 370}}, {4, {361, 996, 366, 372}},
    {5, {362, 998, 367, 371}}, {6, {362, 998, 367, 371}}, {8, {361, 996, 366, 372}},
};
// The booklet icons by the cover (1291) and the booklet kind (322).
struct BookletIconRow {
    bool cover;
    bool kind;
    int icons[2];  // 1508, 1531
};
// The four rows cover every pairing of the two flags, so the lookup for a booklet control cannot
// miss.
const BookletIconRow kBookletIcons[] = {
    {true, false, {804, 808}}, {true, true, {803, 802}}, {false, false, {806, 807}}, {false, true, {805, 801}},
};

template <std::size_t N>
bool listed(const int (&ids)[N], int id)
{
    for (int n : ids)
        if (n == id)
            return true;
    return false;
}

// Null for an id without a row; the window procedure and paint both have to allow for it.
const FixedPreview* fixed_preview(int ctrl_id)
{
    for (const FixedPreview& p : kFixedPreviews)
        if (p.ctrl_id == ctrl_id)
            return &p;
    return nullptr;
}

COLORREF background_colour(DWORD background)
{
    return background == BITMAP_BACKGROUND_CAPTURED ? kCapturedBackground : GetSysColor(COLOR_BTNFACE);
}

// Hands the row to its builder. The layers and palette that come back belong to the caller, and
// devmode is null when the page has no record.
WORD build(const FixedPreview& p, HINSTANCE module, HWND page, HWND control, BitmapLayer** layers,
           HPALETTE* palette)
{
    SheetRecord* record = GetPageData(page);
    void* devmode = record != nullptr ? record->current.devmode : nullptr;
    switch (p.picture) {
    case Picture::tab_bitmap:
        return LoadTabCtrlBitmap(module, page, p.ctrl_id, layers, palette);
    case Picture::model_data:
        return BuildModelPreviewLayers(module, page, p.ctrl_id, layers, palette);
    case Picture::model_info:
        return LoadModelInfoBitmap(module, control, GetPageSheetState(page), kModelPictureInfoText, layers, palette);
    case Picture::color_adjust:
        return BuildColorAdjustPreview(module, control, page, p.ctrl_id, devmode, layers, palette);
    case Picture::color_mode:
        return BuildColorModePreview(module, control, p.ctrl_id, devmode, layers, palette);
    }
    return PICTURE_FAILED;
}

void paint(HWND control, const FixedPreview* p)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a row: they validate the region, and without them
    // Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(control, &ps);
    if (dc == nullptr)
        return;
    if (p != nullptr) {
        HINSTANCE module = GetResourceInstance();
        BitmapLayer* layers = nullptr;
        HPALETTE palette = nullptr;
        const WORD built = build(*p, module, GetParent(control), control, &layers, &palette);
        // PICTURE_NO_RESOURCE is drawn too, because a builder may report it for one missing bitmap
        // and still return the other layers. Any other failure leaves the control without a
        // picture.
        if ((built == PICTURE_OK || built == PICTURE_NO_RESOURCE) && layers != nullptr) {
            RECT client{};
            GetClientRect(control, &client);
            DrawBitmapLayers(module, control, dc, &client, layers, palette, p->composed,
                             p->background != BITMAP_BACKGROUND_NONE, background_colour(p->background));
        }
        // Released whatever the build answered: a failed model build clears its layers but can
        // leave a palette behind.
        FreeGdiObjectArray(layers);
        if (palette != nullptr)
            DeleteObject(palette);
    }
    EndPaint(control, &ps);
}

void repaint(HWND page, int ctrl_id)
{
    // No erase is asked for, so this call by itself does not cause the captured background to be
    // taken again. A page without the control is passed over.
    if (HWND control = GetDlgItem(page, ctrl_id))
        InvalidateRect(control, nullptr, FALSE);
}

bool is_notification(UINT message, LPARAM lparam, int first, int last)
{
    if (message != WM_NOTIFY || lparam == 0)
        return false;
    // Notification codes are unsigned but the property sheet's are negative numbers, so the cast
    // is needed for the range test. PSN_RESET (-203) is the lower end and PSN_KILLACTIVE (-201)
    // the upper, which takes in PSN_APPLY (-202) as well.
    const int code = static_cast<int>(reinterpret_cast<const NMHDR*>(lparam)->code);
    return code >= first && code <= last;
}

}  // namespace

LRESULT FixedPreviewCtrlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const FixedPreview* p = fixed_preview(GetDlgCtrlID(window));
    if (message == WM_PAINT) {
        paint(window, p);
        return 0;
    }
    // Captured backgrounds are renewed here, with the row's recapture value; the erase itself
    // fills nothing.
    if (message == WM_ERASEBKGND) {
        if (p != nullptr && p->background == BITMAP_BACKGROUND_CAPTURED)
            RecaptureCtrlBackground(GetPageSheetState(GetParent(window)), p->ctrl_id, window,
                                    reinterpret_cast<HDC>(wparam), p->recapture);
        // Tells Windows the erasing is done, so the control is not filled with the class brush
        // before the picture is painted.
        return 1;
    }
    return CallPreviousBitmapProc(window, message, wparam, lparam);
}

// Gives the icon's resource id, or 0 when there is none. The meaning of first and second depends
// on the control, so they must be read as ShowSettingIcon reads them.
int SettingIconFor(int ctrl_id, LONG first, LONG second)
{
    if (ctrl_id == kLayoutIconCtrl || ctrl_id == kBindingIconCtrl) {
        // first: the layout kind (267), second: the binding edge (437).
        const bool second_column = ctrl_id == kLayoutIconCtrl ? second == 2 || second == 3 : second == 1 || second == 3;
        // Edge 2 moves only 1199 to its second column, edge 1 only 1205, and edge 3 both. Kind 1
        // with edge 2 thus gives 999 for 1199 and 364 for 1205; kind 4 with edge 1 gives 361 and
        // 372.
        const int column = (ctrl_id == kLayoutIconCtrl ? 0 : 2) + (second_column ? 1 : 0);
        for (const LayoutIconRow& row : kLayoutIcons)
            if (row.kind == first)
                return row.icons[column];
        return 0;
    }
    if (ctrl_id == kBookletIconCtrl || ctrl_id == kBookletCoverIconCtrl) {
        // first: the cover (1291), second: the booklet kind (322).
        for (const BookletIconRow& row : kBookletIcons)
            if (row.cover == (first != 0) && row.kind == (second != 0))
                return row.icons[ctrl_id == kBookletIconCtrl ? 0 : 1];
    }
    return 0;
}

// Answers 0 when the icon was set, 1 when the settings have none, 3 when the page, control or a
// setting cannot be had, and 5 when the icon does not load. On every answer but 0 the control
// keeps what it showed.
int ShowSettingIcon(HINSTANCE module, HWND page, void* devmode, int ctrl_id)
{
    SheetRecord* record = GetPageData(page);
    HWND control = GetDlgItem(page, ctrl_id);
    if (record == nullptr || devmode == nullptr || control == nullptr)
        return 3;
    const bool layout = ctrl_id == kLayoutIconCtrl || ctrl_id == kBindingIconCtrl;
    LONG first = 0, second = 0;
    const WORD first_id = layout ? FUNC_LAYOUT_KIND : FUNC_BOOKLET_COVER;
    const WORD second_id = layout ? FUNC_BINDING_EDGE : FUNC_BOOKLET_KIND;
    // The devmode comes from the caller, but the other settings from the page's current record.
    if (!dm_ReadNumber(first_id, devmode, record->current.settings, &first) ||
        !dm_ReadNumber(second_id, devmode, record->current.settings, &second))
        return 3;
    const int icon_id = SettingIconFor(ctrl_id, first, second);
    if (icon_id == 0)
        return 1;
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(icon_id));
    if (icon == nullptr)
        return 5;
    // Each load is an icon of its own: the control keeps it, the one it showed is given back.
    auto before = reinterpret_cast<HICON>(SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
    if (before != nullptr && before != icon)
        DestroyIcon(before);
    return 0;
}

// Called for one control at a time, so each branch acts on that control's id alone. It returns 0
// on every path.
LONG_PTR PreviewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void*)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    const int id = ctrl->ctrl_id;
    HINSTANCE module = GetResourceInstance();
    SheetRecord* record = GetPageData(page);
    void* devmode = record != nullptr ? record->current.devmode : nullptr;
    if (message == WM_INITDIALOG) {
        if (listed(kSubclassed, id))
            SubclassBitmapCtrl(page, id);
    } else if (IsActivationMessage(message, lparam)) {
        // The colour control loads the sample that is freed again below. An icon on a page with
        // that control waits for the sample to load; on a page without it, the icon is set at
        // once.
        if (id == kColorAdjustCtrl) {
            LoadColorSample(module, page);
        } else if (listed(kIconCtrls, id)) {
            // A page whose sample cannot be had leaves its icons as they were.
            if (GetDlgItem(page, kColorAdjustCtrl) == nullptr || LoadColorSample(module, page) == PICTURE_OK)
                ShowSettingIcon(module, page, devmode, id);
        } else if (id == kPrinterPictureCtrl || id == kOptionsPictureCtrl) {
            // The new page's background is captured again at the next paint.
            HWND control = GetDlgItem(page, id);
            // The entry is looked up first because a control may be missing or have no entry; it
            // is invalidated either way.
            if (BitmapEntry* entry = control != nullptr ? FindBitmapEntry(control) : nullptr)
                entry->value1 = 1;
            InvalidateBitmapCtrl(page, id);
        }
    } else if (is_notification(message, lparam, PSN_RESET, PSN_KILLACTIVE)) {
        // Cancel, apply and leaving the page all end here; the next activation loads the sample
        // again.
        if (id == kColorAdjustCtrl)
            FreeColorSample(page);
    } else if (message == UIM_REFRESH) {
        if (listed(kRefreshed, id))
            repaint(page, id);
        else if (listed(kIconCtrls, id))
            ShowSettingIcon(module, page, devmode, id);
    } else if (message == WM_QUERYNEWPALETTE ||
               (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wparam) != GetDlgItem(page, id))) {
        // A palette change caused by this control itself is left out above, since repainting for
        // it could set off the next change without end.
        repaint(page, id);
    }
    return 0;
}
