// Sheet assembly: the tab lists by sheet kind and model class, the variants our model and its
// flags select, the page list and the registry built from it, and the property pages of its tabs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_ui/module/sheet_pages.h"
#include "driver_ui/module/tab_lists.h"
#include "driver_ui/module/tab_records.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/win32/message_box.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Exercises the assembly of a sheet from its tab list to its registry and property pages,
// comparing lists by the ids of their entries. The tests of the tab lists pass plain arguments,
// while the later ones run on the fixture's settings and sheet state. Model flags, the finisher
// setting and the framework all live in that shared fixture, and tests change them in place. Flags
// and settings therefore have to be written before the call that selects by them, and each step
// inherits what the previous one left.
std::vector<int> ids_of(const WndInfo* const* list, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(static_cast<int>(list[i]->id));
    return ids;
}

TEST(TabLists, BySheetKindModelClassAndAlternateFlag)
{
    struct Case {
        int kind, model_class, alternate;
        int result;
        std::vector<int> tabs;
    };
    // Classes 1 and 2 share one document list. The class 3 row, with the alternate flag, has tabs
    // 2 and 3 swapped, and the class 4 row also ends with tab 52. The device sheet gives 5, 6 in
    // both of its rows.
    const Case cases[] = {
        {SHEET_DOCUMENT, 1, 0, 1, {1, 2, 3, 13, 17}},
        {SHEET_DOCUMENT, 2, 0, 1, {1, 2, 3, 13, 17}},
        {SHEET_DOCUMENT, 3, 1, 1, {1, 3, 2, 13, 17}},
        {SHEET_DOCUMENT, 4, 1, 1, {1, 3, 2, 13, 17, 52}},
        {SHEET_DEVICE, 1, 0, 1, {5, 6}},
        {SHEET_DEVICE, 4, 1, 1, {5, 6}},
        {3, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const WndInfo* list[kMaxTabs] = {};
        int count = -1;
        EXPECT_EQ(local_SetWndInfoList(c.kind, c.model_class, c.alternate, &count, list), c.result)
            << "kind " << c.kind << " class " << c.model_class;
        // The unknown kind 3 answers 0, and what it leaves in the count and the list is not
        // checked.
        if (c.result) {
            EXPECT_EQ(ids_of(list, count), c.tabs) << "kind " << c.kind << " class " << c.model_class;
        }
    }
}

TEST(TabLists, ATwentyFirstTabIsRefusedWithAMessage)
{
    // Takes away boxes left from earlier, so that the checks below see only those of this test.
    win32::message_box_take();
    // The same tab 21 times over: repeated entries are copied and counted like different ones.
    std::vector<const WndInfo*> tabs(21, &kTabPaper);
    const WndInfo* list[kMaxTabs] = {};
    int count = 0;
    EXPECT_EQ(CopyWndInfoList(tabs.data(), 20, 0, &count, list), 1);
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(win32::message_box_take().empty());

    // The refusal still leaves the count at kMaxTabs, so a caller has to look at the result and
    // not at the count.
    EXPECT_EQ(CopyWndInfoList(tabs.data(), 21, 0, &count, list), 0);
    EXPECT_EQ(count, kMaxTabs);
    const auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Tab's number is too large.\n");
    EXPECT_EQ(boxes[0].caption, u"local_SetWndInfoList error!");
    // The low four bits of the style hold the button set; masking leaves the icon and other bits
    // unchecked.
    EXPECT_EQ(boxes[0].style & 0xF, static_cast<UINT>(MB_OK));

    // The fax tab left out does not count.
    std::vector<const WndInfo*> with_fax(20, &kTabPaper);
    // The fax tab stands last, behind 20 accepted ones, so a limit tested before the tab is
    // skipped would refuse this list.
    with_fax.push_back(&kTabFax);
    EXPECT_EQ(CopyWndInfoList(with_fax.data(), 21, 0, &count, list), 1);
    EXPECT_EQ(count, 20);
}

class SheetAssembly : public sheet_test::SheetFixture {
protected:
    // CountPages allocates the array and gives its length, then BuildPageList fills it, so both
    // must get the same kind, settings and state. The array is freed here after its pointers are
    // copied; the entries they point to are not.
    std::vector<const WndInfo*> page_list(int kind)
    {
        int count = 0;
        const WndInfo** pages = CountPages(devmode.data(), settings.data(), kind, state, &count, 1);
        EXPECT_NE(pages, nullptr);
        if (pages == nullptr)
            return {};
        EXPECT_EQ(BuildPageList(devmode.data(), settings.data(), kind, state, pages, 1), 1);
        std::vector<const WndInfo*> out(pages, pages + count);
        std::free(pages);
        return out;
    }
    // Sub-dialogs have no page_info and drop out. The rest become a flat run of id and template
    // id, so the device sheet reads 5, 501, 6, 503.
    static std::vector<int> tabs_and_templates(const std::vector<const WndInfo*>& pages)
    {
        std::vector<int> out;
        for (const WndInfo* page : pages)
            if (page->page_info != nullptr) {
                out.push_back(static_cast<int>(page->id));
                out.push_back(static_cast<int>(page->page_info->head.template_id));
            }
        return out;
    }
};

TEST_F(SheetAssembly, OurModelsSheetsTheirTabsAndSubDialogs)
{
    const std::vector<const WndInfo*> document = page_list(SHEET_DOCUMENT);
    EXPECT_THAT(tabs_and_templates(document), ElementsAre(1, 518, 2, 566, 3, 2231, 13, 504, 17, 538));
    // Each tab is followed by its sub-dialogs before the next tab starts: tab 1 by the fifteen ids
    // from 20 to 55, then tab 2 by five.
    EXPECT_EQ(ids_of(document.data(), static_cast<int>(document.size())),
              (std::vector<int>{1, 20, 35, 36, 53, 40, 21, 37, 48, 10, 41, 22, 42, 44, 43, 55, 2, 16, 14, 29, 28, 39, 3,
                                11, 26, 27, 13, 4, 8, 17, 18, 19, 50, 51, 25}));
    const std::vector<const WndInfo*> device = page_list(SHEET_DEVICE);
    EXPECT_EQ(ids_of(device.data(), static_cast<int>(device.size())), (std::vector<int>{5, 23, 24, 6}));
    EXPECT_THAT(tabs_and_templates(device), ElementsAre(5, 501, 6, 503));
}

TEST_F(SheetAssembly, VariantsOfTheModelFlagsAndSettings)
{
    struct Case {
        const char* what;
        DWORD words[3];
        int kind;
        std::vector<int> tabs_and_templates;
        // Only the start of the sub-dialogs is compared; later ones may differ unnoticed.
        std::vector<int> first_subs;  // of the first tab
    };
    const Case cases[] = {
        {"the device options tab", {0x2000000, 0, 0}, SHEET_DEVICE, {46, 3580, 6, 503}, {47, 23, 24}},
        {"no variant of a class 1 model's main tab", {0, 1u << 15, 0}, SHEET_DOCUMENT,
         {1, 518, 2, 566, 3, 2231, 13, 504, 17, 538}, {20, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three words are overwritten, so no flag of the previous case survives into this one.
        std::memcpy(state->model_flags, c.words, sizeof c.words);
        const std::vector<const WndInfo*> pages = page_list(c.kind);
        EXPECT_EQ(tabs_and_templates(pages), c.tabs_and_templates);
        // Entry 0 is the tab itself and its sub-dialogs start at 1, so three expected ids need at
        // least four pages.
        ASSERT_GE(pages.size(), c.first_subs.size() + 1);
        for (std::size_t i = 0; i < c.first_subs.size(); ++i)
            EXPECT_EQ(static_cast<int>(pages[i + 1]->id), c.first_subs[i]);
    }

    // The device options tab is registered by its own id; tab 5's slot stays empty.
    const DWORD options[3] = {0x2000000, 0, 0};
    // The loop ended with another flag set, and page_list selects by the flags as they stand when
    // it runs.
    std::memcpy(state->model_flags, options, sizeof options);
    use_pages(page_list(SHEET_DEVICE));
    EXPECT_EQ(state->framework->registry[5], nullptr);
    EXPECT_NE(state->framework->registry[46], nullptr);
    EXPECT_NE(state->framework->registry[47], nullptr);
    EXPECT_EQ(state->framework->registry[46]->help_id, kTabHelpId);

    // The main tab's variants: flag 47, else the finisher, on models of class 3 and 4 only.
    const DWORD flag47[3] = {0, 1u << 15, 0};
    std::memcpy(state->model_flags, flag47, sizeof flag47);
    // The first argument is given as 1 directly, because the fixture's own model kept the plain
    // main tab under this same flag in the cases above.
    const WndInfo* third = SelectTabVariant(1, devmode.data(), settings.data(), &kTabMain, state);
    ASSERT_EQ(third, &kTabMainVariant3);
    EXPECT_EQ(third->page_info->head.template_id, 580u);
    EXPECT_EQ(third->page_info->sub_dialogs[0]->id, 35u);
    EXPECT_EQ(third->page_info->sub_dialog_count, 15u);
    // The flag goes before the finisher, so it must be cleared for the finisher to decide.
    const DWORD none[3] = {0, 0, 0};
    std::memcpy(state->model_flags, none, sizeof none);
    // Finishers 3 and 4 give variant 2 and finisher 1 gives variant 1, but with a first argument
    // of 0 the answer is 0 for all three.
    for (const auto& [finisher, expected] : std::vector<std::pair<LONG, int>>{{3, 2}, {4, 2}, {1, 1}}) {
        ASSERT_TRUE(dm_WriteNumber(FUNC_OPTION_FINISHER, devmode.data(), settings.data(), finisher));
        EXPECT_EQ(GetMainTabVariant(1, devmode.data(), settings.data(), state), expected) << finisher;
        EXPECT_EQ(GetMainTabVariant(0, devmode.data(), settings.data(), state), 0);
    }
    // The loop left the finisher at 1, which would not select variant 2.
    ASSERT_TRUE(dm_WriteNumber(FUNC_OPTION_FINISHER, devmode.data(), settings.data(), 3));
    const WndInfo* variant = SelectTabVariant(1, devmode.data(), settings.data(), &kTabMain, state);
    ASSERT_EQ(variant, &kTabMainVariant2);
    EXPECT_EQ(variant->page_info->head.template_id, 3856u);
    // In the plain tab's list 55 is the fifteenth sub-dialog, index 14; here 54 takes that place
    // and moves 55 to index 15.
    EXPECT_EQ(variant->page_info->sub_dialogs[14]->id, 54u) << "54 comes before 55";
    EXPECT_EQ(variant->page_info->sub_dialogs[15]->id, 55u);
    EXPECT_EQ(SelectTabVariant(0, devmode.data(), settings.data(), &kTabMain, state), &kTabMain);
    // Bit 9 of word 1 is flag 32 + 9 = 41. Unlike the main tab's variants, this one is selected
    // with a first argument of 0.
    const DWORD fax_variant[3] = {0, 1u << 9, 0};
    std::memcpy(state->model_flags, fax_variant, sizeof fax_variant);
    EXPECT_EQ(SelectTabVariant(0, devmode.data(), settings.data(), &kTabFax, state)->page_info->head.template_id,
              6011u);
}

TEST_F(SheetAssembly, TheRegistryKeepsTheFirstEntryOfAnId)
{
    static const CtrlInfo kOne[] = {{1501, 0, nullptr, 0, nullptr, nullptr, kNoControl, kNoControl, nullptr}};
    static const CtrlTable kFirst = {kOne, 1, kTabHelpId, nullptr, nullptr, 0};
    static const CtrlTable kSecond = {nullptr, 0, 7, nullptr, nullptr, 0};
    static const WndInfo kA = {9, &kFirst, nullptr};
    static const WndInfo kB = {9, &kSecond, nullptr};
    use_pages({&kA, &kB});
    ASSERT_NE(state->framework->registry[9], nullptr);
    // The tables differ in count, 1 against 0, which shows whose entry was kept.
    EXPECT_EQ(state->framework->registry[9]->count, 1u);
    EXPECT_NE(state->framework->registry[9], &kFirst) << "a copy of its own";
    // An id too high for the registry fails the whole framework. CreateSheetFramework is called
    // directly since use_pages asserts a framework and would replace the one in the state.
    static const WndInfo kTooHigh = {59, &kFirst, nullptr};
    const WndInfo* bad[] = {&kTooHigh};
    EXPECT_EQ(CreateSheetFramework(bad, 1), nullptr);
}

TEST_F(SheetAssembly, PropertyPagesOfTheTabsWithTheirTitles)
{
    static const int kNoPairs[] = {0, 0};
    static const CtrlTable kTable = {nullptr, 0, kTabHelpId, kNoPairs, nullptr, 0};
    // The last two members of the head are the sources of a title: a string id, or a setting whose
    // name is used. Here neither is given.
    static const PageInfo kPlain = {{9001, nullptr, 1, kNoControl, 0}, nullptr, 0};
    static const PageInfo kString = {{9002, nullptr, 2, 2009, 0}, nullptr, 0};
    static const PageInfo kModelName = {{9003, nullptr, 3, kNoControl, FUNC_DM_DUPLEX}, nullptr, 0};
    static const PageInfo kUnknownName = {{9001, nullptr, 4, kNoControl, 60000}, nullptr, 0};
    static const WndInfo kTabs[] = {{1, &kTable, &kPlain}, {6, &kTable, nullptr}, {2, &kTable, &kString},
                                    {3, &kTable, &kModelName}, {4, &kTable, &kUnknownName}};
    // The second entry has no page_info, so records and list positions part after the first:
    // records[1] is made from list[2], and records[2] from list[3].
    const WndInfo* list[] = {&kTabs[0], &kTabs[1], &kTabs[2], &kTabs[3], &kTabs[4]};
    int pages = 0;
    PROPSHEETPAGEW* records = BuildPropSheetPages(list, state, 5, &pages);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(pages, 4) << "the sub-dialog has no page";
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(records[i].dwSize, 96u);
        EXPECT_TRUE(records[i].dwFlags & PSP_HASHELP);
    }
    // A numeric resource id travels inside the pointer value itself, so comparing pointers
    // compares ids.
    EXPECT_EQ(records[0].pszTemplate, MAKEINTRESOURCEW(9001));
    EXPECT_FALSE(records[0].dwFlags & PSP_USETITLE) << "no title string, no title setting";
    EXPECT_TRUE(records[1].dwFlags & PSP_USETITLE);
    EXPECT_EQ(records[1].pszTitle, MAKEINTRESOURCEW(2009));
    // Asserted, because the next line reads the title as a string.
    ASSERT_TRUE(records[2].dwFlags & PSP_USETITLE);
    EXPECT_EQ(std::u16string(records[2].pszTitle), u"2-sided Printing");
    // Compares addresses, not text: the record points at the sheet state's string. page_titles
    // goes by record position, here 2, not by tab id 3 or list position 3.
    EXPECT_EQ(records[2].pszTitle, state->page_titles[2]) << "the sheet keeps the title";
    EXPECT_FALSE(records[3].dwFlags & PSP_USETITLE) << "a name that cannot be read";
    EXPECT_EQ(state->page_titles[4], nullptr) << "the array ends with a null";
    std::free(records);
}

}  // namespace
