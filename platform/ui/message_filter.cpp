// The thread's message filters (WH_MSGFILTER) that modal loops call.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/win32/last_error.h"
#include "platform/win32/thread.h"

struct HHOOK__ {
    HOOKPROC procedure;
    DWORD thread;
};

namespace {

// The filters of this thread, the newest last. A filter removed while the chain runs is
// only marked, so that the walk never reads a freed record.
struct FilterChain {
    std::vector<std::unique_ptr<HHOOK__>> hooks;
};

FilterChain& chain()
{
    thread_local FilterChain filters;
    return filters;
}

// The filter set before `hook`, or null.
HHOOK previous_of(HHOOK hook)
{
    auto& hooks = chain().hooks;
    for (std::size_t i = hooks.size(); i-- > 0;) {
        if (hooks[i].get() == hook) {
            for (std::size_t j = i; j-- > 0;)
                if (hooks[j]->procedure != nullptr)
                    return hooks[j].get();
            return nullptr;
        }
    }
    return nullptr;
}

HHOOK newest()
{
    auto& hooks = chain().hooks;
    for (std::size_t i = hooks.size(); i-- > 0;)
        if (hooks[i]->procedure != nullptr)
            return hooks[i].get();
    return nullptr;
}

}  // namespace

extern "C" HHOOK SetWindowsHookExW(int id, HOOKPROC procedure, HINSTANCE, DWORD thread_id)
{
    if (id != WH_MSGFILTER || procedure == nullptr || (thread_id != 0 && thread_id != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    chain().hooks.push_back(std::make_unique<HHOOK__>(HHOOK__{procedure, GetCurrentThreadId()}));
    return chain().hooks.back().get();
}

extern "C" BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = chain().hooks;
    auto found = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.get() == hook; });
    if (hook == nullptr || found == hooks.end() || (*found)->procedure == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    (*found)->procedure = nullptr;
    // Marked records at the end go at once; the others when the chain is next idle.
    while (!hooks.empty() && hooks.back()->procedure == nullptr)
        hooks.pop_back();
    return TRUE;
}

extern "C" LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam)
{
    HHOOK next = previous_of(hook);
    return next != nullptr ? next->procedure(code, wparam, lparam) : 0;
}

extern "C" BOOL CallMsgFilterW(MSG* msg, int code)
{
    HHOOK first = newest();
    if (first == nullptr || msg == nullptr)
        return FALSE;
    return first->procedure(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
