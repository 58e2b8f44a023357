// The binding of the outside rendering engine: its 59 entry points, the per-document engine
// state, the counted blocks that live between two engine calls, and the set-up and teardown of
// one document's engine.
//
// hbl_Setup loads and initialises the engine at the document start; every drawing and job
// operation goes through the adapters (render/device/engine_adapters.h); hbl_Teardown finalises and
// unloads it at the document end or when the surface or the device context goes. After the
// teardown the channel holds no engine state and its allocation counter is 0 again, unless a
// block of the document was never given back (traced as "Memory Error").
#pragma once

#include "outside/render_engine/hb_engine.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DeviceChannel;
struct PDEV;

// The entry points (HB_ENTRY_POINTS, in slot order) as the engine declares them. All 59 must
// be found; DrawScanline, DrawFont, GetMemSize, SetLogFont, DrawCodeFont and ErrorFinalize are
// required but never called.
// The engine's module and its entry points, filled in slot order by hbl_LoadEngine.
struct HbFunctionTable {
    HMODULE module;
#define HB_SLOT(name) decltype(&HB_##name) name;
    HB_ENTRY_POINTS(HB_SLOT)
#undef HB_SLOT
};
constexpr int kHbEntryPoints = 59;
static_assert(sizeof(HbFunctionTable) == (1 + kHbEntryPoints) * sizeof(void*));

// The image or image mask whose data is being gathered.
constexpr DWORD HB_IMAGE_NONE = 0;
constexpr DWORD HB_IMAGE_MASK = 1;
constexpr DWORD HB_IMAGE = 2;
struct HbPendingImage {
    BYTE* command;           // the copy of the image or image-mask command
    DWORD kind;              // HB_IMAGE_*
    BYTE* data;              // mask bytes first, then image bytes
    DWORD expected;
    DWORD received;
    BYTE* palette;           // the image's palette copy, or none
};

// The background of hatch and mask patterns; all zero (no colour kind) until one is set.
struct HbPatternBackground {
    BYTE target;
    BYTE kind;               // 3 gray, 4 colour
    BYTE mode;
    DWORD colour;            // 0x00RRGGBB
};

// One document's engine, held by its channel from hbl_Setup to hbl_Teardown.
struct HbEngineState {
    HbIntBlock* int_block;
    HbEnginePath* engine_path;
    HbColorBlock* color_block;
    HbJobInfo* job_info;
    HbDebugPath* debug_path;
    BYTE* job_header;        // JobBlocks: HbJobBlockHead and data, set by the job-block builder
    BYTE* job_trailer;
    HbPageRecord page_record;
    HbPageExtension page_extension;
    SHORT left_margin;       // tenths of a millimetre, set by the page set-up
    SHORT top_margin;
    void* engine;            // the handle HB_Initialize answered
    HbPendingImage pending;
    HbPatternBackground background;
    HbFunctionTable* table;
    WCHAR engine_file[MAX_PATH];  // the file made for the engine's own use, deleted at teardown
};

// The module's debug-trace hook: what went wrong inside, with a caption, for the diagnostics
// trace only.
void hbl_DebugTrace(LPCWSTR caption, LPCWSTR text);

// A zero-filled block of `size` bytes counted in the channel; none (and nothing counted) for a
// size of 0 or when it cannot be had.
void* CD_MALLOC(DeviceChannel* channel, DWORD size);
// Frees a counted block; none is ignored.
void CD_FREE(DeviceChannel* channel, void* block);

// Frees the pending image's copy, data and palette and clears it.
void hbl_DropPendingImage(DeviceChannel* channel, HbPendingImage* pending);

// a × b ÷ c rounded half up (the quotient, plus one when ten times the remainder divided by c
// exceeds 4); 0 for a c of 0. The float form also gives the exact quotient.
LONG hbl_ScaleRound(LONG a, LONG b, LONG c);
LONG hbl_ScaleRoundF(LONG a, LONG b, LONG c, float* exact);

// Called by DrvStartDoc once the job is prepared and the channel exists: builds the integer
// block and the engine path, loads the engine, builds the colour block, the job information
// and the debug path, and initialises the engine. 0, or -1 at the first step that fails; what
// was built stays in the channel's engine state for hbl_Teardown.
int hbl_Setup(PDEV* pdev);
// The engine's file name from the model data (file 12, "?S" read as "zd"), the module loaded
// and all 59 entry points found: 0, or -1 with nothing left loaded.
int hbl_LoadEngine(PDEV* pdev, HbEngineState* state);
// Finalises the engine, frees every record, block and pending image, unloads the module and
// clears the channel's engine state: 0, or HB_Finalize's result. Without an engine state it
// does nothing and answers 0, so repeated calls are harmless.
int hbl_Teardown(DeviceChannel* channel);
