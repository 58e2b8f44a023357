// Moves done at the next restart: the NT list in the registry and the [rename] section of
// "WININIT.INI", and the restart that tests make to see them done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// One registered move: an empty target deletes the source at the restart.
struct PendingMove {
    std::u16string from;
    std::u16string to;
    bool replace = false;
};

// Appends a move to HKLM "SYSTEM\CurrentControlSet\Control\Session Manager"
// "PendingFileRenameOperations"; false (last error set) when it cannot be stored.
bool register_pending_move(std::u16string_view from, std::u16string_view to, bool replace);
// The registered moves in order.
std::vector<PendingMove> pending_moves();

// The restart, for tests: does the registered moves in order, then the lines "target=source"
// of [rename] in "WININIT.INI" of the Windows folder (target "nul" deletes the source, any
// other replaces the target), and clears both. Answers how many of them failed.
int perform_restart_moves();

}  // namespace win32
