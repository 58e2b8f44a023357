// What every entry point does around its own work: the call log, the failure switch, the
// handle check, and no exception past the module's edge.
#pragma once

#include <new>
#include <string>

#include "outside/render_engine/call_log.h"
#include "outside/render_engine/engine.h"

#define HB_EXPORT extern "C" __attribute__((visibility("default")))

namespace hbre {

constexpr int kOk = 0;
constexpr int kFailed = -1;

// Logs the call and runs `body` on the engine behind `handle`; -1 when the switch fails
// the call, the handle is no engine, or memory runs out.
template <typename Body>
int engine_call(const char* name, const std::string& arguments, void* handle, Body body)
{
    if (!log_call(name, arguments))
        return kFailed;
    Engine* engine = engine_from_handle(handle);
    if (!engine) {
        log_note("not an engine handle");
        return kFailed;
    }
    try {
        return body(*engine);
    } catch (const std::bad_alloc&) {
        log_note("out of memory");
        return kFailed;
    } catch (...) {
        log_note("failed inside the engine");
        return kFailed;
    }
}

// The open page, or null with a note: drawing needs one.
inline Page* open_page(Engine& engine)
{
    if (!engine.page) {
        log_note("no page is open");
        return nullptr;
    }
    return engine.page.get();
}

// Fails with a note; for the checks of each entry.
inline int refuse(const std::string& why)
{
    log_note(why);
    return kFailed;
}

}  // namespace hbre
