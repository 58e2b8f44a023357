// The lock files and whole-file replacement of the saved spooler state.
#include "platform/spooler/state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <cstdio>

#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"

namespace spooler {

int state_lock_take(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(win32::state_write_error(errno));
        return -1;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        SetLastError(win32::state_write_error(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

void state_lock_give(int fd)
{
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

namespace {

// True when the file at `path` holds exactly `content`.
bool holds(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes(content.size() + 1, '\0');
    std::size_t done = 0;
    for (ssize_t n; done < bytes.size() && (n = ::read(fd, bytes.data() + done, bytes.size() - done)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == content.size() && bytes.compare(0, done, content) == 0;
}

}  // namespace

bool state_file_replace(const std::string& path, const std::string& content)
{
    // A job's road saves the same records many times over; each replacement costs a
    // write-out of the file, so an unchanged file is left as it is.
    if (holds(path, content)) return true;
    // Of its own writer, so that two processes replacing one file never write one temporary.
    const std::string temporary = path + ".new." + std::to_string(::getpid()) + "." + std::to_string(::gettid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(win32::state_write_error(errno));
        return false;
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        std::remove(temporary.c_str());
        SetLastError(win32::state_write_error(failure));
        return false;
    }
    return true;
}

}  // namespace spooler
