// The colour library the rendering module binds by name (model-data file 4): seven VLX_*
// entry points over LittleCMS 2 that adapt the colours of photographs in two passes, and the
// exports tests use (the call log and the answers they set).
//
// An engine holds one printer profile's proofing transform: sRGB through the profile (as the
// printer would print it, perceptual) and back to sRGB (relative colorimetric, soft proof),
// on triplets of blue, green, red bytes. Pixels are packed runs of width x height triplets.
// A picture may come in strips: the first pass sees every strip before the second converts
// any of them, so the levels fit the whole picture.
//
// Every entry but VLX_LoadVLX32 takes the engine first and answers 0 for success, or one of
// the negative codes below; an engine value the library never handed out (or has freed)
// answers VLX_BAD_ARGUMENT and touches nothing.
#pragma once

#include "platform/win32/types.h"

// ---- Answers ----------------------------------------------------------------------------------

constexpr int VLX_OK = 0;
constexpr int VLX_NOTHING_TO_CHANGE = 1;  // VLX_CreateParam_End32: the second pass may be left out
constexpr int VLX_BAD_ARGUMENT = -1;      // unknown engine, null pixels, a side over kVlxMaxSide
constexpr int VLX_BAD_ORDER = -2;         // a call the two-pass order does not allow now
constexpr int VLX_NO_MEMORY = -3;

// The largest width or height a strip may have (the image header holds 16-bit sides).
constexpr DWORD kVlxMaxSide = 65535;
// The largest profile file VLX_LoadVLX32 reads; larger ones are refused before reading.
constexpr DWORD kVlxMaxProfileBytes = 16u << 20;

// Modes (the value handed to VLX_CreateParam_Begin32): what the second pass applies. Any
// value not listed works as VLX_MODE_LEVELS_AND_PROOF.
constexpr DWORD VLX_MODE_LEVELS_AND_PROOF = 1;
constexpr DWORD VLX_MODE_PROOF_ONLY = 2;
constexpr DWORD VLX_MODE_LEVELS_ONLY = 3;

// ---- Entry points -------------------------------------------------------------------------------

extern "C" {

// Called once per document when the colour library is on: opens the ICC profile at the
// Windows path given (a printer-class profile of at most kVlxMaxProfileBytes, read whole and
// checked by LittleCMS) and builds its proofing transform. Answers the engine, or 0 when the
// profile cannot be used (the reason is noted in the call log); nothing is kept open.
ULONGLONG VLX_LoadVLX32(const WCHAR* profile_path);
// Called at the end of the document, after VLX_DeleteParam32: frees the engine.
int VLX_FreeVLX32(ULONGLONG engine);
// Called when a queue of strips is flushed, before the first pass: forgets what an earlier
// picture left and starts gathering for this one in the mode given.
int VLX_CreateParam_Begin32(ULONGLONG engine, DWORD mode);
// First pass, once per strip in order: gathers the strip's levels; the pixels are only read.
// A strip of no pixels adds nothing.
int VLX_CreateParam32(ULONGLONG engine, const BYTE* pixels, DWORD width, DWORD height);
// After the last strip of the first pass: fixes the levels of the picture. Answers 0 when the
// second pass changes pixels, VLX_NOTHING_TO_CHANGE when every strip would come out of
// VLX_ColorConvert32 as it went in.
int VLX_CreateParam_End32(ULONGLONG engine);
// Second pass, once per strip in order: the strip's pixels with the levels and then the
// proofing transform applied (as the mode asks) into `work`, which holds as many bytes.
int VLX_ColorConvert32(ULONGLONG engine, const BYTE* pixels, BYTE* work, DWORD width, DWORD height);
// After the second pass (and before VLX_FreeVLX32): drops the picture's levels. Harmless
// when there are none, so it may be called twice.
int VLX_DeleteParam32(ULONGLONG engine);

// ---- For tests ----------------------------------------------------------------------------------

// The calls received since the last reset, one a line, oldest first:
// "VLX_LoadVLX32(<path>) = #1" (engines are numbered in the order they were made, 0 for none),
// "VLX_CreateParam_Begin32(#1,1) = 0", "VLX_CreateParam32(#1,<width>,<height>) = 0",
// "VLX_CreateParam_End32(#1) = 1", "VLX_ColorConvert32(#1,<width>,<height>) = 0",
// "VLX_DeleteParam32(#1) = 0", "VLX_FreeVLX32(#1) = 0"; an engine value never handed out is
// shown in hexadecimal. A line "note: ..." after a call says why it failed or that its answer
// was set by the test.
const char* colour_library_calls();
// The nth next call (1 the next) of the entry point named answers `answer` in place of its
// own, once. The call still does its work, except VLX_LoadVLX32, which then opens nothing and
// answers `answer` as the engine. Several answers may be pending at once.
void colour_library_set_answer(const char* function_name, int nth, long long answer);
// Engines made and not yet freed.
int colour_library_engines();
// Clears the call log, the pending answers and the engine numbering (live engines stay).
void colour_library_reset();
}

// ---- The binding, as a caller makes it ------------------------------------------------------------

using VlxLoadFn = ULONGLONG (*)(const WCHAR*);
using VlxFreeFn = int (*)(ULONGLONG);
using VlxBeginFn = int (*)(ULONGLONG, DWORD);
using VlxParamFn = int (*)(ULONGLONG, const BYTE*, DWORD, DWORD);
using VlxEndFn = int (*)(ULONGLONG);
using VlxDeleteFn = int (*)(ULONGLONG);
using VlxConvertFn = int (*)(ULONGLONG, const BYTE*, BYTE*, DWORD, DWORD);

// The seven entry points in the order the caller keeps them, and their export names in the
// same order.
struct VlxEntryPoints {
    VlxLoadFn load;
    VlxFreeFn free;
    VlxBeginFn begin;
    VlxParamFn param;
    VlxEndFn end;
    VlxDeleteFn remove;
    VlxConvertFn convert;
};
static_assert(sizeof(VlxEntryPoints) == 56);

inline constexpr const char* kVlxEntryNames[7] = {
    "VLX_LoadVLX32",          "VLX_FreeVLX32",      "VLX_CreateParam_Begin32", "VLX_CreateParam32",
    "VLX_CreateParam_End32", "VLX_DeleteParam32", "VLX_ColorConvert32",
};
