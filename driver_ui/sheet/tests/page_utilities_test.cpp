// The services the framework and the pages share: the model's option level, a mirrored sheet,
// picture overlays, name texts, the font lists of a sheet, paper geometry, the zoom and the
// paper summary of the layout pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/rules/setting_ids.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/name_texts.h"
#include "driver_ui/common/paper_geometry.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/paper_summary.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/gdi/gdi_fonts.h"
#include "platform/ui/common_controls.h"

namespace {

using ::testing::ElementsAre;

// The three paper ids are the Windows DMPAPER values. Neighbouring A sizes differ by the square
// root of two, which gives the 70 and 141 per cent expected below.
constexpr WORD kA4 = 9;
constexpr WORD kA5 = 11;
constexpr WORD kA3 = 8;
// With 1 the zoom compares whole papers, with 0 their printable areas.
constexpr WORD FUNC_ZOOM_WHOLE_PAPERS = 383;
constexpr WORD FUNC_BINDING = 1283;
constexpr WORD FUNC_STAMP_FACE = 305;

StaticDesc kSummaryMode = {STATIC_STATE_ONLY, kNoControl};
constexpr WORD kBoth = LINK_PASS_ACTIVATE | LINK_PASS_REFRESH;
const CtrlLink kPaper[] = {{FUNC_DM_PAPER_SIZE, kBoth}};
// The page's only row. The summary test creates the window with this id itself, and activation
// then reaches it through this row's handler.
const CtrlInfo kCtrls[] = {
    {kPaperSummaryCtrlId, 1, kPaper, CTRL_KIND_STATIC, PaperSummaryItemHandler, &kSummaryMode, kNoControl,
     kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 1, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {1, &kTable, nullptr};

// Sets up a page whose zoom is the plain ratio of two whole papers: no binding gutter, no poster.
// Tests switch on one influence at a time. Tests of fonts hand their list to state->fonts, and
// TearDown frees it.
class PageUtilities : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // When the page could not be set up, the settings below are left untouched.
        if (!set_up_page(&kPage, sheet_test::kLayoutPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>))
            return;
        set_current(FUNC_ZOOM_WHOLE_PAPERS, 1);
        set_current(FUNC_BINDING, 0);
        set_current(FUNC_SPECIAL_LAYOUT, 0);
    }
    // The order matters: the font list hangs on the sheet state, so it goes before the base class
    // takes the page down.
    void TearDown() override
    {
        // The state can be null when SetUp stopped early, and TearDown runs even then.
        if (state != nullptr) {
            FreeFontNameList(state->fonts);
            // Cleared so that nothing later finds the freed list through the state.
            state->fonts = nullptr;
        }
        // The test fonts are set by a free function, not held by the fixture, so they are put back
        // for the tests that follow.
        gdi::use_system_fonts();
        PageFixture::TearDown();
    }
    LONG zoom(WORD from, WORD to)
    {
        // Starts at a value no zoom has, so a call that fails without writing is visible in the
        // result.
        LONG percent = -1;
        EXPECT_EQ(FitZoomPercent(context, record->current.devmode, record->current.settings, from, to, &percent), 1);
        return percent;
    }
    SIZEL size_of(WORD paper)
    {
        SIZEL size{};
        // Outputs that are not wanted may be null, here the printable area and both margins.
        EXPECT_EQ(GetPaperGeometry(context, record->current.devmode, record->current.settings, paper, &size, nullptr,
                                   nullptr, nullptr),
                  1);
        return size;
    }
    // Stores a text setting. The size is in bytes and includes the terminator: "Arial" has 5
    // characters and takes (5 + 1) * 2 = 12 bytes.
    void set_text(WORD func_id, const std::u16string& text)
    {
        // The value is handed over as the address of a pointer to the characters, so the pointer
        // needs a variable of its own.
        const WCHAR* value = text.c_str();
        ASSERT_EQ(dm_SetValue(func_id, record->current.devmode, record->current.settings, 6,
                              static_cast<LONG>((text.size() + 1) * sizeof(WCHAR)), &value),
                  0);
    }
};

TEST_F(PageUtilities, TheZoomThatFitsOnePaperOnAnother)
{
    // Sizes are in tenths of a millimetre, so 2100 is 210 mm. The zooms below are worked out from
    // these figures, which is why they are checked first.
    ASSERT_EQ(size_of(kA4).cx, 2100);
    ASSERT_EQ(size_of(kA4).cy, 2970);
    ASSERT_EQ(size_of(kA5).cx, 1480);
    ASSERT_EQ(size_of(kA5).cy, 2100);
    // The width gives 1480 / 2100 = 70.5 per cent and the length 2100 / 2970 = 70.7. The smaller
    // ratio wins, since the larger one would overrun the width.
    EXPECT_EQ(zoom(kA4, kA5), 70) << "min(70, 71)";
    // Here the length decides: 2970 / 2100 is 141.4 per cent, while the width alone would allow
    // 2100 / 1480, or 141.9.
    EXPECT_EQ(zoom(kA5, kA4), 141);
    EXPECT_EQ(zoom(kA4, kA4), 100);
    // A poster of two by two pages grows the target.
    set_current(FUNC_SPECIAL_LAYOUT, 1);
    // One byte holds each direction, so 0x0202 makes the target 4200 by 5940, twice the paper both
    // ways.
    set_current(FUNC_POSTER_SIZE, 0x0202);
    EXPECT_EQ(zoom(kA4, kA4), 200);
    // A binding gutter along the left edge of whole papers narrows it.
    set_current(FUNC_SPECIAL_LAYOUT, 0);
    // The poster is switched off first so that the gutter is the only influence. It takes 210 from
    // the width alone: 1890 / 2100 is 90 per cent, the length still allows 100, and the smaller
    // one counts.
    set_current(FUNC_BINDING, 1);
    set_current(FUNC_LAYOUT_KIND, 1);
    set_current(FUNC_SHIFT_HORIZONTAL, 210);
    EXPECT_EQ(zoom(kA4, kA4), 90) << "(2100 - 210) / 2100";
    // Printable areas rather than whole papers.
    set_current(FUNC_BINDING, 0);
    set_current(FUNC_ZOOM_WHOLE_PAPERS, 0);
    SIZEL printable{};
    ASSERT_EQ(GetPaperGeometry(context, record->current.devmode, record->current.settings, kA4, nullptr, &printable,
                               nullptr, nullptr),
              1);
    // The printable area is narrower than the paper, yet A4 on A4 stays at 100, because both sides
    // of the ratio are now printable areas.
    EXPECT_LT(printable.cx, 2100);
    EXPECT_EQ(zoom(kA4, kA4), 100);
    LONG percent = 0;
    // An unknown source paper makes the call answer 0 instead of giving a zoom.
    EXPECT_EQ(FitZoomPercent(context, record->current.devmode, record->current.settings, 999, kA4, &percent), 0);
}

TEST_F(PageUtilities, AUserDefinedPapersGeometryIsItsSettings)
{
    // The free size: our model's only user-defined paper.
    set_current(FUNC_FREE_WIDTH, 1000);
    set_current(FUNC_FREE_LENGTH, 1500);
    SIZEL size{}, printable{};
    POINTL left_bottom{}, right_top{};
    ASSERT_EQ(GetPaperGeometry(context, record->current.devmode, record->current.settings, 256, &size, &printable,
                               &left_bottom, &right_top),
              1);
    EXPECT_EQ(size.cx, 1000);
    EXPECT_EQ(size.cy, 1500);
    // Written against the returned margins rather than fixed numbers, so it holds whatever margins
    // the model has: the printable area is the size less the margins on both sides.
    EXPECT_EQ(printable.cx, 1000 - left_bottom.x - right_top.x);
    EXPECT_EQ(printable.cy, 1500 - left_bottom.y - right_top.y);
}

TEST_F(PageUtilities, TheStaticZoomAndThePaperSummary)
{
    set_current(FUNC_DM_PAPER_SIZE, kA4);
    // With 267 as the output paper the summary names one paper only, and the zoom is that of the
    // paper onto itself.
    set_current(FUNC_OUTPUT_PAPER, 267);
    set_current(FUNC_PAGES_PER_SHEET, 1);
    set_current(FUNC_MANUAL_ZOOM, 0);
    notify(page, PSN_SETACTIVE);
    auto ctx = page_context(page, 1);
    LONG percent = 0;
    ASSERT_EQ(GetStaticValue(ctx.get(), &percent), 1);
    EXPECT_EQ(percent, 100) << "the paper onto itself";
    WCHAR text[kPaperSummaryChars] = {};
    ASSERT_EQ(BuildPaperSummary(ctx.get(), text), 1);
    EXPECT_EQ(std::u16string(text), u"A4 (100%)");

    // A real output paper brings in the "on" part. A3 is 2970 by 4200, so both directions give 141
    // per cent.
    set_current(FUNC_OUTPUT_PAPER, kA3);
    ASSERT_EQ(BuildPaperSummary(ctx.get(), text), 1);
    EXPECT_EQ(std::u16string(text), u"A4 on A3 (141%)");
    // A manual zoom takes the place of the computed one: the papers still give 141, but the text
    // shows the stored 25.
    set_current(FUNC_MANUAL_ZOOM, 1);
    set_current(FUNC_ZOOM_PERCENT, 25);
    ASSERT_EQ(BuildPaperSummary(ctx.get(), text), 1);
    EXPECT_EQ(std::u16string(text), u"A4 on A3 (25%)") << "the scale while scaling is on";
    // The manual zoom is still on. Several pages per sheet come first, and the text then gives no
    // percentage at all.
    set_current(FUNC_PAGES_PER_SHEET, 2);
    ASSERT_EQ(BuildPaperSummary(ctx.get(), text), 1);
    EXPECT_EQ(std::u16string(text), u"A4 on A3 (fitted)");

    // The layout pages' summary control shows it and the sheet keeps it.
    set_current(FUNC_PAGES_PER_SHEET, 1);
    set_current(FUNC_MANUAL_ZOOM, 0);
    set_current(FUNC_OUTPUT_PAPER, 267);
    // For a child window the menu parameter carries the control id, by which GetDlgItem and the
    // page's row find it.
    CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 10, page,
                    reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kPaperSummaryCtrlId)), nullptr, nullptr);
    // The page was initialised before this control existed, so its handler is given the
    // initialisation by hand. That enters the control in the tooltip, hence the tool count of 1
    // below.
    PaperSummaryItemHandler(ctx.get(), WM_INITDIALOG, 0, 0, &kCtrls[0], &kSummaryMode);
    HWND tips = GetSheetWindow(state, WINDOW_MAIN_PAGE);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    // A second activation, now with the control in place, writes the line to the control, the
    // sheet's buffer and the tooltip.
    notify(page, PSN_SETACTIVE);
    WCHAR shown[kPaperSummaryChars] = {};
    GetDlgItemTextW(page, kPaperSummaryCtrlId, shown, kPaperSummaryChars);
    EXPECT_EQ(std::u16string(shown), u"A4 (100%)");
    EXPECT_EQ(std::u16string(GetSheetTextBuffer(state)), u"A4 (100%)");
    WCHAR tip[kToolTipTextCopied] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tooltip finds its tool by window and id together, and copies the text into the buffer
    // named by lpszText.
    tool.hwnd = page;
    tool.uId = kPaperSummaryCtrlId;
    tool.lpszText = tip;
    SendMessageW(tips, TTM_GETTEXTW, kToolTipTextCopied, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::u16string(tip), u"A4 (100%)") << "the tooltip shows the line";
}

TEST(NameTexts, DecorationsAndLimitedAppends)
{
    struct Case {
        const char16_t* name;
        int mode;
        const char16_t* stripped;
    };
    // The first mode cuts from the opening bracket to the end and leaves the blank before it. The
    // second removes only the parenthesised part, so both blanks around it remain. In "Legal) ("
    // the brackets are in the wrong order and nothing is cut.
    const Case cases[] = {
        {u"A4 (210 x 297 mm) [Tray 1]", STRIP_SIZE_AND_SUFFIX, u"A4 "},
        {u"A4 [Tray 1]", STRIP_SIZE_AND_SUFFIX, u"A4 "},
        {u"A4", STRIP_SIZE_AND_SUFFIX, u"A4"},
        {u"A4 (210 x 297 mm) [Tray 1]", STRIP_PARENTHESISED, u"A4  [Tray 1]"},
        {u"Letter (8.5 x 11 in)", STRIP_PARENTHESISED, u"Letter "},
        {u"Legal) (", STRIP_PARENTHESISED, u"Legal) ("},
    };
    for (const Case& c : cases) {
        WCHAR text[64] = {};
        // The name is edited in place, so each case works on a writable copy, terminator included.
        std::char_traits<char16_t>::copy(text, c.name, std::char_traits<char16_t>::length(c.name) + 1);
        ASSERT_EQ(StripNameDecoration(text, c.mode), 1);
        EXPECT_EQ(std::u16string(text), c.stripped);
    }
    // The limit counts the terminator: 8 cells hold 7 characters, so "ab" takes only "cdefg". A
    // cut text still answers 1.
    WCHAR text[8] = u"ab";
    EXPECT_EQ(AppendTextLimited(text, u"cdefghij", 8), 1);
    EXPECT_EQ(std::u16string(text), u"abcdefg") << "as much as fits";
    EXPECT_EQ(AppendTextLimited(text, u"x", 8), 1);
    EXPECT_EQ(std::u16string(text), u"abcdefg") << "already full";
    EXPECT_EQ(AppendTextLimited(nullptr, u"x", 8), 0);
    // A mode that does not exist answers 0.
    EXPECT_EQ(StripNameDecoration(text, 7), 0);
}

TEST_F(PageUtilities, StrippingASizeAlsoTakesItsSeparator)
{
    WCHAR text[64] = u"A4 (210 x 297 mm)";
    ASSERT_EQ(StripNameDecoration(text, STRIP_AND_SEPARATOR), 1);
    EXPECT_EQ(std::u16string(text), u"A4");
    // The blank goes only together with a size. Without one, even a trailing blank stays.
    WCHAR plain[64] = u"A4 ";
    ASSERT_EQ(StripNameDecoration(plain, STRIP_AND_SEPARATOR), 1);
    EXPECT_EQ(std::u16string(plain), u"A4 ") << "nothing was cut";
}

TEST_F(PageUtilities, TheOptionLevelOfTheModel)
{
    int level = -1;
    state->model_flags[0] = 0;
    state->model_flags[1] = 0;
    ASSERT_EQ(GetModelOptionLevel(state, &level), 1);
    EXPECT_EQ(level, 0);
    state->model_flags[0] = 0x8000000;
    ASSERT_EQ(GetModelOptionLevel(state, &level), 1);
    EXPECT_EQ(level, 1);
    // Bit 38 counted over both words is bit 6 of the second. The flag in the first word is still
    // set, so the higher level wins when both are there.
    state->model_flags[1] = 1u << (38 - 32);
    ASSERT_EQ(GetModelOptionLevel(state, &level), 1);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(GetModelOptionLevel(nullptr, &level), 0);
}

TEST_F(PageUtilities, ARightToLeftSheetMirrorsItselfAndItsTabControl)
{
    // The tab control and the button are both children of the sheet, so the test can tell that
    // only the tab control is mirrored with it.
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD, 0, 0, 100, 20, sheet_window, nullptr, nullptr, nullptr);
    HWND button = CreateWindowExW(0, WC_BUTTON, u"b", WS_CHILD, 0, 30, 20, 10, sheet_window, nullptr, nullptr, nullptr);
    MirrorSheetLayout(page);
    constexpr LONG_PTR kMirrored = WS_EX_LAYOUTRTL | 0x00100000;
    // Compared with the whole mask, because a plain test for non-zero would pass with just one of
    // the two bits.
    EXPECT_EQ(GetWindowLongPtrW(sheet_window, GWL_EXSTYLE) & kMirrored, kMirrored);
    EXPECT_EQ(GetWindowLongPtrW(tab, GWL_EXSTYLE) & kMirrored, kMirrored);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_EXSTYLE) & kMirrored, 0);
    EXPECT_EQ(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "the page itself is not the sheet";
}

TEST_F(PageUtilities, AnOverlayLiesOverItsPlaceholder)
{
    // Without a corner and a size the overlay takes its rectangle from the placeholder 1502.
    ASSERT_EQ(CreateStaticOverlay(page, 1599, 1502, nullptr, nullptr, 0), 1);
    HWND overlay = GetDlgItem(page, 1599);
    ASSERT_NE(overlay, nullptr);
    RECT placeholder{}, over{};
    GetWindowRect(GetDlgItem(page, 1502), &placeholder);
    GetWindowRect(overlay, &over);
    EXPECT_EQ(over.left, placeholder.left);
    EXPECT_EQ(over.top, placeholder.top);
    EXPECT_EQ(over.right, placeholder.right);
    EXPECT_EQ(over.bottom, placeholder.bottom);
    const LONG style = GetWindowLongW(overlay, GWL_STYLE);
    // The kind of a static control is a number in the low style bits, not a flag, so it is masked
    // out and compared as a whole.
    EXPECT_EQ(style & SS_TYPEMASK, SS_BITMAP);
    EXPECT_TRUE(style & WS_VISIBLE);
    const POINT corner{5, 6};
    const SIZE size{30, 20};
    // No placeholder this time: the position and size come from the arguments alone.
    ASSERT_EQ(CreateStaticOverlay(page, 1598, 0, &corner, &size, 0), 1);
    RECT client{};
    GetClientRect(GetDlgItem(page, 1598), &client);
    EXPECT_EQ(client.right, 30);
    EXPECT_EQ(CreateStaticOverlay(page, 1597, 4242, nullptr, nullptr, 0), 0) << "no such placeholder";
}

TEST_F(PageUtilities, TheSheetsFontsAndTheFaceOfASetting)
{
    // The list is built from these fonts, so they are set first. Fixedsys is a raster font and
    // must not turn up among the faces.
    gdi::set_installed_fonts({{u"Arial", u"Regular", u"Arial"},
                              {u"Courier New", u"Regular", u"Courier New", TRUETYPE_FONTTYPE, 400, 0, 0x31},
                              {u"Fixedsys", u"Regular", u"Fixedsys", RASTER_FONTTYPE}});
    // The state holds the list from here on, and TearDown frees it even when an assertion ends the
    // test early.
    state->fonts = BuildFontNameList(context);
    ASSERT_NE(state->fonts, nullptr);
    std::vector<std::u16string> faces, model;
    for (const FontFaceNode* node = state->fonts->faces; node != nullptr; node = node->next)
        faces.push_back(node->face_name);
    for (WORD i = 0; i < state->fonts->model_count; ++i)
        model.push_back(state->fonts->model_names[i]);
    EXPECT_THAT(faces, ElementsAre(u"Arial", u"Courier New")) << "TrueType only";
    EXPECT_THAT(model, ElementsAre(u"Courier", u"Helvetica"));

    struct Case {
        const char16_t* face;
        int status;
        const char16_t* found;
    };
    // The four ways a name is resolved: an installed face is used directly; Courier and Helvetica
    // are not installed but are model fonts with a face of their own; Garamond is neither and
    // falls back to Arial.
    const Case cases[] = {
        {u"Arial", FONT_RESOLVED_DIRECT, u"Arial"},
        {u"Courier", FONT_RESOLVED_MODEL, u"Courier New"},  // the model font's own face
        {u"Helvetica", FONT_RESOLVED_MODEL, u"Arial"},
        {u"Garamond", FONT_RESOLVED_FALLBACK, u"Arial"},
    };
    for (const Case& c : cases) {
        set_text(FUNC_STAMP_FACE, c.face);
        int status = -1;
        // Both start at 0xFF, so the 1 expected for a model font must have been written by the
        // call.
        BYTE set = 0xFF, pitch = 0xFF;
        const LOGFONTW* font = ResolveFontSetting(page, state, FUNC_STAMP_FACE, &status, &set, &pitch);
        ASSERT_NE(font, nullptr) << std::string(c.face, c.face + 3);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(std::u16string(font->lfFaceName), c.found);
        if (c.status == FONT_RESOLVED_MODEL) {
            EXPECT_EQ(pitch, 1) << "the model's pitch and family, masked, plus 1";
        }
    }
    // Without the fallback face in the table there is nothing to show.
    FreeFontNameList(state->fonts);
    // The old list was freed just before, since the assignment below overwrites the only pointer
    // to it. With Arial gone, Helvetica's own face and the fallback are both missing.
    gdi::set_installed_fonts({{u"Courier New", u"Regular", u"Courier New"}});
    state->fonts = BuildFontNameList(context);
    set_text(FUNC_STAMP_FACE, u"Helvetica");
    int status = -1;
    // The character set and pitch may be left out by passing null.
    EXPECT_EQ(ResolveFontSetting(page, state, FUNC_STAMP_FACE, &status, nullptr, nullptr), nullptr);
    EXPECT_EQ(status, FONT_RESOLVED_NONE);
}

}  // namespace
