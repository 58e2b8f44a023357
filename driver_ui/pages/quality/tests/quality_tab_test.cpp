// The quality tab on our printer's sheet: the intent list by the colour matching, the colour
// adjustment groups, the colour levels' swatches as the page's picture shows them, and the
// colour profiles' lists and check.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include <cstring>
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/quality/quality_tab.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/wide_string.h"

namespace {

using layout_test::LayoutFixture;

// Opens the tab on the fixture's printer sheet, changes settings under it and checks what the
// controls are bound to, show and store. A setting goes in before the page it concerns is opened
// or activated, since bindings and visibility are checked right after that step. Pages of the
// colour sheet come from open_color_page, and colours are read from a PNG drawn of the page.
// Message boxes and file dialogs are answered by a ui::Script set up before the call that shows
// them. Profile files lie under the fixture's C drive and are named to the code by Windows paths.
constexpr int kTab = 3;
constexpr int kAdjustTemplate = 506, kLevelsTemplate = 512, kProfilesTemplate = 507;
constexpr int kProfilesButton = 1088, kFirstProfileButton = 1000;

class QualityTab : public LayoutFixture {
protected:
    // A page of the colour sheet opened beside the tab and activated.
    HWND open_color_page(int template_id, DLGPROC procedure)
    {
        // The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in a
        // function that returns a value; after a failure the handle still goes back to the test.
        HWND nested = open_page(template_id, procedure);
        EXPECT_NE(nested, nullptr);
        EXPECT_EQ(notify(nested, PSN_SETACTIVE), 0);
        return nested;
    }
    // The FuncID the control is bound to at this moment, looked up through the tab's control
    // table. A control that the table lacks gives 0, so a comparison with a real FuncID fails
    // instead of reading through null.
    WORD bound(HWND window, int tab, int ctrl_id)
    {
        const CtrlInfo* ctrl = FindCtrlInfo(window, tab, ctrl_id);
        return ctrl != nullptr ? GetCtrlCurFuncId(window, ctrl) : 0;
    }
    std::u16string text_setting(WORD func_id)
    {
        return dm_TextOf(func_id, record->current.devmode, record->current.settings);
    }
    std::filesystem::path c_drive() const { return std::filesystem::path(state_) / "drives/c"; }
};

TEST_F(QualityTab, TheIntentListFollowsTheColourMatching)
{
    struct Case {
        LONG matching;
        WORD bound;
        bool shown;
    };
    // The order matters for coverage: 2 is seen by a newly opened page, 3 has to rebind the list
    // of the page already open, and 1 has to hide a list that was visible.
    for (const Case& c : {Case{2, FUNC_PRINTER_INTENT, true}, Case{3, FUNC_ICM_INTENT, true},
                          Case{1, FUNC_NO_SETTING_PLACEHOLDER, false}}) {
        SCOPED_TRACE(c.matching);
        set_current(FUNC_COLOR_MATCHING, c.matching);
        // The first pass opens the tab and later ones activate the same window again, so both ways
        // of picking up a changed setting are tested.
        if (page == nullptr)
            open_tab(&kTabQuality);
        else
            activate();
        EXPECT_EQ(bound(page, kTab, kIntentList), c.bound);
        EXPECT_EQ(visible(kIntentList), c.shown);
        EXPECT_EQ(visible(1084), c.shown) << "the list's label goes with it";
    }
}

TEST_F(QualityTab, TheDefaultsButtonIsOffForTheJobTheAPrinterKeeps)
{
    // Job type 0 opens the page with the button enabled; 5 must then disable it on activation,
    // while it stays visible in both cases.
    for (LONG job : {0, 5}) {
        set_current(FUNC_STORED_JOB_TYPE, job);
        if (page == nullptr)
            open_tab(&kTabQuality);
        else
            activate();
        EXPECT_TRUE(visible(1090));
        EXPECT_EQ(enabled(1090), job != 5) << job;
    }
}

TEST_F(QualityTab, WithOneValueForAllColoursEveryGroupControlEditsTheCommonValue)
{
    open_tab(&kTabQuality);
    struct Group {
        std::vector<int> ctrls;
        WORD common;
        WORD first_colour;
    };
    // In each group the first colour's FuncID follows the common one, for example 274 for the
    // common value and 275 for the first colour, and the three controls of a group share one
    // binding.
    const Group groups[] = {{{1094, 3531, 1097}, 274, 275}, {{1099, 3533, 1101}, 278, 279},
                            {{1103, 3532, 1104}, 282, 283}};
    for (LONG each : {0, 1}) {
        set_current(FUNC_ADJUST_EACH_COLOR, each);
        // Colour 0 is chosen so that, with a value for each colour, the expected binding is
        // first_colour; another colour would bind the groups elsewhere.
        set_current(FUNC_ADJUST_COLOR, 0);
        HWND adjust = open_color_page(kAdjustTemplate, ColorAdjustPageProc);
        for (const Group& g : groups)
            for (int id : g.ctrls)
                EXPECT_EQ(bound(adjust, 11, id), each == 0 ? g.common : g.first_colour) << id << " with 1314 = " << each;
        DestroyWindow(adjust);
    }
}

// The brightness scale (picture 1100, dark on the left, light on the right) as the page shows it
// in English and in Hebrew: the right-to-left interface shows it the other way round.
TEST_F(QualityTab, AHebrewInterfaceShowsTheAdjustmentScalesTheOtherWayRound)
{
    // Results leave through pointers because ASSERT needs a function returning void. A failed
    // ASSERT ends only the lambda: left and right then keep their former values, 0 and 0 or the
    // English pair, and the comparison after the call fails as well.
    auto ends_of_scale = [this](const char* name, int* left, int* right) {
        open_tab(&kTabQuality);
        HWND adjust = open_color_page(kAdjustTemplate, ColorAdjustPageProc);
        const std::string path = (std::filesystem::path(state_) / name).string();
        ASSERT_TRUE(ui::draw_png(adjust, path));
        cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
        RECT rect{};
        GetWindowRect(GetDlgItem(adjust, 1100), &rect);
        RECT page_rect{};
        GetWindowRect(adjust, &page_rect);
        // Both rectangles are in screen coordinates, so taking off the page's corner turns them
        // into picture coordinates; the row is the middle of the scale's height.
        const int y = (rect.top + rect.bottom) / 2 - page_rect.top;
        const auto* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        // One channel is enough for a grey scale, here the low byte, which is blue in cairo's
        // 32-bit pixels. The samples at left + 2 and right - 3 are both the third pixel in from
        // their edge, as right lies just outside the rectangle, which keeps them off the outermost
        // pixels.
        auto grey = [row](int x) { return static_cast<int>(reinterpret_cast<const uint32_t*>(row)[x] & 0xFF); };
        *left = grey(rect.left - page_rect.left + 2);
        *right = grey(rect.right - page_rect.left - 3);
        cairo_surface_destroy(picture);
        DestroyWindow(adjust);
    };
    int left = 0, right = 0;
    ends_of_scale("adjust_english.png", &left, &right);
    // The margin of 64 grey steps out of 255 asks for a real gradient: two nearly equal ends fail
    // in both languages.
    EXPECT_LT(left + 64, right) << "dark to light";
    // The preview's sample lies in the module about to be replaced.
    FreeSheetColorSample(state);
    use_resource_module(RIGHT_TO_LEFT_DIALOGS_FILE);
    FreeLibrary(dialogs);
    // The new handle goes into the fixture's own member, replacing the one just freed. Loaded as a
    // data file, the module supplies resources only and none of its code runs.
    dialogs = LoadLibraryExW(win32::windows_path(RIGHT_TO_LEFT_DIALOGS_FILE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(dialogs, nullptr);
    ends_of_scale("adjust_hebrew.png", &left, &right);
    EXPECT_GT(left, right + 64) << "light to dark";
}

TEST_F(QualityTab, TheAdjustGroupLinkIsTheColoursOrTheCommonOne)
{
    // The first argument is the number of links. With 4 links, indexes 0 to 2 are the colours and
    // the last, 3, is the common value.
    EXPECT_EQ(AdjustGroupLink(4, 1, 0), 0);
    EXPECT_EQ(AdjustGroupLink(4, 1, 2), 2);
    // With one value for all colours the chosen colour is ignored: the answer is the last link, 4
    // - 1 = 3.
    EXPECT_EQ(AdjustGroupLink(4, 0, 2), 3);
    EXPECT_EQ(AdjustGroupLink(4, 1, 7), -1) << "a colour beyond the groups binds nothing";
    // A group without links has no common link either, so the answer is -1 and not an index.
    EXPECT_EQ(AdjustGroupLink(0, 1, 0), -1);
}

// ---- Colour levels -----------------------------------------------------------------------------

class ColorLevels : public QualityTab {
protected:
    // The colour of the middle of a swatch control in the page's picture.
    static COLORREF swatch_colour(HWND page, cairo_surface_t* picture, int ctrl_id)
    {
        RECT rect{};
        GetWindowRect(GetDlgItem(page, ctrl_id), &rect);
        // A RECT is laid out as two POINTs, so a single call takes both corners from screen to
        // client coordinates of the page.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
        const int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        const auto* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        // Cairo keeps red in the high colour byte and COLORREF keeps it in the low one, so the
        // channels are taken apart and put together again: pixel 0xFF102030 becomes 0x302010.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    // The caller owns the surface and destroys it. Cairo returns a surface object even when the
    // file cannot be read, so a failure shows in cairo_surface_status and not as null.
    cairo_surface_t* picture_of(HWND window, const char* name)
    {
        const std::string path = (std::filesystem::path(state_) / name).string();
        EXPECT_TRUE(ui::draw_png(window, path));
        return cairo_image_surface_create_from_png(path.c_str());
    }
};

TEST_F(ColorLevels, SetTwoWithLevelsThreeSevenAndNoneColoursTheSwatchesUpToEachLevel)
{
    open_tab(&kTabQuality);
    set_current(FUNC_COLOR_LEVELS_ON, 1);
    set_current(FUNC_COLOR_SET, 2);
    // Each level is one bit, and each row's bits start 8 higher than those of the row before.
    // Level n is 1 << (n - 1) in row 0, so level 3 is 4, and 1 << (n + 7) in row 1, so level 7 is
    // 1 << 14 = 16384.
    set_current(395, 4);      // row 0: level 3
    set_current(396, 16384);  // row 1: level 7
    set_current(397, 0);      // row 2: none
    HWND levels = open_color_page(kLevelsTemplate, ColorLevelProc);
    EXPECT_EQ(bound(levels, 26, 2600), 395) << "the edits follow the colour set";
    cairo_surface_t* picture = picture_of(levels, "levels.png");
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    // The control IDs run backwards: the swatch of level 1 has the highest ID of its row, so index
    // 0 is level 1 and index 6 is level 7.
    const int row0[] = {1242, 1241, 1240, 1239, 1238, 1237, 1236};
    const int row1[] = {1249, 1248, 1247, 1246, 1245, 1244, 1243};
    const int row2[] = {1256, 1255, 1254, 1253, 1252, 1251, 1250};
    for (int step = 0; step < 7; ++step) {
        // Level 3 colours steps 0, 1 and 2, that is controls 1242, 1241 and 1240, and leaves 1239
        // to 1236 white. The coloured swatches of a row all have the same colour.
        EXPECT_EQ(swatch_colour(levels, picture, row0[step]), step < 3 ? 0xF9A4F9u : 0xFFFFFFu) << row0[step];
        EXPECT_EQ(swatch_colour(levels, picture, row1[step]), 0xFF00FFu) << row1[step];
        EXPECT_EQ(swatch_colour(levels, picture, row2[step]), 0xFFFFFFu) << row2[step];
    }
    cairo_surface_destroy(picture);

    // The check box off: nothing is coloured.
    ASSERT_EQ(IsDlgButtonChecked(levels, kColorLevelCheck), static_cast<UINT>(BST_CHECKED));
    SendDlgItemMessageW(levels, kColorLevelCheck, BM_CLICK, 0, 0);
    run_posted();
    EXPECT_EQ(current(FUNC_COLOR_LEVELS_ON), 0);
    picture = picture_of(levels, "levels_off.png");
    for (const int* row : {row0, row1, row2})
        for (int step = 0; step < 7; ++step)
            EXPECT_EQ(swatch_colour(levels, picture, row[step]), 0xFFFFFFu) << row[step];
    cairo_surface_destroy(picture);
}

// Each edit shows its row's level as its step from the middle level (-3 for level 1 to 3 for
// level 7, -4 for none), whatever the row's masks; a click on an up-down arrow or a typed level
// moves from level to level and stores the level's mask.
TEST_F(ColorLevels, TheEditsShowAndStepLevelsNotMasks)
{
    open_tab(&kTabQuality);
    set_current(FUNC_COLOR_LEVELS_ON, 1);
    set_current(FUNC_COLOR_SET, 0);
    // Three cases: up at the top level, which must stay at 64, up from level 1, and down from
    // level 3. The number shown is the level minus 4, and row 2 uses 1 << (n + 15), so level 3 is
    // 262144 and level 2 is 131072.
    const struct {
        int edit, spin;
        WORD func_id;
        LONG value;
        const char16_t* shown;
        bool up;
        LONG stepped;  // the stored value after one click
        const char16_t* stepped_shown;
    } rows[] = {
        {2600, 2603, 401, 64, u"3", true, 64, u"3"},              // level 7 is the top
        {2601, 2604, 402, 256, u"-3", true, 512, u"-2"},          // level 1 to 2
        {2602, 2605, 403, 262144, u"-1", false, 131072, u"-2"},   // level 3 to 2
    };
    for (const auto& row : rows)
        set_current(row.func_id, row.value);
    HWND levels = open_color_page(kLevelsTemplate, ColorLevelProc);
    const auto text_of = [levels](int id) {
        WCHAR text[32] = {};
        GetDlgItemTextW(levels, id, text, 32);
        return std::u16string(text);
    };
    // All rows are compared before the first click, so these texts come from opening the page
    // alone.
    for (const auto& row : rows)
        EXPECT_EQ(text_of(row.edit), row.shown) << row.edit;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spin);
        // A click a quarter in from the arrow's end, as a person clicks it.
        HWND spin = GetDlgItem(levels, row.spin);
        RECT box{};
        GetClientRect(spin, &box);
        // The upper half of the control is its up arrow and the lower half its down arrow. In a
        // box 20 high the click lands at y = 5 for up and y = 15 for down.
        const LPARAM at = MAKELPARAM(box.right / 2, row.up ? box.bottom / 4 : box.bottom * 3 / 4);
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
        // The release follows at once, because an up-down control goes on stepping while the
        // button is held.
        SendMessageW(spin, WM_LBUTTONUP, 0, at);
        run_posted();
        EXPECT_EQ(current(row.func_id), row.stepped);
        EXPECT_EQ(text_of(row.edit), row.stepped_shown);
    }
    // A typed level: 2 is level 6.
    SetDlgItemTextW(levels, 2600, u"2");
    // The script expects no window, so a range message shown while the page is left would be among
    // its faults.
    ui::Script user;
    // Leaving the page is what stores the typed text. The answer 0 lets the page go; the shown 2
    // is level 2 + 4 = 6, whose mask in row 0 is 1 << 5 = 32.
    EXPECT_EQ(notify(levels, PSN_KILLACTIVE), 0);
    EXPECT_TRUE(user.faults().empty()) << "no range message";
    EXPECT_EQ(current(401), 32);
    DestroyWindow(levels);
}

// ---- Colour profiles -----------------------------------------------------------------------------

TEST(ProfilePairs, TheSecondListsEntriesStandForTheTwoSwitches)
{
    struct Case {
        int entry;
        LONG own, printer;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 0}, Case{2, 1, 0}}) {
        // Neither -1 is a valid switch value, so an output the function leaves unwritten fails the
        // comparison.
        LONG own = -1, printer = -1;
        SecondProfilePair(c.entry, &own, &printer);
        EXPECT_EQ(own, c.own) << c.entry;
        EXPECT_EQ(printer, c.printer) << c.entry;
        // The way back must give the same entry, so that a stored pair selects the entry that
        // produced it.
        EXPECT_EQ(SecondProfileEntry(c.own, c.printer), c.entry);
    }
}

TEST(ProfilePaths, OnlyPathsTheSettingsKeepWholeFit)
{
    EXPECT_TRUE(ProfilePathFits(u"C:\\p\\x.icc"));
    // The length counts drive and extension: 3 + 120 + 4 = 127 fits, while 3 + 123 + 4 = 130 in
    // the next case does not.
    EXPECT_TRUE(ProfilePathFits((u"C:\\" + std::u16string(120, u'a') + u".icc").c_str()));  // 127 characters
    EXPECT_FALSE(ProfilePathFits((u"C:\\" + std::u16string(123, u'a') + u".icc").c_str())) << "130 characters";
    EXPECT_FALSE(ProfilePathFits(u"C:\\\x4E2D\x6587.icc")) << "no ANSI form";
    EXPECT_FALSE(ProfilePathFits(u""));
    EXPECT_FALSE(ProfilePathFits(nullptr));
}

class ProfileCheck : public QualityTab {
protected:
    // The text of the box the check shows, and its answer.
    std::u16string check(const std::u16string& path, bool* accepted)
    {
        ui::Script user;
        std::u16string text;
        // The answer has to be set up before the check is called, since the box is modal and the
        // call returns only after it closes. If no box appears, text stays empty and does not
        // match the expected message.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
        *accepted = CheckProfileFile(sheet_window_or_null(), GetResourceInstance(), path.c_str());
        return text;
    }
    HWND sheet_window_or_null() { return nullptr; }
    // Expected texts come from the same resource module the code reads, so the tests hold no copy
    // of the wording.
    std::u16string string_of(UINT id)
    {
        WCHAR text[512] = {};
        LoadStringW(GetResourceInstance(), id, text, 512);
        return text;
    }
    std::filesystem::path write_file(const char* name, const std::vector<BYTE>& bytes)
    {
        const std::filesystem::path folder = c_drive() / "p";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    }
    // A file whose header says "acsp" at the right place but whose tags make no profile.
    std::vector<BYTE> crafted_profile()
    {
        // 132 bytes are the 128-byte ICC header and the 4-byte tag count behind it. The count
        // stays 0, so the file has no tags at all.
        std::vector<BYTE> bytes(132, 0);
        // ICC numbers are big-endian, so the low byte of the size field is the last of its four
        // bytes, at offset 3.
        bytes[3] = 132;                                  // size
        std::memcpy(&bytes[12], "mntr", 4);              // class
        std::memcpy(&bytes[16], "RGB ", 4);              // colour space
        std::memcpy(&bytes[20], "XYZ ", 4);              // connection space
        std::memcpy(&bytes[36], "acsp", 4);
        bytes[8] = 2;                                    // version 2
        return bytes;
    }
};

TEST_F(ProfileCheck, AFileThatCannotBeReadNamesTheFile)
{
    // Starts as true, so the test passes only if the check really answers false.
    bool accepted = true;
    const std::u16string text = check(u"C:\\p\\x.icc", &accepted);
    EXPECT_FALSE(accepted);
    // The message ends with the bare file name on a line of its own, without the folder. No such
    // file was written, which is what makes it unreadable.
    EXPECT_EQ(text, string_of(kProfileUnreadableMessage) + u"\n" + u"x.icc");
}

TEST_F(ProfileCheck, AFileThatIsNoUsableProfileIsRejected)
{
    write_file("bad.icc", crafted_profile());
    bool accepted = true;
    EXPECT_EQ(check(u"C:\\p\\bad.icc", &accepted), string_of(kProfileRejectedMessage));
    EXPECT_FALSE(accepted);
    // Plain text without any ICC header gets the same message as the crafted file, so both ways of
    // not being a profile end alike.
    write_file("text.icc", std::vector<BYTE>(200, 'x'));
    EXPECT_EQ(check(u"C:\\p\\text.icc", &accepted), string_of(kProfileRejectedMessage));
}

TEST_F(ProfileCheck, APathTheSettingsCannotKeepIsRefusedBeforeItIsRead)
{
    bool accepted = true;
    // The first path has 3 + 130 + 4 = 137 characters, the second a character without an ANSI
    // form. Neither file exists, so getting the path message and not the unreadable one shows that
    // the path is judged first.
    for (const std::u16string& path : {u"C:\\" + std::u16string(130, u'a') + u".icc", std::u16string(u"C:\\p\\\x4E2D.icc")}) {
        EXPECT_EQ(check(path, &accepted), string_of(kProfilePathMessage));
        EXPECT_FALSE(accepted);
    }
}

TEST_F(ProfileCheck, AProfileOfTheSystemPasses)
{
    const std::filesystem::path srgb = "/usr/share/color/icc/sRGB.icc";
    if (!std::filesystem::exists(srgb))
        GTEST_SKIP() << "no sRGB profile installed";
    std::filesystem::create_directories(c_drive() / "p");
    std::filesystem::copy_file(srgb, c_drive() / "p/sRGB.icc", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(CheckIccProfileFile(u"C:\\p\\sRGB.icc"), 0);
    // No window is expected here, so a message box of any kind would show up as a fault.
    ui::Script user;
    EXPECT_TRUE(CheckProfileFile(nullptr, GetResourceInstance(), u"C:\\p\\sRGB.icc"));
    EXPECT_TRUE(user.faults().empty()) << "no message";
}

TEST_F(ProfileCheck, AStoredProfileThatFailsIsClearedAtOpen)
{
    write_file("bad.icc", crafted_profile());
    open_tab(&kTabQuality);
    set_current(FUNC_FIRST_PROFILE_ON, 1);
    ASSERT_TRUE(dm_WriteText(FUNC_FIRST_PROFILE_PATH, record->current.devmode, record->current.settings,
                             u"C:\\p\\bad.icc"));
    // Set up before the page is opened, because the box appears while open_color_page is still
    // running.
    ui::Script user;
    std::u16string text;
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
    HWND profiles = open_color_page(kProfilesTemplate, ProfilePageProc);
    EXPECT_EQ(text, string_of(kProfileRejectedMessage));
    // The switch and the path are cleared together, so no switch stays on without a file behind
    // it.
    EXPECT_EQ(current(FUNC_FIRST_PROFILE_ON), 0);
    EXPECT_EQ(text_setting(FUNC_FIRST_PROFILE_PATH), u"");
    DestroyWindow(profiles);
}

// The user opens the colour sheet at its profile page with 1088 and picks a profile in the
// open-file dialog: a profile of the system's collection is kept with its switch; a crafted file
// is refused, the dialog comes back and nothing is stored.
TEST_F(ProfileCheck, AProfilePickedInTheFileDialogIsKeptAndACraftedOneIsNot)
{
    const std::filesystem::path collection = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    if (!std::filesystem::exists(collection))
        GTEST_SKIP() << "no profile collection installed";
    std::filesystem::create_directories(c_drive() / "p");
    std::filesystem::copy_file(collection, c_drive() / "p/adobe.icc", std::filesystem::copy_options::overwrite_existing);
    write_file("bad.icc", crafted_profile());
    // Starts with the switch off and no path, so the values found afterwards can come only from
    // the file dialog.
    set_current(FUNC_FIRST_PROFILE_ON, 0);
    ASSERT_TRUE(dm_WriteText(FUNC_FIRST_PROFILE_PATH, record->current.devmode, record->current.settings, u""));
    open_tab(&kTabQuality);
    {
        // Each script lives in its own block, so the first is gone before the second one is set
        // up.
        ui::Script user;
        std::u16string message;
        // A refused file brings the dialog back.
        user.expect_caption(u"Color Settings").click(kFirstProfileButton).click(IDOK);
        user.expect_caption(u"Color Profile").type(kFileNameEditId, u"C:\\p\\bad.icc").ok();
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        user.expect_caption(u"Color Profile").type(kFileNameEditId, u"C:\\p\\adobe.icc").ok();
        press(kProfilesButton);
        for (const std::string& fault : user.faults())
            ADD_FAILURE() << fault;
        EXPECT_EQ(message, string_of(kProfileRejectedMessage));
    }
    EXPECT_EQ(current(FUNC_FIRST_PROFILE_ON), 1);
    EXPECT_EQ(text_setting(FUNC_FIRST_PROFILE_PATH), u"C:\\p\\adobe.icc");

    // Only the crafted file: the stored profile stays.
    {
        ui::Script user;
        std::u16string message;
        user.expect_caption(u"Color Settings").click(kFirstProfileButton).click(IDOK);
        user.expect_caption(u"Color Profile").type(kFileNameEditId, u"C:\\p\\bad.icc").ok();
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        // Cancelling is the way out after the refusal. The sheet is still closed with OK, so the
        // last check shows that OK does not store the refused path.
        user.expect_caption(u"Color Profile").cancel();
        press(kProfilesButton);
        for (const std::string& fault : user.faults())
            ADD_FAILURE() << fault;
        EXPECT_EQ(message, string_of(kProfileRejectedMessage));
    }
    EXPECT_EQ(text_setting(FUNC_FIRST_PROFILE_PATH), u"C:\\p\\adobe.icc");
}

}  // namespace
