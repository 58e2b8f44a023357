// An engine: one printer profile's proofing transform, and the picture whose strips pass
// through it in two passes. Engines handed out are registered, so that a value the library
// never made is refused instead of followed.
#pragma once

#include "outside/colour_library/vlx_lcms.h"

#include <cstddef>
#include <string>

#include "outside/colour_library/vlx_levels.h"
#include "platform/win32/types.h"

// Pixels converted at a time (LittleCMS counts in 32 bits; a chunk stays in the cache).
constexpr std::size_t kVlxChunkPixels = 4096;

// Where the picture in hand is in the two-pass order.
enum class VlxStage {
    idle,       // no picture: after the engine is made and after VLX_DeleteParam32
    gathering,  // between VLX_CreateParam_Begin32 and VLX_CreateParam_End32
    ready,      // after VLX_CreateParam_End32: strips may be converted
};

struct VlxEngine {
    unsigned number;              // its number in the call log
    cmsContext context;           // the engine's own, so engines share no LittleCMS state
    cmsHTRANSFORM proof;
    std::string lcms_message;     // the last error LittleCMS reported in this context

    VlxStage stage;
    bool levels_on;               // the mode stretches levels
    bool proof_on;                // the mode applies the transform
    VlxLevels levels;
    bool all_fixed;               // every pixel gathered comes out of the transform unchanged
    bool stretch;                 // the levels chosen change values
    BYTE table[256];              // the levels chosen

    BYTE scratch[kVlxChunkPixels * 3];
};

// Makes and registers an engine from the bytes of a printer profile, numbered `number`;
// null, with `reason`, when the profile cannot be used or memory runs out.
VlxEngine* vlx_CreateEngine(const BYTE* profile, std::size_t size, unsigned number, std::string* reason);
// Unregisters and frees an engine.
void vlx_DestroyEngine(VlxEngine* engine);
// The registered engine of that value, or null.
VlxEngine* vlx_FindEngine(ULONGLONG value);
int vlx_EngineCount();

// The picture's two passes over `pixels` triplets a strip (see vlx_library.h).
void vlx_BeginPicture(VlxEngine* engine, DWORD mode);
void vlx_GatherStrip(VlxEngine* engine, const BYTE* pixels, std::size_t pixel_count);
// True when converting would change no pixel gathered.
bool vlx_EndPicture(VlxEngine* engine);
void vlx_ConvertStrip(VlxEngine* engine, const BYTE* pixels, BYTE* out, std::size_t pixel_count);
void vlx_DropPicture(VlxEngine* engine);
