// Fuzzes the registry file loader: any file either loads as a tree that can be walked or is
// reported damaged, and is never rewritten by reading it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/win32/registry.h"

namespace {

// The loader takes no tree deeper than this, so a walk that goes further has gone round.
constexpr int kDeepestWalk = 512;

void walk(HKEY key, int depth)
{
    if (depth > kDeepestWalk)
        __builtin_trap();
    WCHAR name[512];
    for (DWORD i = 0;; ++i) {
        DWORD chars = 512;
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
    }
    for (DWORD i = 0;; ++i) {
        DWORD chars = 512;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == 0) {
            walk(child, depth + 1);
            RegCloseKey(child);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = fuzz_state_directory("fuzz_registry");
    const std::string file = dir + "/" + win32::kRegistryFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_write_file(file, bytes);
    win32::set_state_directory(dir);  // read again from disk
    walk(HKEY_LOCAL_MACHINE, 0);
    walk(HKEY_CURRENT_USER, 0);
    if (fuzz_read_file(file) != bytes)
        __builtin_trap();
    return 0;
}
