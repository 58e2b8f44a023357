// MessageBoxW as a window: a dialog with the text and the buttons of the box's kind, run
// modally, answered by the scripted user.
#include <algorithm>

#include "platform/ui/control_state.h"
#include "platform/ui/ui_script.h"

using namespace ui_internal;

namespace {

// The buttons of each kind (MB_OK to MB_RETRYCANCEL), with their texts.
struct BoxButton {
    int id;
    LPCWSTR text;
};
struct BoxKind {
    int count;
    BoxButton buttons[3];
};
const BoxKind kKinds[] = {
    {1, {{IDOK, u"OK"}}},
    {2, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}},
    {3, {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}},
    {3, {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}},
    {2, {{IDYES, u"&Yes"}, {IDNO, u"&No"}}},
    {2, {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}},
};

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kCharWidth = 7;
constexpr int kLineHeight = 16;
constexpr int kTextWidest = 480;

const BoxKind& kind_of(UINT style)
{
    const UINT kind = style & 0xF;
    return kKinds[kind < std::size(kKinds) ? kind : 0];
}

// Esc answers IDCANCEL where the box has a Cancel button, IDOK in a box with only OK, and
// nothing otherwise.
INT_PTR box_procedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return FALSE;
    int id = LOWORD(wparam);
    if (id == IDCANCEL && GetDlgItem(box, IDCANCEL) == nullptr) {
        if (GetDlgItem(box, IDOK) == nullptr)
            return TRUE;
        id = IDOK;
    }
    EndDialog(box, id);
    return TRUE;
}

// Rough text measures that keep long messages readable in pictures.
SIZE text_size(const std::u16string& text)
{
    int lines = 0;
    int widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const int width = static_cast<int>(end - start) * kCharWidth;
        widest = std::max(widest, std::min(width, kTextWidest));
        lines += std::max(1, (width + kTextWidest - 1) / kTextWidest);
        start = end + 1;
    }
    return {widest, lines * kLineHeight};
}

HWND make_box(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)
{
    const BoxKind& kind = kind_of(style);
    const SIZE size = text_size(text);
    const int buttons = kind.count * kButtonWidth + (kind.count - 1) * kButtonGap;
    const int client_width = std::max(size.cx, buttons) + 2 * kMargin;
    const int client_height = kMargin + size.cy + kMargin + kButtonHeight + kMargin;
    const DWORD box_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, WC_DIALOG, caption.c_str(), box_style, 200, 200,
                               client_width + 2 * kFrameWidth, client_height + kCaptionHeight + 2 * kFrameWidth,
                               owner, nullptr, nullptr, nullptr);
    if (box == nullptr)
        return nullptr;
    SetWindowLongPtrW(box, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&box_procedure));
    CreateWindowExW(0, WC_STATIC, text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin, kMargin,
                    size.cx, size.cy, box, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(ui::kMessageBoxTextId)),
                    nullptr, nullptr);
    UINT default_index = (style >> 8) & 0xF;
    if (default_index >= static_cast<UINT>(kind.count))
        default_index = 0;
    int x = client_width - kMargin - buttons;
    const int y = client_height - kMargin - kButtonHeight;
    for (int i = 0; i < kind.count; ++i) {
        const bool is_default = static_cast<UINT>(i) == default_index;
        HWND button = CreateWindowExW(0, WC_BUTTON, kind.buttons[i].text,
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : 0), x, y,
                                      kButtonWidth, kButtonHeight, box,
                                      reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kind.buttons[i].id)), nullptr,
                                      nullptr);
        if (is_default)
            SetFocus(button);
        x += kButtonWidth + kButtonGap;
    }
    DialogState* state = control_state<DialogState>(box);
    state->message_box = true;
    state->message = text;
    return box;
}

// Presses the button of the answer; an answer the box has no button for ends it as given.
void press(HWND box, int answer)
{
    HWND button = GetDlgItem(box, answer);
    if (button != nullptr)
        SendMessageW(button, BM_CLICK, 0, 0);
    else
        EndDialog(box, answer);
}

struct PresenterInstall {
    PresenterInstall() { win32::message_box_set_presenter(&present_message_box); }
    ~PresenterInstall() { win32::message_box_set_presenter(nullptr); }
} g_presenter_install;

}  // namespace

namespace ui_internal {

int present_message_box(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, int scripted_answer)
{
    HWND top = owner != nullptr && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND box = make_box(top, text != nullptr ? text : u"", caption != nullptr ? caption : u"Error", style);
    if (box == nullptr)
        return scripted_answer != 0 ? scripted_answer : win32::message_box_default_answer(style);
    DialogState* state = control_state<DialogState>(box);
    // The answers of the message box script come first; without them and without a
    // scripted user, Enter is pressed, as the boxes have always been answered.
    if (scripted_answer != 0)
        state->own_steps.push_back([scripted_answer](HWND b) { press(b, scripted_answer); });
    else if (!script_active())
        state->own_steps.push_back([style](HWND b) { press(b, win32::message_box_default_answer(style)); });
    return static_cast<int>(run_modal_loop(box, top));
}

}  // namespace ui_internal
