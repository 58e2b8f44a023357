// StampPreviewItemHandler, StampPreviewProc, DrawDib, CreateStampPalette, DrawPreviewPage,
// PaintStampPreview and DrawStampFrame.
#include "driver_ui/pages/stamps/stamp_preview.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/dib_format.h"
#include "driver_ui/common/stamp_geometry.h"
#include "driver_ui/common/stamp_layout.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/gdi/draw/text.h"
#include "platform/ui/images.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"

namespace {

// Paints a miniature of the printed page with the current stamp on it, as the picture in a dialog
// control. The item handler subclasses that control when its dialog starts, and from then on the
// control's window procedure answers WM_PAINT itself. One painting runs in a memory bitmap: the
// palette is built and selected first, then the page picture is drawn, which yields the area the
// stamp is laid out in, then a text or bitmap stamp is drawn clipped to that area, and the result
// is copied to the screen. Settings are read afresh from the page's record at each painting, so a
// repaint is enough to show a change.
constexpr WORD kOrientation = 7, kPrintQuality = 20, kColourMode = 270, kStampName = 297, kStampText = 299,
               kStampColour = 301, kStampFrame = 302, kStampPosition = 303, kStampFont = 304, kStampFace = 305,
               kStampSize = 306, kStampWeight = 307, kStampItalic = 308, kStampAngle = 311, kStampWidth = 319,
               kStampLight = 1287, kStampRepeat = 1288, kStampScale = 1856, kStampPath = 1857;
constexpr WORD kColourInfoItem = 5;
// Orientation is tested against this one value, so everything else is drawn as landscape.
constexpr LONG kPortrait = 1;
// A repeated text stamp is never drawn more often than this on the miniature page.
constexpr int kMaxPreviewCopies = 20000;

// The objects one painting makes, given back on every exit.
struct PaintObjects {
    // Each member stays null until its step has succeeded, which is how the destructor knows what
    // there is to undo after a partial start.
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    HPALETTE palette = nullptr;
    HPALETTE old_memory_palette = nullptr;
    HPALETTE old_screen_palette = nullptr;
    HDC screen = nullptr;
    // The order matters: GDI does not delete a bitmap or palette properly while a DC still has it
    // selected. So the old objects go back first, the memory DC goes next, the screen DC gets its
    // old palette, and the palette and bitmap are deleted last. The screen DC itself belongs to
    // BeginPaint and is not released here.
    ~PaintObjects()
    {
        if (memory != nullptr) {
            if (old_memory_palette != nullptr)
                SelectPalette(memory, old_memory_palette, FALSE);
            if (old_bitmap != nullptr)
                SelectObject(memory, old_bitmap);
            DeleteDC(memory);
        }
        if (screen != nullptr && old_screen_palette != nullptr)
            SelectPalette(screen, old_screen_palette, FALSE);
        if (palette != nullptr)
            DeleteObject(palette);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
};

// The tab's preview gets no fill because its own erase handling has already put the background
// there, and paint copies it into the memory bitmap. The other previews are filled with the button
// face colour.
COLORREF background_of(int ctrl_id)
{
    return ctrl_id == kStampTabPreview ? kNoBackground : static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
}

// How the preview paints for the sheet's model and settings.
StampPreviewMode preview_mode(HWND page, const void* devmode, const void* settings)
{
    // Without a sheet state or a model there is no colour information to judge by, so nothing is
    // painted.
    SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->model == nullptr)
        return STAMP_PREVIEW_NONE;
    // The low byte of the model's item is what counts; together with the colour mode setting it
    // decides between no preview, grey and colour.
    const LONG colour = static_cast<LONG>(ddd_GetInfoValue(&state->model->primary, kColourInfoItem, 1, 0) & 0xFF);
    return GetStampPreviewMode(colour, dm_NumberOf(kColourMode, devmode, settings));
}

// Runs the whole painting between BeginPaint and EndPaint. When the page has no record, the mode
// is none or the client area is empty, the pair still runs: it validates the window, and without
// it Windows would keep sending WM_PAINT.
void paint(HWND control)
{
    PAINTSTRUCT ps{};
    // BeginPaint sends WM_ERASEBKGND when an erase is due, so the background is already on the DC
    // when it is copied into the memory bitmap below.
    HDC dc = BeginPaint(control, &ps);
    if (dc == nullptr)
        return;
    HWND page = GetParent(control);
    SheetRecord* record = GetPageData(page);
    RECT client{};
    GetClientRect(control, &client);
    {
        // The inner block ends before EndPaint so that the destructor can still restore the
        // palette of a valid screen DC.
        PaintObjects objects;
        const void* devmode = record != nullptr ? record->current.devmode : nullptr;
        const void* settings = record != nullptr ? record->current.settings : nullptr;
        const StampPreviewMode mode = devmode != nullptr ? preview_mode(page, devmode, settings) : STAMP_PREVIEW_NONE;
        if (mode != STAMP_PREVIEW_NONE && client.right > 0 && client.bottom > 0) {
            objects.memory = CreateCompatibleDC(dc);
            // Made compatible with the screen DC, not the memory DC: a fresh memory DC holds a 1
            // by 1 monochrome bitmap, and a bitmap compatible with that would be monochrome too.
            objects.bitmap = objects.memory != nullptr ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
            objects.palette = CreateStampPalette(devmode, settings, mode == STAMP_PREVIEW_GREY);
            if (objects.bitmap != nullptr && objects.palette != nullptr) {
                objects.old_bitmap = SelectObject(objects.memory, objects.bitmap);
                // What the control shows (its erased background) lies behind the page.
                BitBlt(objects.memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
                // The palette must be in the memory DC before anything of the stamp is drawn,
                // because text stamps name their colour by palette index.
                objects.old_memory_palette = SelectPalette(objects.memory, objects.palette, FALSE);
                RealizePalette(objects.memory);
                // Recorded before the palette is selected, so the destructor knows which DC to
                // restore.
                objects.screen = dc;
                objects.old_screen_palette = SelectPalette(dc, objects.palette, FALSE);
                RealizePalette(dc);
                RECT area{};
                LONG picture_width = 0;
                const LONG orientation = dm_NumberOf(kOrientation, devmode, settings);
                // Fills in the area and picture width that the stamp painting needs. When it fails
                // nothing is copied back, and the control keeps its erased background.
                if (DrawPreviewPage(objects.memory, &client, orientation, background_of(GetDlgCtrlID(control)), &area,
                                    &picture_width)) {
                    PaintStampPreview(objects.memory, page, &area, picture_width, devmode, settings,
                                      mode == STAMP_PREVIEW_GREY);
                    // One copy of the finished picture, made whatever PaintStampPreview returned:
                    // a stamp that cannot be drawn still leaves the empty page visible.
                    BitBlt(dc, 0, 0, client.right, client.bottom, objects.memory, 0, 0, SRCCOPY);
                }
            }
        }
    }
    EndPaint(control, &ps);
}

// The font of the text stamp as the preview draws it.
bool preview_font(HWND page, const void* devmode, const void* settings, LOGFONTW* font, LONG* pen)
{
    SheetState* state = GetPageSheetState(page);
    int status = 0;
    BYTE char_set = 0, pitch = 0;
    const LOGFONTW* found = ResolveFontSetting(page, state, kStampFace, &status, &char_set, &pitch);
    if (found != nullptr) {
        *font = *found;
        // In these two cases the character set and pitch come from the resolution's own answers,
        // not from the LOGFONTW that was found.
        if (status == FONT_RESOLVED_MODEL || status == FONT_RESOLVED_LAST) {
            font->lfCharSet = char_set;
            font->lfPitchAndFamily = pitch;
        }
    } else {
        // Without the sheet's font table: the stamp's own font record.
        WORD type = 0;
        LONG length = 0;
        alignas(8) BYTE value[8] = {};
        const LOGFONTW* own = nullptr;
        if (dm_GetValue(kStampFont, devmode, settings, &type, &length, value) != 0)
            return false;
        // The value buffer holds a pointer to the font record, not the record itself, hence the
        // copy of pointer size. The record is then copied into the caller's font, so the scaling
        // never alters the settings.
        std::memcpy(&own, value, sizeof own);
        if (own == nullptr)
            return false;
        *font = *own;
        // Guarantees a terminated face name even when the stored one fills the whole array.
        font->lfFaceName[LF_FACESIZE - 1] = 0;
    }
    StampFontSettings scaled{};
    scaled.print_quality = dm_NumberOf(kPrintQuality, devmode, settings);
    // The built-in stamps keep their sizes as negative character heights: the size is the
    // magnitude either way.
    scaled.size = std::labs(dm_NumberOf(kStampSize, devmode, settings));
    scaled.width = std::labs(dm_NumberOf(kStampWidth, devmode, settings));
    scaled.angle = dm_NumberOf(kStampAngle, devmode, settings);
    scaled.weight = dm_NumberOf(kStampWeight, devmode, settings);
    scaled.italic = static_cast<BYTE>(dm_NumberOf(kStampItalic, devmode, settings));
    ScaleStampFont(scaled, font, pen);
    return true;
}

// Draws the text and frame of a stamp, once or repeated, and returns 1 when a layout was found, 0
// when the font, box or layout fails. The font is measured first, the box around text and frame is
// computed from that, and the layout places the box on the page area.
int paint_text(HDC dc, HWND page, const RECT* area, const void* devmode, const void* settings, COLORREF colour,
               const std::u16string& text, int frame)
{
    LOGFONTW font{};
    LONG pen_width = 1;
    if (!preview_font(page, devmode, settings, &font, &pen_width))
        return 0;
    HFONT made = CreateFontIndirectW(&font);
    if (made == nullptr)
        return 0;
    HGDIOBJ old_font = SelectObject(dc, made);
    SetTextAlign(dc, IsRtlLanguage() ? TA_RTLREADING : TA_LEFT);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT only measures and draws nothing; the rectangle it fills gives the text's width
    // and height before any rotation.
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_NOCLIP);
    int result = 0;
    StampBox box{};
    const LONG width = measured.right - measured.left, height = measured.bottom - measured.top;
    if (ComputeStampBox(frame, width, height, font.lfItalic != 0, pen_width, &box) && box.width > 0 &&
        box.height > 0) {
        const bool repeat = dm_NumberOf(kStampRepeat, devmode, settings) != 0;
        // Position 0 stands for a repeated stamp in the layout, so the position setting is ignored
        // while repeat is on.
        const WORD position = repeat ? 0 : static_cast<WORD>(dm_NumberOf(kStampPosition, devmode, settings));
        // The setting is in tenths of a degree, as in a LOGFONTW, while the layout takes whole
        // degrees: 450 becomes 45, and 455 also becomes 45 because the division truncates.
        const SHORT angle = static_cast<SHORT>(dm_NumberOf(kStampAngle, devmode, settings) / 10);
        const FloatPair page_size{static_cast<float>(area->right - area->left),
                                  static_cast<float>(area->bottom - area->top)};
        const FloatPair box_size{static_cast<float>(box.width), static_cast<float>(box.height)};
        StampLayout layout{};
        const int copies = ComputeStampLayout(&page_size, &box_size, angle, static_cast<WORD>(frame), position, &layout);
        // A negative count is the layout's failure; a count of zero still succeeds with nothing
        // drawn.
        result = copies >= 0 ? 1 : 0;
        const LOGPEN pen{PS_SOLID, POINT{pen_width, 0}, colour};
        // The text starts inside the box, leaving the room that ComputeStampBox set aside, while
        // the frame starts at the box's own corner. Both are relative to the box and are mapped to
        // the page copy by copy.
        const FloatPair text_origin{static_cast<float>(box.text_x), static_cast<float>(box.text_y)};
        const FloatPair frame_origin{0, 0};
        // The cap bounds the time of one painting, since a tiny stamp repeated over the page could
        // give a huge count.
        for (int i = 0; i < copies && i < kMaxPreviewCopies; ++i) {
            FloatPair at{};
            // A nonzero answer ends the loop, but the copies drawn so far stay and the result
            // remains 1.
            if (MapStampPoint(&layout, &text_origin, static_cast<DWORD>(i), &at) != 0)
                break;
            // Mapped points are relative to the page area, so its corner is added to reach client
            // coordinates. An empty text with a frame skips this and draws the frame alone.
            if (!text.empty())
                TextOutW(dc, area->left + static_cast<int>(at.x), area->top + static_cast<int>(at.y), text.c_str(),
                         static_cast<int>(text.size()));
            LONG points[8] = {};
            if (frame != STAMP_FRAME_NONE &&
                ComputeStampFramePoints(&layout, static_cast<WORD>(frame), &frame_origin, &box_size, &pen,
                                        static_cast<DWORD>(i), points)) {
                // The eight values are x and y pairs; the same shift as for the text is applied to
                // each pair.
                for (int p = 0; p < 8; p += 2) {
                    points[p] += area->left;
                    points[p + 1] += area->top;
                }
                DrawStampFrame(dc, frame, points, &pen);
            }
        }
    }
    // The font must leave the DC before it is deleted.
    SelectObject(dc, old_font);
    DeleteObject(made);
    return result;
}

// Loads the stamp's bitmap file, scales it to the miniature page and draws it once or in tiles.
// Returns 0 when the file cannot be loaded as a bitmap. An image that shrinks to nothing still
// gives 1, with nothing drawn.
int paint_bitmap(HDC dc, HWND page, const RECT* area, LONG picture_width, const void* devmode, const void* settings,
                 const std::u16string& path, bool grey)
{
    const bool portrait = dm_NumberOf(kOrientation, devmode, settings) == kPortrait;
    const bool repeat = dm_NumberOf(kStampRepeat, devmode, settings) != 0;
    const LONG scale = dm_NumberOf(kStampScale, devmode, settings) & 0xFFFF;
    const WORD position = static_cast<WORD>(dm_NumberOf(kStampPosition, devmode, settings));
    // The memory block belongs to this function from here on, so both the failure path and the
    // normal end free it.
    HGLOBAL dib = LoadPreviewBmpFile(path.c_str(), page, grey ? TRUE : FALSE);
    BITMAPINFOHEADER header{};
    if (dib == nullptr || !ReadDibHeader(dib, &header)) {
        if (dib != nullptr)
            GlobalFree(dib);
        return 0;
    }
    SIZE drawn{};
    const SIZE page_size{area->right - area->left, area->bottom - area->top};
    // A negative biHeight marks a top-down bitmap, so the magnitude is used as the height.
    const RECT source{0, 0, header.biWidth, std::abs(header.biHeight)};
    // An image that comes out at no size is not drawn (and not tiled for ever).
    if (StampBitmapSize(header, scale, StampBitmapMmPerPixel(portrait, picture_width), &drawn)) {
        // A repeated stamp with scale 0 is not tiled; it goes to the single drawing at its
        // position.
        if (repeat && scale != 0) {
            LONG columns = 0, rows = 0;
            StampBitmapTiles(page_size, drawn, &columns, &rows);
            for (LONG row = 0; row < rows; ++row)
                for (LONG column = 0; column < columns; ++column) {
                    // Tiles touch without gaps. With a drawn size of 40 by 30, row 1 and column 2
                    // give a target from 80 to 120 across and 30 to 60 down, counted from the
                    // area's corner. Tiles that run over the edge are cut by the clip region set
                    // in PaintStampPreview.
                    const RECT target{area->left + column * drawn.cx, area->top + row * drawn.cy,
                                      area->left + (column + 1) * drawn.cx, area->top + (row + 1) * drawn.cy};
                    DrawDib(dc, &target, dib, &source, SRCCOPY);
                }
        } else {
            const POINT at = StampBitmapOrigin(position, page_size, drawn);
            const RECT target{area->left + at.x, area->top + at.y, area->left + at.x + drawn.cx,
                              area->top + at.y + drawn.cy};
            DrawDib(dc, &target, dib, &source, SRCCOPY);
        }
    }
    GlobalFree(dib);
    return 1;
}

}  // namespace

// Installs the preview's window procedure at initialisation and invalidates the control on show
// messages. The bitmap dialog's preview is also invalidated when the page itself is painted. The
// answer is 0 in every case.
LONG_PTR StampPreviewItemHandler(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo* ctrl, void*)
{
    if (context == nullptr || ctrl == nullptr)
        return 0;
    HWND page = MsgCtxGetWindow(context);
    HWND control = GetDlgItem(page, ctrl->ctrl_id);
    SheetState* state = GetPageSheetState(page);
    if (control == nullptr)
        return 0;
    if (message == WM_INITDIALOG) {
        if (state == nullptr)
            return 0;
        const LONG_PTR current = GetWindowLongPtrW(control, GWLP_WNDPROC);
        const LONG_PTR own = reinterpret_cast<LONG_PTR>(&StampPreviewProc);
        // The earlier procedure is remembered once and never when it is already our own. Otherwise
        // a second initialisation would make StampPreviewProc pass messages on to itself without
        // end.
        if (state->stamp_preview_previous == 0 && current != own)
            state->stamp_preview_previous = current;
        if (state->stamp_preview_proc == 0)
            state->stamp_preview_proc = own;
        SetWindowLongPtrW(control, GWLP_WNDPROC, own);
        // A mirrored layout would flip the drawing's x coordinates, so the control is taken out of
        // right-to-left layout; reading order of the text is set separately in paint_text.
        SetWindowLongW(control, GWL_EXSTYLE,
                       GetWindowLongW(control, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYOUTRTL));
        return 0;
    }
    if (IsShowMessage(message, lparam) || (message == WM_PAINT && ctrl->ctrl_id == kBitmapPreview))
        InvalidateBitmapCtrl(page, ctrl->ctrl_id);
    return 0;
}

// Handles painting for each preview and erasing for the tab's preview, and hands other messages to
// the procedure the control had before, or to DefWindowProcW when none is remembered.
LRESULT StampPreviewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND page = GetParent(window);
    SheetState* state = GetPageSheetState(page);
    if (message == WM_PAINT) {
        paint(window);
        return 0;
    }
    if (message == WM_ERASEBKGND && GetDlgCtrlID(window) == kStampTabPreview && state != nullptr) {
        // The old capture is removed first so that the new one replaces it and does not stand
        // beside it.
        RemoveBitmapEntry(state, kStampTabPreview);
        return CaptureCtrlBackground(window, reinterpret_cast<HDC>(wparam), 0, 0) == PICTURE_OK ? 1 : 0;
    }
    if (state != nullptr && state->stamp_preview_previous != 0)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(state->stamp_preview_previous), window, message, wparam,
                               lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

// Stretches a part of a packed DIB (header, colour table and pixels in one memory block) into the
// destination rectangle. The caller keeps ownership of the block, which is locked just for the
// call.
BOOL DrawDib(HDC dc, const RECT* destination, HGLOBAL dib, const RECT* source, DWORD rop)
{
    if (dc == nullptr || destination == nullptr)
        return FALSE;
    const int width = destination->right - destination->left, height = destination->bottom - destination->top;
    BITMAPINFOHEADER header{};
    if (dib == nullptr || !ReadDibHeader(dib, &header))
        return PatBlt(dc, destination->left, destination->top, width, height, rop);
    const BYTE* block = static_cast<const BYTE*>(GlobalLock(dib));
    if (block == nullptr)
        return FALSE;
    const DWORD table = DibColorTableSize(dib);
    const RECT whole{0, 0, header.biWidth, std::abs(header.biHeight)};
    // A null source means the whole image.
    const RECT& from = source != nullptr ? *source : whole;
    // The pixels begin right after the header and the colour table, whose size depends on the
    // format, so the offset is worked out from the DIB itself. The block's start serves as the
    // BITMAPINFO because the colour table follows the header directly.
    const int lines = StretchDIBits(dc, destination->left, destination->top, width, height, from.left, from.top,
                                    from.right - from.left, from.bottom - from.top, block + header.biSize + table,
                                    reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS, rop);
    GlobalUnlock(dib);
    return lines > 0 ? TRUE : FALSE;
}

// Builds the logical palette from the sample colours and the stamp's colour. The caller owns the
// result and must deselect it before deleting it.
HPALETTE CreateStampPalette(const void* devmode, const void* settings, bool grey)
{
    COLORREF samples[kStampColorSamples] = {};
    for (int i = 0; i < kStampColorSamples; ++i) {
        DWORD rgb = 0;
        // Samples are numbered from 1, the array from 0.
        GetColorSampleRGB(i + 1, &rgb, -1);
        samples[i] = rgb;
    }
    const COLORREF stamp = static_cast<COLORREF>(dm_NumberOf(kStampColour, devmode, settings));
    // Same layout as LOGPALETTE, whose declared array has a single entry, with room for all
    // entries; 0x300 is the version GDI requires. The count must match the array, since
    // CreatePalette reads that many entries.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[kStampPaletteEntries];
    } palette{0x300, kStampPaletteEntries, {}};
    BuildStampPalette(samples, stamp, grey, palette.entries);
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

// Draws the page picture centred in the client area and reports where the stamp may go. If the
// picture cannot be loaded, area and picture width are left as they were; if only the copying
// fails, they are set and the result is FALSE.
BOOL DrawPreviewPage(HDC dc, const RECT* client, LONG orientation, COLORREF background, RECT* area, LONG* picture_width)
{
    if (dc == nullptr || client == nullptr || area == nullptr)
        return FALSE;
    const bool portrait = orientation == kPortrait;
    if (background != kNoBackground) {
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(dc, client, brush);
        DeleteObject(brush);
    }
    HBITMAP picture = LoadBitmapW(GetResourceInstance(),
                                  MAKEINTRESOURCEW(portrait ? kPortraitPagePicture : kLandscapePagePicture));
    if (picture == nullptr)
        return FALSE;
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = source != nullptr ? SelectObject(source, picture) : nullptr;
    // Centres with integer division: a client 100 wide from 0 and a picture 61 wide give x = 19,
    // with the odd pixel on the right.
    const int x = (client->right - client->left - info.bmWidth) / 2 + client->left;
    const int y = (client->bottom - client->top - info.bmHeight) / 2 + client->top;
    const BOOL drawn = source != nullptr && BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    if (source != nullptr) {
        SelectObject(source, old);
        DeleteDC(source);
    }
    DeleteObject(picture);
    // The area's size comes from the constants, not from the picture, with the sides swapped for
    // landscape. It therefore has to fit the drawn paper inside the picture.
    const LONG across = portrait ? kStampPageShortSide : kStampPageLongSide;
    const LONG down = portrait ? kStampPageLongSide : kStampPageShortSide;
    *area = RECT{x + kPageAreaInset, y + kPageAreaInset, x + kPageAreaInset + across, y + kPageAreaInset + down};
    if (picture_width != nullptr)
        *picture_width = info.bmWidth;
    return drawn;
}

// Chooses between the two kinds of stamp: a bitmap path makes it a bitmap stamp, whatever its text
// says. Returns 0 on unreadable settings or failed drawing, and 1 when there was simply nothing to
// draw. The DC must already have the stamp palette selected.
int PaintStampPreview(HDC dc, HWND page, const RECT* area, LONG picture_width, const void* devmode,
                      const void* settings, bool grey)
{
    if (dc == nullptr || area == nullptr || devmode == nullptr)
        return 0;
    WORD type = 0;
    LONG length = 0;
    alignas(8) BYTE value[8] = {};
    // The name and the text must be readable texts.
    for (WORD id : {kStampName, kStampText})
        if (dm_GetValue(id, devmode, settings, &type, &length, value) != 0 || type != 6)
            return 0;
    const std::u16string text = dm_TextOf(kStampText, devmode, settings);
    const std::u16string path = dm_TextOf(kStampPath, devmode, settings);
    HRGN clip = CreateRectRgnIndirect(area);
    // The DC takes a copy of the region, so the handle stays ours to delete at the end.
    SelectClipRgn(dc, clip);
    int result = 1;
    if (path.empty()) {
        const int frame = static_cast<int>(dm_NumberOf(kStampFrame, devmode, settings) & 0xFFFF);
        const bool light = dm_NumberOf(kStampLight, devmode, settings) != 0;
        // A palette index, not an RGB value: it refers to the entries BuildStampPalette filled,
        // which is how the light and grey variants reach the text and the frame.
        const COLORREF colour = PALETTEINDEX(light ? kStampLightColorEntry : kStampColorEntry);
        // With neither text nor frame there is nothing to lay out, and the result stays 1.
        if (!text.empty() || frame != STAMP_FRAME_NONE)
            result = paint_text(dc, page, area, devmode, settings, colour, text, frame);
    } else {
        result = paint_bitmap(dc, page, area, picture_width, devmode, settings, path, grey);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    return result;
}

// Draws the outline of one stamp copy. The rectangle uses the four corners in order, so it can be
// rotated; the circle uses just the first two points, as opposite corners of its bounding box.
// Another style draws nothing and returns FALSE.
BOOL DrawStampFrame(HDC dc, int frame_style, const LONG points[8], const LOGPEN* pen)
{
    if (dc == nullptr || points == nullptr || pen == nullptr)
        return FALSE;
    HPEN made = CreatePenIndirect(pen);
    // A null brush leaves the inside unpainted; a filled shape would cover the text, which is
    // drawn before the frame.
    const LOGBRUSH hollow{BS_NULL, 0, 0};
    HBRUSH none = CreateBrushIndirect(&hollow);
    if (made == nullptr || none == nullptr) {
        if (made != nullptr)
            DeleteObject(made);
        if (none != nullptr)
            DeleteObject(none);
        return FALSE;
    }
    HGDIOBJ old_pen = SelectObject(dc, made);
    HGDIOBJ old_brush = SelectObject(dc, none);
    BOOL drawn = FALSE;
    if (frame_style == STAMP_FRAME_RECTANGLE) {
        const POINT corners[4] = {{points[0], points[1]}, {points[2], points[3]}, {points[4], points[5]},
                                  {points[6], points[7]}};
        drawn = Polygon(dc, corners, 4);
    } else if (frame_style == STAMP_FRAME_CIRCLE) {
        drawn = Ellipse(dc, points[0], points[1], points[2], points[3]);
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(none);
    DeleteObject(made);
    return drawn;
}
