// The two expanders: the expand tool as a process and the LZ functions in process.
#include "installer/file_copy/expanded_copy.h"

#include <cstdio>

#include "installer/base/os_code.h"
#include "installer/file_copy/file_paths.h"
#include "platform/setup/expand_file.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handle.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

// Short paths are limited on the LZ way: 99 characters for the expanded copy, 127 for one file.
constexpr std::size_t kLzFolderLimit = 99;
constexpr std::size_t kLzFileLimit = 127;

bool uses_expand_tool(LONG platform_class)
{
    return platform_class == PLATFORM_CLASS_NT_X86_V2 || platform_class == PLATFORM_CLASS_NT_X86 ||
           platform_class == PLATFORM_CLASS_X64;
}

// The source as stored: the name itself, else its compressed name; empty when neither exists.
std::string stored_source(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return path;
    const std::string compressed = inst_CompressedName(path);
    return GetFileAttributesA(compressed.c_str()) != INVALID_FILE_ATTRIBUTES ? compressed : std::string();
}

// The short form of a path, or the path itself when it has none and is within the limit.
bool short_form(const std::string& path, std::size_t limit, std::string& out)
{
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        out.assign(buffer, length);
        return true;
    }
    if (path.size() > limit)
        return false;
    out = path;
    return true;
}

// "EXPAND "<source>" "<target>"", waited for; true when it ended with 0.
bool run_expand_tool(const std::string& source, const std::string& target)
{
    char line[2 * MAX_PATH + 32];
    if (std::snprintf(line, sizeof line, "EXPAND \"%s\" \"%s\"", source.c_str(), target.c_str()) >=
        static_cast<int>(sizeof line))
        return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &process))
        return false;
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process.hProcess, kExpandToolWait) == WAIT_OBJECT_0;
    if (ended)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended && code == 0;
}

// The LZ functions in this process, into a new "$$$" file beside the target that replaces it
// only when whole (the work the expand tool does in its own process).
bool lz_expand(const std::string& source, const std::string& target)
{
    return setup_ExpandFile(source, target) == 0;
}

// A new temporary file in the temporary folder; empty on failure.
std::string new_temporary_file()
{
    char folder[MAX_PATH];
    char name[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(folder, "$$$", 0, name) == 0)
        return {};
    return name;
}

}  // namespace

std::string inst_ExpandedCopy(LONG platform_class, std::string_view source_folder, std::string_view target_folder,
                              std::string_view file)
{
    std::string sources(source_folder), targets(target_folder);
    if (!uses_expand_tool(platform_class)) {
        std::string short_source;
        if (!short_form(sources, kLzFolderLimit, short_source))
            return {};
        sources = short_source;
        if (!targets.empty()) {
            std::string short_target;
            if (!short_form(targets, kLzFolderLimit, short_target))
                return {};
            targets = short_target;
        }
    }
    const std::string source = stored_source(inst_JoinPath(sources, file));
    if (source.empty())
        return {};
    const bool temporary = targets.empty();
    const std::string target = temporary ? new_temporary_file() : inst_JoinPath(targets, file);
    if (target.empty())
        return {};
    bool ok;
    if (uses_expand_tool(platform_class)) {
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        ok = run_expand_tool(source, target);
    } else {
        ok = lz_expand(source, target);
    }
    ok = ok && SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!ok) {
        if (temporary)
            DeleteFileA(target.c_str());
        return {};
    }
    return target;
}

bool inst_CopyOneFile(LONG platform_class, std::string_view source_path, std::string_view target_path)
{
    std::string source(source_path), target(target_path);
    if (uses_expand_tool(platform_class)) {
        source = stored_source(source);
        if (source.empty())
            return false;
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        return run_expand_tool(source, target) && SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::string short_source;
    if (!short_form(source, kLzFileLimit, short_source))
        return false;
    // The target has no short form before it exists: its folder's form and its name.
    std::string folder, file, short_folder;
    inst_SplitPath(target, folder, file);
    if (!short_form(folder, kLzFileLimit, short_folder) || short_folder.size() + 1 + file.size() > kLzFileLimit)
        return false;
    return lz_expand(short_source, inst_JoinPath(short_folder, file)) &&
           SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}
