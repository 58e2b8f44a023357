// The GDI substitute: display DCs, DIB decoding, palettes, icons and object lifetimes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"

namespace {

// A DIB: its header (with colour table) and its rows, apart as CreateDIBitmap takes them.
struct Dib {
    std::vector<BYTE> header;
    std::vector<BYTE> bits;
    const BITMAPINFOHEADER* info() const { return reinterpret_cast<const BITMAPINFOHEADER*>(header.data()); }
    const BITMAPINFO* bitmap_info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// The height goes into the header as given, so a negative one describes a top-down DIB. clr_used
// is not derived from the table passed: a table shorter than the depth allows, such as 5 colours
// at 8 bits, needs its count here, because 0 stands for the full 256.
Dib info_dib(LONG width, LONG height, WORD bit_count, std::vector<RGBQUAD> colours, std::vector<BYTE> bits,
             DWORD clr_used = 0)
{
    BITMAPINFOHEADER h{sizeof h, width, height, 1, bit_count, BI_RGB, 0, 0, 0, clr_used, 0};
    Dib dib;
    // The colour table follows the header without a gap, at 4 bytes an entry: 5 colours make 40 +
    // 20 = 60 bytes.
    dib.header.resize(sizeof h + colours.size() * sizeof(RGBQUAD));
    std::memcpy(dib.header.data(), &h, sizeof h);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!colours.empty())
        std::memcpy(dib.header.data() + sizeof h, colours.data(), colours.size() * sizeof(RGBQUAD));
    dib.bits = std::move(bits);
    return dib;
}

// The core header has unsigned 16-bit sizes, so such a DIB is bottom-up, and its colours take 3
// bytes. It has no field for a colour count, so the table must hold every colour of the depth: 2
// at 1 bit.
Dib core_dib(WORD width, WORD height, WORD bit_count, std::vector<RGBTRIPLE> colours, std::vector<BYTE> bits)
{
    BITMAPCOREHEADER h{sizeof h, width, height, 1, bit_count};
    Dib dib;
    dib.header.resize(sizeof h + colours.size() * sizeof(RGBTRIPLE));
    std::memcpy(dib.header.data(), &h, sizeof h);
    std::memcpy(dib.header.data() + sizeof h, colours.data(), colours.size() * sizeof(RGBTRIPLE));
    dib.bits = std::move(bits);
    return dib;
}

// The one header serves twice, for the size of the bitmap and for the layout of the rows. The
// bitmap belongs to the test, which must delete it before TearDown counts the live objects.
HBITMAP make(HDC dc, const Dib& dib, UINT usage = DIB_RGB_COLORS)
{
    return CreateDIBitmap(dc, dib.info(), CBM_INIT, dib.bits.data(), dib.bitmap_info(), usage);
}

// A COLORREF keeps red in its lowest byte, while DIB pixels and colour tables store blue first. So
// kRed is 0x0000FF here but {0, 0, 255} in the byte data below.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = 0;

// Gives each test a display DC and checks that the test left no object behind. A test must
// therefore delete what it makes and deselect its palettes before it ends.
class Gdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the DC is made and compared after it is deleted, so the fixture's own DC
        // makes no difference to the count.
        baseline = gdi::live_objects();
        dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(gdi::live_objects(), baseline) << "every object made here is gone again";
    }
    std::vector<COLORREF> pixels(HBITMAP bitmap)
    {
        gdi::ImageView view;
        // EXPECT, because the ASSERT macros return without a value and can't be used in a function
        // that returns one.
        EXPECT_TRUE(gdi::view_bitmap(bitmap, &view));
        return view.pixels;
    }
    std::size_t baseline = 0;
    HDC dc = nullptr;
};

TEST_F(Gdi, TheDisplayIsNamedByItsDriverOrItsDevice)
{
    struct Case {
        const char16_t* driver;
        const char16_t* device;
        bool made;
    };
    const Case cases[] = {{u"DISPLAY", nullptr, true}, {u"display", nullptr, true}, {nullptr, u"DISPLAY", true},
                          {nullptr, nullptr, false}, {u"WINSPOOL", u"", false}};
    for (const Case& c : cases) {
        HDC made = CreateDCW(c.driver, c.device, nullptr, nullptr);
        EXPECT_EQ(made != nullptr, c.made);
        if (made) {
            EXPECT_EQ(GetObjectType(made), OBJ_DC);
            // The refused release must leave the DC alive, as the DeleteDC that follows still has
            // to succeed.
            EXPECT_EQ(ReleaseDC(nullptr, made), 0) << "a created DC is deleted, not released";
            EXPECT_TRUE(DeleteDC(made));
            EXPECT_FALSE(DeleteDC(made));
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    HDC window_dc = GetDC(nullptr);
    ASSERT_NE(window_dc, nullptr);
    // The refused deletion likewise leaves the window DC valid: the first release returns 1, and
    // only the second finds nothing to release.
    EXPECT_FALSE(DeleteDC(window_dc)) << "a window's DC is released, not deleted";
    EXPECT_EQ(ReleaseDC(nullptr, window_dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, window_dc), 0);
}

TEST_F(Gdi, DibsOfEveryDepthDecodeToTopDownRows)
{
    // 3 by 2 pixels, upper row red green blue, lower row white black red; rows padded to 4 bytes.
    const std::vector<RGBQUAD> quads = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}};
    std::vector<RGBQUAD> sixteen = quads;  // without biClrUsed a table holds every colour of the depth
    // The added entries are zero and no pixel uses them. They are there because a reader may take
    // all 16 quads from the header's buffer when biClrUsed is 0.
    sixteen.resize(16);
    const std::vector<RGBTRIPLE> triples = {{0, 0, 255}, {255, 255, 255}};
    // Pixels run left to right from the upper row, whichever row the DIB stores first.
    const std::vector<COLORREF> picture = {kRed, kGreen, kBlue, kWhite, kBlack, kRed};
    struct Case {
        const char* what;
        Dib dib;
        std::vector<COLORREF> expected;
    };
    // In the 8-bit case the stored rows are 3 4 0 and 0 1 2, each with a padding byte. The first
    // is the lower row (white, black, red), so the decoder has to swap them. At 4 bits the high
    // half comes first: 0x01 0x20 gives 0, 1, 2. At 5-5-5 the bytes 00 7C form 0x7C00, red at 31
    // of 31, which must widen to 255. At 1 bit the top bit is leftmost: 0b101 gives white, red,
    // white.
    const Case cases[] = {
        {"8 bits, bottom-up, 5 colours used", info_dib(3, 2, 8, quads, {3, 4, 0, 0, 0, 1, 2, 0}, 5), picture},
        {"4 bits, top-down", info_dib(3, -2, 4, sixteen, {0x01, 0x20, 0, 0, 0x34, 0x00, 0, 0}), picture},
        {"24 bits, bottom-up", info_dib(3, 2, 24, {}, {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0,
                                                         0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}), picture},
        {"32 bits, top-down", info_dib(3, -2, 32, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,
                                                         255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0}), picture},
        {"16 bits (5-5-5), top-down", info_dib(3, -2, 16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0,
                                                                 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0}), picture},
        {"1 bit, core header, bottom-up", core_dib(3, 2, 1, triples, {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}),
         {kWhite, kRed, kWhite, kRed, kWhite, kRed}},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = make(dc, c.dib);
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(pixels(bitmap), c.expected) << c.what;
        BITMAP info{};
        EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, 3);
        // Positive for the top-down DIBs as well, whose headers say -2.
        EXPECT_EQ(info.bmHeight, 2);
        EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_FALSE(DeleteObject(bitmap)) << c.what;
    }
}

TEST_F(Gdi, DibsThatCannotBeDecodedAreRefused)
{
    // The helper writes only BI_RGB, so the compression is patched into the finished header.
    Dib rle = info_dib(2, 2, 8, {{0, 0, 0, 0}}, {0, 0, 0, 0, 0, 0, 0, 0});
    reinterpret_cast<BITMAPINFOHEADER*>(rle.header.data())->biCompression = BI_RLE8;
    struct Case {
        const char* what;
        Dib dib;
        DWORD error;
    };
    // The first four are faults of the header itself. The last has a valid layout but needs
    // 300,000 bytes a row for 100,000 rows, about 30 GB, hence the different error. Its buffer
    // holds 8 bytes, so the refusal has to come before a row is read.
    const Case cases[] = {
        {"compressed rows", rle, ERROR_INVALID_PARAMETER},
        {"7 bits a pixel", info_dib(2, 2, 7, {}, std::vector<BYTE>(8)), ERROR_INVALID_PARAMETER},
        {"no width", info_dib(0, 2, 24, {}, std::vector<BYTE>(8)), ERROR_INVALID_PARAMETER},
        {"no rows", info_dib(2, 0, 24, {}, std::vector<BYTE>(8)), ERROR_INVALID_PARAMETER},
        {"too large", info_dib(100000, 100000, 24, {}, std::vector<BYTE>(8)), ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        // Cleared so that an error left by the previous case can't pass for this one's.
        SetLastError(0);
        EXPECT_EQ(make(dc, c.dib), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need 16.
    Dib good = info_dib(2, 2, 24, {}, std::vector<BYTE>(16));
    EXPECT_EQ(CreateDIBitmap(dc, good.info(), CBM_INIT, nullptr, good.bitmap_info(), DIB_RGB_COLORS), nullptr)
        << "rows to decode are missing";
    HBITMAP blank = CreateDIBitmap(dc, good.info(), 0, nullptr, nullptr, DIB_RGB_COLORS);
    ASSERT_NE(blank, nullptr) << "without CBM_INIT only the size is taken";
    EXPECT_EQ(pixels(blank), std::vector<COLORREF>(4, kBlack));
    EXPECT_TRUE(DeleteObject(blank));
}

TEST_F(Gdi, PalettesAreSelectedRealisedAndKeptWhileInUse)
{
    // LOGPALETTE already contains one entry, so room for two more makes three.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    log->palPalEntry[0] = {255, 0, 0, 0};
    log->palPalEntry[1] = {0, 255, 0, 0};
    log->palPalEntry[2] = {0, 0, 255, 0};
    HPALETTE palette = CreatePalette(log);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), OBJ_PAL);
    // With no buffer the call only reports how many entries there are.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY entries[4] = {};
    // Four entries are asked for from index 1, but only 1 and 2 exist, so the answer is 2.
    // entries[1] is then palette entry 2, the blue one.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u);
    EXPECT_EQ(entries[1].peBlue, 255);
    WORD count = 0;
    // For a palette GetObjectW gives only the number of entries, as a 2-byte WORD.
    EXPECT_EQ(GetObjectW(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);

    HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), stock) << "a new DC holds the default palette";
    EXPECT_EQ(RealizePalette(dc), 3u);
    bool realized = false;
    EXPECT_EQ(gdi::selected_palette(dc, &realized), palette);
    EXPECT_TRUE(realized);

    // Indexes of a DIB's colour table into the selected palette.
    const WORD indexes[2] = {2, 0};
    Dib dib = info_dib(2, 1, 1, {}, {0b01000000, 0, 0, 0});
    // With DIB_PAL_COLORS the table holds 16-bit indexes in place of RGBQUADs, so info_dib gets no
    // colours and the two WORDs are appended by hand. The pixel bits 0 and 1 pick table entries 2
    // and 0, which are blue and red in the selected palette.
    dib.header.resize(sizeof(BITMAPINFOHEADER) + sizeof indexes);
    std::memcpy(dib.header.data() + sizeof(BITMAPINFOHEADER), indexes, sizeof indexes);
    HBITMAP bitmap = make(dc, dib, DIB_PAL_COLORS);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(pixels(bitmap), (std::vector<COLORREF>{kBlue, kRed}));
    EXPECT_TRUE(DeleteObject(bitmap));

    EXPECT_FALSE(DeleteObject(palette)) << "still selected into the DC";
    // Selecting the stock palette back frees the test's own one, so the deletion refused above
    // succeeds below.
    EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(stock), FALSE), palette);
    EXPECT_EQ(RealizePalette(dc), 0u) << "the default palette is the display's own";
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_TRUE(DeleteObject(stock)) << "stock objects are never deleted";
    // The deletion above reports success without effect: the handle still names a palette.
    EXPECT_EQ(GetObjectType(stock), OBJ_PAL);

    log->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(log), nullptr);
    EXPECT_EQ(SelectPalette(dc, nullptr, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
}

TEST_F(Gdi, APaletteDisplayMapsDibColoursThroughTheRealisedPalette)
{
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0) << "true colour by default";
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = 2;
    log->palPalEntry[0] = {200, 0, 0, 0};
    log->palPalEntry[1] = {0, 0, 200, 0};
    // The counter runs across tests, so only its growth can be checked.
    const std::size_t made = gdi::palettes_created();
    HPALETTE palette = CreatePalette(log);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(gdi::palettes_created(), made + 1);
    // Blue comes first in the table, so its entries are RGB(250, 0, 0) and RGB(10, 10, 240).
    // Neither is in the palette, which makes mapped and unmapped results easy to tell apart. By
    // squared distance the second is 1,800 from RGB(0, 0, 200) and 93,800 from RGB(200, 0, 0).
    const Dib dib = info_dib(2, 1, 8, {{0, 0, 250, 0}, {240, 10, 10, 0}}, {0, 1, 0, 0}, 2);
    struct Case {
        const char* what;
        bool palette_display;
        bool realise;
        std::vector<COLORREF> shown;
    } cases[] = {
        {"true colour: the DIB's own colours", false, true, {RGB(250, 0, 0), RGB(10, 10, 240)}},
        {"palette display, not realised: its own colours", true, false, {RGB(250, 0, 0), RGB(10, 10, 240)}},
        {"palette display, realised: the nearest entries", true, true, {RGB(200, 0, 0), RGB(0, 0, 200)}},
    };
    for (const Case& c : cases) {
        // The DC from SetUp exists already, so its capabilities must follow the switch and not be
        // fixed when it is made.
        gdi::set_palette_display(c.palette_display);
        EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette_display) << c.what;
        // The first case realises the palette and the second relies on it being unrealised, so
        // selecting it again must clear that state.
        HGDIOBJ old = SelectPalette(dc, palette, TRUE);
        if (c.realise)
            RealizePalette(dc);
        HBITMAP bitmap = make(dc, dib);
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ(pixels(bitmap), c.shown) << c.what;
        DeleteObject(bitmap);
        // Put back in every pass, as a palette still selected into the DC could not be deleted at
        // the end.
        SelectPalette(dc, static_cast<HPALETTE>(old), TRUE);
    }
    // The last case left the palette display on, hence 8 bits and not 32.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    // The switch belongs to no DC and would outlive this test, while others expect true colour.
    gdi::set_palette_display(false);
    EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(Gdi, IconsKeepTheirOwnCopyOfImageAndMask)
{
    HBITMAP colour = make(dc, info_dib(2, -1, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0}));
    HBITMAP mask = make(dc, info_dib(2, -1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0b01000000, 0, 0, 0}));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(mask, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // Both bitmaps go before the icon is looked at, so the pixels checked below can only come from
    // the icon's own copy.
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteObject(mask));
    gdi::ImageView view;
    ASSERT_TRUE(gdi::view_icon(icon, &view));
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 1);
    EXPECT_EQ(view.pixels, (std::vector<COLORREF>{kRed, kGreen}));
    // The mask is unpacked to one byte a pixel: the bits 01 become 0 and 1.
    EXPECT_EQ(view.mask, (std::vector<BYTE>{0, 1}));
    EXPECT_EQ(GetObjectType(icon), 0u) << "an icon is no GDI object";
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));

    // Without a colour bitmap the mask holds both halves: mask above, image below.
    HBITMAP both = make(dc, info_dib(1, -2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0x80, 0, 0, 0, 0x00, 0, 0, 0}));
    ICONINFO mono{TRUE, 0, 0, both, nullptr};
    HICON plain = CreateIconIndirect(&mono);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(gdi::view_icon(plain, &view));
    // The bitmap is 1 by 2, so each half is one row. The upper row 0x80 gives mask 1, the lower
    // row 0x00 gives a black pixel.
    EXPECT_EQ(view.height, 1);
    EXPECT_EQ(view.pixels, std::vector<COLORREF>{kBlack});
    EXPECT_EQ(view.mask, std::vector<BYTE>{1});
    EXPECT_TRUE(DestroyIcon(plain));

    // 3 by 1 against the mask's 1 by 2, so neither side matches.
    HBITMAP wide = make(dc, info_dib(3, 1, 24, {}, std::vector<BYTE>(12)));
    ICONINFO mismatched{TRUE, 0, 0, both, wide};
    EXPECT_EQ(CreateIconIndirect(&mismatched), nullptr) << "mask and image differ in size";
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    // The failed call took neither bitmap over, so both are still the test's to delete.
    EXPECT_TRUE(DeleteObject(both));
    EXPECT_TRUE(DeleteObject(wide));
}

}  // namespace
