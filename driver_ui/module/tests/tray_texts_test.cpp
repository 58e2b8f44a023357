// The tray texts: option names copied and joined, a long tray name cut to its column with the
// ellipsis, the settings linked to a tray and the names of the user media types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/tray_texts.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/memory/memory.h"

namespace {

using TrayTexts = shell_test::ShellServices;

TEST_F(TrayTexts, OptionNamesAreCopiedAndJoined)
{
    struct Case {
        const char16_t* name;
        const char16_t* text;
        int between;
        const char16_t* joined;
    };
    const Case cases[] = {
        {u"A4 (210 x 297 mm)", u"Long Edge", 0, u"A4 Long Edge"},           // the size taken away
        {u"Letter (Long Edge)", u"Plain", 1, u"Long Edge Plain"},           // what the brackets hold
        {u"Envelope (C5) (Short Edge)", u"Thick", 1, u"C5) (Short Edge Thick"},  // first "(" to last ")"
        {u"Legal", u"Plain", 1, u"Legal Plain"},                            // nothing between: kept
        {u"Tray 1 ", u"A4", 0, u"Tray 1 A4"},                               // no second space
        {u"Plain [Default]", u"", 0, u"Plain "},                            // the suffix too
    };
    for (const Case& c : cases) {
        WCHAR out[kTrayTextChars] = {};
        ASSERT_EQ(ComposeOptionText(nullptr, c.name, c.text, c.between, out), 1);
        EXPECT_EQ(std::u16string(out), c.joined);
    }
    WCHAR copy[kTrayTextChars] = {};
    ASSERT_EQ(CopyOptionName(nullptr, u"Tray 2 (500 sheets)", 1, copy), 1);
    EXPECT_EQ(std::u16string(copy), u"Tray 2 ");
    ASSERT_EQ(CopyOptionName(nullptr, u"Tray 2 (500 sheets)", 0, copy), 1);
    EXPECT_EQ(std::u16string(copy), u"Tray 2 (500 sheets)");
    EXPECT_EQ(CopyOptionName(nullptr, nullptr, 0, copy), 0);

    // A name longer than the room is cut, never between the halves of a surrogate pair.
    std::u16string long_name(kTrayTextChars - 2, u'x');
    long_name += u"\U0001F5A8";
    ASSERT_EQ(CopyOptionName(nullptr, long_name.c_str(), 0, copy), 1);
    EXPECT_EQ(std::u16string(copy), std::u16string(kTrayTextChars - 2, u'x'));
}

// A memory picture the fitted texts are drawn into, with the width of what was drawn.
class FittedText : public TrayTexts {
protected:
    void SetUp() override
    {
        TrayTexts::SetUp();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(kWidth, 40, 1, 32, nullptr);
        SelectObject(dc, bitmap);
        RECT all{0, 0, kWidth, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
        TrayTexts::TearDown();
    }
    int width(const std::u16string& text)
    {
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
        return r.right;
    }
    // The rightmost column with ink.
    int inked_right()
    {
        int right = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255))
                    right = std::max(right, x);
        return right;
    }
    static constexpr int kWidth = 300;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

TEST_F(FittedText, ALongTrayNameIsCutWithTheEllipsisToFitItsColumn)
{
    const std::u16string name = u"Optional High Capacity Feeder Tray 3 (2000 sheets)";
    const int column = width(u"Optional High Capacity") + 3;
    ASSERT_LT(column, width(name));
    ASSERT_EQ(DrawTextFitted(dc, GetResourceInstance(), 10, 5, 10 + column, name.c_str()), 1);
    EXPECT_GT(inked_right(), 10 + column / 2);
    EXPECT_LE(inked_right(), 10 + column) << "the cut text with its ellipsis fits the column";
    // What was drawn is the longest start of the name that fits with the ellipsis (string 477).
    std::u16string kept = name;
    while (width(kept + u"...") > column)
        kept.pop_back();
    EXPECT_NEAR(inked_right() - 10, width(kept + u"..."), 4) << "the longest start that fits";
    EXPECT_GT(kept.size(), 10u);
}

TEST_F(FittedText, ShortTextsAreDrawnWholeAndTheEllipsisFallsBackToThreeDots)
{
    const std::u16string name = u"Tray 1 & 2";
    ASSERT_EQ(DrawTextFitted(dc, GetResourceInstance(), 0, 0, kWidth, name.c_str()), 1);
    const int whole = inked_right();
    EXPECT_GT(whole, width(u"Tray 1 &") - 2) << "'&' is drawn, not taken as a prefix";

    // Without the resource module the ellipsis is "...": the cut text is as wide as with 477.
    RECT all{0, 0, kWidth, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_EQ(DrawTextFitted(dc, nullptr, 0, 0, width(u"Tray 1") + 2, name.c_str()), 1);
    EXPECT_LT(inked_right(), whole);
    EXPECT_LE(inked_right(), width(u"Tray 1") + 2);

    // A column narrower than the ellipsis draws the ellipsis alone, and nothing breaks.
    EXPECT_EQ(DrawTextFitted(dc, nullptr, 0, 0, 2, name.c_str()), 1);
    EXPECT_EQ(DrawTextFitted(dc, nullptr, 0, 0, 100, nullptr), 0);
    EXPECT_EQ(DrawTextFitted(nullptr, nullptr, 0, 0, 100, u"x"), 0);
}

TEST_F(TrayTexts, TraysLinkTheirPaperFeedAndMediaSettings)
{
    struct Case {
        WORD bin;
        int found;
        WORD ids[3];
    };
    const Case cases[] = {
        {1, 1, {6145, 6160, 6175}}, {3, 1, {6146, 6161, 6176}},   {2, 1, {6147, 6162, 6177}},
        {271, 1, {6159, 6174, 6189}}, {273, 1, {6220, 6235, 6250}}, {7, 0, {0, 0, 0}}, {4, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        WORD ids[3] = {1, 1, 1};
        EXPECT_EQ(GetLinkedFuncIds(c.bin, ids), c.found) << c.bin;
        EXPECT_EQ(std::vector<WORD>(ids, ids + 3), std::vector<WORD>(c.ids, c.ids + 3)) << c.bin;
    }
    for (WORD code = 0; code < 30; ++code) {
        WORD id = 1;
        const int user = code >= 13 && code <= 17;
        EXPECT_EQ(MapTrayIdToString(code, &id), user) << code;
        EXPECT_EQ(id, user ? 6401 + (code - 13) : 0) << code;
    }
}

TEST_F(TrayTexts, UserMediaTypesAreNamedFromTheirNameSettings)
{
    std::vector<BYTE> devmode, settings;
    load_settings(printer, context, devmode, settings);
    MsgContext ctx{};
    ctx.devmode = devmode.data();
    ctx.settings = settings.data();
    constexpr WORD kTray1Media = 6175;
    ASSERT_TRUE(dm_WriteText(6403, devmode.data(), settings.data(), u"Letterhead blue"));
    struct Case {
        LONG code;
        int has_name;
        const char16_t* name;
    };
    const Case cases[] = {{15, 1, u"Letterhead blue"}, {16, 0, u""}, {3, 0, u""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(dm_WriteNumber(kTray1Media, devmode.data(), settings.data(), c.code));
        int has_name = -1;
        WCHAR name[kTrayTextChars] = {u'?'};
        EXPECT_EQ(GetUserMediaTypeName(&ctx, kTray1Media, &has_name, name), 1) << c.code;
        EXPECT_EQ(has_name, c.has_name) << c.code;
        EXPECT_EQ(std::u16string(name), c.name) << c.code;
    }
    int has_name = 0;
    WCHAR name[kTrayTextChars] = {};
    EXPECT_EQ(GetUserMediaTypeName(&ctx, 9999, &has_name, name), 0) << "a setting that cannot be read";
    MsgContext empty{};
    EXPECT_EQ(GetUserMediaTypeName(&empty, kTray1Media, &has_name, name), 0);
}

}  // namespace
