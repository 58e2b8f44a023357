// The colour adjustment groups (on the adjustment page and the metric quality tab) and the
// pictures beside them.
#include "driver_core/base/runtime_messages.h"
#include "driver_core/base/runtime_module.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/paint.h"
#include "platform/ui/ui.h"

namespace {

// The picture stretched over the control's client area through its palette.
void paint_picture(HWND window, HDC dc, HBITMAP picture, HPALETTE palette)
{
    RECT client{};
    BITMAP size{};
    // The picture's own pixel size comes from GetObjectW and the target size from the client area.
    // Nothing has been created yet, so leaving here needs no cleanup.
    if (!GetClientRect(window, &client) || GetObjectW(picture, sizeof size, &size) == 0)
        return;
    HDC source = CreateCompatibleDC(dc);
    if (source == nullptr)
        return;
    HGDIOBJ previous = SelectObject(source, picture);
    // On a palette display the colours map correctly only if the palette is selected and realized
    // before the stretch. The old palette goes back afterwards, so that the caller can delete this
    // one.
    HPALETTE previous_palette = palette != nullptr ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette != nullptr)
        RealizePalette(dc);
    StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
    if (previous_palette != nullptr)
        SelectPalette(dc, previous_palette, FALSE);
    // The bitmap has to leave the memory DC before the caller deletes it, since GDI does not
    // delete a bitmap that is still selected.
    SelectObject(source, previous);
    DeleteDC(source);
}

}  // namespace

// The last link serves all colours together, the ones before it a single colour. With 5 links and
// colour 2, the answer is 2 when each colour is adjusted by itself and 4 otherwise. A colour
// outside 0 to links - 1 gives -1 in both cases.
int AdjustGroupLink(int links, LONG each_color, LONG color)
{
    if (links <= 0 || color < 0 || color >= links)
        return -1;
    return each_color != 0 ? static_cast<int>(color) : links - 1;
}

LONG_PTR AdjustGroupHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl,
                            void* descriptor)
{
    if (IsShowMessage(message, lparam) && ctrl != nullptr) {
        LONG each_color = 0, color = 0;
        // A setting that cannot be read ends the message here, before the link changes and without
        // the kind's default.
        if (!ReadSettingNumber(context, FUNC_ADJUST_EACH_COLOR, &each_color) ||
            !ReadSettingNumber(context, FUNC_ADJUST_COLOR, &color))
            return 1;
        const int link = AdjustGroupLink(ctrl->link_count, each_color, color);
        // The link is set before the default runs, so the default already works on the chosen
        // setting. On -1 the current link stays.
        if (link >= 0)
            SetCtrlCurLink(MsgCtxGetWindow(context), ctrl, link);
    }
    return CallKindDefault(context, message, wparam, lparam, ctrl, descriptor);
}

LRESULT AdjustPicturePaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const CtrlInfo* ctrl)
{
    if (message != WM_PAINT || ctrl == nullptr || ctrl->descriptor == nullptr)
        return BitmapLinkCtrlProc(window, message, wparam, lparam, ctrl);
    const auto* desc = static_cast<const BitmapCtrlDesc*>(ctrl->descriptor);
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region, so EndPaint must follow even when no picture
    // could be loaded.
    HDC dc = BeginPaint(window, &paint);
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    if (dc != nullptr && LoadCtrlBitmap(GetResourceInstance(), GetParent(window), ctrl->ctrl_id,
                                        static_cast<int>(desc->bitmap_id), &layers, &palette) == PICTURE_OK &&
        layers != nullptr && layers[0].bitmap != nullptr) {
        HBITMAP picture = layers[0].bitmap;
        // A right-to-left page shows the scale the other way round; without a copy the picture
        // stays as it is.
        HBITMAP mirrored = IsRtlLanguage() ? MirrorBitmap(picture) : nullptr;
        paint_picture(window, dc, mirrored != nullptr ? mirrored : picture, palette);
        if (mirrored != nullptr)
            DeleteObject(mirrored);
    }
    FreeGdiObjectArray(layers);
    // By now paint_picture has put the previous palette back into the DC, so this one is free to
    // be deleted.
    if (palette != nullptr)
        DeleteObject(palette);
    EndPaint(window, &paint);
    // The control's own painting finds it valid and draws nothing over the picture.
    return CallPreviousBitmapProc(window, message, wparam, lparam);
}
