// The binding of the outside rendering engine: its 59 entry points, the per-document engine
// state, the counted blocks that live between two engine calls, and the set-up and teardown of
// one document's engine.
//
// hbl_Setup loads and initialises the engine at the document start; every drawing and job
// operation goes through the adapters (render/job/engine_adapters.h); hbl_Teardown finalises and
// unloads it at the document end or when the surface or the device context goes. After the
// teardown the channel holds no engine state and its allocation counter is 0 again, unless a
// block of the document was never given back (traced as "Memory Error").
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"
#include "render/job/engine_records.h"

struct DeviceChannel;
struct PDEV;

// The entry points in slot order (slot 1 first): name, result, parameters after the engine
// handle. All 59 must be found; DrawScanline, DrawFont, GetMemSize, SetLogFont, DrawCodeFont
// and ErrorFinalize are required but never called, so their parameters are left out.
#define HB_ENTRY_POINTS(X)                                                                                        \
    X(SetAxis, int, (void*, float, float, float, float, float, float))                                             \
    X(InitClip, int, (void*))                                                                                     \
    X(SetRectangleClip, int, (void*, WORD, const LONG*, const LONG*))                                             \
    X(ClipPath, int, (void*, WORD))                                                                               \
    X(SetLineWidth, int, (void*, float))                                                                          \
    X(SetLineCap, int, (void*, WORD))                                                                             \
    X(SetLineJoin, int, (void*, WORD))                                                                            \
    X(SetMiterLimit, int, (void*, float))                                                                         \
    X(SetLineType, int, (void*, WORD, float, WORD, const float*))                                                 \
    X(AdjustStroke, int, (void*, LONG))                                                                           \
    X(SetFillMode, int, (void*, WORD))                                                                            \
    X(SetDrawMode, int, (void*, WORD))                                                                            \
    X(SetRopMode, int, (void*, WORD, DWORD))                                                                      \
    X(SetSolidColor, int, (void*, WORD, WORD, const BYTE*))                                                       \
    X(SetHatchPattern, int, (void*, const LONG*, WORD, WORD, WORD, DWORD, const BYTE*, const BYTE*, WORD, BYTE))  \
    X(SetMaskPattern, int,                                                                                        \
      (void*, const LONG*, WORD, WORD, WORD, DWORD, const BYTE*, const BYTE*, WORD, WORD, WORD, const BYTE*))     \
    X(SetRasterPattern, int, (void*, const LONG*, WORD, WORD, WORD, WORD, WORD, WORD, DWORD, const BYTE*))       \
    X(SetGraphicsMode, int, (void*, WORD, WORD))                                                                  \
    X(InitPath, int, (void*))                                                                                     \
    X(ClosePath, int, (void*))                                                                                    \
    X(DrawPath, int, (void*))                                                                                     \
    X(AddLinePath, int, (void*, WORD, const float*))                                                              \
    X(AddRectanglePath, int, (void*, float, float))                                                               \
    X(DrawLine, int, (void*, WORD, const float*))                                                                 \
    X(DrawScanline, int, (void*))                                                                                 \
    X(DrawRectangle, int, (void*, float, float, float, float, WORD))                                              \
    X(DrawImageMask, int,                                                                                         \
      (void*, float, float, float, float, float, float, float, float, WORD, WORD, DWORD, DWORD, const BYTE*))     \
    X(DrawImage, int,                                                                                             \
      (void*, float, float, float, float, float, float, float, float, WORD, WORD, DWORD, DWORD, DWORD, DWORD,     \
       WORD, WORD, WORD, WORD, const BYTE*, WORD, WORD, WORD, DWORD, const BYTE*, const BYTE*, ULONGLONG))         \
    X(DrawFont, int, (void*))                                                                                     \
    X(StartJob, int, (void*, WORD))                                                                               \
    X(EndJob, int, (void*))                                                                                       \
    X(StartPage, int, (void*, const HbPageExtension*, const HbEnginePath*, const HbPageRecord*))                   \
    X(EndPage, int, (void*, void*))                                                                               \
    X(ShowPage, int, (void*))                                                                                     \
    X(SetPatternResolution, int, (void*, WORD))                                                                   \
    X(SetColorParameter, int, (void*, const HbColorBlock*))                                                       \
    X(MovePoint, int, (void*, float, float))                                                                      \
    X(Initialize, void*, (HbJobInfo*, HbEnginePath*, HbIntBlock*, HbColorBlock*, HbDebugPath*, HbDataPath*))      \
    X(Finalize, int, (void*))                                                                                     \
    X(GetMemSize, int, (void*))                                                                                   \
    X(AddEllipseArcPath, int, (void*, float, float, float, float, float, float))                                   \
    X(AddEllipseChordPath, int, (void*, float, float, float, float, float, float))                                 \
    X(AddEllipsePiePath, int, (void*, float, float, float, float, float, float))                                   \
    X(AddBezierPath, int, (void*, WORD, const float*))                                                            \
    X(AddRoundRectanglePath, int, (void*, float, float, float, float, float, float))                               \
    X(DrawCircleArc, int, (void*, float, float, float, float, float))                                             \
    X(DrawEllipseArc, int, (void*, float, float, float, float, float, float))                                      \
    X(DrawEllipseChord, int, (void*, float, float, float, float, float, float))                                    \
    X(DrawCirclePie, int, (void*, float, float, float, float, float))                                             \
    X(DrawEllipsePie, int, (void*, float, float, float, float, float, float))                                      \
    X(DrawBezier, int, (void*, WORD, float, float, const float*))                                                 \
    X(DrawRoundRectangle, int, (void*, float, float, float, float, float, float))                                  \
    X(SetLogFont, int, (void*))                                                                                   \
    X(DrawCodeFont, int, (void*))                                                                                 \
    X(DrawDataFont, int, (void*, float, float, DWORD, const BYTE*))                                               \
    X(SendJobHeader, int, (void*, const BYTE*))                                                                   \
    X(SendJobTrailer, int, (void*, const BYTE*))                                                                  \
    X(ErrorFinalize, int, (void*))                                                                                \
    X(SetRasterSmoothingMode, int, (void*, WORD, WORD))

// The engine's module and its entry points, filled in slot order by hbl_LoadEngine.
struct HbFunctionTable {
    HMODULE module;
#define HB_SLOT(name, result, parameters) result(*name) parameters;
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
    BYTE* job_header;        // JobBlocks: JobBlockHead and data, set by the job-block builder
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
