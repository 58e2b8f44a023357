// The print-time entry dialog as the scripted user fills it: the entries reset or kept at open,
// the secrets masked and decoded only into their edits, each entry's check and message, OK of
// one mode resetting the other, Cancel's message, and the help the driver's help file offers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/testing/obscured_text.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "driver_ui/pages/entry/entry_dialog.h"
#include "driver_ui/pages/entry/entry_fields.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/ui/help.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/message_box.h"

namespace {

using ::testing::IsEmpty;

// Runs the dialog procedure on template 3550 and compares what it leaves behind with what is
// expected. SetUp loads a job's devmode and settings; a test then changes single settings with
// put() and put_text(), describes the user's steps in a ui::Script and calls run(). The script and
// the message box answers have to be ready before run(), which returns only when the dialog has
// ended. The dialog edits the fixture's own buffers, so results are read back from them, next to
// the recorded boxes and help calls.
constexpr WORD kFirstItem = 5174, kSecretItem = 5175, kThirdItem = 5176, kGroupItem = 5184, kGroupSecretItem = 5185;
constexpr WORD kModeItem = 5183;

std::u16string resource_text(UINT id)
{
    WCHAR text[512] = {};
    LoadStringW(GetResourceInstance(), id, text, 512);
    return text;
}

using obscured_text::plain_of;
std::u16string obscured(const std::u16string& plain) { return obscured_text::stored_form(plain); }

class EntryDialog : public shell_test::ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the printer and context are used.
        if (HasFatalFailure())
            return;
        load_settings(printer, context, devmode, settings);
        // Taking the records empties them, so that calls and boxes from an earlier test are not
        // counted in this one.
        ui::help_calls_take();
        win32::message_box_take();
    }
    // A failed write marks the test as failed but leaves only this helper; the test's next lines
    // still run.
    void put(WORD item, LONG value) { ASSERT_TRUE(dm_WriteNumber(item, devmode.data(), settings.data(), value)); }
    void put_text(WORD item, const std::u16string& text)
    {
        ASSERT_TRUE(dm_WriteText(item, devmode.data(), settings.data(), text.c_str()));
    }
    std::u16string text(WORD item) { return dm_TextOf(item, devmode.data(), settings.data()); }
    // The dialog run as the print road opens it, with the entries kept unless asked otherwise.
    INT_PTR run(LONG force = 0, LONG item_set = 1)
    {
        // The record holds pointers into the fixture's vectors, so a test must not resize them
        // while the dialog is open. The last 0 is the reserved field.
        record = {printer, devmode.data(), settings.data(), context, force, item_set, 0};
        return DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(kEntryDialogTemplate), nullptr,
                               EntryDialogProc, reinterpret_cast<LPARAM>(&record));
    }
    // The item set is the index into the pair: keep(true) writes 1 to 5168, keep(false, 0) writes
    // 0 to 5169.
    void keep(bool on, LONG item_set = 1) { put(FUNC_ENTRY_KEEP[item_set], on ? 1 : 0); }
    // Five different texts, so that an entry shown in the wrong edit is noticed; the two secrets
    // go in already obscured, as the dialog expects to find them.
    void store_all()
    {
        put_text(kFirstItem, u"alice");
        put_text(kSecretItem, obscured(u"4711"));
        put_text(kThirdItem, u"monthly");
        put_text(kGroupItem, u"team");
        put_text(kGroupSecretItem, obscured(u"99"));
    }
    void use_help_file(const std::u16string& file)
    {
        std::optional<spooler::DriverRecord> driver = spooler::store_find_driver(shell_test::kDriver);
        ASSERT_TRUE(driver.has_value());
        driver->help_file = file;
        spooler::store_put_driver(*driver);
    }
    static std::string picture(const char* name)
    {
        std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
        return std::string(SHEET_TEST_PICTURES_DIR) + "/" + name;
    }
    // The texts come in the table's order, 1343, 1347, 3523, 3531, 3532, which the expected lists
    // follow. 64 units hold the longest entry, 32 characters and the end.
    static std::string read_edits(HWND dialog, std::vector<std::u16string>* texts)
    {
        for (const EntryField& field : kEntryFields) {
            WCHAR t[64] = {};
            GetDlgItemTextW(dialog, field.edit, t, 64);
            texts->push_back(t);
        }
        return {};
    }

    std::vector<BYTE> devmode, settings;
    EntryDialogRecord record{};
};

// For item set 1, switch 5169 is on and 5168 off, for set 0 the other way round, so reading the
// wrong switch would keep the entries. The settings must be empty as well as the edits although
// the dialog is cancelled: the reset belongs to the opening, not to OK.
TEST_F(EntryDialog, WithoutKeepEveryEntryIsResetAtOpenForEitherItemSet)
{
    for (LONG item_set : {1, 0}) {
        SCOPED_TRACE(item_set);
        store_all();
        keep(true, 1 - item_set);  // the other set's switch says nothing here
        keep(false, item_set);
        std::vector<std::u16string> shown;
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate)
            .run([&shown](HWND dialog) { return read_edits(dialog, &shown); })
            .click(kEntryCancel);
        EXPECT_EQ(run(0, item_set), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(shown, std::vector<std::u16string>(5, u""));
        for (WORD item : {kFirstItem, kSecretItem, kThirdItem, kGroupItem, kGroupSecretItem})
            EXPECT_EQ(text(item), u"") << item;
    }
}

TEST_F(EntryDialog, KeptEntriesComeBackWithTheSecretsDecodedOnlyIntoTheirMaskedEdits)
{
    store_all();
    keep(true);
    // Index 1 is the item set run() uses by default. 5170 off leaves 1343 and 3531 readable and
    // 5172 on masks 3523; the opposite values reveal a switch that reaches the wrong edit.
    put(FUNC_ENTRY_MASK_FIRST[1], 0);
    put(FUNC_ENTRY_MASK_THIRD[1], 1);
    std::vector<std::u16string> shown;
    std::vector<LRESULT> masks;
    win32::message_box_script({IDOK});
    ui::Script user;
    user.expect_dialog(kEntryDialogTemplate)
        .run([&](HWND dialog) {
            // EM_GETPASSWORDCHAR gives the mask character, or 0 for an edit that shows its text.
            for (const EntryField& field : kEntryFields)
                masks.push_back(SendDlgItemMessageW(dialog, field.edit, EM_GETPASSWORDCHAR, 0, 0));
            return read_edits(dialog, &shown);
        })
        .png(picture("entry_dialog.png"))
        .click(kEntryCancel);
    EXPECT_EQ(run(), 0);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"alice", u"4711", u"monthly", u"team", u"99"}));
    // 1343, 1347, 3523, 3531, 3532: the secrets always masked, the others by their switches.
    EXPECT_EQ(masks, (std::vector<LRESULT>{0, u'*', u'*', 0, u'*'}));
    EXPECT_EQ(text(kSecretItem), obscured(u"4711")) << "the stored secret stays obscured";
}

TEST_F(EntryDialog, EachEntryIsCheckedAsItIsLeftAndARefusedOneIsNotStored)
{
    keep(true);
    put(kModeItem, 0);
    put_text(kFirstItem, u"alice");
    struct Case {
        const char* what;
        int edit;
        std::u16string typed;
        WORD item;
        std::u16string message;  // empty: accepted
    };
    // The rule of 1343, 0x302, has the bit 0x100 against blanks alone; the rule of 3523, 0x202,
    // has not. That is why blanks are refused in the first entry and accepted in the third.
    const Case cases[] = {
        {"blanks only in the first entry", kEntryFirst, u"   ", kFirstItem,
         u"Account Name must be 0 to 32 characters long, of the allowed characters (at most 32 single-byte or 16 "
         u"double-byte characters)."},
        {"an empty first entry", kEntryFirst, u"", kFirstItem, u""},
        {"a name of letters", kEntryFirst, u"bob", kFirstItem, u""},
        {"a letter outside the third entry's classes", kEntryThird, u"caf\u00e9", kThirdItem,
         u"Department must be 0 to 32 characters long."},
        {"blanks in the third entry", kEntryThird, u"  ", kThirdItem, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the buffers, so the text to compare with is read for each: it is alice
        // before the first case and empty before the third.
        const std::u16string before = text(c.item);
        // A refused case uses both answers, for its own message and then Cancel's; an accepted one
        // needs only one.
        win32::message_box_script({IDOK, IDOK});
        ui::Script user;
        ui::ScriptWindow& dialog = user.expect_dialog(kEntryDialogTemplate);
        if (c.typed.empty())
            dialog.run([&c](HWND d) {
                // Focus goes in before the text is cleared, so that the click on 1347 below makes
                // the edit lose it and be checked.
                SetFocus(GetDlgItem(d, c.edit));
                SetDlgItemTextW(d, c.edit, u"");
                return std::string();
            });
        else
            dialog.type(c.edit, c.typed);
        // Moving to 1347 is what sets off the check; Cancel comes afterwards and so has its box
        // last.
        dialog.click(kEntrySecret).click(kEntryCancel);
        EXPECT_EQ(run(), 0);
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<win32::MessageBoxRecord> boxes = win32::message_box_take();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, resource_text(kEntryCancelMessage)) << "Cancel tells first";
        if (c.message.empty()) {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(text(c.item), c.typed);
        } else {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].caption, resource_text(265));
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(text(c.item), before) << "a refused entry is not stored";
        }
    }
}

TEST_F(EntryDialog, TheSecretTakesTwelveCharactersAndIsStoredObscured)
{
    keep(true);
    // OK needs the mode's first entry, so it is filled beforehand.
    put_text(kFirstItem, u"alice");
    ui::Script user;
    // Thirteen characters are typed against a max_chars of 12, so the final 3 must be dropped.
    user.expect_dialog(kEntryDialogTemplate).type(kEntrySecret, u"1234567890123").click(kEntryOk);
    EXPECT_EQ(run(), IDOK);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_NE(text(kSecretItem), u"123456789012");
    EXPECT_EQ(plain_of(text(kSecretItem)), u"123456789012");
}

TEST_F(EntryDialog, OkInModeOneStoresItsEntriesAndResetsTheFirstMode)
{
    store_all();
    keep(true);
    put(kModeItem, 0);
    // The checks below expect 0, so starting from 2 makes them fail if the step that reads the
    // windows never ran.
    UINT ok_enabled_empty = 2, second_enabled_empty = 2;
    ui::Script user;
    user.expect_dialog(kEntryDialogTemplate)
        .click(kEntryModeGroup)
        .run([&](HWND dialog) {
            // With 3531 empty both OK and 3532 must be disabled; the script therefore types the
            // group before its secret, which needs an enabled edit.
            SetDlgItemTextW(dialog, kEntryGroup, u"");
            ok_enabled_empty = IsWindowEnabled(GetDlgItem(dialog, kEntryOk));
            second_enabled_empty = IsWindowEnabled(GetDlgItem(dialog, kEntryGroupSecret));
            return std::string();
        })
        .type(kEntryGroup, u"crew")
        .type(kEntryGroupSecret, u"321")
        .click(kEntryOk);
    EXPECT_EQ(run(), IDOK);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(ok_enabled_empty, 0u) << "OK needs the mode's first entry";
    EXPECT_EQ(second_enabled_empty, 0u);
    EXPECT_EQ(dm_NumberOf(kModeItem, devmode.data(), settings.data()), 1);
    EXPECT_EQ(text(kGroupItem), u"crew");
    EXPECT_EQ(plain_of(text(kGroupSecretItem)), u"321");
    for (WORD item : {kFirstItem, kSecretItem, kThirdItem})
        EXPECT_EQ(text(item), u"") << item;
}

TEST_F(EntryDialog, OkChecksOnlyTheShownModeSoABadHiddenEntryCannotBlockIt)
{
    keep(true);
    put(kModeItem, 0);
    put_text(kGroupItem, u"   ");  // refused by its rule, but not shown in mode 0
    put_text(kFirstItem, u"alice");
    // An answer is queued though no box should ask for it; the empty record below shows that none
    // did.
    win32::message_box_script({IDOK});
    ui::Script user;
    user.expect_dialog(kEntryDialogTemplate).click(kEntryOk);
    EXPECT_EQ(run(), IDOK);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_THAT(win32::message_box_take(), IsEmpty());
    EXPECT_EQ(text(kFirstItem), u"alice");
    EXPECT_EQ(text(kGroupItem), u"") << "the other mode is reset";
}

TEST_F(EntryDialog, TheForceFlagUsesTheFirstModeWithTheRadiosDisabled)
{
    keep(true);
    // The stored mode is 1, so only the force flag can bring up mode 0.
    put(kModeItem, 1);
    put_text(kFirstItem, u"alice");
    UINT first_checked = 0, radios_enabled = 2, group_visible = 2;
    ui::Script user;
    user.expect_dialog(kEntryDialogTemplate)
        .read_check(kEntryModeFirst, &first_checked)
        .run([&](HWND dialog) {
            // Joined with |, the value is 0 only when both radios are disabled.
            radios_enabled = IsWindowEnabled(GetDlgItem(dialog, kEntryModeFirst)) |
                             IsWindowEnabled(GetDlgItem(dialog, kEntryModeGroup));
            group_visible = IsWindowVisible(GetDlgItem(dialog, kEntryGroup));
            return std::string();
        })
        .click(kEntryOk);
    EXPECT_EQ(run(1), IDOK);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(first_checked, BST_CHECKED);
    EXPECT_EQ(radios_enabled, 0u);
    EXPECT_EQ(group_visible, 0u);
    EXPECT_EQ(dm_NumberOf(kModeItem, devmode.data(), settings.data()), 0);
}

TEST_F(EntryDialog, TheHelpButtonOpensTheDriversHelpFileOnlyByItsExactExtension)
{
    struct Case {
        std::u16string file;
        const char* function;  // nullptr: no help
        UINT command;
    };
    // The same two extensions in capitals must give no call, so the comparison has to mind case.
    const Case cases[] = {
        {u"c:\\driver\\printer.chm", "HtmlHelpW", HH_HELP_CONTEXT},
        {u"c:\\driver\\printer.hlp", "WinHelpW", HELP_CONTEXT},
        {u"c:\\driver\\help.CHM", nullptr, 0},
        {u"c:\\driver\\printer.HLP", nullptr, 0},
        {u"c:\\driver\\printer.txt", nullptr, 0},
    };
    keep(true);
    put_text(kFirstItem, u"alice");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
        use_help_file(c.file);
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate).click(kEntryHelpButton).click(kEntryCancel);
        run();
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<ui::HelpCall> calls = ui::help_calls_take();
        if (c.function == nullptr) {
            EXPECT_THAT(calls, IsEmpty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].function, c.function);
        EXPECT_EQ(calls[0].file, c.file);
        EXPECT_EQ(calls[0].command, c.command);
        // The button opens the dialog's own topic 42730, not the context 7777 paired with its id
        // 1341.
        EXPECT_EQ(calls[0].data, static_cast<ULONG_PTR>(kEntryHelpContext));
    }
}

// The two help systems are served differently: for a .hlp file the whole pair table is handed
// over, for a .chm file a single context already looked up, here 42720 for radio 3553.
TEST_F(EntryDialog, F1AndARightClickGiveTheControlsHelp)
{
    keep(true);
    put_text(kFirstItem, u"alice");
    use_help_file(u"c:\\driver\\printer.hlp");
    {
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate).press_f1(kEntryFirst).click(kEntryCancel);
        run();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    std::vector<ui::HelpCall> calls = ui::help_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HELP_WM_HELP);
    EXPECT_THAT(calls[0].pairs, ::testing::Contains(std::pair<DWORD, DWORD>(1343, 40080)));
    use_help_file(u"c:\\driver\\printer.chm");
    {
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kEntryDialogTemplate).right_click(kEntryModeGroup).click(kEntryCancel);
        run();
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    calls = ui::help_calls_take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "HtmlHelpW");
    EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, 42720u);
}

}  // namespace
