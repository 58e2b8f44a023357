// The colour dialog: a modal window of the red, green and blue parts of one colour, and the
// record it fills.
#include <mutex>
#include <string>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/control_state.h"
#include "platform/win32/wide_string.h"

using namespace ui_internal;

namespace {

constexpr int kWidth = 260;
constexpr int kHeight = 130;

struct CallLog {
    std::mutex lock;
    std::vector<ui::ColourDialogCall> calls;
};

CallLog& call_log()
{
    static auto* log = new CallLog;
    return *log;
}

// What one dialog works with while it is open.
struct ColourDialog {
    CHOOSECOLORW* cc = nullptr;
    DWORD error = 0;
};

constexpr int kPartEdits[] = {kColourRedEditId, kColourGreenEditId, kColourBlueEditId};

// A part's edit as a number from 0 to 255; false for anything else.
bool read_part(HWND dialog, int id, DWORD& part)
{
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, id, text, 16);
    if (text[0] == 0)
        return false;
    DWORD value = 0;
    for (const WCHAR* c = text; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9')
            return false;
        value = value * 10 + static_cast<DWORD>(*c - u'0');
        if (value > 255)
            return false;
    }
    part = value;
    return true;
}

INT_PTR dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    auto* d = reinterpret_cast<ColourDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (d == nullptr)
        return FALSE;
    if (message == kCommonDialogErrorMessage) {
        d->error = static_cast<DWORD>(wparam);
        EndDialog(dialog, IDABORT);
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return FALSE;
    if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wparam) != IDOK)
        return FALSE;
    DWORD parts[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!read_part(dialog, kPartEdits[i], parts[i]))
            return TRUE;  // not a colour yet: the dialog stays
    d->cc->rgbResult = parts[0] | parts[1] << 8 | parts[2] << 16;
    EndDialog(dialog, IDOK);
    return TRUE;
}

HWND make_dialog(HWND owner, ColourDialog& d)
{
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, WC_DIALOG, u"Color", style, 160, 160, kWidth + 2 * kFrameWidth,
                                  kHeight + kCaptionHeight + 2 * kFrameWidth, owner, nullptr, nullptr, nullptr);
    if (dialog == nullptr)
        return nullptr;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&d));
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&dialog_procedure));
    auto child = [&](LPCWSTR kind_name, LPCWSTR text, DWORD extra, int x, int y, int w, int h, int id) {
        return CreateWindowExW(0, kind_name, text, WS_CHILD | WS_VISIBLE | extra, x, y, w, h, dialog,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    };
    const COLORREF start = (d.cc->Flags & CC_RGBINIT) ? d.cc->rgbResult : 0;
    static const char16_t* const kLabels[] = {u"&Red:", u"&Green:", u"Bl&ue:"};
    HWND first = nullptr;
    for (int i = 0; i < 3; ++i) {
        const std::u16string part = win32::utf8_to_wide(std::to_string((start >> (8 * i)) & 0xFF));
        child(WC_STATIC, kLabels[i], 0, 12, 14 + 30 * i, 60, 16, 723 + i);
        HWND edit = child(WC_EDIT, part.c_str(), WS_TABSTOP | WS_BORDER | ES_NUMBER, 76, 12 + 30 * i, 60, 21,
                          kPartEdits[i]);
        if (first == nullptr)
            first = edit;
    }
    child(WC_BUTTON, u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 170, 12, 75, 23, IDOK);
    child(WC_BUTTON, u"Cancel", WS_TABSTOP, 170, 46, 75, 23, IDCANCEL);
    SetFocus(first);
    SendMessageW(first, EM_SETSEL, 0, -1);
    return dialog;
}

BOOL run_colour_dialog(CHOOSECOLORW* cc)
{
    set_common_dialog_error(0);
    if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORW)) {
        set_common_dialog_error(CDERR_STRUCTSIZE);
        return FALSE;
    }
    {
        ui::ColourDialogCall call;
        call.owner = cc->hwndOwner;
        call.flags = cc->Flags;
        call.colour = cc->rgbResult;
        if (cc->lpCustColors != nullptr)
            call.custom_colours.assign(cc->lpCustColors, cc->lpCustColors + kCustomColours);
        CallLog& log = call_log();
        std::lock_guard<std::mutex> guard(log.lock);
        log.calls.push_back(std::move(call));
    }
    if (cc->lpCustColors == nullptr) {
        set_common_dialog_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cc->Flags & CC_ENABLEHOOK) && cc->lpfnHook == nullptr) {
        set_common_dialog_error(CDERR_NOHOOK);
        return FALSE;
    }
    ColourDialog d;
    d.cc = cc;
    HWND owner = cc->hwndOwner != nullptr && IsWindow(cc->hwndOwner) ? GetAncestor(cc->hwndOwner, GA_ROOT) : nullptr;
    HWND dialog = make_dialog(owner, d);
    if (dialog == nullptr) {
        set_common_dialog_error(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    const INT_PTR result = run_modal_loop(dialog, owner);
    set_common_dialog_error(d.error);
    return result == IDOK && d.error == 0 ? TRUE : FALSE;
}

}  // namespace

extern "C" BOOL ChooseColorW(CHOOSECOLORW* cc)
{
    return run_colour_dialog(cc);
}

namespace ui {

std::vector<ColourDialogCall> colour_dialog_calls_take()
{
    CallLog& log = call_log();
    std::lock_guard<std::mutex> guard(log.lock);
    std::vector<ColourDialogCall> out;
    out.swap(log.calls);
    return out;
}

}  // namespace ui
