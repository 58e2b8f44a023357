// The bitmap toolkit, the drawing of layer lists and the bitmap control on a page of its own.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/runtime_version.h"
#include "driver_ui/sheet/bitmaps/bitmap_ctrl.h"
#include "driver_ui/sheet/bitmaps/bitmap_drawing.h"
#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/memory/memory.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/images.h"
#include "platform/win32/system_info.h"

namespace {

// GetPixel results are compared with these exactly, so a picture must hold the very same values;
// green is the half-bright RGB(0, 128, 0), not 255.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0), kBlack = 0;
// The see-through colour: a composed drawing leaves these pixels out, an opaque one paints them
// like any other.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kPicturesPage = 9101;
constexpr int kTab = 9;
// Resource ids in the tests' own module. The 8-bit pictures bring a palette with them, the 24-bit
// ones do not. kRedBlue8 is 4 x 2 pixels with a first row of red, red, blue, blue; the row of
// kBlueColumn8 starts with blue, magenta.
constexpr int kRedBlue8 = 9601, kGreenBlack24 = 9602, kAllMagenta24 = 9603, kBlueColumn8 = 9604;
// Unlike the pictures above, this one is loaded from the driver's resource module,
// GetResourceInstance().
constexpr int kPrinterPicture = 5350;
// These must match the control ids of dialog 9101. Id 3999, used further down, has to stay free,
// as it stands for a control that is not there.
constexpr int kClickable = 3101, kPlain = 3102, kComposed = 3103, kEmpty = 3104, kHidden = 3105;
// A click value other than 0 makes a control clickable, and it comes back as the wParam of
// UIM_LINKCLICK.
constexpr LONG kClickValue = 1506;

// The loaders below are plain functions called through a descriptor, so they cannot reach a
// fixture's members and take the module from here. Pictures loads and frees it, while
// BitmapControls borrows the handle of its base fixture; either must set it before a loader runs.
HMODULE g_pictures = nullptr;  // the tests' own pictures

// The instance passed in is ignored because the picture lies in the tests' module.
WORD load_red_blue(HINSTANCE, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    return LoadCtrlBitmap(g_pictures, page, ctrl_id, kRedBlue8, layers, palette);
}
// Two layers: all magenta at (0, 0), the blue column one at (2, 0).
WORD load_two_layers(HINSTANCE, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    // Three entries for two layers: GPTR clears the memory, so the third keeps a null bitmap,
    // which ends the list, and every position starts at (0, 0).
    auto* list = static_cast<BitmapLayer*>(GlobalAlloc(GPTR, 3 * sizeof(BitmapLayer)));
    HWND control = GetDlgItem(page, ctrl_id);
    // Both loads share one palette slot. The 24-bit magenta picture leaves it as it was, and the
    // 8-bit column then fills it.
    if (list == nullptr || LoadResourceBitmap(g_pictures, control, kAllMagenta24, palette, &list[0].bitmap) != 0 ||
        LoadResourceBitmap(g_pictures, control, kBlueColumn8, palette, &list[1].bitmap) != 0) {
        // Frees the list together with a first bitmap that did load; the caller's layer pointer is
        // not touched on this path.
        FreeGdiObjectArray(list);
        return PICTURE_FAILED;
    }
    // The column's row is blue, magenta, so pixel 2 of the control turns blue while pixel 3 lets
    // the background through.
    list[1].x = 2;
    *layers = list;
    return PICTURE_OK;
}
WORD load_nothing(HINSTANCE, HWND, int, BitmapLayer**, HPALETTE*)
{
    // Leaves both out parameters alone. The picture test plugs this in as the loader that fails.
    return PICTURE_NO_SETTING;
}

// A loader makes a bitmap id unnecessary, so the second field is 0. The fourth field is the click
// value.
BitmapCtrlDesc kClickableDesc = {load_red_blue, 0, nullptr, kClickValue, 0, BITMAP_BACKGROUND_NONE, 0};
// The opposite case: no loader, just the resource id, and click value 0, so the control neither
// shows the hand nor posts a click.
BitmapCtrlDesc kPlainDesc = {nullptr, kPrinterPicture, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// The only descriptor with a captured background, hence the only control for which a BitmapEntry
// is expected.
BitmapCtrlDesc kComposedDesc = {load_two_layers, 0, nullptr, 0, 1, BITMAP_BACKGROUND_CAPTURED, 1};
// It asks for the pattern but has neither loader nor id, so nothing at all is painted. One test
// swaps the loader in place, which is why the descriptors are not const.
BitmapCtrlDesc kEmptyDesc = {nullptr, 0, nullptr, 0, 0, BITMAP_BACKGROUND_PATTERN, 0};
// Has a valid picture, so that its being hidden can only come from the link below.
BitmapCtrlDesc kHiddenDesc = {nullptr, kPrinterPicture, nullptr, 0, 0, BITMAP_BACKGROUND_NONE, 0};
// Binds kHidden to the placeholder setting for both passes; activating the page then hides the
// control.
const CtrlLink kPlaceholderLink[] = {{FUNC_NO_SETTING_PLACEHOLDER, sheet_test::kBothPasses}};

// The address of each row matters: initialisation stores it as a window property on the control
// and a test compares the pointers. The rows must therefore outlive the page.
const CtrlInfo kCtrls[] = {
    {kClickable, 0, nullptr, CTRL_KIND_BITMAP, nullptr, &kClickableDesc, kNoControl, kNoControl, nullptr},
    {kPlain, 0, nullptr, CTRL_KIND_BITMAP, nullptr, &kPlainDesc, kNoControl, kNoControl, nullptr},
    {kComposed, 0, nullptr, CTRL_KIND_BITMAP, nullptr, &kComposedDesc, kNoControl, kNoControl, nullptr},
    {kEmpty, 0, nullptr, CTRL_KIND_BITMAP, nullptr, &kEmptyDesc, kNoControl, kNoControl, nullptr},
    {kHidden, 1, kPlaceholderLink, CTRL_KIND_BITMAP, nullptr, &kHiddenDesc, kNoControl, kNoControl, nullptr},
};
// The 5 is the number of rows in kCtrls and has to follow when a row is added or removed.
const CtrlTable kTable = {kCtrls, 5, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

// A memory DC over a 32-bit bitmap of 8 x 4 pixels filled with a colour.
struct Canvas {
    // A new memory DC holds a 1 x 1 monochrome bitmap, so the 32-bit one must be selected before
    // the fill or the colours would be lost.
    explicit Canvas(COLORREF fill)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        // Kept so that the destructor can put the DC back as it was.
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT all{0, 0, kWidth, kHeight};
        // FillRect leaves out the right and bottom edges, so {0, 0, 8, 4} covers columns 0 to 7
        // and rows 0 to 3 exactly.
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        // The order counts: a bitmap cannot be deleted properly while it is selected into a DC,
        // and a leftover would show up in the fixture's count of live objects.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Valid for y from 0 to 3; outside the bitmap GetPixel answers CLR_INVALID for each pixel.
    std::vector<COLORREF> row(int y) const
    {
        std::vector<COLORREF> out;
        for (int x = 0; x < kWidth; ++x)
            out.push_back(GetPixel(dc, x, y));
        return out;
    }
    // Twice as wide as the 4-pixel test pictures, so the right half of a row shows what happens
    // where no picture lies.
    static constexpr int kWidth = 8, kHeight = 4;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

// The pixels of a bitmap's first row.
std::vector<COLORREF> first_row(HBITMAP bitmap, int width)
{
    // The bitmap must not be selected into another DC at this time, since a bitmap can be in only
    // one. It is deselected again before returning, so the caller can delete it straight away.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    std::vector<COLORREF> out;
    for (int x = 0; x < width; ++x)
        out.push_back(GetPixel(dc, x, 0));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return out;
}

// Repeats nothing, it only turns a braced list into a vector: the commas of a bare list would
// split the arguments of EXPECT_EQ. {kGreen} gives one pixel, not a row of them.
std::vector<COLORREF> repeat(std::initializer_list<COLORREF> pixels)
{
    return std::vector<COLORREF>(pixels);
}

// The pixel of a PNG as a COLORREF, CLR_INVALID outside it.
COLORREF png_pixel(const std::string& png, int x, int y)
{
    // Cairo returns a surface object even when the file cannot be read, with the error kept in its
    // status. That is why the status is tested, not the pointer, and why the surface is destroyed
    // on either path.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    COLORREF out = CLR_INVALID;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0 &&
        x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s)) {
        // Cairo wants pending drawing flushed before the pixel memory is read directly.
        cairo_surface_flush(s);
        std::uint32_t p = 0;
        // Rows lie a stride apart, which can be more than width * 4. The copy avoids reading a
        // 32-bit value through a byte pointer.
        std::memcpy(&p, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4, 4);
        // Cairo keeps red in bits 16 to 23 while a COLORREF keeps it in the lowest byte:
        // 0x00FF0000 becomes RGB(255, 0, 0), which is 0x000000FF.
        out = RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }
    cairo_surface_destroy(s);
    return out;
}

class Pictures : public ::testing::Test {
protected:
    // Each test of this fixture calls the toolkit directly with a bare window and no sheet, and
    // must free every bitmap and palette it makes, as TearDown compares the number of live GDI
    // objects with the one taken here.
    void SetUp() override
    {
        // Opened as a data file, the module gives access to its resources without any of its code
        // being run.
        g_pictures = LoadLibraryExW(win32::windows_path(SHEET_TEST_DIALOGS_FILE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(g_pictures, nullptr);
        // Never made visible; it merely gives the toolkit functions the window handle they take.
        window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
        // Taken last, so that whatever the module and the window hold is already part of the
        // count.
        baseline = gdi::live_objects();
    }
    void TearDown() override
    {
        // Has to come before the window goes, because the baseline was counted with the window in
        // place.
        EXPECT_EQ(gdi::live_objects(), baseline) << "every picture made is gone again";
        DestroyWindow(window);
        FreeLibrary(g_pictures);
    }
    // The tests treat the block as belonging to the module: they copy it before changing a byte
    // and never free it.
    const void* packed(int id, DWORD* size)
    {
        HGLOBAL handle = nullptr;
        return FindBitmapResource(g_pictures, id, &handle, size);
    }
    HWND window = nullptr;
    std::size_t baseline = 0;
};

TEST_F(Pictures, EightBitPicturesGoThroughOnePaletteAndOthersThroughLoadBitmap)
{
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    // The same palette slot is passed to the three successful loads that follow, which shows when
    // it gets filled and when it is left alone.
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kGreenBlack24, &palette, &bitmap), PICTURE_OK);
    EXPECT_EQ(palette, nullptr) << "a 24-bit picture needs no palette";
    EXPECT_EQ(first_row(bitmap, 4), repeat({kGreen, kGreen, kGreen, kGreen}));
    DeleteObject(bitmap);

    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kRedBlue8, &palette, &bitmap), PICTURE_OK);
    ASSERT_NE(palette, nullptr) << "biClrUsed 0 at 8 bits: a palette of the picture's colours";
    EXPECT_EQ(first_row(bitmap, 4), repeat({kRed, kRed, kBlue, kBlue}));
    PALETTEENTRY entries[256] = {};
    // biClrUsed 0 means the full 2^8 colours, so all 256 entries must be there although the
    // picture uses two of them.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    EXPECT_EQ(entries[0].peRed, 255);
    EXPECT_EQ(entries[1].peBlue, 255);
    EXPECT_EQ(entries[1].peFlags, 0);

    // The second layer of the picture keeps the palette the first made.
    HPALETTE first = palette;
    HBITMAP second = nullptr;
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kBlueColumn8, &palette, &second), PICTURE_OK);
    // A second palette would also leak the first one and upset the count in TearDown.
    EXPECT_EQ(palette, first);
    EXPECT_EQ(first_row(second, 2), repeat({kBlue, kMagenta}));

    DeleteObject(bitmap);
    // The variable still holds the handle deleted on the line before, so the null check that
    // follows proves that a failing load clears it.
    EXPECT_EQ(LoadResourceBitmap(g_pictures, window, 9699, &palette, &bitmap), PICTURE_NO_RESOURCE);
    EXPECT_EQ(bitmap, nullptr);
    DeleteObject(second);
    DeleteObject(palette);
    // The list's bitmaps go with it.
    HBITMAP a = nullptr, b = nullptr;
    HPALETTE none = nullptr;
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kGreenBlack24, &none, &a), PICTURE_OK);
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kAllMagenta24, &none, &b), PICTURE_OK);
    // The zeroed third entry ends the list here too.
    auto* list = static_cast<BitmapLayer*>(GlobalAlloc(GPTR, 3 * sizeof(BitmapLayer)));
    list[0].bitmap = a;
    list[1].bitmap = b;
    // Neither a nor b is deleted by hand; if this call left one behind, TearDown would report it.
    FreeGdiObjectArray(list);
}

TEST_F(Pictures, PackedPicturesMustHoldTheirHeaderColoursAndBits)
{
    DWORD size = 0;
    const auto* source = static_cast<const BYTE*>(packed(kRedBlue8, &size));
    ASSERT_NE(source, nullptr);
    // 40 bytes of header, 256 colours of 4 bytes and 2 rows of 4 bytes make 1072. A row of 4
    // one-byte pixels already fills its 32-bit boundary, so there is no padding.
    ASSERT_EQ(size, 40u + 256 * 4 + 2 * 4);
    // Every case starts from a fresh copy of this, as some of them overwrite header fields.
    std::vector<BYTE> good(source, source + size);
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&, DWORD&)> change;
        WORD answer;
    };
    // Views the start of a copy as its header, so that a case can change one field in place.
    auto header = [](std::vector<BYTE>& b) { return reinterpret_cast<BITMAPINFOHEADER*>(b.data()); };
    // Each failing case breaks one rule. A length of 1071 lacks the last byte of the bits, 140
    // leaves room for 25 of the 256 colours, a height of 3000 needs 12000 bytes of rows where 8
    // are present, and 300 colours are more than the 256 an 8-bit pixel can name.
    const Case cases[] = {
        {"whole", [](std::vector<BYTE>&, DWORD&) {}, PICTURE_OK},
        {"the last row cut", [](std::vector<BYTE>&, DWORD& n) { n -= 1; }, PICTURE_FAILED},
        {"the colour table cut", [](std::vector<BYTE>&, DWORD& n) { n = 40 + 100; }, PICTURE_FAILED},
        {"a header alone", [](std::vector<BYTE>&, DWORD& n) { n = 40; }, PICTURE_FAILED},
        {"shorter than a header", [](std::vector<BYTE>&, DWORD& n) { n = 20; }, PICTURE_FAILED},
        {"taller than its rows", [&](std::vector<BYTE>& b, DWORD&) { header(b)->biHeight = 3000; }, PICTURE_FAILED},
        {"more colours than 8 bits hold", [&](std::vector<BYTE>& b, DWORD&) { header(b)->biClrUsed = 300; },
         PICTURE_FAILED},
        {"a header size of its own", [&](std::vector<BYTE>& b, DWORD&) { header(b)->biSize = 64; }, PICTURE_FAILED},
        {"a core header", [&](std::vector<BYTE>& b, DWORD&) { header(b)->biSize = 12; }, PICTURE_FAILED},
        {"no bits a pixel", [&](std::vector<BYTE>& b, DWORD&) { header(b)->biBitCount = 0; }, PICTURE_FAILED},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> block = good;
        DWORD n = size;
        // Cutting changes only the length that is passed on, and the memory behind it stays whole.
        // A missed check would thus show as a wrong answer and not as a crash.
        c.change(block, n);
        // Fresh for each case, since a palette left over from an earlier one would be reused.
        HPALETTE palette = nullptr;
        HBITMAP bitmap = nullptr;
        EXPECT_EQ(CreateBitmapFromDib(g_pictures, window, block.data(), n, &palette, &bitmap), c.answer) << c.what;
        // Failure must also leave no bitmap behind, whatever the answer says.
        EXPECT_EQ(bitmap != nullptr, c.answer == PICTURE_OK) << c.what;
        if (bitmap != nullptr) {
            EXPECT_EQ(first_row(bitmap, 4), repeat({kRed, kRed, kBlue, kBlue}));
        }
        // After a failing case the bitmap is null, and DeleteObject merely returns FALSE for that.
        DeleteObject(bitmap);
        DeleteObject(palette);
    }
    // A 24-bit picture in memory is made without a palette.
    const auto* colours = static_cast<const BYTE*>(packed(kGreenBlack24, &size));
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(CreateBitmapFromDib(g_pictures, window, colours, size, &palette, &bitmap), PICTURE_OK);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(first_row(bitmap, 1), repeat({kGreen}));
    DeleteObject(bitmap);
    // A length without a block is refused. Nothing is left to free afterwards: the bitmap was
    // deleted above and the palette stayed null.
    EXPECT_EQ(CreateBitmapFromDib(g_pictures, window, nullptr, 100, &palette, &bitmap), PICTURE_FAILED);
}

TEST_F(Pictures, MirroredPicturesReadRightToLeft)
{
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kRedBlue8, &palette, &bitmap), PICTURE_OK);
    // The result is a bitmap of its own, so both are deleted below. Column 0 of the copy is column
    // 3 of the source, which turns red, red, blue, blue into blue, blue, red, red.
    HBITMAP mirrored = MirrorBitmap(bitmap);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(first_row(mirrored, 4), repeat({kBlue, kBlue, kRed, kRed}));
    EXPECT_EQ(first_row(bitmap, 4), repeat({kRed, kRed, kBlue, kBlue})) << "the original stays";
    EXPECT_EQ(MirrorBitmap(nullptr), nullptr);
    DeleteObject(mirrored);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

TEST_F(Pictures, ComposedLayersLeaveTheirMagentaOutAndOpaqueOnesCoverWhatLiesBelow)
{
    // Passed to the drawing as its background colour, and so expected wherever a composed row with
    // a background holds no picture.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        const char* what;
        std::vector<int> pictures;  // layers at (0, 0), then (2, 0)...
        BOOL composed;
        BOOL background;
        std::vector<COLORREF> row;
    };
    const COLORREF white = RGB(255, 255, 255);
    // The right half tells the modes apart: drawn opaquely, the canvas keeps its white there;
    // composed, it becomes the face colour, or black without a background. In the two-layer
    // palette case the column puts blue on pixel 2 and its magenta leaves pixel 3 as it was, so
    // the row equals the first layer alone.
    const Case cases[] = {
        {"all magenta, composed", {kAllMagenta24}, TRUE, TRUE, {face, face, face, face, face, face, face, face}},
        {"all magenta, opaque", {kAllMagenta24}, FALSE, FALSE,
         {kMagenta, kMagenta, kMagenta, kMagenta, white, white, white, white}},
        {"an opaque picture covers the background", {kGreenBlack24}, TRUE, TRUE,
         {kGreen, kGreen, kGreen, kGreen, face, face, face, face}},
        {"a second layer over the first", {kRedBlue8, kBlueColumn8}, TRUE, TRUE,
         {kRed, kRed, kBlue, kBlue, face, face, face, face}},
        {"magenta over a picture keeps the picture", {kGreenBlack24, kAllMagenta24}, TRUE, FALSE,
         {kGreen, kGreen, kGreen, kGreen, kBlack, kBlack, kBlack, kBlack}},
    };
    for (const Case& c : cases) {
        Canvas canvas(white);
        HPALETTE palette = nullptr;
        std::vector<BitmapLayer> layers;
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            // Layer 1 starts at x = 2. In the last case its magenta spans pixels 2 to 5: 2 and 3
            // keep the green below and 4 and 5 stay black.
            BitmapLayer layer{nullptr, static_cast<LONG>(2 * i), 0};
            ASSERT_EQ(LoadResourceBitmap(g_pictures, window, c.pictures[i], &palette, &layer.bitmap), PICTURE_OK);
            layers.push_back(layer);
        }
        // The drawing gets no count, so this null bitmap is what ends the list.
        layers.push_back(BitmapLayer{nullptr, 0, 0});
        // A composition without a background starts black and covers the whole rectangle.
        RECT all{0, 0, Canvas::kWidth, Canvas::kHeight};
        EXPECT_EQ(DrawBitmapLayers(g_pictures, window, canvas.dc, &all, layers.data(), palette, c.composed,
                                   c.background, face),
                  PICTURE_OK)
            << c.what;
        EXPECT_EQ(canvas.row(0), c.row) << c.what;
        // Runs over the closing entry as well, whose null handle is harmless here.
        for (BitmapLayer& layer : layers)
            DeleteObject(layer.bitmap);
        DeleteObject(palette);
    }
}

TEST_F(Pictures, DrawingStopsAtAFailingLayerAndStillShowsWhatWasComposed)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    Canvas canvas(RGB(255, 255, 255));
    HPALETTE palette = nullptr;
    // Cleared, so layers[3] is the end of the list.
    BitmapLayer layers[4] = {};
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kGreenBlack24, &palette, &layers[0].bitmap), PICTURE_OK);
    // Not null, so it does not end the list; the drawing has to meet it and fail on it.
    layers[1].bitmap = reinterpret_cast<HBITMAP>(0x7777);  // no bitmap
    ASSERT_EQ(LoadResourceBitmap(g_pictures, window, kRedBlue8, &palette, &layers[2].bitmap), PICTURE_OK);
    // Drawn, it would put red, red, blue, blue on pixels 4 to 7, just where the check expects the
    // face colour.
    layers[2].x = 4;
    RECT all{0, 0, Canvas::kWidth, Canvas::kHeight};
    EXPECT_EQ(DrawBitmapLayers(g_pictures, window, canvas.dc, &all, layers, palette, TRUE, TRUE, face),
              PICTURE_FAILED);
    EXPECT_EQ(canvas.row(0), repeat({kGreen, kGreen, kGreen, kGreen, face, face, face, face}))
        << "the first layer and the background reach the DC, the layer after the failure does not";
    // A missing list or DC gets an answer of its own, different from that of a layer that fails.
    EXPECT_EQ(DrawBitmapLayers(g_pictures, window, canvas.dc, &all, nullptr, palette, TRUE, TRUE, face),
              PICTURE_BAD_ARGUMENT);
    EXPECT_EQ(DrawBitmapLayers(g_pictures, window, nullptr, &all, layers, palette, TRUE, TRUE, face),
              PICTURE_BAD_ARGUMENT);
    // layers[1] is left out because its handle was never a real object.
    DeleteObject(layers[0].bitmap);
    DeleteObject(layers[2].bitmap);
    DeleteObject(palette);
}

TEST_F(Pictures, BackgroundsArePatternCapturedOrButtonFace)
{
    // The pattern is resource bitmap 374 of the resource module (the tests' module holds it too).
    Canvas canvas(RGB(255, 255, 255));
    RECT all{0, 0, Canvas::kWidth, Canvas::kHeight};
    // The expected row shows the pattern repeating every 4 pixels: two of 224, then two of 192.
    PaintCtrlBackground(g_pictures, window, canvas.dc, &all, kPatternBackground, nullptr);
    EXPECT_EQ(canvas.row(0), repeat({RGB(224, 224, 224), RGB(224, 224, 224), RGB(192, 192, 192), RGB(192, 192, 192),
                                     RGB(224, 224, 224), RGB(224, 224, 224), RGB(192, 192, 192), RGB(192, 192, 192)}));
    // Without a captured background (no sheet here) colour 0 falls back to the button face.
    PaintCtrlBackground(g_pictures, window, canvas.dc, &all, kCapturedBackground, nullptr);
    // The pattern from the call before is still on the canvas, so the face colour proves that this
    // call painted over it.
    EXPECT_EQ(canvas.row(0)[0], GetSysColor(COLOR_BTNFACE));
}

// ---- The control on its page ------------------------------------------------------------------

class BitmapControls : public sheet_test::PageFixture {
protected:
    // These tests run the bitmap controls on a real page inside a sheet: the base fixture builds
    // it from dialog 9101, a test activates it, and pixel_of draws it to a PNG whose pixels are
    // then checked.
    void SetUp() override
    {
        if (!set_up_page(&kPage, kPicturesPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        // Borrowed from the base fixture, so it is not freed in this class.
        g_pictures = dialogs;
        // Throws away the cursors recorded during set-up, so that a test sees only its own.
        ui::cursors_shown_take();
    }
    void TearDown() override
    {
        // One test pretends to run on an older Windows. The settings go back first and the cached
        // answer is dropped after that, or the next test would still see the old version.
        win32::set_version(win32::VersionSettings{});
        rt_ResetVersionCache();
        // The captured backgrounds live until the sheet ends, as its session frees them.
        for (HWND window : windows)
            if (IsWindow(window))
                DestroyWindow(window);
        // Must come before the base tear-down, while the sheet's state can still be used.
        FreeBitmapEntries(state);
        PageFixture::TearDown();
    }
    HWND control(int id) const { return GetDlgItem(page, id); }
    // Whether a UIM_LINKCLICK is queued for the page, with its wParam; taken off the queue.
    bool link_click_posted(WPARAM* value)
    {
        MSG msg{};
        // The same message as lower and upper bound filters out everything else. PM_REMOVE takes
        // the click off the queue, so a second call reports only a new one; without one, *value is
        // not written.
        const bool found = PeekMessageW(&msg, page, UIM_LINKCLICK, UIM_LINKCLICK, PM_REMOVE) != FALSE;
        if (found)
            *value = msg.wParam;
        return found;
    }
    // A picture of the page and the pixel of a control's client point in it.
    COLORREF pixel_of(int id, int x, int y, const std::string& name)
    {
        // Every call draws the page afresh, even for a name used before, and the file is
        // overwritten. Tests rely on this side effect to make the controls erase and paint.
        const std::filesystem::path pictures = SHEET_TEST_PICTURES_DIR;
        std::filesystem::create_directories(pictures);
        const std::string path = (pictures / name).string();
        // No real pixel equals CLR_INVALID, so a failed drawing cannot pass for a colour.
        if (!ui::draw_png(page, path))
            return CLR_INVALID;
        POINT at{x, y};
        // The picture's origin is the page's client origin, so the control's point is converted to
        // page coordinates first.
        MapWindowPoints(control(id), page, &at, 1);
        return png_pixel(path, at.x, at.y);
    }
};

TEST_F(BitmapControls, InitialisationMarksAndSubclassesEveryBitmapControl)
{
    // Includes kHidden: visibility plays no part in the marking.
    for (const CtrlInfo& ctrl : kCtrls) {
        EXPECT_EQ(GetPropW(control(ctrl.ctrl_id), kBitmapCtrlProperty), &ctrl) << ctrl.ctrl_id;
        EXPECT_EQ(GetWindowLongPtrW(control(ctrl.ctrl_id), GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(&BitmapCtrlSubclassProc));
    }
    EXPECT_NE(state->bitmap_ctrl_proc, 0) << "the statics' own procedure kept for every message";
    // The controls' visibility is checked only after activation, which applies the links.
    activate();
    EXPECT_FALSE(shown(kHidden)) << "bound to the placeholder setting";
    EXPECT_TRUE(shown(kPlain));
    DestroyWindow(control(kPlain));
    EXPECT_EQ(GetPropW(control(kPlain), kBitmapCtrlProperty), nullptr);
}

TEST_F(BitmapControls, OnlyAClickableControlShowsTheHandAndReportsAClick)
{
    activate();
    // WM_SETCURSOR carries the hit code in the low word and the mouse message in the high word.
    // The answer 1 tells the system that the cursor has been set.
    EXPECT_EQ(SendMessageW(control(kClickable), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(kClickable)),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              1);
    // 32649 is the system's hand cursor, IDC_HAND. Taking the list empties it, so the check on
    // kPlain below starts clean.
    EXPECT_EQ(ui::cursors_shown_take(), std::vector<WORD>{32649});
    SendMessageW(control(kClickable), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    WPARAM value = 0;
    // The click is posted, not sent, so it has to be fetched from the queue.
    ASSERT_TRUE(link_click_posted(&value));
    EXPECT_EQ(value, static_cast<WPARAM>(kClickValue));

    SendMessageW(control(kPlain), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(kPlain)),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    for (WORD cursor : ui::cursors_shown_take())
        EXPECT_NE(cursor, 32649) << "click value 0: the normal cursor";
    SendMessageW(control(kPlain), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_FALSE(link_click_posted(&value)) << "and nothing posted";
}

TEST_F(BitmapControls, ThePagesPictureShowsWhatEachControlPainted)
{
    activate();
    // Columns 0 and 3 lie on either side of the picture's change from red to blue.
    EXPECT_EQ(pixel_of(kClickable, 0, 0, "controls.png"), kRed);
    EXPECT_EQ(pixel_of(kClickable, 3, 1, "controls.png"), kBlue);
    // The printer picture of the resource module, at its top-left corner the page's face colour.
    const COLORREF printer_corner = pixel_of(kPlain, 0, 0, "controls.png");
    EXPECT_EQ(printer_corner, RGB(212, 208, 200));
    EXPECT_EQ(pixel_of(kPlain, 40, 12, "controls.png"), RGB(255, 255, 255)) << "the sheet in its tray";
    // Neither loader nor id: not even the pattern background is painted.
    const COLORREF page_colour = pixel_of(kEmpty, 30, 2, "controls.png");
    EXPECT_NE(page_colour, RGB(224, 224, 224));
    EXPECT_NE(page_colour, RGB(192, 192, 192));
    EXPECT_EQ(pixel_of(kEmpty, 0, 0, "controls.png"), page_colour);
    // So does a failing loader.
    kEmptyDesc.loader = load_nothing;
    EXPECT_EQ(pixel_of(kEmpty, 0, 0, "failing_loader.png"), page_colour);
    kEmptyDesc.loader = nullptr;
    // The composed control: its captured background shows through the magenta.
    EXPECT_EQ(pixel_of(kComposed, 0, 0, "controls.png"), page_colour);
    // The second layer starts at x = 2 with its blue pixel; the magenta one beside it, at x = 3,
    // shows the background again.
    EXPECT_EQ(pixel_of(kComposed, 2, 0, "controls.png"), kBlue) << "the second layer's blue column";
    EXPECT_EQ(pixel_of(kComposed, 3, 0, "controls.png"), page_colour);
}

TEST_F(BitmapControls, LoadingByTheTabsTableNeedsAPageThatAnswersItsTabId)
{
    BitmapLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // Only the control is named. The picture id is found through the tab id the page answers and
    // the control's descriptor in that tab's table.
    ASSERT_EQ(LoadTabCtrlBitmap(GetResourceInstance(), page, kPlain, &layers, &palette), PICTURE_OK);
    ASSERT_NE(layers, nullptr);
    BITMAP shape{};
    GetObjectW(layers[0].bitmap, sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, 100) << "picture 5350 of the control's descriptor";
    // One picture gives a list of one layer and the closing null entry.
    EXPECT_EQ(layers[1].bitmap, nullptr);
    // The caller owns the list and the palette alike, and frees them separately.
    FreeGdiObjectArray(layers);
    DeleteObject(palette);
    // The sheet's window answers no UIM_GETTABID: the slot keeps its preset.
    layers = nullptr;
    // The pointer was set to null beforehand, so the check below can tell that the failure wrote
    // nothing to it.
    EXPECT_EQ(LoadTabCtrlBitmap(GetResourceInstance(), sheet_window, kPlain, &layers, &palette), PICTURE_FAILED);
    EXPECT_EQ(layers, nullptr);
    // A control without a bitmap id, and one that is not there.
    EXPECT_EQ(LoadTabCtrlBitmap(GetResourceInstance(), page, kEmpty, &layers, &palette), PICTURE_FAILED);
    // The picture exists this time and the control is what is missing.
    EXPECT_EQ(LoadCtrlBitmap(GetResourceInstance(), page, 3999, kPrinterPicture, &layers, &palette), PICTURE_FAILED);
}

TEST_F(BitmapControls, TheBackgroundIsCapturedOnceAndAgainWhenAPendingControlIsRepainted)
{
    activate();
    // Drawing the page is what causes the erase; before it there would be no entry to look up.
    ASSERT_NE(pixel_of(kComposed, 0, 0, "capture.png"), CLR_INVALID);
    BitmapEntry* entry = FindBitmapEntry(control(kComposed));
    ASSERT_NE(entry, nullptr) << "the first erase captured the background";
    // value1 is 1 while the capture is pending, value2 is 1 while a refresh has been asked for. A
    // first capture is not pending.
    EXPECT_EQ(entry->value1, 0);
    EXPECT_EQ(FindBitmapEntry(control(kClickable)), nullptr) << "only background 1 captures";

    // A page activation marks it pending; the next repaint asks the parent for a fresh one.
    entry->value1 = 1;
    EXPECT_EQ(InvalidateBitmapCtrl(page, kComposed), PICTURE_OK);
    EXPECT_EQ(entry->value1, 0);
    EXPECT_EQ(entry->value2, 1);
    ASSERT_NE(pixel_of(kComposed, 0, 0, "capture.png"), CLR_INVALID);
    // Looked up again after each drawing, because the pointer from before the recapture is not
    // relied on.
    entry = FindBitmapEntry(control(kComposed));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value1, 0) << "recaptured after a refresh: not pending";
    // The request is used up by the one repaint, so it does not cover the next.
    EXPECT_EQ(entry->value2, 0);
    // An erase that no refresh asked for leaves the new capture pending.
    ASSERT_NE(pixel_of(kComposed, 0, 0, "capture.png"), CLR_INVALID);
    entry = FindBitmapEntry(control(kComposed));
    ASSERT_NE(entry, nullptr);
    // With value2 at 0 this time, the same drawing ends at value1 = 1.
    EXPECT_EQ(entry->value1, 1);
    EXPECT_EQ(InvalidateBitmapCtrl(page, 3999), PICTURE_FAILED);
}

TEST_F(BitmapControls, BeforeVersionFiveOneNothingIsCapturedAndTheButtonFaceShows)
{
    // Version 5.0, just below the 5.1 from which backgrounds are captured.
    win32::VersionSettings old_windows;
    old_windows.major = 5;
    old_windows.minor = 0;
    win32::set_version(old_windows);
    // The version is cached, so without this the new settings might go unnoticed; both steps must
    // precede the activation and the drawing.
    rt_ResetVersionCache();
    activate();
    // Pixel 0 of the control is magenta in the first layer, so it shows whatever background the
    // drawing was given.
    EXPECT_EQ(pixel_of(kComposed, 0, 0, "old_windows.png"), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(FindBitmapEntry(control(kComposed)), nullptr);
}

}  // namespace
