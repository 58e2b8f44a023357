// For tests of failed writes: the process's file-size limit stands in for a full disk. A write
// that crosses it writes part of its bytes and fails; the signal of that failure lifts the limit
// again, so that the write's retry can succeed.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace render_test {

inline rlimit& saved_file_limit()
{
    static rlimit saved{};
    return saved;
}

inline void lift_file_limit(int)
{
    setrlimit(RLIMIT_FSIZE, &saved_file_limit());
}

class FullDisk {
public:
    // Files may grow to `bytes` until the first write past it.
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_file_limit());
        previous_ = std::signal(SIGXFSZ, lift_file_limit);
        rlimit limited = saved_file_limit();
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &saved_file_limit());
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    void (*previous_)(int) = nullptr;
};

}  // namespace render_test
