// The job-control string library substitute: answers with fixed texts and records each call.
#include "outside/jobctl_strings/jobctl_strings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

// Answers requests for job-control strings with fixed texts built from the arguments. Each DHGet*
// function first goes through enter(), which logs the call and tells whether the test made it
// fail, then sets the extra value to 0 and lets answer() fill the buffer. The log and the name of
// the failing function are shared and guarded by one lock.
#define JOBCTL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
std::string g_calls;
// Holds one name, so setting another replaces it; empty means that no function fails.
std::string g_failing;
std::string g_calls_copy;

// Logs the call; false when the test made this function fail.
bool enter(const char* name, const std::string& arguments)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls += std::string(name) + "(" + arguments + ")\n";
    // The call is logged before this check, so failed calls appear in the log too.
    return g_failing != name;
}

// Returns 1 when a text was written, 0 without a buffer, a size or any room. A long text is cut to
// fit with its terminator: "@NUP=2" in 6 bytes becomes "@NUP=". The size is read but not changed.
int answer(const std::string& text, char* buffer, std::uint32_t* size)
{
    if (!buffer || !size || *size == 0)
        return 0;
    std::snprintf(buffer, *size, "%s", text.c_str());
    return 1;
}

}  // namespace

JOBCTL_EXPORT int DHGetQJCLStringOfNup(int layout, char* buffer, std::uint32_t* size, std::uint32_t* extra)
{
    // A null size is logged as 0. Layout 2 with 256 bytes gives the line
    // "DHGetQJCLStringOfNup(2,256)". On failure the function returns before touching any output.
    if (!enter("DHGetQJCLStringOfNup", std::to_string(layout) + "," + std::to_string(size ? *size : 0)))
        return 0;
    if (extra)
        *extra = 0;
    return answer("@NUP=" + std::to_string(layout), buffer, size);
}

JOBCTL_EXPORT int DHGetQJCLStringOfHostAddress(char* buffer, std::uint32_t* size, std::uint32_t* extra)
{
    if (!enter("DHGetQJCLStringOfHostAddress", std::to_string(size ? *size : 0)))
        return 0;
    if (extra)
        *extra = 0;
    return answer("@HOSTADDR=127.0.0.1", buffer, size);
}

// The kind and the reserved value go into the log but do not change the answer.
JOBCTL_EXPORT int DHGetQJCLStringOfHostNameEx(int kind, char* buffer, std::uint32_t* size, int reserved,
                                              std::uint32_t* extra)
{
    if (!enter("DHGetQJCLStringOfHostNameEx",
               std::to_string(kind) + "," + std::to_string(size ? *size : 0) + "," + std::to_string(reserved)))
        return 0;
    if (extra)
        *extra = 0;
    return answer("@HOSTNAME=TESTHOST", buffer, size);
}

JOBCTL_EXPORT int DHGetQJCLStringOfJobOwnerStringFromUserHostName(int owner_kind, int layout, int tray, char* buffer,
                                                                  std::uint32_t* size, std::uint32_t* extra)
{
    if (!enter("DHGetQJCLStringOfJobOwnerStringFromUserHostName",
               std::to_string(owner_kind) + "," + std::to_string(layout) + "," + std::to_string(tray) + "," +
                   std::to_string(size ? *size : 0)))
        return 0;
    if (extra)
        *extra = 0;
    // For 1, 2 and 3 the text is "@OWNER=1:2:3:TESTUSER@TESTHOST".
    return answer("@OWNER=" + std::to_string(owner_kind) + ":" + std::to_string(layout) + ":" +
                      std::to_string(tray) + ":TESTUSER@TESTHOST",
                  buffer, size);
}

JOBCTL_EXPORT int DHGetQJCLStringOfJobOwnerFromInputA(int owner_kind, const char* owner, int layout, int tray,
                                                      char* buffer, std::uint32_t* size, std::uint32_t* extra)
{
    // A null owner is logged and answered as an empty name, since a std::string must not be built
    // from null.
    const std::string name = owner ? owner : "";
    if (!enter("DHGetQJCLStringOfJobOwnerFromInputA", std::to_string(owner_kind) + "," + name + "," +
                                                          std::to_string(layout) + "," + std::to_string(tray) + "," +
                                                          std::to_string(size ? *size : 0)))
        return 0;
    if (extra)
        *extra = 0;
    return answer("@OWNER=" + std::to_string(owner_kind) + ":" + std::to_string(layout) + ":" +
                      std::to_string(tray) + ":" + name,
                  buffer, size);
}

JOBCTL_EXPORT void jobctl_strings_fail(const char* function_name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // Null switches the failure off.
    g_failing = function_name ? function_name : "";
}

JOBCTL_EXPORT const char* jobctl_strings_calls()
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The copy is what the caller reads, so later calls can extend the log without disturbing it;
    // the next call of this function replaces it.
    g_calls_copy = g_calls;
    return g_calls_copy.c_str();
}

// Leaves the copy alone, so a text fetched earlier can still be read.
JOBCTL_EXPORT void jobctl_strings_reset()
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
    g_failing.clear();
}
