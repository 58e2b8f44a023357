// Bitmap resources: LoadBitmapW makes a device bitmap of a module's packed DIB, and refuses a
// missing name and a DIB whose header, colours or rows do not fit in its resource.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/ui/images.h"
#include "platform/win32/last_error.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/state_dir.h"

namespace {

// A packed DIB: header, colours, rows.
std::vector<BYTE> packed_dib(LONG width, LONG height, WORD bits, const std::vector<RGBQUAD>& colours,
                             const std::vector<BYTE>& rows, DWORD compression = BI_RGB)
{
    // The rows are taken as given, padding included, and not checked against the size in the
    // header, so a caller can build a damaged DIB.
    BITMAPINFOHEADER h{sizeof h, width, height, 1, bits, compression, 0, 0, 0, static_cast<DWORD>(colours.size()), 0};
    std::vector<BYTE> dib(sizeof h + colours.size() * sizeof(RGBQUAD));
    std::memcpy(dib.data(), &h, sizeof h);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!colours.empty())
        std::memcpy(dib.data() + sizeof h, colours.data(), colours.size() * sizeof(RGBQUAD));
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

// RGBQUAD holds blue, green, red, so these are red, green, blue and white at indices 0 to 3.
const std::vector<RGBQUAD> kFourColours = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};

// Builds a resource file in a temporary directory and loads it as a data module for each test. A
// test must delete the bitmaps it loads, as TearDown compares the count of live GDI objects with
// the one from SetUp.
class BitmapResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = win32::create_temporary_directory("ui_bitmaps");
        ASSERT_FALSE(dir.empty());
        // 2 x 2 at 4 bits a pixel with four colours, bottom-up: the lower row red, green; the
        // upper blue, white.
        const std::vector<BYTE> rows = {0x01, 0, 0, 0, 0x23, 0, 0, 0};
        // Four pixels of 3 bytes make rows of 12 with no padding, so exactly one row of the four
        // is missing.
        std::vector<BYTE> cut = packed_dib(4, 4, 24, {}, std::vector<BYTE>(36, 0));
        std::vector<BYTE> huge_header(8, 0);
        huge_header[0] = 0x28;  // says 40 bytes in a resource of 8
        // Each item is a type, an id and its bytes. Ids 374 and 5350 are the good bitmaps; the
        // others must be refused.
        const std::vector<win32::ResourceItem> items = {
            {win32::kResourceTypeBitmap, 374, packed_dib(2, 2, 4, kFourColours, rows)},
            {win32::kResourceTypeBitmap, 5350, packed_dib(1, -1, 24, {}, {0x10, 0x20, 0x30, 0})},
            {win32::kResourceTypeBitmap, 1, cut},  // 36 of its 48 bytes of rows
            {win32::kResourceTypeBitmap, 2, huge_header},
            {win32::kResourceTypeBitmap, 3, packed_dib(4, 1, 8, {}, std::vector<BYTE>(4, 0), BI_RLE8)},
            {win32::kResourceTypeBitmap, 4, {1, 2, 3}},
            {10, 9, packed_dib(1, 1, 24, {}, {0, 0, 0, 0})},  // not a bitmap resource
        };
        const std::string path = dir + "/bitmaps.xrs";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(path, std::ios::binary) << win32::resource_table_build(items);
        module = LoadLibraryExW(win32::windows_path(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        baseline = gdi::live_objects();
    }
    void TearDown() override
    {
        EXPECT_EQ(gdi::live_objects(), baseline);
        FreeLibrary(module);
        win32::remove_directory_tree(dir);
    }
    std::string dir;
    HMODULE module = nullptr;
    std::size_t baseline = 0;
};

TEST_F(BitmapResources, APackedDibBecomesADeviceBitmap)
{
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(374));
    ASSERT_NE(bitmap, nullptr) << GetLastError();
    BITMAP shape{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof shape, &shape), static_cast<int>(sizeof shape));
    EXPECT_EQ(shape.bmWidth, 2);
    EXPECT_EQ(shape.bmHeight, 2);
    gdi::ImageView view;
    ASSERT_TRUE(gdi::view_bitmap(bitmap, &view));
    // The view lists the upper row first, though the DIB stores it last: 0x23 holds indices 2 and
    // 3, blue and white, then 0x01 gives red and green.
    EXPECT_EQ(view.pixels, (std::vector<COLORREF>{RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)}));
    EXPECT_TRUE(DeleteObject(bitmap));

    HBITMAP top_down = LoadBitmapW(module, MAKEINTRESOURCEW(5350));
    ASSERT_NE(top_down, nullptr);
    ASSERT_TRUE(gdi::view_bitmap(top_down, &view));
    // The bytes 0x10, 0x20, 0x30 are blue, green, red. The height of -1 marks rows stored from the
    // top.
    EXPECT_EQ(view.pixels, (std::vector<COLORREF>{RGB(0x30, 0x20, 0x10)}));
    EXPECT_TRUE(DeleteObject(top_down));
}

TEST_F(BitmapResources, MissingAndDamagedBitmapsAreRefused)
{
    // An id that is absent, or present only under another type, is not found; one that is found
    // but cannot be read is invalid data.
    const struct {
        int name;
        DWORD error;
        const char* why;
    } cases[] = {
        {999, ERROR_RESOURCE_NAME_NOT_FOUND, "no such bitmap"},
        {9, ERROR_RESOURCE_NAME_NOT_FOUND, "a resource of another type"},
        {1, ERROR_INVALID_DATA, "rows cut short"},
        {2, ERROR_INVALID_DATA, "a header longer than the resource"},
        {3, ERROR_INVALID_DATA, "compressed rows"},
        {4, ERROR_INVALID_DATA, "no room for a header"},
    };
    for (const auto& c : cases) {
        // Cleared so that the code left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(c.name)), nullptr) << c.why;
        EXPECT_EQ(GetLastError(), c.error) << c.why;
    }
}

}  // namespace
