// The engine's lossless codings of image rows, decoded by the simulated printer's reader of
// ReadImage data: every kind of row comes back byte for byte and within its bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_format.h"
#include "outside/printer_sim/pclxl_image_data.h"
#include "outside/render_engine/pclxl/delta_row.h"
#include "outside/render_engine/pclxl/rle.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes repeated(const Bytes& unit, std::size_t times)
{
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Deterministic noise: nothing repeats.
Bytes noise(std::size_t size, std::uint32_t seed)
{
    Bytes out(size);
    for (BYTE& b : out) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator of this kind repeat after short cycles, so the byte is taken
        // from bits 16 to 23.
        b = static_cast<BYTE>(seed >> 16);
    }
    return out;
}

// A row of letters: white with short dark strokes.
Bytes strokes(std::size_t pixels, std::size_t phase)
{
    Bytes out(pixels * 3, 0xFF);
    // Each stroke is 5 pixels, 15 bytes, and a new one starts every 17 pixels. The condition x + 5
    // < pixels keeps the last stroke inside the row. A different `phase` shifts all strokes
    // sideways, which makes neighbouring rows differ at scattered places.
    for (std::size_t x = phase; x + 5 < pixels; x += 17)
        for (std::size_t k = 0; k < 5 * 3; ++k) out[x * 3 + k] = static_cast<BYTE>(k % 3 == 2 ? 0x80 : 0x14);
    return out;
}

// Collects the rows block_decode delivers. `sink` is static so that it can be passed as a plain
// callback, and finds its object through `context`. `row_bytes` must be set before decoding,
// because it decides how much of each row is copied; padding behind it is not kept and so not
// compared.
struct Decoded {
    std::vector<Bytes> rows;
    static void sink(void* context, std::uint32_t, const std::uint8_t* row)
    {
        auto* self = static_cast<Decoded*>(context);
        self->rows.emplace_back(row, row + self->row_bytes);
    }
    std::size_t row_bytes = 0;
};

// The rows through one coding and back; false when the reader refuses the data.
bool round_trip(const std::vector<Bytes>& rows, std::uint8_t compression, std::size_t* coded_size,
                std::vector<Bytes>* back)
{
    const std::size_t row_bytes = rows[0].size();
    // Rounds up to a multiple of 4 for the run coding: 1001 bytes become 1004. Delta rows are
    // coded at their own length.
    const std::size_t padded = (row_bytes + 3) / 4 * 4;
    Bytes coded;
    // The first delta row is coded against zeros, and each later one against the row before it.
    // The order of the rows therefore matters.
    Bytes seed(row_bytes, 0);
    for (const Bytes& row : rows) {
        const std::size_t at = coded.size();
        if (compression == printer_sim::pclxl::eRLECompression) {
            Bytes padded_row = row;
            padded_row.resize(padded, 0);
            // The buffer first grows to the bound so that the encoder has room, then shrinks to
            // the length it returned. The encoder runs while the argument is evaluated, before the
            // shrinking.
            coded.resize(at + hbre::pclxl::rle_bound(padded));
            coded.resize(at + hbre::pclxl::rle_encode(padded_row.data(), padded, coded.data() + at));
            EXPECT_LE(coded.size() - at, hbre::pclxl::rle_bound(padded));
        } else {
            coded.resize(at + hbre::pclxl::delta_row_bound(row_bytes));
            const std::size_t n = hbre::pclxl::delta_row_encode(row.data(), seed.data(), row_bytes, coded.data() + at);
            // A row equal to its seed must still produce some bytes.
            EXPECT_GT(n, 0u);
            coded.resize(at + n);
            seed = row;
        }
    }
    printer_sim::pclxl::ImageBlock block;
    block.height = static_cast<std::uint32_t>(rows.size());
    block.compression = compression;
    // Every byte is declared as a pixel of its own, so row lengths that are not a multiple of 3
    // can be tested.
    block.width = static_cast<std::uint32_t>(row_bytes);
    block.pixel_bytes = 1;
    Decoded decoded;
    decoded.row_bytes = row_bytes;
    *coded_size = coded.size();
    const bool ok = printer_sim::pclxl::block_decode(block, coded.data(), coded.size(), &Decoded::sink, &decoded, 1 << 20);
    *back = std::move(decoded.rows);
    return ok;
}

TEST(EngineCoding, EveryKindOfRowComesBackExactlyFromRunsAndFromDeltaRows)
{
    struct Case {
        const char* what;
        std::vector<Bytes> rows;
    };
    const Bytes white(14880, 0xFF);
    // The lengths sit around 127 to 130, where a run has to be split or changes its form, and some
    // rows follow an equal or nearly equal one to exercise the seed.
    const Case cases[] = {
        {"one byte", {{0x42}}},
        {"two equal bytes", {{7, 7}}},
        {"three equal bytes", {{7, 7, 7}, {7, 7, 8}}},
        {"white rows of a page", {white, white, white}},
        {"runs of 127 to 130", {Bytes(127, 1), Bytes(127, 2)}},
        {"run of 129", {Bytes(129, 9)}},
        {"run of 130 after a literal", {[] { Bytes b{1, 2}; b.resize(132, 5); return b; }()}},
        {"a colour whose bytes differ", {repeated({0, 200, 200}, 1000), repeated({0, 200, 200}, 1000)}},
        {"pairs that never make a run", {repeated({1, 1, 2, 2}, 300)}},
        {"noise", {noise(1001, 1), noise(1001, 2), noise(1001, 3)}},
        {"letters moving along", {strokes(3000, 0), strokes(3000, 0), strokes(3000, 3), strokes(3000, 9)}},
        {"a change far along the row", {Bytes(600, 0), [] { Bytes b(600, 0); b[599] = 1; return b; }()}},
        // Offsets of exactly 31 and of 31 + 255 take the most offset bytes for their length.
        {"changes 31 and 286 bytes after the last",
         {Bytes(400, 0), [] { Bytes b(400, 0); b[31] = 1; b[32 + 286] = 2; return b; }()}},
    };
    for (const Case& c : cases)
        for (std::uint8_t compression :
             {printer_sim::pclxl::eRLECompression, printer_sim::pclxl::eDeltaRowCompression}) {
            std::size_t size = 0;
            std::vector<Bytes> back;
            // Stops at a refusal, since the rows in `back` would then be incomplete and comparing
            // them would tell nothing.
            ASSERT_TRUE(round_trip(c.rows, compression, &size, &back)) << c.what << " coding " << int(compression);
            EXPECT_EQ(back, c.rows) << c.what << " coding " << int(compression);
        }
}

// The codings' point: white and solid rows cost a few bytes, not their length.
TEST(EngineCoding, RepeatedRowsCostTwoBytesAsDeltaRowsAndWhiteRowsAHeaderPer128BytesAsRuns)
{
    const std::vector<Bytes> solid(8, repeated({0, 200, 200}, 3000));
    std::size_t size = 0;
    std::vector<Bytes> back;
    ASSERT_TRUE(round_trip(solid, printer_sim::pclxl::eDeltaRowCompression, &size, &back));
    // The first row differs from the zero seed and may cost up to the full bound. The 7 equal rows
    // after it may add 2 bytes each, 14 in all.
    EXPECT_LE(size, hbre::pclxl::delta_row_bound(9000) + 7 * 2);
    ASSERT_TRUE(round_trip(std::vector<Bytes>(8, Bytes(9000, 0xFF)), printer_sim::pclxl::eRLECompression, &size, &back));
    // 9000 bytes need 71 runs of at most 128, at 2 bytes a run: 142 bytes a row and 1136 for the 8
    // rows.
    EXPECT_LE(size, 8 * ((9000 + 127) / 128 * 2));
}

}  // namespace
