// The push buttons' actions on a page of their own: sub-dialogs and nested sheets on a copy of
// the settings, the tab's defaults with their conflicts, the file dialog loop and the shell.
// The tests' module (the resource module's source with the tests' dialogs and strings) stands
// in for the resource module, so the dialogs the actions open come from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/system_info.h"

namespace {

using ::testing::IsEmpty;

// The page ids are dialog templates in the tests' module. The tab numbers below are what use_pages
// and page_context look up, so the two nested pages can share one tab.
constexpr int kButtonsPage = 9201, kCopiesDialog = 9202, kFirstPage = 9203, kSecondPage = 9204;
constexpr int kTab = 20, kCopiesTab = 21, kNestedTab = 22;
constexpr WORD kNameSetting = 1830, kPathSetting = 1795, kFullPathSetting = 1799;
constexpr int kCopiesMessage = 9859;
using sheet_test::kCollateLink;
using sheet_test::kJobTypeLink;
using sheet_test::kOrientationLink;

// The copies field of the sub-dialog stands for an edit whose value is out of range: it refuses
// on validation and when left, unless the dialog is being cancelled.
bool g_copies_invalid = false;
// Filled on the way out whether or not the field refuses, so a test can tell which button the
// dialog was handling at that moment.
std::vector<int> g_actions_when_left;  // the running action each time the field was left
// Answers 1 to refuse and 0 to let the dialog go on. Both routes to a refusal, the validate
// message and the page's PSN_KILLACTIVE, end in the same message box, which the user script then
// has to expect.
LONG_PTR copies_field(MsgContext* context, UINT message, WPARAM, LPARAM lparam, const CtrlInfo*, void*)
{
    // lparam is tested before it is read as an NMHDR, because a WM_NOTIFY without one would
    // otherwise be a null dereference.
    const bool leaving = message == WM_NOTIFY && lparam != 0 &&
                         reinterpret_cast<const NMHDR*>(lparam)->code == PSN_KILLACTIVE;
    if (leaving)
        g_actions_when_left.push_back(MsgCtxGetAction(context));
    // The action is recorded before this return, so a cancel still shows up in g_actions_when_left
    // although it is let through without a message.
    if (!g_copies_invalid || (message != UIM_VALIDATE && !leaving) || MsgCtxGetAction(context) == BUTTON_CANCEL)
        return 0;
    ShowResourceMessage(MsgCtxGetWindow(context), 265, nullptr, MB_ICONWARNING, kCopiesMessage, nullptr);
    return 1;
}

const PageInfoHead kCopiesPages[] = {
    {kCopiesDialog, FrameworkDialogProc<kCopiesTab, WINDOW_SUB_DIALOG>, kCopiesTab, kNoControl, 0}};
// Both pages use one tab and one procedure, since the tests care only about the sheet around them.
const PageInfoHead kNestedPages[] = {
    {kFirstPage, FrameworkDialogProc<kNestedTab, WINDOW_NESTED_PAGE>, kNestedTab, kNoControl, 0},
    {kSecondPage, FrameworkDialogProc<kNestedTab, WINDOW_NESTED_PAGE>, kNestedTab, kNoControl, 0}};
// These are the same templates and procedure as the nested pages. Only the tab numbers 56 and 57
// differ, so a Next button that appears here can come from nothing but those numbers.
const PageInfoHead kWizardPages[] = {
    {kFirstPage, FrameworkDialogProc<kNestedTab, WINDOW_NESTED_PAGE>, 56, kNoControl, 0},
    {kSecondPage, FrameworkDialogProc<kNestedTab, WINDOW_NESTED_PAGE>, 57, kNoControl, 0}};
const SubDialogSpec kCopiesSpec = {kCopiesPages, 1, FUNC_DM_COLLATE, kNoControl, 0};
const SubDialogSpec kNestedSpec = {kNestedPages, 2, kSecondPage, 9857, 0};
// Differs from kNestedSpec in having no title string (kNoControl in place of 9857), which must
// keep the sheet from opening.
const SubDialogSpec kUntitledSpec = {kNestedPages, 2, kNoControl, kNoControl, 0};
const SubDialogSpec kWizardSpec = {kWizardPages, 2, kNoControl, 9857, 0};

// The file check rejects names that begin with "x".
int no_x_files(MsgContext*, const WCHAR* path, int name_offset, int)
{
    // name_offset is the index where the file name starts: in "c:\favs\xfile.fav" it is 8, the x.
    // The polarity is the reverse of CheckChosenFile's, as nonzero here accepts the file while 1
    // there refuses it.
    return path[name_offset] != u'x';
}
// Both the open and the save button point at this record, and it isn't const. Tests that need
// other limits or flags change a copy, so that the next test finds these values again.
FileDialogSpec kImportSpec = {9851, 9852, 1, 128, 128, 128, 4716, 9858, 0, 9855, 0, 9853, -1, 9854, no_x_files,
                              kPathSetting, kNameSetting, kFullPathSetting,
                              FILE_CHECK_NAME_LENGTH | FILE_CHECK_DIR_LENGTH | FILE_CHECK_PATH_LENGTH, nullptr, nullptr};
const LONG kGuideString = 9856;
// With kNoControl in place of a string id, the file name is taken from the model data instead of
// the resources.
const LONG kModelFile = kNoControl;

// One descriptor per button of the page. The first member picks the kind of action and the second
// points at the record that kind expects, untyped, so the pair has to match: a sub-dialog or
// sub-sheet takes a SubDialogSpec, a file dialog a FileDialogSpec, and the shell a LONG holding a
// string id.
const ButtonAction kCopies = {BUTTON_SUB_DIALOG, &kCopiesSpec};
const ButtonAction kNested = {BUTTON_SUB_SHEET, &kNestedSpec};
const ButtonAction kImport = {BUTTON_OPEN_FILE, &kImportSpec};
const ButtonAction kExport = {BUTTON_SAVE_FILE, &kImportSpec};
const ButtonAction kGuide = {BUTTON_SHELL_OPEN, &kGuideString};
const ButtonAction kModelGuide = {BUTTON_SHELL_OPEN, &kModelFile};
const ButtonAction kUntitled = {BUTTON_SUB_SHEET, &kUntitledSpec};
const ButtonAction kWizard = {BUTTON_SUB_SHEET, &kWizardSpec};

// Tests pass rows by position, kCtrls[1] for button 4002 and kCtrls[6] for button 4007, so new
// rows belong at the end. The const_casts only fit the descriptors into a non-const field; the
// objects themselves are const and must not be written through it.
const CtrlInfo kCtrls[] = {
    {1501, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {4002, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kCopies), kNoControl, kNoControl, nullptr},
    {4003, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kNested), kNoControl, kNoControl, nullptr},
    {4004, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kImport), kNoControl, kNoControl, nullptr},
    {4005, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kExport), kNoControl, kNoControl, nullptr},
    {4006, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kGuide), kNoControl, kNoControl, nullptr},
    {4007, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kModelGuide), kNoControl, kNoControl, nullptr},
    {4008, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kUntitled), kNoControl, kNoControl, nullptr},
    {4009, 0, nullptr, CTRL_KIND_PUSH_BUTTON, nullptr, const_cast<ButtonAction*>(&kWizard), kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};
// Check box 1801 has the same link as 1501 on the main page, so a change made in the sub-dialog
// can be followed back to the page. Field 1831 has no link and is driven by copies_field alone.
const CtrlInfo kCopiesCtrls[] = {
    {1801, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1831, 0, nullptr, CTRL_KIND_OWN, copies_field, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kCopiesTable = {kCopiesCtrls, 2, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kCopiesInfo = {kCopiesTab, &kCopiesTable, nullptr};
const CtrlTable kNestedTable = {nullptr, 0, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kNestedInfo = {kNestedTab, &kNestedTable, nullptr};

// A page whose defaults are those of orientation, for the conflict pass.
const CtrlInfo kOrientationCtrls[] = {
    {1501, 1, kOrientationLink, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
// It is paired with kTab just as kTable is, so registering kOrientationPage in place of kPage
// changes which settings count as the tab's own.
const CtrlTable kOrientationTable = {kOrientationCtrls, 1, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kOrientationPage = {kTab, &kOrientationTable, nullptr};

// The model's rules, and a rule of the test's own that the default pass runs: portrait pages
// are collated, so the tab's default orientation moves another tab's collate.
const RuleEngine* g_model_rules = nullptr;
// Lets the model's rules apply the setting first and then looks at the result. Setting orientation
// from 2 to 1 while collate is 0 also writes collate 1 and reports a change to another setting.
// The return value stays that of the model's rules, whether or not collate was moved.
int portrait_collates(void* record, DddContext* context, void* devmode, void* settings, WORD func_id,
                      const void* value, int mode, bool* changed_others)
{
    const int done = g_model_rules->apply_setting(record, context, devmode, settings, func_id, value, mode,
                                                  changed_others);
    // The orientation is read back from the settings instead of being taken from value, so the
    // extra rule acts on what the model's rules really stored.
    LONG orientation = 0, collate = 0;
    if (func_id == FUNC_DM_ORIENTATION && dm_ReadNumber(FUNC_DM_ORIENTATION, devmode, settings, &orientation) &&
        orientation == 1 && dm_ReadNumber(FUNC_DM_COLLATE, devmode, settings, &collate) && collate == 0) {
        // changed_others is only raised here, not cleared, so that a change already reported by
        // the model's rules isn't lost.
        dm_WriteNumber(FUNC_DM_COLLATE, devmode, settings, 1);
        *changed_others = true;
    }
    return done;
}
// Change records come from the model's engine and go back to it, because portrait_collates hands
// them on to that engine's apply_setting.
void* new_record() { return g_model_rules->new_change_record(); }
bool free_record(void* record) { return g_model_rules->free_change_record(record); }
const RuleEngine kPortraitCollates = {new_record, portrait_collates, free_record};

// Each test starts with kButtonsPage open and active as tab kTab, running on the tests' resource
// module, with the globals above reset and the recorded file dialog and shell calls emptied.
class ButtonActions : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked for before going on with a half-built fixture.
        SheetFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The tests' module becomes the resource module.
        while (rt_ResourceModuleReferences() > 0)
            ReleaseResourceModule();
        // The file is replaced between releasing the last reference and loading again. A module
        // still held at this point would keep serving the old dialogs and strings.
        const std::filesystem::path driver = std::filesystem::path(state_) / "drives/c/driver";
        std::filesystem::copy_file(SHEET_TEST_DIALOGS_FILE, driver / "dorvkzir.xrs",
                                   std::filesystem::copy_options::overwrite_existing);
        LoadResourceModule();
        ASSERT_NE(GetResourceInstance(), nullptr);
        // The sub-dialog and nested tabs are registered along with the page, since the buttons
        // open dialogs that run under those tab numbers.
        use_pages({&kPage, &kCopiesInfo, &kNestedInfo});
        page = open_page(kButtonsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>);
        ASSERT_NE(page, nullptr);
        activate();
        g_copies_invalid = false;
        g_actions_when_left.clear();
        // Taking the calls empties the record, so whatever a test takes later was caused by that
        // test.
        ui::file_dialog_calls_take();
        ui::shell_calls_take();
    }
    // SendMessageW returns only when the click has been handled, including any modal dialog it
    // opened. The user script must therefore be set up before the press, and the results can be
    // checked right after it.
    void press(int id) { SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id))); }
    UINT check_of(int id) const { return static_cast<UINT>(SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0)); }
    // Reads the page's current settings and copies the text out. A setting without text gives an
    // empty string, while a failed read also fails the test.
    std::u16string text_setting(WORD func_id)
    {
        WORD type = 0;
        LONG length = 0;
        const WCHAR* text = nullptr;
        EXPECT_EQ(dm_GetValue(func_id, record->current.devmode, record->current.settings, &type, &length, &text), 0);
        return text != nullptr ? std::u16string(text) : std::u16string();
    }
    static std::u16string system_dir()
    {
        // 261 is MAX_PATH plus the terminator. The buffer starts zeroed, so a failed call yields
        // an empty string instead of stray characters.
        WCHAR dir[261] = {};
        GetSystemDirectoryW(dir, 261);
        return dir;
    }
};

// ---- Sub-dialogs -------------------------------------------------------------------------------

TEST_F(ButtonActions, OkInASubDialogWithARefusedValueStaysOpenAndShowsItsMessage)
{
    // The script unchecks the box by clicking it once, which proves something only if collate
    // starts at 1.
    ASSERT_EQ(current(FUNC_DM_COLLATE), 1);
    g_copies_invalid = true;
    std::u16string message;
    // 99 is no check state, so the later comparison also fails if the script never got to read the
    // box.
    UINT collate_shown = 99;
    {
        ui::Script user;
        // The first click on 1092 (OK) is refused and raises the message box, which the second
        // expectation answers. Only then do the remaining steps make the field valid and press OK
        // again, so the dialog has to be still open for them to run.
        user.expect_dialog(kCopiesDialog)
            .read_check(1801, &collate_shown)
            .click(1801)
            .click(1092)
            .run([](HWND) {
                g_copies_invalid = false;  // the user puts a valid number in
                return std::string();
            })
            .click(1092);
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        press(4002);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(collate_shown, BST_CHECKED) << "the sub-dialog shows the page's settings";
    EXPECT_EQ(message, u"Copies must be between 1 and 999.");
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0) << "the sub-dialog's change came back to the page";
    EXPECT_EQ(check_of(1501), static_cast<UINT>(BST_UNCHECKED)) << "and the page shows it";
}

TEST_F(ButtonActions, CancelInASubDialogShowsNoRangeMessageAndKeepsTheSettings)
{
    g_copies_invalid = true;
    {
        ui::Script user;
        // No message box is scripted, so one raised by the invalid field would be reported among
        // the faults. 1091 is the Cancel button.
        user.expect_dialog(kCopiesDialog).click(1801).click(1091);
        press(4002);
        EXPECT_THAT(user.faults(), IsEmpty()) << "no message box appeared";
    }
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1) << "the sub-dialog's reset undid its change";
    EXPECT_EQ(check_of(1501), static_cast<UINT>(BST_CHECKED));
    EXPECT_THAT(g_actions_when_left, ::testing::Contains(BUTTON_CANCEL)) << "the field knew it was a cancel";
}

TEST_F(ButtonActions, NestedSheetsOpenAsWizardsOnlyWithWizardPagesAndNeedACaption)
{
    // Both flags start at the opposite of the expected result, so a step that did not run can't
    // pass for a success.
    bool next_shown = true, wizard_next_shown = false;
    auto next_button = [](bool* shown) {
        return [shown](HWND sheet) {
            // Reads the button's own style bit, because a sheet without wizard pages may have no
            // such button or just hide it. IsWindowVisible would also depend on the parent
            // windows.
            HWND next = GetDlgItem(sheet, kSheetNextId);
            *shown = next != nullptr && (GetWindowLongW(next, GWL_STYLE) & WS_VISIBLE) != 0;
            return std::string();
        };
    };
    {
        ui::Script user;
        user.expect_caption(u"More Settings").run(next_button(&next_shown)).cancel();
        press(4003);
        user.expect_caption(u"More Settings").run(next_button(&wizard_next_shown)).cancel();
        press(4009);
        // No title string and no title setting: no sheet at all.
        press(4008);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_FALSE(next_shown) << "a plain nested sheet";
    EXPECT_TRUE(wizard_next_shown) << "pages 56 and 57 make a wizard";
    auto context = page_context(page, kTab);
    // Called directly to see the answer that the button press hides: a missing caption is a
    // failure, whereas a missing record counts as nothing to do and gives 0.
    EXPECT_EQ(OpenSubDialog(context.get(), BUTTON_SUB_SHEET, &kUntitledSpec), ACTION_FAILED);
    EXPECT_EQ(OpenSubDialog(context.get(), BUTTON_SUB_SHEET, nullptr), 0);
}

// ---- The tab's defaults --------------------------------------------------------------------------

TEST_F(ButtonActions, DefaultsWithoutConflictsAreSetAtOnce)
{
    // The default is 1, so the tab now has exactly one setting to put back.
    set_current(FUNC_DM_COLLATE, 0);
    auto context = page_context(page, kTab);
    {
        // An empty script turns any question into a fault.
        ui::Script user;
        RestoreTabDefaults(context.get());
        EXPECT_THAT(user.faults(), IsEmpty()) << "nothing to ask";
    }
    EXPECT_EQ(MsgCtxGetActionResult(context.get()), ACTION_DONE);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
    EXPECT_EQ(MsgCtxGetRefresh(context.get()), 1);
    // Without a list the next line would read through a null pointer, hence the ASSERT.
    ASSERT_NE(MsgCtxGetChanged(context.get()), nullptr);
    EXPECT_EQ(MsgCtxGetChanged(context.get())[0], FUNC_DM_COLLATE);
}

TEST_F(ButtonActions, DefaultsThatConflictWithOtherTabsListThemAndADeclineKeepsEverything)
{
    // Orientation is this tab's; collate (another tab's) no longer agrees with its default.
    rule_RegisterEngine();
    // The model's engine must be fetched before the test's own is installed. Fetched afterwards,
    // it would be kPortraitCollates itself, and portrait_collates would call itself without end.
    g_model_rules = dm_GetRuleEngine();
    dm_SetRuleEngine(&kPortraitCollates);
    // A destructor takes the engine out again, so that the later tests are not run under this rule
    // even when an ASSERT leaves the test early.
    struct Unregister {
        ~Unregister() { dm_SetRuleEngine(nullptr); }
    } unregister;
    // From here on the open page's tab owns orientation only, which makes collate another tab's
    // setting.
    use_pages({&kOrientationPage, &kCopiesInfo, &kNestedInfo});
    set_current(FUNC_DM_ORIENTATION, 2);
    set_current(FUNC_DM_COLLATE, 0);
    // The raw bytes are kept so that the declined round can be checked for leftovers in fields the
    // test does not read by name.
    const std::vector<BYTE> before(static_cast<BYTE*>(record->current.devmode),
                                   static_cast<BYTE*>(record->current.devmode) + kSheetDevmodeBytes);
    // Declining comes first because it must leave orientation 2 and collate 0 in place, and these
    // are the starting values the accepted round needs.
    for (const bool accept : {false, true}) {
        // A fresh context for each round, so the declined round's result and changed list can't
        // show up in the accepted one.
        auto context = page_context(page, kTab);
        std::u16string listed;
        {
            ui::Script user;
            // Held by reference, so the answer chosen below is added to the script's own
            // expectation and not to a copy.
            auto& box = user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &listed);
            if (accept)
                box.ok();
            else
                box.cancel();
            RestoreTabDefaults(context.get());
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        // Restoring portrait turns collate from 0 to 1 through portrait_collates, and the question
        // has to name that new value.
        EXPECT_NE(listed.find(u"Collate: On"), std::u16string::npos) << win32::wide_to_utf8(listed) << ": the other tab's setting is listed";
        if (!accept) {
            EXPECT_EQ(MsgCtxGetActionResult(context.get()), ACTION_DECLINED);
            EXPECT_EQ(current(FUNC_DM_ORIENTATION), 2);
            EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<BYTE*>(record->current.devmode)))
                << "every setting as it was";
            // Declining leaves no list of changed settings, so the page has nothing to update.
            EXPECT_EQ(MsgCtxGetChanged(context.get()), nullptr);
        } else {
            EXPECT_EQ(MsgCtxGetActionResult(context.get()), ACTION_DONE);
            EXPECT_EQ(current(FUNC_DM_ORIENTATION), 1);
            EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
            const WORD* changed = MsgCtxGetChanged(context.get());
            ASSERT_NE(changed, nullptr);
            EXPECT_EQ(changed[0], FUNC_DM_ORIENTATION) << "the tab's settings first";
        }
    }
}

TEST_F(ButtonActions, DropChangedEqualKeepsOtherTabsSettingsAndThoseThatChangedAgain)
{
    SettingsCopy copy{};
    ASSERT_TRUE(CopySettings(&copy, &record->current));
    // Collate now differs from the copy (0 against 1), while orientation is still equal to it.
    set_current(FUNC_DM_COLLATE, 0);  // on this page, changed since the copy
    WORD list[] = {FUNC_JOB_TYPE, FUNC_DM_ORIENTATION, FUNC_DM_COLLATE};
    const WORD page_ids[] = {FUNC_DM_ORIENTATION, FUNC_DM_COLLATE, 0};
    int count = 3;
    // An entry goes only when it is both on the page and equal to the copy. Here that is
    // orientation alone: count falls from 3 to 2 and collate moves up from index 2 to index 1.
    ASSERT_TRUE(DropChangedEqual(list, &count, page_ids, record->current.devmode, record->current.settings, &copy));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], FUNC_JOB_TYPE) << "not on the page";
    EXPECT_EQ(list[1], FUNC_DM_COLLATE) << "on the page, but changed";
    WORD unknown[] = {0x8FFF};
    count = 1;
    // The page's list ends with a 0. The id has to be on it, because only settings of the page are
    // compared, and it is the comparison of an unknown setting that fails.
    const WORD unknown_on_page[] = {0x8FFF, 0};
    EXPECT_FALSE(DropChangedEqual(unknown, &count, unknown_on_page, record->current.devmode,
                                  record->current.settings, &copy));
    FreeSettingsCopy(&copy);
}

// ---- File dialogs --------------------------------------------------------------------------------

TEST_F(ButtonActions, PathVariablesExpandToTheSystemFolders)
{
    // The expected folders are built from the running system's own answer, so the cases do not
    // depend on where that folder is.
    const std::u16string system = system_dir();
    struct Case {
        std::u16string text;
        bool done;
        std::u16string expanded;
    };
    // An unknown name, an empty name and a missing closing percent sign each fail the whole
    // expansion. Text without any variable passes through unchanged.
    const Case cases[] = {
        {u"%DRIVER%\\Favorites", true, system + u"\\Spool\\Drivers\\x64\\3\\Favorites"},
        {u"%DRIVER%", true, system + u"\\Spool\\Drivers\\x64\\3"},
        {u"%ICM%", true, system + u"\\Spool\\Drivers\\Color"},
        {u"at %SYSTEM%\\x", true, u"at " + system + u"\\x"},
        {u"c:\\plain\\folder", true, u"c:\\plain\\folder"},
        {u"%TEMP%\\x", false, u""},
        {u"%%\\x", false, u""},
        {u"%DRIVER", false, u""},
    };
    for (const Case& c : cases) {
        WCHAR out[261] = {};
        EXPECT_EQ(ExpandPathVariables(c.text.c_str(), out, 261), c.done ? 1 : 0) << win32::wide_to_utf8(c.text);
        if (c.done) {
            EXPECT_EQ(std::u16string(out), c.expanded);
        }
    }
    // The part after the system folder, "\Spool\Drivers\x64\3", takes 20 characters by itself, so
    // 8 can't be enough.
    WCHAR small[8] = {};
    EXPECT_EQ(ExpandPathVariables(u"%DRIVER%", small, 8), 0) << "a result that does not fit";
}

TEST_F(ButtonActions, ANameTooLongIsExplainedWithThePathAndTheDialogShownAgain)
{
    // The scripted path c:\favs stands for this folder below the test's state directory.
    std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/favs");
    // With ".fav" the name has 134 characters, over the limit of 128 in kImportSpec.
    const std::u16string long_name(130, u'n');
    std::u16string message;
    {
        ui::Script user;
        // Three windows in a row: the dialog with the long name, the message about it, and the
        // dialog again with a name that fits. A step missing or out of turn would show as a fault.
        user.expect_caption(u"Import Favorites").type(kFileNameEditId, u"c:\\favs\\" + long_name + u".fav").ok();
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        user.expect_caption(u"Import Favorites").type(kFileNameEditId, u"c:\\favs\\office.fav").ok();
        press(4005);  // the save dialog: the file need not exist
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"The file cannot be used:\nc:\\favs\\" + long_name +
                           u".fav\nIt may not be a favorites file of this printer, or its name or folder may be too long.");
    const auto calls = ui::file_dialog_calls_take();
    ASSERT_EQ(calls.size(), 2u) << "shown again after the rejection";
    EXPECT_TRUE(calls[0].save);
    EXPECT_EQ(calls[0].owner, page);
    EXPECT_EQ(calls[0].title, u"Import Favorites");
    EXPECT_EQ(calls[0].flags, kDefaultFileDialogFlags);
    EXPECT_EQ(calls[0].default_ext, u"fav");
    EXPECT_EQ(calls[0].filter_index, 1u);
    // Room for MAX_PATH characters and the terminator.
    EXPECT_EQ(calls[0].capacity, 261u);
    ASSERT_EQ(calls[0].filter.size(), 1u);
    EXPECT_EQ(calls[0].filter[0].first, u"Favorites (*.fav)");
    EXPECT_EQ(calls[0].filter[0].second, u"*.fav");
    EXPECT_EQ(calls[0].initial_dir, system_dir() + u"\\Spool\\Drivers\\x64\\3\\Favorites");
    // The settings hold the name from the second round, so nothing of the rejected path remains.
    EXPECT_EQ(text_setting(kNameSetting), u"office.fav");
    EXPECT_EQ(text_setting(kPathSetting), u"c:\\favs\\office.fav");
    EXPECT_EQ(text_setting(kFullPathSetting), u"c:\\favs\\office.fav");
}

TEST_F(ButtonActions, ChosenFilesAreCheckedCutAndStored)
{
    auto context = page_context(page, kTab);
    FileDialogSpec spec = kImportSpec;
    spec.check_flags |= FILE_CUT_EXTENSION;
    spec.rejected_message_id = 0;  // rejected without a message
    struct Case {
        const char16_t* path;
        int name;
        int extension;
        int answer;
        const char16_t* name_stored;
    };
    // Offsets count from the start of the path, as the file dialogs report them. "c:\favs\" has 8
    // characters, so the name is at 8; "office" puts the dot at 14 and the extension at 15. An
    // extension offset of 0 means there is none, and then nothing is cut off.
    const Case cases[] = {
        {u"c:\\favs\\office.fav", 8, 15, 0, u"office"},  // the extension cut off
        {u"c:\\favs\\noext", 8, 0, 0, u"noext"},
        {u"c:\\favs\\xfile.fav", 8, 14, 1, nullptr},  // the check refuses, silently
    };
    for (const Case& c : cases) {
        // The copy below leaves out the terminator, which the zeroed buffer supplies.
        WCHAR path[261] = {};
        std::char_traits<WCHAR>::copy(path, c.path, std::char_traits<WCHAR>::length(c.path));
        {
            ui::Script user;
            EXPECT_EQ(CheckChosenFile(context.get(), &spec, path, c.name, c.extension), c.answer)
                << win32::wide_to_utf8(c.path);
            EXPECT_THAT(user.faults(), IsEmpty());
        }
        if (c.name_stored != nullptr) {
            EXPECT_EQ(text_setting(kNameSetting), std::u16string(c.name_stored));
        }
    }
    // A folder over its limit, and one that cannot be mapped to ANSI at all.
    spec.dir_limit = 4;
    // No script is running at this point, so the refusals for length are made silent.
    spec.length_message_id = kNoControl;
    WCHAR deep[] = u"c:\\favs\\a.fav";
    EXPECT_EQ(CheckChosenFile(context.get(), &spec, deep, 8, 10), 1);
    // Back to 128, so that the next refusal can't come from the length of the folder.
    spec.dir_limit = 128;
    WCHAR wide[] = u"c:\\\u4E00\u4E01\\a.fav";
    EXPECT_EQ(CheckChosenFile(context.get(), &spec, wide, 6, 8), 1) << "no exact ANSI form";
    // A message the check's rejection shows.
    spec.rejected_message_id = 9858;
    std::u16string message;
    WCHAR refused[] = u"c:\\favs\\xfile.fav";
    {
        ui::Script user;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        EXPECT_EQ(CheckChosenFile(context.get(), &spec, refused, 8, 14), 1);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(message, u"The file cannot be used.");
    // An offset of 40 in a path of 4 characters is a broken call and not a bad choice by the user,
    // so it answers -1 where a refusal answers 1.
    WCHAR bad[] = u"c:\\a";
    EXPECT_EQ(CheckChosenFile(context.get(), &spec, bad, 40, 0), -1) << "an offset outside the path";
}

// The name and the folder pass their character rules as the pages' edits do.
TEST_F(ButtonActions, ChosenFilesPassTheCharacterRulesOfTheirNameAndFolder)
{
    // Each list holds string ids and ends with a 0. The last member of a rule set is the message
    // shown when the name or folder breaks its rules.
    static const UINT kPrintable[] = {9235, 0};
    static const UINT kWildcards[] = {9390, 0};
    static const CharRuleSet kNameRules = {nullptr, nullptr, kWildcards, nullptr, 9391};
    static const CharRuleSet kDirRules = {kPrintable, nullptr, nullptr, nullptr, 9392};
    auto context = page_context(page, kTab);
    FileDialogSpec spec = kImportSpec;
    // Without no_x_files, a refusal in the cases below can only come from the character rules.
    spec.check = nullptr;
    spec.check_flags |= FILE_CHECK_NAME_CHARS | FILE_CHECK_DIR_CHARS;
    spec.name_rules = &kNameRules;
    spec.dir_rules = &kDirRules;
    struct Case {
        const char16_t* path;
        int name;
        int answer;
        const char16_t* message;
    };
    // "c:\favs\*.fav" is there twice: refused under kNameRules, and accepted once no rule set for
    // names is given.
    const Case cases[] = {
        {u"c:\\favs\\office.fav", 8, 0, nullptr},
        {u"c:\\favs\\off?ce.fav", 8, 1, u"A file name may not hold * or ?."},
        {u"c:\\favs\\*.fav", 8, 1, u"A file name may not hold * or ?."},
        {u"c:\\favs\\   ", 8, 1, u"A file name may not hold * or ?."},  // spaces only
        {u"c:\\f\u00E9s\\a.fav", 7, 1, u"The folder may hold printable single-byte characters only."},
        {u"c:\\favs\\*.fav", 8, 0, nullptr},  // without a name rule set
    };
    for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const Case& c = cases[k];
        // The rule set is dropped for the last case and not put back, so new cases belong before
        // it.
        if (k + 1 == sizeof cases / sizeof cases[0])
            spec.name_rules = nullptr;
        WCHAR path[261] = {};
        std::char_traits<WCHAR>::copy(path, c.path, std::char_traits<WCHAR>::length(c.path));
        std::u16string message;
        ui::Script user;
        // Where no message is expected the script stays empty, and a box would then count as a
        // fault.
        if (c.message != nullptr)
            user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        EXPECT_EQ(CheckChosenFile(context.get(), &spec, path, c.name, 0), c.answer) << win32::wide_to_utf8(c.path);
        EXPECT_THAT(user.faults(), IsEmpty()) << win32::wide_to_utf8(c.path);
        if (c.message != nullptr) {
            EXPECT_EQ(message, std::u16string(c.message)) << win32::wide_to_utf8(c.path);
        }
    }
}

TEST_F(ButtonActions, ACancelledOrFailedFileDialogChangesNothing)
{
    const std::u16string name = text_setting(kNameSetting);
    auto context = page_context(page, kTab);
    {
        ui::Script user;
        user.expect_caption(u"Import Favorites").cancel();
        EXPECT_EQ(RunFileDialog(context.get(), BUTTON_OPEN_FILE, &kImportSpec), ACTION_DECLINED);
        // The common dialog reports failure for a cancel and for an error alike. What tells them
        // apart is the extended error code, hence ACTION_DECLINED above and ACTION_FAILED here.
        user.expect_caption(u"Import Favorites").end_with_error(CDERR_DIALOGFAILURE);
        EXPECT_EQ(RunFileDialog(context.get(), BUTTON_OPEN_FILE, &kImportSpec), ACTION_FAILED);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    EXPECT_EQ(text_setting(kNameSetting), name);
}

TEST_F(ButtonActions, AChosenFileThatCannotBeStoredEndsTheDialogWithAFailure)
{
    FileDialogSpec spec = kImportSpec;
    // The file passes its checks, but storing its name cannot succeed. Asking the user for another
    // file would not help, so the loop must end instead of showing the dialog again.
    spec.name_func_id = 0x8FFF;  // no such setting
    std::filesystem::create_directories(std::filesystem::path(state_) / "drives/c/favs");
    auto context = page_context(page, kTab);
    {
        ui::Script user;
        user.expect_caption(u"Import Favorites").type(kFileNameEditId, u"c:\\favs\\office.fav").ok();
        EXPECT_EQ(RunFileDialog(context.get(), BUTTON_SAVE_FILE, &spec), ACTION_FAILED);
        EXPECT_THAT(user.faults(), IsEmpty()) << "not shown again";
    }
    EXPECT_EQ(ui::file_dialog_calls_take().size(), 1u);
}

TEST_F(ButtonActions, TheLimitsMessageNamesTheLimitsInItsDialogsOrder)
{
    FileDialogSpec spec = kImportSpec;
    // Two different limits make it visible in the text which number landed in which place.
    spec.dir_limit = 128;
    spec.name_limit = 100;
    struct Case {
        int tab;
        const char16_t* text;
    };
    // Both tabs fill the same sentence, and only the order of the numbers differs. kTab passes
    // 128, 128, 64 (half the folder's limit, for double-byte characters) and 100; tab 17 passes
    // 128, 100, 128 and 64. The second text therefore reads oddly, but it is the expected one.
    const Case cases[] = {
        {kTab, u"The folder and file name are too long (1). A folder may have at most 128 bytes, that is 128 "
               u"single-byte or 64 double-byte characters, and a file name at most 100 characters."},
        // The dialog of tab 17 passes the name's limit before the folder's.
        {17, u"The folder and file name are too long (1). A folder may have at most 128 bytes, that is 100 "
             u"single-byte or 128 double-byte characters, and a file name at most 64 characters."},
    };
    for (const Case& c : cases) {
        auto context = page_context(page, c.tab);
        std::u16string text;
        ui::Script user;
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &text).ok();
        ShowFileNameMessage(context.get(), &spec, 448, u"c:\\x");
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(text, std::u16string(c.text)) << c.tab;
    }
    // -3 shows nothing.
    auto context = page_context(page, kTab);
    // The script expects nothing, so any message box would be a fault.
    ui::Script user;
    ShowFileNameMessage(context.get(), &spec, kNoControl, u"c:\\x");
    EXPECT_THAT(user.faults(), IsEmpty());
}

// ---- The shell -----------------------------------------------------------------------------------

TEST_F(ButtonActions, TheShellOpensTheNamedFileAndNothingWithoutOne)
{
    press(4006);
    auto calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, nullptr);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"c:\\driver\\guide.pdf");
    EXPECT_EQ(calls[0].parameters, u"");
    EXPECT_EQ(calls[0].show, SW_SHOW);
    // -3: the model data's information string 29.
    press(4007);
    calls = ui::shell_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    // The name comes from the model data and not from the tests' strings, so the test only asks
    // that there is one.
    EXPECT_FALSE(calls[0].file.empty());
    // Without model data (so without information string 29) nothing is opened.
    auto context = page_context(page, kTab);
    // Only this context loses its model. The action is run directly on it, because a button press
    // would not use this context.
    context->model = nullptr;
    EXPECT_EQ(RunButtonAction(context.get(), WM_COMMAND, 0, 0, &kCtrls[6], &kModelGuide), 0);
    EXPECT_THAT(ui::shell_calls_take(), IsEmpty());
}

TEST_F(ButtonActions, AnActionWithoutItsRecordsDoesNothing)
{
    auto context = page_context(page, kTab);
    // A known kind of action with no record behind it. Together with the null arguments below,
    // this covers each pointer that RunButtonAction is handed.
    const ButtonAction none = {BUTTON_SUB_DIALOG, nullptr};
    EXPECT_EQ(RunButtonAction(context.get(), WM_COMMAND, 0, 0, nullptr, &none), 1) << "no CtrlInfo";
    EXPECT_EQ(RunButtonAction(context.get(), WM_COMMAND, 0, 0, &kCtrls[1], nullptr), 0) << "no descriptor";
    EXPECT_EQ(RunButtonAction(context.get(), WM_COMMAND, 0, 0, &kCtrls[1], &none), 0);
    // The action must not stay set after an early return, since controls such as copies_field
    // decide by it whether a cancel is under way.
    EXPECT_EQ(MsgCtxGetAction(context.get()), 0) << "the running action is cleared";
}

}  // namespace
