// The replay's dispatch over the opcode table (render/device/command_opcodes.h): the handler of
// each opcode, found in three steps, all fixed data built from the table: the group of the
// first byte, the handler number of the second byte in that group, and a check that the number
// leads back to the second byte.
#pragma once

#include "platform/win32/types.h"
#include "render/replay/replay_handlers.h"

// Groups of a first opcode byte.
constexpr int OPCODE_NONE = 0;       // begins no opcode
constexpr int OPCODE_PADDING = 1;    // the byte 0, skipped between commands
constexpr int OPCODE_FIRST_GROUP = 2;  // "A"; "F" is 7

int cmd_OpcodeGroup(BYTE first);
// The handler of the opcode (first, second), or none when the group does not know it.
ReplayHandler cmd_FindHandler(BYTE first, BYTE second);
