// The temporary-file register's base path, one a process.
#include "render/job/temp_register.h"

#include <string>

#include "driver_core/base/runtime_locks.h"

namespace {

// The module's own object, so that an unloaded module leaves nothing behind.
std::u16string& base()
{
    static std::u16string path = u"Software\\Tadi Brelt\\TQ KVR Printer Driver\\";
    return path;
}

struct RegisterLock {
    RegisterLock() { EnterLock(rt_LockFor(RT_LOCK_DOCUMENTS)); }
    ~RegisterLock() { LeaveLock(rt_LockFor(RT_LOCK_DOCUMENTS)); }
};

}  // namespace

void tmpf_SetRegistryBase(const WCHAR* path)
{
    if (!path)
        return;
    const std::u16string wanted(path);
    if (wanted.empty() || wanted.size() > kTempRegisterBaseChars)
        return;
    RegisterLock lock;
    base() = wanted;
}

void tmpf_GetRegistryBase(WCHAR* out, DWORD capacity)
{
    if (!out || capacity == 0)
        return;
    RegisterLock lock;
    const std::u16string& path = base();
    const std::size_t kept = path.size() < capacity ? path.size() : capacity - 1;
    path.copy(out, kept);
    out[kept] = 0;
}
