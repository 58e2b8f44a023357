// The layout tab's option dialogs on their own templates: every control their tables name is on
// the template, the paper for finishing offers only the papers the model allows there, and its
// printer picture gets its framed overlay, plain on models of class 3 and 4.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/layout_dialogs/layout_dialogs.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/message_box.h"

namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr int kCancelButton = 1091;
constexpr int kFinishingPaperButton = 1003;
constexpr WORD kPaperSetting = 8;

// Returning FALSE leaves each message to the dialog manager's default handling, so a dialog made
// with this procedure holds just what its template lists and no page code has touched it.
INT_PTR no_procedure(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class OptionDialogs : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        win32::message_box_take();
    }
};

TEST_F(OptionDialogs, EveryControlOfTheTablesIsOnItsTemplate)
{
    const struct {
        int template_id;
        const CtrlTable* table;
    } dialogs[] = {
        {kFinishingPaperTemplate, &kFinishingPaperTable}, {kOptionLevelZeroTemplate, &kOptionLevelZeroTable},
        {kOptionLevelOneTemplate, &kOptionLevelOneTable}, {kOptionLevelTwoTemplate, &kOptionLevelTwoTable},
        {kLayoutOptionsTemplate, &kLayoutOptionsTable},   {kLockedJobTemplate, &kLockedJobTable},
        {kNamedJobTemplate, &kNamedJobTable},             {kBoxJobTemplate, &kBoxJobTable},
        {kTimedJobTemplate, &kTimedJobTable},
    };
    // The dialogs are created one at a time and never shown through the tab, so a control absent
    // from a template is found even where no button of the tab opens that dialog.
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.template_id);
        HWND dialog = CreateDialogParamW(GetResourceInstance(), MAKEINTRESOURCEW(d.template_id), nullptr,
                                         no_procedure, 0);
        // A template that cannot be created ends the whole test here, because the lookups below
        // need a window; the templates after it are then not checked.
        ASSERT_NE(dialog, nullptr);
        std::vector<int> missing;
        for (DWORD i = 0; i < d.table->count; ++i) {
            const CtrlInfo& row = d.table->ctrls[i];
            // A row can name two controls, its own and the text that shows its value, and
            // kNoControl stands for either one being absent. Missing IDs are gathered rather than
            // asserted one by one, so a failure lists them all for the template.
            for (int id : {row.ctrl_id, row.value_text_id})
                if (id != kNoControl && GetDlgItem(dialog, id) == nullptr)
                    missing.push_back(id);
        }
        // The locked list is optional and carries no count: a null pointer means none, and
        // kNoControl ends it.
        for (const int* id = d.table->locked_ids; id != nullptr && *id != kNoControl; ++id)
            if (GetDlgItem(dialog, *id) == nullptr)
                missing.push_back(*id);
        // These three IDs are required on each template whether or not its table has a row for
        // them; 1091 is the button the other tests click to close the dialog.
        for (int id : {1092, 1091, 1341})
            if (GetDlgItem(dialog, id) == nullptr)
                missing.push_back(id);
        EXPECT_THAT(missing, IsEmpty());
        DestroyWindow(dialog);
    }
}

TEST_F(OptionDialogs, ThePaperForFinishingOffersOnlyThePapersItsModelItemNames)
{
    // Our model's item 34 names A4, Letter, A3 and Legal (9, 1, 8, 5).
    open_tab();
    // The results live outside the script because its lambda fills them while the dialog is open,
    // and they are checked after the dialog has gone.
    std::vector<LONG> offered;
    DWORD overlay_style = 0;
    bool overlay = false;
    ui::Script user;
    // The steps are laid down before the button is pressed, since the option list and the picture
    // can be examined just while the dialog exists. The closing click on 1091 ends it.
    user.expect_dialog(kFinishingPaperTemplate)
        .run([&](HWND dialog) {
            auto context = page_context(dialog, kFinishingPaperDialog);
            const OptionList* papers = CtxFindOptionList(context.get(), kPaperSetting);
            if (papers == nullptr)
                return std::string("no paper list");
            for (LONG i = 0; i < papers->count; ++i) {
                SHORT state = 0;
                DWORD word = 0;
                // Availability is asked by position in the list, but the paper's value is what
                // gets recorded: a Letter entry at any position is kept as 1. An option with a
                // state other than 0 counts as not offered.
                if (GetOptionAvailability(dialog, kPaperSetting, i, &state, &word) && state == 0)
                    offered.push_back(static_cast<LONG>(papers->items[i].value));
            }
            HWND picture = GetDlgItem(dialog, kFramedPictureOverlay);
            overlay = picture != nullptr;
            if (overlay)
                overlay_style = static_cast<DWORD>(GetWindowLongW(picture, GWL_EXSTYLE));
            return std::string();
        })
        .png(std::string(SHEET_TEST_PICTURES_DIR) + "/paper_for_finishing.png")
        .click(kCancelButton);
    std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
    press(kFinishingPaperButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_THAT(offered, UnorderedElementsAre(9, 1, 8, 5));
    // Checked before the style, so that a missing overlay is reported as such and not as a missing
    // frame.
    ASSERT_TRUE(overlay) << "the picture's overlay";
    EXPECT_EQ(overlay_style & WS_EX_CLIENTEDGE, static_cast<DWORD>(WS_EX_CLIENTEDGE));
}

TEST_F(OptionDialogs, ThePictureOfAModelOfClassThreeOrFourHasNoFrame)
{
    const struct {
        int class_code;  // the model's item 23: its class less one
        bool framed;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_code);
        // The model has to be changed before the tab is opened on it. Each case gets a model name
        // of its own, from class_0 to class_3.
        use_model(("class_" + std::to_string(c.class_code)).c_str(),
                  [&c](json& model) { model["info"]["23"] = c.class_code; });
        open_tab();
        DWORD style = 0;
        ui::Script user;
        user.expect_dialog(kFinishingPaperTemplate)
            .run([&style](HWND dialog) {
                HWND picture = GetDlgItem(dialog, kFramedPictureOverlay);
                // Without this text a missing overlay would leave the style at 0 and pass for an
                // unframed picture in the cases 2 and 3.
                if (picture == nullptr)
                    return std::string("no overlay");
                style = static_cast<DWORD>(GetWindowLongW(picture, GWL_EXSTYLE));
                return std::string();
            })
            .click(kCancelButton);
        press(kFinishingPaperButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        // Just the client edge bit is compared, so other extended styles of the control do not
        // matter.
        EXPECT_EQ((style & WS_EX_CLIENTEDGE) != 0, c.framed);
    }
}

}  // namespace
