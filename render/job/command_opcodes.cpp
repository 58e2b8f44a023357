// The opcode table and the three dispatch levels built from it.
#include "render/job/command_opcodes.h"

namespace {

constexpr int kGroups = 6;          // "A" to "F"
// Sizes the number dimension of the tables for every group; an entry numbered above it fails the
// static_assert below, so raise it when a group grows past 24.
constexpr int kLargestNumber = 24;  // group A

// The group array turns a first byte into a group number. The other arrays are subscripted by that
// number less OPCODE_FIRST_GROUP: index gives the handler number for a second byte, while check
// and handlers go by handler number. Slot 0 of both stays unused because numbers start at 1.
struct Dispatch {
    BYTE group[256];
    BYTE index[kGroups][256];
    BYTE check[kGroups][kLargestNumber + 1];
    ReplayHandler handlers[kGroups][kLargestNumber + 1];
};

}  // namespace

// opcode, handler number, handler
constexpr OpcodeEntry kOpcodeTable[kOpcodeCount] = {
    {"AB", 1, rp_RectangleClip},    {"AC", 2, rp_ClipPath},        {"AD", 3, rp_LineWidth},
    {"AE", 4, rp_LineCap},          {"AF", 5, rp_LineJoin},        {"AG", 6, rp_MiterLimit},
    {"AI", 7, rp_AdjustStroke},     {"AJ", 8, rp_FillMode},        {"AK", 9, rp_DrawMode},
    {"AL", 10, rp_RopMode},         {"AM", 11, rp_SolidColor},     {"AN", 12, rp_HatchPattern},
    {"AO", 13, rp_MaskPattern},     {"AP", 14, rp_RasterPattern},  {"AQ", 15, rp_RejectedBC},
    {"AR", 16, rp_InitClip},        {"Aa", 17, rp_Axis},           {"Ah", 18, rp_LineTypeF},
    {"AH", 19, rp_LineType},        {"Ab", 20, rp_RectangleClipF}, {"Ad", 21, rp_LineWidthF},
    {"Ag", 22, rp_MiterLimitF},     {"An", 23, rp_HatchPatternF},  {"Ao", 24, rp_MaskPatternF},

    {"BA", 1, rp_InitPath},         {"BC", 2, rp_ClosePath},       {"BD", 3, rp_DrawPath},
    {"Bb", 4, rp_MovePointF},       {"Bp", 5, rp_LinePathF},       {"Bv", 6, rp_RectanglePathF},
    {"BB", 7, rp_MovePoint},        {"B0", 8, rp_RejectedB0},      {"BP", 9, rp_LinePath},
    {"BV", 10, rp_RectanglePath},   {"Br", 11, rp_EllipseArcPath}, {"Bs", 12, rp_EllipseChordPath},
    {"Bo", 13, rp_EllipsePiePath},  {"Bu", 14, rp_BezierPath},     {"Bw", 15, rp_RoundRectanglePath},

    {"C,", 1, rp_RunList},          {"CA", 2, rp_PolyLine},        {"CG", 3, rp_Rectangle},
    {"Cp", 4, rp_ImageMask},        {"Cq", 5, rp_Image},           {"C!", 6, rp_RejectedLR},
    {"Cb", 7, rp_CircleArc},        {"Cc", 8, rp_EllipseArc},      {"Cd", 9, rp_EllipseChord},
    {"Ce", 10, rp_CirclePie},       {"Cf", 11, rp_Bezier},         {"Cg", 12, rp_RectangleF},
    {"Ch", 13, rp_RoundRectangle},  {"Cj", 14, rp_EllipsePie},     {"Ca", 15, rp_PolyLineF},

    {"DI", 1, rp_DroppedDI},        {"DA", 2, rp_DroppedDA},       {"Db", 3, rp_RejectedEF},
    {"DC", 4, rp_BackgroundDC},     {"DL", 5, rp_RejectedHL},      {"DM", 6, rp_RejectedHS},
    {"DD", 7, rp_DroppedDD},        {"DH", 8, rp_SkippedDH},       {"DE", 9, rp_DataFont},
    {"DF", 10, rp_RejectedFE},

    {"EA", 1, rp_StartJob},         {"EB", 2, rp_EndJob},          {"ED", 3, rp_EndPage},
    {"Ec", 4, rp_StartPage},

    {"FB", 1, rp_ShowPage},         {"FF", 2, rp_GraphicsMode},    {"Fa", 3, rp_RejectedPR},
    {"FA", 4, rp_PatternResolution},
};

namespace {

constexpr Dispatch build_dispatch()
{
    // The zero fill carries meaning: a first byte left at 0 is OPCODE_NONE, an index of 0 is an
    // unknown second byte, and an unfilled handler is null.
    Dispatch d{};
    d.group[0] = OPCODE_PADDING;
    // "A" becomes 2 and "F" becomes 7, leaving 0 and 1 for the bytes that start no command.
    for (int g = 0; g < kGroups; ++g)
        d.group['A' + g] = static_cast<BYTE>(OPCODE_FIRST_GROUP + g);
    for (const OpcodeEntry& entry : kOpcodeTable) {
        // For "Ab", g is 0 and the number 20, so index[0]['b'] is 20, check[0][20] is 'b' and
        // handlers[0][20] is rp_RectangleClipF.
        const int g = entry.opcode[0] - 'A';
        const BYTE second = static_cast<BYTE>(entry.opcode[1]);
        d.index[g][second] = entry.number;
        d.check[g][entry.number] = second;
        d.handlers[g][entry.number] = entry.handler;
    }
    return d;
}

// Keeps the subscripts used by build_dispatch within its arrays; number 0 is barred because the
// lookup reads it as not found.
constexpr bool numbers_fit()
{
    for (const OpcodeEntry& entry : kOpcodeTable)
        if (entry.opcode[0] < 'A' || entry.opcode[0] > 'F' || entry.number == 0 || entry.number > kLargestNumber)
            return false;
    return true;
}
static_assert(numbers_fit());

// Built at compile time from the table, so lookups need no set-up call and the data is never
// written at run time.
constexpr Dispatch kDispatch = build_dispatch();

}  // namespace

int cmd_OpcodeGroup(BYTE first)
{
    return kDispatch.group[first];
}

ReplayHandler cmd_FindHandler(BYTE first, BYTE second)
{
    const int group = kDispatch.group[first];
    // Rejects both OPCODE_NONE and OPCODE_PADDING, which also keeps the subtraction below from
    // going negative.
    if (group < OPCODE_FIRST_GROUP)
        return nullptr;
    const int g = group - OPCODE_FIRST_GROUP;
    const BYTE number = kDispatch.index[g][second];
    // Numbers must be unique within a group: if two opcodes shared one, the later entry would own
    // the check byte and the earlier opcode would get no handler here.
    if (number == 0 || kDispatch.check[g][number] != second)
        return nullptr;
    return kDispatch.handlers[g][number];
}
