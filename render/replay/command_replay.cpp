// The replay's dispatch loop and its result.
#include "render/replay/command_replay.h"

#include "render/replay/command_dispatch.h"
#include "render/replay/replay_reader.h"

namespace {

// Runs stored commands one after another: cmd_Replay reads two opcode bytes, looks up the handler
// and calls it. The handler takes its operands from the same reader, so the next opcode is
// expected wherever it stopped reading. The loop notes only why it ended, as a Stop, and result_of
// joins that with the reader's end state into a REPLAY_ code.
enum class Stop { at_opcode, unknown_opcode, failed_command };

// The result by where the loop stopped and the reader's end state.
int result_of(Stop stop, int end_state)
{
    // Tested first because, to the loop, a read that failed in the store looks like an ordinary
    // end or a failed command.
    if (end_state == READER_STORE_ERROR)
        return REPLAY_STORE_ERROR;
    const bool no_more_data = end_state == READER_NO_MORE_DATA;
    switch (stop) {
    case Stop::at_opcode: return REPLAY_DONE;
    case Stop::unknown_opcode: return no_more_data ? REPLAY_DONE : REPLAY_BAD_DATA;
    // A command that failed because its operands ran out is bad data; with data left, the command
    // itself is to blame.
    case Stop::failed_command: return no_more_data ? REPLAY_BAD_DATA : REPLAY_COMMAND_FAILED;
    }
    return REPLAY_BAD_DATA;
}

}  // namespace

int cmd_Replay(DeviceChannel* channel, DWORD capacity, BYTE* buffer)
{
    if (!channel || !buffer || capacity == 0 || capacity > kReaderLargestCapacity)
        return REPLAY_STORE_ERROR;
    CmdReader reader;
    rdr_Init(&reader, channel, capacity, buffer);
    ReplayContext context{channel, &reader, 0};
    Stop stop;
    for (;;) {
        BYTE first, second;
        if (rdr_Byte(&reader, &first) != 0) {
            stop = Stop::at_opcode;
            break;
        }
        const int group = cmd_OpcodeGroup(first);
        if (group == OPCODE_PADDING)
            continue;
        if (group == OPCODE_NONE) {
            stop = Stop::unknown_opcode;
            break;
        }
        // A stream that ends after the first letter ends inside a command.
        if (rdr_Byte(&reader, &second) != 0) {
            stop = Stop::failed_command;
            break;
        }
        const ReplayHandler handler = cmd_FindHandler(first, second);
        if (!handler) {
            stop = Stop::unknown_opcode;
            break;
        }
        if (handler(&context) != 0) {
            stop = Stop::failed_command;
            break;
        }
    }
    const int result = result_of(stop, reader.end_state);
    // An engine failure noted on the way changes only a clean result, so a more specific error
    // code is kept.
    return result == REPLAY_DONE && context.engine_failed ? REPLAY_COMMAND_FAILED : result;
}
