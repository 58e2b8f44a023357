// The call log and the set answers: one per process, as a process loads one colour library.
#include "outside/colour_library/vlx_call_log.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "outside/colour_library/vlx_engine.h"
#include "outside/colour_library/vlx_library.h"

#define VLX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A document makes a few calls per strip; a long run keeps the newest part of its log.
constexpr std::size_t kMaxLog = 4u << 20;

// One answer waiting for a call of name: countdown is how many such calls are still to come, the
// one that takes the answer included.
struct SetAnswer {
    std::string name;
    int countdown;
    long long answer;
};

std::mutex g_lock;
std::string g_calls;
// Holds the text last handed out by colour_library_calls, so that lines logged later cannot move
// it; the next colour_library_calls overwrites it.
std::string g_calls_copy;
std::vector<SetAnswer> g_answers;
unsigned g_engine_numbers = 0;

}  // namespace

bool vlx_TakeSetAnswer(const char* name, long long* answer)
{
    std::lock_guard<std::mutex> hold(g_lock);
    bool taken = false;
    for (auto it = g_answers.begin(); it != g_answers.end();) {
        // The name is compared first, so only calls of that function count down. Every entry of
        // that name counts this call: answers set together for calls 1 and 3 hit the first and the
        // third.
        if (it->name == name && --it->countdown == 0) {
            // When several entries fall due on one call, the earliest set wins and the others are
            // dropped with it.
            if (!taken)
                *answer = it->answer;
            taken = true;
            it = g_answers.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void vlx_LogLine(const std::string& line)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Cuts through the first newline past the middle, so the log still starts on a whole line. On
    // an empty log find gives npos, and npos + 1 is 0, which erases nothing.
    if (g_calls.size() + line.size() + 1 > kMaxLog)
        g_calls.erase(0, g_calls.find('\n', g_calls.size() / 2) + 1);
    g_calls += line;
    g_calls += '\n';
}

unsigned vlx_NextEngineNumber()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return ++g_engine_numbers;
}

VLX_EXPORT const char* colour_library_calls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls_copy = g_calls;
    return g_calls_copy.c_str();
}

VLX_EXPORT void colour_library_set_answer(const char* function_name, int nth, long long answer)
{
    if (function_name == nullptr || nth <= 0)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_answers.push_back({function_name, nth, answer});
}

VLX_EXPORT int colour_library_engines()
{
    return vlx_EngineCount();
}

VLX_EXPORT void colour_library_reset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The copy is left alone, so text handed out earlier stays readable. Engines stay registered
    // and keep their numbers.
    g_calls.clear();
    g_answers.clear();
    g_engine_numbers = 0;
}
