// The built resource module holds the strings the driver reads, the numbers read as numbers,
// and the icons the pages draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/dialog.h"
#include "platform/ui/images.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/tests/wrapped_lines.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/state_dir.h"

#include "outside/resource_module/icons/option_pictures.h"

// Loads the module by its full path without running its entry point or resolving its imports,
// since only its resources are read. The tests below open it the same way, and each stops at once
// if the load fails, because every later step needs the handle.
TEST(ResourceModule, HoldsTheStringsTheDriverReads)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    for (UINT id : {16u, 17u, 18u, 5146u, 9374u, 9377u, 9378u, 9379u, 5139u, 5140u, 5141u, 5142u, 5143u, 5144u, 7u, 12u}) {
        WCHAR text[64];
        // LoadStringW returns the number of characters, so 0 covers both a missing string and an
        // empty one.
        EXPECT_GT(LoadStringW(module, id, text, 64), 0) << id;
    }
    // The language ids and the emboldening number are decimal numbers.
    for (UINT id : {17u, 18u, 5146u}) {
        WCHAR text[8];
        // The count excludes the terminator, so only the text's own characters are tested. An
        // empty string would pass this loop unnoticed, but the loop above has already reported it
        // for these three ids.
        const int n = LoadStringW(module, id, text, 8);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(text[i] >= u'0' && text[i] <= u'9') << id;
    }
    FreeLibrary(module);
}

TEST(ResourceModule, HoldsThePageHelpersTexts)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    for (UINT id : {9363u, 9364u, 9365u, 372u, 373u, 460u, 461u, 441u, 442u, 748u, 749u}) {
        WCHAR text[160];
        EXPECT_GT(LoadStringW(module, id, text, 160), 0) << id;
    }
    // The composer reads these as single characters and short parts.
    struct Part {
        UINT id;
        const char16_t* text;
    };
    // These are compared whole, not just for presence, so an added space or a different access key
    // letter fails.
    for (const Part& p : {Part{5188, u"&"}, Part{466, u":"}, Part{9241, u"."}, Part{9214, u"(&W)"}, Part{9213, u"(&L)"}}) {
        WCHAR text[16];
        // The buffer is not initialised, so it may be read only after LoadStringW has reported
        // characters in it. That is why this check ends the test where the others carry on.
        ASSERT_GT(LoadStringW(module, p.id, text, 16), 0) << p.id;
        EXPECT_EQ(std::u16string(text), p.text) << p.id;
    }
    // The slot list fills the size texts with two strings.
    for (UINT id : {9254u, 9255u}) {
        WCHAR text[64];
        ASSERT_GT(LoadStringW(module, id, text, 64), 0) << id;
        const std::u16string format(text);
        // Only the presence of both placeholders is checked; a translation may put them in either
        // order.
        EXPECT_NE(format.find(u"%1s"), std::u16string::npos) << id;
        EXPECT_NE(format.find(u"%2s"), std::u16string::npos) << id;
    }
    FreeLibrary(module);
}

TEST(ResourceModule, HoldsTheIconsAndTextsOfTheOwnerDrawnLists)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    std::vector<COLORREF> corners;
    for (WORD id : {252, 253, 384, 859, 2379, 2380, 2381, 2425}) {
        HICON icon = LoadIconW(module, MAKEINTRESOURCEW(id));
        ASSERT_NE(icon, nullptr) << id;
        gdi::ImageView view;
        ASSERT_TRUE(gdi::view_icon(icon, &view)) << id;
        EXPECT_EQ(view.width, 32) << id << ": the display's icon size";
        // The drawn part is the upper left 16 x 16 pixels; the rest lets the entry show through.
        EXPECT_EQ(view.mask[31 * 32 + 31], 1) << id;
        // A mask value of 0 marks a drawn pixel. The count covers the upper left 256 pixels,
        // stepping 32 per row as the width checked above requires, and more than 40 of them must
        // be drawn.
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) drawn += view.mask[y * 32 + x] == 0;
        EXPECT_GT(drawn, 40) << id;
        DestroyIcon(icon);
        // Naming 16 x 16 asks for the small size explicitly, where LoadIconW takes the system's
        // standard icon size. Without LR_SHARED the handle is the caller's to destroy.
        HICON small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        ASSERT_NE(small, nullptr) << id;
        ASSERT_TRUE(gdi::view_icon(small, &view));
        EXPECT_EQ(view.width, 16) << id << ": its own small picture";
        DestroyIcon(small);
    }
    WCHAR text[256];
    EXPECT_GT(LoadStringW(module, 391, text, 256), 0);
    // Lists read the not-available text into 20 characters.
    const int n = LoadStringW(module, 5157, text, 256);
    EXPECT_GT(n, 0);
    // 19 characters and the terminator fill a buffer of 20. The text is read into the larger
    // buffer here so that one that is too long shows its real length instead of being cut to fit.
    EXPECT_LE(n, 19);
    FreeLibrary(module);
}

// The option pictures are drawings of their options: their number is only a key in a corner,
// and the staples and holes sit where their option puts them.
TEST(ResourceModule, TheOptionPicturesDrawTheirOptionsWithTheirKeyInACorner)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    // Loads a picture at its stored size, as 0 x 0 asks for no scaling, so the size checks below
    // measure the resource itself. The bitmap is deleted before the caller looks at the view,
    // which therefore must not depend on the handle.
    auto view_of = [module](int id, gdi::ImageView* view) {
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
        const bool read = bitmap != nullptr && gdi::view_bitmap(bitmap, view);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return read;
    };
    for (int id : option_pictures::ids()) {
        // Adds the id to each failure reported in this pass of the loop, so the checks inside need
        // not name it.
        SCOPED_TRACE("picture " + std::to_string(id));
        gdi::ImageView view;
        ASSERT_TRUE(view_of(id, &view));
        ASSERT_EQ(view.width, option_pictures::kWidth);
        ASSERT_EQ(view.height, option_pictures::kHeight);
        const std::uint32_t key = option_pictures::key_colour(id);
        // key_colour has red in its high byte while a COLORREF has it in the low one, so the bytes
        // are taken apart and packed again. Picture 5314 is 0x14C2, its key colour 0x14C2A0 and
        // its COLORREF 0x00A0C214.
        const COLORREF key_ref = RGB(key >> 16 & 0xFF, key >> 8 & 0xFF, key & 0xFF);
        std::set<COLORREF> colours;
        int key_outside = 0;
        for (LONG y = 0; y < view.height; ++y)
            for (LONG x = 0; x < view.width; ++x) {
                const COLORREF c = view.pixels[static_cast<std::size_t>(y * view.width + x)];
                // The key is columns 0 to 3 of rows 26 to 29. Its pixels skip the rest of the
                // loop, so the key colour does not count towards the four colours a drawing needs.
                if (option_pictures::in_key(x, y)) {
                    EXPECT_EQ(c, key_ref) << x << "," << y;
                    continue;
                }
                // Counted here and checked once after the loops, so a picture with many such
                // pixels gives one failure and not one for each.
                key_outside += c == key_ref ? 1 : 0;
                colours.insert(c);
            }
        EXPECT_EQ(key_outside, 0) << "the number shows only in its corner";
        EXPECT_GE(colours.size(), 4u) << "a drawing on the picture's ground";
    }
    // Where the ink of a staple or a hole is: in the sheet's upper left, upper right, left or
    // right part (the upright sheet spans 12 to 27 across and 3 to 26 down).
    struct Part {
        LONG left, top, right, bottom;
    };
    // right and bottom are exclusive. The areas start one pixel inside the sheet's edge and stop
    // before column 27, so the sheet's outline at 12, 27 and 3 is not taken for ink.
    const Part upper_left{13, 4, 19, 9}, upper_right{20, 4, 27, 9}, left_side{13, 6, 17, 24}, right_side{22, 6, 27, 24};
    // The pictures come in mirrored pairs, and each has to be inked on one side and clean on the
    // other. Ink on the wrong side fails both checks, and ink on both sides fails the clean one.
    const struct {
        int id;
        Part inked, clean;
    } marks[] = {{5364, upper_left, upper_right},  // staple top left, upright
                 {5366, upper_right, upper_left},  // top right
                 {5384, left_side, right_side},    // holes on the left
                 {5388, right_side, left_side}};   // on the right
    for (const auto& m : marks) {
        gdi::ImageView view;
        ASSERT_TRUE(view_of(m.id, &view)) << m.id;
        // Counts the pixels of exactly the ink's grey; a blended or slightly different shade does
        // not count.
        auto ink_in = [&view](const Part& p) {
            int n = 0;
            for (LONG y = p.top; y < p.bottom; ++y)
                for (LONG x = p.left; x < p.right; ++x)
                    n += view.pixels[static_cast<std::size_t>(y * view.width + x)] == RGB(48, 48, 48) ? 1 : 0;
            return n;
        };
        EXPECT_GT(ink_in(m.inked), 2) << m.id;
        EXPECT_EQ(ink_in(m.clean), 0) << m.id;
    }
    FreeLibrary(module);
}

// The margin icons beside the margins' edits: a page, upright or lying, with the side of its
// margin marked in the accent colour and nothing marked elsewhere.
TEST(ResourceModule, TheMarginIconsMarkTheirSideOfThePage)
{
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    enum Side { left, right, top, bottom };
    // Each side appears twice, upright and lying, so a swapped pair of ids shows up in the
    // orientation check even though the marked side is right.
    const struct {
        WORD id;
        Side side;
        bool lying;
    } icons[] = {{876, left, false}, {900, left, true},  {882, right, false}, {881, right, true},
                 {884, top, false},  {883, top, true},   {880, bottom, false}, {879, bottom, true}};
    for (const auto& icon : icons) {
        SCOPED_TRACE("icon " + std::to_string(icon.id));
        HICON handle = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(icon.id), IMAGE_ICON, 16, 16, 0));
        ASSERT_NE(handle, nullptr);
        gdi::ImageView view;
        ASSERT_TRUE(gdi::view_icon(handle, &view));
        DestroyIcon(handle);
        int marked = 0, astray = 0;
        // The bounds start inside out, so the first drawn pixel sets all four. If nothing is drawn
        // they stay that way, and the check on marked fails.
        LONG page_left = 16, page_right = -1, page_top = 16, page_bottom = -1;
        for (LONG y = 0; y < 16; ++y)
            for (LONG x = 0; x < 16; ++x) {
                // Transparent pixels are left out before the bounds are taken, so the bounds
                // describe the page and not the 16 x 16 icon.
                if (view.mask[static_cast<std::size_t>(y * view.width + x)] != 0)
                    continue;
                page_left = std::min(page_left, x), page_right = std::max(page_right, x);
                page_top = std::min(page_top, y), page_bottom = std::max(page_bottom, y);
                if (view.pixels[static_cast<std::size_t>(y * view.width + x)] != RGB(0x20, 0x60, 0xC0))
                    continue;
                // The icon is split in half at 8: for a left margin an accent pixel at x = 7 is
                // marked and one at x = 8 is astray. The conditional below picks which of the two
                // counters to raise.
                const bool on_side = icon.side == left ? x < 8 : icon.side == right ? x >= 8 : icon.side == top ? y < 8 : y >= 8;
                (on_side ? marked : astray) += 1;
            }
        EXPECT_GT(marked, 6) << "the margin's side";
        EXPECT_EQ(astray, 0);
        // The page lies when its drawn part is wider than it is high; equal sides count as
        // upright.
        EXPECT_EQ(page_right - page_left > page_bottom - page_top, icon.lying) << "the page's orientation";
    }
    FreeLibrary(module);
}

namespace {

// Handles nothing, so the controls keep the texts and places their template gives them. TRUE for
// WM_INITDIALOG leaves the initial focus to the system.
INT_PTR plain_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A control's text as it shows, without the access-key marks.
std::u16string shown_text(HWND control)
{
    WCHAR text[512] = {};
    GetWindowTextW(control, text, 512);
    std::u16string shown;
    // An ampersand is kept only when another follows it. "&Width" becomes "Width"; in "A&&B" the
    // first is kept and the second dropped, giving "A&B". Looking at c[1] is within the buffer, as
    // *c is not the terminator.
    for (const char16_t* c = text; *c != 0; ++c)
        if (*c != u'&' || c[1] == u'&')
            shown.push_back(*c);
    return shown;
}

// The width of a text in a control's font.
LONG extent_in(HWND control, const std::u16string& text)
{
    if (text.empty())
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    // The font belongs to the control. It is only selected for measuring and taken out again
    // before the context is deleted; it must not be deleted here.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

LONG text_extent(HWND control) { return extent_in(control, shown_text(control)); }

// The lines a label's text takes when it breaks between words to fit `width`.
int wrapped_lines(HWND control, LONG width)
{
    // The helper breaks the lines and calls back for the width of each piece, so the breaks follow
    // the control's own font.
    return ui_test::wrapped_lines(shown_text(control), width,
                                  [control](const std::u16string& s) { return extent_in(control, s); });
}

LONG line_height(HWND control)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return metrics.tmHeight;
}

std::string where(HWND dialog, HWND control)
{
    RECT frame{};
    GetWindowRect(control, &frame);
    // The rectangle is passed as two points, its corners, and mapped from the screen (the null
    // window) to the dialog's client area, the coordinates the checks use.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    return "control " + std::to_string(GetDlgCtrlID(control)) + " at " + std::to_string(frame.left) + "," +
           std::to_string(frame.top) + " to " + std::to_string(frame.right) + "," + std::to_string(frame.bottom);
}

}  // namespace

// Every dialog of the module, made as the driver makes it: each of its controls lies inside the
// dialog's client area, and a drop-down combo box is as tall as its field, its list dropping
// below it only when opened.
TEST(ResourceModule, EveryControlOfEveryDialogLiesInsideItsWindow)
{
    // The dialog ids are taken from the module's source text, so a dialog added there is tested
    // without a change here.
    std::ifstream source(RESOURCE_MODULE_SOURCE);
    ASSERT_TRUE(source) << RESOURCE_MODULE_SOURCE;
    std::vector<int> dialogs;
    // Matches lines that start with the word, a number and a space: "dialog 151 " gives 151.
    const std::regex heading(R"(^dialog (\d+) )");
    for (std::string line; std::getline(source, line);) {
        std::smatch m;
        if (std::regex_search(line, m, heading))
            dialogs.push_back(std::stoi(m[1].str()));
    }
    // If the heading's form changed, the pattern would match nothing and the loop below would pass
    // without testing a dialog; this lower bound catches that.
    ASSERT_GT(dialogs.size(), 40u);
    const std::u16string path = win32::windows_path(RESOURCE_MODULE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    HWND host = CreateWindowExW(0, WC_DIALOG, u"Host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(host, nullptr);
    for (int id : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), host, plain_dialog, 0);
        ASSERT_NE(dialog, nullptr);
        RECT client{};
        GetClientRect(dialog, &client);
        int controls = 0;
        // Visits the dialog's direct children only; windows that a control creates inside itself
        // are not checked.
        for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
            ++controls;
            RECT frame{};
            GetWindowRect(control, &frame);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
            // The right and bottom edges are exclusive, so a control may end exactly at the client
            // area's edge.
            EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= client.right && frame.bottom <= client.bottom)
                << where(dialog, control) << " outside 0,0 to " << client.right << "," << client.bottom;
            WCHAR kind[32] = {};
            GetClassNameW(control, kind, 32);
            const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
            // A label of one line, a check box's or a radio button's text, a button's caption:
            // the template's text fits.
            std::u16string kind_name(kind);
            // Window class names ignore case and may come back as "Button" or "ComboBox", so they
            // are put in capitals before comparing.
            for (char16_t& c : kind_name)
                c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
            const LONG width = frame.right - frame.left, needed = text_extent(control);
            // The low four bits hold the type of a static or a button, and the same number means
            // different things for each: 0 is both SS_LEFT and BS_PUSHBUTTON. The checks below
            // therefore test the class as well.
            const DWORD type = style & 0xF;
            if (kind_name == u"STATIC" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
                                           type == SS_LEFTNOWORDWRAP) &&
                frame.bottom - frame.top < 2 * line_height(control)) {
                EXPECT_LE(needed, width) << where(dialog, control) << ": its text is cut";
            }
            // A label of several lines: its words, broken between them, fill no more lines than
            // it has room for.
            if (kind_name == u"STATIC" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && needed > 0 &&
                frame.bottom - frame.top >= 2 * line_height(control)) {
                // Three lines of 13 pixels need a label at least 39 high.
                EXPECT_LE(wrapped_lines(control, width) * line_height(control), frame.bottom - frame.top)
                    << where(dialog, control) << ": its last lines are cut";
            }
            const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                             type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
            // A box with the multiline style but less than two lines of height has no room to
            // wrap, so its text is held to one line too.
            const bool one_line = (style & BS_MULTILINE) == 0 || frame.bottom - frame.top < 2 * line_height(control);
            // The 18 pixels are kept for the box and the gap beside it: a text 60 wide needs a
            // control of 78. Controls of 20 pixels or less have no room for a text and are passed
            // over.
            if (kind_name == u"BUTTON" && box && width > 20 && one_line) {
                EXPECT_LE(needed + 18, width) << where(dialog, control) << ": its text is cut";
            }
            if (kind_name == u"BUTTON" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
                EXPECT_LE(needed + 6, width) << where(dialog, control) << ": its caption is cut";
            }
            // The low two bits are the combo box's kind. A simple one shows its list all the time
            // and is rightly taller than its field, so it is left out.
            if (kind_name == u"COMBOBOX" && (style & 3) != CBS_SIMPLE) {
                // An index of -1 asks for the height of the selection field, not of a list entry.
                // The 8 pixels added below allow for the borders.
                const LRESULT field = SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
                EXPECT_LE(frame.bottom - frame.top, field + 8) << where(dialog, control) << ": taller than its field";
            }
        }
        // A dialog without controls would pass every check in the loop above, so it has to fail
        // here.
        EXPECT_GT(controls, 0);
        DestroyWindow(dialog);
    }
    DestroyWindow(host);
    FreeLibrary(module);
}

// The status window's texts and templates exist in each display language, its keys and icons
// in any.
TEST(StatusWindowResources, EveryDisplayLanguageHoldsTheTemplatesTextsAndKeys)
{
    const std::u16string path = win32::windows_path(STATUS_WINDOW_RESOURCE_FILE);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    for (WORD language : {WORD{1033}, WORD{1041}}) {
        for (int id : {151, 153, 154, 156, 157, 158, 520})
            EXPECT_NE(FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language), nullptr) << id << " " << language;
        // Each text is a string resource of its own under its own id, not part of the usual blocks
        // of sixteen. LoadStringW would look in the wrong place, so the texts are found and read
        // as raw resources.
        for (int id : {1001, 1002, 1003, 1202, 1503, 1572, 1579}) {
            HRSRC text = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id), language);
            ASSERT_NE(text, nullptr) << id << " " << language;
            EXPECT_GT(SizeofResource(module, text), 0u) << id;
        }
        HRSRC caption = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1001), language);
        // The resource is bare UTF-16 without a length or terminator, so its length is the byte
        // size halved: 34 bytes for these 17 characters. A terminating zero in the resource would
        // fail the comparison.
        const auto* chars = static_cast<const WCHAR*>(LockResource(LoadResource(module, caption)));
        EXPECT_EQ(std::u16string(chars, SizeofResource(module, caption) / 2), u"%s Status Monitor");
    }
    // A language the module does not hold has to give nothing. This shows that the lookup does not
    // fall back to another language, which the checks per language above rely on.
    EXPECT_EQ(FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(151), 1036), nullptr);
    HACCEL keys = LoadAcceleratorsW(module, MAKEINTRESOURCEW(111));
    ASSERT_NE(keys, nullptr);
    ACCEL entry{};
    // With room for one entry the call copies the table's first one and returns 1, so only that
    // key is checked and further entries would go unnoticed.
    ASSERT_EQ(CopyAcceleratorTableW(keys, &entry, 1), 1);
    EXPECT_EQ(entry.key, 0x74);  // F5
    EXPECT_EQ(entry.cmd, 301);
    DestroyAcceleratorTable(keys);
    for (int id : {20001, 20002, 20007, 20008, 20009, 20010}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        EXPECT_NE(icon, nullptr) << id;
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
