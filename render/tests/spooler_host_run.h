// The spooler host started as a process on a test's state directory, sending one spool job of
// a queue through the queue's port; and the bytes of a file the tests read back.
#pragma once

#include <fstream>
#include <string>

#include "render/testing/road_printer.h"

namespace render_test {

inline std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `spooler_host --job` for the job; its exit status, its output in `state`/host.out.
inline int run_spooler_host(const std::string& state, const std::u16string& queue, unsigned long job)
{
    return render_testing::road_spooler_host(RENDER_BIN_DIR, state, queue, job);
}

}  // namespace render_test
