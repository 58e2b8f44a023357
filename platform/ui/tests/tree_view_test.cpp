// The tree view as the favourites' settings tree uses it: items inserted last under their
// parents, expanded, deleted all at once, scrolled to an item; what tests read of the items'
// texts, nesting and expanded state; and the picture's indents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/ui/draw_png.h"
#include "platform/ui/tests/png_pixels.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui.h"
#include "platform/win32/state_dir.h"

namespace {

using ::testing::ElementsAre;

// Builds a tree view inside a popup window and drives it with the tree messages a dialog would
// send. The handles that add() returns are used to place, expand, select and delete items. The
// result is read back in three ways: through messages, through ui::tree_view_items, which
// outline() turns into lines of text, and from the pixels of a picture drawn of the parent. Each
// test starts with an empty tree, which is destroyed together with its parent window.
class TreeView : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = CreateWindowExW(0, WC_STATIC, u"", WS_POPUP | WS_VISIBLE, 0, 0, 220, 140, nullptr, nullptr, nullptr,
                                 nullptr);
        tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0, 220,
                               140, parent, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1850)), nullptr, nullptr);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }
    // Returns the new item's handle, or null when the parent does not exist. The text is copied to
    // a local string because pszText is not const; that copy is gone on return, so the control has
    // to keep its own.
    HTREEITEM add(HTREEITEM under, const char16_t* text, LPARAM param = 0, HTREEITEM after = TVI_LAST)
    {
        std::u16string t = text;
        TVINSERTSTRUCTW in{};
        in.hParent = under;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = t.data();
        in.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    }
    // Each level adds two spaces; "- " marks an expanded item and "+ " any other, even one without
    // children. A collapsed item at depth 1 reads "  + Copies: 1". The text is narrowed character
    // by character, which suits ASCII only.
    static std::vector<std::string> outline(const std::vector<ui::TreeViewItem>& items)
    {
        std::vector<std::string> lines;
        for (const ui::TreeViewItem& i : items)
            lines.push_back(std::string(static_cast<std::size_t>(i.depth) * 2, ' ') + (i.expanded ? "- " : "+ ") +
                            std::string(i.text.begin(), i.text.end()));
        return lines;
    }
    HWND parent = nullptr;
    HWND tree = nullptr;
};

TEST_F(TreeView, ItemsNestUnderTheirParentsAndExpandToShowTheirChildren)
{
    HTREEITEM layout = add(TVI_ROOT, u"Layout", 1);
    HTREEITEM paper = add(layout, u"Paper size: A4", 2);
    add(layout, u"Orientation: Portrait", 3);
    HTREEITEM quality = add(TVI_ROOT, u"Quality", 4);
    add(quality, u"Resolution: 600 dpi", 5);
    // Inserted after Layout and Quality, yet TVI_FIRST puts it before both.
    add(TVI_ROOT, u"Account", 6, TVI_FIRST);
    // Naming a sibling places the item right behind it, so Copies comes before Orientation
    // although it was added later.
    add(layout, u"Copies: 1", 7, paper);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(add(reinterpret_cast<HTREEITEM>(0x999990), u"orphan"), nullptr) << "no such parent";

    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(layout)));
    // Without the second argument the list holds every item, also the child of the collapsed
    // Quality; with true it holds just the rows that can be seen.
    EXPECT_THAT(outline(ui::tree_view_items(tree)),
                ElementsAre("+ Account", "- Layout", "  + Paper size: A4", "  + Copies: 1",
                            "  + Orientation: Portrait", "+ Quality", "  + Resolution: 600 dpi"));
    EXPECT_THAT(outline(ui::tree_view_items(tree, true)),
                ElementsAre("+ Account", "- Layout", "  + Paper size: A4", "  + Copies: 1",
                            "  + Orientation: Portrait", "+ Quality"))
        << "a collapsed parent hides its children";

    // Read back through the messages, as a dialog does.
    WCHAR text[8] = {};
    TVITEMW item{};
    // The mask chooses which fields the answer fills in.
    item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    item.hItem = layout;
    item.pszText = text;
    // The room counts the terminating null, so three characters of "Layout" fit.
    item.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"Lay") << "cut to the room given";
    EXPECT_EQ(item.lParam, 1);
    EXPECT_EQ(item.state & TVIS_EXPANDED, TVIS_EXPANDED);
    // This is a flag and no count: Layout has three children and still answers 1.
    EXPECT_EQ(item.cChildren, 1);
    auto next = [this](WPARAM how, HTREEITEM from) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
    };
    EXPECT_EQ(next(TVGN_CHILD, layout), paper);
    EXPECT_EQ(next(TVGN_PARENT, paper), layout);
    EXPECT_EQ(next(TVGN_NEXT, layout), quality);
    // Quality is the last item at its level; its own child does not count as a next one.
    EXPECT_EQ(next(TVGN_NEXT, quality), nullptr);

    // Layout is expanded at this point, so the toggle collapses it. It stands at index 1, behind
    // Account.
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(layout)));
    EXPECT_FALSE(ui::tree_view_items(tree)[1].expanded);
}

TEST_F(TreeView, DeletingAndScrollingToAnItem)
{
    HTREEITEM a = add(TVI_ROOT, u"A");
    HTREEITEM a1 = add(a, u"A1");
    add(a1, u"A1x");
    HTREEITEM b = add(TVI_ROOT, u"B");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    // Scrolls A1 to the top, so the visible rows begin there and A drops out. A1x is missing
    // because A1 was never expanded.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(a1)));
    EXPECT_THAT(outline(ui::tree_view_items(tree, true)), ElementsAre("  + A1", "+ B"));
    // TVGN_CARET selects instead of scrolling; B is the last item in tree order.
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
    EXPECT_TRUE(ui::tree_view_items(tree).back().selected);

    // Deletes the very item the view was scrolled to, so the view needs a new first row. Four
    // items less A1 and A1x leave two.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2) << "its child goes with it";
    EXPECT_THAT(outline(ui::tree_view_items(tree, true)), ElementsAre("- A", "+ B")) << "shown from the top again";
    // The handle of a deleted item is refused, just as an unknown parent is when inserting.
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a1)));
    // TVI_ROOT is not an item of its own; deleting it empties the whole tree.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(ui::tree_view_items(tree).empty());
}

// The leftmost column of the row that holds ink (not white or the frame's grey), -1 for none.
int first_ink(cairo_surface_t* s, int row)
{
    // Rows are found by the stride, since a row of the surface may be longer than its pixels need.
    const unsigned char* data = cairo_image_surface_get_data(s) + row * cairo_image_surface_get_stride(s);
    // Two columns at either side are passed over to keep the frame out.
    for (int x = 2; x < cairo_image_surface_get_width(s) - 2; ++x) {
        const unsigned char* p = data + 4 * x;
        // A pixel takes four bytes, and all three colour bytes must be dark; one light channel is
        // enough to rule it out.
        if (p[0] < 0x60 && p[1] < 0x60 && p[2] < 0x60)
            return x;
    }
    return -1;
}

TEST_F(TreeView, ThePictureIndentsTheChildrenOfAnExpandedItem)
{
    HTREEITEM a = add(TVI_ROOT, u"Layout");
    add(a, u"Paper");
    add(TVI_ROOT, u"Quality");
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a));
    const std::string dir = win32::create_temporary_directory("ui_tree");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/tree.png";
    ASSERT_TRUE(ui::draw_png(parent, path));
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    // Gives the smallest column with ink over all pixel lines of a tree row, or -1 if the row is
    // blank. Row 0 starts at y = 2, below the frame, and each row ends where the next begins.
    auto row_ink = [&](int row) {
        int left = -1;
        for (int y = 2 + row * kTreeRowHeight; y < 2 + (row + 1) * kTreeRowHeight; ++y) {
            const int x = first_ink(s, y);
            if (x >= 0 && (left < 0 || x < left))
                left = x;
        }
        return left;
    };
    const int layout = row_ink(0), paper = row_ink(1), quality = row_ink(2);
    EXPECT_GE(layout, 0);
    // The distance may fall up to two pixels short of a full indent, while the two root rows must
    // agree exactly.
    EXPECT_GE(paper - layout, kTreeIndent - 2) << "the child is indented a level";
    EXPECT_EQ(quality, layout);
    // Three visible items fill rows 0 to 2, so row 3 must be blank.
    EXPECT_EQ(row_ink(3), -1) << "nothing below the last item";
    // Freed only after the last row_ink call, which reads this surface.
    cairo_surface_destroy(s);
    win32::remove_directory_tree(dir);
}

}  // namespace

namespace {

// The green of the middle of the tree's right edge, where a scroll bar would be (0xFF: white).
unsigned bar_column_grey(HWND parent, int width, int height)
{
    const std::string dir = win32::create_temporary_directory("ui_tree_bar");
    const std::string path = dir + "/tree.png";
    // Stays -1 when no picture could be made. The function then returns 0, which fails both the
    // check for white and the check for more than 0xC0, so a missing picture cannot pass.
    long pixel = -1;
    if (!dir.empty() && ui::draw_png(parent, path))
        pixel = ui_test::png_pixel(path, width - 4, height / 2);
    win32::remove_directory_tree(dir);
    // The pixel is a number of the form 0xRRGGBB, so a shift by 8 leaves green in the lowest byte.
    return pixel < 0 ? 0u : static_cast<unsigned>(pixel >> 8) & 0xFFu;
}

// The texts are long enough to reach the right edge, where the sampled pixel lies: at 216, 70 for
// a tree of 220 by 140.
TEST_F(TreeView, RowsThatDoNotFitBringAScrollBar)
{
    for (int n = 0; n < 3; ++n)
        add(TVI_ROOT, u"Setting : a long value that reaches the right edge of the tree");
    EXPECT_EQ(bar_column_grey(parent, 220, 140), 0xFFu) << "three rows fit: no bar";
    // These join the three rows already there, which makes twelve.
    for (int n = 0; n < 9; ++n)
        add(TVI_ROOT, u"Setting : a long value that reaches the right edge of the tree");
    const unsigned grey = bar_column_grey(parent, 220, 140);
    EXPECT_LT(grey, 0xFFu) << "twelve rows do not fit: the bar is drawn";
    // Dark text over the bar would pull the value down, so the bar's grey must lie between 0xC0
    // and 0xFF.
    EXPECT_GT(grey, 0xC0u) << "and no text is drawn over it";
}

}  // namespace
