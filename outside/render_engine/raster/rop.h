// Raster operations: the mode the module sets, resolved into the ROP3 bytes a mark is drawn
// with, and the bitwise operation itself.
#pragma once

#include "outside/render_engine/raster/colour.h"

namespace hbre {

constexpr WORD kRopBinary = 1;  // binary raster code 1 to 16 (pen and destination)
constexpr WORD kRopRop3 = 2;    // ROP3 byte (pattern, source, destination)
constexpr WORD kRopRop4 = 3;    // low byte where a mask bit is 1, high byte where it is 0

constexpr BYTE kRop3SourceCopy = 0xCC;
constexpr BYTE kRop3PatternCopy = 0xF0;
constexpr BYTE kRop3Destination = 0xAA;

struct RopMode {
    WORD kind = kRopBinary;
    DWORD value = 13;  // copy pen
};

// The two ROP3 bytes of a mark; for marks without a source the pen stands in for it.
struct RopPlan {
    BYTE foreground = kRop3SourceCopy;
    BYTE background = kRop3Destination;
};

// Resolves the mode for a mark. Codes that are not drawn are drawn as a copy and noted in
// the call log. For an image, a binary code takes the image pixel as its pen.
RopPlan rop_resolve(const RopMode& mode, bool image);

// The ROP3 `code` applied bitwise to pattern p, source s and destination d.
inline Rgb rop3_apply(BYTE code, Rgb p, Rgb s, Rgb d)
{
    switch (code) {
    case kRop3SourceCopy: return s;
    case kRop3PatternCopy: return p;
    case kRop3Destination: return d;
    default: break;
    }
    Rgb r = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(code & (1 << bit)))
            continue;
        r |= ((bit & 4) ? p : ~p) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

}  // namespace hbre
