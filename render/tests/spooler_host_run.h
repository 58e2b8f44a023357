// The spooler host started as a process on a test's state directory, sending one spool job of
// a queue through the queue's port; and the bytes of a file the tests read back.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/wide_string.h"

namespace render_test {

inline std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `spooler_host --job` for the job; its exit status, its output in `state`/host.out.
inline int run_spooler_host(const std::string& state, const std::u16string& queue, unsigned long job)
{
    const std::string command = "PACKAGE_STATE_DIR=" + state + " " + RENDER_BIN_DIR + "/spooler_host --job '" +
                                win32::wide_to_utf8(queue) + "' " + std::to_string(job) + " > " + state +
                                "/host.out 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace render_test
