// The job types' dialogs as the scripted user opens them from the layout tab's button 3833:
// which dialog each job type opens, the checks of their fields on OK and Cancel, the box
// number's range, the two-digit time, the descriptors the edits choose, and the tab's own
// opening of the dialog when a required field is empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/message_box.h"

namespace {

using ::testing::IsEmpty;

constexpr int kOkButton = 1092, kCancelButton = 1091;

// Each test follows one order: settings are written and the tab opened, the message box answers
// and the user's steps are queued, and then press() runs the whole dialog before it returns.
// Faults, boxes and stored values are therefore looked at only after press().
class JobModeDialogs : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // Boxes recorded by an earlier test of the same process are dropped here, since boxes()
        // returns everything since the last take.
        win32::message_box_take();
    }
    // The text goes straight into the current record, past the edits and their checks, so a test
    // can also start from values that a dialog would refuse. A failed assertion ends this helper
    // but not the test that called it.
    void set_text(WORD func_id, const std::u16string& text)
    {
        ASSERT_TRUE(dm_WriteText(func_id, record->current.devmode, record->current.settings, text.c_str()));
    }
    std::u16string text_of(WORD func_id)
    {
        return dm_TextOf(func_id, record->current.devmode, record->current.settings);
    }
    std::u16string resource_text(UINT id)
    {
        // The buffer starts zeroed, so an id without a string gives an empty text; a text longer
        // than 511 characters is cut.
        WCHAR text[512] = {};
        LoadStringW(GetResourceInstance(), id, text, 512);
        return text;
    }
    // A second sheet of the same printer in this process: the first one's windows, record and
    // state gone, a new state and record made as the fixture makes them.
    void open_another_sheet()
    {
        // The old sheet is freed before the new one is made, and `page` is cleared so that it does
        // not name a destroyed window. The caller has to write its settings and open the tab
        // again.
        free_sheet();
        page = nullptr;
        make_sheet();
    }
    // The texts of the message boxes shown since the last call.
    std::vector<std::u16string> boxes()
    {
        // Taking the records also empties the list, so a second call would return nothing; tests
        // that need the texts more than once keep them in a variable.
        std::vector<std::u16string> texts;
        for (const win32::MessageBoxRecord& box : win32::message_box_take())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(JobModeDialogs, EachJobTypeOpensItsDialogAndTheOthersNone)
{
    // 0 is the row without a dialog, and 5 lies past the last of the five rows.
    const struct {
        LONG job_type;
        int template_id;  // 0: none
    } cases[] = {{1, kLockedJobTemplate}, {2, kNamedJobTemplate}, {3, kBoxJobTemplate}, {4, kTimedJobTemplate},
                 {0, 0},  {5, 0}};
    open_tab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job_type);
        set_current(FUNC_JOB_MODE, c.job_type);
        // The user name and box number are filled so that an empty one does not interfere; this
        // test looks at the choice of dialog and makes no check on message boxes.
        set_text(FUNC_USER_NAME_TEXT, u"pat");
        set_text(FUNC_BOX_NUMBER, u"7");
        win32::message_box_script({IDOK});
        ui::Script user;
        // For 0 and 5 nothing is queued, so these cases rest on the script reporting an unexpected
        // dialog as a fault.
        if (c.template_id != 0)
            user.expect_dialog(c.template_id).click(kCancelButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
}

TEST_F(JobModeDialogs, CancelWithAnEmptyUserNameResetsTheJobTypeUnlessItIsEnforced)
{
    open_tab();
    // The unenforced round comes first, because nothing in the loop takes the enforcement back.
    for (bool enforced : {false, true}) {
        SCOPED_TRACE(enforced);
        if (enforced)
            enforce(FUNC_JOB_MODE, 1);
        // The job type is written again in each round, as the first one ends with it at 0.
        set_current(FUNC_JOB_MODE, 1);
        set_text(FUNC_USER_NAME_TEXT, u"");
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kLockedJobTemplate).click(kCancelButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<std::u16string> shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        // rfind with position 0 is a test for a prefix: whatever the message says after the job
        // type line is left open.
        EXPECT_EQ(shown[0].rfind(u"These settings were changed as well:\nJob Type: Normal\n", 0), 0u) << "711";
        EXPECT_EQ(current(FUNC_JOB_MODE), enforced ? 1 : 0);
    }
}

TEST_F(JobModeDialogs, OkWithAnEmptyUserNameNamesItAndKeepsTheDialog)
{
    open_tab();
    set_current(FUNC_JOB_MODE, 1);
    set_text(FUNC_USER_NAME_TEXT, u"");
    win32::message_box_script({IDOK, IDOK});
    ui::Script user;
    // The first OK is refused and leaves the dialog open, so the remaining steps go on in the same
    // window; the second OK closes it with both fields filled.
    user.expect_dialog(kLockedJobTemplate)
        .click(kOkButton)
        .type(kUserNameEdit, u"pat")
        .type(kJobCodeEdit, u"1234")
        .click(kOkButton);
    press(kValueDialogButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    const std::vector<std::u16string> shown = boxes();
    // Two answers were queued but one box is expected, so a warning on the second OK would fail
    // here.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"Job Type cannot be set to Normal Print with these settings:\nUser Name: (none)\n");
    EXPECT_EQ(text_of(FUNC_USER_NAME_TEXT), u"pat");
    EXPECT_EQ(text_of(FUNC_JOB_CODE), u"1234");
    EXPECT_EQ(current(FUNC_JOB_MODE), 1);
}

// The code's first option is its shortest length: above 0 the model requires a code.
void require_code(nlohmann::json& model)
{
    // Records with other ids are left alone. A model without record 318 would pass through
    // unchanged, and the test that expects the code warning would then fail for lack of it.
    for (nlohmann::json& item : model["records"]["14"])
        if (item["id"] == 318)
            item["value"]["value"] = 4;
}

TEST_F(JobModeDialogs, OkWithAnEmptyCodeThatTheModelRequiresNamesTheCode)
{
    use_model("code_required", require_code);
    set_text(FUNC_USER_NAME_TEXT, u"");
    set_text(FUNC_JOB_CODE, u"");
    open_tab();
    // The job type is chosen through the tab's control 1699 here, not written into the record, so
    // the tab's own handling of the change takes part in the test.
    change(1699, 1);
    win32::message_box_script({IDOK, IDOK});
    std::u16string masked;
    ui::Script user;
    // The user name is typed before the first OK so that the code is the one field still missing;
    // with both empty, the warning could name the other field.
    user.expect_dialog(kLockedJobTemplate)
        .type(kUserNameEdit, u"pat")
        .click(kOkButton)
        .type(kJobCodeEdit, u"1234")
        .run([&masked](HWND dialog) {
            // The mask is read before the second OK, because the edit is gone once the dialog
            // closes. EM_GETPASSWORDCHAR answers 0 for an edit without a mask, which would not
            // match the star.
            masked = std::u16string(1, static_cast<char16_t>(
                                           SendMessageW(GetDlgItem(dialog, kJobCodeEdit), EM_GETPASSWORDCHAR, 0, 0)));
            return std::string();
        })
        .click(kOkButton);
    press(kValueDialogButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    const std::vector<std::u16string> shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << "the second OK passes";
    EXPECT_EQ(shown[0], u"Job Type cannot be set to Normal Print with these settings:\nPass Code: (none)\n");
    EXPECT_EQ(masked, u"*") << "the code is never shown";
    EXPECT_EQ(text_of(FUNC_USER_NAME_TEXT), u"pat");
    EXPECT_EQ(text_of(FUNC_JOB_CODE), u"1234");
    EXPECT_EQ(current(FUNC_JOB_MODE), 1);
}

TEST_F(JobModeDialogs, ADialogWithoutTheCodeEditAsksForNoCodeOnOkOrCancel)
{
    // The model requires a code, but dialog 42 has no code edit to type it in.
    use_model("code_required_named", require_code);
    // The user name is filled and the code is empty, so any warning could come only from the code
    // that the model requires.
    set_text(FUNC_USER_NAME_TEXT, u"pat");
    set_text(FUNC_JOB_CODE, u"");
    const struct {
        const char* what;
        int button;
    } cases[] = {{"OK", kOkButton}, {"Cancel", kCancelButton}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round sets the job type afresh, so a reset in the OK round cannot carry over into
        // the Cancel round.
        set_current(FUNC_JOB_MODE, 2);
        open_tab();
        // These answers are for boxes that should not appear; if one does, the check of boxes()
        // below fails.
        win32::message_box_script({IDOK, IDOK});
        ui::Script user;
        user.expect_dialog(kNamedJobTemplate).click(c.button);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_THAT(boxes(), IsEmpty());
        EXPECT_EQ(current(FUNC_JOB_MODE), 2) << "the job type stays";
        EXPECT_EQ(text_of(FUNC_USER_NAME_TEXT), u"pat");
    }
}

// `range_message` has a meaning only where `refused` is true, since an accepted number must show
// no box at all.
struct BoxCase {
    std::u16string typed;
    bool refused;
    bool range_message = true;  // else the edit's own message: the number is required
};

TEST_F(JobModeDialogs, TheBoxNumberMustLieWithinOneAndTheLimitOfItsFirstOption)
{
    // Our model's first option reads "Boxes 1 to\r100"; without a number after its last
    // carriage return the limit is 500.
    const struct {
        // A null `first_option` keeps the model's own text, whose part after the carriage return
        // gives 100: 100 passes and 101 is refused. "Boxes" has no carriage return, so 500 passes
        // and 501 is refused. "1x" counts as out of range, while an empty edit gets the message of
        // text 4726.
        const char* first_option;
        std::u16string limit;
        std::vector<BoxCase> cases;
    } models[] = {
        {nullptr, u"100", {{u"0", true}, {u"-3", true}, {u"101", true}, {u"1x", true}, {u"100", false}, {u"", true, false}}},
        {"Boxes", u"500", {{u"501", true}, {u"500", false}}},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(std::string(m.limit.begin(), m.limit.end()));
        // The row that keeps the fixture's model has to come first, because nothing switches back
        // after use_model.
        if (m.first_option != nullptr)
            use_model("box_limit", [&m](json& model) {
                // The option is found by its full name, carriage return included, so a change to
                // that text in the test model must be made here as well.
                for (json& item : model["records"]["14"])
                    if (item["name"] == "Boxes 1 to\r100")
                        item["name"] = m.first_option;
            });
        for (const BoxCase& c : m.cases) {
            SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
            set_current(FUNC_JOB_MODE, 3);
            // 7 is none of the typed values, so finding it afterwards proves that a refused number
            // was not stored.
            set_text(FUNC_BOX_NUMBER, u"7");
            // OK of this dialog also needs the job text; left empty, it would raise a warning that
            // has nothing to do with the number.
            set_text(FUNC_JOB_TEXT, u"note");
            open_tab();
            // OK and the Cancel after it may each show a box, so there are more answers than the
            // one message compared below.
            win32::message_box_script({IDOK, IDOK, IDOK});
            ui::Script user;
            ui::ScriptWindow& dialog = user.expect_dialog(kBoxJobTemplate);
            // An empty case has no keys to type, so the edit is given the focus and emptied
            // directly; otherwise the stored 7 would stay in it.
            if (c.typed.empty())
                dialog.run([](HWND d) {
                    SetFocus(GetDlgItem(d, kBoxNumberEdit));
                    SetDlgItemTextW(d, kBoxNumberEdit, u"");
                    return std::string();
                });
            else
                dialog.type(kBoxNumberEdit, c.typed);
            // Cancel closes the dialog that a refused OK kept open. After an accepted number the
            // dialog is already closed and this step has no window, which is why the faults are
            // checked in the refused branch alone.
            dialog.click(kOkButton).click(kCancelButton);
            press(kValueDialogButton);
            const std::vector<std::u16string> shown = boxes();
            if (c.refused) {
                EXPECT_THAT(user.faults(), IsEmpty());
                // Only the first box is compared, since Cancel may add one of its own.
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(shown[0], c.range_message ? u"Box Number must be a number from 1 to " + m.limit + u"."
                                                    : resource_text(4726));
                EXPECT_EQ(text_of(FUNC_BOX_NUMBER), u"7") << "a refused number is never stored";
            } else {
                EXPECT_THAT(shown, IsEmpty());
                EXPECT_EQ(text_of(FUNC_BOX_NUMBER), c.typed);
            }
        }
    }
}

// Edit 1557 with text put in it directly, as a user who selects it all and deletes it.
std::function<std::string(HWND)> box_number_text(const char16_t* text)
{
    // The pointer is captured, not the text, and the step runs later inside press(), so the text
    // must live until then; a string literal does. The empty string it returns tells the script
    // that the step went well.
    return [text](HWND dialog) {
        SetFocus(GetDlgItem(dialog, kBoxNumberEdit));
        SetDlgItemTextW(dialog, kBoxNumberEdit, text);
        return std::string();
    };
}

TEST_F(JobModeDialogs, AnEmptyBoxNumberIsAcceptedOnlyOnTheSheetWhoseFlag46ModelPassedANumber)
{
    use_model("box_on_leave", [](json& model) { add_flag(model, 46); });
    set_current(FUNC_JOB_MODE, 3);
    set_text(FUNC_BOX_NUMBER, u"7");
    set_text(FUNC_JOB_TEXT, u"note");
    open_tab();
    {
        // A number that passes lets this sheet's box number be empty from then on.
        win32::message_box_script({IDOK, IDOK});
        // The block ends this script before the one for the second sheet is made.
        ui::Script user;
        // Clicking the code edit takes the focus from the number, so the 5 is checked and passes
        // before the edit is emptied. The empty number then has to get through OK.
        user.expect_dialog(kBoxJobTemplate)
            .type(kBoxNumberEdit, u"5")
            .click(kBoxCodeEdit)
            .run(box_number_text(u""))
            .click(kOkButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_THAT(boxes(), IsEmpty());
        EXPECT_EQ(text_of(FUNC_BOX_NUMBER), u"");
    }
    // Another sheet of a printer without flag 46 in the same process still needs the number.
    open_another_sheet();
    // The new record knows nothing of the first sheet's settings, so they are written again. If
    // the permission for an empty number were kept for the process and not for the sheet, the
    // check below would find no message.
    set_current(FUNC_JOB_MODE, 3);
    set_text(FUNC_BOX_NUMBER, u"7");
    set_text(FUNC_JOB_TEXT, u"note");
    open_tab();
    win32::message_box_script({IDOK, IDOK, IDOK});
    ui::Script user;
    // Nothing passes in this edit before it is emptied, so OK must refuse it, and Cancel then
    // closes the dialog.
    user.expect_dialog(kBoxJobTemplate).run(box_number_text(u"")).click(kOkButton).click(kCancelButton);
    press(kValueDialogButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    const std::vector<std::u16string> shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], resource_text(4726));
    EXPECT_EQ(text_of(FUNC_BOX_NUMBER), u"7");
}

TEST_F(JobModeDialogs, ADisabledBoxNumberIsCheckedAgainstWhatIsStored)
{
    // With the limit at 100, 0 lies below the range and 101 above it, while 12 is inside. No user
    // could type these into a disabled edit, so they are stored beforehand.
    const struct {
        std::u16string stored;
        bool refused;
    } cases[] = {{u"0", true}, {u"101", true}, {u"12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        set_current(FUNC_JOB_MODE, 3);
        set_text(FUNC_BOX_NUMBER, c.stored);
        set_text(FUNC_JOB_TEXT, u"note");
        open_tab();
        win32::message_box_script({IDOK, IDOK, IDOK});
        ui::Script user;
        ui::ScriptWindow& dialog = user.expect_dialog(kBoxJobTemplate);
        dialog
            .run([](HWND d) {
                // The edit is disabled only once the dialog is open, so it has already been set up
                // like any other.
                EnableWindow(GetDlgItem(d, kBoxNumberEdit), FALSE);
                return std::string();
            })
            .click(kOkButton);
        if (c.refused)
            dialog.click(kCancelButton);  // OK kept the dialog open
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<std::u16string> shown = boxes();
        if (c.refused) {
            // The count covers OK and the Cancel after it: Cancel must not warn a second time
            // about the same number.
            ASSERT_EQ(shown.size(), 1u) << "one warning";
            EXPECT_EQ(shown[0], u"Box Number must be a number from 1 to 100.");
        } else {
            EXPECT_THAT(shown, IsEmpty());
        }
        // Even a refused number stays in the record as it was; the check neither clears nor
        // corrects it.
        EXPECT_EQ(text_of(FUNC_BOX_NUMBER), c.stored);
    }
}

TEST_F(JobModeDialogs, TheCodeEditsAlwaysShowAMask)
{
    // The long-code rows come last because the changed model stays in use for the rest of the
    // loop.
    const struct {
        LONG job_type;
        int template_id;
        int code_edit;
        bool long_codes;
    } cases[] = {{1, kLockedJobTemplate, kJobCodeEdit, false},
                 {3, kBoxJobTemplate, kBoxCodeEdit, false},
                 {1, kLockedJobTemplate, kJobCodeEdit, true},
                 {3, kBoxJobTemplate, kBoxCodeEdit, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.template_id << (c.long_codes ? " long" : " short"));
        // The bit is ORed into the model's word so that its other bits stay, and doing it again
        // for the fourth row changes nothing.
        if (c.long_codes)
            use_model("masked_long_codes",
                      [](json& model) { model["info"]["26"] = model["info"]["26"].get<DWORD>() | 0x40000000; });
        set_current(FUNC_JOB_MODE, c.job_type);
        set_text(FUNC_USER_NAME_TEXT, u"pat");
        set_text(FUNC_BOX_NUMBER, u"7");
        open_tab();
        // 0 is also what an edit without a mask answers, so a missing mask and a step that never
        // ran both fail the comparison.
        LRESULT mask = 0;
        win32::message_box_script({IDOK, IDOK});
        ui::Script user;
        user.expect_dialog(c.template_id)
            .run([&](HWND dialog) {
                mask = SendDlgItemMessageW(dialog, c.code_edit, EM_GETPASSWORDCHAR, 0, 0);
                return std::string();
            })
            .click(kCancelButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(mask, static_cast<LRESULT>(u'*'));
        // The boxes of this round are not examined, only dropped, so that they do not pile up for
        // a later take.
        boxes();
    }
}

TEST_F(JobModeDialogs, OkOfTheBoxDialogNeedsTheJobTextOnce)
{
    set_current(FUNC_JOB_MODE, 3);
    set_text(FUNC_BOX_NUMBER, u"7");
    set_text(FUNC_JOB_TEXT, u"");
    open_tab();
    win32::message_box_script({IDOK, IDOK});
    ui::Script user;
    // The number 7 is valid, so the first OK stops at the empty job text alone. Once the note is
    // typed, the second OK goes through.
    user.expect_dialog(kBoxJobTemplate).click(kOkButton).type(kJobTextEdit, u"note").click(kOkButton);
    press(kValueDialogButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // Comparing the whole list checks the text and the count together: a second warning would fail
    // although an answer is queued for it.
    EXPECT_EQ(boxes(), std::vector<std::u16string>{resource_text(4723)});
    EXPECT_EQ(text_of(FUNC_JOB_TEXT), u"note");
    EXPECT_EQ(text_of(FUNC_BOX_NUMBER), u"7");
}

TEST_F(JobModeDialogs, TheDefaultsButtonOfAReadOnlySheetPutsBackOnlyItsDialogsList)
{
    // `reset` lists the settings that must be empty after the button, and `kept` those that must
    // still hold what the round wrote.
    const struct {
        LONG job_type;
        int template_id;
        std::vector<WORD> reset, kept;
    } cases[] = {
        {1, kLockedJobTemplate, {FUNC_USER_NAME_TEXT, FUNC_JOB_CODE, FUNC_JOB_CODE_LONG}, {FUNC_JOB_TEXT}},
        // The emptied user name then clears the short code as well, as every refresh does.
        {2, kNamedJobTemplate, {FUNC_USER_NAME_TEXT, FUNC_JOB_CODE}, {FUNC_JOB_CODE_LONG, FUNC_JOB_TEXT}},
    };
    // The sheet is made read-only before the tab opens, so both the page and the dialog are built
    // in that state.
    state->editable = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.template_id);
        // All four texts are filled again in each round, otherwise a setting emptied by the
        // previous dialog could pass as reset by this one.
        set_current(FUNC_JOB_MODE, c.job_type);
        set_text(FUNC_USER_NAME_TEXT, u"pat");
        set_text(FUNC_JOB_CODE, u"1234");
        set_text(FUNC_JOB_CODE_LONG, u"123456");
        set_text(FUNC_JOB_TEXT, u"note");
        open_tab();
        std::vector<std::u16string> after_reset, after_kept;
        win32::message_box_script({IDOK, IDOK});
        ui::Script user;
        // Button 1090 is the defaults button. Its effect is read from the dialog's own record
        // before Cancel, while the window that leads to that record still exists.
        user.expect_dialog(c.template_id)
            .click(1090)
            .run([&](HWND dialog) {
                SheetRecord* own = GetPageData(dialog);
                // Without a record the step returns a text, which reports it to the script as
                // failed, and nothing is dereferenced.
                if (own == nullptr)
                    return std::string("no record");
                for (WORD id : c.reset)
                    after_reset.push_back(dm_TextOf(id, own->current.devmode, own->current.settings));
                for (WORD id : c.kept)
                    after_kept.push_back(dm_TextOf(id, own->current.devmode, own->current.settings));
                return std::string();
            })
            .click(kCancelButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        boxes();
        // The expected list holds one empty text for each setting in `reset`, so a list that was
        // never filled fails on its length.
        EXPECT_EQ(after_reset, std::vector<std::u16string>(c.reset.size(), u"")) << "back to the model's defaults";
        std::vector<std::u16string> stored;
        // This knows just the two settings now used in `kept`; a further one would need its own
        // expected text here.
        for (WORD id : c.kept)
            stored.push_back(id == FUNC_JOB_CODE_LONG ? u"123456" : u"note");
        EXPECT_EQ(after_kept, stored);
    }
}

TEST_F(JobModeDialogs, TheHourGoesRoundAtItsEndsAndTheTimeShowsTwoDigits)
{
    // The hour's options bound it to 0..23; a step past either end goes round to the other.
    const struct {
        // 23 and up steps past the end to 0, shown as "00", and 0 and down gives 23. 7 and up
        // gives "08" on screen but the plain number 8 in the record, so the leading zero belongs
        // to the display alone.
        LONG hour;
        bool up;
        std::u16string shown;
        LONG stored;
    } cases[] = {{23, true, u"00", 0}, {0, false, u"23", 23}, {7, true, u"08", 8}, {12, false, u"11", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        set_current(FUNC_JOB_MODE, 4);
        set_current(FUNC_JOB_HOUR, c.hour);
        // A minute below 10 shows the padding as soon as the dialog opens, without a step on its
        // spin control.
        set_current(FUNC_JOB_MINUTE, 7);
        open_tab();
        std::u16string minute, hour_after;
        win32::message_box_script({IDOK});
        ui::Script user;
        // The hour is read after the spin and before OK, so `hour_after` is what the user sees,
        // while the stored hour is checked once OK has handed it over.
        user.expect_dialog(kTimedJobTemplate)
            .read(kMinuteEdit, &minute)
            .spin(kHourSpin, c.up)
            .read(kHourEdit, &hour_after)
            .click(kOkButton);
        press(kValueDialogButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_EQ(minute, u"07");
        EXPECT_EQ(hour_after, c.shown);
        EXPECT_EQ(current(FUNC_JOB_HOUR), c.stored);
    }
}

TEST_F(JobModeDialogs, TheCodeEditsChooseTheirSettingAndRuleByTheModelsLongCodes)
{
    struct Case {
        bool long_codes;
        WORD code, code_flags;
        int code_length;
        WORD second, second_flags;
        int second_length;
    };
    // The long codes change the setting, the length and the flags together: 4 characters become 12
    // for the first code and 20 for the second, and the flags gain 0x2000. The short row comes
    // first, as the model is not switched back.
    const Case cases[] = {{false, 5130, 0x602, 4, 436, 0x602, 4}, {true, 5159, 0x2602, 12, 1858, 0x2602, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.long_codes);
        if (c.long_codes)
            use_model("long_codes", [](json& model) { model["info"]["26"] = model["info"]["26"].get<DWORD>() | 0x40000000; });
        open_tab();
        // No dialog is opened: the two functions are called directly with a context of the tab,
        // since their choice depends on the model.
        auto context = page_context(page, 1);
        // Both calls write to this one pointer, so the flags and length of the first code must be
        // checked before BoxCodeLink replaces it.
        const EditDesc* edit = nullptr;
        EXPECT_EQ(JobCodeLink(context.get(), &edit), c.code);
        EXPECT_EQ(edit->flags, c.code_flags);
        EXPECT_EQ(edit->max_length, c.code_length);
        EXPECT_EQ(BoxCodeLink(context.get(), &edit), c.second);
        EXPECT_EQ(edit->flags, c.second_flags);
        EXPECT_EQ(edit->max_length, c.second_length);
    }
}

TEST_F(JobModeDialogs, LeavingTheTabWithAnEmptyUserNameWarnsAndOpensTheDialog)
{
    // Flag 46 is what makes leaving the tab run the job type's checks.
    use_model("leave_check", [](json& model) { add_flag(model, 46); });
    set_current(FUNC_JOB_MODE, 2);
    set_text(FUNC_USER_NAME_TEXT, u"");
    open_tab();
    {
        win32::message_box_script({IDOK, IDOK});
        ui::Script user;
        user.expect_dialog(kNamedJobTemplate).click(kCancelButton);
        // The answer 1 refuses the change of tab. The dialog is not opened inside this
        // notification but by a posted message, so run_posted() must come before the faults are
        // read.
        EXPECT_EQ(notify(page, PSN_KILLACTIVE), 1) << "the tab stays";
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<std::u16string> shown = boxes();
        // Only the first box is compared, because cancelling the dialog with the name still empty
        // may show another.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], resource_text(4728));
    }
}

TEST_F(JobModeDialogs, AButtonThatSetsTheSkipFlagLeavesTheTabOnceWithoutTheCheck)
{
    use_model("skip_check", [](json& model) { add_flag(model, 46); });
    set_current(FUNC_JOB_MODE, 2);
    set_text(FUNC_USER_NAME_TEXT, u"");
    open_tab();
    {
        // The paper dialog opens although the user name is still empty.
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(layout_test::kPaperDialogTemplate).click(kCancelButton);
        // Button 3855 opens the paper dialog and sets the skip flag on the way, so the empty user
        // name must raise no box this time.
        press(3855);
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
        EXPECT_THAT(boxes(), IsEmpty());
    }
    {
        // The next leave checks again.
        win32::message_box_script({IDOK});
        ui::Script user;
        user.expect_dialog(kNamedJobTemplate).click(kCancelButton);
        // The flag was used up by the button above, so this leave has to warn again and open the
        // job type's dialog. Its return value is not checked here.
        notify(page, PSN_KILLACTIVE);
        run_posted();
        EXPECT_THAT(user.faults(), IsEmpty());
        const std::vector<std::u16string> shown = boxes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], resource_text(4728));
    }
}

TEST_F(JobModeDialogs, TheTypedUserNameOfASecurePrintComesBackToTheTab)
{
    set_text(FUNC_USER_NAME_TEXT, u"");
    open_tab();
    // The job type is picked in the tab while the name is still empty, so the dialog is what has
    // to supply it.
    change(1699, 2);
    ui::Script user;
    user.expect_dialog(kNamedJobTemplate)
        .type(kUserNameEdit, u"pat")
        .png(std::string(SHEET_TEST_PICTURES_DIR) + "/job_mode_42.png")
        .click(kOkButton);
    // The steps above are only queued, and the picture is written while press() runs, so creating
    // its directory here is early enough.
    std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
    press(kValueDialogButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // The name was typed in the dialog, so finding it in the tab's record shows that OK carried it
    // back.
    EXPECT_EQ(text_of(FUNC_USER_NAME_TEXT), u"pat");
    EXPECT_EQ(current(FUNC_JOB_MODE), 2);
}

}  // namespace
