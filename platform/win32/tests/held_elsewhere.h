// For tests of sharing between processes: a child process opens a file and holds it until
// the object goes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/file_io.h"

namespace win32_testing {

class HeldElsewhere {
public:
    // Returns once the child has reported, so held() is settled and the file is already open over
    // there when the test goes on.
    HeldElsewhere(const char16_t* name, DWORD access, DWORD share)
    {
        // After an early return child_ is still -1: the destructor then has nobody to wait for and
        // closes just the descriptors that were made.
        if (pipe(ready_) != 0 || pipe(release_) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            HANDLE h = CreateFileW(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            const char opened = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
            char byte = 0;
            // The child blocks in this read, its handle open, until the destructor writes a byte.
            if (write(ready_[1], &opened, 1) == 1)
                (void)!read(release_[0], &byte, 1);
            // _exit skips the exit handlers and buffered output that fork copied from the test
            // program.
            _exit(0);
        }
        char opened = 0;
        held_ = child_ > 0 && read(ready_[0], &opened, 1) == 1 && opened == 'y';
    }
    ~HeldElsewhere()
    {
        if (child_ > 0) {
            (void)!write(release_[1], "x", 1);
            // Once the child is reaped its handle is gone, so the file is free when the destructor
            // returns.
            waitpid(child_, nullptr, 0);
        }
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            if (fd >= 0)
                close(fd);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    // Whether the child's open succeeded.
    bool held() const { return held_; }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

}  // namespace win32_testing
