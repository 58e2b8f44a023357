// The ColorContext: what the colour conversion of one document needs, built once from its
// settings at the document start (adjustment matrices, gray adjustments, a white-point or ICC
// profile table, the colour library), and the conversions of text and graphics colours, of
// images drawn at once, and of the queued strips of a picture through the colour library.
//
// Colours are triplets in the device palette's order (blue, green, red); gray results are one
// byte a pixel counting ink (0 white, 255 black).
//
// Life: clr_OpenContext at the document start -> clr_BeginImage before every image blit,
// the conversions as marks come, clr_ConvertQueue when the image queue is flushed ->
// clr_CloseContext at the document end.
#pragma once

#include "driver_core/settings/color_adjust.h"
#include "outside/colour_library/vlx_library.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"
#include "render/frontend/colour_table.h"

struct PDEV;
struct BlitBlockCache;

// Build flags: what the settings asked for.
constexpr WORD CLR_BUILD_TEXT_MATRIX = 0x01;
constexpr WORD CLR_BUILD_TEXT_GRAY = 0x02;
constexpr WORD CLR_BUILD_GRAPHICS_MATRIX = 0x04;
constexpr WORD CLR_BUILD_GRAPHICS_GRAY = 0x08;
constexpr WORD CLR_BUILD_IMAGE_MATRIX = 0x10;
constexpr WORD CLR_BUILD_COMMON_MATRIX = 0x20;
constexpr WORD CLR_BUILD_COMMON_GRAY = 0x40;
constexpr WORD CLR_BUILD_WHITE_POINT = 0x80;
constexpr WORD CLR_BUILD_PROFILE_1 = 0x100;
constexpr WORD CLR_BUILD_PROFILE_2 = 0x200;
constexpr WORD CLR_BUILD_LIBRARY = 0x400;

// Steps of a text or graphics conversion.
constexpr WORD CLR_STEP_GRAY_ROUTE = 0x01;
constexpr WORD CLR_STEP_MATRIX = 0x02;
constexpr WORD CLR_STEP_GRAY_ADJUST = 0x04;
constexpr WORD CLR_STEP_WHITE_POINT = 0x08;
constexpr WORD CLR_STEP_PROFILE = 0x10;
constexpr WORD CLR_STEP_FORCED_BLACK = 0x20;
// Steps for images (the matrix, white-point and profile steps share the values above).
constexpr WORD CLR_STEP_GRAY_OUTPUT = 0x20;
constexpr WORD CLR_STEP_LIBRARY = 0x100;  // the colour library is in use: images are queued

// Object kinds of clr_ConvertColors.
constexpr int CLR_KIND_TEXT = 0;
constexpr int CLR_KIND_GRAPHICS = 1;

// Results of the conversions.
constexpr int CLR_COLOUR = 1;
constexpr int CLR_GRAY = 2;
// Results of clr_OpenContext.
constexpr int CLR_BAD_ARGUMENTS = -1;
constexpr int CLR_NO_MEMORY = -2;
constexpr int CLR_PROFILE_1_REFUSED = -3;
constexpr int CLR_PROFILE_2_REFUSED = -4;
// Results of clr_ConvertImage and clr_ConvertQueue.
constexpr int CLR_TOO_LARGE = -5;       // a side above 65535
constexpr int CLR_LIBRARY_FAILED = -6;  // a call of the colour library failed

// clr_QueueMode.
constexpr int CLR_QUEUE_ON = 4;
constexpr int CLR_QUEUE_OFF = 3;

// The file numbers of the model data that name the colour library's profile and module.
constexpr WORD kColourProfileFileNumber = 1;
constexpr WORD kColourLibraryFileNumber = 4;
// The tag the blits pass to the image-series decision.
constexpr WORD kBlitSeriesTag = 3;

// Gain and offset of the gray output of one object kind, 16.16.
struct GrayAdjust {
    LONG gain;
    LONG offset;
};

struct ColorContext {
    WORD build_flags;                   // CLR_BUILD_*
    WORD text_steps;                    // of the latest text conversion
    WORD graphics_steps;                // of the latest graphics conversion
    WORD image_steps;                   // set before every image blit
    ColourTable* white_point_table;     // table 1 built from the white point, or none
    ColourTable* profile_table;         // table 1 from profile 1, for text and graphics
    ColourTable* image_profile_table;   // table 2, or table 1 when shared
    ColorAdjustMatrix* text_matrix;     // each may point to the common matrix
    ColorAdjustMatrix* graphics_matrix;
    ColorAdjustMatrix* image_matrix;
    GrayAdjust* text_gray;
    GrayAdjust* graphics_gray;
    ULONGLONG engine;                   // VLX_LoadVLX32's answer; 0 while the library is not in use
    ColourTable tables[2];
    ColorAdjustMatrix matrices[3];      // A, B, C
    GrayAdjust gray[2];                 // A, B
    HMODULE library;
    VlxEntryPoints vlx;
    BYTE library_mode;                  // setting 291
};
static_assert(sizeof(ColorContext) == 3704);

// Gain = 1 + c x 0.003 and offset = b x 0.5 + (1 - gain) x 255 (b and c clamped to -100..100).
void clr_BuildGrayAdjust(GrayAdjust* out, SHORT brightness, SHORT contrast);
// One gray byte through the adjustment, clamped to 0..255.
BYTE clr_AdjustGray(const GrayAdjust* adjust, BYTE value);

// Builds the context of a document from its settings image and block; `resources` gives the
// text of the refused-profile box, `printer` the model data's names of the colour library.
// 0 with the context; CLR_BAD_ARGUMENTS, CLR_NO_MEMORY, or the code of a refused profile the
// user chose not to print without (Cancel), each with no context left behind.
int clr_OpenContext(ColorContext** out, const BYTE* settings_image, const BYTE* settings_block, HMODULE resources,
                    HANDLE printer);
// Releases every table once, the library's engine and module, and the context.
void clr_CloseContext(ColorContext* context);

// Converts a run of width x height triplets of text (kind 0) or graphics (kind 1) colours from
// `data` into `out` (which may be `data`): CLR_COLOUR with triplets, CLR_GRAY with one ink byte
// each, -1 for another kind or a bad argument. `state` and `trust_state` feed the gray test.
int clr_ConvertColors(ColorContext* context, const DWORD* state, PDEV* pdev, const BYTE* data, BYTE* out, LONG width,
                      LONG height, int kind, int trust_state);
// Converts an image drawn at once: the pixels of triplets (kind 4, 24 bits) into `out`, or the
// `entries` triplets of an indexed image's palette (kind 11, 1, 4 or 8 bits) into
// `palette_out`. `black_and_white` adds the gray output. CLR_COLOUR, CLR_GRAY (one byte a pixel
// or entry), CLR_TOO_LARGE for a side over 65535, -1 otherwise.
int clr_ConvertImage(ColorContext* context, const BYTE* data, BYTE* out, LONG width, LONG height, const BYTE* palette,
                     BYTE* palette_out, DWORD entries, LONG colour_kind, LONG bits, int black_and_white);

// The image-series decision before every image blit: sets the image steps, and while the
// colour library is in use keeps queueing on for the strips of one picture, flushing the queue
// when a new picture begins and turning queueing off (after a flush) for any other image.
// 0, or -1 when a flush it asked for failed.
int clr_BeginImage(ColorContext* context, BlitBlockCache* list, PDEV* pdev, LONG width, LONG height, LONG bits,
                   LONG rop_kind, LONG rop_value, WORD tag);
// CLR_QUEUE_ON while images are queued for the colour library, else CLR_QUEUE_OFF.
int clr_QueueMode(const ColorContext* context);
// The two passes over every queued strip, in order: the tables, the library's first pass,
// then the library's conversion and the matrix; `keep_library` 0 leaves the library out.
// 0; CLR_LIBRARY_FAILED, CLR_NO_MEMORY, or -1 for a damaged list.
int clr_ConvertQueue(ColorContext* context, BlitBlockCache* list, int keep_library);
