// The item placement dialog as the stamp tab opens it: the lock by host and rights, the
// summary of the items, and the shared font's face checked against the font list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/testing/owner_drawn.h"
#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/placement/placement_dialog.h"
#include "driver_ui/pages/shared/font_settings.h"
#include "driver_ui/pages/stamps/stamp_editor.h"
#include "driver_ui/sheet/setting_states.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/registry.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The items' settings are numbered without gaps: the tests reach all six as kFirstItem to
// kFirstItem + 5, that is 1296 to 1301.
constexpr WORD kFirstItem = 1296, kPlacementFace = 358;
constexpr int kCancelButton = 1091;

// Opens the dialog the way a user does, by pressing the button on the stamp tab, and reads the
// summary back from the real list box. A test sets its values, opens the tab and passes its checks
// to in_dialog, which runs them while the dialog is up.
class Placement : public layout_test::LayoutFixture {
protected:
    // Runs after a failed assertion too, so the cleanup here must not count on the test having got
    // as far as an open tab.
    void TearDown() override
    {
        // The font lists are tied to the page's window, so they are freed while that window still
        // exists and before the base class takes the rest down.
        if (state != nullptr) {
            if (page != nullptr && IsWindow(page))
                FreeStampFontLists(page);
        }
        // The switch is global to the process. Without this reset, a test that denied the rights
        // would leave them denied for the tests after it.
        win32::registry_set_machine_writable(true);
        LayoutFixture::TearDown();
    }
    // The stamp tab and the dialog its button opens, the steps run in it.
    void in_dialog(std::function<void(HWND)> steps)
    {
        // The script has to be in place before the button is pressed, because the press does not
        // come back until the dialog has been closed.
        ui::Script user;
        user.expect_dialog(kPlacementTemplate)
            .run([&](HWND dialog) {
                steps(dialog);
                return std::string();
            })
            .click(kCancelButton);
        // Opens the dialog, runs the steps and clicks cancel, all within this one call. The
        // lambdas may therefore capture locals by reference.
        press(kPlacementButton);
        EXPECT_THAT(user.faults(), IsEmpty());
    }
    // Gives the entries as stored, with the tab characters between their columns.
    static std::vector<std::u16string> entries(HWND dialog)
    {
        std::vector<std::u16string> out;
        HWND list = GetDlgItem(dialog, kPlacementSummary);
        // A list that is not there gives a count of zero or less, so the loop does not run and the
        // result is empty; callers check the size before they index.
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXT takes no buffer size, so the array must hold the longest entry with its
            // terminating zero.
            WCHAR text[300] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
};

// Each case changes the sheet's kind, the machine rights and the lock setting together. For a
// device sheet neither the missing rights nor a lock of 1 matters. An application's sheet is
// locked even with the rights, while a user's preferences are locked only when the lock is on and
// the rights are missing.
TEST_F(Placement, TheLockFollowsTheSheetTheHostAndTheRightsAndFailsClosed)
{
    open_tab(&kTabStamp);
    struct Case {
        const char* what;
        WORD kind_flags;
        bool machine_writable;
        LONG lock;
        int answer;
    } const cases[] = {
        {"printer properties are never locked", SHEET_KIND_DEVICE, false, 1, PLACEMENT_NO_LOCK},
        {"preferences of a user who may write the machine's settings", SHEET_KIND_USER_DEFAULT, true, 1,
         PLACEMENT_UNLOCKED},
        {"an application's sheet", SHEET_KIND_APPLICATION, true, 1, PLACEMENT_LOCKED},
        {"a user without the rights", SHEET_KIND_USER_DEFAULT, false, 1, PLACEMENT_LOCKED},
        {"a user without the rights, the lock off", SHEET_KIND_USER_DEFAULT, false, 0, PLACEMENT_NO_LOCK},
    };
    // The machine's software key, as every system has it.
    HKEY software = nullptr;
    // Has to come before the loop, because some cases take away the right to write to the
    // machine's part of the registry.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(software);
    // Kept so that the sheet goes back to its own kind before the teardown runs.
    const WORD kind = state->kind_flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->kind_flags = c.kind_flags;
        win32::registry_set_machine_writable(c.machine_writable);
        set_current(FUNC_PLACEMENT_LOCK, c.lock);
        // A new context for each case, made after the kind, the rights and the lock are set, so
        // that nothing from the case before is carried over.
        auto context = page_context(page, kStampTab);
        EXPECT_EQ(GetPlacementLock(context.get()), c.answer);
    }
    state->kind_flags = kind;
}

// The lock is set to 1 and the sheet made an application's, a pair that the lock test above shows
// to be locked whatever the rights are. The first position button stands for its group.
TEST_F(Placement, ALockedDialogShowsEveryValueButOnlyItsSummaryStaysUsable)
{
    set_current(FUNC_PLACEMENT_LOCK, 1);
    open_tab(&kTabStamp);
    state->kind_flags = SHEET_KIND_APPLICATION;
    in_dialog([&](HWND dialog) {
        for (int id : {kPlacementColourList, kPlacementFontList, kPlacementSizeList, kPlacementBold, kPlacementItalic,
                       kPlacementDefaults, kFirstPlacementPosition})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kPlacementSummary)));
        // The lock must not shorten the summary: all six items are still listed for reading.
        EXPECT_EQ(entries(dialog).size(), 6u);
    });
}

// Starts with one item on and its neighbour off, then takes items away through their availability
// and refills the list by hand.
TEST_F(Placement, TheSummaryListsTheItemsTheRulesLeaveAndTheirPlacesWhenOn)
{
    set_current(kFirstItem, 1);
    set_current(kFirstItem + 1, 0);
    open_tab(&kTabStamp);
    in_dialog([&](HWND dialog) {
        const std::vector<std::u16string> lines = entries(dialog);
        // An assertion rather than an expectation, since the lines below index the first two
        // entries.
        ASSERT_EQ(lines.size(), 6u);
        // name, the option, the place (empty for an item that is off)
        EXPECT_EQ(lines[0].substr(0, lines[0].find(u'\t')), u"User Name");
        EXPECT_NE(lines[0].back(), u'\t') << "an item that is on shows its place";
        EXPECT_EQ(lines[1].back(), u'\t') << "an item that is off shows no place";
        // Items the rules show disabled or hide are left out; with all six out, string 391.
        const CtrlInfo* summary = FindCtrlInfo(dialog, kPlacementDialog, kPlacementSummary);
        ASSERT_NE(summary, nullptr);
        auto context = page_context(dialog, kPlacementDialog);
        // One item is disabled and another hidden, so both ways of leaving an item out are tried:
        // 6 - 2 leaves the 4 entries expected below.
        ASSERT_TRUE(SetSettingAvailability(dialog, kFirstItem, STATE_DISABLED));
        ASSERT_TRUE(SetSettingAvailability(dialog, kFirstItem + 2, STATE_HIDDEN));
        // The list is refilled directly, with the control row and descriptor the dialog itself
        // uses, so the count below reflects the new availability.
        ASSERT_EQ(FillPlacementSummary(context.get(), summary, static_cast<const ListDesc*>(summary->descriptor), 1), 1);
        EXPECT_EQ(entries(dialog).size(), 4u);
        // Even ids are hidden and odd ones disabled: 1296 hidden, 1297 disabled, and so on to
        // 1301. The empty summary is thus reached with a mix of both states.
        for (WORD id = kFirstItem; id < kFirstItem + 6; ++id)
            ASSERT_TRUE(SetSettingAvailability(dialog, id, id % 2 ? STATE_DISABLED : STATE_HIDDEN));
        ASSERT_EQ(FillPlacementSummary(context.get(), summary, static_cast<const ListDesc*>(summary->descriptor), 1), 1);
        EXPECT_THAT(entries(dialog), ElementsAre(u"No settings are available."));
    });
}

// Writes a face into the current settings, runs the check and reads the setting back. Only a match
// with a whole name counts, and letter case does not matter; any other face is replaced.
TEST_F(Placement, AFaceTheFontListDoesNotOfferWhollyIsResolvedAgain)
{
    open_tab(&kTabStamp);
    const OptionList* faces = nullptr;
    {
        auto context = page_context(page, kStampTab);
        faces = CtxFindOptionList(context.get(), kPlacementFace);
    }
    ASSERT_NE(faces, nullptr);
    ASSERT_GT(faces->count, 0);
    // Taken from the list itself, so the test does not depend on which fonts the system has.
    const std::u16string offered = faces->items[0].name;
    std::u16string lower = offered;
    // Folds the letters A to Z only, which is enough to get another spelling of a name that has
    // capitals in it.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    // The third case drops the last letter of an offered name. A search that accepts prefixes
    // would find it and wrongly keep it.
    struct Case {
        const char* what;
        std::u16string face;
        bool kept;
    } const cases[] = {
        {"an offered face", offered, true},
        {"an offered face in other letters' case", lower, true},
        {"the first part of an offered face", offered.substr(0, offered.size() - 1), false},
        {"an unknown face", u"No Such Face", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dm_WriteText(kPlacementFace, record->current.devmode, record->current.settings, c.face.c_str()));
        auto context = page_context(page, kStampTab);
        // The result is 1 whether the face is kept or replaced, so only the setting read back
        // below tells the two apart.
        EXPECT_EQ(CheckPlacementFont(context.get()), 1);
        const std::u16string now = dm_TextOf(kPlacementFace, record->current.devmode, record->current.settings);
        // A kept face must come back exactly as written: the lower-case spelling is not changed to
        // that of the list.
        if (c.kept)
            EXPECT_EQ(now, c.face);
        else
            EXPECT_NE(now, c.face) << "resolved to a face of the list";
    }
}

// The list is drawn by its owner, so the owner keeps its columns: the option at the first
// stop and the place at the second, not run on after the item's name.
TEST_F(Placement, TheSummaryDrawsItsColumnsAtTheListsTabStops)
{
    set_current(kFirstItem, 1);
    open_tab(&kTabStamp);
    in_dialog([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, kPlacementSummary);
        RECT item{};
        ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)), LB_ERR);
        // The rectangle only carries two horizontal positions, 70 and 100 in dialog units, because
        // MapDialogRect scales left and right by the width of the dialog's font. With a base width
        // of 8 they become 70 * 8 / 4 = 140 and 200 pixels.
        RECT stops{70, 0, 100, 0};
        MapDialogRect(dialog, &stops);
        const owner_drawn::Entry drawn = owner_drawn::draw_entry(dialog, list, ODT_LISTBOX, 0, 0,
                                                                 item.right - item.left, item.bottom - item.top);
        const COLORREF paper = GetSysColor(COLOR_WINDOW);
        // Looks for anything other than the window colour between two horizontal positions of the
        // drawn entry.
        const auto inked = [&](int from, int to) { return drawn.inked(from, to, paper); };
        EXPECT_GT(inked(0, stops.left - 8), 0) << "the item's name";
        // The eight pixels before a stop must be blank and the eight after it must not be.
        // Together this shows that the column begins at the stop and is not the tail of the text
        // before it.
        EXPECT_EQ(inked(stops.left - 8, stops.left), 0) << "room before the option's column";
        EXPECT_GT(inked(stops.left, stops.left + 8), 0) << "the option starts at the first stop";
        EXPECT_EQ(inked(stops.right - 8, stops.right), 0) << "room before the place's column";
        EXPECT_GT(inked(stops.right, stops.right + 8), 0) << "the place starts at the second stop";
    });
}

// The position grid: its column labels stand over their radio buttons and clear of the
// summary, and the top and the bottom row each have a row of their own.
TEST_F(Placement, ThePositionGridHasARowPerEdgeAndAColumnPerPlaceBelowTheSummary)
{
    open_tab(&kTabStamp);
    in_dialog([&](HWND dialog) {
        auto rect = [dialog](int id) {
            RECT r{};
            GetWindowRect(GetDlgItem(dialog, id), &r);
            // GetWindowRect gives screen coordinates; this turns both corners, hence the 2, into
            // the dialog's own, so that the controls can be compared with each other.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT list = rect(kPlacementSummary);
        const struct {
            int label;
            int radios[3];
        } rows[] = {{1609, {1603, 1604, 1605}}, {1612, {1606, 1607, 1608}}};
        for (const auto& row : rows) {
            const RECT label = rect(row.label);
            for (int radio : row.radios) {
                const RECT r = rect(radio);
                // Two vertical ranges overlap when each starts before the other ends. A label from
                // 100 to 110 and a radio from 98 to 112 pass: 98 < 110 and 112 > 100.
                EXPECT_LT(r.top, label.bottom) << radio << " beside its row's label " << row.label;
                EXPECT_GT(r.bottom, label.top) << radio;
                EXPECT_GT(r.left, label.right) << radio;
            }
        }
        EXPECT_GE(rect(1612).top, rect(1609).bottom) << "top and bottom on rows of their own";
        // Each line holds a column's label, then its button in the top row, then its button in the
        // bottom row.
        const int columns[3][3] = {{1610, 1603, 1606}, {1611, 1604, 1607}, {1613, 1605, 1608}};
        for (const auto& column : columns) {
            const RECT label = rect(column[0]);
            EXPECT_GE(label.top, list.bottom) << column[0] << " below the summary";
            for (int i = 1; i < 3; ++i) {
                const RECT r = rect(column[i]);
                // The middle is compared, not the edges, so a button may be wider than its label:
                // one from 40 to 60 has its middle at 50 and fits a label from 45 to 55.
                const LONG middle = (r.left + r.right) / 2;
                EXPECT_TRUE(middle >= label.left && middle <= label.right) << column[i] << " under " << column[0];
                EXPECT_GE(r.top, label.bottom) << column[i];
            }
        }
    });
}

}  // namespace
