// The engine's call log and failure switch: one per process, as tests load one engine.
#include "outside/render_engine/call_log.h"

#include <cstdio>
#include <mutex>

#include "outside/render_engine/hb_engine.h"

#define HBRE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A long job makes many calls: the log keeps its newest part only, and long argument lists
// are cut.
constexpr std::size_t kMaxLog = 8u << 20;
constexpr std::size_t kMaxArguments = 480;

// Guards the four variables below; append takes no lock itself, so its callers must already hold
// this one.
std::mutex g_lock;
std::string g_calls;
std::string g_calls_copy;
std::string g_failing;
int g_failing_countdown = 0;

void append(const std::string& line)
{
    // Cuts through the first newline at or after the midpoint, so the log still starts on a whole
    // line and cuts come rarely. Without such a newline, npos + 1 wraps to 0 and nothing is
    // erased.
    if (g_calls.size() + line.size() > kMaxLog)
        g_calls.erase(0, g_calls.find('\n', g_calls.size() / 2) + 1);
    g_calls += line;
}

}  // namespace

namespace hbre {

bool log_call(const char* name, const std::string& arguments)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (arguments.size() > kMaxArguments)
        append(std::string(name) + "(" + arguments.substr(0, kMaxArguments) + "...)\n");
    else
        append(std::string(name) + "(" + arguments + ")\n");
    // The call is logged before the switch is looked at, so a call made to fail still shows in the
    // log.
    if (g_failing.empty() || g_failing != name)
        return true;
    // Counts only calls of the armed name. Armed with nth 3, the first two calls take the
    // countdown to 2 and 1 and succeed; the third reaches 0 and fails.
    if (--g_failing_countdown > 0)
        return true;
    // Disarms the switch, so one arming fails one call.
    g_failing.clear();
    append("note: failed by the test switch\n");
    return false;
}

void log_note(const std::string& text)
{
    std::lock_guard<std::mutex> hold(g_lock);
    append("note: " + text + "\n");
}

std::string fl(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string num(long long value)
{
    return std::to_string(value);
}

std::string arg_hex(unsigned long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

std::string arg_bytes(const unsigned char* bytes, std::size_t count)
{
    if (!bytes)
        return "null";
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(bytes[i]);
    return text + "]";
}

std::string args(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

}  // namespace hbre

HBRE_EXPORT const char* render_engine_calls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The caller reads the text after the lock is released, so it gets a copy that later logging
    // cannot move. The pointer holds until the next call of this function.
    g_calls_copy = g_calls;
    return g_calls_copy.c_str();
}

HBRE_EXPORT void render_engine_fail(const char* function_name, int nth)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // A null name or an nth below 1 disarms the switch.
    g_failing = function_name && nth > 0 ? function_name : "";
    g_failing_countdown = nth;
}

HBRE_EXPORT void render_engine_reset()
{
    // The copy is left alone, so text handed out earlier stays readable.
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
    g_failing.clear();
    g_failing_countdown = 0;
}
