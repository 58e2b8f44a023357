// The replay of recorded commands: the commands of the current segment of the stored page being
// read go to the engine, each through the adapter of the operation it stands for.
#pragma once

#include "platform/win32/types.h"

struct DeviceChannel;

constexpr int REPLAY_DONE = 0;             // the data ended between two commands
constexpr int REPLAY_STORE_ERROR = -1;
constexpr int REPLAY_BAD_DATA = -3;        // an opcode not known, or data that ended inside a command
constexpr int REPLAY_COMMAND_FAILED = -4;  // a rejected opcode, an invalid operand, no memory or the engine

// Replays from the read position of the stored page being read until its segment is used up,
// reading through `buffer` of `capacity` bytes (1 to 65535). Commands replayed before a failure
// stay replayed. An engine failure of "AO", "AP", "Ao", "DE", "Cq" or "Cp" (with data) does not
// stop the replay, but a replay that then ends cleanly answers -4. -1 for a missing argument.
int cmd_Replay(DeviceChannel* channel, DWORD capacity, BYTE* buffer);
