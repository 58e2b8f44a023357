// The user-size dialog as the scripted user opens it from the layout tab's button: a length
// below the width is refused with the message of the side typed, the unit radios relabel the
// dialog, and an inch value left as it was keeps the exact millimetres stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/model/setting_ids.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/paper_source/paper_source_handlers.h"
#include "driver_ui/pages/user_size/user_size_dialog.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;
constexpr int kCancelButton = 1091;

// The layout tab's sheet on our printer.
class SizeFixture : public layout_test::LayoutFixture {};

class UserSizeDialog : public SizeFixture {
protected:
    void SetUp() override
    {
        SizeFixture::SetUp();
        if (HasFatalFailure())
            return;
        use_model("third", [](json& model) { add_flag(model, 47); });
        set_current(FUNC_FREE_WIDTH, 2100);
        set_current(FUNC_FREE_LENGTH, 2970);
        open_tab(&kTabMainVariant3);
        win32::message_box_take();
    }
    // The dialog the tab's button opens.
    static ui::ScriptWindow& size_dialog(ui::Script& user) { return user.expect_dialog(layout_test::kUserSizeTemplate); }
};

TEST_F(UserSizeDialog, ALengthBelowTheWidthIsRefusedWithTheMessageOfTheSideTyped)
{
    struct Case {
        int typed_into;
        const char16_t* text;
        int leave_to;
        LONG length_before;
        const char16_t* message;
    };
    const Case cases[] = {
        {kUserLengthEdit, u"200.0", kUserWidthEdit, 2970, u"The length must not be smaller than the width."},
        {kUserWidthEdit, u"250.0", kUserLengthEdit, 2400, u"The width must not be larger than the length."},
    };
    for (const Case& c : cases) {
        set_current(FUNC_FREE_WIDTH, 2100);
        set_current(FUNC_FREE_LENGTH, c.length_before);
        std::u16string message;
        ui::Script user;
        size_dialog(user).type(c.typed_into, c.text).click(c.leave_to).click(kCancelButton);
        user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
        press(kUserSizeButton);
        EXPECT_THAT(user.faults(), IsEmpty()) << c.typed_into;
        EXPECT_EQ(message, c.message) << c.typed_into;
        EXPECT_EQ(current(FUNC_FREE_WIDTH), 2100) << c.typed_into;
        EXPECT_EQ(current(FUNC_FREE_LENGTH), c.length_before) << c.typed_into;
    }
}

TEST_F(UserSizeDialog, TheInchRadioRelabelsBothUnitsAndTheMillimetreOneBringsThemBack)
{
    std::u16string width_inch, length_inch, width_mm, length_mm, range_inch;
    ui::Script user;
    size_dialog(user)
        .click(kUserInchRadio)
        .read(kUserWidthUnit, &width_inch)
        .read(kUserLengthUnit, &length_inch)
        .read(kUserWidthRange, &range_inch)
        .click(kUserMetricRadio)
        .read(kUserWidthUnit, &width_mm)
        .read(kUserLengthUnit, &length_mm)
        .click(kCancelButton);
    press(kUserSizeButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(width_inch, u"inch");
    EXPECT_EQ(length_inch, u"inch");
    EXPECT_EQ(width_mm, u"mm");
    EXPECT_EQ(length_mm, u"mm");
    EXPECT_EQ(range_inch, u"Custom &Width (3.54-11.69):") << "the range in inches";
}

TEST_F(UserSizeDialog, InInchesAWidthLeftAsItWasKeepsTheExactMillimetres)
{
    struct Case {
        const char16_t* typed;  // null: the text is left as it is
        LONG stored;
    };
    // 210.2 mm shows as 8.28 inches, which is 210.3 mm: only a typed value is converted.
    for (const Case& c : {Case{nullptr, 2102}, Case{u"8.50", 2159}}) {
        set_current(FUNC_FREE_WIDTH, 2102);
        set_current(FUNC_FREE_LENGTH, 2970);
        std::u16string shown;
        ui::Script user;
        ui::ScriptWindow& dialog = size_dialog(user).click(kUserInchRadio).read(kUserWidthEdit, &shown);
        if (c.typed != nullptr)
            dialog.type(kUserWidthEdit, c.typed);
        else
            dialog.click(kUserWidthEdit);
        dialog.click(kUserLengthEdit).click(kUserSizeOk);
        press(kUserSizeButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        for (const auto& box : win32::message_box_take())
            ADD_FAILURE() << win32::wide_to_utf8(box.text);
        EXPECT_EQ(shown, u"8.28");
        EXPECT_EQ(current(FUNC_FREE_WIDTH), c.stored);
        EXPECT_EQ(current(FUNC_FREE_LENGTH), 2970);
    }
}

TEST_F(UserSizeDialog, TheReconciledInchValueKeepsTheStoredOneOrStaysInsideTheRange)
{
    struct Case {
        LONG typed, stored, expected;
    };
    const Case cases[] = {
        {828, 2102, 2102},  // the stored value's own inch form
        {850, 2102, 2159},  // another value, converted
        {354, 2102, 900},   // the range's lower end in inches is held at the range
        {1169, 2102, 2969}, // a value inside the range in inches stays inside it
        {1200, 2102, 3048}, // outside the range: converted as it is, for the range check to refuse
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReconcileInchValue(c.typed, c.stored, 900, 2970), c.expected) << c.typed;
}

// The user-defined size chosen in the layout tab's paper dialog opens the size dialog at once,
// which refuses a length below the width there too.
TEST_F(SizeFixture, TheCustomSizeChosenInThePaperDialogOpensTheSizeDialogThatRefusesALengthBelowTheWidth)
{
    // Our model refuses the free size on any paper source; without those rules it is chosen.
    use_model("free_size", [](json& model) { model["records"]["14"][11]["rules7"] = json::array(); });
    set_current(FUNC_DM_PAPER_SIZE, 9);
    set_current(FUNC_FREE_WIDTH, 2100);
    set_current(FUNC_FREE_LENGTH, 2970);
    open_tab();
    std::u16string message;
    ui::Script user;
    user.expect_dialog(3731).choose(kPaperSizeList, u"Custom Size").click(1092);
    user.expect_dialog(layout_test::kUserSizeTemplate).type(kUserLengthEdit, u"100.0").click(kUserWidthEdit).click(kCancelButton);
    user.expect_caption(u"Printer Settings").read(ui::kMessageBoxTextId, &message).ok();
    press(3855);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(message, u"The length must not be smaller than the width.");
    EXPECT_EQ(current(FUNC_FREE_LENGTH), 2970);
}

}  // namespace
