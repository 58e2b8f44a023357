// The records the rendering module hands to the rendering engine, byte for byte as the engine
// reads them (little-endian, Windows x64 layout): the six initialisation records of
// HB_Initialize, the page records of every page start and the head of the job blocks. All but
// the colour block begin with their own size. Text fields are ANSI and NUL-terminated, of at
// most 259 characters.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

constexpr DWORD kHbTextChars = 259;  // the longest text a record field holds

// Duplex word of the job information.
constexpr WORD HB_DUPLEX_SIMPLEX = 1;
constexpr WORD HB_DUPLEX_LONG_EDGE = 2;
constexpr WORD HB_DUPLEX_SHORT_EDGE = 3;

// Word 22 of the integer block: what the module asks for, and the output kind that makes the
// job header carry the PCL XL stream header line.
constexpr int HB_OUTPUT_KIND_WORD = 22;
constexpr LONG HB_OUTPUT_KIND_ASKED = 0x6200;
constexpr LONG HB_OUTPUT_KIND_PCLXL = 7;

struct HbJobInfo {
    DWORD size;              // 296
    BYTE reserved4[12];
    WORD x_resolution;
    WORD y_resolution;
    WORD print_quality;      // setting 20
    WORD y_setting;          // setting 21
    WORD raster_x_resolution;
    WORD raster_y_resolution;
    WORD widest_page;        // dots
    WORD longest_page;       // dots
    char temp_file[260];     // a file of the engine's own, made for it
    WORD duplex;             // HB_DUPLEX_*
    WORD reserved294;
};
static_assert(sizeof(HbJobInfo) == 296);
static_assert(offsetof(HbJobInfo, x_resolution) == 16);
static_assert(offsetof(HbJobInfo, raster_x_resolution) == 24);
static_assert(offsetof(HbJobInfo, widest_page) == 28);
static_assert(offsetof(HbJobInfo, temp_file) == 32);
static_assert(offsetof(HbJobInfo, duplex) == 292);

struct HbEnginePath {
    DWORD size;              // 552
    DWORD reserved4;
    HANDLE printer;          // the spooler handle the engine writes its printer data to
    char path[520];          // the module directory and the engine's own name
    WORD reserved536;
    WORD pad538;
    DWORD reserved540;
    WORD reserved544;
    BYTE reserved546[6];
};
static_assert(sizeof(HbEnginePath) == 552);
static_assert(offsetof(HbEnginePath, printer) == 8);
static_assert(offsetof(HbEnginePath, path) == 16);
static_assert(offsetof(HbEnginePath, reserved536) == 536);
static_assert(offsetof(HbEnginePath, reserved540) == 540);
static_assert(offsetof(HbEnginePath, reserved544) == 544);
static_assert(offsetof(HbEnginePath, reserved546) == 546);

// 59 signed words, in and out.
constexpr int kHbIntWords = 59;
constexpr int kHbOptionIdFirst = 24;   // option ids from here
constexpr int kHbOptionSlots = 16;     // their values stand 16 words further on
struct HbIntBlock {
    LONG words[kHbIntWords];
};
static_assert(sizeof(HbIntBlock) == 236);

// No size field; only its first 128 bytes carry values.
constexpr DWORD kHbColorBlockSize = 14392;
struct HbColorBlock {
    DWORD reserved0;
    DWORD flags[3];
    DWORD white_point_gamma[6];  // white point, gamma, three times
    BYTE reserved40[12];
    WORD one;
    WORD colour_kind;            // 3 gray, 4 colour
    DWORD matching[3];
    BYTE levels[12];
    signed char adjustments[3][16];
    BYTE reserved128[kHbColorBlockSize - 128];
};
static_assert(sizeof(HbColorBlock) == kHbColorBlockSize);
static_assert(offsetof(HbColorBlock, flags) == 4);
static_assert(offsetof(HbColorBlock, white_point_gamma) == 16);
static_assert(offsetof(HbColorBlock, one) == 52);
static_assert(offsetof(HbColorBlock, colour_kind) == 54);
static_assert(offsetof(HbColorBlock, matching) == 56);
static_assert(offsetof(HbColorBlock, levels) == 68);
static_assert(offsetof(HbColorBlock, adjustments) == 80);

struct HbDebugPath {
    DWORD size;              // 268
    char path[260];
    DWORD reserved264;
};
static_assert(sizeof(HbDebugPath) == 268);
static_assert(offsetof(HbDebugPath, reserved264) == 264);

struct HbDataPath {
    DWORD size;              // 264
    char path[260];
};
static_assert(sizeof(HbDataPath) == 264);

// The page parameters, rewritten by the page set-up before every page start.
constexpr SHORT HB_PAPER_CUSTOM = 255;
struct HbPageRecord {
    DWORD size;              // 48
    SHORT paper_feed;
    SHORT paper_kind;        // HB_PAPER_CUSTOM for a custom size
    float left_margin;       // dots
    float top_margin;
    DWORD custom_width;      // tenths of a millimetre, custom sizes only
    DWORD custom_height;
    SHORT custom;            // 2 for a custom size
    SHORT media;             // the tray's media byte
    SHORT media_type;        // setting 266
    SHORT blank_side;        // 1 for a blank sheet side
    SHORT reserved32;
    SHORT duplex_side;       // 0 simplex, 1 front, 2 back
    float printable_width;   // dots
    float printable_height;
    DWORD reserved44;
};
static_assert(sizeof(HbPageRecord) == 48);
static_assert(offsetof(HbPageRecord, left_margin) == 8);
static_assert(offsetof(HbPageRecord, custom_width) == 16);
static_assert(offsetof(HbPageRecord, custom) == 24);
static_assert(offsetof(HbPageRecord, duplex_side) == 34);
static_assert(offsetof(HbPageRecord, printable_width) == 36);

constexpr SHORT HB_PAGE_MONOCHROME = 1;
constexpr SHORT HB_PAGE_COLOUR = 2;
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
static_assert(offsetof(HbPageExtension, turn) == 10);
static_assert(offsetof(HbPageExtension, paper_width_dots) == 12);

// A job header or trailer block: the data follows the two words, in the machine's order.
struct JobBlockHead {
    DWORD total;             // data length + 8
    DWORD length;            // data length
};
static_assert(sizeof(JobBlockHead) == 8);
