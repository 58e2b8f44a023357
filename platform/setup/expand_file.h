// The expand tool's work, in a function that the tool and the fuzz target share.
#pragma once

#include <string>

// Expands a file (SZDD, or a plain file as itself) to the target path: 0 done, 1 failed with
// the target as it was and no "$$$" file left.
int setup_ExpandFile(const std::string& source, const std::string& target);
