// Files and programs of the spooler's tests: the build's program directory, a file's bytes,
// whether a path exists.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace spooler_testing {

inline std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

inline std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace spooler_testing
