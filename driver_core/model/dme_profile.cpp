// One section of a profile file through GetPrivateProfileSectionW, in a buffer that the
// file's size bounds (no section can be longer than the file).
#include "driver_core/model/dme_profile.h"

#include <vector>

#include "platform/win32/file_io.h"
#include "platform/win32/profile.h"

// The size of a file (not a folder), opened as the profile functions open it.
static bool dme_file_size(const std::u16string& path, std::uintmax_t* size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER length{};
    const bool known = GetFileSizeEx(file, &length) && length.QuadPart >= 0;
    CloseHandle(file);
    if (known)
        *size = static_cast<std::uintmax_t>(length.QuadPart);
    return known;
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
    std::vector<WCHAR> buffer(static_cast<size_t>(size) + 2, 0);
    DWORD got = GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    for (DWORD i = 0; i < got && buffer[i];) {
        std::u16string line(&buffer[i]);
        i += static_cast<DWORD>(line.size()) + 1;
        lines->push_back(line);
    }
    return !lines->empty();
}
