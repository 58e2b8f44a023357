// The booklet's arithmetic, the poster's tile walk and the reader and sequence check of the
// raster blocks of page-mark escape 4210, on values of the tests' own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/compose/booklet_layout.h"
#include "render/compose/imposition.h"
#include "render/compose/poster_layout.h"
#include "render/device/cell_grid.h"
#include "render/frontend/raster_block.h"
#include "render/pdev.h"

namespace {

using Sides = std::vector<std::pair<int, int>>;

// The pages of slots 0 and 1 of every sheet side of the booklet of pages first to last.
Sides booklet_sides(WORD first, WORD last, int order, int short_first = 0, DWORD binding = 1)
{
    Sides sides;
    // The count fixes the valid side numbers, 0 to count - 1; asking for a side past them answers
    // -1 instead of a page.
    const int count = lay_BookletSideCount(first, last, short_first);
    for (int e = 0; e < count; ++e)
        sides.emplace_back(lay_BookletSlotPage(first, last, static_cast<WORD>(e), binding, 0, order, short_first),
                           lay_BookletSlotPage(first, last, static_cast<WORD>(e), binding, 1, order, short_first));
    return sides;
}

TEST(BookletLayout, SidesCarryTheirPagesInFoldingOrder)
{
    // The two pages of a side add up to first + last, here 7. The lower one sits in slot 1 on even
    // sides and in slot 0 on odd ones, because the back of a sheet is seen mirrored.
    EXPECT_EQ(booklet_sides(0, 7, 1), (Sides{{7, 0}, {1, 6}, {5, 2}, {3, 4}}))
        << "the outer sheet first: {0,7}, {1,6}, {2,5}, {3,4}";
    EXPECT_EQ(booklet_sides(0, 7, 0).front(), (std::pair{3, 4})) << "without the order flag the inner sheet first";
    const Sides six = booklet_sides(0, 5, 1);
    // Six pages are filled up to eight, the next multiple of four, so positions 6 and 7 have no
    // page. They answer -100, which is distinct from the -1 of a bad request.
    ASSERT_EQ(six.size(), 4u) << "6 pages fold into 4 sheet sides";
    EXPECT_EQ(six[0], (std::pair{-100, 0})) << "page 7 would be past the last: blank";
    EXPECT_EQ(six[1], (std::pair{1, -100})) << "and page 6";
    // The booklet of a later part counts from its own first page.
    EXPECT_EQ(booklet_sides(8, 9, 1), (Sides{{-100, 8}, {9, -100}}));
    // Eight pages have sides 0 to 3, so 4 is the first number refused.
    EXPECT_EQ(lay_BookletSlotPage(0, 7, 4, 1, 0, 1, 0), -1) << "a side beyond the booklet";
    EXPECT_EQ(lay_BookletSlotPage(0, 7, 0, 1, 2, 1, 0), -1) << "a third slot";
    EXPECT_EQ(lay_BookletSlotPage(5, 4, 0, 1, 0, 1, 0), -1) << "a range that ends before it starts";
}

TEST(BookletLayout, ManualPartsAndAutomaticSplit)
{
    const struct {
        WORD first, last, sheets;
        int short_first;
        int answer;
    } complete[] = {
        {0, 3, 1, 0, BOOKLET_PART_COMPLETE}, {0, 2, 1, 0, BOOKLET_PART_OPEN},  {4, 7, 1, 0, BOOKLET_PART_COMPLETE},
        {0, 1, 1, 1, BOOKLET_PART_COMPLETE}, {0, 0, 1, 1, BOOKLET_PART_OPEN},  {0, 100, 0, 0, BOOKLET_PART_OPEN},
        {0, 6, 2, 0, BOOKLET_PART_OPEN},     {0, 5, 2, 1, BOOKLET_PART_COMPLETE},
    };
    // A sheet holds four pages, and a short first sheet takes two off the total: 2 sheets make 2 *
    // 4 - 2 = 6 pages, so 0 to 5 is complete. With 0 sheets to a part there is no limit, and even
    // 101 pages stay open.
    for (const auto& c : complete)
        EXPECT_EQ(lay_BookletPartComplete(c.first, c.last, c.sheets, c.short_first), c.answer)
            << c.first << ".." << c.last << " in parts of " << c.sheets;

    BookletRange ranges[3] = {};
    // With a null array the call only answers how many parts there will be, so a caller can size
    // the array first. With an array it fills in the ranges and answers 0.
    EXPECT_EQ(lay_SplitBooklet(10, 0, 2, nullptr), 2);
    ASSERT_EQ(lay_SplitBooklet(10, 0, 2, ranges), 0);
    // 10 pages need 3 sheets. At most 2 to a part gives 2 parts: 8 pages on the first two sheets
    // and the remaining 2 on the third.
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, 7);
    EXPECT_EQ(ranges[1].first, 8);
    EXPECT_EQ(ranges[1].last, 9);
    ASSERT_EQ(lay_SplitBooklet(10, 1, 2, ranges), 0);
    EXPECT_EQ(ranges[0].first, 8) << "in reverse the last part comes first";
    EXPECT_EQ(ranges[1].last, 7);
    // The 9 sheets are not split 4, 4 and 1: the part count is rounded up to 3 and the sheets are
    // then shared out evenly.
    EXPECT_EQ(lay_SplitBooklet(36, 0, 4, nullptr), 3) << "9 sheets in parts of at most 4";
    ASSERT_EQ(lay_SplitBooklet(36, 0, 4, ranges), 0);
    EXPECT_EQ(ranges[0].last - ranges[0].first + 1, 12) << "as even as they go: 3 sheets each";
    EXPECT_EQ(ranges[2].last, 35);
    // No pages and no part size are both refused with -1, which cannot be mistaken for a part
    // count or for the 0 of success.
    EXPECT_EQ(lay_SplitBooklet(0, 0, 2, ranges), -1);
    EXPECT_EQ(lay_SplitBooklet(10, 0, 0, ranges), -1) << "no part size";
}

TEST(BookletLayout, TheTwoSlotsFillTheHalvesOfTheSheet)
{
    // An A5 page (148 x 210 mm) on an A4 sheet at 600 dpi, 5 mm margins: each slot is half the sheet.
    BookletSlotParams p{};
    // Device pixels to the millimetre, so every length below is in pixels, as the transform
    // expects.
    const float mm = 600 / 25.4f;
    p.page_width = 148 * mm, p.page_height = 210 * mm;
    p.page_left = p.page_bottom = 5 * mm;
    p.page_right = 143 * mm, p.page_top = 205 * mm;
    p.sheet_width = 210 * mm, p.sheet_height = 297 * mm;
    p.sheet_left = p.sheet_bottom = 5 * mm;
    p.sheet_right = 205 * mm, p.sheet_top = 292 * mm;
    p.x_resolution = p.y_resolution = 600;
    Transform slot0{}, slot1{};
    // The zeroed parameters already select slot 0; only the slot changes before the second call.
    ASSERT_EQ(lay_BookletSlotTransform(&p, &slot0), 0);
    p.slot = 1;
    ASSERT_EQ(lay_BookletSlotTransform(&p, &slot1), 0);
    // The page's centre, in its device pixels, lands in one half of the sheet in each slot.
    const float cx = (p.page_right - p.page_left) / 2, cy = (p.page_top - p.page_bottom) / 2;
    // The six numbers are an affine matrix applied to a row vector: m[4] and m[5] shift, and m[1]
    // and m[2] carry one axis into the other.
    const auto y_of = [&](const Transform& t) { return t.m[1] * cx + t.m[3] * cy + t.m[5]; };
    const auto x_of = [&](const Transform& t) { return t.m[0] * cx + t.m[2] * cy + t.m[4]; };
    const float half = p.sheet_height / 2;
    // Asks only that the two centres fall on different sides of the middle, not which slot takes
    // which half.
    EXPECT_NE(y_of(slot0) < half, y_of(slot1) < half) << y_of(slot0) << " " << y_of(slot1);
    for (const Transform& t : {slot0, slot1}) {
        EXPECT_GT(x_of(t), 0);
        EXPECT_LT(x_of(t), p.sheet_width);
        // With m[0] and m[3] at zero each sheet axis depends on the other page axis alone, which
        // is a turn by 90 degrees in one direction or the other.
        EXPECT_EQ(t.m[0], 0) << "the page turned a quarter";
        EXPECT_EQ(t.m[3], 0);
    }
    EXPECT_EQ(lay_BookletSlotTransform(nullptr, &slot0), -1);
}

TEST(PosterLayout, TheTileWalkFollowsTheAxis)
{
    // Only matrices that keep the axes parallel can be walked tile by tile; the sheared one and
    // the one turned by 45 degrees answer -1. A quarter turn walks the rows backwards, starting at
    // the last row: rows - 1 = 1, with step -1.
    const struct {
        float m[6];
        int result, order, row_step, row_start;
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, 0, 1, 1, 0},
        {{0, 1, -1, 0, 0, 0}, 0, 0, -1, 1},
        {{0, -1, 1, 0, 0, 0}, 0, 0, -1, 1},
        {{0, 1, 1, 0, 0, 0}, 0, 1, 1, 0},
        {{1, 1, 0, 1, 0, 0}, -1, 0, 0, 0},
        {{0.7f, 0.7f, -0.7f, 0.7f, 0, 0}, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CellGrid g{};
        std::memcpy(g.base, c.m, sizeof c.m);
        g.columns = g.rows = 2;
        ASSERT_EQ(lay_TileStepping(&g), c.result) << c.m[0] << "," << c.m[1] << "," << c.m[2];
        // A refused matrix has no walk to check.
        if (c.result != 0)
            continue;
        EXPECT_EQ(g.order, c.order);
        EXPECT_EQ(g.row_step, c.row_step);
        EXPECT_EQ(g.row_start, c.row_start);
        // The last column, columns - 1, is the same for every direction of the walk.
        EXPECT_EQ(g.column_end, 1);
    }
}

// A raster piece: the 40-byte head, the raster header at 40, a BITMAPINFOHEADER at 72 with
// `colours` table entries, then the data.
struct PieceBytes {
    // The whole input of one call; data_at is where its payload starts, kept so that tests can
    // check pointers and cut the piece at a known place.
    std::vector<BYTE> bytes;
    std::size_t data_at = 0;
};

void put32(std::vector<BYTE>& b, std::size_t at, DWORD v)
{
    // Copied bytewise because a field may lie at an unaligned address. The caller must leave four
    // bytes of room from `at` on.
    std::memcpy(&b[at], &v, 4);
}

void put16(std::vector<BYTE>& b, std::size_t at, WORD v)
{
    std::memcpy(&b[at], &v, 2);
}

// Builds a piece the reader accepts with the default arguments, so that a test can spoil one thing
// at a time. `total` is the size of the whole block and `offset` the place of this piece in it.
PieceBytes piece(DWORD total, DWORD offset, const std::string& data, WORD id = 0, DWORD compression = BI_JPEG,
                 WORD bits = 24, DWORD colours = 0)
{
    PieceBytes p;
    const std::size_t header_at = 40, bitmap_at = 72, table_at = bitmap_at + 40;
    // The data follows the colour table directly: byte 112 without colours, 120 with two.
    p.data_at = table_at + 4 * colours;
    // Zero filling matters: the words left unset, such as those for a clip rectangle and a further
    // record, then mean there is none, and the reserved words are zero as the reader demands.
    p.bytes.assign(p.data_at + data.size(), 0);
    auto& b = p.bytes;
    put32(b, 0, static_cast<DWORD>(b.size()));
    put32(b, 8, header_at);
    put32(b, 12, total);
    put32(b, 16, offset);
    put32(b, 20, static_cast<DWORD>(data.size()));
    put16(b, 24, id);
    // The source is 8 x 8, the same as the bitmap header below, and the destination is 16 x 16.
    put16(b, 40 + 4, 8), put16(b, 40 + 6, 8), put16(b, 40 + 8, 16), put16(b, 40 + 10, 16);
    put16(b, 40 + 16, 8), put16(b, 40 + 18, 8);
    put32(b, 40 + 20, static_cast<DWORD>(p.data_at));
    put32(b, 40 + 24, bitmap_at);
    put32(b, 40 + 28, kRasterCopyRop);
    BITMAPINFOHEADER info{40, 8, 8, 1, bits, compression, 0, 0, 0, colours, 0};
    std::memcpy(&b[bitmap_at], &info, sizeof info);
    std::memcpy(&b[p.data_at], data.data(), data.size());
    return p;
}

// Reads the whole piece unless a length is given, which plays a call with less input. The result
// points into the bytes of `p`, so its data is usable only while `p` lives.
int read(const PieceBytes& p, RasterPiece* out, std::size_t length = 0)
{
    return esc_ReadRasterPiece(p.bytes.data(), static_cast<DWORD>(length ? length : p.bytes.size()), out);
}

TEST(RasterBlock, EveryOffsetOfAPieceLiesInsideItsInput)
{
    RasterPiece out{};
    PieceBytes good = piece(300, 0, std::string(100, 'j'));
    ASSERT_EQ(read(good, &out), RASTER_OK);
    // The reader hands out a pointer into the input and does not copy the data.
    EXPECT_EQ(out.data, good.bytes.data() + good.data_at);
    EXPECT_EQ(out.length, 100u);
    EXPECT_EQ(out.header.destination_width, 16);

    // Each damage: where it is made and what the reader answers.
    const struct {
        const char* what;
        std::size_t at;
        DWORD value;
        int answer;
    } damages[] = {
        {"a size word beyond the input", 0, 100000, RASTER_MALFORMED},
        {"a size word of 2", 0, 2, RASTER_MALFORMED},
        {"a size word of 0 stands for the input", 0, 0, RASTER_OK},
        {"the raster header outside", 8, 100000, RASTER_HEADER_OUTSIDE},
        {"the raster header's end outside", 8, 0xFFFFFFF0u, RASTER_HEADER_OUTSIDE},
        {"a piece past the end", 20, 101, RASTER_MALFORMED},
        {"a piece of over 0xFF00 bytes", 20, 0xFF01, RASTER_MALFORMED},
        {"data whose offset wraps round", 40 + 20, 0xFFFFFFFFu, RASTER_MALFORMED},
        {"the bitmap header outside", 40 + 24, 0xFFFFFFD0u, RASTER_MALFORMED},
        {"a clip rectangle outside", 36, static_cast<DWORD>(good.bytes.size() - 4), RASTER_MALFORMED},
        {"a further record outside", 28, 100000, RASTER_MALFORMED},
        {"a non-zero reserved word of the header", 40 + 12, 1, RASTER_MALFORMED},
        {"a bitmap of another width", 72 + 4, 9, RASTER_MALFORMED},
        {"a bitmap height whose negation does not fit", 72 + 8, 0x80000000u, RASTER_MALFORMED},
        {"another compression", 72 + 16, 0, RASTER_MALFORMED},
    };
    // Each damage overwrites one 32-bit word in a fresh copy, so an answer can be traced to that
    // word. The values near 0xFFFFFFFF catch sums that wrap: the 32-byte raster header at
    // 0xFFFFFFF0 would end at 16 in 32-bit arithmetic and seem to lie inside.
    for (const auto& d : damages) {
        PieceBytes p = good;
        put32(p.bytes, d.at, d.value);
        EXPECT_EQ(read(p, &out), d.answer) << d.what;
    }
    EXPECT_EQ(read(good, &out, 39), RASTER_MALFORMED) << "shorter than the head";
    // The size word may make the piece smaller than the call's input, never larger.
    PieceBytes shorter = good;
    // The size word becomes 112 + 50 = 162 while the 100 bytes of data still end at 212.
    put32(shorter.bytes, 0, static_cast<DWORD>(good.data_at + 50));
    EXPECT_EQ(read(shorter, &out), RASTER_MALFORMED) << "the data runs past the size word";
}

TEST(RasterBlock, AnEightBitPngNeedsItsColourTableInside)
{
    RasterPiece out{};
    PieceBytes p = piece(10, 0, std::string(10, 'p'), 0, BI_PNG, 8, 0);
    // No colours used means 256 entries, which the input does not hold.
    EXPECT_EQ(read(p, &out), RASTER_MALFORMED);
    p = piece(10, 0, std::string(10, 'p'), 0, BI_PNG, 8, 2);
    ASSERT_EQ(read(p, &out), RASTER_OK);
    EXPECT_EQ(out.colours, 2u);
    p = piece(10, 0, std::string(10, 'p'), 0, BI_PNG, 4, 2);
    EXPECT_EQ(read(p, &out), RASTER_MALFORMED) << "4 bits a pixel";
    // The input now ends at 1212, behind the table's end at 1136. Table and data share the same
    // start here; the reader only asks that each lies inside the input.
    p = piece(1100, 0, std::string(1100, 'p'), 0, BI_PNG, 8, 0);
    // With 1100 bytes behind the header the 1024-byte table lies inside.
    ASSERT_EQ(read(p, &out), RASTER_OK);
    EXPECT_EQ(out.colours, 256u);
}

// The sequence check answers the block's id when it takes a piece and 0 when it refuses one. The
// two refusals differ in effect: a gap leaves the block open, a foreign id closes it.
TEST(RasterBlock, PiecesFollowTheirBlockInSequence)
{
    PageMarkState state{};
    RasterPiece first{}, second{};
    ASSERT_EQ(read(piece(30, 0, std::string(10, 'a')), &first), RASTER_OK);
    // A first piece carries id 0 and offset 0; the check gives the block its id, and the later
    // pieces must carry that.
    const WORD id = esc_RasterBlockSequence(&state, first);
    EXPECT_EQ(id, 1);
    // The first piece covered bytes 0 to 9, so 10 is the offset due next and 20 leaves a gap.
    ASSERT_EQ(read(piece(30, 20, std::string(10, 'b'), id), &second), RASTER_OK);
    EXPECT_EQ(esc_RasterBlockSequence(&state, second), 0) << "a piece that skips ahead";
    EXPECT_EQ(state.block_id, id) << "leaves the block as it was";
    ASSERT_EQ(read(piece(30, 10, std::string(10, 'b'), id + 1), &second), RASTER_OK);
    EXPECT_EQ(esc_RasterBlockSequence(&state, second), 0) << "a piece of another block";
    EXPECT_EQ(state.block_id, 0) << "drops the block";

    // A block in three pieces; the last ends it.
    for (DWORD offset : {0u, 10u, 20u}) {
        // The dropped block used up id 1, so this one is 2. The last piece reaches 20 + 10 = 30,
        // the total: it still answers 2, but the state is cleared behind it.
        ASSERT_EQ(read(piece(30, offset, std::string(10, 'c'), offset ? 2 : 0), &second), RASTER_OK);
        EXPECT_EQ(esc_RasterBlockSequence(&state, second), 2) << offset;
    }
    EXPECT_EQ(state.block_id, 0);
    ASSERT_EQ(read(piece(30, 0, std::string(40, 'd')), &second), RASTER_OK);
    EXPECT_EQ(esc_RasterBlockSequence(&state, second), 0) << "a first piece larger than its block";
    // The counter is set to its last value to reach the wrap at once. It goes on at 1 and not at
    // 0, since 0 means that no block is open.
    state.block_sequence = kLastRasterBlockId;
    ASSERT_EQ(read(piece(30, 0, std::string(10, 'e')), &second), RASTER_OK);
    EXPECT_EQ(esc_RasterBlockSequence(&state, second), 1) << "the ids start again after 0x3FFF";
}

}  // namespace
