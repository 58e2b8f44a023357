// The handlers several tabs share, on our printer's layout tab: the defaults button of an
// editable and of a read-only sheet, a control shown by a condition, the skip of the next
// page-leave check, and a setting's option list built again in place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the shared handlers on a real layout page and checks the settings, windows and context
// they leave behind. Tests build a message context with page_context, adjust its fields, call the
// handler directly and read the result through the same accessors that the sheet code uses. A
// counting default handler shows whether a call was passed on. Settings are set to values other
// than the expected ones first, so that a handler that does nothing cannot pass.
class PageHandlers : public layout_test::LayoutFixture {
protected:
    // The layout tab's row of the control.
    const CtrlInfo* row(int ctrl_id)
    {
        const CtrlInfo* ctrl = FindCtrlInfo(page, 1, ctrl_id);
        EXPECT_NE(ctrl, nullptr) << ctrl_id;
        return ctrl;
    }
    // The handler is a plain function pointer without an object, so the count is static. It
    // outlives a test, which is why the tests that read it set it to 0 first.
    static inline int default_calls = 0;
    static LONG_PTR counting_default(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*)
    {
        ++default_calls;
        // 7 differs from the 0 and 1 that DefaultsButtonHandler gives itself, so it proves that
        // the answer was passed through.
        return 7;
    }
};

// Settings whose defaults their handlers give: one copy, and the default paper's width.
constexpr WORD kBackToDefault[] = {FUNC_DM_COPIES, FUNC_DM_PAPER_WIDTH, 0};

TEST_F(PageHandlers, OnAReadOnlySheetTheDefaultsButtonPutsItsSettingsBackAndAsksForARefresh)
{
    open_tab();
    DddPair paper{};
    WORD status = 0;
    // The expected width is read from the model instead of being written here, so the test follows
    // the model's data.
    ASSERT_TRUE(ddd_GetDefaultPaperSizes(context, FUNC_DM_PAPER_SIZE, &paper, &status));
    set_current(FUNC_DM_COPIES, 5);
    // Half the default width cannot be mistaken for the default after the reset.
    set_current(FUNC_DM_PAPER_WIDTH, paper.width / 2);
    // Orientation is missing from kBackToDefault and serves as the control: it must still be
    // landscape afterwards.
    set_current(FUNC_DM_ORIENTATION, DMORIENT_LANDSCAPE);
    auto message = page_context(page, 1);
    // The read-only branch is chosen by this field. The default handler is set as well, so that a
    // wrong call to it would be counted.
    message->editable = 0;
    message->default_handler = counting_default;
    default_calls = 0;
    const CtrlInfo* button = row(3855);
    EXPECT_EQ(DefaultsButtonHandler(message.get(), WM_COMMAND, 3855, 0, button, nullptr, kBackToDefault), 0);
    EXPECT_EQ(default_calls, 0) << "the button's own action needs an editable sheet";
    EXPECT_EQ(current(FUNC_DM_COPIES), 1);
    EXPECT_EQ(current(FUNC_DM_PAPER_WIDTH), paper.width);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), DMORIENT_LANDSCAPE) << "not in the list";
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 3855));
    EXPECT_EQ(MsgCtxGetRefresh(message.get()), 1);
    // The list in the context ends with 0, as the one passed in does; the loop gathers the ids so
    // that their order is checked too.
    std::vector<WORD> changed;
    for (const WORD* id = MsgCtxGetChanged(message.get()); id != nullptr && *id != 0; ++id)
        changed.push_back(*id);
    EXPECT_THAT(changed, ElementsAre(FUNC_DM_COPIES, FUNC_DM_PAPER_WIDTH));
}

TEST_F(PageHandlers, OnAnEditableSheetTheDefaultsButtonRunsItsOwnAction)
{
    open_tab();
    set_current(FUNC_DM_COPIES, 5);
    auto message = page_context(page, 1);
    message->editable = 1;
    message->default_handler = counting_default;
    default_calls = 0;
    EXPECT_EQ(DefaultsButtonHandler(message.get(), WM_COMMAND, 3855, 0, row(3855), nullptr, kBackToDefault), 7);
    EXPECT_EQ(default_calls, 1);
    // The counting handler resets nothing, so 5 copies show that the button's list was not applied
    // as well.
    EXPECT_EQ(current(FUNC_DM_COPIES), 5);
    EXPECT_EQ(MsgCtxGetChanged(message.get()), nullptr);
}

TEST_F(PageHandlers, TheDefaultsButtonAnswersOneWithoutItsListAndZeroForOtherMessages)
{
    open_tab();
    set_current(FUNC_DM_COPIES, 5);
    auto message = page_context(page, 1);
    message->editable = 0;
    // Without a list the handler still moves the focus, then answers 1 before it touches a
    // setting.
    EXPECT_EQ(DefaultsButtonHandler(message.get(), WM_COMMAND, 3855, 0, row(3855), nullptr, nullptr), 1);
    // The message is checked before the list, so a timer message with a valid list changes
    // nothing.
    EXPECT_EQ(DefaultsButtonHandler(message.get(), WM_TIMER, 3855, 0, row(3855), nullptr, kBackToDefault), 0);
    EXPECT_EQ(current(FUNC_DM_COPIES), 5);
    EXPECT_EQ(MsgCtxGetChanged(message.get()), nullptr) << "no refresh";
}

TEST_F(PageHandlers, AResetWritesTheModelsDefaultAndWithoutOneWhatTheCallerAsks)
{
    // The job comment's model default is an empty text; a model without the setting has none.
    struct Case {
        AbsentDefault absent;
        std::u16string after;
    };
    // Two models with two cases each make four runs. Only the model without the setting, asked to
    // leave it, keeps "weekly"; the other three end with an empty text.
    const struct {
        bool model_knows;
        std::vector<Case> cases;
    } models[] = {
        {true, {{AbsentDefault::kLeave, u""}, {AbsentDefault::kEmptyText, u""}}},
        {false, {{AbsentDefault::kLeave, u"weekly"}, {AbsentDefault::kEmptyText, u""}}},
    };
    for (const auto& m : models) {
        // The model is replaced only in the second pass, so the first runs on the fixture's own
        // model. The order of the table's rows matters for that.
        if (!m.model_knows)
            use_model("no_comment", [](json& model) {
                json& settings = model["records"]["4"];
                for (auto it = settings.begin(); it != settings.end(); ++it)
                    if ((*it)["id"] == 1831) {
                        // Erasing makes the iterator invalid, so the loop must end here.
                        settings.erase(it);
                        break;
                    }
            });
        for (const Case& c : m.cases) {
            SCOPED_TRACE(testing::Message() << m.model_knows << " " << static_cast<int>(c.absent));
            // The pointers are fetched in each case because the model may have been replaced since
            // the last one.
            void* devmode = record->current.devmode;
            void* settings = record->current.settings;
            // The text is written anew for each case, since the case before may have emptied it.
            ASSERT_TRUE(dm_WriteText(1831, devmode, settings, u"weekly"));
            // The call succeeds even when there is no default and the text is left alone; leaving
            // it is not a failure.
            EXPECT_TRUE(ResetSettingToModelDefault(state->model, devmode, settings, 1831, c.absent));
            EXPECT_EQ(dm_TextOf(1831, devmode, settings), c.after);
        }
    }
}

TEST_F(PageHandlers, AControlAndItsLabelAreShownOnlyWhileTheConditionHolds)
{
    // Both-sided printing is set before the tab opens, and the conditions below are judged against
    // this value.
    set_current(FUNC_DM_DUPLEX, DMDUP_VERTICAL);
    open_tab();
    const CtrlInfo* duplex = row(1012);
    const struct {
        // The fields are the control, the setting, whether the value counts, and the value. With 0
        // in the third place the value is ignored, so the first case holds for any value of the
        // setting.
        CtrlCondition condition;
        int answer;
        bool shown;
    } cases[] = {
        {{1012, FUNC_DM_DUPLEX, 0, 0}, 1, true},                  // the same setting
        {{1012, FUNC_DM_DUPLEX, 1, DMDUP_VERTICAL}, 1, true},     // and its value
        {{1012, FUNC_DM_DUPLEX, 1, DMDUP_HORIZONTAL}, 1, false},  // another value
        {{1012, FUNC_DM_COLLATE, 0, 0}, 1, false},                // another setting
        {{4242, FUNC_DM_DUPLEX, 0, 0}, 0, false},                 // no such control: untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition.value);
        // Shown and enabled first, so that each case shows what it changes.
        for (int id : {1012, 1179}) {
            // 1179 is the label that goes with 1012; both must always change together.
            ShowWindow(GetDlgItem(page, id), SW_SHOW);
            EnableWindow(GetDlgItem(page, id), TRUE);
        }
        auto context = page_context(page, 1);
        EXPECT_EQ(ShowByCondition(context.get(), page, duplex, &c.condition), c.answer);
        // When the condition cannot be evaluated, the windows keep the shown and enabled state
        // given just above.
        const bool untouched = c.answer == 0;
        for (int id : {1012, 1179}) {
            EXPECT_EQ(visible(id), c.shown || untouched) << id;
            EXPECT_EQ(enabled(id), c.shown || untouched) << id;
        }
    }
}

TEST_F(PageHandlers, TheNextLeaveSkipsItsCheckOnlyForAModelWithTheFlag)
{
    // On the third variant without the printer the rules refuse the buttons' dialogs, so the
    // flag the buttons set is still there afterwards (an opened dialog's activation clears it).
    use_model("skip", [](json& model) {
        add_flag(model, 47);
        add_flag(model, 46);
    });
    open_tab(&kTabMainVariant3);
    state->printer = nullptr;
    // Flags from 32 on are in the second DWORD: 46 - 32 = 14, so the mask is 0x4000.
    const DWORD flag46 = 1u << (46 - 32);
    const DWORD option_level_1 = 0x8000000;
    for (bool flagged : {false, true}) {
        state->model_flags[0] |= option_level_1;
        // The flag is set or cleared while the tab is open, so the handlers must read it at the
        // time of the call.
        state->model_flags[1] = flagged ? state->model_flags[1] | flag46 : state->model_flags[1] & ~flag46;
        for (int button : {0, 1001, 1004}) {
            SCOPED_TRACE(testing::Message() << "flag " << flagged << ", button " << button);
            // The skip mark is cleared before each button; otherwise the one before would decide
            // the result.
            SetSkipValidation(state, 0);
            ui::Script user;  // no dialog opens
            // Button 0 stands for the direct call. The other two reach the same function through a
            // press.
            if (button == 0)
                EXPECT_EQ(SetSkipValidationIfFlagged(state), 1);
            else
                press(button);
            EXPECT_THAT(user.faults(), IsEmpty());
            EXPECT_EQ(state->skip_validation, flagged ? 1 : 0);
        }
    }
    // The printer taken away above is put back before the test ends.
    state->printer = printer;
    // The answer is 1 without a sheet too.
    EXPECT_EQ(SetSkipValidationIfFlagged(nullptr), 1);
}

TEST_F(PageHandlers, AnOptionListIsBuiltAgainInPlaceAndItsStatesFollowItsLength)
{
    open_tab();
    auto message = page_context(page, 1);
    const OptionList* before = CtxFindOptionList(message.get(), FUNC_DM_DUPLEX);
    ASSERT_NE(before, nullptr);
    // The count is saved as a number, because the list may be replaced by the reload and must not
    // be read through the old pointer.
    const LONG count = before->count;
    EXPECT_EQ(ReloadOptionList(message.get(), FUNC_DM_DUPLEX), 1);
    const OptionList* after = CtxFindOptionList(message.get(), FUNC_DM_DUPLEX);
    ASSERT_NE(after, nullptr);
    // The control must find the new list by itself, without being told of the reload.
    EXPECT_EQ(GetCtrlCurOptionList(page, row(1012)), after) << "the list's control reads the new list";
    EXPECT_EQ(after->count, count);
    const SettingState* states = SheetFindSettingState(page, FUNC_DM_DUPLEX);
    ASSERT_NE(states, nullptr);
    // There must be one state per option, or an index into the list would miss its state.
    EXPECT_EQ(states->option_count, count);

    EXPECT_EQ(ReloadOptionList(message.get(), 0x7FF0), 0) << "a list nobody holds";
    EXPECT_EQ(ReloadOptionList(nullptr, FUNC_DM_DUPLEX), 0);
    // The two failed calls must leave the cached list as it was.
    EXPECT_EQ(CtxFindOptionList(message.get(), FUNC_DM_DUPLEX), after);
}

TEST_F(PageHandlers, TheOptionsOfASettingAreCountedAgainOnlyOnARegisteredTab)
{
    open_tab();
    EXPECT_EQ(ReloadSettingOptions(page, 1, FUNC_DM_DUPLEX), 1);
    EXPECT_EQ(ReloadSettingOptions(page, 77, FUNC_DM_DUPLEX), 0) << "a tab without a table";
    // No control of the tab shows the orientation: its list is built to be counted and given back.
    auto message = page_context(page, 1);
    // This is the precondition of the two checks below: if a control held the list already,
    // finding none afterwards would not be possible.
    ASSERT_EQ(CtxFindOptionList(message.get(), FUNC_DM_ORIENTATION), nullptr);
    EXPECT_EQ(ReloadSettingOptions(page, 1, FUNC_DM_ORIENTATION), 1);
    EXPECT_EQ(CtxFindOptionList(message.get(), FUNC_DM_ORIENTATION), nullptr) << "nothing is left cached";
    // An unknown setting fails even on a tab that has a table.
    EXPECT_EQ(ReloadSettingOptions(page, 1, 0x7FF0), 0) << "a setting the model lacks";
}

}  // namespace
