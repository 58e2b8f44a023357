// The setup wizard as the scripted user runs it from button 6021 of the layout tab's third
// variant: the step each page records and the buttons it asks for, Back, Finish and Cancel, the
// bold step text, the colours of the texts, and the description's scroll bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/wizard/wizard_pages.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/ui/ui_script.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What one page showed: its template's bold text, the step it recorded and the sheet's buttons.
struct Shown {
    int page;
    // The step held in the page's sheet record, or -1 when the page has no record.
    LONG step;
    bool back, next, finish;
    // The id of the one text in the bold font, 0 when there is none and -1 when several have it.
    int bold_text;
};

// Opens the tab that carries the wizard's button. Each test queues its user actions in a
// ui::Script first, then calls press(), and reads what the script gathered only after press() has
// returned.
class Wizard : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before the tab is used.
        if (HasFatalFailure())
            return;
        use_model("wizard", [](json& model) { add_flag(model, 47); });
        // Starting from 0 means that a step of 1 seen on the first page must have been written by
        // the page itself.
        set_current(FUNC_WIZARD_STEP, 0);
        open_tab(&kTabMainVariant3);
    }
    static HWND current_page(HWND sheet)
    {
        // The controls with the wizard's texts are children of the page and not of the sheet, so
        // lookups by id need this window.
        return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    static bool usable(HWND sheet, int id)
    {
        HWND button = GetDlgItem(sheet, id);
        // The sheet hides Next where it shows Finish, but greys out Back in place, so a button
        // counts only when it is both visible and enabled.
        return button != nullptr && IsWindowVisible(button) && IsWindowEnabled(button);
    }
    static LONG step_of(HWND page)
    {
        SheetRecord* record = GetPageData(page);
        // -1 cannot be mistaken for a recorded step, since the pages write 1 to 3 and Finish
        // writes 0.
        return record == nullptr ? -1 : dm_NumberOf(FUNC_WIZARD_STEP, record->current.devmode, record->current.settings);
    }
    // The text of the page that has the wizard's bold font, 0 for none or more than one.
    static int bold_text(HWND page)
    {
        SheetState* state = GetPageSheetState(page);
        int found = 0;
        // The step texts of all three pages. An id that is not on this page gives a null window
        // and is skipped, so one list serves every page.
        for (int id : {4910, 4911, 4912, 4940, 4941, 4942, 4970, 4971, 4972}) {
            HWND text = GetDlgItem(page, id);
            if (text == nullptr || state == nullptr || state->wizard_bold_font == nullptr)
                continue;
            if (reinterpret_cast<void*>(SendMessageW(text, WM_GETFONT, 0, 0)) == state->wizard_bold_font)
                found = found == 0 ? id : -1;
        }
        return found;
    }
    // Records what the sheet shows now, as page `page`.
    std::function<std::string(HWND)> record_into(std::vector<Shown>* shown, int page_number)
    {
        // The function runs later, while the script plays, so the page number is copied into it
        // and the vector, held by pointer, must outlive the run.
        return [shown, page_number](HWND sheet) {
            HWND page = current_page(sheet);
            shown->push_back({page_number, step_of(page), usable(sheet, kSheetBackId), usable(sheet, kSheetNextId),
                              usable(sheet, kSheetFinishId), bold_text(page)});
            return std::string();
        };
    }
};

// ElementsAre compares the recorded pages with the expected ones through this operator.
bool operator==(const Shown& a, const Shown& b)
{
    return a.page == b.page && a.step == b.step && a.back == b.back && a.next == b.next && a.finish == b.finish &&
           a.bold_text == b.bold_text;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shown.
// With it a failure prints the fields by name.
void PrintTo(const Shown& s, std::ostream* out)
{
    *out << "page " << s.page << " step " << s.step << " back " << s.back << " next " << s.next << " finish "
         << s.finish << " bold " << s.bold_text;
}

TEST_F(Wizard, EachPageRecordsItsStepAndAsksForItsButtonsAndFinishEndsTheSteps)
{
    std::vector<Shown> shown;
    ui::Script user;
    // The walk is 1, 2, back to 1, then on to 3. The return to page 1 shows that the step also
    // goes down again, from 2 to 1; the second pass over page 2 is not recorded.
    user.expect_caption(u"Setup Wizard")
        .run(record_into(&shown, 1))
        .click(kSheetNextId)
        .run(record_into(&shown, 2))
        .click(kSheetBackId)
        .run(record_into(&shown, 1))
        .click(kSheetNextId)
        .click(kSheetNextId)
        .run(record_into(&shown, 3))
        .png(std::string(SHEET_TEST_PICTURES_DIR) + "/wizard_58.png")
        .click(kSheetFinishId);
    // The script saves its picture during press(), so the directory must exist before that call.
    std::filesystem::create_directories(SHEET_TEST_PICTURES_DIR);
    press(kWizardButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // Page 1 offers Next alone, page 2 Back and Next, and page 3 Back with Finish in the place of
    // Next.
    EXPECT_THAT(shown, ElementsAre(Shown{1, 1, false, true, false, 4910}, Shown{2, 2, true, true, false, 4941},
                                   Shown{1, 1, false, true, false, 4910}, Shown{3, 3, true, false, true, 4972}));
    EXPECT_EQ(current(FUNC_WIZARD_STEP), 0) << "Finish ends the steps";
}

TEST_F(Wizard, CancelKeepsTheStepTheTabHad)
{
    // 2 differs from the 1 that the first page writes and from the 0 that Finish writes, so the
    // value left at the end tells which of them got through.
    set_current(FUNC_WIZARD_STEP, 2);
    LONG inside = -1;
    ui::Script user;
    user.expect_caption(u"Setup Wizard")
        .run([&inside](HWND sheet) {
            inside = step_of(current_page(sheet));
            return std::string();
        })
        .cancel();
    press(kWizardButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // The wizard did write its own step while open, so the 2 found afterwards is not merely a
    // value that nobody touched.
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(current(FUNC_WIZARD_STEP), 2);
}

TEST_F(Wizard, TheStepTextsLetThePicturesShowThroughAndTheDescriptionsLieOnTheWindowColour)
{
    // The answer to one colour message, and the text colour that the handler left in the device
    // context.
    struct Seen {
        LONG_PTR brush;
        COLORREF colour;
    };
    std::vector<Seen> seen;
    void* sheet_brush = nullptr;
    ui::Script user;
    user.expect_caption(u"Setup Wizard")
        .run([&](HWND sheet) {
            HWND page = current_page(sheet);
            sheet_brush = GetPageSheetState(page)->wizard_brush;
            HDC dc = GetDC(page);
            // One control for each path of WizardStaticColor: a step text, a description, and a
            // radio button that is in neither list.
            for (int id : {4911, 4916, 4919}) {
                // A marker colour, set before each message so that the colour chosen for the
                // previous control cannot pass for this one's.
                SetTextColor(dc, RGB(1, 2, 3));
                const LONG_PTR brush =
                    SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
                // SetTextColor returns the colour it replaces, so this call reads what the handler
                // chose.
                seen.push_back({brush, SetTextColor(dc, RGB(1, 2, 3))});
            }
            ReleaseDC(page, dc);
            return std::string();
        })
        .cancel();
    press(kWizardButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // Fatal, because the checks below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_NE(sheet_brush, nullptr);
    EXPECT_EQ(seen[0].brush, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(seen[0].colour, RGB(0, 0, 0));
    EXPECT_EQ(seen[1].brush, reinterpret_cast<LONG_PTR>(sheet_brush));
    EXPECT_EQ(seen[1].colour, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(seen[2].brush, 0) << "another control keeps the dialog's own colours";
    // Here page is the fixture's tab and no longer the wizard's page, which is gone. Both lead to
    // the same brush.
    EXPECT_EQ(GetPageSheetState(page)->wizard_brush, sheet_brush) << "the sheet keeps its brush after the wizard";
}

TEST_F(Wizard, TheSheetKeepsTheWizardsBrushAndBoldFontUntilItEnds)
{
    ui::Script user;
    // Two clicks on Next bring up all three pages, so each has been through its initialisation
    // with the shared brush and font.
    user.expect_caption(u"Setup Wizard").click(kSheetNextId).click(kSheetNextId).cancel();
    press(kWizardButton);
    EXPECT_THAT(user.faults(), IsEmpty());
    // Every page is gone, page 56 first: the objects its siblings painted with still live.
    void* brush = state->wizard_brush;
    // Local copies of the handles are needed, because FreeSheetStateHoldings clears the fields and
    // the handles are examined again after it.
    void* font = state->wizard_bold_font;
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(font, nullptr);
    // GetObjectType answers 0 for a handle that no longer names an object, so it tells a live
    // object here from a deleted one below.
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    // The sheet's end deletes them.
    FreeSheetStateHoldings(state);
    EXPECT_EQ(state->wizard_brush, nullptr);
    EXPECT_EQ(state->wizard_bold_font, nullptr);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST_F(Wizard, TheDescriptionHasAScrollBarOnlyWhenItsTextDoesNotFit)
{
    const struct {
        LONG finish;  // its option's text is the description
        bool bar;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finish);
        set_current(FUNC_WIZARD_TEXT, c.finish);
        // Starts as the wrong answer, so the case fails if the script never reaches the step that
        // reads the bar.
        bool bar = !c.bar;
        std::u16string text;
        ui::Script user;
        user.expect_caption(u"Setup Wizard")
            .click(kSheetNextId)
            .click(kSheetNextId)
            .run([&](HWND sheet) {
                HWND description = GetDlgItem(current_page(sheet), kWizardText);
                // ShowScrollBar adds and removes this style bit, so it follows what
                // WizardTextHandler decided last.
                bar = (GetWindowLongW(description, GWL_STYLE) & WS_VSCROLL) != 0;
                WCHAR shown[512] = {};
                GetWindowTextW(description, shown, 512);
                text = shown;
                return std::string();
            })
            .cancel();
        press(kWizardButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        // An empty description would fit as well, and the case without a bar would then pass for
        // the wrong reason.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(bar, c.bar);
    }
}

}  // namespace
