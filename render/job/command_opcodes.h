// The opcodes of the recorded command stream: 72 two-letter opcodes in the groups "A" to "F",
// each with its handler number in its group and its replay handler. The replay finds a
// handler in three steps, all fixed data built from the one table: the group of the first
// byte, the handler number of the second byte in that group, and a check that the number
// leads back to the second byte.
#pragma once

#include "platform/win32/types.h"
#include "render/job/replay_handlers.h"

struct OpcodeEntry {
    char opcode[3];
    BYTE number;             // 1 and up within the group
    ReplayHandler handler;
};

constexpr int kOpcodeCount = 72;
extern const OpcodeEntry kOpcodeTable[kOpcodeCount];

// Groups of a first opcode byte.
constexpr int OPCODE_NONE = 0;       // begins no opcode
constexpr int OPCODE_PADDING = 1;    // the byte 0, skipped between commands
constexpr int OPCODE_FIRST_GROUP = 2;  // "A"; "F" is 7

int cmd_OpcodeGroup(BYTE first);
// The handler of the opcode (first, second), or none when the group does not know it.
ReplayHandler cmd_FindHandler(BYTE first, BYTE second);
