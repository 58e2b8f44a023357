// The owner-drawn combo and list boxes: what a fill lists and selects, the item data of icons
// and swatches, choosing, stepping and keys, and the drawing of an entry and of mirrored icons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"
#include "platform/win32/message_box.h"

namespace {

constexpr int kListsPage = 9008;
constexpr int kTab = 8;
using sheet_test::kBothPasses;

const CtrlLink kOrientation[] = {{FUNC_DM_ORIENTATION, kBothPasses}};
// The summary list shows one entry for each link, in this order, so entry 0 is collate and entry 1
// is orientation.
const CtrlLink kOnOff[] = {{FUNC_DM_COLLATE, kBothPasses}, {FUNC_DM_ORIENTATION, kBothPasses}};
const CtrlLink kStampColour[] = {{FUNC_STAMP_COLOR_CHOICE, kBothPasses}};

ListDesc kAvailability = {LIST_MODE_OPTIONS, 0, 0, LIST_AVAILABILITY, nullptr, nullptr, nullptr};
ListDesc kPlain = {LIST_MODE_OPTIONS, 0, 0, 0, nullptr, nullptr, nullptr};
ListDesc kSummary = {LIST_MODE_SUMMARY, LIST_ENTRY_LABEL | LIST_ENTRY_VALUE, 90,
                     LIST_CHECK_BOXES | LIST_DOUBLE_CLICK_STEPS, nullptr, nullptr, nullptr};
ListDesc kSwatches = {LIST_MODE_OPTIONS, 0, 0, LIST_SWATCHES, nullptr, nullptr, nullptr};

enum Row { kCombo, kSorted, kList, kColours };
// 2001 and 2002 are linked to the same setting and work from the same option list: an option
// renamed through one row shows its new name in both after a fill. The summary is the one row with
// two links.
const CtrlInfo kCtrls[] = {
    {2001, 1, kOrientation, CTRL_KIND_ICON_COMBO, nullptr, &kAvailability, kNoControl, kNoControl, nullptr},
    {2002, 1, kOrientation, CTRL_KIND_ICON_COMBO, nullptr, &kPlain, kNoControl, kNoControl, nullptr},
    {2003, 2, kOnOff, CTRL_KIND_ICON_LIST, nullptr, &kSummary, kNoControl, kNoControl, nullptr},
    {2004, 1, kStampColour, CTRL_KIND_ICON_COMBO, nullptr, &kSwatches, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

class ListKinds : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        if (!set_up_page(&kPage, kListsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        win32::message_box_take();
    }
    std::vector<std::u16string> entries(int id, bool combo = true)
    {
        HWND list = GetDlgItem(page, id);
        std::vector<std::u16string> out;
        const LRESULT n = SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            WCHAR text[128] = {};
            SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    LRESULT selected(int id, bool combo = true)
    {
        return SendDlgItemMessageW(page, id, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    }
    // The item data is an icon handle or a swatch colour, depending on the row's descriptor; an
    // entry whose icon is missing has 0.
    ULONG_PTR item_data(int id, int index, bool combo = true)
    {
        return static_cast<ULONG_PTR>(
            SendDlgItemMessageW(page, id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    OptionList* options(Row row) { return GetCtrlCurOptionList(page, &kCtrls[row]); }
    // Refills the control without a new activation. The mode has to fit the kind of window,
    // because combo and list boxes take different messages for the same task.
    int fill(Row row, int add_texts = 1)
    {
        auto context = page_context(page, kTab);
        const int mode = kCtrls[row].kind == CTRL_KIND_ICON_COMBO ? COMBO_BOX : LIST_BOX;
        return FillListEntries(context.get(), &kCtrls[row], static_cast<const ListDesc*>(kCtrls[row].descriptor), mode,
                               add_texts);
    }
    // The handle still belongs to the page store. Null means either that there is no entry or that
    // the entry has no icon.
    HICON stored_icon(int id)
    {
        PageStoreNode* node = PageStoreFind(PAGE_STORE_ICONS, page, id, page);
        return node != nullptr ? static_cast<HICON>(node->data) : nullptr;
    }
    LRESULT command(int id, WORD code)
    {
        return SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // Replaces an option's name (the list owns it and frees it with std::free).
    void rename(OptionList* list, LONG i, const std::u16string& name)
    {
        std::free(list->items[i].name);
        // calloc zeroes the extra element, which gives the copied name its terminator, and it
        // pairs with the std::free by which the list releases names.
        list->items[i].name = static_cast<WCHAR*>(std::calloc(name.size() + 1, sizeof(WCHAR)));
        std::memcpy(list->items[i].name, name.data(), name.size() * sizeof(WCHAR));
    }
    static std::u16string cut(const WCHAR* name)
    {
        std::u16string text = name;
        // Looks for the last carriage return: Zulu followed by one and a note gives Zulu, while a
        // name without one stays whole.
        const std::size_t mark = text.rfind(u'\r');
        return mark == std::u16string::npos ? text : text.substr(0, mark);
    }
};

TEST_F(ListKinds, TheKindTableServesListsEditsAndUpDowns)
{
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_ICON_COMBO), IconComboItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_ICON_LIST), IconListItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_SPIN), SpinItemHandler);
    EXPECT_NE(GetKindDefaultHandler(CTRL_KIND_EDIT), nullptr);
}

TEST_F(ListKinds, ACurrentOptionThatIsNotListedSelectsNothing)
{
    activate();
    OptionList* list = options(kCombo);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count, 2);
    const LONG current = GetCtrlCurOptionIndex(page, &kCtrls[kCombo]);
    ASSERT_GE(current, 0);
    std::vector<std::u16string> names;
    for (LONG i = 0; i < list->count; ++i)
        names.push_back(cut(list->items[i].name));
    EXPECT_EQ(entries(2001), names);
    EXPECT_EQ(selected(2001), current);
    EXPECT_NE(stored_icon(kIconCheckOn), nullptr) << "the page's icons are loaded at activation";

    // In either state the current option is left out of the box, which has one entry fewer than
    // before, and no neighbour is selected in its place.
    for (SHORT state : {STATE_DISABLED, STATE_HIDDEN}) {
        ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_ORIENTATION, current, state));
        ASSERT_EQ(fill(kCombo), 1);
        EXPECT_EQ(entries(2001).size(), names.size() - 1) << state;
        EXPECT_EQ(selected(2001), CB_ERR) << state;
    }
    ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_ORIENTATION, current, STATE_AVAILABLE));
    // The option hidden now is not the current one. If the current is 1, option 0 goes, the
    // entries close up and the current stands at 0; if the current is 0, option 1 goes and the
    // selection stays at 0.
    ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_ORIENTATION, current == 0 ? 1 : 0, STATE_HIDDEN));
    ASSERT_EQ(fill(kCombo), 1);
    EXPECT_EQ(selected(2001), current == 0 ? 0 : current - 1) << "the position among the listed options";
}

TEST_F(ListKinds, ASortedComboSelectsByTextAndNamesAreCutAtTheirNote)
{
    activate();
    OptionList* list = options(kSorted);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count, 2);
    // Names in the reverse of their order, so that sorting moves them.
    rename(list, 0, u"Zulu\rthe note");
    rename(list, 1, u"Alpha");
    set_current(FUNC_DM_ORIENTATION, static_cast<LONG>(list->items[0].value));
    auto context = page_context(page, kTab);
    // The refresh comes before the fills, since they select by the control's current option, which
    // must be 0 by then.
    ASSERT_TRUE(RefreshCtrl(context.get(), &kCtrls[kSorted]));
    ASSERT_EQ(GetCtrlCurOptionIndex(page, &kCtrls[kSorted]), 0);
    ASSERT_EQ(fill(kSorted), 1);
    ASSERT_EQ(fill(kCombo), 1);
    const std::vector<std::u16string> sorted = entries(2002);
    ASSERT_FALSE(sorted.empty());
    EXPECT_EQ(sorted.front(), u"Alpha");
    LRESULT at = selected(2002);
    ASSERT_GE(at, 0);
    // Option 0 is current, yet position 0 of the sorted box is Alpha. Selecting by option index
    // would pick the wrong entry, so the position must come from the text, and from the text
    // without its note.
    EXPECT_EQ(sorted[static_cast<std::size_t>(at)], u"Zulu");
    EXPECT_EQ(entries(2001).front(), u"Zulu") << "the unsorted one keeps the order";
    EXPECT_EQ(selected(2001), 0);
}

TEST_F(ListKinds, ASummaryWithoutAvailableSettingsShowsItsOneEntry)
{
    activate();
    const std::vector<std::u16string> shown = entries(2003, false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find(u'\t'), std::u16string::npos) << "label and value at a tab stop";
    // Hidden settings get no entry at all; when nothing is left, the list shows one line of text
    // in their place.
    for (const CtrlLink& link : kOnOff)
        ASSERT_TRUE(SetSettingAvailability(page, link.func_id, STATE_HIDDEN));
    ASSERT_EQ(fill(kList), 1);
    EXPECT_EQ(entries(2003, false), std::vector<std::u16string>{u"No settings are available."});
    // Collate stays hidden, so the single entry is orientation. A setting that is not available
    // keeps its entry, with that state in the value's place after the tab.
    ASSERT_TRUE(SetSettingAvailability(page, kOnOff[1].func_id, STATE_NOT_AVAILABLE));
    ASSERT_EQ(fill(kList), 1);
    ASSERT_EQ(entries(2003, false).size(), 1u);
    EXPECT_NE(entries(2003, false)[0].find(u"\tNot available"), std::u16string::npos);
}

TEST_F(ListKinds, ACheckBoxEntryShowsItsValueAndChoosingItToggles)
{
    set_current(FUNC_DM_COLLATE, 1);
    activate();
    OptionList* list = GetCtrlOptionList(page, &kCtrls[kList], 0);
    ASSERT_NE(list, nullptr);
    const LONG on = GetCtrlLinkOption(page, &kCtrls[kList], 0);
    ASSERT_GE(on, 0);
    list->items[on].value = 5;  // any value but 0 is "on"
    // The value was changed in the option list itself, so the fill meets 5 and must still give the
    // checked icon. A comparison with 1 would fail here.
    ASSERT_EQ(fill(kList), 1);
    EXPECT_EQ(item_data(2003, 0, false), reinterpret_cast<ULONG_PTR>(stored_icon(kIconCheckOn)));
    SendDlgItemMessageW(page, 2003, LB_SETCURSEL, 0, 0);
    // Choosing the entry is the toggle: the 5 counts as on and the setting becomes 0. The item
    // data changes to the other icon without a fill by the test.
    command(2003, LBN_SELCHANGE);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
    EXPECT_EQ(item_data(2003, 0, false), reinterpret_cast<ULONG_PTR>(stored_icon(kIconCheckOff)));
}

// WM_VKEYTOITEM carries the key in the low word and the caret's position in the high word. The
// answer -2 tells the list box that the parent has done everything, while -1 leaves the key to its
// default action.
TEST_F(ListKinds, SpaceTogglesASummaryEntryAndArrowsOnlyMoveTheLink)
{
    set_current(FUNC_DM_COLLATE, 0);
    activate();
    HWND list = GetDlgItem(page, 2003);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    const LONG orientation = current(FUNC_DM_ORIENTATION);
    EXPECT_EQ(SendMessageW(page, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), reinterpret_cast<LPARAM>(list)), -2);
    EXPECT_EQ(GetCtrlCurLink(page, &kCtrls[kList]), 1);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), orientation);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageW(page, WM_VKEYTOITEM, MAKEWPARAM(VK_SPACE, 0), reinterpret_cast<LPARAM>(list)), -2);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
    EXPECT_EQ(SendMessageW(page, WM_VKEYTOITEM, MAKEWPARAM(VK_F1, 0), reinterpret_cast<LPARAM>(list)), -1)
        << "keys outside space to down arrow are the list's own";
    // Entry 1 is the last of two, so down would lead to 2. The key is still answered with -2, so
    // the list box does not act on it either.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessageW(page, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 1), reinterpret_cast<LPARAM>(list)), -2)
        << "a target beyond the list";
    // A combo box leaves every key to itself.
    EXPECT_EQ(SendMessageW(page, WM_VKEYTOITEM, MAKEWPARAM(VK_SPACE, 0),
                           reinterpret_cast<LPARAM>(GetDlgItem(page, 2001))),
              -2);
}

TEST_F(ListKinds, ADoubleClickStepsToTheNextListedOptionOnly)
{
    set_current(FUNC_DM_COLLATE, 0);
    activate();
    SendDlgItemMessageW(page, 2003, LB_SETCURSEL, 0, 0);
    command(2003, LBN_DBLCLK);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
    // Every other option hidden: nothing to step to.
    OptionList* list = GetCtrlOptionList(page, &kCtrls[kList], 0);
    ASSERT_NE(list, nullptr);
    const LONG now = GetCtrlLinkOption(page, &kCtrls[kList], 0);
    // Hiding works by option index, so the index of the current option is read first and spared.
    // The double click then finds no other listed option and the value stays 1.
    for (LONG i = 0; i < list->count; ++i) {
        if (i != now) {
            ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_COLLATE, i, STATE_HIDDEN));
        }
    }
    SendDlgItemMessageW(page, 2003, LB_SETCURSEL, 0, 0);
    command(2003, LBN_DBLCLK);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1);
}

TEST_F(ListKinds, AvailabilityIconsAndAMissingIconLeaveEveryEntryListed)
{
    activate();
    OptionList* list = options(kCombo);
    ASSERT_NE(list, nullptr);
    // The states are given as numbers: 2 leads to the not-available icon and 3 to the conditional
    // one. Options in these states stay in the box, unlike disabled or hidden ones.
    ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_ORIENTATION, 0, 2));
    ASSERT_TRUE(SetOptionAvailability(page, FUNC_DM_ORIENTATION, 1, 3));
    ASSERT_EQ(fill(kCombo), 1);
    EXPECT_EQ(item_data(2001, 0), reinterpret_cast<ULONG_PTR>(stored_icon(kIconNotAvailable)));
    EXPECT_EQ(item_data(2001, 1), reinterpret_cast<ULONG_PTR>(stored_icon(kIconConditional)));
    // The icon of state 2 failed to load: its entry is listed without it, the fill goes on.
    HICON icon = stored_icon(kIconNotAvailable);
    // The store's pointer is cleared first, so nothing in the store refers to the icon once it is
    // destroyed. The handle saved above is then the test's own to destroy.
    PageStoreFind(PAGE_STORE_ICONS, page, kIconNotAvailable, page)->data = nullptr;
    DestroyIcon(icon);
    ASSERT_EQ(fill(kCombo), 1);
    EXPECT_EQ(entries(2001).size(), static_cast<std::size_t>(list->count));
    EXPECT_EQ(item_data(2001, 0), 0u);
    EXPECT_EQ(item_data(2001, 1), reinterpret_cast<ULONG_PTR>(stored_icon(kIconConditional)));
    // The page left: its icons are gone.
    notify(page, PSN_APPLY);
    EXPECT_EQ(PageStoreFind(PAGE_STORE_ICONS, page, kIconConditional, page), nullptr);
}

TEST_F(ListKinds, SwatchesCarryTheirColoursAndTheCustomOne)
{
    set_current(1855, 0x123456);
    activate();
    OptionList* list = options(kColours);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count, 0);
    for (LONG i = 0; i < list->count; ++i) {
        DWORD rgb = 0;
        // The option with value 8 is the custom colour, which comes from setting 1855. The other
        // values have a sample that GetColorSampleRGB looks up.
        if (list->items[i].value == 8) {
            rgb = 0x123456;
        } else {
            ASSERT_TRUE(GetColorSampleRGB(static_cast<int>(list->items[i].value), &rgb, -1));
        }
        EXPECT_EQ(item_data(2004, static_cast<int>(i)), rgb) << i;
    }
}

// An entry drawn into a memory DC as the list's parent draws it.
struct DrawnEntry {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DrawnEntry()
    {
        dc = CreateCompatibleDC(nullptr);
        // Asks for 32 bits a pixel outright, since a bitmap compatible with a new memory DC would
        // be monochrome and the colour checks would fail.
        bitmap = CreateBitmap(120, 15, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~DrawnEntry()
    {
        // A bitmap cannot be deleted while a DC holds it, so the old one is selected again before
        // the new one is freed.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST_F(ListKinds, AnEntryIsDrawnInItsColoursWithItsSwatch)
{
    activate();
    auto context = page_context(page, kTab);
    DrawnEntry entry;
    RECT all{0, 0, 120, 15};
    // A background colour that the entry's own drawing is not expected to use, so an untouched
    // entry can be recognised by it.
    HBRUSH white = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(entry.dc, &all, white);
    DeleteObject(white);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = 2004;
    item.itemID = static_cast<UINT>(-1);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = GetDlgItem(page, 2004);
    item.hDC = entry.dc;
    item.rcItem = all;
    EXPECT_EQ(DrawListItem(context.get(), &kCtrls[kColours], &kSwatches, &item, COMBO_BOX, nullptr, u"x", 0), FALSE);
    EXPECT_EQ(GetPixel(entry.dc, 60, 7), RGB(1, 2, 3)) << "an item id of -1 is not drawn";

    item.itemID = 0;
    item.itemState = ODS_SELECTED;
    ASSERT_EQ(DrawListItem(context.get(), &kCtrls[kColours], &kSwatches, &item, COMBO_BOX, nullptr, u"Red",
                           RGB(255, 0, 0)),
              TRUE);
    // This point lies near the top edge and to the right of the short text, so it shows the
    // entry's background alone.
    EXPECT_EQ(GetPixel(entry.dc, 100, 1), GetSysColor(COLOR_HIGHLIGHT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(entry.dc, &metrics);
    // The swatch is expected to be centred in the 15 pixel entry. With a text height of 13, top is
    // 1 and the middle row 1 + 6 = 7: column 0 is on the outline and column 6 inside the fill.
    const int top = (15 - metrics.tmHeight) / 2;
    EXPECT_EQ(GetPixel(entry.dc, 0, top + metrics.tmHeight / 2), RGB(0, 0, 0)) << "the outline";
    EXPECT_EQ(GetPixel(entry.dc, metrics.tmHeight / 2, top + metrics.tmHeight / 2), RGB(255, 0, 0));
    item.itemState = ODS_DISABLED;
    ASSERT_EQ(DrawListItem(context.get(), &kCtrls[kColours], &kPlain, &item, COMBO_BOX, nullptr, u"", 0), TRUE);
    EXPECT_EQ(GetPixel(entry.dc, 2, 1), GetSysColor(COLOR_BTNFACE)) << "a disabled combo entry";
}

// An icon of a 32 x 32 mask whose rows are given, and a colour bitmap with one red pixel a row
// at column `red`.
HICON icon_of(const BYTE mask[128], int red)
{
    std::vector<DWORD> colour(32 * 32, 0);
    // A pixel of a 32-bit bitmap has red in its third byte, so red is 0xFF0000 here, while
    // RGB(255, 0, 0) is 0x0000FF.
    for (int row = 0; row < 32; ++row)
        colour[row * 32 + red] = 0xFF0000;
    HBITMAP mask_bitmap = CreateBitmap(32, 32, 1, 1, mask);
    HBITMAP colour_bitmap = CreateBitmap(32, 32, 1, 32, colour.data());
    ICONINFO info{TRUE, 0, 0, mask_bitmap, colour_bitmap};
    HICON icon = CreateIconIndirect(&info);
    // The icon keeps copies of both bitmaps, so the originals are the caller's to delete.
    DeleteObject(mask_bitmap);
    DeleteObject(colour_bitmap);
    return icon;
}

struct IconBits {
    BYTE mask[128];
    std::vector<DWORD> colour;
};

IconBits bits_of(HICON icon)
{
    IconBits out{{}, std::vector<DWORD>(32 * 32)};
    ICONINFO info{};
    // GetIconInfo creates two new bitmaps, which have to be deleted at the end.
    EXPECT_TRUE(GetIconInfo(icon, &info));
    GetBitmapBits(info.hbmMask, 128, out.mask);
    BITMAPINFO dib{};
    dib.bmiHeader.biSize = sizeof dib.bmiHeader;
    dib.bmiHeader.biWidth = 32;
    // The negative height asks for rows from top to bottom, so that row 0 of the array is the top
    // row, as in the mask.
    dib.bmiHeader.biHeight = -32;
    dib.bmiHeader.biPlanes = 1;
    dib.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, 32, out.colour.data(), &dib, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return out;
}

TEST(MirrorIcon, MirrorsTheUsedColumnsOfA32By32Mask)
{
    struct Case {
        const char* what;
        int opaque_bytes;    // of rows 0 to 15
        bool last_rows;      // rows 24 to 31 opaque in their first byte
        int used_columns;    // 32 - a
    } cases[] = {
        {"16 columns", 2, false, 16},
        {"24 columns", 3, false, 24},
        {"the bottom rows use all", 1, true, 32},
    };
    for (const Case& c : cases) {
        BYTE mask[128];
        std::memset(mask, 0xFF, sizeof mask);
        for (int row = 0; row < 16; ++row) {
            for (int b = 0; b < c.opaque_bytes; ++b)
                mask[row * 4 + b] = 0x00;
            mask[row * 4] = 0x0F;  // the first four columns transparent
        }
        if (c.last_rows)
            for (int row = 24; row < 32; ++row)
                mask[row * 4] = 0x7F;
        HICON icon = icon_of(mask, 4);
        HICON mirrored = MirrorIcon(icon);
        ASSERT_NE(mirrored, nullptr) << c.what;
        const IconBits bits = bits_of(mirrored);
        // The columns right of the used ones stay out of the mirroring. With 16 used columns a is
        // 16 and the first two mask bytes swap places; with 24, a is 8 and three bytes take part;
        // with 32 all four do.
        const int a = 32 - c.used_columns;
        const int used_bytes = 4 - a / 8;
        for (int row = 0; row < 32; ++row) {
            for (int k = 0; k < 4; ++k) {
                BYTE expected = 0xFF;
                if (k < used_bytes) {
                    const BYTE old = mask[row * 4 + used_bytes - 1 - k];
                    expected = 0;
                    // Reverses the bits of one byte, bit 0 becoming bit 7: 0x0F turns into 0xF0.
                    for (int bit = 0; bit < 8; ++bit)
                        if (old & (1 << bit))
                            expected |= static_cast<BYTE>(0x80 >> bit);
                }
                ASSERT_EQ(bits.mask[row * 4 + k], expected) << c.what << " row " << row << " byte " << k;
            }
            // A column c moves to used columns - 1 - c. The red pixel of column 4 lands on 11 with
            // 16 used columns, on 19 with 24 and on 27 with 32.
            EXPECT_EQ(bits.colour[row * 32 + (31 - a - 4)] & 0xFFFFFF, 0xFF0000u) << c.what << " row " << row;
            EXPECT_EQ(bits.colour[row * 32 + 4], 0u) << c.what;
        }
        DestroyIcon(mirrored);
        DestroyIcon(icon);
    }
    // Another size is not mirrored.
    BYTE small_mask[32];
    std::memset(small_mask, 0, sizeof small_mask);
    DWORD small_colour[16 * 16] = {};
    HBITMAP m = CreateBitmap(16, 16, 1, 1, small_mask), c = CreateBitmap(16, 16, 1, 32, small_colour);
    ICONINFO info{TRUE, 0, 0, m, c};
    HICON small = CreateIconIndirect(&info);
    EXPECT_EQ(MirrorIcon(small), nullptr);
    DestroyIcon(small);
    DeleteObject(m);
    DeleteObject(c);
    EXPECT_EQ(MirrorIcon(nullptr), nullptr);
}

TEST(ValueIconDraw, MapsTheFourPictureValues)
{
    // Bits above the low 16 do not count: 0x10102 gives the same icon as 0x0102. A value without a
    // picture, such as 0x0101, answers 0, and so does a null item.
    const struct {
        ULONG_PTR value;
        int icon;
    } cases[] = {{0x0102, 2425}, {0x0202, 2379}, {0x0303, 2380}, {0x0404, 2381}, {0x10102, 2425}, {0x0101, 0}, {0, 0}};
    for (const auto& c : cases) {
        OptionItem item{c.value, nullptr, nullptr, nullptr};
        EXPECT_EQ(ValueIconDraw(1, &item, nullptr, nullptr), c.icon) << c.value;
    }
    EXPECT_EQ(ValueIconDraw(1, nullptr, nullptr, nullptr), 0);
}

}  // namespace
