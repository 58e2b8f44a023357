// Engines: their making from a profile, their register, and the work of the two passes.
#include "outside/colour_library/vlx_engine.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "outside/colour_library/vlx_library.h"
#include "outside/colour_library/vlx_profile.h"

namespace {

// What each mode applies in the second pass; a mode not listed is the first.
struct ModeRow {
    DWORD mode;
    bool levels;
    bool proof;
};
const ModeRow kModes[] = {
    // mode                     levels proof
    {VLX_MODE_LEVELS_AND_PROOF, true, true},
    {VLX_MODE_PROOF_ONLY, false, true},
    {VLX_MODE_LEVELS_ONLY, true, false},
};

std::mutex g_register_lock;
std::vector<VlxEngine*> g_engines;

// LittleCMS's words on a profile it refuses, kept with the engine whose context it is.
void keep_lcms_message(cmsContext context, cmsUInt32Number, const char* text)
{
    // The user data is the engine that vlx_CreateEngine passed to cmsCreateContext.
    auto* engine = static_cast<VlxEngine*>(cmsGetContextUserData(context));
    if (engine != nullptr && text != nullptr)
        engine->lcms_message = text;
}

}  // namespace

// Each failure frees what was made up to that point and leaves the cause in reason. The engine is
// registered last, so vlx_FindEngine cannot return one that is half made.
VlxEngine* vlx_CreateEngine(const BYTE* profile, std::size_t size, unsigned number, std::string* reason)
{
    auto* engine = new (std::nothrow) VlxEngine{};
    if (engine == nullptr) {
        *reason = "no memory for an engine";
        return nullptr;
    }
    engine->number = number;
    engine->context = cmsCreateContext(nullptr, engine);
    if (engine->context == nullptr) {
        *reason = "no memory for a LittleCMS context";
        delete engine;
        return nullptr;
    }
    // Set before the transform is built, so that an error raised while building it is caught in
    // lcms_message.
    cmsSetLogErrorHandlerTHR(engine->context, keep_lcms_message);
    engine->proof = vlx_BuildProofing(engine->context, profile, size, reason);
    if (engine->proof == nullptr) {
        // The message lives in the engine, so it has to be copied into reason before the engine is
        // deleted.
        if (!engine->lcms_message.empty())
            *reason += ": " + engine->lcms_message;
        cmsDeleteContext(engine->context);
        delete engine;
        return nullptr;
    }
    vlx_DropPicture(engine);
    std::lock_guard<std::mutex> hold(g_register_lock);
    g_engines.push_back(engine);
    return engine;
}

void vlx_DestroyEngine(VlxEngine* engine)
{
    {
        // Leaves the register before anything is freed, so that no later search returns an engine
        // being taken apart. The inner block releases the lock before LittleCMS does its work.
        std::lock_guard<std::mutex> hold(g_register_lock);
        g_engines.erase(std::remove(g_engines.begin(), g_engines.end(), engine), g_engines.end());
    }
    // The transform goes before the context it was built in.
    cmsDeleteTransform(engine->proof);
    cmsDeleteContext(engine->context);
    delete engine;
}

VlxEngine* vlx_FindEngine(ULONGLONG value)
{
    std::lock_guard<std::mutex> hold(g_register_lock);
    // Compares addresses as numbers and never follows the value, so a stray, zero or already freed
    // one simply gives null.
    for (VlxEngine* engine : g_engines)
        if (reinterpret_cast<ULONGLONG>(engine) == value)
            return engine;
    return nullptr;
}

int vlx_EngineCount()
{
    std::lock_guard<std::mutex> hold(g_register_lock);
    return static_cast<int>(g_engines.size());
}

void vlx_BeginPicture(VlxEngine* engine, DWORD mode)
{
    // Starts from the first row, so mode 77, which matches none, works as levels and proof.
    const ModeRow* row = &kModes[0];
    for (const ModeRow& r : kModes)
        if (r.mode == mode)
            row = &r;
    engine->levels_on = row->levels;
    engine->proof_on = row->proof;
    vlx_ResetLevels(&engine->levels);
    // Starts true and can only be turned off by a strip, so a picture without strips ends as
    // nothing to change.
    engine->all_fixed = true;
    engine->stretch = false;
    for (int v = 0; v < 256; ++v)
        engine->table[v] = static_cast<BYTE>(v);
    engine->stage = VlxStage::gathering;
}

void vlx_GatherStrip(VlxEngine* engine, const BYTE* pixels, std::size_t pixel_count)
{
    // Levels count components, three to a pixel.
    if (engine->levels_on)
        vlx_GatherLevels(&engine->levels, pixels, pixel_count * 3);
    // Whether the transform leaves the picture as it is: looked at only until one pixel
    // changes, which for a photograph is at once.
    for (std::size_t done = 0; engine->proof_on && engine->all_fixed && done < pixel_count;) {
        const std::size_t n = std::min(kVlxChunkPixels, pixel_count - done);
        cmsDoTransform(engine->proof, pixels + done * 3, engine->scratch, static_cast<cmsUInt32Number>(n));
        engine->all_fixed = std::memcmp(pixels + done * 3, engine->scratch, n * 3) == 0;
        done += n;
    }
}

bool vlx_EndPicture(VlxEngine* engine)
{
    engine->stretch = engine->levels_on && vlx_ChooseLevels(&engine->levels, engine->table);
    engine->stage = VlxStage::ready;
    // all_fixed was judged on the pixels before stretching, so it counts only when there is no
    // stretch. With the proof off it is ignored.
    return !engine->stretch && (!engine->proof_on || engine->all_fixed);
}

void vlx_ConvertStrip(VlxEngine* engine, const BYTE* pixels, BYTE* out, std::size_t pixel_count)
{
    for (std::size_t done = 0; done < pixel_count;) {
        const std::size_t n = std::min(kVlxChunkPixels, pixel_count - done);
        const BYTE* from = pixels + done * 3;
        BYTE* to = out + done * 3;
        // Stretching comes before the proof, so the transform sees the stretched values. For a
        // picture whose levels run from 64 to 191, a component of 128 enters it as 129.
        if (engine->stretch) {
            for (std::size_t i = 0; i < n * 3; ++i)
                engine->scratch[i] = engine->table[from[i]];
            // From here the source is scratch, so converting in place needs no further copy.
            from = engine->scratch;
        } else if (from == to && engine->proof_on) {
            // Converting in place with no stretch: the source is moved aside so that the transform
            // does not read the buffer it writes.
            std::memcpy(engine->scratch, from, n * 3);
            from = engine->scratch;
        }
        // Without the proof the chunk is only copied, and nothing is left to do when source and
        // target are the same.
        if (engine->proof_on)
            cmsDoTransform(engine->proof, from, to, static_cast<cmsUInt32Number>(n));
        else if (from != to)
            std::memcpy(to, from, n * 3);
        done += n;
    }
}

// Leaves the engine loaded but idle, so strips are refused until the next vlx_BeginPicture, which
// also sets the table, all_fixed and the mode again.
void vlx_DropPicture(VlxEngine* engine)
{
    engine->stage = VlxStage::idle;
    vlx_ResetLevels(&engine->levels);
    engine->stretch = false;
}
