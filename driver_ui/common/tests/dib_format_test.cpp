// Measuring DIB headers and blocks: colour counts, table sizes and the header copy, all
// within the loader's bounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "driver_ui/common/dib_format.h"

namespace {

BITMAPINFOHEADER info(LONG w, LONG h, WORD bits, DWORD compression = BI_RGB, DWORD used = 0, DWORD size_image = 0)
{
    return BITMAPINFOHEADER{40, w, h, 1, bits, compression, size_image, 0, 0, used, 0};
}

// A block holding the header and `extra` bytes after it.
HGLOBAL block_with(const void* header, DWORD header_bytes, SIZE_T extra)
{
    HGLOBAL block = GlobalAlloc(GHND, header_bytes + extra);
    std::memcpy(GlobalLock(block), header, header_bytes);
    return block;
}

}  // namespace

TEST(DibFormat, CountsColoursAndSizesTablesByHeaderKind)
{
    struct Case {
        const char* name;
        BITMAPINFOHEADER header;
        DWORD colours, table;
    };
    const Case cases[] = {
        {"1 bit", info(1, 1, 1), 2, 8},
        {"4 bits", info(1, 1, 4), 16, 64},
        {"8 bits", info(1, 1, 8), 256, 1024},
        {"8 bits, 5 used", info(1, 1, 8, BI_RGB, 5), 5, 20},
        {"24 bits", info(1, 1, 24), 0, 0},
        {"24 bits with a 2-colour table", info(1, 1, 24, BI_RGB, 2), 2, 8},
        {"16-bit fields", info(1, 1, 16, BI_BITFIELDS), 0, 12},
        {"32-bit fields, 2 used", info(1, 1, 32, BI_BITFIELDS, 2), 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DibColorCount(&c.header), c.colours);
        EXPECT_EQ(DibColorTableSize(&c.header), c.table);
    }
    // A core header is read as its own 12 bytes: 3 bytes a colour.
    const BITMAPCOREHEADER core{12, 2, 2, 1, 8};
    EXPECT_EQ(DibColorCount(reinterpret_cast<const BITMAPINFOHEADER*>(&core)), 256u);
    EXPECT_EQ(DibColorTableSize(reinterpret_cast<const BITMAPINFOHEADER*>(&core)), 768u);
}

TEST(DibFormat, AnswersZeroForHeadersOutsideTheBounds)
{
    BITMAPINFOHEADER wrong_size = info(1, 1, 8);
    wrong_size.biSize = 108;
    const BITMAPINFOHEADER cases[] = {
        wrong_size,
        info(0, 1, 8),
        info(1, 0, 8),
        info(1, INT_MIN, 8),
        info(1, 1, 2),
        info(1, 1, 8, BI_RLE8),
        info(1, 1, 24, BI_BITFIELDS),
        info(1, 1, 8, BI_RGB, 257),
        info(1, 1, 1, BI_RGB, 3),
        info(1, 1, 8, BI_RGB, 0x40000000),
        info(0x40000000, 1, 32),
        info(4096, 4097, 32),  // one row more than 64 MiB
        info(1, 1, 8, BI_RGB, 0, (64u << 20) + 1),
    };
    for (const BITMAPINFOHEADER& h : cases) {
        SCOPED_TRACE(testing::Message() << h.biSize << " " << h.biWidth << "x" << h.biHeight << " " << h.biBitCount
                                        << " c" << h.biCompression << " u" << h.biClrUsed);
        EXPECT_EQ(DibColorTableSize(&h), 0u);
        HGLOBAL block = block_with(&h, 40, 4096);
        BITMAPINFOHEADER copy;
        EXPECT_EQ(ReadDibHeader(block, &copy), 0);
        EXPECT_EQ(DibColorTableSize(block), 0u);
        GlobalFree(block);
    }
    // Exactly 64 MiB is still allowed.
    const BITMAPINFOHEADER limit = info(4096, 4096, 32);
    DibLayout layout;
    ASSERT_EQ(DibDescribe(&limit, &layout), 1);
    EXPECT_EQ(layout.image_bytes, 64u << 20);
}

TEST(DibFormat, ReadsAHeaderOnlyFromABlockThatHoldsEveryRow)
{
    // 3 x -2 at 24 bits: 12-byte rows, 24 bytes of pixels.
    const BITMAPINFOHEADER h = info(3, -2, 24);
    HGLOBAL whole = block_with(&h, 40, 24);
    BITMAPINFOHEADER copy{};
    ASSERT_EQ(ReadDibHeader(whole, &copy), 1);
    EXPECT_EQ(copy.biSizeImage, 24u);
    EXPECT_EQ(copy.biHeight, -2);
    GlobalFree(whole);

    HGLOBAL short_block = block_with(&h, 40, 23);
    EXPECT_EQ(ReadDibHeader(short_block, &copy), 0);
    GlobalFree(short_block);

    // A block claiming more pixels than stride x height must hold them too.
    const BITMAPINFOHEADER claims = info(3, 2, 24, BI_RGB, 0, 100);
    HGLOBAL claimed = block_with(&claims, 40, 24);
    EXPECT_EQ(ReadDibHeader(claimed, &copy), 0);
    GlobalFree(claimed);

    // The table must fit for the block form of the table size.
    const BITMAPINFOHEADER palette = info(1, 1, 8, BI_RGB, 4);
    HGLOBAL cut = block_with(&palette, 40, 15);
    EXPECT_EQ(DibColorTableSize(cut), 0u);
    GlobalFree(cut);
    HGLOBAL fits = block_with(&palette, 40, 16);
    EXPECT_EQ(DibColorTableSize(fits), 16u);
    GlobalFree(fits);

    // A core block has no 40-byte header to copy; anything not of the global heap is refused.
    const BITMAPCOREHEADER core{12, 2, 2, 1, 8};
    HGLOBAL core_block = block_with(&core, 12, 768 + 8);
    EXPECT_EQ(ReadDibHeader(core_block, &copy), 0);
    EXPECT_EQ(DibColorTableSize(core_block), 768u);
    GlobalFree(core_block);
    std::vector<BYTE> stack(64);
    std::memcpy(stack.data(), &h, 40);
    EXPECT_EQ(ReadDibHeader(stack.data(), &copy), 0);
    EXPECT_EQ(ReadDibHeader(nullptr, &copy), 0);
}
