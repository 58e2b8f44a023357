// The three dispatch levels built from the opcode table and the handler of each opcode.
#include "render/replay/command_dispatch.h"

#include "render/device/command_opcodes.h"

namespace {

// Maps the two letters of an opcode to its handler through tables that are computed while the
// module is compiled. build_dispatch fills the four arrays of a Dispatch from kOpcodeTable and
// kHandlers, after numbers_fit and handlers_in_order have proved that both tables meet its
// assumptions. At run time cmd_OpcodeGroup reads the first array alone, while cmd_FindHandler
// follows a pair of letters through all four. The tables are constant, so lookups keep no state
// and may come in any order.
constexpr int kGroups = 6;          // "A" to "F"
constexpr int kLargestNumber = 24;  // group A

// Zero means "nothing here" in group and index, which is why handler numbers start at 1 and the
// last two arrays have one column more than kLargestNumber.
struct Dispatch {
    BYTE group[256];
    BYTE index[kGroups][256];
    // The second letter that owns each number, the reverse of index.
    BYTE check[kGroups][kLargestNumber + 1];
    ReplayHandler handlers[kGroups][kLargestNumber + 1];
};

// The op serves the order check alone; build_dispatch finds a row by its position.
struct OpcodeHandler {
    Opcode op;
    ReplayHandler handler;
};

// In the order of the opcode table.
constexpr OpcodeHandler kHandlers[kOpcodeCount] = {
    {OP_RECTANGLE_CLIP, rp_RectangleClip},                    {OP_CLIP_PATH, rp_ClipPath},
    {OP_LINE_WIDTH, rp_LineWidth},                            {OP_LINE_CAP, rp_LineCap},
    {OP_LINE_JOIN, rp_LineJoin},                              {OP_MITER_LIMIT, rp_MiterLimit},
    {OP_ADJUST_STROKE, rp_AdjustStroke},                      {OP_FILL_MODE, rp_FillMode},
    {OP_DRAW_MODE, rp_DrawMode},                              {OP_ROP_MODE, rp_RopMode},
    {OP_SOLID_COLOR, rp_SolidColor},                          {OP_HATCH_PATTERN, rp_HatchPattern},
    {OP_MASK_PATTERN, rp_MaskPattern},                        {OP_RASTER_PATTERN, rp_RasterPattern},
    {OP_REJECTED_BC, rp_RejectedBC},                          {OP_INIT_CLIP, rp_InitClip},
    {OP_AXIS, rp_Axis},                                       {OP_LINE_TYPE_F, rp_LineTypeF},
    {OP_LINE_TYPE, rp_LineType},                              {OP_RECTANGLE_CLIP_F, rp_RectangleClipF},
    {OP_LINE_WIDTH_F, rp_LineWidthF},                         {OP_MITER_LIMIT_F, rp_MiterLimitF},
    {OP_HATCH_PATTERN_F, rp_HatchPatternF},                   {OP_MASK_PATTERN_F, rp_MaskPatternF},

    {OP_INIT_PATH, rp_InitPath},                              {OP_CLOSE_PATH, rp_ClosePath},
    {OP_DRAW_PATH, rp_DrawPath},                              {OP_MOVE_POINT_F, rp_MovePointF},
    {OP_LINE_PATH_F, rp_LinePathF},                           {OP_RECTANGLE_PATH_F, rp_RectanglePathF},
    {OP_MOVE_POINT, rp_MovePoint},                            {OP_REJECTED_B0, rp_RejectedB0},
    {OP_LINE_PATH, rp_LinePath},                              {OP_RECTANGLE_PATH, rp_RectanglePath},
    {OP_ELLIPSE_ARC_PATH, rp_EllipseArcPath},                 {OP_ELLIPSE_CHORD_PATH, rp_EllipseChordPath},
    {OP_ELLIPSE_PIE_PATH, rp_EllipsePiePath},                 {OP_BEZIER_PATH, rp_BezierPath},
    {OP_ROUND_RECTANGLE_PATH, rp_RoundRectanglePath},

    {OP_RUN_LIST, rp_RunList},                                {OP_POLY_LINE, rp_PolyLine},
    {OP_RECTANGLE, rp_Rectangle},                             {OP_IMAGE_MASK, rp_ImageMask},
    {OP_IMAGE, rp_Image},                                     {OP_REJECTED_LR, rp_RejectedLR},
    {OP_CIRCLE_ARC, rp_CircleArc},                            {OP_ELLIPSE_ARC, rp_EllipseArc},
    {OP_ELLIPSE_CHORD, rp_EllipseChord},                      {OP_CIRCLE_PIE, rp_CirclePie},
    {OP_BEZIER, rp_Bezier},                                   {OP_RECTANGLE_F, rp_RectangleF},
    {OP_ROUND_RECTANGLE, rp_RoundRectangle},                  {OP_ELLIPSE_PIE, rp_EllipsePie},
    {OP_POLY_LINE_F, rp_PolyLineF},

    {OP_DROPPED_DI, rp_DroppedDI},                            {OP_DROPPED_DA, rp_DroppedDA},
    {OP_REJECTED_EF, rp_RejectedEF},                          {OP_BACKGROUND_DC, rp_BackgroundDC},
    {OP_REJECTED_HL, rp_RejectedHL},                          {OP_REJECTED_HS, rp_RejectedHS},
    {OP_DROPPED_DD, rp_DroppedDD},                            {OP_SKIPPED_DH, rp_SkippedDH},
    {OP_DATA_FONT, rp_DataFont},                              {OP_REJECTED_FE, rp_RejectedFE},

    {OP_START_JOB, rp_StartJob},                              {OP_END_JOB, rp_EndJob},
    {OP_END_PAGE, rp_EndPage},                                {OP_START_PAGE, rp_StartPage},

    {OP_SHOW_PAGE, rp_ShowPage},                              {OP_GRAPHICS_MODE, rp_GraphicsMode},
    {OP_REJECTED_PR, rp_RejectedPR},                          {OP_PATTERN_RESOLUTION, rp_PatternResolution},
};

constexpr Dispatch build_dispatch()
{
    // Value initialisation gives every byte not set below the group OPCODE_NONE, the number 0 and
    // a null handler.
    Dispatch d{};
    d.group[0] = OPCODE_PADDING;
    // 'C' is g = 2, for example, and gets group 2 + 2 = 4.
    for (int g = 0; g < kGroups; ++g)
        d.group['A' + g] = static_cast<BYTE>(OPCODE_FIRST_GROUP + g);
    for (const OpcodeEntry& entry : kOpcodeTable) {
        const int g = entry.letters[0] - 'A';
        const BYTE second = static_cast<BYTE>(entry.letters[1]);
        d.index[g][second] = entry.number;
        d.check[g][entry.number] = second;
        // kHandlers is indexed by the opcode's value, so a row out of place would bind a command
        // to another command's handler.
        d.handlers[g][entry.number] = kHandlers[entry.op].handler;
    }
    return d;
}

// Guards the array bounds used by build_dispatch: a letter outside "A" to "F" has no row, and a
// number above 24 has no column. The number 0 is refused because cmd_FindHandler takes it for an
// unknown second byte.
constexpr bool numbers_fit()
{
    for (const OpcodeEntry& entry : kOpcodeTable)
        if (entry.letters[0] < 'A' || entry.letters[0] > 'F' || entry.number == 0 || entry.number > kLargestNumber)
            return false;
    return true;
}
static_assert(numbers_fit());

// Swapping two rows of kHandlers, or inserting an opcode in only one of the tables, stops the
// build here instead of misdirecting commands.
constexpr bool handlers_in_order()
{
    for (int i = 0; i < kOpcodeCount; ++i)
        if (kHandlers[i].op != i)
            return false;
    return true;
}
static_assert(handlers_in_order());

constexpr Dispatch kDispatch = build_dispatch();

}  // namespace

// No range check is needed, since the array has an entry for each value of a BYTE.
int cmd_OpcodeGroup(BYTE first)
{
    return kDispatch.group[first];
}

ReplayHandler cmd_FindHandler(BYTE first, BYTE second)
{
    const int group = kDispatch.group[first];
    // This turns away both OPCODE_NONE and OPCODE_PADDING, so the subtraction below cannot give a
    // negative row.
    if (group < OPCODE_FIRST_GROUP)
        return nullptr;
    const int g = group - OPCODE_FIRST_GROUP;
    const BYTE number = kDispatch.index[g][second];
    // If two opcodes of a group were given the same number, the later one would hold its check and
    // handler. The earlier one's second byte would then fail this comparison rather than reach the
    // wrong handler.
    if (number == 0 || kDispatch.check[g][number] != second)
        return nullptr;
    return kDispatch.handlers[g][number];
}
