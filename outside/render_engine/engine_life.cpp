// The engine's life: initialisation with its record checks, finalisation, the live
// handles, and the entry points the module binds but never calls.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "outside/render_engine/engine_call.h"
#include "outside/render_engine/hb_engine.h"

namespace hbre {

namespace {

// Guards g_engines, the set of handles that HB_Initialize gave out and that were not finalised
// yet.
std::mutex g_engines_lock;
std::set<Engine*> g_engines;

// The environment variable that asks for page pictures.
constexpr char kPictureDirVariable[] = "RENDER_ENGINE_PAGE_DIR";

bool records_fit(const HbJobInfo* job_info, const HbEnginePath* engine_path, const HbIntBlock* int_block,
                 const HbColorBlock* color_block, const HbDebugPath* debug_path, const HbDataPath* data_path)
{
    // The six pointers are tested before a size word is read. The colour block is tested for
    // presence alone, and the integer block carries its size in its first word.
    if (!job_info || !engine_path || !int_block || !color_block || !debug_path || !data_path)
        return false;
    return job_info->size == HB_JOB_INFO_SIZE && engine_path->size == HB_ENGINE_PATH_SIZE &&
           static_cast<DWORD>(int_block->words[0]) == HB_INT_BLOCK_SIZE && debug_path->size == HB_DEBUG_PATH_SIZE &&
           data_path->size == HB_DATA_PATH_SIZE;
}

}  // namespace

Engine* engine_from_handle(void* handle)
{
    std::lock_guard<std::mutex> hold(g_engines_lock);
    Engine* engine = static_cast<Engine*>(handle);
    // Only the address is compared, so a finalised or foreign handle gives null without being
    // read.
    return g_engines.count(engine) ? engine : nullptr;
}

void engine_register(Engine* engine)
{
    std::lock_guard<std::mutex> hold(g_engines_lock);
    g_engines.insert(engine);
}

void engine_unregister(Engine* engine)
{
    std::lock_guard<std::mutex> hold(g_engines_lock);
    g_engines.erase(engine);
}

PatternScale engine_pattern_scale(const Engine& engine)
{
    return PatternScale{engine.job_info.x_resolution, engine.job_info.y_resolution, engine.pattern_resolution};
}

}  // namespace hbre

using namespace hbre;

HB_EXPORT void* HB_Initialize(HbJobInfo* job_info, HbEnginePath* engine_path, HbIntBlock* int_block,
                              HbColorBlock* color_block, HbDebugPath* debug_path, HbDataPath* data_path)
{
    std::string sizes = args({num(job_info ? job_info->size : 0), num(engine_path ? engine_path->size : 0),
                              num(int_block ? int_block->words[0] : 0), num(debug_path ? debug_path->size : 0),
                              num(data_path ? data_path->size : 0)});
    if (!log_call("HB_Initialize", sizes))
        return nullptr;
    if (!records_fit(job_info, engine_path, int_block, color_block, debug_path, data_path)) {
        log_note("a record is missing or has a wrong size word");
        return nullptr;
    }
    // With a resolution of 0 and no page limit, sheet_limit would give 0 and each page would be
    // refused.
    if (!engine_path->printer || job_info->x_resolution == 0 || job_info->y_resolution == 0) {
        log_note("no printer handle or no resolution");
        return nullptr;
    }
    Engine* engine = new (std::nothrow) Engine;
    if (!engine)
        return nullptr;
    // The records are copied, so the caller's own need not outlive this call.
    engine->job_info = *job_info;
    engine->engine_path = *engine_path;
    engine->printer = engine_path->printer;
    // Without the variable the directory stays empty, and show_page writes no pictures.
    if (const char* dir = std::getenv(kPictureDirVariable))
        engine->picture_dir = dir;
    // This word goes both ways: a caller that asks is answered with PCL XL in its own block;
    // another value stays as it is.
    if (int_block->words[HB_OUTPUT_KIND_WORD] == HB_OUTPUT_KIND_ASKED)
        int_block->words[HB_OUTPUT_KIND_WORD] = HB_OUTPUT_KIND_PCLXL;
    // Registered last, when the fields are filled, so no lookup finds a half-made engine.
    engine_register(engine);
    return engine;
}

namespace {

int release(const char* name, void* h)
{
    return engine_call(name, "", h, [](Engine& engine) {
        // Out of the set before the memory goes, or a lookup could still hand out the freed
        // engine. Nothing may use the engine after the delete.
        engine_unregister(&engine);
        delete &engine;
        return kOk;
    });
}

}  // namespace

HB_EXPORT int HB_Finalize(void* h)
{
    return release("HB_Finalize", h);
}

HB_EXPORT int HB_ErrorFinalize(void* h)
{
    // The result is dropped: this call answers success even when the release failed.
    release("HB_ErrorFinalize", h);
    return kOk;
}

// Bound by the module and never called: they answer 0.
HB_EXPORT int HB_GetMemSize(void*)
{
    // The handle is not looked up in these entry points, so a null or finalised one gets the same
    // answer.
    log_call("HB_GetMemSize", "");
    return kOk;
}

HB_EXPORT int HB_DrawScanline(void*)
{
    log_call("HB_DrawScanline", "");
    return kOk;
}

HB_EXPORT int HB_DrawFont(void*)
{
    log_call("HB_DrawFont", "");
    return kOk;
}

HB_EXPORT int HB_SetLogFont(void*)
{
    log_call("HB_SetLogFont", "");
    return kOk;
}

HB_EXPORT int HB_DrawCodeFont(void*)
{
    log_call("HB_DrawCodeFont", "");
    return kOk;
}
