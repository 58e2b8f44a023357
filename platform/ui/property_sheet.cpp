// The property sheet: its window with the tab control and buttons, the pages shown one at a
// time, and the notifications its buttons send them.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/property_sheet_state.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"

using namespace ui_internal;

namespace {

// Layout in pixels: a margin around everything, the sheet's buttons in one row below.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// The area a sheet without an owner is centred in.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kSeparatorId = 12326;

// build_sheet measures the frame with this style and creates the window with it, so both uses must
// stay the same or the client area comes out the wrong size.
constexpr DWORD kSheetStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The sheet's state, or null when the window is gone or holds something else. The window owns the
// state and the lock is released on return, so the pointer is good only while the window lives:
// fetch it again after sending a message, since a page's handler may have ended the sheet.
PropertySheetState* sheet_of(HWND sheet)
{
    std::lock_guard<std::recursive_mutex> guard(table_lock());
    Window* w = find_window(sheet);
    return w == nullptr ? nullptr : dynamic_cast<PropertySheetState*>(w->control.get());
}

std::u16string sheet_caption(HINSTANCE instance, LPCWSTR text, DWORD flags)
{
    std::u16string caption = text_or_string(instance, text);
    if (flags & PSH_PROPTITLE)
        caption += u" Properties";
    return caption;
}

bool wizard(const PropertySheetState& s)
{
    return (s.flags & PSH_WIZARD) != 0;
}

// The page's answer to a notification from the sheet.
LRESULT notify(HWND sheet, HWND page, UINT code, LPARAM param)
{
    // With no page there is nobody to object, and 0 reads as agreement in the callers that ask for
    // permission.
    if (page == nullptr)
        return 0;
    // The record can live on the stack because SendMessageW returns only when the page has
    // answered.
    PSHNOTIFY n{{sheet, 0, code}, param};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Null as long as no page has been shown, which `current` below 0 stands for.
HWND current_window(HWND sheet)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr || s->current < 0)
        return nullptr;
    return s->pages[static_cast<std::size_t>(s->current)]->window;
}

// A button the sheet does not have is passed over, so callers need not know which ones were made:
// PSM_CHANGED may enable Apply on a sheet built with PSH_NOAPPLYNOW.
void enable(HWND sheet, int id, bool on)
{
    if (HWND control = GetDlgItem(sheet, id))
        EnableWindow(control, on ? TRUE : FALSE);
}

void show(HWND sheet, int id, bool on)
{
    if (HWND control = GetDlgItem(sheet, id))
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

// Help can be pressed when either the shown page or the sheet itself offers it, so this runs again
// at each change of page.
void update_help(HWND sheet)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr || !s->has_help)
        return;
    const bool page_help =
        s->current >= 0 && (s->pages[static_cast<std::size_t>(s->current)]->record.dwFlags & PSP_HASHELP);
    enable(sheet, IDHELP, page_help || (s->flags & PSH_HASHELP));
}

void update_wizard_buttons(HWND sheet)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr || !wizard(*s))
        return;
    const LPARAM b = s->wizard_buttons;
    // A disabled Finish also takes Next's place. With PSWIZB_BACK | PSWIZB_DISABLEDFINISH, Back is
    // enabled, Next is hidden and Finish shows greyed; with PSWIZB_BACK | PSWIZB_FINISH the same
    // Finish can be pressed.
    const bool finish = (b & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    enable(sheet, kSheetBackId, (b & PSWIZB_BACK) != 0);
    enable(sheet, kSheetNextId, (b & PSWIZB_NEXT) != 0);
    if (!(s->flags & PSH_WIZARDHASFINISH)) {
        // Finish takes Next's place when a page asks for it.
        show(sheet, kSheetNextId, !finish);
        show(sheet, kSheetFinishId, finish);
    }
    // A Finish of its own is there to be pressed unless a page disables it.
    const bool own_finish = (s->flags & PSH_WIZARDHASFINISH) != 0 && !(b & PSWIZB_DISABLEDFINISH);
    enable(sheet, kSheetFinishId, (b & PSWIZB_FINISH) != 0 || own_finish);
}

// Makes the page when it is first shown, asks it with PSN_SETACTIVE and shows it in place of
// the old one; `answer` gets what the page said. False when the page cannot be made, or when
// a wizard's page asks to be skipped.
bool show_page(HWND sheet, int index, LRESULT* answer = nullptr)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr || index < 0 || index >= static_cast<int>(s->pages.size()))
        return false;
    // The reference outlasts the messages below even if the sheet is destroyed meanwhile: the
    // pages belong to PropertySheetW, which releases them only after its modal loop.
    SheetPage& page = *s->pages[static_cast<std::size_t>(index)];
    if (!create_sheet_page_window(page, sheet, POINT{s->page_area.left, s->page_area.top}))
        return false;
    // Asked before anything visible changes, so a wizard page that wants to be skipped is not
    // shown and the old page stays current.
    const LRESULT said = notify(sheet, page.window, PSN_SETACTIVE, 0);
    if (answer != nullptr)
        *answer = said;
    // The page's handler may have closed the sheet.
    s = sheet_of(sheet);
    if (s == nullptr)
        return false;
    // Only a wizard skips; in an ordinary sheet the answer -1 does not stop the page from being
    // shown.
    if (wizard(*s) && said == -1)
        return false;
    // Null when the current page is shown again, as press_apply does; otherwise that page would be
    // hidden right after being shown.
    HWND old = s->current >= 0 && s->current != index ? s->pages[static_cast<std::size_t>(s->current)]->window
                                                      : nullptr;
    s->current = index;
    // Needed when the move did not start with a click on a tab, as with PSM_SETCURSEL or a return
    // to a page that refused to apply.
    if (s->tab != nullptr)
        SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowWindow(page.window, SW_SHOW);
    if (old != nullptr)
        ShowWindow(old, SW_HIDE);
    update_help(sheet);
    // The focus goes to the page's first tab stop, or to the page itself when it has none.
    HWND first = GetNextDlgTabItem(page.window, nullptr, FALSE);
    SetFocus(first != nullptr ? first : page.window);
    return true;
}

// Asks the shown page whether it may be left: true when it may.
bool leave_page(HWND sheet)
{
    // Any nonzero answer to PSN_KILLACTIVE keeps the page; a sheet that shows no page yet can be
    // left.
    HWND page = current_window(sheet);
    return page == nullptr || notify(sheet, page, PSN_KILLACTIVE, 0) == 0;
}

// PSN_APPLY to every page that was made, in their order; false when one refused, after the
// sheet went to the page that is to be shown and activated it again.
bool apply_pages(HWND sheet, bool closing)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr)
        return false;
    // A copy of the list, since a handler may destroy the sheet and its state while the loop runs.
    const std::vector<SheetPage*> pages = s->pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A page that was not shown yet has no window and nothing to apply.
        if (pages[i]->window == nullptr)
            continue;
        const LRESULT answer = notify(sheet, pages[i]->window, PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_NOERROR)
            continue;
        s = sheet_of(sheet);
        // PSNRET_INVALID brings up the page that refused, any other refusal keeps the current one.
        // With page 0 shown and page 2 refusing, the first ends on page 2 and the second activates
        // page 0 again. Pages asked before it have already applied, yet the change marks stay and
        // `applied` is not set.
        const int stay = answer == PSNRET_INVALID || s == nullptr ? static_cast<int>(i) : s->current;
        show_page(sheet, stay);
        return false;
    }
    s = sheet_of(sheet);
    if (s == nullptr)
        return false;
    // Remembered for press_cancel: a sheet cancelled after a successful Apply still answers 1.
    s->applied = true;
    for (SheetPage* page : s->pages)
        page->changed = false;
    enable(sheet, kSheetApplyId, false);
    return true;
}

void finish(HWND sheet, INT_PTR result)
{
    end_dialog(sheet, result);
}

// The shown page is asked to let go before any page applies. A refusal at either step leaves the
// sheet open.
void press_ok(HWND sheet)
{
    if (leave_page(sheet) && apply_pages(sheet, true))
        finish(sheet, 1);
}

void press_apply(HWND sheet)
{
    // The page that stays shown is activated again, as it comes back after being applied.
    if (leave_page(sheet) && apply_pages(sheet, false)) {
        // Fetched anew, since the pages' handlers ran in between.
        PropertySheetState* s = sheet_of(sheet);
        if (s != nullptr && s->current >= 0)
            show_page(sheet, s->current);
    }
}

// The shown page may refuse with a nonzero answer to PSN_QUERYCANCEL. After that each page that
// has a window gets PSN_RESET, whose lParam is TRUE for the close box and FALSE for the Cancel
// button.
void press_cancel(HWND sheet, bool close_box)
{
    HWND page = current_window(sheet);
    if (page != nullptr && notify(sheet, page, PSN_QUERYCANCEL, 0) != 0)
        return;
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr)
        return;
    // Copied for the same reason as in apply_pages: a handler may end the sheet during the loop.
    const std::vector<SheetPage*> pages = s->pages;
    for (SheetPage* p : pages)
        if (p->window != nullptr)
            notify(sheet, p->window, PSN_RESET, close_box ? TRUE : FALSE);
    s = sheet_of(sheet);
    // 1 tells the caller that something was changed: Apply and then Cancel gives 1, Cancel alone
    // gives 0.
    finish(sheet, s != nullptr && s->applied ? 1 : 0);
}

// Back and Next of a wizard: the page may stay (-1) or name the template to go to.
void press_step(HWND sheet, int direction)
{
    HWND page = current_window(sheet);
    const LRESULT answer = notify(sheet, page, direction < 0 ? PSN_WIZBACK : PSN_WIZNEXT, 0);
    if (answer == -1)
        return;
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr)
        return;
    // An answer of 0 means the neighbouring page: from page 1, Next aims at 2 and Back at 0.
    int target = s->current + direction;
    if (answer != 0) {
        // Any other answer is a template id. When no page has that id the target stays -1 and the
        // wizard does not move; when several have it, the last one counts.
        target = -1;
        for (std::size_t i = 0; i < s->pages.size(); ++i)
            if (s->pages[i]->template_id == static_cast<int>(answer))
                target = static_cast<int>(i);
    }
    // The target is checked first, so the page gets no PSN_KILLACTIVE when there is nowhere to go.
    if (target < 0 || target >= static_cast<int>(s->pages.size()) || !leave_page(sheet))
        return;
    // A page that asks to be skipped passes the step on to the next one the same way.
    const int count = static_cast<int>(s->pages.size());
    // With four pages and page 1 shown, Next tries page 2; if that one answers -1, page 3 is
    // tried. The loop ends at the first page shown or past either end.
    for (; target >= 0 && target < count; target += direction)
        if (show_page(sheet, target))
            return;
}

// Only the shown page is asked, through PSN_WIZFINISH, and a nonzero answer keeps the wizard open.
// No PSN_APPLY goes to the pages.
void press_finish(HWND sheet)
{
    HWND page = current_window(sheet);
    if (page != nullptr && notify(sheet, page, PSN_WIZFINISH, 0) != 0)
        return;
    if (PropertySheetState* s = sheet_of(sheet))
        s->applied = true;
    finish(sheet, 1);
}

// Both a person's click and PSM_PRESSBUTTON arrive here, the latter as a posted WM_COMMAND. Ids
// without a case are ignored.
void press(HWND sheet, int id)
{
    switch (id) {
    case IDOK: press_ok(sheet); return;
    case IDCANCEL: press_cancel(sheet, false); return;
    case kSheetApplyId: press_apply(sheet); return;
    case IDHELP: notify(sheet, current_window(sheet), PSN_HELP, 0); return;
    case kSheetBackId: press_step(sheet, -1); return;
    case kSheetNextId: press_step(sheet, 1); return;
    case kSheetFinishId: press_finish(sheet); return;
    default: return;
    }
}

// The tab control asks before a click changes the page and tells after.
LRESULT on_tab_notify(HWND sheet, const NMHDR* header)
{
    // TRUE forbids the change, so the tab control keeps its selection when the page refuses to be
    // left.
    if (header->code == TCN_SELCHANGING)
        return leave_page(sheet) ? FALSE : TRUE;
    if (header->code == TCN_SELCHANGE) {
        // The control has already moved its selection by now, and a tab's index is also the page's
        // index.
        const int index = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        if (!show_page(sheet, index)) {
            // The page cannot be shown: the old one comes back.
            PropertySheetState* s = sheet_of(sheet);
            // Showing the old page again also sets the tab control's selection back to it.
            if (s != nullptr && s->current >= 0)
                show_page(sheet, s->current);
        }
    }
    return 0;
}

// A null window matches no page; without that test it would match the first page that has not been
// made yet.
SheetPage* page_by_window(PropertySheetState& s, HWND window)
{
    for (SheetPage* p : s.pages)
        if (p->window == window && window != nullptr)
            return p;
    return nullptr;
}

LRESULT on_sheet_message(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam)
{
    PropertySheetState* s = sheet_of(sheet);
    if (s == nullptr)
        return 0;
    switch (message) {
    case PSM_SETCURSEL: {
        // A page handle in lParam wins over the index in wParam. A handle that is not one of this
        // sheet's pages leaves the index in force.
        int index = static_cast<int>(wparam);
        if (lparam != 0)
            for (std::size_t i = 0; i < s->pages.size(); ++i)
                if (reinterpret_cast<LPARAM>(s->pages[i]) == lparam)
                    index = static_cast<int>(i);
        // The index is checked before the page is asked to leave, so a bad one disturbs nothing.
        if (index < 0 || index >= static_cast<int>(s->pages.size()) || !leave_page(sheet))
            return FALSE;
        return show_page(sheet, index) ? TRUE : FALSE;
    }
    case PSM_CHANGED:
        if (SheetPage* p = page_by_window(*s, reinterpret_cast<HWND>(wparam)))
            p->changed = true;
        // Apply is enabled even when wParam names none of the pages.
        enable(sheet, kSheetApplyId, true);
        return 0;
    case PSM_UNCHANGED: {
        if (SheetPage* p = page_by_window(*s, reinterpret_cast<HWND>(wparam)))
            p->changed = false;
        // Apply stays enabled while another page still has changes: if pages 0 and 2 reported
        // some, PSM_UNCHANGED from page 0 leaves it on, and the one from page 2 then turns it off.
        const bool any = std::any_of(s->pages.begin(), s->pages.end(), [](const SheetPage* p) { return p->changed; });
        enable(sheet, kSheetApplyId, any);
        return 0;
    }
    case PSM_APPLY:
        return leave_page(sheet) && apply_pages(sheet, false) ? TRUE : FALSE;
    case PSM_CANCELTOCLOSE:
        enable(sheet, IDCANCEL, false);
        SetDlgItemTextW(sheet, IDOK, u"Close");
        return 0;
    case PSM_QUERYSIBLINGS: {
        // Pages that have a window are asked in order, and the first nonzero answer ends the
        // round. The list is copied because each of them runs its own code.
        const std::vector<SheetPage*> pages = s->pages;
        for (SheetPage* p : pages)
            if (p->window != nullptr)
                if (LRESULT answer = SendMessageW(p->window, PSM_QUERYSIBLINGS, wparam, lparam))
                    return answer;
        return 0;
    }
    case PSM_SETWIZBUTTONS:
        // Stored first, since update_wizard_buttons reads it from the state. In a sheet that is
        // not a wizard it is stored without effect.
        s->wizard_buttons = lparam;
        update_wizard_buttons(sheet);
        return 0;
    case PSM_PRESSBUTTON: {
        // wParam is an index into this table, so the order is part of the message's meaning: 0 is
        // Back, 3 is OK, 6 is Help, and 7 or more answers FALSE.
        static const int kIds[] = {kSheetBackId, kSheetNextId, kSheetFinishId, IDOK, kSheetApplyId, IDCANCEL, IDHELP};
        if (wparam >= sizeof kIds / sizeof kIds[0])
            return FALSE;
        // Pressed once the caller's message is done, as a person's press would be.
        const int id = kIds[wparam];
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(sheet, id)));
        return TRUE;
    }
    case PSM_GETTABCONTROL:
        // Null for a wizard, which has no tab control.
        return reinterpret_cast<LRESULT>(s->tab);
    case PSM_GETCURRENTPAGEHWND:
        return reinterpret_cast<LRESULT>(current_window(sheet));
    case PSM_SETTITLEW:
        SetWindowTextW(sheet, sheet_caption(s->instance, reinterpret_cast<LPCWSTR>(lparam),
                                            static_cast<DWORD>(wparam) & PSH_PROPTITLE)
                                  .c_str());
        return 0;
    default:
        return 0;
    }
}

LRESULT sheet_proc(HWND sheet, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED)
            press(sheet, LOWORD(wparam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        PropertySheetState* s = sheet_of(sheet);
        if (header != nullptr && s != nullptr && header->hwndFrom == s->tab)
            return on_tab_notify(sheet, header);
        return 0;
    }
    case WM_CLOSE:
        // Handled as a cancel and not passed on to DefDlgProcW, so a page can still refuse and the
        // result is still worked out.
        press_cancel(sheet, true);
        return 0;
    default:
        // A number in this range without a case of its own answers 0 and does not reach
        // DefDlgProcW.
        if (message >= PSM_SETCURSEL && message <= PSM_SETTITLEW + 1)
            return on_sheet_message(sheet, message, wparam, lparam);
        return DefDlgProcW(sheet, message, wparam, lparam);
    }
}

// For a child window the menu argument carries the control's id, the one GetDlgItem later finds it
// by.
HWND add_button(HWND sheet, HINSTANCE instance, int id, LPCWSTR text, int x, int y, DWORD style = 0)
{
    return CreateWindowExW(0, WC_BUTTON, text, kButtonStyle | style, x, y, kButtonWidth, kButtonHeight, sheet,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), instance, nullptr);
}

struct ButtonSpec {
    int id;
    LPCWSTR text;
    DWORD style;
    // Pixels before the next button: 0 after Back, so that Back and Next touch. The last button's
    // gap does not count in the row's width.
    int gap_after;
};

// The sheet window with its tab control (or a wizard's line) and buttons, sized for the
// largest page; null when it cannot be made.
HWND build_sheet(const PROPSHEETHEADERW& header, std::vector<SheetPage*>& pages, HWND owner)
{
    const bool is_wizard = (header.dwFlags & PSH_WIZARD) != 0;
    SIZE page{0, 0};
    bool page_help = false;
    for (const SheetPage* p : pages) {
        // Width and height are taken separately: pages of 200 x 150 and 180 x 190 give an area of
        // 200 x 190.
        page.cx = std::max(page.cx, p->size.cx);
        page.cy = std::max(page.cy, p->size.cy);
        page_help = page_help || (p->record.dwFlags & PSP_HASHELP);
    }
    const bool has_help = page_help || (header.dwFlags & PSH_HASHELP);
    std::vector<ButtonSpec> buttons;
    if (is_wizard) {
        buttons.push_back({kSheetBackId, u"< &Back", 0, 0});
        buttons.push_back({kSheetNextId, u"&Next >", BS_DEFPUSHBUTTON, kButtonGap});
        if (header.dwFlags & PSH_WIZARDHASFINISH)
            buttons.push_back({kSheetFinishId, u"Finish", 0, kButtonGap});
        buttons.push_back({IDCANCEL, u"Cancel", 0, kButtonGap});
    } else {
        buttons.push_back({IDOK, u"OK", BS_DEFPUSHBUTTON, kButtonGap});
        buttons.push_back({IDCANCEL, u"Cancel", 0, kButtonGap});
        // Starts disabled; PSM_CHANGED from a page enables it.
        if (!(header.dwFlags & PSH_NOAPPLYNOW))
            buttons.push_back({kSheetApplyId, u"&Apply", WS_DISABLED, kButtonGap});
    }
    if (has_help)
        buttons.push_back({IDHELP, u"Help", 0, kButtonGap});
    // OK, Cancel and Apply take 3 * 75 + 2 * 6 = 237 pixels; Back, Next and Cancel take 75 + 75 +
    // 6 + 75 = 231.
    int row = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        row += kButtonWidth + (i + 1 < buttons.size() ? buttons[i].gap_after : 0);

    RECT frame{kMargin, kMargin, kMargin + page.cx, kMargin + page.cy};  // the tab control, or the page
    if (!is_wizard) {
        // The tab control has to be larger than the page: its row of tabs above and 6 pixels more
        // each way.
        frame.right += 6;
        frame.bottom += kTabItemHeight + 6;
    }
    // Whichever is wider decides. For a page 200 wide the tab control ends at 213 and needs 220,
    // but a 237 row of buttons needs 251, so the client area is 251 wide and the tab control is
    // stretched to 244.
    const int client_width = std::max<int>(frame.right + kMargin, row + 2 * kMargin);
    if (!is_wizard)
        frame.right = client_width - kMargin;
    const int separator_y = frame.bottom + kMargin;
    // Only a wizard has the line, with a margin below it. For a page 150 high the line is at 164,
    // the buttons are at 171 and the client height is 201.
    const int buttons_y = separator_y + (is_wizard ? kMargin : 0);
    const int client_height = buttons_y + kButtonHeight + kMargin;

    // A window record outside the table, used only to learn how far this style's client area lies
    // from the window's corner before the real window exists.
    Window probe;
    probe.style = kSheetStyle;
    const POINT offset = client_offset(probe);
    const int width = client_width + 2 * offset.x;
    // offset.y covers the top edge, and offset.x serves again as the bottom border.
    const int height = client_height + offset.y + offset.x;
    RECT around{0, 0, kScreenWidth, kScreenHeight};
    if (owner != nullptr)
        GetWindowRect(owner, &around);
    // Centred over the owner, or on the screen without one: a sheet 300 wide is placed at (1024 -
    // 300) / 2 = 362.
    const int x = around.left + (around.right - around.left - width) / 2;
    const int y = around.top + (around.bottom - around.top - height) / 2;

    const std::u16string caption = sheet_caption(header.hInstance, header.pszCaption,
                                                 is_wizard ? 0 : (header.dwFlags & PSH_PROPTITLE));
    HWND sheet = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WC_DIALOG, caption.c_str(), kSheetStyle,
                                 x, y, width, height, owner, nullptr, header.hInstance, nullptr);
    if (sheet == nullptr)
        return nullptr;
    auto state = std::make_unique<PropertySheetState>();
    state->flags = header.dwFlags;
    state->instance = header.hInstance;
    state->pages = pages;
    state->has_help = has_help;
    {
        std::lock_guard<std::recursive_mutex> guard(table_lock());
        // From here the window owns the state, so destroying the window is all the clean-up the
        // failure paths below need. The pages stay the caller's to release.
        if (Window* w = find_window(sheet))
            w->control = std::move(state);
    }
    // Set only after the state is in place, because sheet_proc looks it up; messages sent during
    // creation went to the dialog class's own procedure.
    SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sheet_proc));

    PropertySheetState* s = sheet_of(sheet);
    if (is_wizard) {
        s->page_area = frame;
        CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, separator_y, client_width, 2,
                        sheet, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kSeparatorId)), header.hInstance,
                        nullptr);
    } else {
        s->tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                                 frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, sheet,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kSheetTabControlId)),
                                 header.hInstance, nullptr);
        if (s->tab == nullptr) {
            DestroyWindow(sheet);
            return nullptr;
        }
        RECT area{0, 0, frame.right - frame.left, frame.bottom - frame.top};
        // Turns the control's whole rectangle into the part left for pages, in the control's own
        // coordinates. The next line adds the control's corner to make them the sheet's: a left of
        // 4 becomes 7 + 4 = 11.
        SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        s->page_area = {frame.left + area.left, frame.top + area.top, frame.left + area.right, frame.top + area.bottom};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // A copy, because TCITEMW takes a pointer to text that may be written.
            std::u16string title = pages[i]->title;
            TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, title.data(), 0, -1, reinterpret_cast<LPARAM>(pages[i])};
            // Tab i is page i. show_page and on_tab_notify use one index for both, so the tabs
            // must be inserted in the order of the pages.
            SendMessageW(s->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    // The row is aligned to the right: in a client area 400 wide, 237 pixels of buttons start at
    // 156 and end at 393, one margin from the edge.
    int bx = client_width - kMargin - row;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (add_button(sheet, header.hInstance, buttons[i].id, buttons[i].text, bx, buttons_y, buttons[i].style) ==
            nullptr) {
            DestroyWindow(sheet);
            return nullptr;
        }
        // Finish, unless it has a place of its own, waits hidden in Next's place.
        if (is_wizard && buttons[i].id == kSheetNextId && !(header.dwFlags & PSH_WIZARDHASFINISH))
            add_button(sheet, header.hInstance, kSheetFinishId, u"Finish", bx, buttons_y, WS_DISABLED);
        bx += kButtonWidth + buttons[i].gap_after;
    }
    if (is_wizard) {
        // The Finish button is created visible, so the one that shares Next's place is hidden here
        // before the wizard's flags are applied.
        show(sheet, kSheetFinishId, (header.dwFlags & PSH_WIZARDHASFINISH) != 0);
        update_wizard_buttons(sheet);
    }
    return sheet;
}

// The pages of the header, now the sheet's; false (with every page released) when one is bad.
bool collect_pages(const PROPSHEETHEADERW& header, std::vector<std::unique_ptr<SheetPage>>& out)
{
    // No pages at all is as bad as too many.
    bool good = header.nPages > 0 && header.nPages <= static_cast<UINT>(MAXPROPPAGES);
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
        // Walked by bytes, not as an array, because records may be of different lengths.
        const BYTE* at = reinterpret_cast<const BYTE*>(header.ppsp);
        for (UINT i = 0; good && at != nullptr && i < header.nPages; ++i) {
            const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(at);
            std::unique_ptr<SheetPage> page = make_sheet_page(record);
            if (page == nullptr) {
                good = false;
                break;
            }
            at += record->dwSize;  // each record is as long as it says
            out.push_back(std::move(page));
        }
        // Also catches a null array, for which the loop did not run.
        good = good && at != nullptr;
    } else if (header.phpage != nullptr) {
        // Handles passed to a sheet are the sheet's, even when another one is bad.
        for (UINT i = 0; i < std::min<UINT>(header.nPages, MAXPROPPAGES); ++i) {
            std::unique_ptr<SheetPage> page = take_page_handle(header.phpage[i]);
            if (page == nullptr)
                good = false;
            else
                out.push_back(std::move(page));
        }
    } else {
        good = false;
    }
    // All or nothing: the pages gathered so far are released, so the caller has nothing to clean
    // up after false.
    if (!good) {
        for (auto& page : out)
            release_sheet_page(*page);
        out.clear();
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    return good;
}

// With PSH_USEPSTARTPAGE the first page whose title matches is chosen. A title that is not found,
// or an index past the end such as 5 of 3 pages, falls back to page 0.
int start_page(const PROPSHEETHEADERW& header, const std::vector<std::unique_ptr<SheetPage>>& pages)
{
    if (header.dwFlags & PSH_USEPSTARTPAGE) {
        const std::u16string wanted = text_or_string(header.hInstance, header.pStartPage);
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->title == wanted)
                return static_cast<int>(i);
        return 0;
    }
    return header.nStartPage < pages.size() ? static_cast<int>(header.nStartPage) : 0;
}

}  // namespace

extern "C" INT_PTR PropertySheetW(const PROPSHEETHEADERW* header)
{
    register_system_classes();
    // Shorter headers are accepted down to the first version's size.
    if (header == nullptr || header->dwSize < PROPSHEETHEADERW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Owns the pages for the whole call. The sheet's state and the tabs hold plain pointers to
    // them, so they may be released only when the sheet no longer runs.
    std::vector<std::unique_ptr<SheetPage>> owned;
    if (!collect_pages(*header, owned))
        return -1;
    auto release_all = [&owned]() {
        for (auto& page : owned)
            release_sheet_page(*page);
        owned.clear();
    };
    // Refused only after the pages were collected, so page handles are used up in this case too.
    if (header->dwFlags & PSH_MODELESS) {
        release_all();
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    std::vector<SheetPage*> pages;
    for (auto& page : owned)
        pages.push_back(page.get());
    // The parent given may be a child window; its top-level window is taken as the owner.
    HWND owner = header->hwndParent != nullptr ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    HWND sheet = build_sheet(*header, pages, owner);
    if (sheet == nullptr) {
        release_all();
        return -1;
    }
    // Called while the sheet and its buttons exist but no page window has been made yet.
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback != nullptr)
        header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
    // The start page, or in a wizard the first from it that does not ask to be skipped.
    int first = start_page(*header, owned);
    bool shown = false;
    // An ordinary sheet gets one try. A wizard with 4 pages starting at page 1 tries 1, 2 and 3,
    // and does not go round to 0.
    const int last = (header->dwFlags & PSH_WIZARD) ? static_cast<int>(pages.size()) : first + 1;
    for (; !shown && first < last; ++first)
        shown = show_page(sheet, first);
    // Every page tried failed or asked to be skipped, so there is nothing to run.
    if (!shown) {
        DestroyWindow(sheet);
        release_all();
        return -1;
    }
    const INT_PTR ended = run_modal_loop(sheet, owner);
    // Anything but the sheet's own end (the program quitting, a script out of steps) is a
    // cancel without the pages being told.
    const INT_PTR result = ended == 0 || ended == 1 ? ended : 0;
    release_all();
    return result;
}
