// The unit names set on a page's labels and the two warnings of a length below the width, as
// the dialogs that take sizes in millimetres or inches use them.
#include <gtest/gtest.h>

#include "driver_ui/pages/layout/tests/layout_fixture.h"
#include "driver_ui/pages/user_size/size_messages.h"
#include "driver_ui/pages/user_size/unit_labels.h"
#include "platform/win32/message_box.h"

namespace {

// SetUp creates no control with the id kMissingLabel, so looking it up in the page gives null.
constexpr int kFirstLabel = 501, kSecondLabel = 502, kMissingLabel = 599;

class UnitLabels : public layout_test::LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before a window is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        owner = CreateWindowExW(0, WC_DIALOG, u"page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(owner);
        // For a child window the menu argument carries the control id, by which GetDlgItem finds
        // the label later.
        for (int id : {kFirstLabel, kSecondLabel})
            CreateWindowExW(0, u"STATIC", u"old", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, owner,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        // Takes out the boxes recorded so far, so that a test counts only those it opens itself.
        win32::message_box_take();
    }
    std::u16string label(int id) const
    {
        WCHAR text[64] = {};
        GetDlgItemTextW(owner, id, text, 64);
        return text;
    }
    HWND owner = nullptr;
};

TEST_F(UnitLabels, EachListedLabelNamesTheUnit)
{
    struct Case {
        int unit;
        const char16_t* name;
    };
    // The units alternate so that each call has to change the text: a call that left the labels
    // alone would still show the previous name, or "old" the first time.
    for (const Case& c : {Case{1, u"inch"}, Case{0, u"mm"}, Case{1, u"inch"}}) {
        const int ids[] = {kFirstLabel, kSecondLabel, 0};
        EXPECT_EQ(SetUnitLabels(owner, c.unit, ids), 1) << c.unit;
        EXPECT_EQ(label(kFirstLabel), c.name) << c.unit;
        EXPECT_EQ(label(kSecondLabel), c.name) << c.unit;
    }
}

TEST_F(UnitLabels, AMissingLabelFailsAfterTheLabelsBeforeIt)
{
    // The missing id stands between two real ones to show that the loop stops there and does not
    // undo the first label.
    const int ids[] = {kFirstLabel, kMissingLabel, kSecondLabel, 0};
    EXPECT_EQ(SetUnitLabels(owner, 1, ids), 0);
    EXPECT_EQ(label(kFirstLabel), u"inch");
    EXPECT_EQ(label(kSecondLabel), u"old") << "the labels after the missing one are not reached";
    EXPECT_EQ(SetUnitLabels(owner, 0, nullptr), 0);
}

TEST_F(UnitLabels, ALabelListThatIsEmptyChangesNothing)
{
    // A list of only the terminator still succeeds, unlike the null list, because the loop body
    // never runs.
    const int none[] = {0};
    EXPECT_EQ(SetUnitLabels(owner, 0, none), 1);
    EXPECT_EQ(label(kFirstLabel), u"old");
}

TEST_F(UnitLabels, TheSizeWarningsNameWhichSideWasTyped)
{
    struct Case {
        int (*show)(HWND);
        const char16_t* text;
    };
    const Case cases[] = {
        {ShowWidthAboveLengthMessage, u"The width must not be larger than the length."},
        {ShowLengthBelowWidthMessage, u"The length must not be smaller than the width."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.show(owner), IDOK);
        const auto boxes = win32::message_box_take();
        // Fatal, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, u"Printer Settings");
        // The mask 0xF0 keeps only the icon bits of the style, leaving out the button bits.
        EXPECT_EQ(boxes[0].style & 0xF0u, MB_ICONWARNING);
        EXPECT_EQ(boxes[0].owner, owner);
    }
}

}  // namespace
