// expand: the system's expand tool, as `EXPAND "<source>" "<target>"` starts it. The source's
// expanded bytes go to a new "$$$" file in the target's folder that replaces the target only
// when the whole copy was written, and it keeps the source's last-write time (SZDD keeps
// none). Exit 0 done, 1 failed (the target as it was).
#include <cstdio>

#include "platform/setup/expand_file.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: expand <source> <target>\n");
        return 1;
    }
    return setup_ExpandFile(argv[1], argv[2]);
}
