// A queue of files to copy, as the package functions commit them: each file expanded (a
// compressed "x.dl_" stands for a missing "x.dll") into its target folder; a target in use
// is expanded beside itself and replaced at the next restart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A name that stays inside the folder it is joined to: not empty, and without "\", "/", ":"
// or "..".
bool setup_PlainFileName(std::string_view name);

struct SetupFileCopy {
    std::string source_folder;  // Windows paths, no trailing backslash
    std::string source_name;
    std::string target_folder;
    std::string target_name;
};

struct SetupFileQueue {
    std::vector<SetupFileCopy> copies;
};

// Adds one copy; false (nothing added) when a name is not plain.
bool setup_QueueCopy(SetupFileQueue& queue, std::string_view source_folder, std::string_view source_name,
                     std::string_view target_folder, std::string_view target_name);

struct SetupCommitResult {
    bool ok = false;
    bool restart_needed = false;  // a target was in use: its replacement waits for the restart
    std::string failed_file;      // the first copy that failed, as "<folder>\<name>"
};
// Copies the queue in order, making missing target folders; stops at the first failure,
// leaving the copies done so far.
SetupCommitResult setup_CommitQueue(const SetupFileQueue& queue);
