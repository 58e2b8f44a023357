// Both replace-at-restart forms and the WININIT.INI line they share.
#include "installer/file_copy/restart_replace.h"

#include <strings.h>

#include <string>
#include <vector>

#include "installer/file_copy/expanded_copy.h"
#include "installer/file_copy/file_paths.h"
#include "platform/win32/file_io.h"
#include "platform/win32/profile.h"

namespace {

constexpr const char* kWininit = "WININIT.INI";
// The read sizes run 1023, 2047 and so on; 1023 + 31 * 1024 = 32767, so the last one is exactly
// kWininitSectionLimit.
constexpr DWORD kFirstSectionBuffer = 1023;
constexpr DWORD kSectionBufferStep = 1024;

std::string short_or_same(std::string_view path)
{
    const std::string name(path);
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(name.c_str(), buffer, MAX_PATH);
    // For a buffer that is too small the call returns the size needed, not zero, so both ends are
    // tested. A path without a short form, such as one that does not exist, is used as given.
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : name;
}

// The expanded source under a new "$$$" name in the target folder; empty on failure.
template <typename Move>
std::string staged_copy(long platform_class, std::string_view source_folder, std::string_view target_folder,
                        std::string_view file, Move move)
{
    // The empty target folder asks for a temporary file, so a failed expansion leaves nothing in
    // the real target folder.
    const std::string expanded = inst_ExpandedCopy(platform_class, source_folder, "", file);
    if (expanded.empty())
        return {};
    const std::string folder(target_folder);
    char staged[MAX_PATH];
    // The staged name lies in the target's own folder, so the rename at restart stays on one
    // volume.
    if (GetTempFileNameA(folder.c_str(), "$$$", 0, staged) == 0) {
        DeleteFileA(expanded.c_str());
        return {};
    }
    DeleteFileA(staged);  // only the name is kept
    if (!move(expanded.c_str(), staged)) {
        DeleteFileA(expanded.c_str());
        return {};
    }
    return staged;
}

}  // namespace

bool inst_ReplaceAtRestartNt(long platform_class, std::string_view source_folder, std::string_view target_folder,
                             std::string_view file)
{
    const std::string staged = staged_copy(platform_class, source_folder, target_folder, file, [](const char* a, const char* b) {
        return MoveFileExA(a, b, MOVEFILE_COPY_ALLOWED) != FALSE;
    });
    if (staged.empty())
        return false;
    const std::string target = inst_JoinPath(target_folder, file);
    // Delayed operations run at restart in the order they were registered: the deletion comes
    // first and frees the name for the staged file.
    return MoveFileExA(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) &&
           MoveFileExA(staged.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool inst_ReplaceAtRestartWin40(long platform_class, std::string_view source_folder, std::string_view target_folder,
                                std::string_view file)
{
    // MoveFileExA is not implemented on Windows 95 and 98, so the plain MoveFileA does the move
    // here.
    const std::string staged = staged_copy(platform_class, source_folder, target_folder, file, [](const char* a, const char* b) {
        return MoveFileA(a, b) != FALSE;
    });
    if (staged.empty())
        return false;
    // A line that could not be added leaves nothing to happen at the restart: a failure.
    if (inst_AddWininitLine("rename", inst_JoinPath(target_folder, file), staged))
        return true;
    // No line refers to the staged file, so it would stay behind in the target folder.
    DeleteFileA(staged.c_str());
    return false;
}

// The section is read whole, extended and written back, because WritePrivateProfileStringA
// replaces a line with the same key: a second "nul=" line would overwrite the first and lose that
// deletion.
bool inst_AddWininitLine(std::string_view section_name, std::string_view target_path, std::string_view source_path)
{
    const std::string section(section_name);
    const std::string target = strncasecmp(target_path.data(), "nul", 3) == 0 && target_path.size() == 3
                                   ? std::string(target_path)
                                   : short_or_same(target_path);
    const std::string source = short_or_same(source_path);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, kWininit);  // flush the cache
    std::vector<char> lines;
    DWORD length = 0;
    // A section that does not fit returns size - 2, so 1021 from the first 1023-byte buffer means
    // another read with 2047. A smaller length ends the loop with the whole section.
    for (DWORD size = kFirstSectionBuffer;; size += kSectionBufferStep) {
        lines.assign(size, 0);
        length = GetPrivateProfileSectionA(section.c_str(), lines.data(), size, kWininit);
        if (length != size - 2 || size + kSectionBufferStep > kWininitSectionLimit)
            break;
    }
    if (length == 0)
        return WritePrivateProfileStringA(section.c_str(), target.c_str(), source.c_str(), kWininit) != FALSE;
    // The lines, the new one and the list's final zero.
    std::string whole(lines.data(), length);
    // The length counts the zero after the last old line, so the new line follows directly: "a=b"
    // and its zero, then "T=S" and the two zeros pushed below, 4 + 3 + 2 = 9 bytes.
    whole += target + "=" + source;
    whole.push_back(0);
    whole.push_back(0);
    if (whole.size() > kWininitSectionLimit || length == lines.size() - 2)
        return false;  // a section that did not fit the largest buffer would be cut
    return WritePrivateProfileSectionA(section.c_str(), whole.data(), kWininit) != FALSE;
}
