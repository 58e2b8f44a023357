// The state directory: chosen once from the environment, switchable by tests.
#include "platform/win32/state_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Finds the directory that holds the machine's state and maps Windows paths into it and back. A
// path set by a test wins over the environment, which is read again on each call while none is
// set. Drive paths land under "drives/<letter>" in that directory, so both path conversions follow
// a switch of directory at once. The mutex guards the set path alone; the generation is atomic and
// can be read without it.
std::mutex g_mutex;
// Empty means that the environment decides, so setting an empty path undoes an earlier choice.
std::string g_forced;
std::atomic<std::uint64_t> g_generation{1};

// A variable set to an empty string counts as unset. The last fallback carries the user id, so
// that users without a home get separate directories.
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

// Folds ASCII letters only; other bytes must match exactly. The range check is needed because 0x20
// also separates non-letters: '[' (0x5B) and '{' (0x7B) would otherwise be equal.
bool same_name_nocase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && (x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' && (x | 0x20) <= 'z'))
            return false;
    }
    return i == a.size() && b[i] == 0;
}

// Names are found case-blind, as on Windows: each part that is not stored as written takes
// the stored name that differs from it only in case. Parts from the first one not found on
// keep the case they were given, so that a created name keeps it.
std::string with_stored_case(const std::string& root, const std::vector<std::string>& parts)
{
    std::string out = root;
    std::size_t i = 0;
    for (; i < parts.size(); ++i) {
        const std::string exact = out + "/" + parts[i];
        struct stat st {};
        // An exact match wins over one differing in case. lstat lets a symbolic link count as
        // stored even when its target is gone.
        if (lstat(exact.c_str(), &st) == 0) {
            out = exact;
            continue;
        }
        std::string stored;
        if (DIR* dir = opendir(out.c_str())) {
            while (const dirent* entry = readdir(dir))
                if (same_name_nocase(parts[i], entry->d_name)) {
                    stored = entry->d_name;
                    break;
                }
            closedir(dir);
        }
        if (stored.empty())
            break;
        out += "/" + stored;
    }
    for (; i < parts.size(); ++i)
        out += "/" + parts[i];
    return out;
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
    // Parents are made first. The test for slash > 0 ends the recursion at a child of the root.
    if (slash != std::string::npos && slash > 0 && !make_directories(path.substr(0, slash)))
        return false;
    // Another process may make the directory after the stat above, so EEXIST counts as success.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

DWORD state_write_error(int posix_error)
{
    switch (posix_error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EROFS:
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_WRITE_FAULT;
    }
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
    // Raised after the path is stored, so whoever sees the new number also gets the new path.
    // Setting the same path again raises it too.
    g_generation.fetch_add(1);
}

std::string create_temporary_directory(const char* prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in a null.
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
    // FTW_DEPTH visits contents before their directory, which can only be removed empty. FTW_PHYS
    // removes links themselves and leaves their targets alone.
    nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) {
            ::remove(name);  // keep going past what cannot be removed
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// "C:\Temp\..\Jobs\a.txt" becomes "<state>/drives/c/Jobs/a.txt". An empty result means the path
// has no place here, such as a network path.
std::string native_path(std::u16string_view path)
{
    // Must come before the network path test, which would refuse this prefix for its two leading
    // backslashes.
    if (path.substr(0, 4) == u"\\\\?\\")
        path.remove_prefix(4);
    if (path.empty() || path.substr(0, 2) == u"\\\\" || path.substr(0, 2) == u"//")
        return {};
    std::string prefix;
    bool rooted = false;
    if (path.size() >= 2 && path[1] == u':') {
        const char16_t letter = path[0];
        const bool is_letter = (letter >= u'a' && letter <= u'z') || (letter >= u'A' && letter <= u'Z');
        if (!is_letter || (path.size() > 2 && path[2] != u'\\' && path[2] != u'/'))
            return {};  // "c:file" (relative to a drive's current directory) is not kept here
        const char lower = static_cast<char>(letter | 0x20);
        prefix = state_directory() + "/drives/" + lower;
        make_directories(prefix);
        path.remove_prefix(2);
        rooted = true;
    } else if (path[0] == u'\\' || path[0] == u'/') {
        rooted = true;
    }
    // Split into parts, dropping "." and resolving ".." without leaving the root.
    std::vector<std::string> parts;
    std::u16string part;
    auto flush = [&] {
        if (part.empty() || part == u".") {
        } else if (part == u"..") {
            // Relative "a\..\..\b" gives "../b", while "C:\..\b" stays at the drive's root and
            // gives "b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back("..");
        } else {
            parts.push_back(wide_to_utf8(part));
        }
        part.clear();
    };
    for (char16_t c : path) {
        if (c == u'\\' || c == u'/')
            flush();
        else
            part.push_back(c);
    }
    // The last part has no separator after it to flush it.
    flush();
    if (!prefix.empty() && !parts.empty() && parts.front() != "..") {
        std::string whole = prefix;
        for (const std::string& p : parts)
            whole += "/" + p;
        struct stat st {};
        // The whole path is tried first, which spares the directory scans when the case is already
        // right.
        return lstat(whole.c_str(), &st) == 0 ? whole : with_stored_case(prefix, parts);
    }
    std::string out = prefix;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (rooted || i > 0)
            out += "/";
        out += parts[i];
    }
    // Without a drive, "\" gives "/" and "a\.." gives ".".
    if (out.empty())
        out = rooted ? (prefix.empty() ? "/" : prefix) : ".";
    return out;
}

std::u16string windows_path(const std::string& native)
{
    const std::string drives = state_directory() + "/drives/";
    std::string rest = native;
    std::u16string out;
    // The letter must be followed by the end or a slash, so "drives/cc/x" is not taken for drive
    // c. Paths outside the drives only have their slashes turned.
    if (native.compare(0, drives.size(), drives) == 0 && native.size() > drives.size() &&
        (native.size() == drives.size() + 1 || native[drives.size() + 1] == '/')) {
        out.push_back(static_cast<char16_t>(native[drives.size()]));
        out.push_back(u':');
        rest = native.substr(drives.size() + 1);
        if (rest.empty())
            rest = "/";
    }
    for (char16_t c : utf8_to_wide(rest))
        out.push_back(c == u'/' ? u'\\' : c);
    return out;
}

std::uint64_t state_directory_generation()
{
    return g_generation.load();
}

}  // namespace win32
