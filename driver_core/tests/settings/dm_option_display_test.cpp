// The display side of option lists: icons from the model's pictures, paper sizes beside names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/win32/wide_string.h"

namespace {

// A packed icon DIB of w by h pixels: header, colour table, image rows, then the mask rows,
// all bottom-up; the stored height covers both.
std::vector<BYTE> icon_dib(LONG w, LONG h, WORD bits, const std::vector<RGBQUAD>& table,
                           const std::vector<BYTE>& image, const std::vector<BYTE>& mask)
{
    // The image size may be left 0 for BI_RGB. The colour count is the table's length, so even a
    // 24-bit DIB can state a table that has to be skipped.
    BITMAPINFOHEADER header{sizeof header, w, 2 * h, 1, bits, BI_RGB, 0, 0, 0, static_cast<DWORD>(table.size()), 0};
    std::vector<BYTE> dib(sizeof header);
    std::memcpy(dib.data(), &header, sizeof header);
    for (const RGBQUAD& q : table)
        dib.insert(dib.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    // Rows go in as they are, so the caller must pad each to a multiple of four bytes: two pixels
    // of 24 bits are 6 bytes and need 2 more.
    dib.insert(dib.end(), image.begin(), image.end());
    dib.insert(dib.end(), mask.begin(), mask.end());
    return dib;
}

// Counts the live GDI objects before and after each test. A test must therefore destroy the icons
// and palettes it receives, and a leak inside the conversion shows up as well.
class IconFromDib : public ::testing::Test {
protected:
    void SetUp() override { baseline = gdi::live_objects(); }
    void TearDown() override { EXPECT_EQ(gdi::live_objects(), baseline) << "nothing is left behind"; }
    std::size_t baseline = 0;
};

TEST_F(IconFromDib, ImageAndBottomUpMaskOfEachHeaderKind)
{
    // 2 by 2 pixels. Image rows bottom-up: lower row blue white, upper row red green. Mask rows
    // bottom-up: the lower row's first pixel lets the screen through.
    const std::vector<BYTE> mask = {0x80, 0, 0, 0, 0x00, 0, 0, 0};
    // The initialisers follow the order of RGBQUAD, blue first, so {0, 0, 255, 0} is red. Entries
    // 1 to 4 are red, green, blue and white.
    std::vector<RGBQUAD> palette(256);
    palette[1] = {0, 0, 255, 0};
    palette[2] = {0, 255, 0, 0};
    palette[3] = {255, 0, 0, 0};
    palette[4] = {255, 255, 255, 0};
    struct Case {
        const char* what;
        std::vector<BYTE> dib;
        bool has_palette;
    };
    // The 12 byte core header has 16-bit fields: width 2, height 4 for two image rows and two mask
    // rows, one plane, 4 bits.
    std::vector<BYTE> core = {12, 0, 0, 0, 2, 0, 4, 0, 1, 0, 4, 0};  // 16 colours, 4 bits
    // A core header's table has three bytes per colour, without the reserved one, and no count of
    // its own: 4 bits mean 16 entries, so the unused ones are written too.
    const BYTE triples[16][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (const auto& t : triples)
        core.insert(core.end(), t, t + 3);
    // The high half of a byte is the left pixel. 0x34 is blue then white for the lower row, 0x12
    // red then green for the upper one.
    core.insert(core.end(), {0x34, 0, 0, 0, 0x12, 0, 0, 0});
    core.insert(core.end(), mask.begin(), mask.end());
    // All four DIBs describe the same picture, so one set of expected pixels fits them. A palette
    // is expected just for the 256-colour one; the 16-colour DIB gives none.
    const Case cases[] = {
        {"24 bits, info header",
         icon_dib(2, 2, 24, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}, mask), false},
        {"24 bits after an optional colour table",
         icon_dib(2, 2, 24, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0},
                  mask),
         false},
        {"256 colours, info header", icon_dib(2, 2, 8, palette, {3, 4, 0, 0, 1, 2, 0, 0}, mask), true},
        {"16 colours, core header", core, false},
    };
    for (const Case& c : cases) {
        HICON icon = nullptr;
        HPALETTE made = nullptr;
        ASSERT_TRUE(CreateIconFromDib(nullptr, c.dib.data(), static_cast<DWORD>(c.dib.size()), &icon, &made)) << c.what;
        gdi::ImageView view;
        ASSERT_TRUE(gdi::view_icon(icon, &view)) << c.what;
        EXPECT_EQ(view.width, 2);
        EXPECT_EQ(view.height, 2) << c.what << ": half the stored height";
        // The view lists rows from the top, so the DIB's second row, red and green, comes first.
        EXPECT_EQ(view.pixels, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)}))
            << c.what;
        // The 0x80 in the first mask row is the leftmost pixel of the lower row, which is index 2
        // when counted from the top.
        EXPECT_EQ(view.mask, (std::vector<BYTE>{0, 0, 1, 0})) << c.what;
        EXPECT_EQ(made != nullptr, c.has_palette) << c.what;
        if (made) {
            PALETTEENTRY entries[256];
            ASSERT_EQ(GetPaletteEntries(made, 0, 256, entries), 256u);
            EXPECT_EQ(entries[1].peRed, 255);
            EXPECT_EQ(entries[3].peBlue, 255);
            // Icon and palette both belong to the caller after success; leaving either would fail
            // the count in TearDown.
            EXPECT_TRUE(DeleteObject(made));
        }
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST_F(IconFromDib, DibsThatDoNotFitOrDecodeMakeNothing)
{
    // This DIB has 40 bytes of header, 16 of image and 8 of mask, 64 in all, and is accepted at
    // the end of the test. The failures above that are thus due to what each case changes.
    const std::vector<BYTE> good = icon_dib(2, 2, 24, {}, std::vector<BYTE>(16), {0, 0, 0, 0, 0, 0, 0, 0});
    std::vector<BYTE> rle = good;
    // Byte 16 is the low byte of the compression field.
    rle[16] = BI_RLE8;
    std::vector<BYTE> huge = good;
    // Bytes 4 and 5 are the low half of the width in little-endian order, so 0x00 and 0x10 give
    // 0x1000.
    huge[4] = 0x00;
    huge[5] = 0x10;  // 4096 pixels wide
    struct Case {
        const char* what;
        std::vector<BYTE> dib;
        DWORD size;
    };
    // The size is given apart from the buffer, so a DIB can be declared short while its bytes are
    // all there. Cutting the mask by one byte, 63 instead of 64, is already enough for a refusal.
    const Case cases[] = {
        {"mask cut short", good, static_cast<DWORD>(good.size() - 1)},
        {"header only", good, 40},
        {"less than a header", good, 8},
        {"compressed", rle, static_cast<DWORD>(rle.size())},
        {"wider than any icon", huge, static_cast<DWORD>(huge.size())},
        {"no rows", icon_dib(2, 0, 24, {}, {}, {}), 40},
    };
    for (const Case& c : cases) {
        // Both handles start as non-null values, so the checks below prove that a failed call
        // clears them and does not just leave them alone.
        HICON icon = reinterpret_cast<HICON>(1);
        HPALETTE palette = reinterpret_cast<HPALETTE>(1);
        EXPECT_FALSE(CreateIconFromDib(nullptr, c.dib.data(), c.size, &icon, &palette)) << c.what;
        EXPECT_EQ(icon, nullptr) << c.what;
        EXPECT_EQ(palette, nullptr) << c.what;
    }
    HICON icon = nullptr;
    // The palette output is optional: passing null for it does not stop the icon from being made.
    EXPECT_TRUE(CreateIconFromDib(nullptr, good.data(), static_cast<DWORD>(good.size()), &icon, nullptr));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(CreateIconFromDib(nullptr, nullptr, 100, &icon, nullptr));
}

class SheetListDisplay : public dm_test::OnResources {
protected:
    // A list of our own for a setting, with items of the given values named "N<value>".
    static OptionList* own_list(WORD func_id, std::vector<ULONG_PTR> values)
    {
        OptionList* list = OptionList_New();
        list->func_id = func_id;
        EXPECT_TRUE(OptionList_AllocItems(list, static_cast<LONG>(values.size())));
        for (size_t i = 0; i < values.size(); ++i) {
            // The digit is the item's index, so the values {9, 275, 262} are named N0, N1 and N2.
            // One character is used, which suits lists of up to ten items.
            std::u16string name = u"N" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            list->items[i].value = values[i];
            // The extra zeroed WCHAR is the terminator, since the copy below brings the characters
            // alone.
            list->items[i].name = static_cast<WCHAR*>(std::calloc(name.size() + 1, sizeof(WCHAR)));
            std::memcpy(list->items[i].name, name.c_str(), name.size() * sizeof(WCHAR));
        }
        // The caller owns the list and gives it back with OptionList_Free.
        return list;
    }
};

TEST_F(SheetListDisplay, ModelOptionsWithPicturesGetIconsTheListFrees)
{
    // The count is taken before the list is built, so the list's own objects can be told from
    // those the fixture already holds.
    std::size_t baseline = gdi::live_objects();
    OptionList* duplex = BuildSheetOptionList(nullptr, context, 16, resources, devmode.data(), settings.data(), nullptr);
    ASSERT_NE(duplex, nullptr);
    ASSERT_EQ(duplex->count, 3);
    EXPECT_EQ(std::u16string(duplex->items[0].name), u"Off");
    ASSERT_NE(duplex->items[0].icon, nullptr) << "the option names a picture";
    gdi::ImageView view;
    ASSERT_TRUE(gdi::view_icon(static_cast<HICON>(duplex->items[0].icon), &view));
    EXPECT_EQ(view.width, 16);
    EXPECT_EQ(view.height, 16);
    EXPECT_EQ(view.pixels[0], RGB(0x80, 0x80, 0x80));
    // Rows run from the top, 16 pixels each, so index 15 * 16 = 240 begins the last row.
    EXPECT_EQ(view.mask[15 * 16], 1) << "the lowest row's first pixel";
    EXPECT_NE(duplex->items[0].palette, nullptr) << "a 256-colour picture";
    // An option without a picture keeps null for both handles, so code that draws the list must
    // check for null.
    EXPECT_EQ(duplex->items[1].icon, nullptr);
    EXPECT_EQ(duplex->items[1].palette, nullptr);
    // The two new objects are the icon and the palette of item 0; nothing used on the way to them
    // may remain.
    EXPECT_EQ(gdi::live_objects(), baseline + 2);
    OptionList_Free(duplex);
    EXPECT_EQ(gdi::live_objects(), baseline) << "the list's icons and palettes go with it";
}

TEST_F(SheetListDisplay, FreeValuesListTheirBoundsAndChoicesTheirOptions)
{
    // The model's free values: numbers between their first two options with their own value
    // third, texts of a length between their first two; the default is still the model's.
    struct Case {
        // The kind tells how to read the items. LIST_RANGE3 holds lower bound, upper bound and the
        // setting's own value, as in 900, 2970, 2100; LIST_RANGE2 holds two bounds; LIST_TEXTS
        // holds the choices themselves.
        WORD func_id;
        WORD kind;
        std::vector<LONG> items;  // as 16-bit values of the setting's sign
    } cases[] = {
        {1863, LIST_RANGE3, {900, 2970, 2100}}, {1864, LIST_RANGE3, {1480, 4572, 2970}},
        {274, LIST_RANGE3, {-100, 100, 0}},     {263, LIST_RANGE3, {25, 400, 100}},
        {1816, LIST_RANGE2, {0, 59}},           {5129, LIST_RANGE2, {0, 24}},
        {16, LIST_TEXTS, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        OptionList* list = BuildSheetOptionList(nullptr, context, c.func_id, resources, devmode.data(), settings.data(),
                                                nullptr);
        ASSERT_NE(list, nullptr) << c.func_id;
        EXPECT_EQ(list->kind, c.kind) << c.func_id;
        // Both range kinds count as free values, while a list of choices does not.
        EXPECT_EQ(OptionList_IsFreeValue(list), c.kind != LIST_TEXTS) << c.func_id;
        EXPECT_FALSE(OptionList_HoldsTexts(list)) << c.func_id;
        ASSERT_EQ(list->count, static_cast<LONG>(c.items.size())) << c.func_id;
        // 274 is read as type 2, the signed 16-bit one, so that its lower bound comes back as -100
        // and not as 65436.
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(ValueAsLong(&list->items[i].value, c.func_id == 274 ? 2 : 3), c.items[i]) << c.func_id << " " << i;
        OptionList_Free(list);
    }
    // A null text marks a setting with a numeric default. The 2100 for 1863 is the same number as
    // the third item of its range above.
    struct Default {
        WORD func_id;
        const char16_t* text;
        LONG number;
    } defaults[] = {{1816, u"Document", 0}, {5129, u"", 0}, {1863, nullptr, 2100}, {274, nullptr, 0}};
    for (const Default& d : defaults) {
        WORD type = 0;
        LONG length = 0;
        ULONG_PTR value = 0;
        ASSERT_EQ(GetSettingDefault(context, d.func_id, &type, &length, &value), 1) << d.func_id;
        if (d.text != nullptr) {
            EXPECT_EQ(type, 6);
            EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(value)), d.text);
        } else {
            EXPECT_EQ(ValueAsLong(&value, type), d.number) << d.func_id;
        }
        // The text must be read before this call. The type goes along with the value because the
        // value may be a pointer or a plain number.
        FreeSettingDefault(d.func_id, value, type);
    }
}

TEST_F(SheetListDisplay, PaperSizesInEachShownUnit)
{
    struct Case {
        int unit;
        bool with_resources;
        const char16_t* expected;
    };
    // Sizes come in tenths of a millimetre, and 254 of them make an inch. 2100 / 254 = 8.267 is
    // rounded to 8.27 in hundredths but cut to 8.2 in tenths. Without resources the size stands in
    // brackets.
    const Case cases[] = {
        {PAPER_UNIT_MM, true, u"A4 210 x 297 mm"},
        {PAPER_UNIT_INCH_HUNDREDTHS, true, u"A4 8.27 x 11.69 in"},
        {PAPER_UNIT_INCH_TENTHS, true, u"A4 8.2 x 11.6 in"},
        {PAPER_UNIT_MM, false, u"A4 (210 x 297 mm)"},
        {PAPER_UNIT_INCH_HUNDREDTHS, false, u"A4 (8.27 x 11.69 in)"},
    };
    for (const Case& c : cases) {
        WCHAR* text = FormatPaperSizeText(c.with_resources ? resources : nullptr, u"A4", 2100, 2970, c.unit);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), std::u16string(c.expected));
        // The text is a heap block that the caller must free.
        std::free(text);
    }
    // 2159 / 254 is 8.5 and 3556 / 254 is 14, so both fractions need filling up with zeros.
    WCHAR* text = FormatPaperSizeText(resources, u"Legal", 2159, 3556, PAPER_UNIT_INCH_HUNDREDTHS);
    EXPECT_EQ(std::u16string(text), u"Legal 8.50 x 14.00 in") << "hundredths keep their leading zero";
    std::free(text);
    // A unit number that is not known gives null and no text, so callers must check the result.
    EXPECT_EQ(FormatPaperSizeText(resources, u"A4", 2100, 2970, 3), nullptr);
}

TEST_F(SheetListDisplay, FreeTrayAndSlotSizesShowBesideTheirNames)
{
    set(1863, 1234);
    set(1864, 2345);
    set(6190, 1000);  // tray 1's own width and length
    set(6205, 1500);
    set(5889, 1100);  // custom slot 0
    set(5909, 1600);
    struct Case {
        WORD func_id;
        std::vector<ULONG_PTR> values;
        std::vector<std::u16string> names;
    };
    // In list 6145, value 275 shows the tray's own 1000 by 1500 as 100 x 150 mm. Value 262 is
    // custom slot 0, so it shows 1100 by 1600. Value 9 has no size of its own to show and keeps
    // its bare name.
    const Case cases[] = {
        {6145, {9, 275, 262}, {u"N0", u"N1 100 x 150 mm", u"N2 110 x 160 mm"}},
        {6160, {9, 275}, {u"N0", u"N1"}},  // no tray list: nothing to add
    };
    for (const Case& c : cases) {
        OptionList* list = own_list(c.func_id, c.values);
        bool tray = AppendTraySizeToList(list, resources, devmode.data(), settings.data());
        EXPECT_EQ(tray, c.func_id == 6145);
        // The two calls add to different items of the same list, so the second must leave the
        // first one's text in place. For 6160 the first returns false and the names stay as they
        // were.
        if (tray) {
            ASSERT_TRUE(OptionList_AddCustomPaperSizes(list, resources, devmode.data(), settings.data()));
        }
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(std::u16string(list->items[i].name), c.names[i]) << c.func_id << " item " << i;
        OptionList_Free(list);
    }
    OptionList* sheet = BuildSheetOptionList(nullptr, context, 8, resources, devmode.data(), settings.data(), nullptr,
                                             PAPER_UNIT_INCH_HUNDREDTHS);
    ASSERT_NE(sheet, nullptr);
    // Starts false so that a list without item 256 fails the check after the loop instead of
    // passing unnoticed.
    bool free_size = false;
    for (LONG i = 0; i < sheet->count; ++i) {
        if (sheet->items[i].value != 256)
            continue;
        const std::u16string name = sheet->items[i].name, size = u" 4.86 x 9.23 in";
        // The name in front of the size comes from the model, so just the ending is compared. The
        // length test must come first, or the unsigned subtraction would wrap for a short name.
        free_size = name.size() > size.size() && name.compare(name.size() - size.size(), size.size(), size) == 0;
        EXPECT_TRUE(free_size) << win32::wide_to_utf8(name.c_str());
    }
    EXPECT_TRUE(free_size) << "the sheet's list shows the free size in the page's unit";
    OptionList_Free(sheet);

    OptionList* papers = own_list(8, {9, 256});
    // The same size in tenths: 1234 / 254 = 4.858 is cut to 4.8 here, while the sheet above rounds
    // it to 4.86.
    ASSERT_TRUE(AppendCustomSizeToList(papers, resources, devmode.data(), settings.data(), PAPER_UNIT_INCH_TENTHS));
    EXPECT_EQ(std::u16string(papers->items[0].name), u"N0");
    EXPECT_EQ(std::u16string(papers->items[1].name), u"N1 4.8 x 9.2 in");
    OptionList_Free(papers);
}

}  // namespace
