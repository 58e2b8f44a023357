// The decoder of the line coder's format for tests: symbols by prefix codes of the current
// table, lengths and differences by the coder's tables, runs copied from the predictors across
// line ends.
#include "render/tests/line_decoder.h"

#include <cstring>

#include "render/frontend/line_coder.h"

namespace {

// Rebuilds an image from a coded stream, symbol by symbol. BitReader supplies bits and prefix
// codes, read_range and read_difference turn codes into run lengths and byte differences, and
// Lines holds the two line buffers from which predictors copy. The main loop keeps the predictor
// list, after-run flag and table selector in step with the coder; one wrong update would misread
// the symbols that follow.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool bit(int* out)
    {
        // Bits are taken from the top of each byte down, so 0xA1 reads as 1010 0001.
        if (position_ >= size_ * 8)
            return false;
        *out = data_[position_ / 8] >> (7 - position_ % 8) & 1;
        ++position_;
        return true;
    }
    bool bits(int count, std::uint32_t* out)
    {
        *out = 0;
        // A count of 0 reads nothing and gives 0, which suits table rows without extra bits.
        for (int i = 0; i < count; ++i) {
            int b;
            if (!bit(&b))
                return false;
            *out = *out << 1 | static_cast<std::uint32_t>(b);
        }
        return true;
    }
    // Matches one code of a table of prefix codes by reading bit by bit.
    bool code(const LcCode* codes, int count, int* index)
    {
        std::uint32_t value = 0;
        for (int length = 1; length <= 8; ++length) {
            int b;
            if (!bit(&b))
                return false;
            value = value << 1 | static_cast<std::uint32_t>(b);
            // Length is compared as well as value, because 0 and 00 are different codes with the
            // same value.
            for (int i = 0; i < count; ++i)
                if (codes[i].length == length && codes[i].bits == value) {
                    *index = i;
                    return true;
                }
        }
        return false;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

template <std::size_t N>
bool read_range(BitReader& in, const LcRange (&table)[N], std::uint32_t* value)
{
    LcCode codes[N];
    for (std::size_t i = 0; i < N; ++i)
        codes[i] = table[i].code;
    int row;
    std::uint32_t extra;
    if (!in.code(codes, static_cast<int>(N), &row) || !in.bits(table[row].extra, &extra))
        return false;
    *value = table[row].first + extra;
    return true;
}

bool read_difference(BitReader& in, int* d)
{
    // The three fixed differences take indexes 0 to 2 and the classes follow, hence the index - 3
    // below.
    const LcCode codes[3 + 6] = {kLcDifferenceZero,          kLcDifferencePlusOne,       kLcDifferenceMinusOne,
                                 kLcDifferenceClasses[0].code, kLcDifferenceClasses[1].code, kLcDifferenceClasses[2].code,
                                 kLcDifferenceClasses[3].code, kLcDifferenceClasses[4].code, kLcDifferenceClasses[5].code};
    int index;
    if (!in.code(codes, 9, &index))
        return false;
    if (index < 3) {
        *d = index == 0 ? 0 : index == 1 ? 1 : -1;
        return true;
    }
    const LcRange& row = kLcDifferenceClasses[index - 3];
    int negative;
    std::uint32_t extra;
    if (!in.bit(&negative) || !in.bits(row.extra, &extra))
        return false;
    // The sign bit precedes the extra bits: 100 0 01 is class start 4, positive, plus 1, so +5.
    const int m = static_cast<int>(row.first + extra);
    *d = negative ? -m : m;
    return true;
}

struct Lines {
    std::uint32_t width, height, slot, components;
    std::uint8_t fill;
    std::vector<std::uint8_t> a, b;
    std::uint8_t* previous;
    std::uint8_t* current;
    std::uint32_t x = 0, y = 0;
    std::vector<std::uint8_t>* pixels;

    std::uint8_t* at(std::uint8_t* line, long i) { return line + kLcLineMargin + i * static_cast<long>(slot); }
    const std::uint8_t* predicted(int p)
    {
        // Signed, so that x - 1 at the line start is -1 and lands in the margin instead of
        // wrapping.
        const long xi = x;
        switch (p) {
        case 0:
            return at(current, xi - 1);
        case 1:
            return at(previous, xi - 1);
        case 2:
            return at(previous, xi);
        case 3:
            return at(previous, xi + 1);
        default:
            return slot == 1 ? at(current, xi - 8) : at(previous, xi + 2);
        }
    }
    // The pixel at x is complete: move on, and at the line end hand the line out.
    bool advance()
    {
        if (++x < width)
            return true;
        const std::uint8_t* line = at(current, 0);
        // Only the components are handed out; the fourth byte of a 24-bit slot is dropped.
        for (std::uint32_t i = 0; i < width; ++i)
            pixels->insert(pixels->end(), line + i * slot, line + i * slot + components);
        // The new current line still holds old pixels, but predictors read it only left of x,
        // where it is already rewritten or margin.
        std::swap(previous, current);
        x = 0;
        ++y;
        return true;
    }
};

}  // namespace

bool lc_test_Decode(const std::uint8_t* data, std::size_t size, std::uint32_t width, std::uint32_t height, int bits,
                    std::vector<std::uint8_t>* pixels)
{
    if ((bits != 8 && bits != 24 && bits != 32) || width == 0)
        return false;
    Lines lines;
    lines.width = width;
    lines.height = height;
    lines.slot = bits == 8 ? 1 : 4;
    lines.components = static_cast<std::uint32_t>(bits / 8);
    lines.fill = bits == 8 ? 0x00 : 0xFF;
    lines.a.assign(width * lines.slot + kLcBufferExtra, lines.fill);
    lines.b = lines.a;
    lines.previous = lines.a.data();
    lines.current = lines.b.data();
    lines.pixels = pixels;
    pixels->clear();

    BitReader in(data, size);
    std::uint8_t predictors[kLcPredictors] = {0, 2, 1, 3, 4};
    int after_run = 0;
    int selector = 0;
    for (;;) {
        int symbol;
        if (!in.code(kLcSymbolCodes[selector], kLcSymbols, &symbol))
            return false;
        if (symbol == kLcEscape) {
            int b;
            if (!in.bit(&b))
                return false;
            if (b == 0) {
                selector ^= 1;
                continue;
            }
            std::uint32_t end;
            // The end counts only after exactly the last line; padding bits behind it are not
            // examined.
            return in.bits(2, &end) && end == 3 && lines.y == height && lines.x == 0;
        }
        // Tested after the escape, since the end marker arrives when y already equals height.
        if (lines.y >= height)
            return false;
        if (symbol == kLcLiteral) {
            std::uint8_t* pixel = lines.at(lines.current, lines.x);
            const std::uint8_t* left = pixel - lines.slot;
            for (std::uint32_t i = 0; i < lines.components; ++i) {
                int d;
                if (!read_difference(in, &d))
                    return false;
                // The cast wraps modulo 256, so 255 with a difference of +1 gives 0.
                pixel[i] = static_cast<std::uint8_t>(left[i] + d);
            }
            after_run = 0;
            lines.advance();
            continue;
        }
        // After a run shorter than the maximum, symbol 1 means the second predictor in the list,
        // as the first one has just stopped matching.
        const int position = symbol + after_run;
        std::uint32_t length;
        if (position > kLcPredictors || !read_range(in, kLcRunLengths, &length))
            return false;
        const int p = predictors[position - 1];
        for (std::uint32_t i = 0; i < length; ++i) {
            // Checked for each pixel, because a run may cross several line ends.
            if (lines.y >= height)
                return false;
            std::memcpy(lines.at(lines.current, lines.x), lines.predicted(p), lines.slot);
            lines.advance();
        }
        // Moves the used predictor to the front: position 3 in 0, 2, 1, 3, 4 gives 1, 0, 2, 3, 4.
        std::memmove(predictors + 1, predictors, static_cast<std::size_t>(position - 1));
        predictors[0] = static_cast<std::uint8_t>(p);
        // A run of maximum length may continue with the same predictor, so the front entry must
        // stay selectable.
        after_run = length != kLcMaxRun;
    }
}
