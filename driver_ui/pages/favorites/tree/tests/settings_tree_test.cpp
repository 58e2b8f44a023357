// The favourite settings tree of dialog 36 as the scripted user sees it: the texts, nesting
// and expanded state of its items for the favourite selected in the list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "driver_ui/pages/favorites/tests/favorites_fixture.h"
#include "driver_ui/pages/favorites/tree/settings_tree.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui_script.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using favorites_test::kCancel;

// The box code and the pass code have two ids each here. The job type test writes the same text to
// the four of them, so its result does not depend on which id a row of the tree reads.
constexpr WORD FUNC_JOB_TYPE = 334, FUNC_BOX_CODE = 436, FUNC_BOX_CODE_STORED = 1858;
constexpr WORD FUNC_PASS_CODE = 5130, FUNC_PASS_CODE_STORED = 5159;
constexpr WORD FUNC_PAPER = 8, FUNC_ORIENTATION = 7;
// kPortrait serves twice in the margins test: as the value written to the orientation setting and
// as the orientation argument when the margins are stored.
constexpr LONG kPortrait = 1, kPaperA4 = 9;

// Tests store favourites with store_own, then read the dialog's tree through tree_of or trees_of.
// A tree comes back as a flat list in display order, where an item's descendants follow it with a
// greater depth; the static helpers search that list by the start of a text. Rows count from 0 and
// favourite 1 takes row 0, so with own favourites 3 and 4, row 1 is favourite 3 and row 2 is
// favourite 4.
class SettingsTree : public favorites_test::FavoritesFixture {
protected:
    // Favourite 1 the sheet's settings, and the user's own favourites after it as `edit`
    // changes the sheet's settings for each.
    template <typename Edit>
    void store_own(std::vector<WORD> numbers, Edit edit)
    {
        store(1, u"Eco Printing", 0);
        std::vector<WORD> list{1};
        for (WORD n : numbers) {
            // The edit is given the favourite's number, so one callable can treat several
            // favourites differently. It runs inside this call, which is why capturing the locals
            // by reference is enough.
            store(n, (u"Own " + win32::utf8_to_wide(std::to_string(n))).c_str(), 1,
                  [&](BYTE* image, BYTE* block) { edit(n, image, block); });
            list.push_back(n);
        }
        // The order of this list is the order of the rows the tests choose: {3, 4} gives the index
        // 1, 3, 4.
        write_index(list);
        mark_presets_current();
    }
    // The tree of each row in turn, as the user selects them in dialog 36.
    std::vector<std::vector<ui::TreeViewItem>> trees_of(const std::vector<int>& rows)
    {
        std::vector<std::vector<ui::TreeViewItem>> trees;
        open_tab();
        // The user's steps are laid down before the button is pressed, and they are played while
        // the dialog is open. The lambda may therefore hold `trees` by reference: it is filled by
        // the time press returns.
        ui::Script user;
        ui::ScriptWindow& manage = user.expect_dialog(kManageDialogTemplate);
        for (int row : rows)
            manage.choose_index(kFavoriteListBox, row).run([&trees](HWND dialog) {
                // The items are copied at this step, straight after the row is chosen, because
                // choosing the next row builds the same control's tree anew.
                trees.push_back(ui::tree_view_items(GetDlgItem(dialog, kSettingsTree)));
                return std::string();
            });
        manage.click(kCancel);
        press(kManageFavoritesButton);
        EXPECT_THAT(user.faults(), IsEmpty());
        return trees;
    }
    std::vector<ui::TreeViewItem> tree_of(int row) { return trees_of({row}).front(); }
    // Every setting the model gives a default takes it.
    void to_model_defaults(BYTE* image, BYTE* block) const
    {
        // The range runs past 0x9000 so that pseudo-FuncIDs are tried as well. An id without a
        // default is skipped and keeps the value the favourite already had, so an edit that must
        // survive has to be made after this call.
        for (int id = 1; id < 0xA000; ++id) {
            ULONG_PTR cell = 0;
            WORD type = 0, status = 0;
            if (!ddd_GetDefaultValue(state->model, static_cast<WORD>(id), &cell, &type, &status))
                continue;
            // The cell is either the number itself or a pointer to the text, and the type tells
            // which. Reading a number as a pointer would crash, so the type is tested before the
            // cell is used.
            if (type == VALUE_WTEXT)
                dm_WriteText(static_cast<WORD>(id), image, block, reinterpret_cast<const WCHAR*>(cell));
            else
                dm_WriteNumber(static_cast<WORD>(id), image, block, static_cast<LONG>(cell));
            // Freed after the write, since for a text the write reads through the cell.
            ddd_FreeDefaultValue(cell, type);
        }
    }

    static std::string text(const ui::TreeViewItem& item) { return win32::wide_to_utf8(item.text); }
    // The texts of the items right below the first item whose text starts with `prefix`.
    static std::vector<std::string> children(const std::vector<ui::TreeViewItem>& tree, const std::string& prefix)
    {
        std::vector<std::string> out;
        // rfind with position 0 can match at the start alone, so this is a "starts with" test. The
        // first match wins: "Layout" finds the top heading and not the later setting node "Layout
        // : ...", because a heading comes before what it holds.
        auto at = std::find_if(tree.begin(), tree.end(), [&](const auto& i) { return text(i).rfind(prefix, 0) == 0; });
        // A missing parent gives one telling text instead of an empty list, so that it cannot pass
        // for a parent without children.
        if (at == tree.end())
            return {"<no " + prefix + ">"};
        // The walk ends at the first item that is no deeper than the parent, which is where its
        // subtree ends. Deeper descendants are passed over: for a parent at depth 0, items at
        // depth 1 are taken and items at depth 2 are not.
        for (auto i = at + 1; i != tree.end() && i->depth > at->depth; ++i)
            if (i->depth == at->depth + 1)
                out.push_back(text(*i));
        return out;
    }
    // The result points into `tree` and is valid as long as that vector is; null when no text
    // starts with the prefix. The mark belongs to the text, so "Copies" does not find "*Copies :
    // 3".
    static const ui::TreeViewItem* find(const std::vector<ui::TreeViewItem>& tree, const std::string& prefix)
    {
        for (const ui::TreeViewItem& i : tree)
            if (text(i).rfind(prefix, 0) == 0)
                return &i;
        return nullptr;
    }
    static std::vector<std::string> texts(const std::vector<ui::TreeViewItem>& tree)
    {
        std::vector<std::string> out;
        for (const ui::TreeViewItem& i : tree)
            out.push_back(text(i));
        return out;
    }
    // The names of texts "<mark><name> : <value>".
    static std::vector<std::string> names(const std::vector<std::string>& nodes)
    {
        std::vector<std::string> out;
        // The mark stays part of the name: "*Left Margin : 10.0" becomes "*Left Margin". A heading
        // has no " : ", so find gives npos and substr keeps the whole text.
        for (const std::string& n : nodes)
            out.push_back(n.substr(0, n.find(" : ")));
        return out;
    }
};

TEST_F(SettingsTree, AFavouriteAtTheModelDefaultsShowsNoMarkAndNothingExpanded)
{
    store_own({3}, [this](WORD, BYTE* image, BYTE* block) { to_model_defaults(image, block); });
    const std::vector<ui::TreeViewItem> tree = tree_of(1);
    ASSERT_FALSE(tree.empty());
    for (const ui::TreeViewItem& item : tree) {
        EXPECT_NE(text(item).front(), '*') << text(item);
        EXPECT_FALSE(item.expanded) << text(item);
    }
    // The headings in the order of the pages; the fax tab's only on models that have it.
    std::vector<std::string> top;
    for (const ui::TreeViewItem& item : tree)
        if (item.depth == 0) {
            top.push_back(text(item));
            EXPECT_TRUE(item.has_children) << "a heading without children is removed: " << text(item);
        }
    EXPECT_THAT(top, ElementsAre("Layout", "Quality", "Page Layout", "Advanced"));
    EXPECT_THAT(names(children(tree, "Layout")),
                ElementsAre("Job Type", "Paper", "2-sided Printing", "Staple", "Collate", "Hole Punch", "Holes",
                            "Paper Options", "Output Tray", "Offset Stacking", "Color Mode", "Copies"));
    EXPECT_THAT(names(children(tree, "Position and Margins")), ElementsAre("Layout", "Length Correction", "Margins",
                                                                           "Edge-to-Edge Printing"))
        << "a group is named by its setting; margins only while the favourite keeps them";
    // The group and its first setting share a name. The search meets the group first, so these are
    // the group's children.
    EXPECT_THAT(names(children(tree, "Color Levels")), ElementsAre("Color Levels", "Level Set 0", "Level Set 1",
                                                                   "Level Set 2", "Level Set 3"));
}

TEST_F(SettingsTree, TheJobTypeChoosesItsChildrenAndAJobCodeShowsOnlyAsAsterisks)
{
    struct Case {
        LONG job_type;
        const char16_t* code;  // the sheet's job code, which the favourite shows
        std::vector<std::string> children;
    } const cases[] = {
        {1, u"", {"User Name : ", "Pass Code : ", "Completion Notice", "Job Comment : "}},
        {1, u"1234", {"User Name : ", "*Pass Code : ****", "Completion Notice", "Job Comment : "}},
        {2, u"", {"User Name : ", "Completion Notice", "Job Comment : "}},
        {3, u"1234", {"Box Number : ", "*Box Code : ****", "Completion Notice", "Job Comment : "}},
        {3, u"1", {"Box Number : ", "*Box Code : ****", "Completion Notice", "Job Comment : "}},
        {3, u"", {"Box Number : ", "Box Code : ", "Completion Notice", "Job Comment : "}},
        {4, u"", {"Hour : 0", "Minute : 0", "Completion Notice", "Job Comment : "}},
        {6, u"", {}},
    };
    // The cases share one fixture, so each writes its code again, the empty one included;
    // otherwise a code from the case before would still be there. Two cases pin down the masking:
    // "1" and "1234" both show four asterisks, so the length of the code does not show either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job_type);
        // The code goes into the sheet's current settings and not through the favourite's edit,
        // since the tree takes it from the sheet.
        for (WORD id : {FUNC_BOX_CODE, FUNC_BOX_CODE_STORED, FUNC_PASS_CODE, FUNC_PASS_CODE_STORED})
            ASSERT_TRUE(dm_WriteText(id, record->current.devmode, record->current.settings, c.code));
        store_own({3}, [&](WORD, BYTE* image, BYTE* block) {
            ASSERT_TRUE(dm_WriteNumber(FUNC_JOB_TYPE, image, block, c.job_type));
        });
        const std::vector<ui::TreeViewItem> tree = tree_of(1);
        // Whether the node is marked depends on the case's job type being the model's default or
        // not, so both forms are looked for.
        const ui::TreeViewItem* job = find(tree, "*Job Type : ");
        const bool at_default = job == nullptr;
        if (at_default)
            job = find(tree, "Job Type : ");
        ASSERT_NE(job, nullptr);
        // The node's full text is the prefix here, mark included, so that children() settles on
        // the node just found.
        std::vector<std::string> under = children(tree, text(*job));
        // The completion notice shows its value: compare it by name.
        for (std::string& n : under)
            if (n.find("Completion Notice") != std::string::npos)
                n = "Completion Notice";
        EXPECT_THAT(under, ElementsAreArray(c.children));
        // The whole tree is searched, not just the job type's children, so a code shown under some
        // other heading would fail too.
        for (const std::string& n : texts(tree))
            EXPECT_EQ(n.find("1234"), std::string::npos) << "the code itself never shows: " << n;
        // trees_of opens the tab itself, so it is closed before the next case.
        close_tab();
    }
}

TEST_F(SettingsTree, AChangedSettingIsMarkedAndItsHeadingsExpandedAndTheTreeFollowsTheSelection)
{
    store_own({3, 4}, [this](WORD n, BYTE* image, BYTE* block) {
        to_model_defaults(image, block);
        if (n == 4) {
            ASSERT_TRUE(dm_WriteNumber(FUNC_DM_COPIES, image, block, 3));
        }
    });
    // Row 2 is favourite 4, with 3 copies, and row 1 is favourite 3, at the defaults. Going there
    // and back shows that neither marks nor expanded headings carry over from one selection to the
    // next.
    const auto trees = trees_of({2, 1, 2});
    ASSERT_EQ(trees.size(), 3u);
    const ui::TreeViewItem* copies = find(trees[0], "*Copies : ");
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(text(*copies), "*Copies : 3");
    EXPECT_TRUE(find(trees[0], "Layout")->expanded) << "its heading shows it";
    // A heading beside the changed one stays closed: the difference opens just the headings above
    // it.
    EXPECT_FALSE(find(trees[0], "Quality")->expanded);
    EXPECT_EQ(find(trees[1], "*Copies"), nullptr) << "the next favourite's own tree";
    EXPECT_FALSE(find(trees[1], "Layout")->expanded);
    EXPECT_EQ(texts(trees[2]), texts(trees[0])) << "and back";
}

TEST_F(SettingsTree, NamesStartingWithABangNeverShowAndHeadingsLeftEmptyGo)
{
    // The names are changed in the model, which is where the tree gets them. The bang is put in
    // front of the existing name, so the test does not need to know the names themselves.
    use_model("bang_names", [](json& model) {
        for (json& setting : model["records"]["4"]) {
            const int id = setting["id"].get<int>();
            // Every setting of one heading (the profile files go by the names of their switches),
            // a setting of another, and a group with its children.
            if (id == 286 || id == 287 || id == 288 || id == 1303 || id == 1304 || id == 1314 || id == 0x9010)
                setting["name"] = "!" + setting["name"].get<std::string>();
            // A name of two lines shows its first.
            if (id == 12)
                setting["name"] = "Copies\nof each page";
        }
    });
    store_own({}, [](WORD, BYTE*, BYTE*) {});
    const std::vector<ui::TreeViewItem> tree = tree_of(0);
    for (const std::string& n : texts(tree))
        EXPECT_EQ(n.find('!'), std::string::npos) << n;
    // Of this heading one setting is hidden and the rest stay, while "Color Profiles" loses its
    // last child below and goes as a whole.
    EXPECT_THAT(names(children(tree, "Color Adjustment")), ElementsAre("All Colors", "Red", "Green", "Blue"));
    EXPECT_EQ(find(tree, "Color Profiles"), nullptr);
    EXPECT_NE(find(tree, "Color Levels"), nullptr);
    EXPECT_THAT(names(children(tree, "Page Layout")), Not(Contains("Position and Margins")));
    // The " : " in the prefix matters: without it the top heading "Layout", which is still there,
    // would match.
    EXPECT_EQ(find(tree, "Layout : "), nullptr) << "the group's children went with it";
    // The second line of the changed name is gone: had it been kept, the text would not have
    // "Copies" directly followed by " : 1".
    EXPECT_NE(find(tree, "Copies : 1"), nullptr);
}

TEST_F(SettingsTree, AFavouriteThatKeepsMarginsShowsThemPerPaperWithTheDifferingOnesExpanded)
{
    // The first write makes the favourite keep margins; the second sets the orientation for which
    // the rectangle below is stored.
    store_own({3}, [](WORD, BYTE* image, BYTE* block) {
        ASSERT_TRUE(dm_WriteNumber(FUNC_FAVORITE_MARGINS, image, block, 1));
        ASSERT_TRUE(dm_WriteNumber(FUNC_ORIENTATION, image, block, kPortrait));
    });
    // Left 10 mm on A4; the store's rectangle is top, bottom, right, left.
    const LONG a4[4] = {46, 46, 46, 100};
    // The margins are stored under favourite 3, the orientation and the paper's code as text, "9"
    // for A4. Other papers get none, so their nodes must show no difference.
    ASSERT_TRUE(fav_WriteMargin(state->printer, state->model, 3, kPortrait, u"9", a4));
    const std::vector<ui::TreeViewItem> tree = tree_of(1);
    const ui::TreeViewItem* heading = find(tree, "Paper Margins");
    ASSERT_NE(heading, nullptr);
    // One differing margin, A4's left, has to open the headings above it up to the page's own.
    EXPECT_TRUE(heading->expanded);
    EXPECT_TRUE(find(tree, "Margins")->expanded);
    EXPECT_TRUE(find(tree, "Position and Margins")->expanded);
    EXPECT_TRUE(find(tree, "Page Layout")->expanded);
    // One node per paper of the model, in its order.
    const std::vector<std::string> papers = children(tree, "Paper Margins");
    WORD count = 0, status = 0;
    DddRecord* record_of_8 = nullptr;
    // The paper setting has one option per paper, so the record's option count is the expected
    // number of nodes. The record itself is not read and is freed at once.
    ASSERT_TRUE(ddd_GetSettingRecord(state->model, FUNC_PAPER, nullptr, &count, nullptr, &record_of_8, &status));
    ddd_FreeRecord(record_of_8);
    EXPECT_EQ(papers.size(), count);
    for (const std::string& paper : papers) {
        SCOPED_TRACE(paper);
        const ui::TreeViewItem* node = find(tree, paper);
        ASSERT_NE(node, nullptr);
        const std::vector<std::string> sides = children(tree, paper);
        if (paper.rfind("A4", 0) == 0) {
            EXPECT_TRUE(node->expanded);
            EXPECT_THAT(names(sides), ElementsAre("*Left Margin", "Right Margin", "Top Margin", "Bottom Margin"));
        } else {
            EXPECT_FALSE(node->expanded);
            EXPECT_THAT(names(sides), ElementsAre("Left Margin", "Right Margin", "Top Margin", "Bottom Margin"));
        }
    }
    const std::vector<std::string> a4_sides = children(tree, "A4");
    ASSERT_EQ(a4_sides.size(), 4u);
    // The tree lists left, right, top, bottom, while the store holds top, bottom, right, left. The
    // first node thus shows the last stored number, 100 tenths of a millimetre, as 10.0, and the
    // second shows the third number, 46, as 4.6 without a mark.
    EXPECT_EQ(a4_sides[0], "*Left Margin : 10.0");
    EXPECT_EQ(a4_sides[1], "Right Margin : 4.6");
}

TEST_F(SettingsTree, AModelMeasuringInMillimetresGroupsTheQualityTabByColour)
{
    use_model("metric_units", [](json& model) { model["info"]["5"] = 1; });
    store_own({}, [](WORD, BYTE*, BYTE*) {});
    const std::vector<ui::TreeViewItem> tree = tree_of(0);
    // The colours stand directly under the tab's heading here; on the fixture's usual model they
    // are found under "Color Adjustment".
    EXPECT_THAT(names(children(tree, "Quality")),
                ElementsAre("Image Quality", "Adjust Each Color", "All Colors", "Red", "Green", "Blue"));
    // The model keeps one record for each colour's brightness, saturation and contrast.
    EXPECT_THAT(names(children(tree, "Red")), ElementsAre("Brightness", "Saturation", "Contrast"));
}

TEST_F(SettingsTree, SettingsThatReadOtherwiseShowWhatIsInForce)
{
    using Edit = std::function<void(BYTE*, BYTE*)>;
    // The three helpers return edits that run later, inside store_own, so they capture by value.
    // ASSERT_TRUE needs a function returning void and leaves just that function, not the test.
    auto number = [](WORD id, LONG v) {
        return [id, v](BYTE* image, BYTE* block) { ASSERT_TRUE(dm_WriteNumber(id, image, block, v)) << id; };
    };
    auto both = [](Edit a, Edit b) {
        // The edits run in the order given, on the same image and block.
        return [a, b](BYTE* image, BYTE* block) {
            a(image, block);
            b(image, block);
        };
    };
    // Within this test the name hides the fixture's text(), which reads an item.
    auto text = [](WORD id, const char16_t* t) {
        return [id, t](BYTE* image, BYTE* block) { ASSERT_TRUE(dm_WriteText(id, image, block, t)) << id; };
    };
    struct Case {
        const char* what;
        Edit edit;
        const char* heading;
        const char* shown;
    } const cases[] = {
        {"a scale while scaling is off: the model's", number(11, 150), "Printer Features", "Scale : 100"},
        {"a scale while scaling is on", both(number(1324, 1), number(11, 150)), "Printer Features", "*Scale : 150"},
        {"no own input profile", text(1832, u"my.icc"), "Color Profiles", "Own Input Profile : None"},
        {"an own input profile: its file", both(number(1303, 1), text(1832, u"my.icc")), "Color Profiles",
         "*Own Input Profile : my.icc"},
        {"the printer's output profile, marked by its switch", number(1305, 1), "Color Profiles",
         "*Own Output Profile : The printer's own profile"},
        {"a length in the user's measurement (metric here): 5 mm", number(460, 50), "Length Correction",
         "*Leading Edge : 5.0"},
        {"an own output profile, marked by the printer's switch only",
         both(number(1304, 1), text(1833, u"out.icc")), "Color Profiles", "Own Output Profile : out.icc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The defaults are written first and the case's edit over them. In the other order the
        // defaults would undo the edit, and without them a mark might come from a setting the case
        // does not name.
        store_own({3}, [&](WORD, BYTE* image, BYTE* block) {
            to_model_defaults(image, block);
            c.edit(image, block);
        });
        // The child's whole text is compared, mark included, so a missing or an extra "*" fails as
        // well as a wrong value.
        EXPECT_THAT(children(tree_of(1), c.heading), Contains(c.shown));
        close_tab();
    }
}

TEST_F(SettingsTree, TheLayoutTabsThirdVariantListsItsOwnSettings)
{
    use_model("layout_variant_3", [](json& model) { add_flag(model, 47); });
    store_own({3}, [this](WORD, BYTE* image, BYTE* block) { to_model_defaults(image, block); });
    // With the flag set, the same heading lists seven settings in another order and ends with
    // "Paper Size" and "Paper Source", which the usual list does not have.
    const std::vector<ui::TreeViewItem> tree = tree_of(1);
    EXPECT_THAT(names(children(tree, "Layout")), ElementsAre("Job Type", "2-sided Printing", "Color Mode", "Copies",
                                                            "Collate", "Paper Size", "Paper Source"));
}

TEST_F(SettingsTree, AUserDefinedOutputSizeShowsItsSlotsNameAndSize)
{
    // The two 262s are different things: one is the id of the output size setting, the other the
    // value it takes to choose the first slot.
    constexpr WORD FUNC_OUTPUT_SIZE = 262, kFirstSlotCode = 262;
    constexpr WORD kFirstSlotWidth = 5889, kFirstSlotLength = 5909, kFirstSlotName = 5929;
    // The slots are the printer's: the sheet's settings block holds them.
    set_current(kFirstSlotWidth, 1000);
    // Sizes are in tenths of a millimetre. The width 1000 is 100 mm, or 100 / 25.4 = 3.94 inches,
    // and the length 2000 is 200 mm, or 7.87 inches.
    set_current(kFirstSlotLength, 2000);
    ASSERT_TRUE(dm_WriteText(kFirstSlotName, record->current.devmode, record->current.settings, u"Card"));
    store_own({3}, [this](WORD, BYTE* image, BYTE* block) {
        to_model_defaults(image, block);
        ASSERT_TRUE(dm_WriteNumber(FUNC_OUTPUT_SIZE, image, block, kFirstSlotCode));
    });
    const std::vector<ui::TreeViewItem> tree = tree_of(1);
    const ui::TreeViewItem* node = find(tree, "*Output Size : ");
    ASSERT_NE(node, nullptr);
    // In the sheet's units: our printer's sheet measures in inches.
    EXPECT_EQ(text(*node), "*Output Size : Card 3.94 x 7.87 in");
}

TEST_F(SettingsTree, LengthsFollowTheUsersMeasurementWhereTheModelAllowsIt)
{
    // The model lets the locale choose (mask 0x800000); the fixture's locale measures in inches.
    use_model("locale_lengths", [](json& model) {
        // The bit is added with an OR so that the model's other flags in the same number stay as
        // they were.
        model["info"]["26"] = model["info"]["26"].get<DWORD>() | 0x800000u;
    });
    // The measurement is worked out again after the model has changed; the check that follows
    // makes sure that inches, 1, are in force before any text is compared.
    InitLocaleMeasure(state);
    ASSERT_EQ(GetLocaleMeasure(state), 1);
    store_own({3}, [this](WORD, BYTE* image, BYTE* block) {
        to_model_defaults(image, block);
        ASSERT_TRUE(dm_WriteNumber(460, image, block, 50));
    });
    // 50 tenths of a millimetre are 5 mm, and 5 / 25.4 = 0.197, shown with two decimals as 0.20.
    // The same value reads 5.0 where the measurement is metric.
    EXPECT_THAT(children(tree_of(1), "Length Correction"), Contains("*Leading Edge : 0.20"));
}

// The parameter is the model's class as the tests count it, from 1.
class FaxHeading : public SettingsTree, public ::testing::WithParamInterface<int> {};

TEST_P(FaxHeading, ShowsOnlyOnModelsOfClass4)
{
    const int model_class = GetParam();
    // The two classes use different model names, so their changed models are kept apart.
    use_model(model_class == 4 ? "fax_class_4" : "fax_class_1", [model_class](json& model) {
        // The model data counts the classes from 0.
        model["info"]["23"] = model_class - 1;
        // A fax setting for the heading to hold, with the options of collation.
        json& settings = model["records"]["4"];
        for (const json& setting : settings)
            if (setting["id"].get<int>() == 18) {
                // The setting is copied before the insert, because `setting` refers into the array
                // that the insert may move. For the same reason the loop must end right after it.
                json fax = setting;
                fax["id"] = 1803;
                fax["name"] = "Fax Header";
                settings.insert(settings.begin() + 1, fax);
                break;
            }
    });
    store_own({3}, [this](WORD, BYTE* image, BYTE* block) { to_model_defaults(image, block); });
    const std::vector<ui::TreeViewItem> tree = tree_of(1);
    // The fax setting is added for both classes, so when the heading is missing on class 1 it is
    // the class that leaves it out, not a lack of children. The prefix "Fax" would also find the
    // setting itself under another heading.
    if (model_class == 4)
        EXPECT_THAT(names(children(tree, "Fax")), ElementsAre("Fax Header"));
    else
        EXPECT_EQ(find(tree, "Fax"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Classes, FaxHeading, ::testing::Values(1, 4));

}  // namespace
