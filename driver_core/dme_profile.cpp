// One section of a profile file through GetPrivateProfileSectionW, in a buffer that the
// file's size bounds (no section can be longer than the file).
#include <filesystem>
#include <system_error>
#include <vector>

#include "driver_core/dme_profile.h"
#include "platform/win32/profile.h"
#include "platform/win32/state_dir.h"

// Reads one profile section into separate lines, after checking that the path names a regular file
// and taking its size for the buffer.
static bool dme_file_size(const std::u16string& path, std::uintmax_t* size)
{
    std::string native = win32::native_path(path);
    std::error_code error;
    if (native.empty() || !std::filesystem::is_regular_file(native, error))
        return false;
    *size = std::filesystem::file_size(native, error);
    return !error;
}

bool dme_ProfileExists(const std::u16string& path)
{
    std::uintmax_t size = 0;
    return dme_file_size(path, &size);
}

bool dme_ReadProfileSection(const std::u16string& path, const std::u16string& section, std::vector<std::u16string>* lines)
{
    lines->clear();
    std::uintmax_t size = 0;
    if (!dme_file_size(path, &size) || size > 0x7FFFFFF0u)
        return false;
    // The two extra characters leave room for the closing terminators.
    std::vector<WCHAR> buffer(static_cast<size_t>(size) + 2, 0);
    DWORD got = GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    // The section arrives as zero-terminated strings in a row, with an empty one at the end:
    // "a=1", 0, "b=2", 0, 0 gives two lines, read at i = 0 and 4.
    for (DWORD i = 0; i < got && buffer[i];) {
        std::u16string line(&buffer[i]);
        i += static_cast<DWORD>(line.size()) + 1;
        lines->push_back(line);
    }
    // An empty or missing section returns false, just like a missing file.
    return !lines->empty();
}
