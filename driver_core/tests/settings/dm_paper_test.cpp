// Paper resolution against a spooler printer's forms, option lists and the default pass.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "driver_core/model/dme_config.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "driver_core/tests/settings/paper_fixture.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

using dm_test::OnModel;
using paper_test::OnPrinter;

namespace {

// Drives paper resolution, custom paper slots, option lists and the default pass against an opened
// spooler printer. Most cases write numbered items into the DEVMODE and settings images with
// set(), call one function on both images, and read the outcome back with get() or form_name().
// Items 8, 9 and 10 hold the paper code, length and width, with sizes in tenths of a millimetre.
// Forms have to be in the spooler before a form list is built or a selection is resolved, because
// both look them up there. The last two cases install a scripted rule engine and carry the
// tracking table and last item from one call to the next.
TEST_F(OnPrinter, BuiltinFormsAndNames)
{
    EXPECT_TRUE(IsBuiltinForm(printer, 9));
    EXPECT_FALSE(IsBuiltinForm(printer, 0));
    EXPECT_FALSE(IsBuiltinForm(printer, 5000));
    WCHAR name[40];
    // The slot index counts from 0 while the printed number counts from 1, so index 0 gives
    // "Custom1", 19 gives "Custom20", and 20 is already out of range.
    ASSERT_TRUE(dm_CustomPaperName(0, name, 40));
    EXPECT_EQ(std::u16string(name), u"Custom1");
    ASSERT_TRUE(dm_CustomPaperName(19, name, 40));
    EXPECT_EQ(std::u16string(name), u"Custom20");
    EXPECT_FALSE(dm_CustomPaperName(20, name, 40));
    EXPECT_FALSE(dm_CustomPaperName(0, nullptr, 40));
    // "Custom20" has eight characters and needs a ninth for the terminator, so a capacity of 8 is
    // refused instead of cutting the name.
    EXPECT_FALSE(dm_CustomPaperName(19, name, 8));
}

TEST_F(OnPrinter, SelectionOfABuiltinFormResolvesByCode)
{
    set(8, 9);
    set(9, 1);
    set(10, 1);
    ASSERT_TRUE(FixPaperSelection(context, printer, devmode.data(), settings.data()));
    // Length and width went in as 1, so 2100 x 2970 can only have come from the form that code 9
    // names.
    EXPECT_EQ(get(10), 2100);
    EXPECT_EQ(get(9), 2970);
    EXPECT_EQ(get(8), 9);
    EXPECT_EQ(form_name(), u"A4");
}

TEST_F(OnPrinter, FreeSizeIsMatchedBySizeOrKept)
{
    // Both cases ask for 2102 x 2968, which is 2 tenths off A4 on each side. Item 5200 decides
    // whether that near miss becomes the form or stays a free size.
    struct Case {
        LONG item5200;
        SHORT code_after;
        bool form_name_bit;
    } cases[] = {{0, 9, true}, {1, 256, false}};
    for (const Case& c : cases) {
        set(5200, c.item5200);
        set(8, 256);
        set(10, 2102);
        set(9, 2968);
        set(6, static_cast<LONG>(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME));
        // With no separate output image, the third argument is both the request and the place
        // where the result lands.
        ASSERT_TRUE(FixPaperDimensions(context, nullptr, devmode.data(), settings.data(), printer,
                                       DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH))
            << c.item5200;
        EXPECT_EQ(get(8), c.code_after) << c.item5200;
        // A kept free size leaves width and length as asked, clears the form name bit and sets
        // both dimension bits, 0x4 for length and 0x8 for width.
        if (c.code_after == 256) {
            EXPECT_EQ(get(10), 2102);
            EXPECT_EQ(get(9), 2968);
            EXPECT_EQ(get(6) & DM_FORMNAME, 0);
            EXPECT_EQ(get(6) & 0xC, 0xC);
        } else {
            // A match snaps to the form's exact size, so 2102 x 2968 turns into 2100 x 2970.
            EXPECT_EQ(get(10), 2100);
            EXPECT_EQ(get(9), 2970);
        }
    }
}

TEST_F(OnPrinter, SizeOfNoFormWithinTheCustomRangeIsTheFreeSize)
{
    DddPair low{}, high{};
    ASSERT_TRUE(dme_GetCustomSizeRange(context, &low, &high));
    // Guarantees that the width offset of 17 used below stays strictly inside the range whatever
    // limits the model gives.
    ASSERT_LT(low.width + 40, high.width);
    // The uneven offsets make a size that should not coincide with a form, so only the range check
    // can accept it.
    const SHORT odd_width = static_cast<SHORT>(low.width + 17), odd_length = static_cast<SHORT>(low.height + 23);
    struct Case {
        const char* what;
        SHORT width, length;
        bool found;
        SHORT code;
    };
    // The size is compared in both orientations: 2970 x 2100 still finds code 9. The last two rows
    // lie one tenth outside the range, one below the width and one above the length.
    const Case cases[] = {
        {"a form's size, turned", 2970, 2100, true, 9},
        {"no form, inside the range", odd_width, odd_length, true, DMPAPER_USER},
        {"no form, narrower than the range", static_cast<SHORT>(low.width - 1), odd_length, false, 0},
        {"no form, longer than the range", odd_width, static_cast<SHORT>(high.height + 1), false, 0},
    };
    for (const Case& c : cases) {
        // The wanted record carries code 9 in every row, yet the results differ, so here the size
        // decides and not the code.
        PaperRecord wanted{9, c.width, c.length, {}}, found{};
        EXPECT_EQ(MatchFormBySize(context, devmode.data(), settings.data(), printer, DM_PAPERWIDTH, &wanted, &found),
                  c.found)
            << c.what;
        if (!c.found)
            continue;
        EXPECT_EQ(found.code, c.code) << c.what;
        // The free size echoes the requested numbers and has no name, since no form stands behind
        // it.
        if (c.code == DMPAPER_USER) {
            EXPECT_EQ(found.width, c.width) << "the size asked for";
            EXPECT_EQ(found.length, c.length);
            EXPECT_EQ(found.name[0], 0);
        }
    }
    // The free size of a document is kept when no form has it.
    set(5200, 0);
    set(8, 256);
    set(10, odd_width);
    set(9, odd_length);
    ASSERT_TRUE(FixPaperDimensions(context, nullptr, devmode.data(), settings.data(), printer, DM_PAPERWIDTH | DM_PAPERLENGTH));
    EXPECT_EQ(get(8), 256);
    EXPECT_EQ(get(10), odd_width);
    EXPECT_EQ(get(9), odd_length);
}

TEST_F(OnPrinter, FormDatabaseListsItsFormsAndNamesTheSelection)
{
    std::u16string postcard = u"Postcard 100x148";
    // Spooler forms are measured in thousandths of a millimetre: 100000 x 148000 is 100 x 148 mm,
    // which the paper items later show as 1000 x 1480.
    FORM_INFO_1W form{FORM_USER, postcard.data(), {100000, 148000}, {0, 0, 100000, 148000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
    set(5201, 1);
    // The list is built after AddFormW so that it takes in the new form; the counts and lookups
    // below read this list through the context.
    ASSERT_EQ(dme_BuildFormList(printer, context, settings.data()), 1);
    ASSERT_TRUE(dme_HasFormList(context));
    WORD forms = 0, users = 0;
    // Selector 3 gives the number that the whole paper list must match, while selector 2 counts
    // the user's forms, of which the postcard is at least one.
    ASSERT_EQ(dme_GetFormCount(context, &forms, 3), 1);
    ASSERT_EQ(dme_GetFormCount(context, &users, 2), 1);
    ASSERT_GE(users, 1);

    set(1863, 1234);
    set(1864, 2345);
    OptionList* papers = BuildSheetOptionList(printer, context, 8, nullptr, devmode.data(), settings.data(), nullptr);
    ASSERT_NE(papers, nullptr);
    ASSERT_EQ(papers->count, forms) << "the model's forms and the user's";
    EXPECT_EQ(papers->value_type, 2);
    bool postcard_listed = false;
    // List entries follow the index order of the form database, so entry i has to agree with form
    // i in both name and paper number.
    for (LONG i = 0; i < papers->count; ++i) {
        WCHAR name[64];
        WORD paper = 0;
        ASSERT_EQ(dme_GetFormByIndex(context, static_cast<WORD>(i), DME_FORM_NAME, name), 1);
        ASSERT_EQ(dme_GetFormByIndex(context, static_cast<WORD>(i), DME_FORM_PAPER, &paper), 1);
        EXPECT_EQ(std::u16string(papers->items[i].name), std::u16string(name)) << i << ": no size beside it";
        EXPECT_EQ(papers->items[i].value, paper) << i;
        // User forms carry paper numbers from 512 upwards. The flag accumulates over the loop, so
        // the postcard may stand at any position.
        postcard_listed |= paper >= 512 && std::u16string(name) == postcard;
    }
    EXPECT_TRUE(postcard_listed);
    OptionList_Free(papers);

    // Selecting the user form by its paper number names it and takes its size.
    WORD paper = 0;
    // The paper number is looked up by name rather than written as a constant, because it is
    // assigned when the list is built.
    ASSERT_EQ(dme_FindForm(context, DME_FORM_NAME, postcard.c_str(), DME_FORM_PAPER, &paper), 1);
    set(8, paper);
    ASSERT_TRUE(FixPaperSelection(context, printer, devmode.data(), settings.data()));
    EXPECT_EQ(form_name(), postcard);
    EXPECT_EQ(get(10), 1000);
    EXPECT_EQ(get(9), 1480);
    set(8, 999);
    // An unknown code makes the selection fail here, unlike the custom slot below, which falls
    // back to the printer's default paper.
    EXPECT_FALSE(FixPaperSelection(context, printer, devmode.data(), settings.data())) << "no form of that paper";
}

TEST_F(OnPrinter, CustomSlotSelectionWritesTheSlotName)
{
    // No form carries the slot's name yet: without an output the printer's default paper is taken.
    set(8, 287);
    ASSERT_TRUE(FixPaperSelection(context, printer, devmode.data(), settings.data()));
    // Code 5 is Legal, whose 14 inch length is 3556 tenths of a millimetre.
    EXPECT_EQ(get(8), 5);
    EXPECT_EQ(get(9), 3556);

    // Once the slot has its form, the name written first finds it.
    std::u16string slot_name = u"Custom6";
    FORM_INFO_1W form{FORM_USER, slot_name.data(), {120000, 180000}, {0, 0, 120000, 180000}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
    DWORD needed = 0, count = 0;
    // The first call has no buffer and serves only to fill in the needed byte count; the second
    // call fetches the forms and their number.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> forms(needed);
    ASSERT_TRUE(EnumFormsW(printer, 1, forms.data(), needed, &needed, &count));
    set(8, 287);
    ASSERT_TRUE(FixPaperSelection(context, printer, devmode.data(), settings.data()));
    EXPECT_EQ(form_name(), u"Custom6");
    // The slot code 287 is replaced by the form's one-based place in the spooler's list. The form
    // just added is the last one, so that place equals the count.
    EXPECT_EQ(get(8), static_cast<LONG>(count));
    EXPECT_EQ(get(10), 1200);
    EXPECT_EQ(get(9), 1800);
}

TEST_F(OnPrinter, FailedResolutionDuringAMergeKeepsTheOutputPaper)
{
    std::vector<BYTE> in = devmode;
    set(8, 4000, in.data());
    set(6, static_cast<LONG>(DM_PAPERSIZE), in.data());
    set(8, 9);
    set(9, 2970);
    // The request comes from the third argument and the result goes to the second. Code 4000 names
    // no paper, so the output keeps code 9 and length 2970, and the call still reports success.
    ASSERT_TRUE(FixPaperDimensions(context, devmode.data(), in.data(), settings.data(), printer, DM_PAPERSIZE));
    EXPECT_EQ(get(8), 9);
    EXPECT_EQ(get(9), 2970);
    // Without fields for the paper the resolution fails outright.
    PaperRecord wanted{9, 2100, 2970, {}}, found{};
    // The wanted record is a valid A4, but the only field bit passed is DM_COPIES, so no paper
    // field says what to resolve by.
    EXPECT_EQ(ResolvePaper(context, devmode.data(), settings.data(), printer, &wanted, &found, DM_COPIES, false), 0);
}

TEST_F(OnPrinter, CustomSlotItems)
{
    WORD w = 0, l = 0, n = 0;
    WCHAR name[40];
    // Slot codes start at 282, so 290 is slot index 8, named "Custom9". Widths, lengths and names
    // sit in three runs of 20 items from 5889, 5909 and 5929, each addressed by the same index.
    ASSERT_TRUE(FindCustomPaperSlot(290, 0, &w, &l, &n, name, 40));
    EXPECT_EQ(w, 5889 + 8);
    EXPECT_EQ(l, 5909 + 8);
    EXPECT_EQ(n, 5929 + 8);
    EXPECT_EQ(std::u16string(name), u"Custom9");
    // 256 is the free size and not a slot, so it has no slot items.
    EXPECT_FALSE(FindCustomPaperSlot(256, 0, &w, &l, &n, name, 40));
    set(w, 1234);
    set(l, 2345);
    WORD code = 290;
    PaperRecord paper{};
    // The function works out the item numbers from the code itself and reads the values that were
    // just stored there.
    ASSERT_TRUE(GetCustomPaperSlotSizes(devmode.data(), settings.data(), &code, 0, &paper));
    EXPECT_EQ(paper.width, 1234);
    EXPECT_EQ(paper.length, 2345);
    EXPECT_EQ(std::u16string(paper.name), u"Custom9");
}

TEST_F(OnPrinter, StampListNeedsStoredStamps)
{
    EXPECT_EQ(BuildOptionList(printer, context, 298, nullptr, nullptr), nullptr);
    const WCHAR* names[] = {u"Draft", u"Confidential"};
    NameListData stamps{2, names};
    OptionList* list = BuildOptionList(printer, context, 298, nullptr, &stamps);
    ASSERT_NE(list, nullptr);
    // Two stamp names give three entries, because the list opens with one entry that is not a
    // stamp.
    EXPECT_EQ(list->count, 3);
    OptionList_Free(list);
}

TEST_F(OnPrinter, SheetListsShowValuesNamesAndPaperSizes)
{
    OptionList* copies = BuildSheetOptionList(printer, context, 12, nullptr, devmode.data(), settings.data(), nullptr);
    ASSERT_NE(copies, nullptr);
    // Copies are described as a range and not listed one by one: entry 0 is the minimum of 1 and
    // entry 1 the model's limit.
    ASSERT_EQ(copies->count, 3);
    EXPECT_EQ(copies->items[0].value, 1u);
    EXPECT_EQ(copies->items[1].value, static_cast<ULONG_PTR>(ddd_GetCopyLimit(context)));
    OptionList_Free(copies);

    set(1863, 1234);
    set(1864, 2345);
    set(5889 + 5, 1000);
    set(5909 + 5, 1500);
    // No form list has been built in this context, so the free size and the custom slots get their
    // sizes appended, unlike in the form database case.
    OptionList* papers = BuildSheetOptionList(printer, context, 8, nullptr, devmode.data(), settings.data(), nullptr);
    ASSERT_NE(papers, nullptr);
    ASSERT_GT(papers->count, 0);
    // Starts false so that a list without A4 fails as well as one that adds a size to its name.
    bool a4 = false;
    for (LONG i = 0; i < papers->count; ++i) {
        ASSERT_NE(papers->items[i].name, nullptr) << i;
        std::u16string name = papers->items[i].name;
        if (papers->items[i].value == 9)
            a4 = name.find(u"mm") == std::u16string::npos;  // plain papers keep their names
        // 1234 x 2345 tenths appears as 123 x 234, the fraction being dropped. This entry and the
        // slot entry are checked only if the model lists them.
        if (papers->items[i].value == 256)
            EXPECT_NE(name.find(u"(123 x 234 mm)"), std::u16string::npos) << win32::wide_to_utf8(name.c_str());
        if (papers->items[i].value == 287)
            EXPECT_NE(name.find(u"(100 x 150 mm)"), std::u16string::npos);
    }
    EXPECT_TRUE(a4);
    OptionList_Free(papers);

    // A list of our own with a custom slot's entry: its size is shown beside its name.
    OptionList* own = OptionList_New();
    ASSERT_TRUE(OptionList_AllocItems(own, 2));
    own->items[0] = {9, static_cast<WCHAR*>(std::calloc(3, sizeof(WCHAR))), nullptr, nullptr};
    // The byte counts include the terminator: 6 bytes are three two-byte characters, and the 16
    // bytes below are eight.
    std::memcpy(own->items[0].name, u"A4", 6);
    own->items[1] = {287, static_cast<WCHAR*>(std::calloc(8, sizeof(WCHAR))), nullptr, nullptr};
    std::memcpy(own->items[1].name, u"Custom6", 16);
    // Code 9 stays untouched, while code 287 takes its size from items 5889 + 5 and 5909 + 5, set
    // above to 1000 and 1500.
    ASSERT_TRUE(OptionList_AddCustomPaperSizes(own, nullptr, devmode.data(), settings.data()));
    EXPECT_EQ(std::u16string(own->items[0].name), u"A4");
    EXPECT_EQ(std::u16string(own->items[1].name), u"Custom6 (100 x 150 mm)");
    OptionList_Free(own);

    // The caller owns the returned text and releases it with std::free.
    WCHAR* text = FormatPaperSizeText(nullptr, u"A4", 2100, 2970);
    EXPECT_EQ(std::u16string(text), u"A4 (210 x 297 mm)");
    std::free(text);
}

TEST_F(OnPrinter, TwoSheetsBuildStampListsAtOnce)
{
    // Each thread's names stay its own: list building shares no text buffer.
    auto build = [this](const WCHAR* name, bool* clean) {
        // The two threads use names of different text and length, so a name leaking from one list
        // into the other shows up in the comparison.
        const WCHAR* names[] = {name, name};
        NameListData stamps{2, names};
        for (int i = 0; i < 200 && *clean; ++i) {
            OptionList* list = BuildSheetOptionList(printer, context, 298, nullptr, nullptr, nullptr, &stamps);
            if (!list || list->count != 3) {
                *clean = false;
            } else {
                // Starts at 1 because entry 0 is the list's own opening entry and not one of the
                // given names.
                for (LONG k = 1; k < 3; ++k)
                    if (!list->items[k].name || std::u16string(list->items[k].name) != name)
                        *clean = false;
            }
            OptionList_Free(list);
        }
    };
    bool first = true, second = true;
    // Each thread writes only its own flag, and the flags are read after both joins, so they need
    // no lock.
    std::thread a(build, u"Confidential", &first), b(build, u"Draft copy for review", &second);
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

// A rule engine whose answers a test scripts: which items change others, how often.
struct ScriptedRules {
    // A count of -1 means the item changes others for ever. The map is static and outlives a test,
    // so each test assigns it anew before use.
    static inline std::map<WORD, int> changes;  // FuncID -> times it still changes others
    static inline int applied = 0;
    static void* record()
    {
        // The record only has to be a non-null address; apply() ignores it.
        static int r;
        return &r;
    }
    static int apply(void*, DddContext*, void*, void*, WORD id, const void*, int mode, bool* changed)
    {
        EXPECT_EQ(mode, 1);
        ++applied;
        auto it = changes.find(id);
        *changed = it != changes.end() && it->second != 0;
        // Only positive counts run down. With {7, 1} the first call for item 7 reports a change
        // and the second does not, while -1 is never reduced.
        if (*changed && it->second > 0)
            --it->second;
        return 1;
    }
    static bool release(void*) { return true; }
    static const RuleEngine* table()
    {
        // Static, so the pointer handed to dm_SetRuleEngine stays valid after the installing test
        // has ended.
        static const RuleEngine engine{record, apply, release};
        return &engine;
    }
};

TEST_F(OnPrinter, DefaultPassRestartsThenTracksThenReports)
{
    // The table and the last item are the pass's memory between calls. The same two variables must
    // go into every call, or a repeated offender would look new each time.
    TrackedItem tracked[kTrackedItems] = {};
    WORD last = 0;
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // Empties any boxes recorded earlier, so that the later checks see only those raised by this
    // pass.
    win32::message_box_take();

    // Pass-through rules: nothing changes, the pass is done at once.
    EXPECT_EQ(ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr, owner,
                                    tracked, &last),
              1);

    dm_SetRuleEngine(ScriptedRules::table());
    ScriptedRules::changes = {{7, -1}};  // dmOrientation always changes another item
    // A result of 2 asks the caller to run the pass again. The first change only records the item
    // in last and leaves the tracking table empty.
    EXPECT_EQ(ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr, owner,
                                    tracked, &last),
              2);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(tracked[0].func_id, 0);
    // Right after the restart the same item is tracked.
    EXPECT_EQ(ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr, owner,
                                    tracked, &last),
              2);
    EXPECT_EQ(tracked[0].func_id, 7);
    EXPECT_TRUE(win32::message_box_take().empty());
    // Still changing others in the final pass: the error box and -1.
    EXPECT_EQ(ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr, owner,
                                    tracked, &last),
              -1);
    // The third call finds item 7 already tracked and still changing others, so it gives up with
    // -1 and exactly one box.
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Default Set Err");
    EXPECT_EQ(boxes[0].text.substr(0, 13), u"DDMID = 0x7");

    // Without an owner window (no desktop) the failure is reported without a box.
    EXPECT_EQ(ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr, nullptr,
                                    tracked, &last),
              -1);
    EXPECT_TRUE(win32::message_box_take().empty());
}

TEST_F(OnPrinter, DefaultPassSettlesWhenTheChangesStop)
{
    TrackedItem tracked[kTrackedItems] = {};
    WORD last = 0;
    dm_SetRuleEngine(ScriptedRules::table());
    // A call ends at the first item that changes others: the first call stops at 7, the second at
    // 8, and the third finds nothing and returns 1. That makes two repeats.
    ScriptedRules::changes = {{7, 1}, {8, 1}};
    int passes = 0, result = 0;
    while ((result = ResolveDriverDefaults(nullptr, printer, context, devmode.data(), settings.data(), nullptr,
                                           nullptr, tracked, &last)) == 2 &&
           ++passes < 10) {
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(passes, 2);
}

}  // namespace
