// The lossless line coder of the module's own format (compression byte 8) for 8-bit and 24- or
// 32-bit images: each pixel is a run of one of five predictors kept in a move-to-front list, or
// a literal coded as differences to its left neighbour, in two code tables that switch by the
// balance of literals and runs.
#pragma once

#include "platform/win32/types.h"

// Coder states.
constexpr LONG LC_WORKING = 1;
constexpr LONG LC_DONE = 0;   // the line limit was reached
constexpr LONG LC_ERROR = -4;  // an output buffer filled up

constexpr int kLcPredictors = 5;
constexpr DWORD kLcMaxRun = 17057;     // the longest run one length code holds
constexpr DWORD kLcLineMargin = 8;     // fill bytes in front of a line in its buffer
constexpr DWORD kLcBufferExtra = 20;   // a line buffer holds the line and this many bytes more
constexpr DWORD kLcMaxBuffer = 65535;

// The symbols: 0 a literal pixel, 1 to 5 a run of the predictor at list position symbol plus
// the after-run flag, 6 the escape (a 0 bit behind it switches the code tables, 111 ends).
constexpr int kLcLiteral = 0;
constexpr int kLcEscape = 6;
constexpr int kLcSymbols = 7;

// A prefix code: its bits, most significant first, and their count.
struct LcCode {
    WORD bits;
    BYTE length;
};

// The symbol codes of code tables 0 and 1.
extern const LcCode kLcSymbolCodes[2][kLcSymbols];

// A row of a table of lengths or differences: values first..last are `code` and the value minus
// `first` in `extra` bits.
struct LcRange {
    WORD first;
    WORD last;
    LcCode code;
    BYTE extra;
};
extern const LcRange kLcRunLengths[14];
extern const LcRange kLcDifferenceClasses[6];  // magnitudes 2 to 128; 0, +1 and -1 have codes of their own
constexpr LcCode kLcDifferenceZero = {0b000, 3};
constexpr LcCode kLcDifferencePlusOne = {0b001, 3};
constexpr LcCode kLcDifferenceMinusOne = {0b010, 3};

struct LineCoder {
    LONG status;            // LC_*
    DWORD line_limit;       // lines of the image, 0 no limit
    DWORD lines;            // coded so far
    DWORD width;
    DWORD line_bytes;       // width x slot
    int slot;               // 1 for 8 bits, 4 for 24 and 32 (a 24-bit pixel's fourth byte is the fill)
    int components;         // 1, 3 or 4
    BYTE fill;              // 0x00 for 8 bits, 0xFF for 24 and 32
    BYTE* previous;         // line buffers of line_bytes + 20 bytes, the line from byte 8
    BYTE* current;
    BYTE predictors[kLcPredictors];  // the move-to-front list, initially 0, 2, 1, 3, 4
    DWORD run_length;       // the pending run, 0 none
    int run_position;       // its predictor's list position, 1-based
    int after_run;          // the last token was a run whose length is not a multiple of 17057
    LONG balance;           // literals count -1, runs of symbol 1 count +1, per line
    // The bit writer.
    BYTE pending;           // bits not yet stored
    int pending_bits;       // 0 to 7
    int selector;           // the code table, 0 or 1
    BYTE* out;
    DWORD capacity;
    DWORD written;
};

// A coder for lines of `width` pixels of `bits` (8, 24 or 32) bits, `lines` lines (0 no limit);
// null for other depths, no width, a line buffer beyond 65535 bytes or no memory.
LineCoder* lc_Create(DWORD width, DWORD lines, int bits);

// Codes one line (width pixels: bytes, triplets or 4-byte pixels) into `out`. Answers the whole
// bytes stored there (a partial byte goes with the next call), or -1 when the coder is not
// working, when the line limit was reached (status LC_DONE) or when `out` filled up (status
// LC_ERROR).
LONG lc_CodeLine(LineCoder* coder, const BYTE* line, BYTE* out, DWORD capacity);

// Writes the pending run and the end marker into `out` and answers the bytes stored (or -1 for
// a coder in error or an output that does not fit); frees the coder on every path. Without
// `out` it only frees.
LONG lc_Finish(LineCoder* coder, BYTE* out, DWORD capacity);

// The bytes lc_Finish needs at most for the coder's pending run and the end marker.
DWORD lc_FinishBound(const LineCoder* coder);
