// The state directory: chosen once from the environment, switchable by tests.
#include "platform/win32/state_dir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::string g_forced;
std::atomic<std::uint64_t> g_generation{1};

std::string from_environment()
{
    const char* dir = std::getenv(win32::kStateDirectoryVariable);
    if (dir != nullptr && *dir != 0)
        return dir;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != 0)
        return std::string(home) + "/.local/state/colour_laser_package";
    return "/var/tmp/colour_laser_package-" + std::to_string(getuid());
}

std::string without_trailing_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

namespace win32 {

bool make_directories(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string state_directory()
{
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dir = g_forced.empty() ? from_environment() : g_forced;
    }
    dir = without_trailing_slash(dir);
    make_directories(dir);
    return dir;
}

void set_state_directory(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_forced = path;
    }
    g_generation.fetch_add(1);
}

std::string create_temporary_directory(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()) == nullptr)
        return {};
    return buf.data();
}

void remove_directory_tree(const std::string& path)
{
    if (path.empty() || path == "/")
        return;
    nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) {
            ::remove(name);  // keep going past what cannot be removed
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

std::uint64_t state_directory_generation()
{
    return g_generation.load();
}

}  // namespace win32
