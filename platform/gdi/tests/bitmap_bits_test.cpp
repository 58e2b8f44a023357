// Bitmaps of bits and memory DCs: DIB sections whose rows the application writes, bitmaps made
// from bits, what GetObjectW answers of them, and a bitmap selected into one memory DC at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/draw/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/testing/dib_info.h"
#include "platform/win32/last_error.h"

namespace {

using gdi_testing::dib_info;
using Info = gdi_testing::DibInfo;

// The table carries the palette of an indexed picture or the three masks of a BI_BITFIELDS one.
// The defaults describe an uncompressed picture with neither.
Info info(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB, std::vector<DWORD> table = {})
{
    return dib_info(width, height, bits, compression, table);
}

class BitmapBits : public ::testing::Test {
protected:
    // Each test is measured against the count at its own start, so objects that already exist do
    // not matter. A test must delete all it creates, or TearDown reports it.
    void SetUp() override { baseline_ = gdi::live_objects(); }
    void TearDown() override { EXPECT_EQ(gdi::live_objects(), baseline_) << "every object made here is gone again"; }
    // Pixels come back row by row with the top row first, whichever way up the bitmap's own rows
    // lie.
    std::vector<COLORREF> pixels(HBITMAP bitmap)
    {
        gdi::ImageView view;
        EXPECT_TRUE(gdi::view_bitmap(bitmap, &view));
        return view.pixels;
    }
    std::size_t baseline_ = 0;
};

TEST_F(BitmapBits, ADibSectionsRowsAreTheApplicationsAsItsHeaderLaysThemOut)
{
    // 3 x 2 of 8 bits, bottom-up: rows of 4 bytes, the first in memory the picture's last.
    const Info indexed = info(3, 2, 8, BI_RGB, {0x000000, 0xFF0000, 0x00FF00});
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, indexed.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    // The fourth byte of each row is padding. Bytes 0 to 2 are index 2, green, and become the last
    // three expected pixels; bytes 4 to 6 are 1, 0, 1 and become the first three. Table entries
    // are 0xRRGGBB, so 0xFF0000 is red there, while RGB() puts red in the low byte.
    const BYTE rows[8] = {2, 2, 2, 0, 1, 0, 1, 0};  // bottom row green, top row red black red
    std::memcpy(bits, rows, sizeof rows);
    EXPECT_EQ(pixels(section), (std::vector<COLORREF>{RGB(255, 0, 0), 0, RGB(255, 0, 0), RGB(0, 255, 0),
                                                      RGB(0, 255, 0), RGB(0, 255, 0)}))
        << "the section's pixels are read from the bits the application wrote";

    // The buffer size picks the answer: room for a BITMAP gets that part alone, room for a
    // DIBSECTION the whole record, and a null buffer just the size needed.
    BITMAP plain{};
    EXPECT_EQ(GetObjectW(section, sizeof plain, &plain), static_cast<int>(sizeof plain));
    EXPECT_EQ(plain.bmWidthBytes, 4);
    EXPECT_EQ(plain.bmBitsPixel, 8);
    EXPECT_EQ(plain.bmBits, bits);
    DIBSECTION whole{};
    EXPECT_EQ(GetObjectW(section, 0, nullptr), static_cast<int>(sizeof whole));
    EXPECT_EQ(GetObjectW(section, sizeof whole, &whole), static_cast<int>(sizeof whole));
    EXPECT_EQ(whole.dsBmih.biHeight, 2);
    // Two rows of 4 bytes, padding included.
    EXPECT_EQ(whole.dsBmih.biSizeImage, 8u);
    EXPECT_EQ(whole.dsBmih.biClrUsed, 3u);
    EXPECT_TRUE(DeleteObject(section));

    // 16 bits of 5-6-5 masks, top-down.
    const Info masked = info(2, -1, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
    // The negative height makes the first row in memory the top one. Two pixels of 2 bytes fill a
    // 4-byte row, so there is no padding to write.
    section = CreateDIBSection(nullptr, masked.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    const WORD two[2] = {0xF800, 0x07E0};
    std::memcpy(bits, two, sizeof two);
    // A channel with all its bits set widens to 255, whether it has five bits (0xF800, red) or six
    // (0x07E0, green).
    EXPECT_EQ(pixels(section), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0)}));
    ASSERT_EQ(GetObjectW(section, sizeof whole, &whole), static_cast<int>(sizeof whole));
    EXPECT_EQ(whole.dsBitfields[1], 0x07E0u);
    EXPECT_TRUE(DeleteObject(section));
}

TEST_F(BitmapBits, SectionsAndBitmapsItCannotMakeAreRefused)
{
    // A header that can be made, so the file mapping case below fails on its mapping alone.
    const Info good = info(2, 2, 24);
    struct Case {
        const char* what;
        Info header;
        HANDLE mapping;
        DWORD error;
    };
    // Each case breaks one thing. The mask 0xF0F000 sets bits 12 to 15 and 20 to 23 with a gap
    // between, so its channel is not one run. A side of 1 << 14 gives 268,435,456 pixels, a
    // well-formed header refused for its size, hence the different error. The mapping handle names
    // no real object; passing one at all is what is refused.
    const Case cases[] = {
        {"a depth of 2 bits", info(2, 2, 2), nullptr, ERROR_INVALID_PARAMETER},
        {"no width", info(0, 2, 24), nullptr, ERROR_INVALID_PARAMETER},
        {"masks of 24 bits", info(2, 2, 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}), nullptr, ERROR_INVALID_PARAMETER},
        {"a mask of two runs", info(2, 2, 32, BI_BITFIELDS, {0xF0F000, 0xFF00, 0xFF}), nullptr,
         ERROR_INVALID_PARAMETER},
        {"a compressed picture", info(2, 2, 8, 1), nullptr, ERROR_INVALID_PARAMETER},
        {"more pixels than it keeps", info(1 << 14, 1 << 14, 24), nullptr, ERROR_NOT_ENOUGH_MEMORY},
        {"bits of a file mapping", good, reinterpret_cast<HANDLE>(0x44), ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value so that the null check below proves the failed call cleared
        // it.
        void* bits = reinterpret_cast<void*>(1);
        // Clears the error of the case before, so the value read below belongs to this call.
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, c.header.get(), DIB_RGB_COLORS, &bits, c.mapping, 0), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    // One argument is wrong in each call: the depth of 8, then two planes, then a width of zero.
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr) << "device bitmaps are monochrome, 24 or 32 bits";
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 1, nullptr), nullptr);
}

TEST_F(BitmapBits, ABitmapMadeFromBitsTakesRowsOfWholeWords)
{
    // 10 x 2 monochrome: each row two bytes of pixels and nothing more.
    const BYTE rows[] = {0b10000000, 0b01000000, 0b00000000, 0b11000000};
    // Ten pixels need 10 bits, rounded up to one 16-bit word of 2 bytes. A DIB row would be padded
    // to 4 bytes, and the second row would then be read from the wrong place.
    HBITMAP mono = CreateBitmap(10, 2, 1, 1, rows);
    ASSERT_NE(mono, nullptr);
    std::vector<COLORREF> expected(20, 0);
    // The high bit of a byte is its leftmost pixel. The first row sets bit 7 of byte 0 and bit 6
    // of byte 1, pixels 0 and 9. The second sets the top two bits of its second byte, pixels 8 and
    // 9, which are 18 and 19 after the ten of the first row.
    expected[0] = expected[9] = expected[18] = expected[19] = RGB(255, 255, 255);
    EXPECT_EQ(pixels(mono), expected);
    BITMAP plain{};
    ASSERT_EQ(GetObjectW(mono, sizeof plain, &plain), static_cast<int>(sizeof plain));
    EXPECT_EQ(plain.bmWidthBytes, 2);
    EXPECT_EQ(plain.bmBitsPixel, 1);
    EXPECT_EQ(plain.bmBits, nullptr) << "a device bitmap's bits are not the application's";
    DIBSECTION whole{};
    // The buffer has room for a DIBSECTION, yet only the BITMAP part is answered. The returned
    // size is how a caller tells the two kinds apart.
    EXPECT_EQ(GetObjectW(mono, sizeof whole, &whole), static_cast<int>(sizeof plain)) << "it is no DIB section";
    EXPECT_TRUE(DeleteObject(mono));
}

TEST_F(BitmapBits, ABitmapIsSelectedIntoOneMemoryDcAtATime)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetObjectType(first), OBJ_MEMDC);
    // Kept so that it can be selected back later, which is how a DC is made to let go of another
    // bitmap.
    HGDIOBJ stock = GetCurrentObject(first, OBJ_BITMAP);
    BITMAP plain{};
    ASSERT_EQ(GetObjectW(stock, sizeof plain, &plain), static_cast<int>(sizeof plain));
    EXPECT_EQ(plain.bmWidth, 1);
    EXPECT_EQ(plain.bmBitsPixel, 1) << "a memory DC starts with a 1 x 1 monochrome bitmap";
    EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), stock) << "one stock bitmap serves every memory DC";

    const Info header = info(4, 4, 24);
    // The address of the bits may be left out when the caller does not want it.
    HBITMAP section = CreateDIBSection(nullptr, header.get(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // SelectObject answers with the object it replaces, so a null result means that nothing was
    // selected.
    EXPECT_EQ(SelectObject(first, section), stock);
    EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), section);
    EXPECT_EQ(SelectObject(second, section), nullptr) << "the bitmap is in the first DC";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(DeleteObject(section)) << "a selected bitmap stays";
    EXPECT_EQ(SelectObject(first, section), section) << "selecting it again into its own DC is no change";
    // Putting the stock bitmap back frees the section for the second DC.
    EXPECT_EQ(SelectObject(first, stock), section);
    EXPECT_NE(SelectObject(second, section), nullptr) << "let go by the first DC, the second may take it";
    // The DC goes first: the section is still selected into it, and deleting the section would be
    // refused as it was above.
    EXPECT_TRUE(DeleteDC(second)) << "a deleted DC lets go of its bitmap";
    EXPECT_TRUE(DeleteObject(section));

    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP other = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(display, other), nullptr) << "only memory DCs hold bitmaps";
    EXPECT_TRUE(DeleteObject(other));
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_TRUE(DeleteDC(first));
    // Deleting a stock object reports success and does nothing, so the handle still names a bitmap
    // afterwards.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetObjectType(stock), OBJ_BITMAP) << "the stock bitmap is never deleted";
}

}  // namespace
