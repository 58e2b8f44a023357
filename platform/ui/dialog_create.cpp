// Dialogs made from templates, and the modal loop.
#include <algorithm>
#include <cstring>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_table.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/resource.h"
#include "platform/win32/resource_table.h"

using namespace ui_internal;

namespace {

// Where dialogs without an owner are centred: the screen of a common desktop.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool is_int_resource(LPCWSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// A template without a font of its own, a property page's among them, has the one the sheets
// give their pages.
constexpr char16_t kShellFontFace[] = u"MS Shell Dlg";
constexpr WORD kShellFontPoints = 8;
constexpr int kScreenDotsPerInch = 96;

// The dialog's font: the template's face at its point size.
HFONT template_font(const ui::DialogTemplate& t)
{
    LOGFONTW font{};
    const WORD points = t.font.empty() || t.point_size == 0 ? kShellFontPoints : t.point_size;
    font.lfHeight = -MulDiv(points, kScreenDotsPerInch, 72);
    font.lfWeight = FW_NORMAL;
    const std::u16string& face = t.font.empty() ? std::u16string(kShellFontFace) : t.font;
    std::memcpy(font.lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
    return CreateFontIndirectW(&font);
}

RECT to_pixels(SHORT x, SHORT y, SHORT cx, SHORT cy)
{
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(nullptr, &r);
    return r;
}

// Makes the dialog window of the template with its controls and sends WM_INITDIALOG; null
// when anything fails.
HWND build_dialog(HINSTANCE instance, const ui::DialogTemplate& t, int template_id, DWORD style, HWND owner,
                  POINT origin, SIZE size, DLGPROC procedure, LPARAM param, bool modal)
{
    // A template may name a class of its own, registered by the program as a copy of the
    // dialog class (so that other programs find the window by its class).
    LPCWSTR window_class = t.class_name.empty() ? WC_DIALOG : t.class_name.c_str();
    HWND dialog = CreateWindowExW(t.ex_style, window_class, t.caption.c_str(), style & ~WS_VISIBLE, origin.x, origin.y,
                                  size.cx, size.cy, owner, nullptr, instance, nullptr);
    if (dialog == nullptr)
        return nullptr;
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    DialogState* state = control_state<DialogState>(dialog);
    state->modal = modal;
    state->template_id = template_id;
    // As the dialog manager does: the dialog's font is every control's, set before its first use.
    state->font = template_font(t);
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    for (const ui::DialogControlTemplate& c : t.controls) {
        const RECT r = to_pixels(c.x, c.y, c.cx, c.cy);
        HWND control = CreateWindowExW(c.ex_style, c.class_name.c_str(), c.text.c_str(), c.style | WS_CHILD, r.left,
                                       r.top, r.right - r.left, r.bottom - r.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(c.id)), instance, nullptr);
        if (control == nullptr && !(t.style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (control != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first != nullptr &&
        IsWindow(first)) {
        SetFocus(first);
        if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(first, EM_SETSEL, 0, -1);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

// Makes the dialog of a parsed template and its controls and sends WM_INITDIALOG; null when
// anything fails.
HWND create_dialog_of(HINSTANCE instance, const ui::DialogTemplate& t, int template_id, HWND owner, DLGPROC procedure,
                      LPARAM param, bool modal)
{
    const bool child = (t.style & WS_CHILD) != 0;
    RECT client = to_pixels(t.x, t.y, t.cx, t.cy);
    // The window is its client area and the frame its style gives.
    Window probe;
    probe.style = t.style;
    const POINT offset = client_offset(probe);
    int width = client.right - client.left + 2 * offset.x;
    int height = client.bottom - client.top + offset.y + offset.x;
    POINT origin{client.left, client.top};
    if (!child && owner != nullptr && !(t.style & DS_ABSALIGN))
        ClientToScreen(owner, &origin);
    if (!child && (t.style & DS_CENTER)) {
        RECT around{0, 0, kScreenWidth, kScreenHeight};
        if (owner != nullptr)
            GetWindowRect(owner, &around);
        origin = {around.left + (around.right - around.left - width) / 2,
                  around.top + (around.bottom - around.top - height) / 2};
    }
    HWND dialog = build_dialog(instance, t, template_id, t.style, owner, origin, SIZE{width, height}, procedure,
                               param, modal);
    if (dialog == nullptr)
        return nullptr;
    if (!modal && (t.style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND create_dialog(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param, bool modal)
{
    ui::DialogTemplate t;
    if (!load_dialog_template(instance, name, t))
        return nullptr;
    const int template_id = is_int_resource(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    return create_dialog_of(instance, t, template_id, owner, procedure, param, modal);
}

// A template in the caller's memory: its size is walked from its own counts. A template of the
// module's own resources keeps its id, so pictures and the scripted user know the dialog.
HWND create_dialog_indirect(HINSTANCE instance, LPCDLGTEMPLATEW memory, HWND owner, DLGPROC procedure,
                            LPARAM param, bool modal)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(memory);
    const std::size_t size = ui::dialog_template_measure(bytes);
    ui::DialogTemplate t;
    if (size == 0 || !ui::dialog_template_parse(bytes, size, t)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    int template_id = 0;
    const BYTE* table_bytes = nullptr;
    std::size_t table_size = 0;
    win32::ResourceTable table;
    if (win32::module_resources(instance != nullptr ? instance : GetModuleHandleW(nullptr), &table_bytes, &table_size) &&
        win32::resource_table_parse(table_bytes, table_size, table))
        for (DWORD i = 0; i < table.count; ++i)
            if (table.entries[i].type == ui::kResourceTypeDialog && table.base + table.entries[i].offset == bytes)
                template_id = static_cast<int>(table.entries[i].name);
    return create_dialog_of(instance, t, template_id, owner, procedure, param, modal);
}

}  // namespace

namespace ui_internal {

DialogState::~DialogState()
{
    if (font != nullptr)
        DeleteObject(font);
}

bool load_dialog_template(HINSTANCE instance, LPCWSTR name, ui::DialogTemplate& out)
{
    return load_dialog_template_language(instance, name, 0, out);
}

bool load_dialog_template_language(HINSTANCE instance, LPCWSTR name, WORD language, ui::DialogTemplate& out)
{
    HRSRC resource = FindResourceExW(instance, RT_DIALOG, name, language);
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    if (bytes == nullptr || !ui::dialog_template_parse(bytes, SizeofResource(instance, resource), out)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

SIZE dialog_template_pixels(const ui::DialogTemplate& t)
{
    const RECT r = to_pixels(0, 0, t.cx, t.cy);
    return SIZE{r.right, r.bottom};
}

HWND create_page_dialog(HINSTANCE instance, const ui::DialogTemplate& t, int template_id, HWND parent, POINT origin,
                        DLGPROC procedure, LPARAM param)
{
    // A page is a plain child of the sheet, whatever frame its template asks for.
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME |
                        WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const DWORD style = (t.style & ~frame) | WS_CHILD | DS_CONTROL;
    return build_dialog(instance, t, template_id, style, parent, origin, dialog_template_pixels(t), procedure, param,
                        false);
}

INT_PTR run_modal_loop(HWND dialog, HWND owner)
{
    const bool owner_enabled = owner != nullptr && IsWindowEnabled(owner);
    HWND focus_before = GetFocus();
    if (owner_enabled)
        EnableWindow(owner, FALSE);
    if (DialogState* state = control_state<DialogState>(dialog))
        state->modal = true;
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    INT_PTR result = -1;
    for (;;) {
        DialogState* state = control_state<DialogState>(dialog);
        if (state == nullptr)
            break;  // destroyed by its own procedure
        if (state->ended) {
            result = state->result;
            break;
        }
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The program is ending: the quit goes on to the loop outside.
                PostQuitMessage(static_cast<int>(msg.wParam));
                end_dialog(dialog, IDCANCEL);
                continue;
            }
            // The thread's message filter (WH_MSGFILTER) sees every message of a modal loop
            // first and may take it.
            if (CallMsgFilterW(&msg, MSGF_DIALOGBOX))
                continue;
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        // Nothing queued: the user acts, or, with nothing left to do, the loop ends the window.
        if (script_step(dialog))
            continue;
        script_report_unfinished(dialog);
        end_dialog(dialog, IDCANCEL);
    }
    if (owner_enabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    // The focus goes back where it was, as it does when the owner is activated again.
    if (focus_before != nullptr && IsWindow(focus_before))
        SetFocus(focus_before);
    return result;
}

}  // namespace ui_internal

extern "C" INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure,
                                   LPARAM param)
{
    // The owner of a modal dialog is the top-level window of the one given.
    HWND top = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = create_dialog(instance, template_name, top, procedure, param, true);
    if (dialog == nullptr)
        return -1;
    return run_modal_loop(dialog, top);
}

extern "C" HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC procedure,
                                   LPARAM param)
{
    return create_dialog(instance, template_name, owner, procedure, param, false);
}

extern "C" INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                           DLGPROC procedure, LPARAM param)
{
    HWND top = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = create_dialog_indirect(instance, dialog_template, top, procedure, param, true);
    if (dialog == nullptr)
        return -1;
    return run_modal_loop(dialog, top);
}

extern "C" HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                           DLGPROC procedure, LPARAM param)
{
    return create_dialog_indirect(instance, dialog_template, owner, procedure, param, false);
}
