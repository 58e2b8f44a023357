// The paper tab of our printer in an application's printing-preferences sheet, driven by the
// scripted user end to end: the zoom beside the output paper, and the margins typed and stepped
// in the nested sheet reaching the user's margin store at its OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/module/sheet_pages.h"
#include "driver_ui/pages/paper/tests/paper_fixture.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::IsEmpty;
using paper_test::kPaperA4;
constexpr int kMarginPageIndex = 2;
constexpr int kLeftEdit = 1666, kTopSpin = 1677, kMarginsCheck = 1658, kOutputPaperList = 1008;

class PaperSheet : public paper_test::PaperFixture {
protected:
    // The paper tab alone in a sheet, its dialogs registered, as the sheet session makes it.
    INT_PTR show_paper_tab(const std::u16string& caption)
    {
        std::vector<const WndInfo*> registered{&kTabPaper};
        for (DWORD i = 0; i < kTabPaper.page_info->sub_dialog_count; ++i)
            registered.push_back(kTabPaper.page_info->sub_dialogs[i]);
        use_pages(registered);
        const WndInfo* shown_pages[] = {&kTabPaper};
        int count = 0;
        PROPSHEETPAGEW* records = BuildPropSheetPages(shown_pages, state, 1, &count);
        EXPECT_EQ(count, 1);
        if (records == nullptr)
            return -1;
        records[0].dwFlags |= PSP_USECALLBACK;
        records[0].hInstance = GetResourceInstance();
        records[0].lParam = reinterpret_cast<LPARAM>(record);
        records[0].pfnCallback = allow_page;
        HPROPSHEETPAGE page_handle = CreatePropertySheetPageW(&records[0]);
        std::free(records);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPTITLE;
        header.pszCaption = caption.c_str();
        header.nPages = 1;
        header.phpage = &page_handle;
        return PropertySheetW(&header);
    }
};

TEST_F(PaperSheet, MarginsTypedAndSteppedInTheNestedSheetReachTheUsersStore)
{
    state->kind_flags = SHEET_KIND_APPLICATION;
    set_current(FUNC_DM_PAPER_SIZE, kPaperA4);
    set_current(FUNC_CUSTOM_MARGINS, 0);
    set_current(1281, 0);
    set_current(262, 267);
    std::u16string zoom_before, zoom_after, left_typed;
    ui::Script user;
    user.expect_caption(u"Office Colour Properties")
        .read(kZoomEdit, &zoom_before)
        .choose(kOutputPaperList, u"A3")
        .read(kZoomEdit, &zoom_after)
        .click(kPositionSheetButton)
        .click(IDOK);
    user.expect_caption(u"Position and Margins")
        .pick_tab(kMarginPageIndex)
        .click(kMarginsCheck)
        .type(kLeftEdit, u"10.0")
        .spin(kTopSpin, true)
        .read(kLeftEdit, &left_typed)
        .click(IDOK);
    show_paper_tab(u"Office Colour");
    EXPECT_THAT(user.faults(), IsEmpty());
    EXPECT_EQ(zoom_before, u"100");
    EXPECT_EQ(zoom_after, u"143") << "A4 fitted onto A3";
    EXPECT_EQ(left_typed, u"10.0");
    EXPECT_TRUE(win32::message_box_take().empty());

    // The rectangle as the store gives it in portrait: top, bottom, right, left.
    LONG stored[4] = {};
    ASSERT_EQ(mrg_GetUserMargin(state->printer, state->model, margin_base(), kPaperA4, stored, 1), 1);
    EXPECT_EQ(stored[3], 100);
    EXPECT_EQ(stored[0], kDefaultMargin + 1) << "the top margin stepped once";
    EXPECT_EQ(stored[1], kDefaultMargin);
    EXPECT_EQ(stored[2], kDefaultMargin);
    EXPECT_EQ(current(kMarginsPerUser), 1);
}

}  // namespace
