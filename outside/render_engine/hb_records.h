// The records the rendering module hands to the rendering engine: its initialisation records,
// the page records of every page start, the job blocks and the glyph records, byte for byte.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// ---- Constants ---------------------------------------------------------------------------

constexpr DWORD HB_JOB_INFO_SIZE = 296;
constexpr DWORD HB_ENGINE_PATH_SIZE = 552;
constexpr DWORD HB_INT_BLOCK_SIZE = 236;
constexpr DWORD HB_COLOR_BLOCK_SIZE = 14392;
constexpr DWORD HB_DEBUG_PATH_SIZE = 268;
constexpr DWORD HB_DATA_PATH_SIZE = 264;
constexpr DWORD HB_PAGE_RECORD_SIZE = 48;
constexpr DWORD HB_PAGE_EXTENSION_SIZE = 20;

// Word 22 of the integer block: what the module asks for, and the output kind we answer.
constexpr int HB_OUTPUT_KIND_WORD = 22;
constexpr LONG HB_OUTPUT_KIND_ASKED = 0x6200;
constexpr LONG HB_OUTPUT_KIND_PCLXL = 7;

// Duplex word of the job information.
constexpr WORD HB_DUPLEX_SIMPLEX = 1;
constexpr WORD HB_DUPLEX_LONG_EDGE = 2;
constexpr WORD HB_DUPLEX_SHORT_EDGE = 3;

// Colour word of the page extension.
constexpr SHORT HB_PAGE_MONOCHROME = 1;
constexpr SHORT HB_PAGE_COLOUR = 2;

// Paper kind of the page record that names no fixed paper.
constexpr SHORT HB_PAPER_CUSTOM = 255;

// ---- Initialisation records (each passed by pointer to HB_Initialize) ----------------------

struct HbJobInfo {
    DWORD size;              // 296
    BYTE reserved4[12];
    WORD x_resolution;       // dots per inch across
    WORD y_resolution;       // dots per inch down
    WORD print_quality;
    WORD y_setting;
    WORD raster_x_resolution;
    WORD raster_y_resolution;
    WORD widest_page;        // dots
    WORD longest_page;       // dots
    char temp_file[260];     // ANSI, NUL-terminated
    WORD duplex;             // HB_DUPLEX_*
    WORD reserved294;
};
static_assert(sizeof(HbJobInfo) == 296);
static_assert(offsetof(HbJobInfo, x_resolution) == 16);
static_assert(offsetof(HbJobInfo, widest_page) == 28);
static_assert(offsetof(HbJobInfo, temp_file) == 32);
static_assert(offsetof(HbJobInfo, duplex) == 292);

struct HbEnginePath {
    DWORD size;              // 552
    DWORD reserved4;
    HANDLE printer;          // the spooler printer handle the engine writes its data to
    char path[520];          // ANSI: the driver directory and the engine's own name
    WORD reserved536;
    WORD pad538;
    DWORD reserved540;
    WORD reserved544;
    BYTE reserved546[6];
};
static_assert(sizeof(HbEnginePath) == 552);
static_assert(offsetof(HbEnginePath, printer) == 8);
static_assert(offsetof(HbEnginePath, path) == 16);
static_assert(offsetof(HbEnginePath, reserved540) == 540);
static_assert(offsetof(HbEnginePath, reserved546) == 546);

// 59 signed words, in and out: word 0 is its size, word 22 the output kind.
struct HbIntBlock {
    LONG words[59];
};
static_assert(sizeof(HbIntBlock) == 236);

// No size field; only its first 128 bytes carry values.
struct HbColorBlock {
    DWORD reserved0;
    DWORD flags[3];
    DWORD white_point_gamma[6];
    BYTE reserved40[12];
    WORD one;
    WORD colour_kind;
    DWORD matching[3];
    BYTE levels[12];
    BYTE adjustments[3][16];
    BYTE reserved128[HB_COLOR_BLOCK_SIZE - 128];
};
static_assert(sizeof(HbColorBlock) == HB_COLOR_BLOCK_SIZE);
static_assert(offsetof(HbColorBlock, one) == 52);
static_assert(offsetof(HbColorBlock, matching) == 56);
static_assert(offsetof(HbColorBlock, adjustments) == 80);

struct HbDebugPath {
    DWORD size;              // 268
    char path[260];
    DWORD reserved264;
};
static_assert(sizeof(HbDebugPath) == 268);

struct HbDataPath {
    DWORD size;              // 264
    char path[260];
};
static_assert(sizeof(HbDataPath) == 264);

// ---- Page records (HB_StartPage) -----------------------------------------------------------

struct HbPageRecord {
    DWORD size;              // 48
    SHORT paper_feed;
    SHORT paper_kind;        // HB_PAPER_CUSTOM for a custom size
    float left_margin;       // dots
    float top_margin;        // dots
    DWORD custom_width;      // tenths of a millimetre, custom sizes only
    DWORD custom_height;
    SHORT custom;            // 2 for a custom size
    SHORT media;             // the tray's media byte
    SHORT media_type;
    SHORT blank_side;        // 1 for a blank sheet side
    SHORT reserved32;
    SHORT duplex_side;       // 0 simplex, 1 front, 2 back
    float printable_width;   // dots
    float printable_height;
    DWORD reserved44;
};
static_assert(sizeof(HbPageRecord) == 48);
static_assert(offsetof(HbPageRecord, custom_width) == 16);
static_assert(offsetof(HbPageRecord, duplex_side) == 34);
static_assert(offsetof(HbPageRecord, printable_width) == 36);

struct HbPageExtension {
    DWORD size;              // 20
    SHORT colour;            // HB_PAGE_MONOCHROME or HB_PAGE_COLOUR
    SHORT paper_width;       // dots, rounded
    SHORT paper_height;
    SHORT turn;              // 1, or 3
    float paper_width_dots;
    float paper_height_dots;
};
static_assert(sizeof(HbPageExtension) == 20);
static_assert(offsetof(HbPageExtension, paper_width_dots) == 12);

// ---- Job blocks (HB_SendJobHeader, HB_SendJobTrailer) --------------------------------------

// A job header or trailer: the payload follows the two words.
struct HbJobBlockHead {
    DWORD total;             // payload length + 8
    DWORD length;            // payload length
};
static_assert(sizeof(HbJobBlockHead) == 8);

// ---- Glyph records (HB_DrawDataFont) --------------------------------------------------------

constexpr BYTE HB_GLYPH_OUTLINE = 1;
constexpr BYTE HB_GLYPH_BITMAP = 2;

// Outline glyph: this head, points (two floats each, device pixels from the glyph's
// position), then the operations two to a byte, the first in the high nibble.
struct HbOutlineGlyphHead {
    BYTE type;               // 1
    BYTE embolden;           // 0, or the emboldening step + 8
    BYTE reserved2;
    BYTE italic;             // 1 when italic is simulated
    DWORD size;              // the whole record
    float em_points;
    WORD points;
    WORD operations;
};
static_assert(sizeof(HbOutlineGlyphHead) == 16);

// Outline operations.
constexpr BYTE HB_GLYPH_OP_BEGIN = 1;
constexpr BYTE HB_GLYPH_OP_LINE = 2;
constexpr BYTE HB_GLYPH_OP_BEZIER = 4;
constexpr BYTE HB_GLYPH_OP_CLOSE = 5;
constexpr BYTE HB_GLYPH_OP_END = 6;

// Bitmap glyph: this head, then the rows, then filler up to the record's size.
#pragma pack(push, 1)
struct HbBitmapGlyphHead {
    DWORD type;              // 2
    DWORD size;
    float origin_x;          // top-left corner from the glyph's position
    float origin_y;
    WORD height;
    WORD width;
    BYTE row_bytes;          // (width + 7) / 8
    BYTE one;
};
#pragma pack(pop)
static_assert(sizeof(HbBitmapGlyphHead) == 22);
