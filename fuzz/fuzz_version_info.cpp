// Fuzzes the version functions over any file: as a file of its own (an ELF module's section
// headers when it starts as one), and as the version resource of a container built around
// the bytes.
// Every answer stays within the information it was read into.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/setup/version_info.h"

namespace {

void query_all(const char* name)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(name, &handle);
    if (size == 0)
        return;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoA(name, handle, size, info.data()))
        return;
    static const char* const kPaths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\FileVersion",
                                         "\\StringFileInfo", "\\a\\b\\c\\d"};
    for (const char* path : kPaths) {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(info.data(), path, &value, &length))
            continue;
        const auto* at = static_cast<const BYTE*>(value);
        if (at < info.data() || at + length > info.data() + info.size())
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzz_drive_c_folder("fuzz_version_info", "Work");
    fuzz_write_file(folder + "/any.dll", std::string(reinterpret_cast<const char*>(data), size));
    query_all("c:\\Work\\any.dll");

    // The bytes as the version block of a container: "XRS1", one entry of type 16 name 1.
    std::vector<std::uint8_t> container(16 + 20);
    const std::uint32_t header[4] = {0x31535258, 1, 1, 0};
    const std::uint32_t entry[5] = {16, 1, 0, 36, static_cast<std::uint32_t>(size)};
    std::memcpy(container.data(), header, sizeof header);
    std::memcpy(container.data() + 16, entry, sizeof entry);
    container.insert(container.end(), data, data + size);
    fuzz_write_file(folder + "/any.xrs", std::string(container.begin(), container.end()));
    query_all("c:\\Work\\any.xrs");
    return 0;
}
