// The about dialog: the model's texts, the product version, the logo from the model data with
// its palette, the fonts of the title and version texts, and their clean-up.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/host_window.h"
#include "driver_ui/pages/advanced/advanced_tab.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer/printing.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "platform/win32/mul_div.h"

// Runs the about dialog through the page framework: init puts the texts and the logo in place,
// paint refreshes texts, palette messages realize the logo's colours again, and destroy gives the
// GDI objects back. Two fonts and a flag are shared at module level, while the logo's palette
// travels as a window property on the logo control, under the name defined here. AboutVersionText
// takes its number from ProductVersionText, which prints through a resource format only after
// VersionFormatFits has accepted it.
const WCHAR kLogoPaletteProperty[] = u"PROP_LOGOBMP_PALHNDL";

namespace {

constexpr int kAboutDialog = 8;
constexpr WORD kInfoProductName = 31, kInfoCopyright = 32, kInfoTitle = 38, kInfoLogo = 1;
constexpr UINT kOwnerNoteString = 493, kDriverNoteString = 491, kVersionFormatString = 490;
constexpr UINT kVersionLabelString = 1815, kRightsString = 2020, kLanguageString = 5146;
constexpr WORD kOwnerFromLogon = 4129, kOwnerNamesOn = 5153;
constexpr int kPartChars = 128;

// Module-wide, as long as one about dialog lives.
HFONT g_title_font = nullptr;
// Made by whichever of init or paint comes first, and that caller's weight stays until
// AboutDestroy resets the handle.
HFONT g_version_font = nullptr;
// Set as soon as init finds the logo control, before a picture is loaded, so it does not tell
// whether a bitmap was made.
bool g_logo_shown = false;

// Reads at most that many characters and cuts a longer string there. A missing string gives an
// empty one.
std::u16string resource_text(HINSTANCE resources, UINT id, int most)
{
    // One character more than asked for, because LoadStringW counts the terminator in its buffer
    // size.
    std::u16string text(static_cast<std::size_t>(most) + 1, u'\0');
    const int length = LoadStringW(resources, id, text.data(), most + 1);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// Copies the model's text and frees the allocated one on both paths. A null model, a failed call
// and a missing text all give an empty string.
std::u16string info_string(DddContext* model, WORD item)
{
    WCHAR* text = nullptr;
    if (model == nullptr || ddd_GetInfoString(&model->primary, item, 0, &text) != 0 || text == nullptr) {
        std::free(text);
        return {};
    }
    std::u16string copy = text;
    std::free(text);
    return copy;
}

std::u16string decimal(unsigned long number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// Charsets for which the font specs below read face and size from the resources. With another
// charset they keep Arial and the fixed size.
bool is_override_charset(BYTE charset)
{
    return charset == 128 || charset == 129 || charset == 134 || charset == 136;
}

// A whole number from a resource string, 0 when it holds none.
int resource_number(HINSTANCE resources, UINT id)
{
    const std::u16string text = resource_text(resources, id, 15);
    int number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        // "18" goes 1, then 18; "18pt" gives 0 at the p. Stopping above 1000 at each digit keeps a
        // long string from overflowing the int.
        number = number * 10 + (c - u'0');
        if (number > 1000)
            return 0;
    }
    return number;
}

// Gives 0 when the dialog has no font of its own or its description can't be read; 0 is not an
// override charset, so the default fonts follow.
BYTE dialog_charset(HWND window)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW info{};
    if (font == nullptr || GetObjectW(font, sizeof(info), &info) != sizeof(info))
        return 0;
    return info.lfCharSet;
}

HFONT create_font(const AboutFontSpec& spec)
{
    LOGFONTW font{};
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    // A negative height asks for the character height without internal leading. 18 points at 96
    // dpi gives -MulDiv(18, 96, 72) = -24.
    font.lfHeight = -MulDiv(spec.points, dpi, 72);
    font.lfWeight = spec.weight;
    font.lfCharSet = spec.charset;
    // Stops after 31 characters, so the zero-filled last element of lfFaceName stays as
    // terminator.
    for (int i = 0; i < 31 && spec.face[i] != 0; ++i)
        font.lfFaceName[i] = spec.face[i];
    return CreateFontIndirectW(&font);
}

// AboutPaint comes here on each paint. Setting an unchanged text would invalidate the control
// again and could keep the painting going without end.
void set_text_if_changed(HWND control, const std::u16string& text)
{
    WCHAR shown[1024] = {};
    GetWindowTextW(control, shown, 1024);
    if (text != shown)
        SetWindowTextW(control, text.c_str());
}

MsgContext* context_of(SlotArgs* args)
{
    return args != nullptr ? args->context : nullptr;
}

// The title and version texts of the two controls, with the fonts made on first need.
void about_title_texts(HWND window, MsgContext* context, int title_ctrl, int version_ctrl, int version_weight)
{
    const BYTE charset = dialog_charset(window);
    if (g_title_font == nullptr)
        g_title_font = create_font(AboutTitleFontSpec(GetResourceInstance(), charset));
    if (g_version_font == nullptr)
        g_version_font = create_font(AboutVersionFontSpec(GetResourceInstance(), charset, version_weight));
    HWND title = GetDlgItem(window, title_ctrl);
    HWND version = GetDlgItem(window, version_ctrl);
    DddContext* model = MsgCtxGetModel(context);
    SheetState* state = GetPageSheetState(window);
    // Without a sheet state the host stays unmatched, which makes AboutVersionText put a full stop
    // after the version.
    WORD host = HOST_UNMATCHED;
    if (state != nullptr) {
        const std::u16string printer = usr_PrinterName(state->printer);
        host = ClassifyHostWindow(window, printer.c_str(), state->kind_flags);
    }
    if (title != nullptr) {
        SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(g_title_font), FALSE);
        set_text_if_changed(title, info_string(model, kInfoTitle));
    }
    if (version != nullptr) {
        SendMessageW(version, WM_SETFONT, reinterpret_cast<WPARAM>(g_version_font), FALSE);
        set_text_if_changed(version, AboutVersionText(context, host));
    }
}

RECT ctrl_rect_in_dialog(HWND window, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    // From screen to dialog coordinates; the RECT is passed as its two corner points, hence the
    // count of 2.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void move_ctrl_by(HWND window, int id, int dx, int dy)
{
    HWND control = GetDlgItem(window, id);
    if (control == nullptr)
        return;
    const RECT rect = ctrl_rect_in_dialog(window, control);
    // SetWindowPos wants a position relative to the dialog, which is why the rectangle was mapped
    // first. The zero size is ignored under SWP_NOSIZE.
    SetWindowPos(control, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void widen_ctrl_by(HWND window, int id, int dx)
{
    HWND control = GetDlgItem(window, id);
    if (control == nullptr)
        return;
    const RECT rect = ctrl_rect_in_dialog(window, control);
    SetWindowPos(control, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dialog grows by what the logo reaches beyond its client area and below the frame, and the
// frame and the information text give way to it. A logo that fits leaves the size alone.
void lay_out_for_logo(HWND window, HWND logo)
{
    const RECT picture = ctrl_rect_in_dialog(window, logo);
    // Without a frame control the picture stands in for it, so the height does not grow.
    RECT frame = picture;
    if (HWND frame_ctrl = GetDlgItem(window, kLogoFrame))
        frame = ctrl_rect_in_dialog(window, frame_ctrl);
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    // Both amounts are taken before anything moves, as the resizing below changes the client area.
    // A picture ending at x 420 in a client area 400 wide gives dx 20; one ending at y 210 over a
    // frame ending at 180 gives dy 30.
    const int dx = std::max(0, static_cast<int>(picture.right - client.right));
    const int dy = std::max(0, static_cast<int>(picture.bottom - frame.bottom));
    // The outer size is used because SetWindowPos sizes the whole window, borders included. The
    // growth is the same inside and out.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {kAboutTitle, kAboutVersion, kAboutInfo})
        widen_ctrl_by(window, id, dx);
    for (int id : {kAboutSupportButton, 1092})
        move_ctrl_by(window, id, dx, dy);
    // The picture takes the place of both, so they are hidden even when the dialog did not have to
    // grow.
    ShowWindow(GetDlgItem(window, kLogoFrame), SW_HIDE);
    ShowWindow(GetDlgItem(window, kAboutInfo), SW_HIDE);
}

// Does nothing when the logo has no palette property, as with a picture that came without a
// palette.
void realize_logo_palette(HWND window)
{
    HWND logo = GetDlgItem(window, kLogoCtrl);
    HPALETTE palette = logo != nullptr ? static_cast<HPALETTE>(GetPropW(logo, kLogoPaletteProperty)) : nullptr;
    if (palette == nullptr)
        return;
    HDC dc = GetDC(logo);
    if (dc == nullptr)
        return;
    // FALSE asks for the foreground palette, so the logo's colours get precedence when this window
    // is active.
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // The repaint is forced while the palette is still realized, so that the picture is drawn with
    // the new colour mapping.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    // The old palette goes back before the DC is released, so the logo's palette is not left
    // selected when AboutDestroy deletes it.
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(logo, dc);
}

// Whether a static text lies over the logo, where it is drawn in white.
bool over_logo(HWND window, HWND control)
{
    HWND logo = GetDlgItem(window, kLogoCtrl);
    // The logo is a static control too and sends the same colour message, so it has to be told
    // apart from the texts on it.
    if (logo == nullptr || control == nullptr || control == logo)
        return false;
    const RECT a = ctrl_rect_in_dialog(window, logo), b = ctrl_rect_in_dialog(window, control);
    // Touching edges don't count: a logo ending at x 100 and a text starting at 100 do not
    // overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

INT_PTR AboutDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Handled ahead of the framework because the answer must be the brush itself. The null brush
    // together with the transparent background mode leaves the picture visible behind the white
    // letters.
    if (message == WM_CTLCOLORSTATIC && g_logo_shown && over_logo(window, reinterpret_cast<HWND>(lparam))) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
    }
    return RunFrameworkPage(window, message, wparam, lparam, kAboutDialog, WINDOW_SUB_DIALOG,
                            {{SLOT_INIT_DIALOG, AboutDialogInit},
                             {SLOT_PAINT, AboutPaint},
                             {SLOT_DESTROY, AboutDestroy},
                             {SLOT_QUERY_NEW_PALETTE, AboutPaletteHandler},
                             {SLOT_PALETTE_CHANGED, AboutPaletteHandler}});
}

// The shared activation runs first and its answer is returned on each path. The rest is done as
// far as the parts allow: the information text needs a model, the title texts need the logo
// control, and the picture needs both.
LONG_PTR AboutDialogInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    const LONG_PTR answer = OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
    MsgContext* context = context_of(args);
    DddContext* model = MsgCtxGetModel(context);
    if (model != nullptr) {
        const std::u16string info = AboutInfoText(context);
        HWND info_ctrl = GetDlgItem(window, kAboutInfo);
        if (info.empty())
            ShowWindow(info_ctrl, SW_HIDE);
        else
            SetWindowTextW(info_ctrl, info.c_str());
    }
    HWND logo = GetDlgItem(window, kLogoCtrl);
    if (logo == nullptr)
        return answer;
    g_logo_shown = true;
    about_title_texts(window, context, kAboutTitle, kAboutVersion, 700);
    if (model == nullptr)
        return answer;
    DWORD size = 0;
    BYTE* packed = ddd_GetInfoText(&model->primary, &model->base, kInfoLogo, nullptr, nullptr, &size);
    if (packed == nullptr)
        return answer;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    const WORD made = CreateBitmapFromDib(GetResourceInstance(), window, packed, size, &palette, &bitmap);
    // The packed picture belongs to this function, and after the conversion only the bitmap and
    // palette are used.
    std::free(packed);
    if (made != PICTURE_OK || bitmap == nullptr) {
        // A palette can exist although the bitmap failed. It is not yet attached to the control,
        // so AboutDestroy would not find it.
        if (palette != nullptr)
            DeleteObject(palette);
        return answer;
    }
    // The property hands the palette over: realize_logo_palette reads it there and AboutDestroy
    // removes and deletes it.
    if (palette != nullptr)
        SetPropW(logo, kLogoPaletteProperty, palette);
    // STM_SETIMAGE returns the image it replaces, and the control does not delete that one itself.
    if (HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
            SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))))
        DeleteObject(previous);
    // Only now, because the layout measures the logo control's rectangle with the picture in it.
    lay_out_for_logo(window, logo);
    return answer;
}

// Serves the paint pair of title and version controls. The weight of 400 counts only if init has
// not already made the version font, as when the dialog has no logo control.
LONG_PTR AboutPaint(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    about_title_texts(window, context_of(args), kAboutPaintTitle, kAboutPaintVersion, 400);
    return OnPaletteOrPaint(window, message, wparam, lparam, tab_id, args);
}

// For WM_PALETTECHANGED, wparam is the window that caused the change. Realizing is done on the
// logo's DC, so answering the logo's own change would set off the next one and never end.
LONG_PTR AboutPaletteHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    if (g_logo_shown &&
        (message != WM_PALETTECHANGED || reinterpret_cast<HWND>(wparam) != GetDlgItem(window, kLogoCtrl)))
        realize_logo_palette(window);
    return OnPaletteOrPaint(window, message, wparam, lparam, tab_id, args);
}

LONG_PTR AboutDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    for (HFONT* font : {&g_title_font, &g_version_font}) {
        // Setting the handles back to null lets the next about dialog make its fonts anew, for its
        // own charset and weight.
        if (*font != nullptr)
            DeleteObject(*font);
        *font = nullptr;
    }
    if (HWND logo = GetDlgItem(window, kLogoCtrl)) {
        // Setting a null image detaches the bitmap from the control and returns it, so it can be
        // deleted.
        if (HGDIOBJ bitmap = reinterpret_cast<HGDIOBJ>(SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, 0)))
            DeleteObject(bitmap);
        if (g_logo_shown)
            if (HANDLE palette = RemovePropW(logo, kLogoPaletteProperty))
                DeleteObject(static_cast<HGDIOBJ>(palette));
    }
    // Cleared after the palette step, which still reads it.
    g_logo_shown = false;
    return OnPageDestroy(window, message, wparam, lparam, tab_id, args);
}

// Joins up to three parts: the owner note, the driver note and the model's comment. The result may
// be empty, and init then hides the control.
std::u16string AboutInfoText(MsgContext* context)
{
    std::u16string text;
    // An empty part leaves no blank line, and the line break goes in only between two parts.
    auto add = [&text](const std::u16string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += u"\r\n";
        text += part;
    };
    LONG from_logon = 0, names_on = 0;
    // Both settings must be readable and switched on; a failed read counts as off.
    if (ReadSettingNumber(context, kOwnerFromLogon, &from_logon) && ReadSettingNumber(context, kOwnerNamesOn, &names_on) &&
        from_logon != 0 && names_on != 0)
        add(resource_text(GetResourceInstance(), kOwnerNoteString, kPartChars));
    add(resource_text(GetResourceInstance(), kDriverNoteString, kPartChars));
    if (DddContext* model = MsgCtxGetModel(context)) {
        WORD status = 0;
        WCHAR* name = ddd_GetModelName(model, &status);
        WCHAR* path = dme_GetCfgPath(model);
        // The comment is looked up by name and file path together. Each of the three strings is
        // freed here, whether or not the others were found.
        if (name != nullptr && path != nullptr)
            if (WCHAR* comment = dme_GetComment(name, path)) {
                add(comment);
                std::free(comment);
            }
        std::free(name);
        std::free(path);
    }
    if (text.size() > static_cast<std::size_t>(kAboutInfoChars))
        text.resize(static_cast<std::size_t>(kAboutInfoChars));
    return text;
}

std::u16string AboutVersionText(MsgContext* context, WORD host_class)
{
    DddContext* model = MsgCtxGetModel(context);
    const std::u16string product = info_string(model, kInfoProductName);
    std::u16string version = model != nullptr ? ProductVersionText(GetResourceInstance(), model->primary.packed_version)
                                              : std::u16string();
    const std::u16string label = resource_text(GetResourceInstance(), kVersionLabelString, 127);
    const std::u16string copyright = info_string(model, kInfoCopyright);
    const std::u16string rights = resource_text(GetResourceInstance(), kRightsString, 255);
    if (product.empty() || version.empty() || label.empty() || copyright.empty())
        return {};
    // Added after the emptiness check, so that the full stop alone can't pass for a version.
    if (host_class == HOST_UNMATCHED)
        version += u".";
    return product + u" " + version + u"\n" + label + u"\n\n" + copyright + u"\n\n" + rights;
}

// Accepts exactly five integers followed by one string, the arguments ProductVersionText has to
// offer. "%d.%d.%d.%d.%u %s" fits; four integers, a string ahead of an integer, or another type
// such as %x do not. A null format is refused.
bool VersionFormatFits(const WCHAR* format)
{
    if (format == nullptr)
        return false;
    int integers = 0, strings = 0;
    for (const WCHAR* c = format; *c != 0; ++c) {
        if (*c != u'%')
            continue;
        // A doubled percent sign prints one and takes no argument. A lone one at the end falls
        // through to the refusal, since the terminator is no known type.
        ++c;
        if (*c == u'%')
            continue;
        // Flags, width and precision are fine; the length and the type decide.
        while (*c == u'-' || *c == u'+' || *c == u' ' || *c == u'#' || *c == u'0')
            ++c;
        while ((*c >= u'0' && *c <= u'9') || *c == u'.')
            ++c;
        if (*c == u'l')
            ++c;
        if (*c == u'd' || *c == u'u' || *c == u'i') {
            // An integer after the string would break the fixed order of the arguments.
            if (strings > 0)
                return false;
            ++integers;
        } else if (*c == u's') {
            ++strings;
        } else {
            return false;
        }
        if (*c == 0)
            return false;
    }
    return integers == 5 && strings == 1;
}

// With a top byte of 1 and a zero byte after it, only the low 16 bits are the number: 0x01000123
// gives 0x0123, which is 291. Another value, such as 0x01020123, is kept whole.
DWORD AboutVersionNumber(DWORD packed_version)
{
    return (packed_version >> 24) == 0x01 && ((packed_version >> 16) & 0xFF) == 0 ? packed_version & 0xFFFF
                                                                                  : packed_version;
}

std::u16string ProductVersionText(HINSTANCE resources, DWORD packed_version)
{
    const DWORD number = AboutVersionNumber(packed_version);
    WCHAR format[256] = {};
    // Without a usable format the bare number is shown, so the version is not lost to a bad
    // resource.
    if (LoadStringW(resources, kVersionFormatString, format, 256) <= 0 || !VersionFormatFits(format))
        return decimal(number);
    const std::u16string language = resource_text(resources, kLanguageString, 127);
    // Our own formatting over the checked conversions: integers 1, 0, 7, 0 and the number, then the text.
    const unsigned long integers[5] = {1, 0, 7, 0, number};
    std::u16string out;
    int next = 0;
    for (const WCHAR* c = format; *c != 0; ++c) {
        if (*c != u'%') {
            out += *c;
            continue;
        }
        ++c;
        if (*c == u'%') {
            out += u'%';
            continue;
        }
        // Runs over flags, width and length to the type letter. It has no end check of its own and
        // relies on VersionFormatFits having found such a letter for each conversion; the same
        // check keeps next within the five integers.
        while (*c != u'd' && *c != u'u' && *c != u'i' && *c != u's')
            ++c;
        if (*c == u's')
            out += language;
        else
            out += *c == u'u' ? decimal(integers[next++]) : decimal(integers[next++]);
    }
    return out;
}

// Starts from bold Arial at 18 points in the dialog's charset. Only an override charset reads
// face, size and charset from the resources, and each missing entry keeps its default.
AboutFontSpec AboutTitleFontSpec(HINSTANCE resources, BYTE dialog_charset)
{
    AboutFontSpec spec{18, 700, dialog_charset, u"Arial"};
    if (!is_override_charset(dialog_charset))
        return spec;
    WCHAR face[32] = {};
    if (LoadStringW(resources, 5182, face, 32) > 0)
        std::copy(face, face + 32, spec.face);
    if (const int points = resource_number(resources, 5183); points > 0)
        spec.points = points;
    const std::u16string charset = resource_text(resources, 1790, 15);
    // An empty entry or "128" keeps the dialog's own charset; "129", for example, replaces it with
    // 129.
    if (charset != u"128" && !charset.empty())
        spec.charset = static_cast<BYTE>(resource_number(resources, 1790));
    return spec;
}

// Like the title's, but at 9 points, with the caller's weight and without a charset entry: the
// dialog's charset stays.
AboutFontSpec AboutVersionFontSpec(HINSTANCE resources, BYTE dialog_charset, int weight)
{
    AboutFontSpec spec{9, weight, dialog_charset, u"Arial"};
    if (!is_override_charset(dialog_charset))
        return spec;
    WCHAR face[32] = {};
    if (LoadStringW(resources, 5185, face, 32) > 0)
        std::copy(face, face + 32, spec.face);
    if (const int points = resource_number(resources, 5186); points > 0)
        spec.points = points;
    return spec;
}
