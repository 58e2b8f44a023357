// The device tab of our printer's printer-properties sheet and its variant with the job-owner
// dialog: which owner text and passcode the owner set and kind bind, the logged-on user, the
// variant's button, the read-only restore and the account password that follows the account.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_ui/pages/device/tests/device_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

using ::testing::IsEmpty;
using device_test::DeviceFixture;
using json = ddd_writer::json;

// Checks the owner settings first as a plain table lookup and then through an opened page. The
// page tests share one pattern: model masks and stored values go in first, open_device_tab builds
// the page from them, change_number or press plays the user, and the checks compare controls,
// bindings and stored settings. Message boxes and dialogs are queued in a ui::Script before the
// action that raises them, because they are answered while that action is still running. Where a
// loop opens the page for each case, it destroys the page at the end of the pass, so the next one
// is built from newly seeded values.
constexpr int kOwnerDialogTemplate = 3520;

// Calls OwnerTableFuncId without a page, so a row is the complete input. For example,
// OWNER_TEXT_TABLE with v 7 and m 1 gives FUNC_OWNER_NAME_1, while v 3 or m 2 has no entry and
// gives FUNC_NO_SETTING.
TEST(OwnerTables, TheOwnerSetAndKindPickTheBoundSetting)
{
    const struct {
        int table;
        LONG v, m;
        // In these rows user_shown decides the result for v 0: SECOND_TEXT_TABLE with m 1 gives
        // FUNC_PASSCODE_1 when it is true and FUNC_NO_SETTING when it is false. The v 7 rows that
        // find a setting pass false, so they do not depend on it.
        bool user_shown, long_form;
        WORD expected;
    } cases[] = {
        {OWNER_TEXT_TABLE, 0, 0, true, false, FUNC_LOGGED_ON_USER},
        {OWNER_TEXT_TABLE, 0, 1, true, false, FUNC_LOGGED_ON_USER},
        {OWNER_TEXT_TABLE, 7, 0, false, false, FUNC_OWNER_NAME_0},
        {OWNER_TEXT_TABLE, 7, 1, false, false, FUNC_OWNER_NAME_1},
        {OWNER_TEXT_TABLE, 3, 0, true, false, FUNC_NO_SETTING},
        {OWNER_TEXT_TABLE, 7, 2, true, false, FUNC_NO_SETTING},
        // Kind 0 shows nothing unless the model shows the logged-on user.
        {OWNER_TEXT_TABLE, 0, 0, false, false, FUNC_NO_SETTING},
        {SECOND_TEXT_TABLE, 0, 0, true, false, FUNC_PASSCODE_0},
        {SECOND_TEXT_TABLE, 0, 1, true, false, FUNC_PASSCODE_1},
        {SECOND_TEXT_TABLE, 7, 0, false, false, FUNC_PASSCODE_0},
        {SECOND_TEXT_TABLE, 7, 1, false, false, FUNC_PASSCODE_1},
        {SECOND_TEXT_TABLE, 0, 1, false, false, FUNC_NO_SETTING},
        {SECOND_TEXT_TABLE, 5, 1, true, false, FUNC_NO_SETTING},
        // The long form: 5152 becomes 5160 and 5148 becomes 5161.
        {SECOND_TEXT_TABLE, 7, 0, false, true, FUNC_LONG_PASSCODE_0},
        {SECOND_TEXT_TABLE, 7, 1, false, true, FUNC_LONG_PASSCODE_1},
    };
    // The failure text repeats the inputs because the rows have no names; without it a mismatch
    // could not be traced to its row.
    for (const auto& c : cases)
        EXPECT_EQ(OwnerTableFuncId(c.table, c.v, c.m, c.user_shown, c.long_form), c.expected)
            << "table " << c.table << " v " << c.v << " m " << c.m << " shown " << c.user_shown << " long "
            << c.long_form;
}

// Adds nothing to the fixture. Its own name keeps these tests on the plain model, apart from
// DeviceVariant, whose SetUp adds a mask.
class DeviceTab : public DeviceFixture {};

TEST_F(DeviceTab, TheOwnerKindBindsTheOwnerTextOfTheChosenSet)
{
    set_current(FUNC_SEND_OWNER, 1);
    set_current(FUNC_OWNER_SET, 0);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
    // Both names are stored before the page opens and they differ, so the text read from the edit
    // shows which set it is bound to.
    set_text(FUNC_OWNER_NAME_0, u"Printer Owner");
    set_text(FUNC_OWNER_NAME_1, u"My Name");
    open_device_tab();
    EXPECT_EQ(bound(kOwnerTextEdit), FUNC_OWNER_NAME_0);
    EXPECT_TRUE(shown(kOwnerTextEdit));
    EXPECT_EQ(text_of(kOwnerTextEdit), u"Printer Owner");
    EXPECT_EQ(bound(kSecondTextEdit), FUNC_PASSCODE_0);

    // Each user's set: its own kind, name and passcode.
    change_number(kOwnerSetList, 1);
    // The kind is chosen after the switch of set because each set stores its own. The same list
    // control that stood for FUNC_OWNER_KIND_0 now writes FUNC_OWNER_KIND_1.
    change_number(kOwnerKindList, kOwnerKindNamed);
    EXPECT_EQ(bound(kOwnerKindList), FUNC_OWNER_KIND_1);
    EXPECT_EQ(bound(kOwnerTextEdit), FUNC_OWNER_NAME_1);
    EXPECT_EQ(text_of(kOwnerTextEdit), u"My Name");
    EXPECT_EQ(bound(kSecondTextEdit), FUNC_PASSCODE_1);

    // Kind 0 without the model's mask: neither text is shown.
    change_number(kOwnerKindList, kOwnerKindUser);
    EXPECT_FALSE(shown(kOwnerTextEdit));
    EXPECT_FALSE(shown(kSecondTextEdit));
}

TEST_F(DeviceTab, TheLoggedOnUserIsShownReadOnlyAndChangingTheKindClearsThePasscode)
{
    // Without this mask the user kind hides both texts, as the end of the test above shows; with
    // it the owner text turns to the logged-on user instead.
    use_model("user_shown", [](json& model) { add_mask(model, kUserOwnerShownMask); });
    set_current(FUNC_SEND_OWNER, 1);
    set_current(FUNC_OWNER_SET, 0);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
    set_text(FUNC_PASSCODE_0, u"1234");
    open_device_tab();
    // Confirms that the passcode reached the edit, so the empty setting found later must come from
    // the change of kind and not from a value that was never there.
    EXPECT_EQ(text_of(kSecondTextEdit), u"1234");
    change_number(kOwnerKindList, kOwnerKindUser);
    EXPECT_EQ(bound(kOwnerTextEdit), FUNC_LOGGED_ON_USER);
    EXPECT_TRUE(shown(kOwnerTextEdit));
    // This test sets no user name of its own, so it checks for some text and not for a particular
    // name.
    EXPECT_FALSE(text_of(kOwnerTextEdit).empty()) << "the job's user name";
    // An edit control keeps ES_READONLY in its window style up to date when EM_SETREADONLY is
    // sent, so the live style tells whether it takes typing.
    EXPECT_NE(GetWindowLongW(GetDlgItem(page, kOwnerTextEdit), GWL_STYLE) & ES_READONLY, 0);
    // Reads the stored setting and not the edit, so a passcode that had merely gone from view
    // would still fail here.
    EXPECT_EQ(current_text(FUNC_PASSCODE_0), u"") << "a new owner kind starts without the old passcode";

    // Back to a named owner: the edit takes typing again.
    change_number(kOwnerKindList, kOwnerKindNamed);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(page, kOwnerTextEdit), GWL_STYLE) & ES_READONLY, 0);
}

// Feeds one user name after another to a page that stays open, and reads what the owner text shows
// for each.
TEST_F(DeviceTab, TheLoggedOnUserShownIsTheJobsUserWithinTheOwnerTextsRules)
{
    struct Case {
        const char16_t* user;
        // Passed on as the second argument of set_user_name. The row that sets it expects the
        // placeholder UnknownUser.
        bool fails;
        const char16_t* shown;
    };
    // One letter takes one byte here, so the 40-character name must come out as these 31. The
    // cases hold plain pointers into both strings, which therefore have to outlive the array.
    const std::u16string thirty_one(31, u'a');
    const std::u16string forty(40, u'a');
    // A name that breaks the rules is replaced whole and not repaired: the tab character turns
    // "Al\tice" into UnknownUser. A name that is merely too long is cut and kept.
    const Case cases[] = {
        {u"Alice", false, u"Alice"},
        {u"SYSTEM", false, u"UnknownUser"},
        {u"", true, u"UnknownUser"},
        {u"Al\tice", false, u"UnknownUser"},  // a character the owner's name may not hold
        {forty.c_str(), false, thirty_one.c_str()},  // cut to the owner text's 31 bytes
    };
    use_model("user_rules", [](json& model) { add_mask(model, kUserOwnerShownMask); });
    set_current(FUNC_SEND_OWNER, 1);
    set_current(FUNC_OWNER_SET, 0);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindUser);
    open_device_tab();
    for (const Case& c : cases) {
        win32::set_user_name(c.user, c.fails);
        // The list already stands on kOwnerKindUser when a pass begins, so going to the named kind
        // and back makes a real change, after which the new user name has to appear.
        change_number(kOwnerKindList, kOwnerKindNamed);
        change_number(kOwnerKindList, kOwnerKindUser);
        EXPECT_EQ(text_of(kOwnerTextEdit), std::u16string(c.shown)) << "user " << win32::wide_to_utf8(c.user);
    }
    // set_user_name is a free function and its effect is not tied to the fixture object, so the
    // last case's long name is replaced before other tests run.
    win32::set_user_name(u"");
}

// Visits both sets under one model mask, since the long form must survive a switch of set. These
// are the table rows with long_form true, reached through the page.
TEST_F(DeviceTab, TheLongPasscodeFormBindsItsOwnSettings)
{
    use_model("long_passcode", [](json& model) { add_mask(model, kLongPasscodeMask); });
    set_current(FUNC_OWNER_SET, 0);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
    open_device_tab();
    EXPECT_EQ(bound(kSecondTextEdit), FUNC_LONG_PASSCODE_0);
    change_number(kOwnerSetList, 1);
    change_number(kOwnerKindList, kOwnerKindNamed);
    EXPECT_EQ(bound(kSecondTextEdit), FUNC_LONG_PASSCODE_1);
}

// Our model with owner kinds 4 and 6 offered beside the logged-on user and the named owner,
// in the printer's set and in each user's.
void add_short_owner_kinds(json& model)
{
    json& options = model["records"]["14"];
    // Each new option gets the id 5980 plus its kind, so kind 4 becomes 5984 and kind 6 becomes
    // 5986. The loop further down adds the same ids to the settings, so the two sums must stay
    // equal.
    for (LONG kind : kShortOwnerKinds)
        options.push_back({{"id", 5980 + static_cast<int>(kind)}, {"name", "Kind " + std::to_string(kind)},
                           {"target_kind", 0}, {"target", 0}, {"size_range", 0}, {"rules7", json::array()},
                           {"rules8", json::array()}, {"value", {{"type", 3}, {"value", kind}}}, {"icon", 0}});
    // Finds the two kind settings by id across the groups and not by a fixed place. The is_object
    // test comes first so that value() is asked of objects alone, with 0 standing in for a missing
    // id.
    for (json& group : model["records"])
        for (json& setting : group)
            if (setting.is_object() &&
                (setting.value("id", 0) == FUNC_OWNER_KIND_0 || setting.value("id", 0) == FUNC_OWNER_KIND_1))
                for (LONG kind : kShortOwnerKinds)
                    setting["items"].push_back(5980 + static_cast<int>(kind));
}

// Starts each case on the named kind and then changes to a short one, so Cancel has a kind to
// return to. A text that is too long raises a question; one that fits is kept without asking.
TEST_F(DeviceTab, OwnerKindsFourAndSixKeepTheOwnerTextNineCharactersShorter)
{
    const std::u16string stored = u"Accounts Payable Department 3";  // 29 of the 31 characters
    // With the nine characters of the test's name, 31 - 9 leaves 22, so the text is cut to
    // "Accounts Payable Depar".
    const std::u16string cut = stored.substr(0, 31 - kShortOwnerCut);
    struct Case {
        LONG kind;
        const char16_t* text;
        bool answer_ok;  // the answer to the question; no question for a text that fits
        const char16_t* after;
        LONG kind_after;
    };
    const Case cases[] = {
        {6, stored.c_str(), true, cut.c_str(), 6},
        {4, stored.c_str(), true, cut.c_str(), 4},
        {6, stored.c_str(), false, stored.c_str(), kOwnerKindNamed},  // Cancel puts the kind back
        {4, u"Short Name", true, u"Short Name", 4},
    };
    use_model("short_kinds", add_short_owner_kinds);
    set_current(FUNC_SEND_OWNER, 1);
    set_current(FUNC_OWNER_SET, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " text " << win32::wide_to_utf8(c.text));
        set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
        set_text(FUNC_OWNER_NAME_0, c.text);
        open_device_tab();
        ui::Script user;
        // Filled by the script while change_number runs, so it holds the box's text only after
        // that call.
        std::u16string question;
        // "Short Name" has 10 characters and fits into 22, so no box is queued for it; the
        // 29-character text needs one.
        if (std::u16string(c.text).size() > cut.size()) {
            ui::ScriptWindow& box = user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &question);
            c.answer_ok ? box.ok() : box.cancel();
        }
        change_number(kOwnerKindList, c.kind);
        EXPECT_THAT(user.faults(), IsEmpty());
        if (std::u16string(c.text).size() > cut.size()) {
            // The box has to quote the whole stored text, all 29 characters, and not the shortened
            // one.
            EXPECT_NE(question.find(c.text), std::u16string::npos) << win32::wide_to_utf8(question);
        }
        EXPECT_EQ(current_text(FUNC_OWNER_NAME_0), std::u16string(c.after));
        EXPECT_EQ(current(FUNC_OWNER_KIND_0), c.kind_after);
        EXPECT_EQ(bound(kOwnerTextEdit), FUNC_OWNER_NAME_0) << "the set's own owner text";
        // After Cancel the kind is the named one again, so the shorter limit is not expected and
        // is left unchecked.
        if (c.kind_after == c.kind) {
            EXPECT_EQ(SendDlgItemMessageW(page, kOwnerTextEdit, EM_GETLIMITTEXT, 0, 0),
                      static_cast<LRESULT>(cut.size()));
        }
        DestroyWindow(page);
    }
}

// Here the short kind is already stored, so opening the page raises the question itself and the
// answer must be queued before open_device_tab.
TEST_F(DeviceTab, AShortKindTheTabOpensWithAsksOnceAndCancelKeepsTheWholeText)
{
    const std::u16string stored = u"Accounts Payable Department 3";
    const std::u16string cut = stored.substr(0, 31 - kShortOwnerCut);
    const struct {
        bool editable;
        LONG set;
        // False for the printer's set on a read-only sheet, the one case in which the long text is
        // shown without a question.
        bool asked;
        bool answer_ok;
        const char16_t* after;
    } cases[] = {
        {true, 0, true, true, cut.c_str()},
        // No other kind to go back to: the text stays whole, and may only get shorter.
        {true, 0, true, false, stored.c_str()},
        // A read-only sheet leaves each user's set the user's to change.
        {false, 1, true, true, cut.c_str()},
        {false, 1, true, false, stored.c_str()},
        // The printer's set is only shown there, as it is.
        {false, 0, false, false, stored.c_str()},
    };
    use_model("short_kinds_saved", add_short_owner_kinds);
    set_current(FUNC_SEND_OWNER, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "editable " << c.editable << " set " << c.set << " OK " << c.answer_ok);
        const WORD kind = c.set == 0 ? FUNC_OWNER_KIND_0 : FUNC_OWNER_KIND_1;
        const WORD name = c.set == 0 ? FUNC_OWNER_NAME_0 : FUNC_OWNER_NAME_1;
        set_current(FUNC_OWNER_SET, c.set);
        // Stored directly and not through the list, so the page meets a short kind together with a
        // text that is too long for it.
        set_current(kind, 6);
        set_current(5153, 0);
        set_text(name, stored);
        state->editable = c.editable ? 1 : 0;
        ui::Script user;
        if (c.asked) {
            ui::ScriptWindow& box = user.expect_caption(u"Printer Settings");
            c.answer_ok ? box.ok() : box.cancel();
        }
        open_device_tab();
        // The page refreshed: nothing asked again.
        auto context = page_context(page, tab());
        // The script holds at most one answer, and opening the tab has used it. Refreshing and
        // then leaving the tab must both get by without another.
        ASSERT_EQ(RefreshPage(context.get(), nullptr), 1);
        EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0) << "the tab can be left";
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(current_text(name), std::u16string(c.after));
        EXPECT_EQ(text_of(kOwnerTextEdit), std::u16string(c.after));
        EXPECT_EQ(current(kind), 6);
        // The limit equals the length of the text that was left: 22 after OK, and 29 after Cancel
        // or without a question, not the 31 the setting could hold.
        EXPECT_EQ(SendDlgItemMessageW(page, kOwnerTextEdit, EM_GETLIMITTEXT, 0, 0),
                  static_cast<LRESULT>(std::u16string(c.after).size()));
        DestroyWindow(page);
    }
}

TEST_F(DeviceTab, ARestoreOnAReadOnlySheetResetsOnlyTheUsersOwnerSettings)
{
    set_current(FUNC_OWNER_SET, 1);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
    set_current(FUNC_OWNER_KIND_1, kOwnerKindNamed);
    set_text(FUNC_OWNER_NAME_0, u"Printer Owner");
    set_text(FUNC_OWNER_NAME_1, u"My Name");
    set_text(FUNC_PASSCODE_0, u"11");
    set_text(FUNC_PASSCODE_1, u"22");
    // This model binds the short passcode form, so the long one is not on display. It is seeded
    // too, to show that the restore also clears the form the page does not bind.
    set_text(FUNC_LONG_PASSCODE_1, u"33");
    // Set before the page opens, so the tab is built for a read-only sheet and the button restores
    // under that rule.
    state->editable = 0;
    open_device_tab();
    press(kDeviceDefaultsButton);
    EXPECT_EQ(current(FUNC_OWNER_KIND_1), kOwnerKindUser);
    EXPECT_EQ(current_text(FUNC_OWNER_NAME_1), u"");
    EXPECT_EQ(current_text(FUNC_PASSCODE_1), u"");
    EXPECT_EQ(current_text(FUNC_LONG_PASSCODE_1), u"");
    // The printer's set and the choice of set are not the user's to reset.
    EXPECT_EQ(current(FUNC_OWNER_SET), 1);
    EXPECT_EQ(current(FUNC_OWNER_KIND_0), kOwnerKindNamed);
    EXPECT_EQ(current_text(FUNC_OWNER_NAME_0), u"Printer Owner");
    EXPECT_EQ(current_text(FUNC_PASSCODE_0), u"11");
}

TEST_F(DeviceTab, OnAReadOnlySheetThePrintersOwnerSetIsShownDisabled)
{
    // The choice of set matters: on a read-only sheet set 1 can still be changed by the user,
    // while set 0 belongs to the printer.
    set_current(FUNC_OWNER_SET, 0);
    set_current(FUNC_OWNER_KIND_0, kOwnerKindNamed);
    state->editable = 0;
    open_device_tab();
    for (int id : {kOwnerKindList, kOwnerTextEdit})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(kCustomPaperButton)) << "the sizes can still be seen";
    EXPECT_TRUE(enabled(kFontSubstitutionButton));
}

// Runs its tests on a model with the owner dialog mask, which makes the sheet choose
// kTabDeviceOptions in place of kTabDevice.
class DeviceVariant : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // A fatal failure in a called function returns from that function alone, so it has to be
        // asked for here; otherwise the model would be changed on a fixture that was not fully
        // built.
        if (!HasFatalFailure())
            use_model("owner_dialog", [](json& model) { add_mask(model, kOwnerDialogMask); });
    }
};

TEST_F(DeviceVariant, TheOwnerDialogButtonNeedsTheOwnerSentAndNoComponentInTheWay)
{
    // Asserted first because the loop opens kTabDeviceOptions by name; if the mask did not select
    // it, the cases would test a page the sheet never shows.
    ASSERT_EQ(SelectTabVariant(0, record->current.devmode, record->current.settings, &kTabDevice, state),
              &kTabDeviceOptions);
    // Mode 1 and component 1 block the button only together: the first two rows have one of them
    // each and stay enabled. With send_owner 0 it is disabled even when both are 0.
    const struct {
        LONG send_owner;
        int option_mode;
        LONG use_component;
        bool enabled;
    } cases[] = {
        {1, 0, 1, true},
        {1, 1, 0, true},
        {1, 1, 1, false},
        {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        set_current(FUNC_SEND_OWNER, c.send_owner);
        set_current(FUNC_USE_COMPONENT, c.use_component);
        state->option_mode = c.option_mode;
        open_device_tab(&kTabDeviceOptions);
        EXPECT_EQ(enabled(kOwnerDialogButton), c.enabled)
            << "5203 " << c.send_owner << " mode " << c.option_mode << " 5186 " << c.use_component;
        DestroyWindow(page);
    }
}

TEST_F(DeviceVariant, EmptyingTheAccountEmptiesItsPasswordAndDisablesIt)
{
    // The printer's set and each user's: each account has its own password.
    const struct {
        LONG set;
        WORD account, password;
    } cases[] = {
        {0, FUNC_ACCOUNT_0, FUNC_ACCOUNT_PASSWORD_0},
        {1, FUNC_ACCOUNT_1, FUNC_ACCOUNT_PASSWORD_1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        set_current(FUNC_SEND_OWNER, 1);
        set_current(FUNC_OWNER_SET, c.set);
        // The account starts with text so that the password edit is enabled when the dialog opens,
        // and emptying it becomes the scripted user's own act.
        set_text(c.account, u"4711");
        // The other set's password is not this account's to clear.
        const WORD other_password = c.set == 0 ? FUNC_ACCOUNT_PASSWORD_1 : FUNC_ACCOUNT_PASSWORD_0;
        set_text(other_password, u"2222");
        open_device_tab(&kTabDeviceOptions);
        bool password_enabled = false, password_disabled = false;
        std::u16string password_typed, password_after;
        ui::Script user;
        // These steps are queued here and run inside press, so the locals they write through
        // references and pointers must stay alive until press returns.
        user.expect_dialog(kOwnerDialogTemplate)
            .run([&](HWND dialog) {
                password_enabled = IsWindowEnabled(GetDlgItem(dialog, kAccountPasswordEdit)) != FALSE;
                return std::string();
            })
            .type(kAccountPasswordEdit, u"0815")
            .read(kAccountPasswordEdit, &password_typed)
            .type(kAccountEdit, u"")
            .press(kAccountEdit, VK_DELETE)
            .run([&](HWND dialog) {
                // Captured before OK is clicked: the change of account itself must empty and
                // disable the password, not the closing of the dialog, after which the controls
                // are gone.
                password_disabled = IsWindowEnabled(GetDlgItem(dialog, kAccountPasswordEdit)) == FALSE;
                WCHAR text[32] = {};
                GetDlgItemTextW(dialog, kAccountPasswordEdit, text, 32);
                password_after = text;
                return std::string();
            })
            .click(kOwnerDialogOk);
        press(kOwnerDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_TRUE(password_enabled) << "an account takes a password";
        // Shows that the typed password did arrive, so the empty text afterwards comes from
        // emptying the account.
        EXPECT_EQ(password_typed, u"0815");
        EXPECT_TRUE(password_disabled);
        EXPECT_EQ(password_after, u"");
        EXPECT_EQ(current_text(c.account), u"");
        EXPECT_EQ(current_text(c.password), u"");
        EXPECT_EQ(current_text(other_password), u"2222");
        DestroyWindow(page);
    }
}

}  // namespace
