// Property sheets driven by the scripted user: the pages made when first shown, the order of
// their notifications, the answers that keep a page or the sheet, wizards, bad sheets, and the
// tab control and tooltip window beneath them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/draw_png.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Runs property sheets, wizards, the tab control and tooltips from start to end with a scripted
// user. PropertySheetW does not return until the sheet closes, so a test first queues the user's
// steps in a ui::Script, then opens the sheet, and checks afterwards. The pages share page_proc
// and page_callback, which find their PageScript through the record's lParam, write what they are
// told to the fixture's log and give the answers the script holds. The log is common to the pages
// of a test, so it shows the order between pages as well as within one.
constexpr int kGeneral = 110;
constexpr int kFinishing = 111;
// One template serves the three wizard pages; they differ in their PageScript alone.
constexpr int kStep = 112;
// The check box on the finishing page, whose click marks the page as changed.
constexpr int kDuplexBox = 1110;
constexpr int kTitleString = 2;

// What one page does and answers, and where it writes what it was told.
struct PageScript {
    std::string name;
    // Belongs to the fixture and is shared by its pages; page() sets it, and it must be set before
    // the page is created, as the first callback already writes to it.
    std::vector<std::string>* log = nullptr;
    // A code that is missing here is left unanswered, which the sheet takes as consent.
    std::map<UINT, LRESULT> answers;             // by notification code
    LPARAM wizard_buttons = 0;                   // sent with PSM_SETWIZBUTTONS when activated
    std::function<void(HWND page)> on_activate;  // anything else the page does then
};

// Gives the short name used in the log. Notification codes are negative numbers kept in a UINT, so
// an unknown one is printed signed: -200 and not 4294967096.
std::string code_name(UINT code)
{
    static const std::map<UINT, const char*> kNames = {
        {PSN_SETACTIVE, "setactive"}, {PSN_KILLACTIVE, "killactive"}, {PSN_APPLY, "apply"},
        {PSN_RESET, "reset"},         {PSN_HELP, "help"},             {PSN_WIZBACK, "wizback"},
        {PSN_WIZNEXT, "wiznext"},     {PSN_WIZFINISH, "wizfinish"},   {PSN_QUERYCANCEL, "querycancel"},
    };
    auto it = kNames.find(code);
    return it == kNames.end() ? "code " + std::to_string(static_cast<int>(code)) : it->second;
}

// Serves the dialogs of the pages. The PageScript is known from WM_INITDIALOG onwards; messages
// that come earlier find a null pointer, so the other branches may use it only for what the sheet
// sends after that.
INT_PTR page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* p = reinterpret_cast<PageScript*>(GetWindowLongPtrW(page, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        // For a property page lparam points to the page's record, not to the value itself; the
        // script's address is one step further, in the record's lParam.
        p = reinterpret_cast<PageScript*>(reinterpret_cast<const PROPSHEETPAGEW*>(lparam)->lParam);
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
        p->log->push_back(p->name + " init");
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const PSHNOTIFY*>(lparam);
        std::string line = p->name + " " + code_name(n->hdr.code);
        // These two carry how the sheet is being closed. Apply has 1 for OK and 0 for the Apply
        // button; reset has 1 for the close box and 0 for Cancel.
        if (n->hdr.code == PSN_APPLY || n->hdr.code == PSN_RESET)
            line += " " + std::to_string(n->lParam);
        p->log->push_back(line);
        // Notifications must come from the sheet. A wrong sender adds a line that no expected log
        // contains, so the comparison fails.
        if (n->hdr.hwndFrom != GetParent(page))
            p->log->push_back("from another window");
        if (n->hdr.code == PSN_SETACTIVE) {
            // Sent while the page is being activated, the moment at which a wizard page chooses
            // its buttons. Zero leaves them as they are.
            if (p->wizard_buttons != 0)
                SendMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, p->wizard_buttons);
            if (p->on_activate)
                p->on_activate(page);
        }
        auto it = p->answers.find(n->hdr.code);
        if (it == p->answers.end())
            return FALSE;
        // A dialog procedure's return value only says whether the message was handled. The answer
        // itself goes through DWLP_MSGRESULT, and TRUE makes it count.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, it->second);
        return TRUE;
    }
    case WM_COMMAND:
        // Telling the sheet that the page has changed is what enables Apply.
        if (LOWORD(wparam) == kDuplexBox && HIWORD(wparam) == BN_CLICKED)
            SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// An answer a page script keeps for its callback: 0 to refuse being made.
constexpr UINT kRefuseCreate = 0x7FFF;

// Logs the life of a page record: addref when it is created, create before its window is made,
// release at the end. It reads the PageScript at release too, so scripts must outlive their pages.
UINT page_callback(HWND, UINT reason, PROPSHEETPAGEW* record)
{
    auto* p = reinterpret_cast<PageScript*>(record->lParam);
    // Indexed by the reason code, so the order has to follow PSPCB_ADDREF 0, PSPCB_RELEASE 1 and
    // PSPCB_CREATE 2.
    static const char* const kReasons[] = {"addref", "release", "create"};
    p->log->push_back(p->name + " " + kReasons[reason]);
    // The presence of the key refuses, whatever value is stored. The answer matters for the create
    // reason alone, so a refusing page still gets its addref and release.
    return p->answers.count(kRefuseCreate) ? 0 : 1;
}

// Pixels that differ between two PNGs of the same size; -1 when either cannot be read.
int differing_pixels(const std::string& a, const std::string& b)
{
    // cairo gives back a surface object even when the file cannot be read, with the error in its
    // status. That is why both are destroyed on every path.
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    int count = -1;
    // Pictures of different sizes also end with -1, since one stride and one set of bounds serve
    // for both below.
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
        cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb)) {
        // Pixels take 4 bytes. Comparing the first 3 leaves out the alpha byte on a little-endian
        // machine, and a pixel counts once however many of its colours differ.
        count = 0;
        const int stride = cairo_image_surface_get_stride(sa);
        const unsigned char* da = cairo_image_surface_get_data(sa);
        const unsigned char* db = cairo_image_surface_get_data(sb);
        for (int row = 0; row < cairo_image_surface_get_height(sa); ++row)
            for (int col = 0; col < cairo_image_surface_get_width(sa); ++col)
                count += std::memcmp(da + row * stride + col * 4, db + row * stride + col * 4, 3) != 0;
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return count;
}

// Holds what a sheet needs while it runs: the module with the templates, a directory for pictures,
// the log and the scripts. The helpers build pages from a template and a PageScript, so a test
// states only what is special about it.
class PropertySheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(win32::windows_path(TEST_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        dir = win32::create_temporary_directory("ui_sheets");
        ui::unexpected_windows_take();
    }
    void TearDown() override
    {
        FreeLibrary(module);
        win32::remove_directory_tree(dir);
    }
    // Scripts are held by pointer so that the reference returned, and the address kept in a page
    // record, stay good when the vector grows.
    PageScript& page(const std::string& name)
    {
        scripts.push_back(std::make_unique<PageScript>());
        scripts.back()->name = name;
        scripts.back()->log = &log;
        return *scripts.back();
    }
    // Fills in a whole record for a page. The flags given replace the default, so a caller that
    // wants the callback lines in the log has to include PSP_USECALLBACK.
    PROPSHEETPAGEW record(int template_id, PageScript& script, DWORD flags = PSP_USECALLBACK)
    {
        PROPSHEETPAGEW r{};
        r.dwSize = sizeof r;
        r.dwFlags = flags;
        r.hInstance = module;
        r.pszTemplate = MAKEINTRESOURCEW(template_id);
        r.pfnDlgProc = page_proc;
        // The link by which page_proc and page_callback get back to the script.
        r.lParam = reinterpret_cast<LPARAM>(&script);
        r.pfnCallback = page_callback;
        return r;
    }
    // The record is a local, which is enough because CreatePropertySheetPageW keeps its own copy.
    HPROPSHEETPAGE make(int template_id, PageScript& script, DWORD flags = PSP_USECALLBACK)
    {
        const PROPSHEETPAGEW r = record(template_id, script, flags);
        return CreatePropertySheetPageW(&r);
    }
    // The general page and the finishing page (titled by a string) in a sheet called "Printer
    // Properties".
    INT_PTR run_two_pages(PageScript& a, PageScript& b, DWORD flags = PSH_PROPTITLE)
    {
        // Only this page has PSP_HASHELP, so Help is enabled on the second tab and not on the
        // first.
        PROPSHEETPAGEW second = record(kFinishing, b, PSP_USECALLBACK | PSP_USETITLE | PSP_HASHELP);
        // A string id in place of text: the title, Finishing, is read from the module's string
        // table.
        second.pszTitle = MAKEINTRESOURCEW(kTitleString);
        // A braced list is evaluated from left to right, so the log starts with A's addref and
        // then B's.
        HPROPSHEETPAGE pages[] = {make(kGeneral, a), CreatePropertySheetPageW(&second)};
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // With PSH_PROPTITLE the caption Printer becomes "Printer Properties". Other flags leave
        // it as it is, and a test has to expect the caption that goes with its flags.
        header.dwFlags = flags;
        header.hInstance = module;
        header.pszCaption = u"Printer";
        header.nPages = 2;
        header.phpage = pages;
        // Gives 1 when pages were applied, 0 when the sheet was cancelled and -1 when it could not
        // be shown.
        return PropertySheetW(&header);
    }
    // Turns a yes-or-no check into a script step. A step reports a fault by returning its text,
    // and an empty string means that nothing is wrong.
    static std::function<std::string(HWND)> expect(std::function<bool(HWND)> check, std::string what)
    {
        return [check, what](HWND sheet) { return check(sheet) ? std::string() : what; };
    }
    // Asks the sheet which page is showing. The window differs from page to page, so it has to be
    // asked for again after a change.
    static HWND shown_page(HWND sheet)
    {
        return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    // Reads the selection from the tab control itself, so a test can tell whether tab and page
    // moved together.
    static int selected_tab(HWND sheet)
    {
        return static_cast<int>(SendMessageW(GetDlgItem(sheet, kSheetTabControlId), TCM_GETCURSEL, 0, 0));
    }

    HMODULE module = nullptr;
    std::string dir;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<PageScript>> scripts;
};

TEST_F(PropertySheets, PagesAreMadeWhenShownAndToldInOrder)
{
    PageScript& a = page("A");
    PageScript& b = page("B");
    const std::string first = dir + "/general.png", second = dir + "/finishing.png";
    std::u16string tab_titles;
    // Both start at the opposite of what is expected, so a step that did not run fails the test.
    bool apply_enabled_before = true, apply_enabled_after = false;
    {
        ui::Script user;
        user.expect_caption(u"Printer Properties")
            .run([&](HWND sheet) {
                HWND tab = GetDlgItem(sheet, kSheetTabControlId);
                for (int i = 0; i < 2; ++i) {
                    WCHAR text[32] = {};
                    // The text is copied into the buffer given here, 32 characters long with its
                    // closing zero.
                    TCITEMW item{TCIF_TEXT, 0, 0, text, 32, 0, 0};
                    SendMessageW(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
                    tab_titles += std::u16string(text) + u";";
                }
                // Nothing has changed yet, so Apply must be disabled; the click on the check box
                // enables it and applying disables it again.
                apply_enabled_before = IsWindowEnabled(GetDlgItem(sheet, kSheetApplyId));
                return std::string();
            })
            .png(first)
            .pick_tab(1)
            .png(second)
            .click(kDuplexBox)
            .run([&](HWND sheet) {
                apply_enabled_after = IsWindowEnabled(GetDlgItem(sheet, kSheetApplyId));
                return std::string();
            })
            .click(kSheetApplyId)
            .run(expect([](HWND sheet) { return !IsWindowEnabled(GetDlgItem(sheet, kSheetApplyId)); },
                        "Apply stays enabled after the pages were applied"))
            .ok();
        // OK closes the sheet with 1. The queued steps run inside this call.
        EXPECT_EQ(run_two_pages(a, b), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(tab_titles, u"General;Finishing;");
    EXPECT_FALSE(apply_enabled_before);
    EXPECT_TRUE(apply_enabled_after) << "PSM_CHANGED enables Apply";
    // Apply asks only the shown page, B, whether it may be left, then tells both pages with 0 and
    // activates B again. OK does the same with 1 but without the activation, since the sheet
    // closes. B is created on the first visit to its tab, not when the sheet opens.
    EXPECT_THAT(log, ElementsAreArray({
                         "A addref", "B addref",                                 // CreatePropertySheetPageW
                         "A create", "A init", "A setactive",                    // the start page
                         "A killactive", "B create", "B init", "B setactive",    // the second tab
                         "B killactive", "A apply 0", "B apply 0", "B setactive",  // Apply
                         "B killactive", "A apply 1", "B apply 1",               // OK
                         "A release", "B release",
                     }));
    // Some difference would come from the selected tab alone; 500 pixels ask for different page
    // contents.
    EXPECT_GT(differing_pixels(first, second), 500) << "each picture shows its own page";
}

TEST_F(PropertySheets, AnswersThatKeepAPageOrTheSheet)
{
    struct Case {
        const char* what;
        // Given to page A; page B answers nothing in these cases.
        std::map<UINT, LRESULT> a_answers;
        std::function<void(ui::ScriptWindow&)> steps;
        INT_PTR result;
        // What is logged after the two addrefs, compared line by line.
        std::vector<std::string> log;
    };
    // Control 1101 is on the general page, so finding it shows which page is up without relying on
    // the tab.
    auto on_a = [](HWND sheet) { return shown_page(sheet) != nullptr && GetDlgItem(shown_page(sheet), 1101); };
    const Case cases[] = {
        {"a page that refuses to be left keeps its tab",
         {{PSN_KILLACTIVE, TRUE}},
         [&](ui::ScriptWindow& w) {
             // The click on the tab must change neither the selection nor the page. B is therefore
             // never made: it gets no reset, yet its record is released.
             w.pick_tab(1)
                 .run(expect([](HWND s) { return selected_tab(s) == 0; }, "the tab moved"))
                 .run(expect(on_a, "the page changed"));
             w.cancel();
         },
         0,
         {"A create", "A init", "A setactive", "A killactive", "A querycancel", "A reset 0", "A release",
          "B release"}},
        {"a page that refuses the apply brings the sheet back to it",
         {{PSN_APPLY, PSNRET_INVALID}},
         [&](ui::ScriptWindow& w) {
             // OK is pressed on B. A refuses, so B is not told to apply, the sheet goes back to A
             // and stays open, and the cancel then ends it with 0.
             w.pick_tab(1).ok();
             w.run(expect(on_a, "the sheet stayed on the second page"))
                 .run(expect([](HWND s) { return selected_tab(s) == 0; }, "the tab did not follow"))
                 .cancel();
         },
         0,
         {"A create", "A init", "A setactive", "A killactive", "B create", "B init", "B setactive", "B killactive",
          "A apply 1", "A setactive", "A querycancel", "A reset 0", "B reset 0", "A release", "B release"}},
        {"a refused cancel keeps the sheet open",
         {{PSN_QUERYCANCEL, TRUE}},
         [&](ui::ScriptWindow& w) { w.cancel().ok(); },
         1,
         {"A create", "A init", "A setactive", "A querycancel", "A killactive", "A apply 1", "A release",
          "B release"}},
        {"cancel after an apply answers that the pages were applied",
         {},
         [&](ui::ScriptWindow& w) {
             // Apply is disabled until a page reports a change, so the step sends PSM_CHANGED
             // before the click.
             w.run([](HWND s) {
                  SendMessageW(s, PSM_CHANGED, reinterpret_cast<WPARAM>(shown_page(s)), 0);
                  return std::string();
              })
                 .click(kSheetApplyId)
                 .cancel();
         },
         1,
         {"A create", "A init", "A setactive", "A killactive", "A apply 0", "A setactive", "A querycancel",
          "A reset 0", "A release", "B release"}},
        {"the close box resets with lParam 1, Help tells the page",
         {},
         [&](ui::ScriptWindow& w) {
             w.pick_tab(1).click(IDHELP).run([](HWND s) {
                 // Posted, so that this step has returned before the sheet begins to close.
                 PostMessageW(s, WM_CLOSE, 0, 0);
                 return std::string();
             });
         },
         0,
         {"A create", "A init", "A setactive", "A killactive", "B create", "B init", "B setactive", "B help",
          "B querycancel", "A reset 1", "B reset 1", "A release", "B release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // The pages of the last round were released when its sheet ended, so nothing points to the
        // old scripts any more.
        scripts.clear();
        PageScript& a = page("A");
        a.answers = c.a_answers;
        PageScript& b = page("B");
        ui::Script user;
        // Only queues the steps; they run when the sheet is opened on the next line.
        c.steps(user.expect_caption(u"Printer Properties"));
        EXPECT_EQ(run_two_pages(a, b), c.result);
        EXPECT_THAT(user.faults(), IsEmpty());
        // Every case begins with the same two addref lines, which the expected logs leave out.
        std::vector<std::string> seen(log.begin() + 2, log.end());  // after the two addrefs
        EXPECT_THAT(seen, ElementsAreArray(c.log));
    }
}

// A sheet opened from a page at one of its later pages (as a page opens a nested sheet at the
// page it names): it shows that page first, a refused apply keeps it there, and a page can give
// the sheet's OK button the focus.
TEST_F(PropertySheets, OpensAtItsGivenPageWhichARefusedApplyKeeps)
{
    PageScript& a = page("A");
    PageScript& b = page("B");
    // B is the page that is shown first and the one that refuses, so the sheet has no other page
    // to go back to.
    b.answers = {{PSN_APPLY, PSNRET_INVALID}};
    // Checks the page window as well as the tab, because a selected tab alone does not prove that
    // a page was made.
    auto on_b = [](HWND sheet) { return shown_page(sheet) != nullptr && selected_tab(sheet) == 1; };
    bool ok_focused = false;
    ui::Script user;
    user.expect_caption(u"Printer")
        .run(expect(on_b, "the sheet did not open at its second page"))
        .run([&](HWND sheet) {
            // Focus is read back at once, while the sheet is up; after it closes the button no
            // longer exists.
            SetFocus(GetDlgItem(sheet, IDOK));
            ok_focused = GetFocus() == GetDlgItem(sheet, IDOK);
            return std::string();
        })
        .ok()
        .run(expect(on_b, "the refused apply left the second page"))
        .cancel();
    PROPSHEETPAGEW second = record(kFinishing, b, PSP_USECALLBACK | PSP_USETITLE);
    second.pszTitle = MAKEINTRESOURCEW(kTitleString);
    HPROPSHEETPAGE pages[] = {make(kGeneral, a), CreatePropertySheetPageW(&second)};
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.hInstance = module;
    header.pszCaption = u"Printer";
    header.nPages = 2;
    // Counted from 0, so this is the finishing page.
    header.nStartPage = 1;
    header.phpage = pages;
    // The refused OK applied nothing, so the cancel that follows answers 0.
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_TRUE(ok_focused);
    const auto seen = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(seen("B apply 1")) << "OK applied the page shown";
    // Opening at the second page must not make the first one, not even when OK goes through the
    // pages.
    EXPECT_FALSE(seen("A init")) << "the first page was never shown";
}

TEST_F(PropertySheets, HelpIsEnabledOnlyOnPagesThatHaveHelp)
{
    PageScript& a = page("A");
    PageScript& b = page("B");
    std::vector<bool> enabled;
    // Run once on each tab, it collects the state of Help in the order the tabs were visited.
    auto note = [&](HWND sheet) {
        enabled.push_back(IsWindowEnabled(GetDlgItem(sheet, IDHELP)) != FALSE);
        return std::string();
    };
    {
        ui::Script user;
        user.expect_caption(u"Printer").run(note).pick_tab(1).run(note).cancel();
        // These flags take the place of PSH_PROPTITLE, which is why the script waits for the plain
        // caption Printer.
        EXPECT_EQ(run_two_pages(a, b, PSH_NOAPPLYNOW), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_THAT(enabled, ElementsAre(false, true));
}

TEST_F(PropertySheets, WizardsStepSkipAndFinish)
{
    PageScript& w1 = page("W1");
    PageScript& w2 = page("W2");
    PageScript& w3 = page("W3");
    // An answer of -1 to setactive sends the sheet on in the direction it was going, so W2 is
    // passed over both forwards and backwards.
    w2.answers[PSN_SETACTIVE] = -1;  // always skipped
    w1.wizard_buttons = PSWIZB_NEXT;
    // As the last page it offers Finish, which then takes the place of Next.
    w3.wizard_buttons = PSWIZB_BACK | PSWIZB_FINISH;
    bool finish_shown = false, next_hidden = false, back_disabled_on_first = false;
    // The records lie one after another in memory, as PSH_PROPSHEETPAGE requires; the sheet
    // creates the pages itself and so causes the addref lines.
    std::vector<PROPSHEETPAGEW> records = {record(kStep, w1), record(kStep, w2), record(kStep, w3)};
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
    header.pszCaption = u"Set-up";
    header.nPages = 3;
    header.ppsp = records.data();
    {
        ui::Script user;
        user.expect_caption(u"Set-up")
            .run([&](HWND s) {
                // W1 asked for PSWIZB_NEXT alone, which leaves Back disabled.
                back_disabled_on_first = !IsWindowEnabled(GetDlgItem(s, kSheetBackId));
                return std::string();
            })
            .click(kSheetNextId)
            .click(kSheetBackId)
            .click(kSheetNextId)
            .run([&](HWND s) {
                // The third click has brought the wizard to W3 again, so these are the buttons
                // that W3 asked for.
                finish_shown = IsWindowVisible(GetDlgItem(s, kSheetFinishId)) && IsWindowEnabled(GetDlgItem(s, kSheetFinishId));
                next_hidden = !IsWindowVisible(GetDlgItem(s, kSheetNextId));
                return std::string();
            })
            .click(kSheetFinishId);
        EXPECT_EQ(PropertySheetW(&header), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_TRUE(back_disabled_on_first);
    EXPECT_TRUE(finish_shown);
    EXPECT_TRUE(next_hidden);
    // Next goes from W1 through W2 to W3, Back returns the same way, and Next goes forward again.
    // W2 gets setactive on each pass but no killactive, as it was never really shown. It is
    // created and initialised on the first pass only, and Finish ends the wizard without a
    // killactive.
    EXPECT_THAT(log, ElementsAreArray({
                         "W1 addref", "W2 addref", "W3 addref", "W1 create", "W1 init", "W1 setactive",
                         "W1 wiznext", "W1 killactive", "W2 create", "W2 init", "W2 setactive",  // skipped
                         "W3 create", "W3 init", "W3 setactive",
                         "W3 wizback", "W3 killactive", "W2 setactive", "W1 setactive",  // skipped back
                         "W1 wiznext", "W1 killactive", "W2 setactive", "W3 setactive",
                         "W3 wizfinish", "W1 release", "W2 release", "W3 release",
                     }));
}

TEST_F(PropertySheets, RecordsAreWalkedByTheirOwnSize)
{
    PageScript& a = page("A");
    PageScript& b = page("B");
    // A short first record (the oldest layout) followed by a whole one.
    std::vector<BYTE> bytes(PROPSHEETPAGEW_V1_SIZE + sizeof(PROPSHEETPAGEW));
    PROPSHEETPAGEW short_one = record(kGeneral, a);
    // The size is what marks the old layout. Stepping by sizeof(PROPSHEETPAGEW) instead would land
    // inside the second record.
    short_one.dwSize = PROPSHEETPAGEW_V1_SIZE;
    const PROPSHEETPAGEW whole = record(kFinishing, b);
    // Copies only the part that the short layout has; the later fields of short_one are left
    // behind.
    std::memcpy(bytes.data(), &short_one, PROPSHEETPAGEW_V1_SIZE);
    std::memcpy(bytes.data() + PROPSHEETPAGEW_V1_SIZE, &whole, sizeof whole);
    PROPSHEETHEADERW header{};
    // The header is of the oldest layout too, so both kinds of short structure are tried together.
    header.dwSize = PROPSHEETHEADERW_V1_SIZE;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USEPSTARTPAGE;
    header.pszCaption = u"Two";
    header.nPages = 2;
    // Names the start page by title. The second record has no PSP_USETITLE, so its title is the
    // caption in its template, and tab 1 being selected shows that this text matched it.
    header.pStartPage = u"not the title";
    header.ppsp = reinterpret_cast<const PROPSHEETPAGEW*>(bytes.data());
    {
        ui::Script user;
        user.expect_caption(u"Two")
            .run(expect([](HWND s) { return selected_tab(s) == 1; }, "the start page is not the one named"))
            .ok();
        EXPECT_EQ(PropertySheetW(&header), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // A is not created, since the sheet opens on B and closes from there, but both records are
    // released.
    EXPECT_THAT(log, ElementsAre("A addref", "B addref", "B create", "B init", "B setactive", "B killactive",
                                 "B apply 1", "A release", "B release"));
}

TEST_F(PropertySheets, BadSheetsAndPagesFailAndReleaseWhatTheyWereGiven)
{
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    PROPSHEETHEADERW header{};
    // 40 is no size that a sheet header has, so the call fails before its pages are looked at.
    header.dwSize = 40;
    EXPECT_EQ(PropertySheetW(&header), -1);

    PageScript& a = page("A");
    // The second handle is the address of some other object, so the sheet has to recognise its own
    // pages without trusting the pointer.
    HPROPSHEETPAGE given[] = {make(kGeneral, a), reinterpret_cast<HPROPSHEETPAGE>(&header)};
    header = PROPSHEETHEADERW{};
    header.dwSize = sizeof header;
    header.nPages = 2;
    header.phpage = given;
    EXPECT_EQ(PropertySheetW(&header), -1) << "a handle that is not a page";
    EXPECT_THAT(log, ElementsAre("A addref", "A release")) << "the good page was released all the same";
    // A sheet owns the pages passed to it even when it fails, so the caller must not destroy them
    // again. The stale handle is refused.
    EXPECT_FALSE(DestroyPropertySheetPage(given[0])) << "the sheet took it";

    log.clear();
    // A sheet without pages cannot be shown.
    header.nPages = 0;
    EXPECT_EQ(PropertySheetW(&header), -1);

    PageScript& refusing = page("R");
    // The value does not matter; page_callback looks only for the key.
    refusing.answers[kRefuseCreate] = 0;
    HPROPSHEETPAGE one[] = {make(kGeneral, refusing)};
    header.nPages = 1;
    header.phpage = one;
    EXPECT_EQ(PropertySheetW(&header), -1) << "the start page refused to be made";
    // There is no init line: the refusal comes before the dialog is made. The record is released
    // all the same.
    EXPECT_THAT(log, ElementsAre("R addref", "R create", "R release"));

    // The module has no dialog 999. The missing template is found when the page is created, not
    // later when it would be shown.
    PROPSHEETPAGEW missing = record(999, a);
    EXPECT_EQ(CreatePropertySheetPageW(&missing), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    PROPSHEETPAGEW short_record = record(kGeneral, a);
    // Shorter than the oldest layout, so the record is turned down as a bad parameter.
    short_record.dwSize = 40;
    EXPECT_EQ(CreatePropertySheetPageW(&short_record), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    log.clear();
    // A page that was never given to a sheet still belongs to the caller, who destroys it. The
    // second attempt is refused and causes no second release.
    HPROPSHEETPAGE unused = make(kGeneral, a);
    EXPECT_TRUE(DestroyPropertySheetPage(unused));
    EXPECT_FALSE(DestroyPropertySheetPage(unused));
    EXPECT_THAT(log, ElementsAre("A addref", "A release"));
}

TEST_F(PropertySheets, TheMouseOverAPageReachesItThroughTheTabControl)
{
    // The finishing page puts a tip on its text when shown.
    PageScript& a = page("A");
    PageScript& b = page("B");
    HWND tips = nullptr;
    // Called by page_proc on setactive, when the page and its controls exist. The variables it
    // captures live until the sheet has closed.
    b.on_activate = [&](HWND shown) {
        tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, shown, nullptr, nullptr, nullptr);
        RECT text{};
        GetWindowRect(GetDlgItem(shown, 1111), &text);
        // The tool's rectangle must be in the page's client coordinates, while GetWindowRect gives
        // screen ones. The 2 says that the RECT is converted as two points.
        MapWindowPoints(nullptr, shown, reinterpret_cast<POINT*>(&text), 2);
        // The array ends with this function but the tip is read later, so the tooltip has to keep
        // its own copy of the text.
        WCHAR words[] = u"Prints on both sides";
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tooltip watches the mouse messages of tool.hwnd, the page. It therefore shows only
        // if the mouse reaches the page and is not taken by a control above it.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = shown;
        tool.uId = 1;
        tool.rect = text;
        tool.lpszText = words;
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    std::u16string over_text, over_box;
    ui::Script user;
    // The text lets the mouse through and gives the tip; the check box takes the mouse itself and
    // gives none. Control 1234 does not exist, which shows that a step without its control is
    // reported as a fault and that the steps after it still run.
    user.expect_caption(u"Printer Properties")
        .pick_tab(1)
        .hover_over(1111, 4, 3)
        .read_tip(&over_text)
        .hover_over(1110, 4, 3)
        .read_tip(&over_box)
        .hover_over(1234, 0, 0)
        .cancel();
    run_two_pages(a, b);
    // Exactly one fault, the one asked for; the cancel after it still closed the sheet.
    EXPECT_THAT(user.faults(), ElementsAre(::testing::HasSubstr("no control 1234")));
    EXPECT_EQ(over_text, u"Prints on both sides") << "the text lets the mouse through to its page";
    EXPECT_EQ(over_box, u"") << "the check box has it there";
}

// The tab control asks its parent before a click changes the item.
struct TabParent {
    // The notifications in the order they came, including those the parent refused.
    std::vector<UINT> codes;
    bool refuse = false;
};

// Stands in the place of the tab control's parent and notes what it is asked. GWLP_USERDATA must
// hold a TabParent before the tab control exists, since it is read without a check for null.
LRESULT tab_parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NOTIFY) {
        auto* parent = reinterpret_cast<TabParent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        parent->codes.push_back(header->code);
        // A nonzero answer to TCN_SELCHANGING keeps the old item. The other codes get 0.
        return header->code == TCN_SELCHANGING && parent->refuse;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST(CommonControls, TabItemsSelectionAndClicks)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = tab_parent_proc;
    wc.lpszClassName = u"TabParentTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND parent = CreateWindowExW(0, u"TabParentTest", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                  nullptr);
    TabParent seen;
    // Set before the tab control is made, so that the first notification already finds it.
    SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(tab, nullptr);
    // -1 stands for no selection, as there are no items yet.
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
    WCHAR one[] = u"One", two[] = u"Second";
    TCITEMW item{TCIF_TEXT, 0, 0, one, 0, 0, 0};
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    item.pszText = two;
    // Position 5 is past the end of a list of one, so the item goes to position 1, and that is the
    // answer.
    EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&item)), 1) << "put at the end";
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the first item is selected";

    RECT first{}, second{};
    SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.left, first.right);
    EXPECT_GT(second.right - second.left, first.right - first.left) << "a longer text, a wider item";
    // The middle of the second item, 5 pixels down: inside the row of items, in the tab control's
    // client coordinates.
    const LPARAM on_second = MAKELPARAM((second.left + second.right) / 2, 5);

    seen.refuse = true;
    SendMessageW(tab, WM_LBUTTONDOWN, 0, on_second);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the parent kept the old item";
    seen.refuse = false;
    SendMessageW(tab, WM_LBUTTONDOWN, 0, on_second);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    // The refused click sent the question alone; the accepted one sent the question and then the
    // news, which makes three.
    EXPECT_THAT(seen.codes, ElementsAre(TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE));
    SendMessageW(tab, WM_LBUTTONDOWN, 0, MAKELPARAM(290, 5));  // beside the items
    EXPECT_EQ(seen.codes.size(), 3u);

    // Only the items take the mouse: beside them it passes to what lies beneath.
    auto hit = [&](LONG x, LONG y) {
        // WM_NCHITTEST takes screen coordinates, unlike the clicks above, so the point is
        // converted first.
        POINT at{x, y};
        ClientToScreen(tab, &at);
        return SendMessageW(tab, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    };
    EXPECT_EQ(hit((second.left + second.right) / 2, 5), HTCLIENT);
    EXPECT_EQ(hit(290, 5), HTTRANSPARENT);
    EXPECT_EQ(hit(150, 100), HTTRANSPARENT) << "the display area";

    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 0, 0), 1) << "answers the old selection, tells nobody";
    // Still three: a selection made by message is not announced, so a parent that sets it does not
    // hear its own change.
    EXPECT_EQ(seen.codes.size(), 3u);
    RECT area{0, 0, 300, 200};
    // FALSE turns the control's rectangle into the area left for the page, below the row of items.
    // TRUE goes the other way, and the pair must lead back to where it began.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, kTabItemHeight + 3);
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 300);

    // A tooltip belongs to the top-level window above the one it is made for and stays hidden.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, tab, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), parent);
    // WS_POPUP was not asked for when the tooltip was created; it is added, and WS_CHILD stays
    // clear.
    EXPECT_EQ(GetWindowLongW(tip, GWL_STYLE) & (WS_POPUP | WS_CHILD | TTS_ALWAYSTIP), WS_POPUP | TTS_ALWAYSTIP);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Setting answers the former width, and -1 means that none was set.
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 256), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 256);
    // Takes the tab control with it as its child and the tooltip as its owned window, and has to
    // come before the class is unregistered.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(tip)) << "owned windows go with their owner";
    UnregisterClassW(u"TabParentTest", nullptr);
}

}  // namespace
