// The custom paper sizes as the scripted user edits them from our printer's device tab: the
// slots' forms and their missing ones, the checks of typed sizes, the names, the defaults, and
// OK that writes the forms and the printer's block, or says that it could not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/pages/custom_paper/custom_paper.h"
#include "driver_ui/pages/device/tests/device_fixture.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/code_page.h"
#include "platform/win32/token.h"

namespace {

using ::testing::IsEmpty;

// Drives the custom paper dialog with scripted input and then compares the spooler's forms, the
// printer's stored block and the sheet's current settings. The fixture's edit() opens the device
// tab, lets a test lay down its steps and presses the button that opens the dialog; results are
// read after it returns. Tests start as an administrator, and the user, token groups and code page
// are put back after each one. Expected numbers come in three units: "100.0" typed in mm is 1000
// in a setting and 100000 in a form.
constexpr int kCustomPaperTemplate = 514;

// `found` stays false when the form could not be read, and the other fields are then zero; tests
// check it to tell a missing form from a wrong size.
struct FormSize {
    bool found = false;
    DWORD flags = 0;
    SIZEL size{};
    RECTL area{};
};

// Who runs the sheet: the spooler's view of the user and the process token's groups.
void run_as(bool administrator)
{
    // The spooler's flag and the token's groups are separate sources, so both are set here to
    // agree. The failing-write test changes the flag alone, to take the rights while the dialog is
    // open.
    spooler::set_user_is_administrator(administrator);
    std::vector<win32::TokenGroup> groups = {{SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}, SE_GROUP_ENABLED}};
    if (administrator)
        groups.push_back({SECURITY_NT_AUTHORITY_VALUE, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, SE_GROUP_ENABLED});
    win32::set_process_token_groups(groups);
}

class CustomPaper : public device_test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Tests that need an ordinary user call run_as(false) themselves, before the dialog is
        // opened.
        run_as(true);
    }
    void TearDown() override
    {
        // These three settings are not members of the fixture and would outlive the test, so they
        // are put back even when a test stopped at a failed assertion.
        spooler::set_user_is_administrator(true);
        win32::reset_process_token_groups();
        win32::set_ansi_code_page(0);
        DeviceFixture::TearDown();
    }
    FormSize form(const std::u16string& name)
    {
        FormSize out;
        std::u16string n = name;
        DWORD needed = 0;
        // The size query leaves `needed` at 0 for a form that does not exist, which is how a
        // missing form is told from one that can be read.
        GetFormW(printer, n.data(), 1, nullptr, 0, &needed);
        if (needed == 0)
            return out;
        std::vector<BYTE> buffer(needed);
        if (!GetFormW(printer, n.data(), 1, buffer.data(), needed, &needed))
            return out;
        const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
        out.found = true;
        out.flags = info->Flags;
        out.size = info->Size;
        out.area = info->ImageableArea;
        return out;
    }
    // A value of the printer's stored block.
    LONG stored(WORD func_id)
    {
        // Loaded afresh from the printer, unlike current(), which the tests use for the open
        // sheet's settings. A value that reached the sheet but not the printer therefore shows up
        // as a difference between the two.
        std::vector<BYTE> block(kSheetSettingsBytes, 0);
        EXPECT_TRUE(LoadSettingsBlock(printer, block.data(), context));
        // Not a size a test expects, so a failed read cannot pass for a match.
        LONG value = -1;
        EXPECT_TRUE(dm_ReadNumber(func_id, nullptr, block.data(), &value)) << func_id;
        return value;
    }
    void add_form(const char16_t* name, LONG width, LONG length)
    {
        FORM_INFO_1W info{FORM_PRINTER, const_cast<WCHAR*>(name), {width, length}, {0, 0, width, length}};
        // Opens a handle of its own with full access, so adding the form does not depend on the
        // rights of the fixture's handle.
        HANDLE full = open(u"Office Colour", PRINTER_ALL_ACCESS);
        // A failed ASSERT leaves this helper but not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_NE(full, nullptr);
        ASSERT_TRUE(AddFormW(full, 1, reinterpret_cast<BYTE*>(&info)));
        ClosePrinter(full);
    }
    // `steps` receives the script for message boxes and the window for the dialog's own controls.
    // Variables captured by reference are filled while the dialog runs, so they hold nothing
    // useful until edit() has returned.
    template <typename Steps>
    std::vector<std::string> edit(Steps steps)
    {
        open_device_tab();
        ui::Script user;
        // The dialog must be expected and its steps laid down before the button is pressed, since
        // the press opens it.
        ui::ScriptWindow& window = user.expect_dialog(kCustomPaperTemplate);
        steps(user, window);
        press(kCustomPaperButton);
        return user.faults();
    }
    // Shaped as the body of a run() step: the line goes out through `out`, and the result is the
    // empty string, as in the other run() steps here.
    static std::string read_line(HWND dialog, int line, std::u16string* out)
    {
        // LB_GETTEXT takes no buffer length, so the array must be larger than the longest line of
        // the list, terminator included.
        WCHAR text[160] = {};
        SendDlgItemMessageW(dialog, kSlotList, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
        *out = text;
        return std::string();
    }
};

TEST(CustomPaperForms, EachSlotHasTheFormNameOfItsNumber)
{
    // Slots count from 0 and form names from 1, so slot 9 is "Custom10"; the first and last slots
    // are covered too.
    const struct {
        int slot;
        const char16_t* name;
    } cases[] = {{0, u"Custom1"}, {9, u"Custom10"}, {19, u"Custom20"}};
    for (const auto& c : cases) {
        CustomPaperSlot slot{};
        ASSERT_TRUE(MakeCustomPaperName(c.slot, slot.form_name));
        EXPECT_EQ(std::u16string(slot.form_name), c.name) << c.slot;
    }
}

TEST_F(CustomPaper, AMissingFormStartsAtA4AndIsMadeAtOk)
{
    // Makes sure the printer starts without the form; otherwise the sizes below would not show the
    // fallback.
    ASSERT_FALSE(form(u"Custom1").found);
    std::u16string width, length;
    auto faults = edit([&](ui::Script&, ui::ScriptWindow& window) {
        window.read(kWidthEdit, &width).read(kLengthEdit, &length).click(kCustomPaperOk);
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_EQ(width, u"210.0");
    EXPECT_EQ(length, u"297.0");
    const FormSize made = form(u"Custom1");
    ASSERT_TRUE(made.found);
    EXPECT_EQ(made.flags, FORM_PRINTER);
    // The fallback width of 2100 tenths times 100.
    EXPECT_EQ(made.size.cx, 210000);
    EXPECT_EQ(made.size.cy, 297000);
    EXPECT_EQ(made.area.left, 0);
    EXPECT_EQ(made.area.top, 0);
    EXPECT_EQ(made.area.right, 210000);
    EXPECT_EQ(made.area.bottom, 297000);
    // The last slot was not touched, yet its form exists: OK writes the untouched slots as well.
    EXPECT_TRUE(form(u"Custom20").found);
}

TEST_F(CustomPaper, ASizeTypedIntoASlotReachesItsFormTheSheetAndTheBlock)
{
    // Starts at 148 x 210 mm, different from both the fallback and the typed size, so the result
    // can come from neither.
    add_form(u"Custom2", 148000, 210000);
    std::u16string line;
    auto faults = edit([&](ui::Script&, ui::ScriptWindow& window) {
        // Index 1 is the second slot, hence "Custom2" and the FIRST + 1 settings below. Choosing
        // the slot again after typing makes the dialog take the typed values before the line is
        // read.
        window.choose_index(kSlotList, 1)
            .type(kWidthEdit, u"100.0")
            .type(kLengthEdit, u"148.0")
            .type(kNameEdit, u"Postcard")
            .choose_index(kSlotList, 1)
            .run([&](HWND dialog) { return read_line(dialog, 1, &line); })
            .click(kCustomPaperOk);
    });
    EXPECT_THAT(faults, IsEmpty());
    // A line begins with the form name and a tab; the tab in the search keeps "Custom20" from
    // matching.
    EXPECT_EQ(line.rfind(u"Custom2\t", 0), 0u) << win32::wide_to_utf8(line);
    EXPECT_NE(line.find(u"Postcard"), std::u16string::npos);
    const FormSize written = form(u"Custom2");
    EXPECT_EQ(written.size.cx, 100000);
    EXPECT_EQ(written.size.cy, 148000);
    // One typed width in its units: "100.0" is 1000 here and 100000 in the form above.
    EXPECT_EQ(stored(FUNC_SLOT_WIDTH_FIRST + 1), 1000);
    EXPECT_EQ(stored(FUNC_SLOT_LENGTH_FIRST + 1), 1480);
    EXPECT_EQ(current(FUNC_SLOT_WIDTH_FIRST + 1), 1000);
    EXPECT_EQ(current_text(FUNC_SLOT_NAME_FIRST + 1), u"Postcard");
}

TEST_F(CustomPaper, AWidthEqualToTheLengthIsTakenAndOneUnitMoreIsRefused)
{
    std::u16string width, refusal;
    auto faults = edit([&](ui::Script& user, ui::ScriptWindow& window) {
        // The width first: a length typed below the current width would be refused itself.
        window.type(kWidthEdit, u"200.0")
            .type(kLengthEdit, u"200.0")
            .choose_index(kSlotList, 0)
            .type(kWidthEdit, u"200.1")
            .choose_index(kSlotList, 0)
            .read(kWidthEdit, &width)
            .click(kCustomPaperCancel);
        // Laid down after the window's steps but met in the middle of them, when the second
        // choose_index makes the dialog refuse 200.1.
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &refusal).ok();
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_EQ(refusal, u"The width must not be larger than the length.");
    EXPECT_EQ(width, u"200.0") << "the stored width shown again";
    EXPECT_FALSE(form(u"Custom1").found) << "Cancel writes nothing";
    // The accepted 200.0 is dropped as well, not just the refused 200.1.
    EXPECT_EQ(current(FUNC_SLOT_WIDTH_FIRST), kMissingFormWidth) << "nor changes the sheet's settings";
}

TEST_F(CustomPaper, OkWithARefusedSizeSaysSoOnceAndKeepsTheDialogOpen)
{
    std::u16string refusal, width;
    auto faults = edit([&](ui::Script& user, ui::ScriptWindow& window) {
        // No slot is chosen between typing and OK, so OK itself has to check the edit. The read
        // and the Cancel that follow can work only if the dialog is still open.
        window.type(kWidthEdit, u"21,0").click(kCustomPaperOk).read(kWidthEdit, &width).click(kCustomPaperCancel);
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &refusal).ok();
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_EQ(refusal, u"Width must be between 90.0 and 297.0.");
    EXPECT_EQ(width, u"210.0") << "the stored width shown again";
    EXPECT_FALSE(form(u"Custom1").found);
}

TEST_F(CustomPaper, TheUpDownsStepOneUnitAndEachClickPastTheLengthWarnsOnce)
{
    std::u16string up, down, at_length;
    // Sized up front because the script keeps pointers to the elements; growing the vector later
    // would leave them dangling.
    std::vector<std::u16string> warnings(2);
    auto faults = edit([&](ui::Script& user, ui::ScriptWindow& window) {
        // One step up from 210.0 gives 210.1, and two down from there 209.9. With width and length
        // both at 150.0, the next two upward steps are refused, one message for each.
        window.spin(kWidthSpin, true)
            .read(kWidthEdit, &up)
            .spin(kWidthSpin, false)
            .spin(kWidthSpin, false)
            .read(kWidthEdit, &down)
            .type(kWidthEdit, u"150.0")
            .type(kLengthEdit, u"150.0")
            .choose_index(kSlotList, 0)
            .spin(kWidthSpin, true)
            .spin(kWidthSpin, true)
            .read(kWidthEdit, &at_length)
            .click(kCustomPaperOk);
        for (std::u16string& warning : warnings)
            user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &warning).ok();
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_EQ(up, u"210.1");
    EXPECT_EQ(down, u"209.9");
    EXPECT_EQ(at_length, u"150.0");
    for (const std::u16string& warning : warnings)
        EXPECT_EQ(warning, u"The width must not be larger than the length.");
    // The refused steps left no trace: 150.0 mm is written as 150000.
    EXPECT_EQ(form(u"Custom1").size.cx, 150000);
    EXPECT_EQ(form(u"Custom1").size.cy, 150000);
}

TEST_F(CustomPaper, ANameIsCutToFourteenBytesWhileTypedAndDefaultsGiveTheFormNames)
{
    // Fifteen single-byte characters, or eight double-byte ones of the Japanese code page.
    const std::u16string kanji(8, u'\u6F22');
    const struct {
        // Code page 932 takes two bytes for this character, so eight of them need 16 bytes and
        // seven fill the 14 exactly; a limit counted in characters would keep all eight.
        UINT code_page;
        std::u16string typed, kept;
    } cases[] = {
        {0, u"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLMN"},
        {932, kanji, kanji.substr(0, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        ASSERT_TRUE(win32::set_ansi_code_page(c.code_page));
        // Empties the first slot's stored name, so that the check box has to be clicked before a
        // name can be typed.
        set_text(FUNC_SLOT_NAME_FIRST, u"");
        std::u16string typed, after_defaults, line;
        auto faults = edit([&](ui::Script&, ui::ScriptWindow& window) {
            window.click(kOwnNameCheck)
                .type(kNameEdit, c.typed)
                .read(kNameEdit, &typed)
                .click(kCustomPaperDefaults)
                .read(kNameEdit, &after_defaults)
                .run([&](HWND dialog) { return read_line(dialog, 4, &line); })
                .click(kCustomPaperCancel);
        });
        // Put back inside the loop, so the checks and the next case do not run under the Japanese
        // code page.
        win32::set_ansi_code_page(0);
        EXPECT_THAT(faults, IsEmpty());
        EXPECT_EQ(typed, c.kept);
        EXPECT_EQ(after_defaults, u"Custom1");
        EXPECT_NE(line.find(u"\tCustom5"), std::u16string::npos) << win32::wide_to_utf8(line);
        // The next edit() opens a new tab, so the page of this case is closed first.
        DestroyWindow(page);
    }
}

TEST_F(CustomPaper, AWriteThatFailsIsReportedAndTheDialogStaysOpen)
{
    const struct {
        const char* what;
        bool rights_taken;  // the user's rights taken while the dialog is open: no form is written
        int failing_write;  // the n-th printer-data write fails: the block is not saved
    } cases[] = {
        {"the forms", true, 0},
        // The first write is the rendering module's copy; the second a piece of the block.
        {"the printer's block", false, 2},
    };
    // The order of the cases matters: the second leaves "Custom2" on the printer, and the first
    // expects it missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string message, width_after;
        auto faults = edit([&](ui::Script& user, ui::ScriptWindow& window) {
            window.choose_index(kSlotList, 1)
                .type(kWidthEdit, u"100.0")
                .choose_index(kSlotList, 1)
                .run([&](HWND) {
                    // Taken from within a step, after the dialog has opened with its edits
                    // enabled; taken earlier, the width could not have been typed.
                    if (c.rights_taken)
                        spooler::set_user_is_administrator(false);
                    // 0 makes no write fail, which the first case relies on.
                    spooler::printer_data_fail_write(c.failing_write);
                    return std::string();
                })
                .click(kCustomPaperOk)
                .read(kWidthEdit, &width_after)
                .click(kCustomPaperCancel);
            user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        });
        // Both are put back before the checks, which read the printer again.
        spooler::set_user_is_administrator(true);
        spooler::printer_data_fail_write(0);
        EXPECT_THAT(faults, IsEmpty());
        EXPECT_EQ(message, u"The paper sizes could not be saved.");
        EXPECT_EQ(width_after, u"100.0") << "the dialog is still open with what the user typed";
        EXPECT_NE(stored(FUNC_SLOT_WIDTH_FIRST + 1), 1000);
        // Forms are written before the block. When the block fails, the new form is already there
        // and is not taken back; when the rights are gone, there is no form at all.
        EXPECT_EQ(form(u"Custom2").found, !c.rights_taken);
        DestroyWindow(page);
    }
}

TEST_F(CustomPaper, WithoutTheRightToChangeThePrinterTheSizesAreShownDisabled)
{
    run_as(false);
    set_text(FUNC_SLOT_NAME_FIRST, u"");
    // Each flag starts opposite to what is expected, so a step that never ran fails the test
    // instead of passing it.
    bool width_enabled = true, spin_enabled = true, stored_name_enabled = true, own_name_enabled = false;
    auto enabled = [](HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; };
    auto faults = edit([&](ui::Script&, ui::ScriptWindow& window) {
        window
            .run([&](HWND dialog) {
                width_enabled = enabled(dialog, kWidthEdit);
                spin_enabled = enabled(dialog, kLengthSpin);
                return std::string();
            })
            // The second slot keeps its form name as its stored name: the administrators' to change.
            .choose_index(kSlotList, 1)
            .run([&](HWND dialog) {
                stored_name_enabled = enabled(dialog, kNameEdit);
                return std::string();
            })
            .choose_index(kSlotList, 0)
            .click(kOwnNameCheck)
            .run([&](HWND dialog) {
                own_name_enabled = enabled(dialog, kNameEdit);
                return std::string();
            })
            .type(kNameEdit, u"Mine")
            .click(kCustomPaperOk);
    });
    EXPECT_THAT(faults, IsEmpty());
    EXPECT_FALSE(width_enabled);
    EXPECT_FALSE(spin_enabled);
    EXPECT_FALSE(stored_name_enabled);
    EXPECT_TRUE(own_name_enabled) << "a slot without a name takes one";
    run_as(true);
    EXPECT_FALSE(form(u"Custom1").found) << "no form is written";
    // OK still has an effect without the rights: the name reaches the sheet, while forms and sizes
    // stay as they were.
    EXPECT_EQ(current_text(FUNC_SLOT_NAME_FIRST), u"Mine") << "the name goes into the sheet's settings";
    EXPECT_EQ(current(FUNC_SLOT_WIDTH_FIRST), kMissingFormWidth);
}

}  // namespace
