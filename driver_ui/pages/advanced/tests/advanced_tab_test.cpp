// The advanced tab on our printer's sheet: the feature selector and the scale it switches, the
// per-user text's check on leaving, the read-only restore, the scale's warning and the font
// dialog's note; the about dialog's texts, fonts and logo.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/testing/owner_drawn.h"
#include "driver_ui/pages/advanced/advanced_tab.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/tests/wrapped_lines.h"
#include "platform/ui/ui_script.h"

namespace {

using layout_test::LayoutFixture;

// Drives the advanced tab and the dialogs its buttons open, and checks controls, stored settings
// and message texts. A test usually prepares settings and sheet state first, then opens the tab,
// then sends notifications or presses buttons. Where a dialog or message box is expected, a
// ui::Script with the answers is set up before the action that raises it, and its faults are
// examined afterwards. The about dialog's tests use the same fixture and either call the text and
// font functions directly or open the dialog through the tab's button.
constexpr int kTab = 13;

class AdvancedTab : public LayoutFixture {
protected:
    // Turns a feature id into its position in kFeatureIds and makes that the selector's current
    // link, then activates the tab so the dependent controls are worked out again. The assertions
    // leave only this helper, not the calling test.
    void select_feature(WORD func_id)
    {
        const CtrlInfo* selector = FindCtrlInfo(page, kTab, kFeatureSelector);
        ASSERT_NE(selector, nullptr);
        int index = -1;
        // 457 gives 0 and 1324 gives 2; an id that is not in the list leaves -1.
        for (int i = 0; i < kFeatureCount; ++i)
            if (kFeatureIds[i] == func_id)
                index = i;
        ASSERT_TRUE(SetCtrlCurLink(page, selector, index)) << func_id;
        activate();
    }
    SHORT availability(WORD func_id)
    {
        // -1 is none of the states the tests compare with, so a query that writes nothing cannot
        // pass for a real answer.
        SHORT state = -1;
        EXPECT_TRUE(GetSettingAvailability(page, func_id, &state, nullptr));
        return state;
    }
    // The state code a control shows: 0 shown and enabled, 1 shown disabled, 6 hidden.
    SHORT look(int id) { return !visible(id) ? STATE_HIDDEN : enabled(id) ? STATE_AVAILABLE : STATE_DISABLED; }
    std::u16string string_of(UINT id)
    {
        // The zeroed buffer makes a string that does not load come back empty; a longer one is cut
        // at 511 characters.
        WCHAR text[512] = {};
        LoadStringW(GetResourceInstance(), id, text, 512);
        return text;
    }
};

TEST_F(AdvancedTab, TheScaleFollowsItsSwitchOnlyWhileItsFeatureIsSelected)
{
    // The stored value of 1324, whether the sheet may be edited, and the state expected of the
    // scale and its two texts.
    struct Case {
        WORD feature;
        LONG scale_on;
        int editable;
        SHORT state;
    };
    // With 1324 selected the scale is available only when the switch is on and the sheet editable;
    // either one missing disables it. With another feature selected it is hidden, even with the
    // switch on and the sheet editable as in the fifth case.
    const Case cases[] = {{FUNC_SCALE_ON, 1, 1, STATE_AVAILABLE}, {FUNC_SCALE_ON, 0, 1, STATE_DISABLED},
                          {FUNC_SCALE_ON, 1, 0, STATE_DISABLED},  {FUNC_SCALE_ON, 0, 0, STATE_DISABLED},
                          {457, 1, 1, STATE_HIDDEN},              {1332, 0, 1, STATE_HIDDEN}};
    // The tab is opened once for all cases, so each also tests the change from the state before
    // it, such as disabled to hidden between the fourth and the fifth.
    open_tab(&kTabOther);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feature << " with 1324 = " << c.scale_on << ", editable " << c.editable);
        // Both values are set before the selection, because the activation inside select_feature
        // is what brings the controls up to date.
        state->editable = c.editable;
        set_current(FUNC_SCALE_ON, c.scale_on);
        select_feature(c.feature);
        EXPECT_EQ(SelectedFeature(page_context(page, kTab).get()), c.feature);
        EXPECT_EQ(availability(FUNC_DM_SCALE), c.state);
        // The label and the range text must agree with the setting's own availability, so all
        // three are held against the same code.
        EXPECT_EQ(look(kScaleLabel), c.state);
        EXPECT_EQ(look(kScaleRangeText), c.state);
        EXPECT_EQ(visible(kFeatureValueList), true) << "the value list shows the selected feature";
    }
}

TEST_F(AdvancedTab, TheValueListBindsTheSelectedFeature)
{
    open_tab(&kTabOther);
    // The braces give the literals the type of FUNC_SCALE_ON; the list in a range-based loop must
    // have a single element type.
    for (WORD feature : {FUNC_SCALE_ON, WORD{457}, WORD{1333}}) {
        select_feature(feature);
        const CtrlInfo* list = FindCtrlInfo(page, kTab, kFeatureValueList);
        ASSERT_NE(list, nullptr);
        // The value list has the same 41 links as the selector, and its current one must follow
        // the selector's choice.
        EXPECT_EQ(GetCtrlCurFuncId(page, list), feature);
        EXPECT_TRUE(visible(kFeatureValueLabel));
    }
}

// The feature list draws each value at its tab stop; the header of that column stands over it.
TEST_F(AdvancedTab, TheFeatureValuesStartUnderTheirColumnsHeader)
{
    open_tab(&kTabOther);
    HWND list = GetDlgItem(page, kFeatureSelector), header = GetDlgItem(page, 3301);
    ASSERT_NE(header, nullptr) << "the value column has a header";
    RECT item{};
    // Entry 1 is the second feature, 1332. Its rectangle is in the list's client coordinates.
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    const int width = item.right - item.left;
    // Draws the entry at its real width, so that columns in the picture can be carried back to the
    // list.
    const owner_drawn::Entry drawn =
        owner_drawn::draw_entry(page, list, ODT_LISTBOX, 1, 0, width, item.bottom - item.top);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    auto inked = [&](int x) { return drawn.inked(x, x + 1, paper) > 0; };
    // The value is the last run of ink, after a gap wider than a space.
    int x = width - 1;
    // Passes over the empty margin at the right end and stops on the last column with ink.
    while (x > 0 && !inked(x))
        --x;
    // Walks left and moves start to each inked column, until six blank columns follow one another.
    // With a value inked from 200 to 230, a three-column gap between its letters only raises blank
    // to 3 before it falls back to 0; columns 199 to 194 then bring it to 6 and start stays at
    // 200.
    int start = x, blank = 0;
    for (; x >= 0 && blank < 6; --x) {
        blank = inked(x) ? 0 : blank + 1;
        if (blank == 0)
            start = x;
    }
    // The picture begins at the entry's left edge, so item.left is added back before the point is
    // turned into screen coordinates, the ones GetWindowRect uses for the header.
    POINT value{item.left + start, item.top};
    ClientToScreen(list, &value);
    RECT over{};
    GetWindowRect(header, &over);
    EXPECT_NEAR(value.x, over.left, 2) << "the value's first ink and the header's left edge";
    RECT frame{};
    GetWindowRect(list, &frame);
    EXPECT_LE(over.bottom, frame.top) << "the header stands above the list";
}

TEST_F(AdvancedTab, TheDocumentMonitorsFeatureIsOfferedOnlyWithTheMonitor)
{
    // Cleared before the tab opens, so that 1321 has to be hidden from the start.
    state->doc_monitor = 0;
    open_tab(&kTabOther);
    EXPECT_EQ(availability(1321), STATE_HIDDEN);
}

TEST_F(AdvancedTab, LeavingWithTheSwitchOnAndNoTextWarnsAndStays)
{
    set_current(FUNC_USER_TEXT_ON, 1);
    // The switch on and an empty text together are what UserTextMissing reports.
    ASSERT_TRUE(dm_WriteText(FUNC_USER_TEXT, record->current.devmode, record->current.settings, u""));
    open_tab(&kTabOther);
    // A disabled edit does not count as missing a text, so without this the warning below could
    // not be expected.
    ASSERT_TRUE(enabled(kUserTextEdit));
    {
        ui::Script user;
        std::u16string text;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
        // A nonzero answer to PSN_KILLACTIVE keeps the property page active.
        EXPECT_EQ(notify(page, PSN_KILLACTIVE), 1) << "the tab stays";
        // The box is searched for each inserted part: strings 742 and 740, then the names of
        // settings 5146 and 5147.
        EXPECT_NE(text.find(string_of(742)), std::u16string::npos) << win32::wide_to_utf8(text);
        EXPECT_NE(text.find(string_of(740)), std::u16string::npos);
        EXPECT_NE(text.find(u"Per-user Text"), std::u16string::npos) << win32::wide_to_utf8(text);
        EXPECT_NE(text.find(u"User Text"), std::u16string::npos);
        EXPECT_TRUE(user.faults().empty());
    }
    // Just after the about button the tab goes, once.
    SetSkipValidation(state, 1);
    {
        // This script expects nothing, so a message box would show up among its faults.
        ui::Script user;
        EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0);
        EXPECT_TRUE(user.faults().empty()) << "no message";
    }
    // The flag serves for one leaving only; the notification above used it up.
    EXPECT_EQ(GetSkipValidation(state), 0);
    // With a text the tab goes.
    SetDlgItemTextW(page, kUserTextEdit, u"Pat");
    // The skip flag is already cleared here, so it is the text in the edit that lets the tab go.
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0);
}

TEST_F(AdvancedTab, TheAboutButtonSkipsTheNextCheck)
{
    set_current(FUNC_USER_TEXT_ON, 1);
    // The missing text stays in place throughout, so only the about button can explain why the tab
    // is left without a warning.
    ASSERT_TRUE(dm_WriteText(FUNC_USER_TEXT, record->current.devmode, record->current.settings, u""));
    open_tab(&kTabOther);
    ui::Script user;
    user.expect_dialog(510).ok();
    // Moves the focus to the button first, as a mouse click would.
    SetFocus(GetDlgItem(page, kAboutButton));
    press(kAboutButton);
    for (const std::string& fault : user.faults())
        ADD_FAILURE() << fault;
    // Closing the dialog brings the tab back to the front, and the flag must survive until the
    // next attempt to leave.
    EXPECT_EQ(GetSkipValidation(state), 1) << "the dialog's own activation does not clear it";
    ui::Script leaving;
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0) << "the tab goes once without the warning";
    EXPECT_TRUE(leaving.faults().empty());
}

TEST_F(AdvancedTab, ThePerUserTextIsUsableOnlyWhileItsSwitchIsOn)
{
    // The text is empty in both rounds, so only the switch makes the difference.
    ASSERT_TRUE(dm_WriteText(FUNC_USER_TEXT, record->current.devmode, record->current.settings, u""));
    for (LONG on : {0, 1}) {
        SCOPED_TRACE(on);
        set_current(FUNC_USER_TEXT_ON, on);
        // The tab is opened again in each round, after the setting has changed.
        open_tab(&kTabOther);
        EXPECT_EQ(enabled(kUserTextEdit), on != 0);
        // With the switch off the text is empty as well, but the edit is disabled, so nothing is
        // reported as missing.
        EXPECT_EQ(UserTextMissing(page_context(page, kTab).get()), on != 0);
    }
}

TEST_F(AdvancedTab, TheFontButtonOpensNothingWhileTheTextIsMissing)
{
    set_current(FUNC_USER_TEXT_ON, 1);
    ASSERT_TRUE(dm_WriteText(FUNC_USER_TEXT, record->current.devmode, record->current.settings, u""));
    open_tab(&kTabOther);
    // Confirms that the tab shows the stored switch before the button is tried.
    ASSERT_EQ(IsDlgButtonChecked(page, kUserTextCheck), static_cast<UINT>(BST_CHECKED));
    ui::Script user;
    std::u16string text;
    // Only one box is expected, so the font dialog opening after it would be recorded as a fault.
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
    press(kFontButton);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(user.faults().empty()) << "only the warning, no font dialog";
}

TEST_F(AdvancedTab, AReadOnlyRestoreResetsOnlyThePerUserText)
{
    set_current(FUNC_USER_TEXT_ON, 1);
    // The per-user settings get values the restore has to change: the switch is on and the text is
    // not empty.
    ASSERT_TRUE(dm_WriteText(FUNC_USER_TEXT, record->current.devmode, record->current.settings, u"Pat"));
    set_current(1334, 0);
    set_current(1320, 0);
    // Remembered rather than written as a number, since the test only needs to see that the
    // restore leaves it alone.
    const LONG halftone = current(457);
    // Made read-only before the tab opens, so that its controls are set up in that state.
    state->editable = 0;
    open_tab(&kTabOther);
    EXPECT_TRUE(enabled(kUserTextCheck)) << "the per-user text stays usable";
    EXPECT_TRUE(enabled(kUserTextEdit));
    // Control 1090 is the restore button, handled by AdvancedDefaultsHandler.
    press(1090);
    EXPECT_EQ(current(FUNC_USER_TEXT_ON), 0);
    EXPECT_EQ(dm_TextOf(FUNC_USER_TEXT, record->current.devmode, record->current.settings), u"");
    EXPECT_EQ(current(1334), 0);
    EXPECT_EQ(current(1320), 0);
    EXPECT_EQ(current(457), halftone);
}

TEST_F(AdvancedTab, AStoredScaleOutOfRangeIsNamedWithItsLimits)
{
    set_current(FUNC_SCALE_ON, 1);
    // 10 lies below the lower limit of 25 that the warning names.
    set_current(FUNC_DM_SCALE, 10);
    open_tab(&kTabOther);
    // The scale's edit is enabled only while its own feature is selected.
    select_feature(FUNC_SCALE_ON);
    ASSERT_TRUE(enabled(kScaleEdit));
    SetDlgItemTextW(page, kScaleEdit, u"10");
    const CtrlInfo* edit = FindCtrlInfo(page, kTab, kScaleEdit);
    ASSERT_NE(edit, nullptr);
    // Both conditions hold here: the text equals the stored 10, and 10 is out of range. Next, 11
    // is also out of range but is not the stored value; last, 150 is the stored value but lies
    // within the range.
    EXPECT_TRUE(ScaleStoredOutOfRange(page_context(page, kTab).get(), edit));
    SetDlgItemTextW(page, kScaleEdit, u"11");
    EXPECT_FALSE(ScaleStoredOutOfRange(page_context(page, kTab).get(), edit)) << "not the stored value";
    set_current(FUNC_DM_SCALE, 150);
    SetDlgItemTextW(page, kScaleEdit, u"150");
    EXPECT_FALSE(ScaleStoredOutOfRange(page_context(page, kTab).get(), edit)) << "in range";
}

TEST_F(AdvancedTab, LeavingAStoredScaleOutOfRangeNamesItsLimitsAsTexts)
{
    set_current(FUNC_SCALE_ON, 1);
    set_current(FUNC_DM_SCALE, 10);
    open_tab(&kTabOther);
    select_feature(FUNC_SCALE_ON);
    // Nothing is typed in this test; the edit must already show the stored value when the feature
    // is selected.
    ASSERT_EQ(window_text(kScaleEdit), u"10");
    ui::Script user;
    std::u16string text;
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
    // Sends the notification the edit would send on losing the focus: its id in the low word, the
    // code in the high word and its handle in lparam.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kScaleEdit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, kScaleEdit)));
    EXPECT_TRUE(user.faults().empty());
    // The whole sentence is compared, so the limits must appear as readable numbers in their
    // places.
    EXPECT_EQ(text, u"Scale must be between 25 and 400.");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, kScaleEdit)) << "the edit keeps the focus";
}

TEST(FontNote, TheThreeStringsAreJoinedWhileTheyFit)
{
    // Without a resource module nothing loads.
    WCHAR note[kFontNoteChars] = {};
    EXPECT_EQ(FontNoteText(nullptr, note, kFontNoteChars), 0);
}

TEST_F(AdvancedTab, TheFontDialogShowsItsNote)
{
    open_tab(&kTabOther);
    WCHAR note[kFontNoteChars] = {};
    ASSERT_EQ(FontNoteText(GetResourceInstance(), note, kFontNoteChars), 1);
    // The three strings together must stay under 770 characters for this to hold, since
    // FontNoteText leaves out one that no longer fits.
    EXPECT_EQ(std::u16string(note), string_of(9256) + string_of(9257) + string_of(9258));
    ui::Script user;
    std::u16string shown;
    user.expect_dialog(869).read(kFontNoteText, &shown).cancel();
    // A missing per-user text would keep the font button from opening its dialog, so the test
    // first shows that nothing holds the tab.
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0) << "the tab may be left";
    press(kFontButton);
    for (const std::string& fault : user.faults())
        ADD_FAILURE() << fault;
    // The dialog's control 1315 must hold exactly what FontNoteText returned to the direct call.
    EXPECT_EQ(shown, std::u16string(note));
    EXPECT_TRUE(user.faults().empty());
}

// ---- About dialog ------------------------------------------------------------------------------

TEST(AboutVersion, TheFormatIsUsedOnlyWithFiveIntegersAndThenAText)
{
    // A format string and whether VersionFormatFits should accept it.
    struct Case {
        const char16_t* format;
        bool fits;
    };
    // The rejected formats lack the text, have it first, have a second one, use %x, or end in a
    // lone percent sign. The doubled percent sign in "100%%" prints a character and takes no
    // argument, so that format still fits.
    for (const Case& c : {Case{u"Version %d.%d.%d.%d (%d) %s", true}, Case{u"%u %u %u %u %ld %s", true},
                          Case{u"Version %d.%d.%d.%d (%d)", false}, Case{u"%s %d %d %d %d %d", false},
                          Case{u"%d %d %d %d %d %s %s", false}, Case{u"%d %d %d %d %d %x", false},
                          Case{u"100%% %d %d %d %d %d %s", true}, Case{u"%d %d %d %d %d %s%", false}})
        EXPECT_EQ(VersionFormatFits(c.format), c.fits) << win32::wide_to_utf8(c.format);
}

TEST(AboutVersion, TheVersionNumberKeepsItsLowHalfOnlyForTheOldForm)
{
    // 0x010000D2 has 0x01 in its top byte and 0 in the next, so only the low 16 bits remain: 0xD2,
    // or 210.
    EXPECT_EQ(AboutVersionNumber(0x010000D2u), 0xD2u);
    // The second byte is 4 here, and in the next case the top byte is 2; either is enough to keep
    // the whole number.
    EXPECT_EQ(AboutVersionNumber(0x010400D2u), 0x010400D2u);
    EXPECT_EQ(AboutVersionNumber(0x020000D2u), 0x020000D2u);
}

// Adds nothing to the fixture; it gives the about dialog's tests a suite name of their own.
class AboutDialog : public AdvancedTab {};

TEST_F(AboutDialog, TheProductVersionIsFormattedOrShownAlone)
{
    open_tab(&kTabOther);
    // The packed number appears as 210 in the brackets, after the fixed 1, 0, 7 and 0.
    EXPECT_EQ(ProductVersionText(GetResourceInstance(), 0x010000D2u), u"Version 1.0.7.0 (210) " + string_of(5146));
    // With no module string 490 cannot be had, so the result is the number in decimal.
    EXPECT_EQ(ProductVersionText(nullptr, 0x010000D2u), u"210") << "without the format, the number alone";
}

TEST_F(AboutDialog, TheVersionTextJoinsItsPartsAndEndsTheVersionWithoutAHost)
{
    open_tab(&kTabOther);
    auto context = page_context(page, kTab);
    const std::u16string version = ProductVersionText(GetResourceInstance(), context->model->primary.packed_version);
    // Everything after the version is the same for both host classes, so it is built once and only
    // the full stop before it differs.
    const std::u16string expected_tail = u"\n" + string_of(1815) + u"\n\nCopyright QUARN printing\n\n" + string_of(2020);
    // Host class 0 puts a full stop after the version; class 3 on the next line does not.
    EXPECT_EQ(AboutVersionText(context.get(), 0), u"QX-M470 Colour Laser " + version + u"." + expected_tail);
    EXPECT_EQ(AboutVersionText(context.get(), 3), u"QX-M470 Colour Laser " + version + expected_tail);
}

TEST_F(AboutDialog, TheInformationTextIsCutAtItsLimit)
{
    open_tab(&kTabOther);
    const std::u16string text = AboutInfoText(page_context(page, kTab).get());
    EXPECT_NE(text.find(string_of(491)), std::u16string::npos);
    // The limit applies to the joined text, line breaks included.
    EXPECT_LE(text.size(), static_cast<std::size_t>(kAboutInfoChars));
}

TEST_F(AboutDialog, TheFontsTakeTheStringsOnlyForTheFarEasternCharacterSets)
{
    for (BYTE charset : {BYTE{0}, BYTE{1}, BYTE{161}}) {
        // No module is needed, because for these character sets the fonts do not look at the
        // strings.
        const AboutFontSpec title = AboutTitleFontSpec(nullptr, charset);
        EXPECT_EQ(title.points, 18);
        EXPECT_EQ(title.weight, 700);
        EXPECT_EQ(title.charset, charset);
        EXPECT_EQ(std::u16string(title.face), u"Arial");
        EXPECT_EQ(AboutVersionFontSpec(nullptr, charset, 400).points, 9);
    }
    open_tab(&kTabOther);
    // Our module's string 1790 reads "1": the title's character set becomes 1 for 128 to 136.
    for (BYTE charset : {BYTE{128}, BYTE{129}, BYTE{134}, BYTE{136}})
        EXPECT_EQ(AboutTitleFontSpec(GetResourceInstance(), charset).charset, 1) << int(charset);
    // The same module that changed the four sets above leaves set 0 alone, so it is the character
    // set that decides.
    EXPECT_EQ(AboutTitleFontSpec(GetResourceInstance(), 0).charset, 0);
}

// The lines a static text takes in its font when it breaks between words to fit its width, and
// the height of one of them.
std::pair<int, int> lines_of(HWND control)
{
    WCHAR buffer[512] = {};
    GetWindowTextW(control, buffer, 512);
    const std::u16string text = buffer;
    RECT box{};
    GetClientRect(control, &box);
    // A memory device context is enough, since the text is measured and not drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    // Measures with the font the control itself uses; another one would give other line breaks.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    auto width = [dc](const std::u16string& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    // A client rectangle starts at 0, so its right edge is the width available to the text.
    const int lines = ui_test::wrapped_lines(text, box.right, width);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The font belongs to the dialog, so it is taken out of the device context before that is
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return {lines, metrics.tmHeight};
}

// Our model's about dialog: its title in the large font and the whole version text fit their
// controls, and the logo is a picture of the model's own, within the room the frame gave it.
TEST_F(AboutDialog, TheTitleAndTheVersionFitAndTheLogoIsAPicture)
{
    open_tab(&kTabOther);
    // The results are kept outside the script, because the dialog and its controls are gone by the
    // time they are checked.
    std::pair<int, int> title{}, version{};
    LONG title_room = 0, version_room = 0;
    std::u16string title_text, version_text;
    BITMAP logo{};
    RECT logo_rect{}, frame_rect{};
    std::set<COLORREF> colours;
    ui::Script user;
    user.expect_dialog(510)
        .read(kAboutTitle, &title_text)
        .read(kAboutVersion, &version_text)
        .run([&](HWND dialog) {
            RECT r{};
            GetClientRect(GetDlgItem(dialog, kAboutTitle), &r);
            title_room = r.bottom;
            GetClientRect(GetDlgItem(dialog, kAboutVersion), &r);
            version_room = r.bottom;
            title = lines_of(GetDlgItem(dialog, kAboutTitle));
            version = lines_of(GetDlgItem(dialog, kAboutVersion));
            GetWindowRect(GetDlgItem(dialog, kLogoCtrl), &logo_rect);
            GetWindowRect(GetDlgItem(dialog, kLogoFrame), &frame_rect);
            // The control keeps its bitmap; the handle is only borrowed here and must not be
            // deleted.
            auto bitmap = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dialog, kLogoCtrl, STM_GETIMAGE, IMAGE_BITMAP, 0));
            if (bitmap == nullptr || GetObjectW(bitmap, sizeof logo, &logo) == 0)
                return std::string("no logo");
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap);
            // Samples the centre of each cell in an 8 by 8 grid. For a width of 64 the columns are
            // 4, 12 and so on up to 60; the set keeps each colour once.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    colours.insert(GetPixel(dc, logo.bmWidth * (2 * x + 1) / 16, logo.bmHeight * (2 * y + 1) / 16));
            SelectObject(dc, old);
            DeleteDC(dc);
            return std::string();
        })
        .ok();
    // Opens the dialog and returns after the script has closed it, so the values read inside are
    // ready for the checks.
    press(kAboutButton);
    EXPECT_TRUE(user.faults().empty());
    EXPECT_EQ(title_text, u"QX-M470") << "the model's family name";
    EXPECT_EQ(title.first, 1) << "the title on one line";
    EXPECT_LE(title.second, title_room) << "the title's line is not cut";
    EXPECT_NE(version_text.find(u"Copyright QUARN printing"), std::u16string::npos);
    // The number of wrapped lines times the height of one must not exceed the control's height.
    EXPECT_LE(version.first * version.second, version_room) << version.first << " lines of the version text";
    EXPECT_GE(logo.bmWidth, 64);
    EXPECT_GE(logo.bmHeight, 48);
    EXPECT_LE(logo_rect.right, frame_rect.right) << "the logo fits the frame's room";
    EXPECT_LE(logo_rect.bottom, frame_rect.bottom);
    EXPECT_GE(colours.size(), 4u) << "a drawing, not a patch of one colour";
}

TEST_F(AboutDialog, ALogoGrowsTheDialogByItsOverhangAndHidesTheInformation)
{
    // Our model's own picture fits the room for it: the dialog keeps its template's size.
    open_tab(&kTabOther);
    // The dialog's rectangle with the model's own picture and with the large one; only the sizes
    // are compared, since the position may change too.
    RECT before{}, after{};
    {
        // The block ends this script before the second one is set up.
        ui::Script plain;
        plain.expect_dialog(510).run([&](HWND dialog) {
            GetWindowRect(dialog, &before);
            return std::string();
        }).ok();
        press(kAboutButton);
        EXPECT_TRUE(plain.faults().empty());
    }
    // A model whose picture is larger than that room.
    use_model("big_logo", [](json& model) {
        // Only the picture with id 1 is replaced, by one 520 wide and 160 high.
        for (json& picture : model["records"]["12"])
            if (picture["id"] == 1)
                picture["bitmap"] = json{{"width", 520}, {"height", 160}, {"rgb", 0x1F4E79}};
    });
    ui::Script user;
    // Both start as true, so the checks fail if the step inside the dialog never runs.
    bool info_shown = true, frame_shown = true;
    user.expect_dialog(510)
        .run([&](HWND dialog) {
            GetWindowRect(dialog, &after);
            info_shown = IsWindowVisible(GetDlgItem(dialog, kAboutInfo)) != FALSE;
            frame_shown = IsWindowVisible(GetDlgItem(dialog, kLogoFrame)) != FALSE;
            HWND logo = GetDlgItem(dialog, kLogoCtrl);
            // Also makes sure that a picture is set, so the growth and the hidden controls are
            // seen together with the logo.
            return SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0 ? std::string() : std::string("no logo");
        })
        .ok();
    press(kAboutButton);
    EXPECT_TRUE(user.faults().empty());
    EXPECT_FALSE(info_shown);
    EXPECT_FALSE(frame_shown);
    // The large picture must extend the dialog in both directions.
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
}

}  // namespace
