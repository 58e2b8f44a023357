// The tooltips: one per part of the printer picture, placed on the part while it is installed
// and telling what its tray holds; the six summary tooltips over the layout preview; and the
// three columns of the tray lists' entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/list_engine.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/previews/tests/preview_page_fixture.h"
#include "driver_ui/sheet/tooltips/area_tips.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "driver_ui/sheet/tooltips/tip_tools.h"
#include "driver_ui/sheet/tooltips/tray_list.h"
#include "driver_ui/sheet/tray_texts.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/list_controls.h"

namespace {

using preview_test::json;
using namespace preview_test;

constexpr int kTipsPage = 9301;
// The same tab number goes into kPage, the FrameworkDialogProc instance that open() picks and the
// contexts the tests build with page_context, so the three have to change together.
constexpr int kTab = 13;
constexpr int kLayoutCtrl = 1186;
constexpr int kSourceList = 3474;
// The tool ids equal the part bits in the low positions of the mask here, but they are ids: tool()
// passes them as uId, and GetPartTipMode takes them as the part.
constexpr UINT_PTR kTray1Part = 1, kTray2Part = 2;
// The trays' places in the printer picture (the model's size records 300 and 301).
constexpr RECT kTray1Rect = {16, 40, 112, 50}, kTray2Rect = {16, 52, 112, 62};

BitmapCtrlDesc kLayoutDesc = {LayoutPreviewLoader, 0, nullptr, 0, 1, BITMAP_BACKGROUND_CAPTURED, 0};
ListDesc kTrayList = {LIST_MODE_OPTIONS, 0, 0, LIST_DRAW_CALLBACK, nullptr, reinterpret_cast<void*>(TrayListDrawCallback),
                      nullptr};
const CtrlLink kSourceLink[] = {{FUNC_DM_DEFAULT_SOURCE, sheet_test::kBothPasses}};
// The order matters: draw_entry hands kCtrls[2], the paper-source list, to DrawTrayEntry by index.
// A row added before it would make the drawing tests run on another control's descriptor, and the
// count of 3 in kTable has to follow the number of rows.
const CtrlInfo kCtrls[] = {
    {kPrinterPictureCtrl, 0, nullptr, CTRL_KIND_OWN, PrinterPictureItemHandler, nullptr, kNoControl, kNoControl,
     nullptr},
    {kLayoutCtrl, 0, nullptr, CTRL_KIND_BITMAP, LayoutPreviewItemHandler, &kLayoutDesc, kNoControl, kNoControl,
     nullptr},
    {kSourceList, 1, kSourceLink, CTRL_KIND_ICON_COMBO, nullptr, &kTrayList, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 3, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

// Fixture for a page holding the printer picture, the layout preview and the paper-source list. A
// test builds a model, opens the page on it and then activates it; tips are placed and filled on
// activation, so tool() is read after that. set_current prepares a value beforehand, while change
// also brings the open page up to date.
class Tips : public PreviewPage {
protected:
    // Our model with the tray settings, the settings the summary tooltips name (binding edge,
    // fold) and the media of the bypass tray.
    static json variant(int model_class = 0)
    {
        // Options are added under their own ids and the settings refer to them by id, which lets
        // Binding Edge and Fold share 922 (Off). The last argument of option is the value a
        // setting takes: binding edge 1 reads Left, and bypass media 4 reads Labels (Bypass).
        json model = tray_model(model_source("dvc5200.json"), model_class);
        json& options = model["records"]["14"];
        options.push_back(option(920, "Left", 3, 1));
        options.push_back(option(921, "Top", 3, 2));
        options.push_back(option(922, "Off", 3, 0));
        options.push_back(option(923, "Half Fold", 3, 1));
        options.push_back(option(924, "Plain (Bypass)", 2, 1));
        options.push_back(option(925, "Labels (Bypass)", 2, 4));
        json& settings = model["records"]["4"];
        settings.push_back(setting(FUNC_BINDING_EDGE, "Binding Edge", 3, 1, {922, 920, 921}));
        settings.push_back(setting(FUNC_FOLD, "Fold", 3, 1, {922, 923}));
        settings.push_back(setting(FUNC_SOURCE_MEDIA_TYPE, "Bypass Media", 2, 1, {924, 925}));
        return model;
    }
    bool open(const json* model)
    {
        return open_on(&kPage, kTipsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>, model);
    }
    // The tooltip window belongs to the sheet's main pages, not to the control a tip lies over.
    // Part tools and summary tools therefore live in the same window and are told apart by id.
    HWND tips() const { return GetSheetWindow(state, WINDOW_MAIN_PAGE); }
    // A tool's rectangle and text as the tooltip window holds them.
    struct Tool {
        bool found = false;
        RECT rect{};
        std::u16string text;
    };
    Tool tool(UINT_PTR id) const
    {
        // The buffer has the length of a part's slot, kPartTipChars, and starts zeroed, so a tool
        // that isn't found reads back as an empty text with an empty rectangle.
        WCHAR text[128] = {};
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        // The tooltip control identifies a tool by the window and the id together, so the page has
        // to be named here as well as the id.
        info.hwnd = page;
        info.uId = id;
        info.lpszText = text;
        Tool out;
        out.found = SendMessageW(tips(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
        out.rect = info.rect;
        out.text = text;
        return out;
    }
    // A rectangle of the picture moved into the page.
    RECT in_page(const RECT& r) const
    {
        // Mapping the picture's client origin gives the offset to add to both corners. With the
        // picture at (10, 20) in the page, tray 1's {16, 40, 112, 50} becomes {26, 60, 122, 70}.
        POINT corner{0, 0};
        MapWindowPoints(control(kPrinterPictureCtrl), page, &corner, 1);
        return RECT{r.left + corner.x, r.top + corner.y, r.right + corner.x, r.bottom + corner.y};
    }
    static bool same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // Which tool the tooltip window finds at a point of the page, 0 for none.
    UINT_PTR tool_at(POINT at) const
    {
        TTHITTESTINFOW hit{};
        hit.hwnd = page;
        hit.pt = at;
        hit.ti.cbSize = sizeof hit.ti;
        // The hit test fills hit.ti only when a tool is found, so the id is read only on a nonzero
        // answer. Answering 0 for none works because the ids tested here start above zero.
        return SendMessageW(tips(), TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)) != 0 ? hit.ti.uId : 0;
    }
};

TEST_F(Tips, EachTrayGetsAToolOnItsPlaceThatTellsItsPaperAndFeed)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    activate();
    ASSERT_NE(GetToolTipRecord(state), nullptr);
    EXPECT_EQ(GetToolTipRecord(state)->part_mask, 0x1u | 0x2u | 0x4u | 0x8u)
        << "the model's tray records 1, 2 and 3 and the bypass tray";
    const Tool tray1 = tool(kTray1Part), tray2 = tool(kTray2Part);
    ASSERT_TRUE(tray1.found);
    ASSERT_TRUE(tray2.found);
    EXPECT_TRUE(same(tray1.rect, in_page(kTray1Rect)));
    EXPECT_TRUE(same(tray2.rect, in_page(kTray2Rect)));
    // Tray 1 holds A4, whose feed entry (3) composes the paper and feed texts; so does tray 2's (0).
    EXPECT_EQ(tray1.text, u"A4 Long Edge");
    EXPECT_EQ(tray2.text, u"A4 Long Edge");
    const RECT r = in_page(kTray1Rect);
    // The point lies well inside the 96 by 10 pixel rectangle: (26, 45) in picture coordinates,
    // while tray 2 starts at row 52. This checks that the control really finds the tool there,
    // beyond storing the right rectangle.
    EXPECT_EQ(tool_at(POINT{r.left + 10, r.top + 5}), kTray1Part);

    struct Case {
        const char* what;
        WORD func_id;
        LONG value;
        UINT_PTR part;
        const char16_t* text;
    };
    // The rows run on one open page and their changes add up: tray 2 stays on the second feed
    // after the first row, and tray 1 keeps its first feed throughout. The texts ending in a space
    // are mode 1, where the tray's first paper, A4, is named whatever paper is current.
    const Case cases[] = {
        {"tray 2 fed the other way", kTray2Feed, 2, kTray2Part, u"A4 Short Edge"},
        {"Letter's entry (1) names the tray's first paper", kTray1Paper, kLetter, kTray1Part, u"A4 "},
        {"B5's entry (2) composes again", kTray1Paper, kB5, kTray1Part, u"B5 Long Edge"},
        {"a paper without an entry names the first paper", kTray1Paper, kNoFeedPaper, kTray1Part, u"A4 "},
    };
    for (const Case& c : cases) {
        change(c.func_id, c.value);
        EXPECT_EQ(tool(c.part).text, c.text) << c.what;
    }
    // On a model that feeds by direction, entry 1 composes when the feed is the second one.
    change(kTray1Paper, kLetter);
    // The flag has to be set before the feed changes, because that change is what composes the
    // text again. The paper goes back to Letter first, since the last row left a paper without an
    // entry, which would give the first paper's name.
    state->model_flags[0] |= 0x80000000u;
    change(kTray1Feed, 2);
    EXPECT_EQ(tool(kTray1Part).text, u"Letter Short Edge");
}

TEST_F(Tips, APartThatIsNotInstalledKeepsItsToolWithAnEmptyRectangle)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    activate();
    // The rectangle comes from the model's constants and not from the tool, so the point still
    // marks the tray's place once the tool's own rectangle is empty.
    const RECT r = in_page(kTray2Rect);
    const POINT inside{r.left + 20, r.top + 4};
    ASSERT_EQ(tool_at(inside), kTray2Part);
    // Setting 4611 tells whether tray 2 is installed. At 0 the tool is moved to an empty
    // rectangle, which contains no point, instead of being removed; going back to 1 then needs
    // only a move and no new registration.
    change(4611, 0);
    const Tool tray2 = tool(kTray2Part);
    EXPECT_TRUE(tray2.found) << "the tool stays";
    EXPECT_TRUE(same(tray2.rect, RECT{0, 0, 0, 0}));
    EXPECT_EQ(tool_at(inside), 0u) << "and never shows";
    EXPECT_TRUE(same(tool(kTray1Part).rect, in_page(kTray1Rect))) << "tray 1 is still there";
    change(4611, 1);
    EXPECT_EQ(tool_at(inside), kTray2Part);
}

TEST_F(Tips, AModelWithoutTrayRecordsGetsNoToolTipRecord)
{
    json model = variant();
    // The tray records are emptied before the page opens, so the page's initialisation already
    // meets a part mask of 0 and makes no record. The direct calls further down check that a later
    // attempt to create or update answers 0 too.
    model["records"]["5"] = json::array();
    ASSERT_TRUE(open(&model));
    activate();
    EXPECT_EQ(GetModelPartMask(context), 0u);
    EXPECT_EQ(GetToolTipRecord(state), nullptr);
    EXPECT_EQ(CreateToolTips(page), 0);
    EXPECT_FALSE(tool(kTray1Part).found);
    EXPECT_FALSE(tool(kTray2Part).found);
    auto context_of_page = page_context(page, kTab, UIM_REFRESH);
    EXPECT_EQ(UpdatePreviewToolTips(context_of_page.get(), page), 0);
}

TEST_F(Tips, OurPrintersTraysAreItsPartsWithTheirPlacesInThePicture)
{
    // No variant is passed, so none of the settings and options that variant() adds are in play,
    // yet the same four part bits are expected.
    ASSERT_TRUE(open(nullptr));
    activate();
    EXPECT_EQ(GetModelPartMask(context), 0x1u | 0x2u | 0x4u | 0x8u);
    ASSERT_NE(GetToolTipRecord(state), nullptr);
    EXPECT_TRUE(tool(kTray1Part).found);
    EXPECT_TRUE(tool(kTray2Part).found);
    EXPECT_EQ(current(4609), 1) << "tray 1 installed";
    EXPECT_EQ(current(4611), 1) << "tray 2 installed";
}

TEST_F(Tips, GetPartTipModeTakesTheFeedOfTheTraysEntryForThePaper)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    // The page isn't activated: paper and feed are passed as arguments, so the mode doesn't depend
    // on the page's current values.
    auto ctx = page_context(page, kTab);
    struct Case {
        WORD part;
        LONG paper, feed;
        bool by_direction;
        int mode;
    };
    // Tray 1 has entry 3 for A4, which composes (mode 2); tray 2 has entry 0 for it, which gives
    // mode 3. Letter's entry 1 gives mode 1 unless the model feeds by direction and the feed is 2,
    // and then mode 2. Paper 77 has no entry and falls back to mode 1.
    const Case cases[] = {
        {1, kA4, 1, false, 2},         {1, kLetter, 1, false, 1},  {1, kLetter, 2, false, 1},
        {1, kLetter, 2, true, 2},      {1, kLetter, 1, true, 1},   {1, kB5, 1, false, 2},
        {1, kB5, 2, true, 2}, {1, 77, 1, false, 1},       {2, kA4, 1, false, 3},
    };
    for (const Case& c : cases) {
        // The flag lives in the sheet's state and survives from row to row, so it is set or
        // cleared explicitly each time. The mask 0x7FFFFFFF clears the top bit and leaves the
        // other flags as they were.
        state->model_flags[0] = c.by_direction ? state->model_flags[0] | 0x80000000u : state->model_flags[0] & 0x7FFFFFFFu;
        // Starting from 0, which is no valid mode, makes a call that answers 1 without writing the
        // mode fail the comparison.
        int mode = 0;
        ASSERT_EQ(GetPartTipMode(ctx.get(), context, c.part, c.paper, c.feed, &mode), 1);
        EXPECT_EQ(mode, c.mode) << "part " << c.part << " paper " << c.paper << " feed " << c.feed;
    }
    int mode = 0;
    EXPECT_EQ(GetPartTipMode(ctx.get(), context, 4, kA4, 1, &mode), 0) << "no tray record 4";
}

// ---- The summary tooltips ------------------------------------------------------------------------

TEST_F(Tips, TheSummaryToolsAreSquaresInTwoColumnsShownWhenTheirGroupHasSomethingToSay)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    set_current(FUNC_BINDING_EDGE, 1);
    set_current(FUNC_FOLD, 1);
    activate();
    RECT preview{};
    ASSERT_TRUE(GetCtrlRectInDialog(page, kLayoutCtrl, &preview));
    struct Expect {
        bool shown;
        const char16_t* text;
    };
    // The rows follow the tool ids from kFirstAreaTool. A group with nothing to say keeps its
    // tool, with an empty text and an empty rectangle.
    const Expect expected[kAreaTipCount] = {
        {true, u"Orientation: Portrait\nBinding Edge: Left"},
        {true, u"Collate: On"},
        {false, u""},
        {false, u""},
        {false, u""},
        {true, u"Fold: Half Fold"},
    };
    for (int j = 0; j < kAreaTipCount; ++j) {
        const Tool t = tool(static_cast<UINT_PTR>(kFirstAreaTool + j));
        ASSERT_TRUE(t.found) << j;
        EXPECT_EQ(t.text, expected[j].text) << j;
        // Four squares fill a column before the next one starts. Tool 3 sits at (2, 96) from the
        // preview's corner, tool 4 at (36, 0) and tool 5 at (36, 32): 32-pixel squares stacked
        // without a gap, with 2 pixels between the columns.
        const LONG left = preview.left + (j / 4) * 34 + 2, top = preview.top + (j % 4) * 32;
        const RECT square = expected[j].shown ? RECT{left, top, left + 32, top + 32} : RECT{0, 0, 0, 0};
        EXPECT_TRUE(same(t.rect, square)) << j << ": " << t.rect.left << "," << t.rect.top << " " << t.rect.right
                                          << "," << t.rect.bottom;
    }
    // A change shows the groups again: no binding edge, no fold.
    set_current(FUNC_BINDING_EDGE, 0);
    // The binding edge was only set; it is this change that refreshes the page, so both groups are
    // composed again here. The first group loses its second line along with the line break before
    // it.
    change(FUNC_FOLD, 0);
    EXPECT_EQ(tool(kFirstAreaTool).text, u"Orientation: Portrait");
    EXPECT_TRUE(same(tool(kFirstAreaTool + 5).rect, RECT{0, 0, 0, 0}));
}

TEST(TipTexts, ASlotKeepsWhatFitsAndNeverHalfASurrogatePair)
{
    struct Case {
        std::u16string text;
        int room;
        std::u16string kept;
    };
    const std::u16string printer = u"\U0001F5A8";  // two code units
    // The room includes the terminator, so 128 keeps 127 units. With 126 letters the pair would
    // need units 127 and 128, and cutting at 127 would leave half of it, so the whole pair goes.
    // With 125 letters it ends exactly at 127 and stays.
    const Case cases[] = {
        {u"Tray 1", 128, u"Tray 1"},
        {std::u16string(200, u'a'), 128, std::u16string(127, u'a')},
        {std::u16string(126, u'a') + printer, 128, std::u16string(126, u'a')},
        {std::u16string(125, u'a') + printer, 128, std::u16string(125, u'a') + printer},
        {u"", 4, u""},
    };
    for (const Case& c : cases) {
        // Filled with x beforehand, so a terminator found in the buffer can only have been written
        // by CopyTipText.
        std::vector<WCHAR> out(static_cast<std::size_t>(c.room), u'x');
        CopyTipText(out.data(), c.room, c.text.c_str());
        EXPECT_EQ(std::u16string(out.data()), c.kept) << c.text.size();
    }
}

// ---- The tray lists ------------------------------------------------------------------------------

// The entries of the paper-source list drawn into a memory picture, one at a time.
class TrayList : public Tips {
protected:
    void TearDown() override
    {
        if (dc != nullptr) {
            // The DC goes first, because GDI doesn't delete a bitmap that is still selected into
            // one. The selected font belongs to the list and isn't deleted here. A test that never
            // drew has no DC and skips this.
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        Tips::TearDown();
    }
    void draw_entry(const std::u16string& name)
    {
        // Made on the first draw and kept for later ones. The font comes from the list control, so
        // the page must already be open. The bitmap asks for 32 bits explicitly, since one made
        // compatible with a fresh memory DC would be monochrome and lose the icon's colour.
        if (dc == nullptr) {
            dc = CreateCompatibleDC(nullptr);
            bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
            SelectObject(dc, bitmap);
            // The list's own font, as its entries are drawn with.
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control(kSourceList), WM_GETFONT, 0, 0)));
        }
        RECT all{0, 0, kWidth, kHeight};
        // Wiping to white removes the previous entry, and white is also what ink() takes as
        // background.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HWND list = control(kSourceList);
        const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(name.c_str()));
        // A failed assertion leaves only this helper, and the calling test goes on with an empty
        // picture. CB_ERR is -1, so a missing name is caught here before it can become an item
        // index.
        ASSERT_GE(index, 0) << "no entry " << std::string(name.begin(), name.end());
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = kSourceList;
        item.itemID = static_cast<UINT>(index);
        item.hwndItem = list;
        item.hDC = dc;
        item.rcItem = RECT{0, 0, kWidth, kHeight};
        auto ctx = page_context(page, kTab, WM_DRAWITEM);
        // The drawing is called directly, without a WM_DRAWITEM sent to the page. The last two
        // arguments are the entry's position, x 2 and y 1, which is why the tray's name is
        // expected to begin at column 2.
        DrawTrayEntry(ctx.get(), &kCtrls[2], &item, COMBO_BOX, 2, 1);
    }
    // The columns' left edges in pixels, as the entry drawing finds them.
    RECT edges() const
    {
        // Not a real rectangle: left and right carry the starts of the second and third columns in
        // dialog units, so one MapDialogRect call converts both for the page's font.
        RECT r{78, 1, 135, 1};
        MapDialogRect(page, &r);
        return r;
    }
    // The first and last columns with ink between two x positions (-1 when none), in the rows
    // above `bottom`.
    std::pair<int, int> ink(int from, int to, int bottom = kHeight) const
    {
        int first = -1, last = -1;
        // Scans column by column and stops at the first inked pixel of a column, so the pair holds
        // horizontal extents. `from` is included and `to` is not. Without ink both stay -1 and
        // their difference is 0, so tests for absence look at `first`.
        for (int x = from; x < to; ++x)
            for (int y = 0; y < bottom; ++y)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // The ink a text leaves when drawn fitted from 0 to `room`, as the columns draw theirs.
    int fitted_width(const std::u16string& text, int room) const
    {
        HDC scratch = CreateCompatibleDC(dc);
        HBITMAP canvas = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        SelectObject(scratch, canvas);
        // The font is taken from the DC the entry was drawn with, so draw_entry must have run
        // before. Tests compare extents and not positions, because this text starts at 0 and the
        // columns start elsewhere.
        SelectObject(scratch, GetCurrentObject(dc, OBJ_FONT));
        RECT all{0, 0, kWidth, kHeight};
        FillRect(scratch, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawTextFitted(scratch, GetResourceInstance(), 0, 0, room, text.c_str());
        int first = -1, last = -1;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                if (GetPixel(scratch, x, y) != RGB(255, 255, 255)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        DeleteDC(scratch);
        DeleteObject(canvas);
        // The distance between the outermost inked columns, one less than their number; the tests
        // compute second - first of ink() the same way.
        return last - first;
    }
    // kTextRows limits a scan to the rows of the text where the feed icon reaches into the paper
    // column and would widen the measured extent.
    static constexpr int kWidth = 360, kHeight = 18, kTextRows = 13;
    static constexpr COLORREF kFeedIconColour = RGB(0x30, 0x70, 0xB0);
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

TEST_F(TrayList, ATrayShowsItsNameItsFeedIconAndPaperAndItsMedia)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    activate();
    draw_entry(u"Tray 1");
    const RECT e = edges();
    // The paper column is split here: the feed icon lies between e.left and this position and the
    // text follows. The scale is read from dc, so an entry has to be drawn before this is
    // computed.
    const int second_text = e.left + ScaleToDevicePixels(dc, 14, 88);
    EXPECT_EQ(ink(0, e.left).first, 2) << "the tray's name from the entry's position";
    EXPECT_EQ(GetPixel(dc, e.left + 6, 4), kFeedIconColour) << "fed along the long edge: icon 1011";
    const auto paper = ink(second_text, e.right);
    const int column2 = e.right - second_text, column3 = kWidth - e.right;
    EXPECT_EQ(paper.second - paper.first, fitted_width(u"A4 Long Edge", column2)) << "the paper and its feed";
    // An extent is only indirect evidence of a text, so the paper's name alone is ruled out as
    // well; this shows that the feed was drawn.
    EXPECT_NE(paper.second - paper.first, fitted_width(u"A4", column2));
    const auto media = ink(e.right, kWidth);
    EXPECT_EQ(media.second - media.first, fitted_width(u"Plain Paper [Default]", column3));

    // Thick paper is shown without its weight, a user type by the name the user gave it.
    change(kTray1Media, 2);
    draw_entry(u"Tray 1");
    const auto thick = ink(e.right, kWidth);
    EXPECT_EQ(thick.second - thick.first, fitted_width(u"Thick Paper ", column3));
    std::u16string name = u"Letterhead";
    WCHAR* text = name.data();
    // The size is in bytes with the terminator: Letterhead has 10 characters, so 2 * 10 + 2 = 22.
    // The name is stored before media 13 is chosen, so it is there when the entry is drawn.
    ASSERT_EQ(dm_SetValue(kUserMediaName1, record->current.devmode, record->current.settings, VALUE_WTEXT,
                          static_cast<LONG>(2 * name.size() + 2), &text),
              0);
    change(kTray1Media, 13);
    draw_entry(u"Tray 1");
    const auto user = ink(e.right, kWidth);
    EXPECT_EQ(user.second - user.first, fitted_width(name, column3));

    // A custom range shows what its name holds between the brackets, then the feed.
    change(kTray1Paper, kCustomRange);
    draw_entry(u"Tray 1");
    // The feed icon's lower corner reaches into the column, below the text.
    const auto custom = ink(second_text, e.right, kTextRows);
    EXPECT_EQ(custom.second - custom.first, fitted_width(u"182 x 257 mm Long Edge", column2));
}

TEST_F(TrayList, ATrayWhosePaperHasNoFeedShowsNoIconAndOneText)
{
    const json model = variant();
    ASSERT_TRUE(open(&model));
    set_current(kTray2Paper, kNoFeedPaper);
    activate();
    draw_entry(u"Tray 2");
    const RECT e = edges();
    const int second_text = e.left + ScaleToDevicePixels(dc, 14, 88);
    const auto icon = ink(e.left, second_text);
    EXPECT_EQ(icon.first, -1) << "no feed icon";
    const auto paper = ink(second_text, e.right);
    // Rules out -1, the answer for no ink, before the extent is compared.
    ASSERT_GE(paper.first, second_text);
    EXPECT_EQ(paper.second - paper.first, fitted_width(u"Envelope", e.right - second_text))
        << "the paper alone, without its feed";
    EXPECT_NE(paper.second - paper.first, fitted_width(u"Envelope Long Edge", e.right - second_text));
    // Fed along the short edge, the other icon.
    change(kTray2Paper, kA4);
    change(kTray2Feed, 2);
    draw_entry(u"Tray 2");
    // Ink has to be found first: a blank column would also differ from the long-edge icon's colour
    // at the pixel checked next.
    EXPECT_NE(ink(e.left, second_text).first, -1);
    EXPECT_NE(GetPixel(dc, e.left + 6, 4), kFeedIconColour);
}

// The bypass tray's entry on a model of the class: ink of the media column and of the paper one.
class TrayNote : public TrayList {
protected:
    void draw_bypass(int model_class)
    {
        const json model = variant(model_class);
        ASSERT_TRUE(open(&model));
        // Value 4 is the option Labels (Bypass); the tests expect its name without the part in
        // brackets, or nothing, depending on the model class.
        set_current(FUNC_SOURCE_MEDIA_TYPE, 4);
        activate();
        draw_entry(u"Bypass Tray");
        const RECT e = edges();
        note = ink(e.right, kWidth);
        // Measured from e.left, so the icon's place is included and -1 means neither a feed icon
        // nor a paper text was drawn.
        paper = ink(e.left, e.right);
    }
    // Both start as {0, 0} and not {-1, -1}, so if draw_bypass returns early on a failed
    // assertion, the checks for no ink fail too instead of passing on an entry that was never
    // drawn.
    std::pair<int, int> note, paper;
};

TEST_F(TrayNote, TheBypassTrayShowsItsMediaOnTheLayoutClasses)
{
    draw_bypass(3);
    EXPECT_EQ(note.second - note.first, fitted_width(u"Labels ", kWidth - edges().right)) << "the bypass tray's media";
    EXPECT_EQ(paper.first, -1) << "no paper column";
}

TEST_F(TrayNote, OurPrintersClassShowsNoNoteForASourceWithoutATray)
{
    draw_bypass(1);
    EXPECT_EQ(note.first, -1);
    EXPECT_EQ(paper.first, -1);
}

}  // namespace
