// Putting a rewritten state file in place of the old one in one step.
#include "platform/win32/file_swap.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace win32 {

int swap_into_place(const std::string& temporary, const std::string& path)
{
#ifdef SYS_renameat2
    constexpr unsigned kExchange = 2;  // RENAME_EXCHANGE
    if (syscall(SYS_renameat2, AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), kExchange) == 0) {
        unlink(temporary.c_str());
        return 0;
    }
    // No file to swap with yet, or a file system that cannot swap: a plain rename.
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace win32
