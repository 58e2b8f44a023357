// What the image coders need of the image queue's temporary file, as a table of three calls:
// the coders write their output into it and read it back over the image. The queue fills the
// table for its TempFile; tests fill it over memory.
#pragma once

#include "platform/win32/types.h"

struct ImageSpill {
    void* file;
    // Called before a coder's first write: 0 when the file is open, opening it if it was not.
    int (*open)(void* file);
    // Writes `count` bytes at `offset`; answers `count`, or -1 when they could not all be written.
    int (*write_at)(void* file, DWORD offset, const void* bytes, DWORD count);
    // Reads up to `count` bytes from `offset`; answers the count read, or -1.
    int (*read_at)(void* file, DWORD offset, void* buffer, DWORD count);
};
