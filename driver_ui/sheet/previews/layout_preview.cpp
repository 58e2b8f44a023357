// The layout preview: one resource bitmap chosen by pages per sheet and their order, poster
// size or booklet kind, in a column by orientation and binding edge; and its controls, laid
// over the page's placeholder, with the six summary tooltips on models that show no picture.
#include "driver_core/model/ddd_context.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/previews/preview_state.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/tooltips/area_tips.h"

namespace {

constexpr WORD kPagesPerSheet = 0;
constexpr WORD kPoster = 1;
constexpr WORD kBooklet = 2;
constexpr int kColumns = 4;
constexpr DWORD kClientEdge = 0x200;  // WS_EX_CLIENTEDGE

// Rows of the pages-per-sheet pictures: the first row of each count of pages, by page order
// (1 and 2 for two pages, 3 to 6 for more); a row one further has page borders.
struct PagesRow {
    WORD pages;
    WORD first_order;
    WORD orders;
    int first_row;
};
const PagesRow kPagesRows[] = {
    {2, 1, 2, 1}, {4, 3, 4, 5}, {8, 3, 4, 13}, {16, 3, 4, 21}, {32, 3, 4, 29},
};
constexpr int kLastLayoutRow = 35;

// Bitmaps of the pages-per-sheet rows: rows 0 to 25 from 5410, row 26 apart, rows 27 to 35 from
// 5550; four a row.
constexpr int kFirstRowsBase = 5410;
constexpr int kLastFirstRow = 25;
constexpr int kRow26[kColumns] = {5514, 5547, 5548, 5549};
constexpr int kLaterRowsBase = 5550;
constexpr int kFirstLaterRow = 27;
// Poster rows 0 to 5 and booklet rows 0 to 7.
constexpr int kPosterBase = 5590;
constexpr int kBookletBase = 5614;

struct PosterRow {
    WORD size;
    int row;
};
const PosterRow kPosterRows[] = {{0x202, 0}, {0x303, 2}, {0x404, 4}};

// The row of the pages-per-sheet picture, or -1 for a combination no row shows.
int pages_row(const LayoutPreviewState& s)
{
    if (s.pagesPerSheet == 1)
        return 0;
    for (const PagesRow& r : kPagesRows)
        if (r.pages == s.pagesPerSheet && s.pageOrder >= r.first_order && s.pageOrder < r.first_order + r.orders)
            return r.first_row + 2 * (s.pageOrder - r.first_order) + (s.pageBorders != 0 ? 1 : 0);
    return -1;
}

int pages_bitmap(int row, int column)
{
    // 32 pages in the last order with borders would be row 36, which no picture shows.
    if (row < 0 || row > kLastLayoutRow)
        return 0;
    if (row <= kLastFirstRow)
        return kFirstRowsBase + kColumns * row + column;
    if (row < kFirstLaterRow)
        return kRow26[column];
    return kLaterRowsBase + kColumns * (row - kFirstLaterRow) + column;
}

}  // namespace

int LayoutBitmap(const LayoutPreviewState& s)
{
    const int landscape = s.orientation != 1 ? 1 : 0;
    const int bound = (s.bindingEdge == 2 && !landscape) || (s.bindingEdge == 1 && landscape) || s.bindingEdge == 3 ? 1 : 0;
    const int column = 2 * landscape + bound;
    switch (s.layoutKind) {
    case kPagesPerSheet:
        return pages_bitmap(pages_row(s), column);
    case kPoster:
        for (const PosterRow& r : kPosterRows)
            if (r.size == s.posterSize)
                return kPosterBase + kColumns * (r.row + (s.posterOverlap != 0 ? 1 : 0)) + column;
        return 0;
    case kBooklet: {
        if (s.bookletKind > 1)
            return 0;
        const int row = 4 * s.bookletKind + (s.bookletAllowed != 0 ? 2 : 0) + (s.booklet != 0 ? 1 : 0);
        return kBookletBase + kColumns * row + column;
    }
    default:
        return 0;
    }
}

WORD LayoutPreviewLoader(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    if (layers == nullptr)
        return PICTURE_BAD_ARGUMENT;
    *layers = nullptr;
    SheetRecord* record = GetPageData(page);
    SheetState* state = GetPageSheetState(page);
    if (record == nullptr || state == nullptr || state->model == nullptr)
        return PICTURE_BAD_ARGUMENT;
    LayoutPreviewState s{};
    switch (ReadLayoutPreviewState(record->current.devmode, page, &s)) {
    case PREVIEW_READ:
    case PREVIEW_KEPT:
        break;
    case PREVIEW_BAD_ARGUMENT:
        return PICTURE_BAD_ARGUMENT;
    case PREVIEW_UNREADABLE:
        return PICTURE_NO_SETTING;
    default:
        return PICTURE_FAILED;
    }
    if (!ddd_IsModelClass34(&state->model->primary))
        return PICTURE_NO_RESOURCE;
    const int bitmap = LayoutBitmap(s);
    if (bitmap == 0)
        return PICTURE_FAILED;
    return LoadCtrlBitmap(module, page, ctrl_id, bitmap, layers, palette);
}

LONG_PTR LayoutPreviewItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                  const CtrlInfo* ctrl, void* descriptor)
{
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    if (state != nullptr && ctrl != nullptr && state->model != nullptr) {
        const bool pictures = ddd_IsModelClass34(&state->model->primary) != 0;
        if (message == WM_INITDIALOG) {
            // The preview lies over the placeholder; models without pictures frame it.
            CreateStaticOverlay(MsgCtxGetWindow(context), ctrl->ctrl_id, kLayoutPlaceholderCtrl, nullptr, nullptr,
                                pictures ? 0 : kClientEdge);
            CreateAreaTips(context);
        } else if (!pictures && IsShowMessage(message, lparam)) {
            UpdateAreaTips(context, ctrl->ctrl_id);
        }
    }
    return BitmapItemHandler(context, message, wparam, lparam, ctrl, descriptor);
}
