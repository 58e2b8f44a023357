// The copy decision and what it reads of each side.
#include "installer/file_copy/copy_decision.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "installer/file_copy/expanded_copy.h"
#include "installer/file_copy/file_paths.h"
#include "platform/setup/version_info.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/file_io.h"

namespace {

// The next field of a version text, up to "." or "," or the end; the position moves past it.
int next_field(std::string_view text, std::size_t& at)
{
    // Example: for "6.10" at 0 the separator is at 1, so the field is "6" and the position becomes
    // 2. The next call finds no separator, reads "10" and sets the position to 4, the text's size,
    // which ends the caller's loop.
    const std::size_t end = text.find_first_of(".,", at);
    const std::string field(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? text.size() : end + 1;
    // atoi skips leading blanks, so "5, 1" reads as 5 and 1; a field that does not start with a
    // number counts as 0.
    return std::atoi(field.c_str());
}

// An expanded temporary copy of a file given by its path; empty when it cannot be made.
std::string temporary_copy(LONG platform_class, std::string_view path)
{
    std::string folder, file;
    inst_SplitPath(path, folder, file);
    return inst_ExpandedCopy(platform_class, folder, "", file);
}

bool has_version_information(const std::string& path)
{
    DWORD handle = 0;
    return GetFileVersionInfoSizeA(path.c_str(), &handle) != 0;
}

}  // namespace

// Returns 1, 0 or -1 as a is newer than, equal to or older than b.
int inst_CompareVersions(std::string_view a, std::string_view b)
{
    // Equal texts need no parsing. The length is passed because a string_view need not end in a
    // null.
    if (a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0)
        return 0;
    std::size_t at_a = 0, at_b = 0;
    // Runs until both texts are used up, with 0 for the fields the shorter one lacks: "6.1" equals
    // "6.1.0". Fields compare as numbers, so "6.10" is newer than "6.9".
    while (at_a < a.size() || at_b < b.size()) {
        const int x = at_a < a.size() ? next_field(a, at_a) : 0;
        const int y = at_b < b.size() ? next_field(b, at_b) : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

// The version is written only when the result is true. Once the temporary copy exists, every path
// leads to its deletion at the end.
bool inst_VersionString(LONG platform_class, std::string_view path, std::string& version)
{
    const std::string copy = temporary_copy(platform_class, path);
    if (copy.empty())
        return false;
    bool found = false;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(copy.c_str(), &handle);
    if (size != 0) {
        std::vector<BYTE> info(size, 0);
        void* value = nullptr;
        UINT length = 0;
        // At least four bytes are needed for one pair of language and code page; further pairs are
        // ignored.
        if (GetFileVersionInfoA(copy.c_str(), handle, size, info.data()) &&
            VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
            const auto* translation = static_cast<const BYTE*>(value);
            const unsigned language = load16(translation);
            const unsigned code_page = load16(translation + 2);
            char query[64];
            // The pair names the string block: language 0x0409 and code page 0x04B0 give
            // "\StringFileInfo\040904B0\FileVersion".
            std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\FileVersion", language, code_page);
            if (VerQueryValueA(info.data(), query, &value, &length) && length > 0) {
                // The value points into the info buffer, which ends with this block, so the text
                // is copied out here.
                version = static_cast<const char*>(value);
                found = true;
            }
        }
    }
    DeleteFileA(copy.c_str());
    return found;
}

// The result tells whether the question could be answered, and the answer is in versioned. Drivers
// and programs count as versioned by extension alone, a DLL only if it carries version
// information, other files not at all.
bool inst_IsVersioned(LONG platform_class, std::string_view path, bool& versioned)
{
    versioned = false;
    if (inst_HasExtension(path, ".drv") || inst_HasExtension(path, ".exe")) {
        versioned = true;
        return true;
    }
    if (!inst_HasExtension(path, ".dll"))
        return true;
    const std::string copy = temporary_copy(platform_class, path);
    if (copy.empty())
        return false;
    versioned = has_version_information(copy);
    DeleteFileA(copy.c_str());
    return true;
}

bool inst_LastWriteTime(LONG platform_class, std::string_view path, FILETIME& time)
{
    std::string name(path);
    // Stays empty when the file itself is read, so the deletion below can only hit a temporary
    // copy and not the caller's file.
    std::string copy;
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        copy = temporary_copy(platform_class, path);
        if (copy.empty())
            return false;
        name = copy;
    }
    WIN32_FIND_DATAA found;
    // The directory entry gives the time without opening the file.
    HANDLE find = FindFirstFileA(name.c_str(), &found);
    const bool ok = find != INVALID_HANDLE_VALUE;
    if (ok) {
        time = found.ftLastWriteTime;
        FindClose(find);
    }
    if (!copy.empty())
        DeleteFileA(copy.c_str());
    return ok;
}

// A false result means that one side could not be read; copy is then false as well and says
// nothing about which file is newer.
bool inst_DecideCopy(LONG platform_class, const CopyQuery& query, bool& copy)
{
    copy = false;
    // The monitor file and queries with no_subfolder are looked for in the target folder itself,
    // other files in the class's version subfolder.
    const bool own_folder =
        query.no_subfolder || (!query.monitor_file.empty() && strcasecmp(query.monitor_file.c_str(), query.file.c_str()) == 0);
    const std::string target_folder = own_folder ? query.target_folder : inst_VersionSubfolder(platform_class, query.target_folder);
    const std::string target = inst_JoinPath(target_folder, query.file);
    const std::string source = inst_JoinPath(query.source_folder, query.file);
    // Without a target there is nothing to compare, so the source is not examined here.
    if (!inst_FileExists(target)) {
        copy = true;
        return true;
    }
    bool source_versioned = false, target_versioned = false;
    if (!inst_IsVersioned(platform_class, source, source_versioned) ||
        !inst_IsVersioned(platform_class, target, target_versioned))
        return false;
    int comparison;
    // Versions are compared only when both sides have one; otherwise both are judged by their last
    // write times, so a version is not weighed against a date.
    if (source_versioned && target_versioned) {
        std::string source_version, target_version;
        if (!inst_VersionString(platform_class, source, source_version) ||
            !inst_VersionString(platform_class, target, target_version))
            return false;
        comparison = inst_CompareVersions(source_version, target_version);
    } else {
        FILETIME source_time{}, target_time{};
        if (!inst_LastWriteTime(platform_class, source, source_time) ||
            !inst_LastWriteTime(platform_class, target, target_time))
            return false;
        comparison = CompareFileTime(&source_time, &target_time);
    }
    // Only a strictly newer source is copied: source "6.10" over target "6.9" gives 1 and a copy,
    // while equal versions or times leave the target alone.
    copy = comparison > 0;
    return true;
}
