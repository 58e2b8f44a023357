// The colour dialog: a modal window of the red, green and blue parts of one colour, and the
// record it fills.
#include <string>

#include "platform/ui/common_dialog_kit.h"
#include "platform/ui/control_state.h"
#include "platform/win32/wide_string.h"

using namespace ui_internal;

namespace {

// Shows a colour as three decimal edits and writes the result back into the caller's CHOOSECOLORW.
// run_colour_dialog checks the record, logs the call and runs the window that make_dialog builds;
// dialog_procedure reads the edits on OK. The ColourDialog on the runner's stack ties them
// together, so it has to outlive the window.
constexpr int kWidth = 260;
constexpr int kHeight = 130;

CommonDialogLog<ui::ColourDialogCall>& call_log()
{
    // Allocated once and not deleted, so the log stays usable while other static objects are
    // destroyed at exit.
    static auto* log = new CommonDialogLog<ui::ColourDialogCall>;
    return *log;
}

// What one dialog works with while it is open.
struct ColourDialog {
    CHOOSECOLORW* cc = nullptr;
    DWORD error = 0;
};

// Order matters: index i is also the byte of the COLORREF, with red lowest.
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
        // Tested after each digit, so the number cannot overflow: 256 passes as 25 and is refused
        // at the 6. Leading zeros are fine, 007 is 7.
        if (value > 255)
            return false;
    }
    part = value;
    return true;
}

INT_PTR dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    // Messages that arrive before the ColourDialog pointer is set find null here and are left
    // unhandled.
    auto* d = reinterpret_cast<ColourDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (d == nullptr)
        return FALSE;
    if (common_dialog_ended(dialog, message, wparam, d->error))
        return TRUE;
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED || LOWORD(wparam) != IDOK)
        return FALSE;
    DWORD parts[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!read_part(dialog, kPartEdits[i], parts[i]))
            return TRUE;  // not a colour yet: the dialog stays
    // Reached only when all three parts are valid, so a refused entry leaves the caller's colour
    // alone. Parts 255, 128 and 0 give 0x0080FF.
    d->cc->rgbResult = parts[0] | parts[1] << 8 | parts[2] << 16;
    EndDialog(dialog, IDOK);
    return TRUE;
}

HWND make_dialog(HWND owner, ColourDialog& d)
{
    HWND dialog = make_common_dialog(owner, u"Color", kWidth, kHeight, &dialog_procedure, &d);
    if (dialog == nullptr)
        return nullptr;
    auto child = [dialog](LPCWSTR kind_name, LPCWSTR text, DWORD extra, int x, int y, int w, int h, int id) {
        return add_common_dialog_control(dialog, kind_name, text, extra, x, y, w, h, id);
    };
    // Without CC_RGBINIT the caller's rgbResult is not taken as a start, and the edits begin at
    // black.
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
    // Selects the whole red value, so typing replaces it.
    SendMessageW(first, EM_SETSEL, 0, -1);
    return dialog;
}

BOOL run_colour_dialog(CHOOSECOLORW* cc)
{
    set_common_dialog_error(0);
    // The size is checked before other fields are read, since a record of another size may not
    // have them.
    if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORW)) {
        set_common_dialog_error(CDERR_STRUCTSIZE);
        return FALSE;
    }
    {
        // Logged ahead of the next two checks, so calls refused for missing custom colours or a
        // missing hook are recorded too; a wrong structure size is not.
        ui::ColourDialogCall call;
        call.owner = cc->hwndOwner;
        call.flags = cc->Flags;
        call.colour = cc->rgbResult;
        if (cc->lpCustColors != nullptr)
            call.custom_colours.assign(cc->lpCustColors, cc->lpCustColors + kCustomColours);
        call_log().add(std::move(call));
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
    HWND owner = common_dialog_owner(cc->hwndOwner);
    // make_dialog may answer null, which is passed on to run_common_dialog together with the still
    // zero error.
    return run_common_dialog(make_dialog(owner, d), owner, d.error);
}

}  // namespace

extern "C" BOOL ChooseColorW(CHOOSECOLORW* cc)
{
    return run_colour_dialog(cc);
}

namespace ui {

std::vector<ColourDialogCall> colour_dialog_calls_take()
{
    return call_log().take();
}

}  // namespace ui
