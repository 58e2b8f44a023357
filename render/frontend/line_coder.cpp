// The line coder: line buffers with fill margins and a stopper byte behind each line, so that a
// predictor's match ends at the line end without a bounds test; runs and literals go out through
// a bit writer, most significant bit first.
#include "render/frontend/line_coder.h"

#include <cstdlib>
#include <cstring>

// symbol:                 0           1          2          3            4            5            6
const LcCode kLcSymbolCodes[2][kLcSymbols] = {
    {{0b10, 2}, {0b0, 1}, {0b110, 3}, {0b11100, 5}, {0b11101, 5}, {0b11110, 5}, {0b11111, 5}},
    {{0b0, 1}, {0b10, 2}, {0b110, 3}, {0b11100, 5}, {0b11101, 5}, {0b11110, 5}, {0b11111, 5}},
};

// The ranges follow one another without a gap, so a length from 1 to 17057 has exactly one row,
// and the extra bits hold its distance from `first`. A run of 30 falls in 26 to 33: 111000, then 4
// as 100.
const LcRange kLcRunLengths[14] = {
    // first  last   code             extra bits
    {1, 1, {0b00, 2}, 0},
    {2, 2, {0b010, 3}, 0},
    {3, 3, {0b011, 3}, 0},
    {4, 5, {0b100, 3}, 1},
    {6, 9, {0b101, 3}, 2},
    {10, 25, {0b110, 3}, 4},
    {26, 33, {0b111000, 6}, 3},
    {34, 41, {0b111001, 6}, 3},
    {42, 49, {0b111010, 6}, 3},
    {50, 65, {0b111011, 6}, 4},
    {66, 97, {0b111100, 6}, 5},
    {98, 161, {0b111101, 6}, 6},
    {162, 673, {0b111110, 6}, 9},
    {674, 17057, {0b111111, 6}, 14},
};

// Magnitudes only; 0, +1 and -1 have codes of their own, and a sign bit goes between the class
// code and the extra bits. A difference of -5 is 100, sign 1, then 01.
const LcRange kLcDifferenceClasses[6] = {
    // first  last  code         extra bits
    {2, 3, {0b011, 3}, 1},
    {4, 7, {0b100, 3}, 2},
    {8, 15, {0b101, 3}, 3},
    {16, 47, {0b110, 3}, 5},
    {48, 79, {0b1110, 4}, 5},
    {80, 128, {0b1111, 4}, 6},
};

namespace {

// Starting order of the move-to-front list: left, above, above left, above right, then the one
// that depends on the depth.
const BYTE kInitialPredictors[kLcPredictors] = {0, 2, 1, 3, 4};
constexpr LONG kBalanceLimit = 7;
constexpr LcCode kEndBits = {0b111, 3};

// ----- the bit writer ------------------------------------------------------------------------

bool put_bits(LineCoder* c, DWORD bits, int count)
{
    // A partial byte stays in `pending` from one line to the next, so coded lines do not start on
    // byte boundaries. False means that a full byte found no room, and the stream cannot be
    // continued after that.
    for (int i = count - 1; i >= 0; --i) {
        c->pending = static_cast<BYTE>(c->pending << 1 | (bits >> i & 1));
        if (++c->pending_bits < 8)
            continue;
        if (c->written >= c->capacity)
            return false;
        c->out[c->written++] = c->pending;
        c->pending = 0;
        c->pending_bits = 0;
    }
    return true;
}

bool put_code(LineCoder* c, LcCode code)
{
    return put_bits(c, code.bits, code.length);
}

bool put_symbol(LineCoder* c, int symbol)
{
    return put_code(c, kLcSymbolCodes[c->selector][symbol]);
}

template <size_t N>
bool put_range(LineCoder* c, const LcRange (&table)[N], DWORD value)
{
    for (const LcRange& row : table)
        if (value >= row.first && value <= row.last)
            return put_code(c, row.code) && put_bits(c, value - row.first, row.extra);
    return false;
}

// ----- predictors ----------------------------------------------------------------------------

// The predicted pixel of predictor `p` for pixel x of the current line.
const BYTE* predicted(const LineCoder* c, int p, LONG x)
{
    const BYTE* cur = c->current + kLcLineMargin;
    const BYTE* prev = c->previous + kLcLineMargin;
    const LONG s = c->slot;
    switch (p) {
    case 0:
        return cur + (x - 1) * s;
    case 1:
        return prev + (x - 1) * s;
    case 2:
        return prev + x * s;
    case 3:
        return prev + (x + 1) * s;
    default:
        // Bytes look eight pixels back in the same line; four-byte slots look two pixels to the
        // right in the line above.
        return s == 1 ? cur + x - 8 : prev + (x + 2) * s;
    }
}

// How many pixels from x on equal their prediction by `p`; the stopper ends every match at the
// line end.
DWORD match_length(const LineCoder* c, int p, LONG x)
{
    const BYTE* pixel = c->current + kLcLineMargin + x * c->slot;
    const BYTE* guess = predicted(c, p, x);
    DWORD k = 0;
    if (c->slot == 1) {
        while (pixel[k] == guess[k])
            ++k;
    } else {
        // All four bytes are compared. For triplets the fourth is the fill in both lines, so it
        // does not spoil a match.
        while (std::memcmp(pixel + 4 * k, guess + 4 * k, 4) == 0)
            ++k;
    }
    return k;
}

void move_to_front(LineCoder* c, int position)
{
    // Positions count from 1: moving position 3 of 0, 2, 1, 3, 4 gives 1, 0, 2, 3, 4.
    const BYTE p = c->predictors[position - 1];
    std::memmove(c->predictors + 1, c->predictors, static_cast<size_t>(position - 1));
    c->predictors[0] = p;
}

// ----- tokens --------------------------------------------------------------------------------

// A run of `length` pixels of the predictor at list position `position`, in chunks: the first
// with the run's symbol, the others with symbol 1, since the predictor is then at the front.
bool emit_run(LineCoder* c, DWORD length, int position)
{
    // Right after a run the front predictor has just failed at this pixel, so it cannot be chosen,
    // and the other positions move down by one symbol: position 2 is then sent as symbol 1.
    const int symbol = position - c->after_run;
    int chunk_symbol = symbol;
    for (DWORD left = length; left > 0;) {
        const DWORD chunk = left < kLcMaxRun ? left : kLcMaxRun;
        if (!put_symbol(c, chunk_symbol) || !put_range(c, kLcRunLengths, chunk))
            return false;
        left -= chunk;
        chunk_symbol = 1;
    }
    if (symbol == 1)
        ++c->balance;
    move_to_front(c, position);
    // A run that ends on a full chunk could still go on with symbol 1, so symbol 1 must keep
    // meaning the front predictor and the shift is left off.
    c->after_run = length % kLcMaxRun != 0;
    return true;
}

// One component difference, modulo 256.
bool put_difference(LineCoder* c, int d)
{
    if (d == 0)
        return put_code(c, kLcDifferenceZero);
    int m = d < 0 ? -d : d;
    bool negative = d < 0;
    // Byte differences wrap, so the shorter way round is coded with the sign reversed: 200 becomes
    // -56, and -255 becomes +1.
    if (m > 128) {
        m = 256 - m;
        negative = !negative;
    }
    if (m == 1)
        return put_code(c, negative ? kLcDifferenceMinusOne : kLcDifferencePlusOne);
    for (const LcRange& row : kLcDifferenceClasses)
        if (m >= row.first && m <= row.last)
            return put_code(c, row.code) && put_bits(c, negative, 1) && put_bits(c, m - row.first, row.extra);
    return false;
}

bool emit_literal(LineCoder* c, LONG x)
{
    const BYTE* pixel = c->current + kLcLineMargin + x * c->slot;
    // At x = 0 this is the margin, so the first pixel of a line is coded against the fill value.
    const BYTE* left = pixel - c->slot;
    if (!put_symbol(c, kLcLiteral))
        return false;
    for (int i = 0; i < c->components; ++i)
        if (!put_difference(c, pixel[i] - left[i]))
            return false;
    c->after_run = 0;
    --c->balance;
    return true;
}

// ----- lines ---------------------------------------------------------------------------------

void load_line(LineCoder* c, const BYTE* line)
{
    BYTE* cur = c->current + kLcLineMargin;
    if (c->components == 3) {
        // Triplets spread into four-byte slots; the fourth byte keeps the fill it got in
        // lc_Create.
        for (DWORD x = 0; x < c->width; ++x)
            std::memcpy(cur + 4 * x, line + 3 * x, 3);
    } else {
        std::memcpy(cur, line, c->line_bytes);
    }
}

// Byte L of the previous line back to the fill, byte L of the current line a value that no
// predictor can give there.
void set_stoppers(LineCoder* c)
{
    BYTE* cur = c->current + kLcLineMargin;
    BYTE* prev = c->previous + kLcLineMargin;
    const LONG l = static_cast<LONG>(c->line_bytes);
    // The buffers change places after a line, so this byte may still hold the stopper of the line
    // before.
    prev[l] = c->fill;
    const BYTE last = cur[l - c->slot], above = prev[l - c->slot], eight_back = cur[l - 8];
    BYTE v = static_cast<BYTE>((c->fill + 1) & 0xFF);
    // Just past the end, the predictors read the last pixel, the one above it, the byte eight
    // back, or fill. At most three values besides the fill must be avoided, so the search ends
    // within three steps, and the modulus of 255 keeps it from reaching a fill of 0xFF.
    while (v == last || v == above || v == eight_back)
        v = static_cast<BYTE>((v + 1) % 255);
    cur[l] = v;
}

bool code_pixels(LineCoder* c)
{
    const LONG w = static_cast<LONG>(c->width);
    LONG x = 0;
    // A run that reached the end of the last line is still open and may go on here with the same
    // predictor. If it covers this line too, nothing is written and the line codes to 0 bytes.
    // Otherwise its whole length goes out now, before any token of this line.
    if (c->run_length > 0) {
        const DWORD k = match_length(c, c->predictors[c->run_position - 1], 0);
        c->run_length += k;
        if (static_cast<LONG>(k) == w)
            return true;
        if (!emit_run(c, c->run_length, c->run_position))
            return false;
        c->run_length = 0;
        x = static_cast<LONG>(k);
    }
    while (x < w) {
        DWORD best = 0;
        int position = 0;
        for (int i = 0; i < kLcPredictors; ++i) {
            const DWORD k = match_length(c, c->predictors[i], x);
            // On a tie the predictor nearer the front wins, which has the lower symbol.
            if (k > best) {
                best = k;
                position = i + 1;
            }
        }
        if (best == 0) {
            if (!emit_literal(c, x))
                return false;
            ++x;
        } else if (x + static_cast<LONG>(best) == w) {
            // Held back instead of written, since the next line may lengthen it; lc_Finish writes
            // it if no line follows.
            c->run_length = best;
            c->run_position = position;
            x = w;
        } else {
            if (!emit_run(c, best, position))
                return false;
            x += static_cast<LONG>(best);
        }
    }
    return true;
}

// After a line: the short code goes to the more frequent of literals and symbol-1 runs.
bool balance_tables(LineCoder* c)
{
    const bool literals_lead = c->balance < -kBalanceLimit && c->selector == 0;
    const bool runs_lead = c->balance > kBalanceLimit && c->selector == 1;
    if (!literals_lead && !runs_lead)
        return true;
    // The selector flips first, so the escape already uses the new table. The 0 bit after it tells
    // a table change from the end mark, whose escape is followed by 111.
    c->selector ^= 1;
    return put_symbol(c, kLcEscape) && put_bits(c, 0, 1);
}

void free_coder(LineCoder* c)
{
    // Also serves a half-built coder: calloc left the pointers null, and free accepts null.
    std::free(c->previous);
    std::free(c->current);
    std::free(c);
}

}  // namespace

LineCoder* lc_Create(DWORD width, DWORD lines, int bits)
{
    if (bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    const int slot = bits == 8 ? 1 : 4;
    // The product is taken in 64 bits, so a huge width cannot wrap round and pass the limit.
    if (width == 0 || static_cast<ULONGLONG>(width) * slot + kLcBufferExtra > kLcMaxBuffer)
        return nullptr;
    auto* c = static_cast<LineCoder*>(std::calloc(1, sizeof(LineCoder)));
    if (!c)
        return nullptr;
    c->line_bytes = width * slot;
    const size_t buffer = c->line_bytes + kLcBufferExtra;
    c->previous = static_cast<BYTE*>(std::malloc(buffer));
    c->current = static_cast<BYTE*>(std::malloc(buffer));
    if (!c->previous || !c->current) {
        free_coder(c);
        return nullptr;
    }
    c->status = LC_WORKING;
    c->line_limit = lines;
    c->width = width;
    c->slot = slot;
    c->components = bits / 8;
    c->fill = bits == 8 ? 0x00 : 0xFF;
    // The whole buffers are filled, margins included, because predictors read beside the line and,
    // on the first line, a previous line that does not exist.
    std::memset(c->previous, c->fill, buffer);
    std::memset(c->current, c->fill, buffer);
    std::memcpy(c->predictors, kInitialPredictors, sizeof c->predictors);
    c->run_position = 1;
    return c;
}

LONG lc_CodeLine(LineCoder* coder, const BYTE* line, BYTE* out, DWORD capacity)
{
    if (!coder || coder->status != LC_WORKING || !line)
        return -1;
    // A limit of 0 means any number of lines. Reaching the limit stops further lines but still
    // lets lc_Finish close the stream.
    if (coder->line_limit != 0 && coder->lines >= coder->line_limit) {
        coder->status = LC_DONE;
        return -1;
    }
    coder->out = out;
    // Without a buffer the capacity is 0, so the first full byte fails.
    coder->capacity = out ? capacity : 0;
    coder->written = 0;
    load_line(coder, line);
    set_stoppers(coder);
    coder->balance = 0;
    if (!code_pixels(coder) || !balance_tables(coder)) {
        // The state is lasting: later lines are refused, and lc_Finish then only frees the coder.
        coder->status = LC_ERROR;
        return -1;
    }
    ++coder->lines;
    // The coded line becomes the one above for the next call, and the older buffer is reused.
    BYTE* done = coder->previous;
    coder->previous = coder->current;
    coder->current = done;
    return static_cast<LONG>(coder->written);
}

LONG lc_Finish(LineCoder* coder, BYTE* out, DWORD capacity)
{
    if (!coder)
        return -1;
    // With no buffer the coder is simply discarded, and the answer is 0 even after an error. The
    // status is read before the memory goes.
    if (!out || coder->status == LC_ERROR) {
        const bool failed = coder->status == LC_ERROR;
        free_coder(coder);
        return failed && out ? -1 : 0;
    }
    coder->out = out;
    coder->capacity = capacity;
    coder->written = 0;
    bool ok = coder->run_length == 0 || emit_run(coder, coder->run_length, coder->run_position);
    ok = ok && put_symbol(coder, kLcEscape) && put_code(coder, kEndBits);
    // The last byte is filled up with ones: three waiting bits get five more, 11111.
    if (ok && coder->pending_bits > 0) {
        const int pad = 8 - coder->pending_bits;
        ok = put_bits(coder, (1u << pad) - 1, pad);
    }
    const LONG written = ok ? static_cast<LONG>(coder->written) : -1;
    // The coder is freed on every path once it is not null, so the caller must not use it again.
    free_coder(coder);
    return written;
}

// Room lc_Finish may need, to be asked before that call frees the coder. With no open run it is 1
// x 4 + 2 = 6 bytes.
DWORD lc_FinishBound(const LineCoder* coder)
{
    // A chunk is at most a 5-bit symbol and a 20-bit length; then 8 end bits and a partial byte.
    return coder ? (coder->run_length / kLcMaxRun + 1) * 4 + 2 : 0;
}
