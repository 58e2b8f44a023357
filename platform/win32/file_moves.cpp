// Moving files: at once (across devices by a copy when allowed) or at the next restart.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/file_io_internal.h"
#include "platform/win32/last_error.h"
#include "platform/win32/pending_moves.h"

using win32::detail::error_from_errno;
using win32::detail::map_path;
using win32::detail::missing_error;

namespace {

// A move to another device: the file is copied, its times kept, and the original deleted.
bool copy_across_devices(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    fstat(in, &st);
    // The copy grows under a name beside the target, so the final rename stays on one device and
    // `to` never shows a half-written file.
    const std::string part = to + ".moving";
    const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buf[65536];
    ssize_t n = 0;
    // A short write ends the loop as a failure. After it, n is 0 only at the end of the file; a
    // read error leaves -1.
    while (ok && (n = read(in, buf, sizeof buf)) > 0)
        ok = write(out, buf, static_cast<std::size_t>(n)) == n;
    ok = ok && n == 0;
    if (out >= 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        // Set after the last write, which would otherwise move the modification time again.
        futimens(out, times);
        close(out);
    }
    close(in);
    // The order protects the data: the original is deleted only once the whole copy stands under
    // its final name.
    ok = ok && rename(part.c_str(), to.c_str()) == 0 && unlink(from.c_str()) == 0;
    if (!ok)
        unlink(part.c_str());
    return ok;
}

}  // namespace

extern "C" BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if ((flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0) {
        if (from == nullptr || from[0] == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The Windows names are registered unmapped, and a null target becomes "", which stands
        // for deletion.
        return win32::register_pending_move(from, to != nullptr ? to : u"", (flags & MOVEFILE_REPLACE_EXISTING) != 0)
                   ? TRUE
                   : FALSE;
    }
    const std::string a = map_path(from);
    const std::string b = map_path(to);
    if (a.empty() || b.empty())
        return FALSE;
    struct stat st {};
    // rename() replaces an existing target silently, so it is looked for first. lstat also counts
    // a symbolic link whose own target is missing.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && lstat(b.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (rename(a.c_str(), b.c_str()) != 0) {
        // Saved at once, because the copy's own system calls overwrite errno.
        const int e = errno;
        if (e == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) != 0 && copy_across_devices(a, b))
            return TRUE;
        SetLastError(e == ENOENT ? missing_error(a) : e == EXDEV ? ERROR_NOT_SAME_DEVICE : error_from_errno(e));
        return FALSE;
    }
    return TRUE;
}

