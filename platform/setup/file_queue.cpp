// The package functions' file queue: expanded copies, replacement at restart for files in use.
#include "platform/setup/file_queue.h"

#include "platform/setup/expand_file.h"
#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"

namespace {

// Collects file copies and later carries them out in the order they were queued. setup_QueueCopy
// only checks and stores names; setup_CommitQueue touches the disk, finding each source under its
// plain or compressed name and making the target folder. It then expands the file at once, or
// stages it for the restart when the target is held open.
std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool file_present(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The shipped file, or its compressed name ("x.dll" as "x.dl_").
std::string source_of(const SetupFileCopy& copy)
{
    const std::string path = joined(copy.source_folder, copy.source_name);
    // The test for an empty path also protects back() below, which must not be called on an empty
    // string.
    if (file_present(path) || path.empty())
        return path;
    std::string compressed = path;
    compressed.back() = '_';
    // With neither file present the plain path is returned, and the expand step then fails on it.
    return file_present(compressed) ? compressed : path;
}

// An installed file someone holds open without sharing writes.
bool in_use(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    // Other errors do not count as in use; a target that does not exist yet fails with a different
    // code and is written directly.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool make_folder(const std::string& folder)
{
    const win32::WideArgument wide(folder.c_str());
    const std::string native = wide.ok() ? win32::native_path(wide.get()) : std::string();
    return !native.empty() && win32::make_directories(native);
}

// The new file under a "$$$" name beside the target, moved over it at the restart.
bool replace_at_restart(const std::string& source, const std::string& folder, const std::string& target)
{
    char staged[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "$$$", 0, staged) == 0)
        return false;
    // The staged file already exists, empty, to reserve its name; the expansion replaces it.
    if (setup_ExpandFile(source, staged) != 0) {
        DeleteFileA(staged);
        return false;
    }
    // The move is only recorded here, so the target keeps its old content until the restart.
    if (!MoveFileExA(staged, target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(staged);
        return false;
    }
    return true;
}

}  // namespace

bool setup_PlainFileName(std::string_view name)
{
    // Without separators, colons or ".." a name cannot point outside its folder; "a..b" is refused
    // too.
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

bool setup_QueueCopy(SetupFileQueue& queue, std::string_view source_folder, std::string_view source_name,
                     std::string_view target_folder, std::string_view target_name)
{
    if (!setup_PlainFileName(source_name) || !setup_PlainFileName(target_name) || target_folder.empty())
        return false;
    queue.copies.push_back({std::string(source_folder), std::string(source_name), std::string(target_folder),
                            std::string(target_name)});
    return true;
}

SetupCommitResult setup_CommitQueue(const SetupFileQueue& queue)
{
    SetupCommitResult result;
    for (const SetupFileCopy& copy : queue.copies) {
        const std::string target = joined(copy.target_folder, copy.target_name);
        const std::string source = source_of(copy);
        bool done = make_folder(copy.target_folder);
        if (done && in_use(target)) {
            done = replace_at_restart(source, copy.target_folder, target);
            // One staged file is enough to ask for a restart, and later copies never clear the
            // flag.
            result.restart_needed = result.restart_needed || done;
        } else if (done) {
            done = setup_ExpandFile(source, target) == 0;
        }
        if (!done) {
            // Stops at the first failure; copies already made or staged are not undone.
            result.failed_file = target;
            return result;
        }
    }
    result.ok = true;
    return result;
}
