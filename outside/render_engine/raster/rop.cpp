// Which raster operations the engine draws, and how the module's codes become ROP3 bytes.
#include "outside/render_engine/raster/rop.h"

#include "outside/render_engine/call_log.h"

namespace hbre {

namespace {

// The binary raster codes that are drawn, with their ROP3 bytes in pen-destination form
// and, for images, in source-destination form.
struct BinaryRop {
    DWORD code;
    BYTE with_pen;
    BYTE with_source;
};
static const BinaryRop kBinaryRops[] = {
    // code  pen   source
    {1, 0x00, 0x00},   // black
    {6, 0x55, 0x55},   // invert the destination
    {11, 0xAA, 0xAA},  // leave the destination
    {13, 0xF0, 0xCC},  // copy
    {16, 0xFF, 0xFF},  // white
};

// The ROP3 bytes that are drawn: copies, pattern-invert, the two mask operations, a source
// combined with the page (SRCAND, as picture stamps are), and "leave the destination" for the
// halves of a ROP4.
static const BYTE kDrawnRop3[] = {0xCC, 0xF0, 0x5A, 0xB8, 0xE2, 0x88, 0xAA};

bool rop3_drawn(BYTE code)
{
    for (BYTE drawn : kDrawnRop3)
        if (drawn == code)
            return true;
    return false;
}

BYTE resolve_rop3(BYTE code)
{
    if (rop3_drawn(code))
        return code;
    log_note("ROP3 " + arg_hex(code) + " drawn as a copy");
    return kRop3SourceCopy;
}

}  // namespace

RopPlan rop_resolve(const RopMode& mode, bool image)
{
    RopPlan plan;
    if (mode.kind == kRopBinary) {
        for (const BinaryRop& rop : kBinaryRops)
            if (rop.code == mode.value) {
                plan.foreground = image ? rop.with_source : rop.with_pen;
                return plan;
            }
        log_note("binary ROP " + num(mode.value) + " drawn as a copy");
        plan.foreground = image ? kRop3SourceCopy : kRop3PatternCopy;
        return plan;
    }
    if (mode.kind == kRopRop3) {
        plan.foreground = resolve_rop3(static_cast<BYTE>(mode.value));
        return plan;
    }
    if (mode.kind == kRopRop4) {
        plan.foreground = resolve_rop3(static_cast<BYTE>(mode.value));
        plan.background = resolve_rop3(static_cast<BYTE>(mode.value >> 8));
        return plan;
    }
    log_note("ROP kind " + num(mode.kind) + " drawn as a copy");
    return plan;
}

}  // namespace hbre
