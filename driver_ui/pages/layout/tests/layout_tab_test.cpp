// The layout tab on our printer's sheet: its variants, the copies edit, the summaries, the
// status monitor's button and link, the pictures' clicks, and the buttons that open dialogs by
// themselves or by the model's option level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/common/page_setting_ids.h"
#include "driver_ui/device_info/status_monitor.h"
#include "driver_ui/module/tab_lists.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/tests/preview_page_fixture.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "platform/spooler/printer_store.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/help.h"
#include "platform/ui/images.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/clock.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::IsEmpty;
using layout_test::LayoutFixture;

// Opens the layout tab on a simulated printer sheet and checks what a user would see and set off.
// A test usually prepares settings, model, registry or port first, then opens the tab, because
// much of a page's state is worked out when it is activated; later changes need a refresh or
// another activation to show. Started programs, help calls and cursors are collected by the
// simulated platform, and a test empties such a collection before the action it looks at. Tests
// that need another model install an altered copy through the fixture, which puts the original
// printer back at the end.
constexpr WORD FUNC_STATUS_MONITOR_LINK = 5199;
// The standard Windows paper numbers, DMPAPER_A4 and DMPAPER_A3.
constexpr LONG kPaperA4 = 9, kPaperA3 = 8;

class LayoutTab : public LayoutFixture {
protected:
    // Runs even when a failed ASSERT has left the test early, so a test that starts the simulated
    // clock need not stop it itself, and the next test does not inherit it.
    void TearDown() override
    {
        if (win32::test_clock_active())
            win32::test_clock_stop();
        LayoutFixture::TearDown();
    }
    // Writes the two bytes of the word as binary data. The callers first create the monitor's base
    // key. The ASSERT leaves just this helper, so a failed write is reported but the test goes on.
    void set_bidi_link(WORD value)
    {
        ASSERT_TRUE(WriteStatusMonitorValue(printer, context, &value, sizeof value, REG_BINARY, u"BidiLink"));
    }
};

// ---- Variants ------------------------------------------------------------------------------------

TEST_F(LayoutTab, OurPrinterTakesTheFirstVariantWithTheFinishingSettingsOnTheTab)
{
    // The choice depends on the settings and on the model, and the answer is the tab to open. With
    // nothing altered it is the very tab that was passed in.
    const WndInfo* tab = SelectTabVariant(1, record->current.devmode, record->current.settings, &kTabMain, state);
    ASSERT_EQ(tab, &kTabMain);
    EXPECT_EQ(tab->page_info->head.template_id, static_cast<ULONGLONG>(layout_test::kVariant1Template));
    open_tab(tab);
    for (int id : {1699, 1012, 1615, 1011, 1018, 1019, 1214, 1015, 3855, 3854})
        EXPECT_TRUE(visible(id)) << id;
    // The lookup goes through the open variant's table, so a null answer shows that the variant
    // has no row for the control, which is stronger than the control being hidden.
    EXPECT_EQ(FindCtrlInfo(page, 1, kOutputSummaryText), nullptr) << "the output summary is the second variant's";
    EXPECT_EQ(FindCtrlInfo(page, 1, kPaperSizeList), nullptr) << "the paper list is the third variant's";
}

TEST_F(LayoutTab, TheSecondVariantsOutputSummaryAndButtonAreOffForTheStoredJob)
{
    // Must come before the choice of variant, which reads the current settings: finisher value 3
    // is what leads to the second variant here.
    set_current(FUNC_OPTION_FINISHER, 3);
    const WndInfo* tab = SelectTabVariant(1, record->current.devmode, record->current.settings, &kTabMain, state);
    ASSERT_EQ(tab, &kTabMainVariant2);
    open_tab(tab);
    for (int id : {kOutputSummaryText, kOutputSummaryLabel, kOutputButton})
        EXPECT_TRUE(enabled(id)) << id;
    // Searching backwards from position 0 can only match at the start, so the summary has to begin
    // with this word while the rest is free.
    EXPECT_EQ(window_text(kOutputSummaryText).rfind(u"Collated", 0), 0u) << win32::wide_to_utf8(window_text(kOutputSummaryText));
    // Goes through the same steps as a user's choice, value applied and page refreshed, so the
    // summary, its label and the button must follow without a new activation.
    change(1699, kStoredOnPrinterJob);
    for (int id : {kOutputSummaryText, kOutputSummaryLabel, kOutputButton})
        EXPECT_FALSE(enabled(id)) << id;
    // Back to job type 0, to show that the disabling is undone and not permanent.
    change(1699, 0);
    EXPECT_TRUE(enabled(kOutputButton));
}

TEST_F(LayoutTab, TheLabelsShowTheSettingsNamesWithTheirAccessKeys)
{
    open_tab();
    const struct {
        int label;
        const char16_t* text;
    } cases[] = {
        {1698, u"&Job Type:"},       {1179, u"2-&sided Printing:"}, {1616, u"Co&lor Mode:"},
        {2830, u"St&aple:"},         {2831, u"&Hole Punch:"},       {1191, u"Output T&ray:"},
        {1181, u"O&ffset Stacking:"}, {1031, u"C&ollate"},
    };
    // An ampersand marks the letter after it as the access key, so the comparison covers both the
    // name and the key. Control 1031 is a check box and is its own label.
    for (const auto& c : cases)
        EXPECT_EQ(window_text(c.label), c.text) << c.label;
}

TEST_F(LayoutTab, TheSettingsPictureShowsThePrinterWithATooltipOverEachTray)
{
    // Our printer with the trays' paper and feed settings the tooltips tell.
    use_model("trays", [](json& model) { model = preview_test::tray_model(model); });
    // Paper and feed are set before the tab is opened, because the tooltip texts are filled when
    // it is shown.
    for (WORD paper : {preview_test::kTray1Paper, preview_test::kTray2Paper})
        set_current(paper, preview_test::kA4);
    for (WORD feed : {preview_test::kTray1Feed, preview_test::kTray2Feed})
        set_current(feed, 1);
    open_tab();
    ASSERT_NE(GetToolTipRecord(state), nullptr) << "made when the tab was initialised";
    // The sheet files the tooltip window under WINDOW_MAIN_PAGE, and the queries below are sent to
    // that window.
    HWND tips = GetSheetWindow(state, WINDOW_MAIN_PAGE);
    struct Tool {
        bool found = false;
        RECT rect{};
        std::u16string text;
    };
    // Asks the tooltip window for one tool, identified by the page's window and the part's number.
    // The text arrives in the local buffer, so it is copied into the result before the lambda
    // returns.
    auto tool = [&](UINT_PTR part) {
        WCHAR text[128] = {};
        TOOLINFOW info{};
        // The control uses the size to recognise the structure's version, so it has to be filled
        // in before the message is sent.
        info.cbSize = sizeof info;
        info.hwnd = page;
        info.uId = part;
        info.lpszText = text;
        Tool out;
        out.found = SendMessageW(tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
        out.rect = info.rect;
        out.text = text;
        return out;
    };
    // The tray numbers 1 and 2 are also the tools' ids.
    for (UINT_PTR tray : {1u, 2u}) {
        const Tool t = tool(tray);
        ASSERT_TRUE(t.found) << "tray " << tray;
        // Feed value 1 reads as the long edge; tray 2 is set to value 2 further down and then
        // reads as the short edge.
        EXPECT_EQ(t.text, u"A4 Long Edge") << "filled when the tab was shown: tray " << tray;
        EXPECT_GT(t.rect.right, t.rect.left) << "placed on the tray in the picture";
    }
    // The texts follow the settings when the tab is shown again.
    set_current(preview_test::kTray2Feed, 2);
    // The setting was stored without telling the page, so nothing shows it until this activation
    // fills the texts again.
    activate();
    EXPECT_EQ(tool(2).text, u"A4 Short Edge");
    // The picture itself: the printer the model data draws.
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(BuildModelPreviewLayers(GetResourceInstance(), page, kSettingsPicture, &layers, &palette), PICTURE_OK);
    EXPECT_NE(layers, nullptr);
    // The layers and the palette belong to the caller. The checks above do not stop the test, so
    // the clean-up is reached even when one of them fails.
    FreeGdiObjectArray(layers);
    if (palette != nullptr)
        DeleteObject(palette);
}

TEST_F(LayoutTab, AModelWithFlag47TakesTheThirdVariantWithThePaperSettings)
{
    // Flag 47 lies in the second flags word: add_flag sets bit 47 - 32 = 15 there, which is
    // 0x8000.
    use_model("flag47", [](json& model) { add_flag(model, 47); });
    const WndInfo* tab = SelectTabVariant(1, record->current.devmode, record->current.settings, &kTabMain, state);
    ASSERT_EQ(tab, &kTabMainVariant3);
    EXPECT_EQ(tab->page_info->head.template_id, static_cast<ULONGLONG>(layout_test::kVariant3Template));
    open_tab(tab);
    for (int id : {kPaperSizeList, kPaperSourceList, 1004, 1001, 1032})
        EXPECT_TRUE(visible(id)) << id;
    // The third variant's table has no staple rows, so the lookup finds none.
    EXPECT_EQ(FindCtrlInfo(page, 1, 1018), nullptr) << "no staple list on the third variant";
}

// F1 on a button or its picture opens the topic of its row, in each variant the control is on.
TEST_F(LayoutTab, F1OnTheSettingsButtonAndTheWizardGivesTheirHelp)
{
    constexpr int kJobSettings = 3833, kWizard = 6021, kWizardPicture = 6022;
    struct Case {
        const char* what;
        bool third_variant;
        int control;
        DWORD topic;
    } const cases[] = {
        {"the job type's settings button", false, kJobSettings, 10100},
        {"the same button on the third variant", true, kJobSettings, 10100},
        {"the wizard's button", true, kWizard, 10190},
        {"the wizard's picture", true, kWizardPicture, 10190},
    };
    // Kept across the cases: the model is replaced once, at the first case for the third variant,
    // and the later ones reuse it. Cases for the first variant must therefore stand before the
    // others in the list.
    const WndInfo* tab = &kTabMain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.third_variant && tab == &kTabMain) {
            use_model("flag47", [](json& model) { add_flag(model, 47); });
            tab = SelectTabVariant(1, record->current.devmode, record->current.settings, &kTabMain, state);
            ASSERT_EQ(tab, &kTabMainVariant3);
        }
        // The size of the literal counts its terminating zero, so the path in the state is
        // complete.
        std::memcpy(state->help_path, u"c:\\driver\\printer.chm", sizeof u"c:\\driver\\printer.chm");
        open_tab(tab);
        // Drops what earlier steps recorded, so the one call expected below can only come from the
        // message.
        ui::help_calls_take();
        HWND control = GetDlgItem(page, c.control);
        ASSERT_NE(control, nullptr);
        // Filled as Windows does for F1 on a control: the structure's size, the window kind of
        // context, the control's id and its handle. The topic is left at 0 and has to come from
        // the tab's own help pairs.
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, c.control, control, 0, {0, 0}};
        SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        const auto calls = ui::help_calls_take();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].data, c.topic);
        // The page is closed so that the next case opens a new one, perhaps in the other variant.
        DestroyWindow(page);
        page = nullptr;
    }
}

// In a sheet the user may not change, the wizard still opens: its button stays enabled.
TEST_F(LayoutTab, AReadOnlySheetKeepsTheWizardUsable)
{
    use_model("flag47", [](json& model) { add_flag(model, 47); });
    const WndInfo* tab = SelectTabVariant(1, record->current.devmode, record->current.settings, &kTabMain, state);
    ASSERT_EQ(tab, &kTabMainVariant3);
    // Set before the tab is opened, because the controls' states are worked out then.
    state->editable = 0;
    open_tab(tab);
    // The wizard's row carries the keep-enabled flag, while the paper list's row has no flags and
    // so is disabled with the sheet.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 6021)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kPaperSizeList))) << "a setting of the tab is not";
}

TEST_F(LayoutTab, AHebrewInterfaceMirrorsTheSheetButNotTheSettingsPicture)
{
    // The right-to-left file is needed twice: here as the resource module and below as the source
    // of the dialog templates.
    use_resource_module(RIGHT_TO_LEFT_DIALOGS_FILE);
    FreeLibrary(dialogs);
    dialogs = LoadLibraryExW(win32::windows_path(RIGHT_TO_LEFT_DIALOGS_FILE).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(dialogs, nullptr);
    open_tab();
    EXPECT_NE(GetWindowLongW(sheet_window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "the sheet is mirrored";
    // Mirroring would turn the drawn printer round and move the trays away from their tooltips'
    // places, so this picture has to stay left to right on a mirrored sheet.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(page, kSettingsPicture), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    EXPECT_NE(GetWindowLongW(GetDlgItem(page, kInfoPicture), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0)
        << "the other pictures keep the template's layout";
}

TEST_F(LayoutTab, AnEnglishInterfaceLeavesTheSheetAsItIs)
{
    // The counterpart of the test above: without the right-to-left file the sheet must not get the
    // mirrored style.
    open_tab();
    EXPECT_EQ(GetWindowLongW(sheet_window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

// ---- Copies --------------------------------------------------------------------------------------

TEST_F(LayoutTab, TheCopiesEditTakesAsManyCharactersAsTheMaximumHasDigits)
{
    open_tab();
    const CtrlInfo* copies = FindCtrlInfo(page, 1, kCopiesEditId);
    ASSERT_NE(copies, nullptr);
    // The list holds a range here, not choices: the second item is the largest number of copies,
    // hence the check for at least two items.
    OptionList* range = GetCtrlOptionList(page, copies, 0);
    ASSERT_NE(range, nullptr);
    ASSERT_GE(range->count, 2);
    // The loop writes into the page's own list, so the value is kept to be put back at the end.
    const ULONG_PTR saved = range->items[1].value;
    EXPECT_EQ(SendDlgItemMessageW(page, kCopiesEditId, EM_GETLIMITTEXT, 0, 0), 3) << "our printer's 999 copies";
    for (const auto& [maximum, characters] : std::vector<std::pair<LONG, int>>{{9, 1}, {10, 2}, {999, 3}, {9999, 4}}) {
        range->items[1].value = static_cast<ULONG_PTR>(maximum);
        // The limit is worked out at activation, so a changed maximum has no effect on the edit
        // before this call.
        activate();
        EXPECT_EQ(SendDlgItemMessageW(page, kCopiesEditId, EM_GETLIMITTEXT, 0, 0), characters) << maximum;
    }
    range->items[1].value = saved;
    activate();
}

TEST(LayoutDigits, CountTheDecimalDigits)
{
    // Covers both sides of each step, such as 9 and 10 or 99 and 100, the largest 32-bit value
    // with its ten digits, and the two odd ones: 0 and a negative number both count as one digit.
    const std::pair<LONG, int> cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999, 3}, {9999, 4},
                                          {2147483647, 10}, {-5, 1}};
    for (const auto& [value, digits] : cases)
        EXPECT_EQ(DecimalDigits(value), digits) << value;
}

// What the sheet was told by its pages.
std::vector<UINT> g_sheet_messages;
// Replaces the sheet's window procedure: it notes PSM_CHANGED and leaves every message to the
// default handling, so the sheet's own reaction does not run during the test.
LRESULT recording_sheet(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == PSM_CHANGED)
        g_sheet_messages.push_back(message);
    return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(LayoutTab, ATypedNumberOfCopiesMarksTheSheetChangedWhereverTheFocusIs)
{
    open_tab();
    SetWindowLongPtrW(sheet_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_sheet));
    // The sheet tells of changes only while it shows its Apply button.
    CreateWindowExW(0, WC_BUTTON, u"Apply", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, sheet_window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSheetApplyId)), nullptr, nullptr);
    // The list is global and outlives a test, so it is emptied before anything is counted.
    g_sheet_messages.clear();
    SetFocus(GetDlgItem(page, 1012));  // the focus is elsewhere while the text changes
    // Setting an edit's text tells its page EN_CHANGE, as typing does.
    SetDlgItemTextW(page, kCopiesEditId, u"1");  // the stored number
    // A text equal to the stored number is no change, although the edit has reported one.
    EXPECT_THAT(g_sheet_messages, IsEmpty());
    SetDlgItemTextW(page, kCopiesEditId, u"4");
    // Typing 4 must reach the sheet exactly once, even though the focus is on the duplex list.
    EXPECT_EQ(g_sheet_messages.size(), 1u);
    SetDlgItemTextW(page, kCopiesEditId, u"");
    EXPECT_EQ(g_sheet_messages.size(), 1u) << "no number, no change";
}

// ---- The summary ------------------------------------------------------------------------------------

TEST_F(LayoutTab, TheSummaryShowsThePaperAndItsSourceAndFollowsTheirChanges)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    open_tab();
    EXPECT_EQ(window_text(kSummaryText), u"A4, Auto Select");
    set_current(FUNC_DM_PAPER_SIZE, kPaperA3);
    // Any real change refreshes the page, so this picks whichever of the values 2 and 3 is not the
    // current one. The summary must then also pick up the paper, which was stored without a
    // refresh.
    change(1012, current(FUNC_DM_DUPLEX) == 2 ? 3 : 2);
    EXPECT_EQ(window_text(kSummaryText), u"A3, Auto Select") << "a refresh builds it again";
    change(1699, kStoredOnPrinterJob);
    EXPECT_EQ(window_text(kSummaryText), u"A3") << "the stored job keeps the paper alone";
}

TEST_F(LayoutTab, TheSummaryNeverKeepsTheFocus)
{
    open_tab();
    // Sends the notice an edit gives when it gets the focus. The handler has to pass the focus on,
    // and the checks below ask for another control that is a tab stop.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSummaryText, EN_SETFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, kSummaryText)));
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(GetDlgCtrlID(focus), kSummaryText);
    EXPECT_NE(GetWindowLongW(focus, GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(GetDlgCtrlID(focus), 1013) << "the next control in order that takes the focus";
}

TEST_F(LayoutTab, SectionsCarryTheirHeadingOnlyWhenAsked)
{
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    open_tab();
    auto ctx = page_context(page, 1);
    WCHAR text[kLayoutSummaryChars] = {};
    ASSERT_EQ(BuildSummarySection(SUMMARY_PAPER, ctx.get(), record->current.devmode, record->current.settings, text,
                                  true),
              1);
    EXPECT_EQ(std::u16string(text), u"Paper: A4, Auto Select");
    // The same section and the same buffer as before, now without the heading, so the shorter text
    // must replace the longer one completely.
    ASSERT_EQ(BuildSummarySection(SUMMARY_PAPER, ctx.get(), record->current.devmode, record->current.settings, text,
                                  false),
              1);
    EXPECT_EQ(std::u16string(text), u"A4, Auto Select");
    // Section numbers 0 and 6 are refused with 0, where a section that is built answers 1.
    EXPECT_EQ(BuildSummarySection(0, ctx.get(), record->current.devmode, record->current.settings, text, false), 0);
    EXPECT_EQ(BuildSummarySection(6, ctx.get(), record->current.devmode, record->current.settings, text, false), 0);
}

// ---- The status monitor ---------------------------------------------------------------------------

TEST_F(LayoutTab, WithTheStatusMonitorOffItsButtonAndLinkAreHiddenWhateverTheLinkHolds)
{
    set_current(FUNC_STATUS_MONITOR_LINK, 0);
    ASSERT_TRUE(CreateStatusMonitorBaseKey(printer, context, nullptr));
    // The link is on in the registry, so if the button and the link picture are hidden, the
    // setting alone decided it.
    set_bidi_link(1);
    open_tab();
    EXPECT_FALSE(visible(kMonitorButton));
    EXPECT_FALSE(visible(kStatusLinkPicture));
    ui::shell_calls_take();
    // The command goes straight to the page, which works for a hidden button too, so the handler
    // itself has to refuse.
    press(kMonitorButton);
    EXPECT_THAT(ui::shell_calls_take(), IsEmpty()) << "nothing starts";
}

TEST_F(LayoutTab, WithFlag50TheWebButtonIsEnabledForAPrinterOnAPortThatIsNotLocal)
{
    use_model("flag50", [](json& model) { add_flag(model, 50); });
    const struct {
        const char16_t* port;
        // A local port name counts with its colon and in either case: "lpt2:" disables the button,
        // but "LPT1" without a colon does not.
        bool enabled;
    } cases[] = {
        {u"FILE:", false}, {u"file:", false}, {u"LPT1:", false}, {u"lpt2:", false}, {u"Com3:", false},
        {u"XPSPORT:", false}, {u"USB001", true}, {u"IP_192.168.1.20", true}, {u"LPT1", true},
    };
    open_tab();
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::wide_to_utf8(c.port));
        // The state owns the port name, so the old one is released before a new block replaces it.
        FreeSheetPortName(state);
        const std::u16string port = c.port;
        // Room for the characters and the terminating zero: "FILE:" needs (5 + 1) * 2 = 12 bytes.
        state->port_name = static_cast<WCHAR*>(std::malloc((port.size() + 1) * sizeof(WCHAR)));
        std::memcpy(state->port_name, port.c_str(), (port.size() + 1) * sizeof(WCHAR));
        // The port is looked at again on activation, so one open page serves all the cases.
        activate();
        EXPECT_TRUE(visible(kMonitorButton)) << "the web form is never hidden";
        EXPECT_EQ(enabled(kMonitorButton), c.enabled);
    }
    EXPECT_FALSE(visible(kStatusLinkPicture)) << "the status monitor is off with flag 50";
}

TEST_F(LayoutTab, WithoutTheModelsFileTheWebButtonStaysDisabled)
{
    use_model("nofile", [](json& model) {
        add_flag(model, 50);
        model["info"]["36"][2] = "";
    });
    state->port_name = static_cast<WCHAR*>(std::malloc(sizeof u"USB001"));
    // This port enables the button in the test above, so the port cannot be the reason for the
    // disabled button here.
    std::memcpy(state->port_name, u"USB001", sizeof u"USB001");
    open_tab();
    EXPECT_FALSE(enabled(kMonitorButton));
}

TEST_F(LayoutTab, TheStatusLinkFollowsTheMonitorsConfigurationWhileTheTabIsShown)
{
    // Started before the tab is opened, so the timer the page sets runs on the simulated clock and
    // the test need not wait.
    win32::test_clock_start(1000000, 0);
    set_current(FUNC_STATUS_MONITOR_LINK, 1);
    ASSERT_TRUE(CreateStatusMonitorBaseKey(printer, context, nullptr));
    set_bidi_link(0);
    open_tab();
    EXPECT_TRUE(visible(kMonitorButton));
    EXPECT_FALSE(visible(kStatusLinkPicture)) << "the link is off";
    set_bidi_link(1);
    // One tick short of the period and then the last one, which fixes the moment of the timer
    // exactly.
    win32::test_clock_advance(kStatusLinkPeriod - 1);
    // Advancing the clock only makes the timer due; the page acts once its messages are
    // dispatched.
    run_posted();
    EXPECT_FALSE(visible(kStatusLinkPicture)) << "not before the timer";
    win32::test_clock_advance(1);
    run_posted();
    EXPECT_TRUE(visible(kStatusLinkPicture)) << "the timer looked again";
    // Left, the tab stops looking.
    notify(page, PSN_KILLACTIVE);
    set_bidi_link(0);
    // Two full periods pass with the link switched off in the registry. The picture stays visible
    // because a page that has been left no longer looks.
    win32::test_clock_advance(2 * kStatusLinkPeriod);
    run_posted();
    EXPECT_TRUE(visible(kStatusLinkPicture));
}

TEST_F(LayoutTab, TheButtonAndThePicturesStartTheStatusMonitorWithTheUserSwitch)
{
    set_current(FUNC_STATUS_MONITOR_LINK, 1);
    ASSERT_TRUE(CreateStatusMonitorBaseKey(printer, context, nullptr));
    set_bidi_link(1);
    open_tab();
    ui::shell_calls_take();
    press(kMonitorButton);
    // The pictures react to the button being pressed down, so this one message is a whole click
    // for them.
    SendMessageW(GetDlgItem(page, kStatusLinkPicture), WM_LBUTTONDOWN, 0, 0);
    SendMessageW(GetDlgItem(page, kSettingsPicture), WM_LBUTTONDOWN, 0, 0);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 3u);
    // All three ways must start the monitor alike: the quoted name first, then the user switch.
    for (const ui::ShellCall& call : calls)
        EXPECT_EQ(call.parameters, u"\"Office Colour\" -u");
    // Dispatches anything left in the queue, so a click that also posted a second start would be
    // caught here.
    run_posted();
    EXPECT_THAT(ui::shell_calls_take(), IsEmpty()) << "the clicks posted nothing more";
}

TEST_F(LayoutTab, TheSettingsPictureShowsTheHandOnlyWhileTheMonitorIsEnabled)
{
    for (const auto& [link, hand] : std::vector<std::pair<LONG, bool>>{{1, true}, {0, false}}) {
        // Stored before each opening, since the page takes the monitor's state from it then.
        set_current(FUNC_STATUS_MONITOR_LINK, link);
        open_tab();
        ui::cursors_shown_take();
        // The message Windows sends as the mouse moves over a window, here over its client area.
        // It lets the picture choose the cursor.
        SendMessageW(GetDlgItem(page, kSettingsPicture), WM_SETCURSOR,
                     reinterpret_cast<WPARAM>(GetDlgItem(page, kSettingsPicture)), HTCLIENT);
        const std::vector<WORD> shown = ui::cursors_shown_take();
        EXPECT_EQ(!shown.empty(), hand) << link;
        ui::shell_calls_take();
        SendMessageW(GetDlgItem(page, kSettingsPicture), WM_LBUTTONDOWN, 0, 0);
        // The hand and the click have to agree: where no hand is shown, a click must start
        // nothing.
        EXPECT_EQ(ui::shell_calls_take().size(), hand ? 1u : 0u) << link;
        DestroyWindow(page);
    }
}

// ---- The information picture --------------------------------------------------------------------

TEST_F(LayoutTab, TheInformationPictureTakesTheModelsSizeAndOpensItsSupportPage)
{
    open_tab();
    RECT client{};
    GetClientRect(GetDlgItem(page, kInfoPicture), &client);
    // The control takes the size of the model's picture, whatever size the template gave it.
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 64);
    ui::shell_calls_take();
    SendMessageW(GetDlgItem(page, kInfoPicture), WM_LBUTTONDOWN, 0, 0);
    const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"http://127.0.0.1/dvc5200/support");
    EXPECT_EQ(calls[0].parameters, u"");
    EXPECT_EQ(calls[0].show, SW_SHOW);
}

TEST_F(LayoutTab, WithFlag50ALocalBidirectionalPrinterOpensItsSettingUtility)
{
    // Without the model's file only the setting utility can enable the button.
    use_model("local", [](json& model) {
        add_flag(model, 50);
        model["info"]["36"][2] = "";
    });
    const std::u16string name = u"Fixture local";
    // Rewrites the printer's record in the simulated spooler, so the port and the attributes come
    // from there and not from the sheet's state.
    auto place = [&name](DWORD attributes) {
        std::optional<spooler::PrinterRecord> found = spooler::store_find_printer(name);
        ASSERT_TRUE(found.has_value());
        found->port = u"USB001";
        found->attributes = attributes;
        spooler::store_put_printer(*found);
    };
    // Placed before the tab is opened, so that the first activation already sees a local port with
    // bidirectional support.
    place(PRINTER_ATTRIBUTE_ENABLE_BIDI);
    open_tab();
    EXPECT_FALSE(enabled(kMonitorButton)) << "no setting utility on the machine";

    // The utility: a program the machine's settings name for our model.
    const std::filesystem::path folder = std::filesystem::path(state_) / "drives/c/Program Files/QUARN";
    std::filesystem::create_directories(folder);
    // A small script stands for the program; it only has to exist and be executable for a start to
    // be recorded.
    std::ofstream(folder / "dvutil") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(folder / "dvutil", std::filesystem::perms::owner_all);
    const std::u16string key = u"SOFTWARE\\QUARN\\Printer Setting Utility";
    const std::u16string path = u"c:\\Program Files\\QUARN\\dvutil.exe";
    WORD status = 0;
    WCHAR* model_name = ddd_GetModelName(state->model, &status);
    ASSERT_NE(model_name, nullptr);
    // The utility counts for a model when a key with the model's name exists under Models, so the
    // name is read from the open model and not written out here.
    const std::u16string listed = key + u"\\Models\\" + model_name;
    // The name was allocated for the caller. The key text has its own copy by now, so it can be
    // released.
    std::free(model_name);
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>((path.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(opened);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, listed.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(opened);
    // The program and its keys appeared after the tab was opened, so the button learns of them at
    // this activation.
    activate();
    EXPECT_TRUE(enabled(kMonitorButton)) << "a local bidirectional printer with its utility";

    win32::clear_process_starts();
    press(kMonitorButton);
    const std::vector<win32::ProcessStart> starts = win32::process_starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].command_line.find(u"dvutil"), std::u16string::npos);
    // The name contains a space, so without the quotes the program would receive it as two
    // arguments.
    EXPECT_NE(starts[0].command_line.find(u"\"Fixture local\""), std::u16string::npos) << "the printer, quoted";

    // Without bidirectional support the utility is not this printer's way.
    place(0);
    activate();
    EXPECT_FALSE(enabled(kMonitorButton));
}

TEST_F(LayoutTab, WithFlag50AWebPageThatCannotOpenAnswersOne)
{
    use_model("unopened", [](json& model) { add_flag(model, 50); });
    open_tab();
    const CtrlInfo* button = FindCtrlInfo(page, 1, kMonitorButton);
    ASSERT_NE(button, nullptr);
    auto context = page_context(page, 1);
    // The default handling answers 0 here, so the 1 expected below must come from the button's own
    // handler.
    context->default_handler = [](MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*) -> LONG_PTR {
        return 0;
    };
    ui::shell_calls_take();
    win32::clear_process_starts();
    // Neither a utility nor the device-access library that finds the printer's address.
    EXPECT_EQ(MonitorButtonHandler(context.get(), WM_COMMAND, kMonitorButton, 0, button, nullptr), 1);
    EXPECT_TRUE(ui::shell_calls_take().empty());
    EXPECT_TRUE(win32::process_starts().empty());
}

TEST_F(LayoutTab, TheInformationPictureOpensNothingButAWebAddressOrADriverFile)
{
    const std::pair<const char*, const char16_t*> cases[] = {
        {"c:\\Windows\\notepad.exe", nullptr},
        {"file:///c:/Windows/notepad.exe", nullptr},
        {"\\\\server\\share\\setup.exe", nullptr},
        {"support.htm", u"c:\\driver\\support.htm"},
    };
    int n = 0;
    for (const auto& [address, opened] : cases) {
        SCOPED_TRACE(address);
        // Each case gets a folder and a printer name of its own, info0, info1 and so on, so the
        // models do not overwrite each other.
        const std::string folder = "info" + std::to_string(n++);
        use_model(folder.c_str(), [&](json& model) { model["info"]["29"] = address; });
        open_tab();
        ui::shell_calls_take();
        SendMessageW(GetDlgItem(page, kInfoPicture), WM_LBUTTONDOWN, 0, 0);
        const std::vector<ui::ShellCall> calls = ui::shell_calls_take();
        // Stops the test on a wrong count, so the element below is read only when it exists.
        ASSERT_EQ(calls.size(), opened != nullptr ? 1u : 0u);
        if (opened != nullptr) {
            EXPECT_EQ(calls[0].file, opened);
        }
        // The page goes first, while its model is still open. The state then returns to the
        // original printer before the case's model is closed, so it never points to a closed one.
        DestroyWindow(page);
        state->model = context;
        state->printer = printer;
        ddd_CloseContext(fixture_model);
        ClosePrinter(fixture_printer);
        // Cleared so that neither the next use_model nor the fixture's clean-up closes the same
        // handles a second time.
        fixture_model = nullptr;
        fixture_printer = nullptr;
    }
}

// ---- Buttons that open their dialogs ---------------------------------------------------------------

TEST_F(LayoutTab, ABookletStapleOrAZFoldOpensThePaperForFinishingAtOnce)
{
    open_tab();
    // Staple values 9 and 10 and punch value 5 open the dialog. A value that does not open it
    // stands between the staple values that do, so each opening follows a real change.
    const struct {
        int list;
        LONG value;
        bool opens;
    } cases[] = {{1018, 9, true}, {1018, 1, false}, {1018, 10, true}, {1018, 0, false}, {1019, 5, true},
                 {1019, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " = " << c.value);
        // Plays the user's part. The script must be in place before the setting is changed, as the
        // dialog would otherwise find nobody to close it.
        ui::Script user;
        if (c.opens)
            user.expect_dialog(532).cancel();
        change(c.list, c.value);
        // The dialog is not opened within the change itself: the page posts the request, and it is
        // carried out here.
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
}

}  // namespace
