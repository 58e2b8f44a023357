// Putting a rewritten state file in place of the old one in one step.
#pragma once

#include <string>

namespace win32 {

// Puts the finished file `temporary` in the place of `path` in one step, so that a reader
// finds the old bytes or the new ones, never a part; the old bytes are deleted. For values
// rewritten many times a job and rebuilt after a restart: where `path` exists the two are
// swapped and the old one deleted, since a rename over an existing file makes ext4 write the
// new file out first (1 to 2 ms each). 0, or the errno of the failure.
int swap_into_place(const std::string& temporary, const std::string& path);

}  // namespace win32
