// The opcodes of the recorded command stream: 72 two-letter opcodes in the groups "A" to "F",
// each with its number in its group. The device layer writes every command by its opcode's name
// from this table, and the replay (render/replay/command_dispatch.h) finds each command's
// handler from the same table, so writer and reader cannot disagree on a code.
#pragma once

#include "platform/win32/types.h"

// Names the recorded commands and ties each name to the two letters that stand for it in the
// stream. The enum value is an index into kOpcodeTable, where CommandWriter::opcode looks up the
// letters it writes; the value itself is not written. Enum and table must therefore keep the same
// order, which a compile-time check enforces. A new opcode needs a place in both at the same
// position, and letters that no other entry uses.
enum Opcode : BYTE {
    OP_RECTANGLE_CLIP,          OP_CLIP_PATH,               OP_LINE_WIDTH,              OP_LINE_CAP,
    OP_LINE_JOIN,               OP_MITER_LIMIT,             OP_ADJUST_STROKE,           OP_FILL_MODE,
    OP_DRAW_MODE,               OP_ROP_MODE,                OP_SOLID_COLOR,             OP_HATCH_PATTERN,
    OP_MASK_PATTERN,            OP_RASTER_PATTERN,          OP_REJECTED_BC,             OP_INIT_CLIP,
    OP_AXIS,                    OP_LINE_TYPE_F,             OP_LINE_TYPE,               OP_RECTANGLE_CLIP_F,
    // Names ending in _F share their letters with the plain command, the second in lower case:
    // "AD" is OP_LINE_WIDTH and "Ad" is OP_LINE_WIDTH_F. Comparing codes must keep the case apart.
    OP_LINE_WIDTH_F,            OP_MITER_LIMIT_F,           OP_HATCH_PATTERN_F,         OP_MASK_PATTERN_F,

    // Group "B" starts at value 24. A value is the group's start plus the entry's number less 1:
    // OP_MOVE_POINT_F is number 4, so 24 + 4 - 1 = 27.
    OP_INIT_PATH,               OP_CLOSE_PATH,              OP_DRAW_PATH,               OP_MOVE_POINT_F,
    OP_LINE_PATH_F,             OP_RECTANGLE_PATH_F,        OP_MOVE_POINT,              OP_REJECTED_B0,
    OP_LINE_PATH,               OP_RECTANGLE_PATH,          OP_ELLIPSE_ARC_PATH,        OP_ELLIPSE_CHORD_PATH,
    OP_ELLIPSE_PIE_PATH,        OP_BEZIER_PATH,             OP_ROUND_RECTANGLE_PATH,

    OP_RUN_LIST,                OP_POLY_LINE,               OP_RECTANGLE,               OP_IMAGE_MASK,
    OP_IMAGE,                   OP_REJECTED_LR,             OP_CIRCLE_ARC,              OP_ELLIPSE_ARC,
    OP_ELLIPSE_CHORD,           OP_CIRCLE_PIE,              OP_BEZIER,                  OP_RECTANGLE_F,
    OP_ROUND_RECTANGLE,         OP_ELLIPSE_PIE,             OP_POLY_LINE_F,

    // Group "D" starts at value 54. The tail of a name is no guide to its letters: OP_REJECTED_HL
    // is "DL", although OP_BACKGROUND_DC is "DC".
    OP_DROPPED_DI,              OP_DROPPED_DA,              OP_REJECTED_EF,             OP_BACKGROUND_DC,
    OP_REJECTED_HL,             OP_REJECTED_HS,             OP_DROPPED_DD,              OP_SKIPPED_DH,
    OP_DATA_FONT,               OP_REJECTED_FE,

    OP_START_JOB,               OP_END_JOB,                 OP_END_PAGE,                OP_START_PAGE,

    // Case alone separates two codes of this group: "Fa" is OP_REJECTED_PR and "FA" is
    // OP_PATTERN_RESOLUTION.
    OP_SHOW_PAGE,               OP_GRAPHICS_MODE,           OP_REJECTED_PR,             OP_PATTERN_RESOLUTION,

    // Has to stay last: it comes out as 72, the number of opcodes before it, and sizes the table.
    kOpcodeCount
};

// One table row; op repeats the row's own index so that the order can be checked.
struct OpcodeEntry {
    Opcode op;
    // Two letters and the terminating zero; only the two letters go into the stream.
    char letters[3];
    BYTE number;             // 1 and up within the group
};

// In the order of Opcode.
inline constexpr OpcodeEntry kOpcodeTable[kOpcodeCount] = {
    {OP_RECTANGLE_CLIP, "AB", 1},         {OP_CLIP_PATH, "AC", 2},              {OP_LINE_WIDTH, "AD", 3},
    {OP_LINE_CAP, "AE", 4},               {OP_LINE_JOIN, "AF", 5},              {OP_MITER_LIMIT, "AG", 6},
    {OP_ADJUST_STROKE, "AI", 7},          {OP_FILL_MODE, "AJ", 8},              {OP_DRAW_MODE, "AK", 9},
    {OP_ROP_MODE, "AL", 10},              {OP_SOLID_COLOR, "AM", 11},           {OP_HATCH_PATTERN, "AN", 12},
    {OP_MASK_PATTERN, "AO", 13},          {OP_RASTER_PATTERN, "AP", 14},        {OP_REJECTED_BC, "AQ", 15},
    {OP_INIT_CLIP, "AR", 16},             {OP_AXIS, "Aa", 17},                  {OP_LINE_TYPE_F, "Ah", 18},
    {OP_LINE_TYPE, "AH", 19},             {OP_RECTANGLE_CLIP_F, "Ab", 20},      {OP_LINE_WIDTH_F, "Ad", 21},
    {OP_MITER_LIMIT_F, "Ag", 22},         {OP_HATCH_PATTERN_F, "An", 23},       {OP_MASK_PATTERN_F, "Ao", 24},

    {OP_INIT_PATH, "BA", 1},              {OP_CLOSE_PATH, "BC", 2},             {OP_DRAW_PATH, "BD", 3},
    {OP_MOVE_POINT_F, "Bb", 4},           {OP_LINE_PATH_F, "Bp", 5},            {OP_RECTANGLE_PATH_F, "Bv", 6},
    {OP_MOVE_POINT, "BB", 7},             {OP_REJECTED_B0, "B0", 8},            {OP_LINE_PATH, "BP", 9},
    {OP_RECTANGLE_PATH, "BV", 10},        {OP_ELLIPSE_ARC_PATH, "Br", 11},      {OP_ELLIPSE_CHORD_PATH, "Bs", 12},
    {OP_ELLIPSE_PIE_PATH, "Bo", 13},      {OP_BEZIER_PATH, "Bu", 14},           {OP_ROUND_RECTANGLE_PATH, "Bw", 15},

    {OP_RUN_LIST, "C,", 1},               {OP_POLY_LINE, "CA", 2},              {OP_RECTANGLE, "CG", 3},
    {OP_IMAGE_MASK, "Cp", 4},             {OP_IMAGE, "Cq", 5},                  {OP_REJECTED_LR, "C!", 6},
    {OP_CIRCLE_ARC, "Cb", 7},             {OP_ELLIPSE_ARC, "Cc", 8},            {OP_ELLIPSE_CHORD, "Cd", 9},
    {OP_CIRCLE_PIE, "Ce", 10},            {OP_BEZIER, "Cf", 11},                {OP_RECTANGLE_F, "Cg", 12},
    {OP_ROUND_RECTANGLE, "Ch", 13},       {OP_ELLIPSE_PIE, "Cj", 14},           {OP_POLY_LINE_F, "Ca", 15},

    {OP_DROPPED_DI, "DI", 1},             {OP_DROPPED_DA, "DA", 2},             {OP_REJECTED_EF, "Db", 3},
    {OP_BACKGROUND_DC, "DC", 4},          {OP_REJECTED_HL, "DL", 5},            {OP_REJECTED_HS, "DM", 6},
    {OP_DROPPED_DD, "DD", 7},             {OP_SKIPPED_DH, "DH", 8},             {OP_DATA_FONT, "DE", 9},
    {OP_REJECTED_FE, "DF", 10},

    {OP_START_JOB, "EA", 1},              {OP_END_JOB, "EB", 2},                {OP_END_PAGE, "ED", 3},
    {OP_START_PAGE, "Ec", 4},

    {OP_SHOW_PAGE, "FB", 1},              {OP_GRAPHICS_MODE, "FF", 2},          {OP_REJECTED_PR, "Fa", 3},
    {OP_PATTERN_RESOLUTION, "FA", 4},
};

// Walks the table at compile time and compares each row's op with its index. Letters and numbers
// are not compared, so they need care when a row is edited.
constexpr bool opcodes_in_order()
{
    for (int i = 0; i < kOpcodeCount; ++i)
        if (kOpcodeTable[i].op != i)
            return false;
    return true;
}
// Swapped rows stop the build here. So does an opcode added to the enum without a row: the table's
// last element is then zero-filled, and its op of 0 does not match its index.
static_assert(opcodes_in_order());
