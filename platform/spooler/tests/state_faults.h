// Faults of the place where state is kept, for tests: a small disk that fills, or a directory
// made read-only. Each is mounted in a mount namespace of the test's own (the test runs as
// root), so nothing stays mounted when the test process ends, and is unmounted when its
// holder goes. Where mounting is not permitted a test skips with the reason.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace state_faults {

// The calling thread, and what it starts from now (threads, processes), get mounts of their
// own; false with the reason in `why` where the system does not permit it.
inline bool private_mounts(std::string& why)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("no mount namespace of the test's own: ") + std::strerror(errno);
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("mounts cannot be made private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// One fault mounted over a directory, taken away again when the holder goes.
class Mount {
public:
    Mount() = default;
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() { remove(); }

    // An empty file system of `bytes` over `dir`; what `dir` held is hidden meanwhile.
    bool small_disk(const std::string& dir, std::size_t bytes, std::string& why)
    {
        if (!private_mounts(why)) return false;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("state_fault", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why = "cannot mount a small disk over " + dir + ": " + std::strerror(errno);
            return false;
        }
        dir_ = dir;
        return true;
    }

    // `dir` as it is, but read-only.
    bool read_only(const std::string& dir, std::string& why)
    {
        if (!private_mounts(why)) return false;
        if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why = "cannot bind " + dir + ": " + std::strerror(errno);
            return false;
        }
        dir_ = dir;
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            why = "cannot make " + dir + " read-only: " + std::strerror(errno);
            remove();
            return false;
        }
        return true;
    }

    void remove()
    {
        if (!dir_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
        dir_.clear();
    }

private:
    std::string dir_;
};

// No file of this process may grow past a size (RLIMIT_FSIZE), and a write past it fails
// with EFBIG instead of ending the process; as it was when the holder goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
};

// Fills the file system that holds `dir` with one file until a write finds no room; the
// file's path. Removing it gives the room back.
inline std::string fill_disk(const std::string& dir)
{
    const std::string path = dir + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return path;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    // What is left is smaller than a block.
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
    return path;
}

}  // namespace state_faults
