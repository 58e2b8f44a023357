// The read loops of the back channel: replies for the parser, or everything into a buffer.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "platform/win32/last_error.h"

namespace {

// Opens the status document when none is open; on failure a USB port marks the device
// error and leaves paced mode.
bool open_for_reading(LmPortContext* port, bool& opened)
{
    if (OpenStatusDocumentUnlessOpen(port, &opened)) return true;
    if (LmIsUsbPort(port)) {
        port->jobFlags |= LM_JOB_DEVICE_ERROR;
        port->myPortMode = 0;
    }
    return false;
}

void close_if_opened(LmPortContext* port, bool opened)
{
    if (!opened) return;
    ClosePortDocument(port);
    port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
}

// One read of the loops: 1024 bytes on USB ports, 1023 on others, once more when nothing
// came; a USB read that fails with ERROR_GEN_FAILURE counts as a full read of zeros.
DWORD read_piece(LmPortContext* port, BYTE* buffer, DWORD& failed_in_a_row)
{
    const DWORD size = LmIsUsbPort(port) ? 1024 : 1023;
    std::memset(buffer, 0, size + 1);
    DWORD read = 0;
    BOOL result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, &read);
    if (read == 0) result = port->portMonitor.pfnReadPort(port->hPort, buffer, size, &read);
    if (!result && read == 0 && LmIsUsbPort(port) && LmWindowsAtLeast(5, 1) && GetLastError() == ERROR_GEN_FAILURE) {
        // The rule would read on for as long as the port keeps failing; it is bounded.
        if (++failed_in_a_row > LM_USB_FAILED_READS_LIMIT) return 0;
        return 1024;
    }
    failed_in_a_row = 0;
    if (!result) return 0;
    buffer[read] = 0;
    return read;
}

}  // namespace

BOOL ReadDeviceReplies(LmPortContext* port, int parserMode)
{
    if (!LmIsBidirectional(port)) return TRUE;
    bool opened = false;
    if (!open_for_reading(port, opened)) return FALSE;
    DWORD state = 0;
    if ((port->jobFlags & LM_JOB_PARSER_IN_JOB) != 0) state |= 0x4;
    if (port->status.replyCarriedFlag) state |= 0x40;
    BYTE buffer[1025];
    DWORD failed_in_a_row = 0;
    while (true) {
        const DWORD read = read_piece(port, buffer, failed_in_a_row);
        char* text = reinterpret_cast<char*>(buffer);
        if (read == 0) text[0] = 0;
        char* joined = nullptr;
        if (port->status.replyLeftover != nullptr) {
            joined = port->status.replyLeftover;
            port->status.replyLeftover = nullptr;
            if (!LmAppendAnsi(&joined, text)) {
                LmFree(joined);
                break;
            }
            text = joined;
        }
        // The kept text is parsed again even when the read brought nothing new: a reply that
        // stays incomplete is given up after repeated passes.
        const char* at = text;
        while (*at != 0) {
            const char* next = at;
            const int result = ParsePjlReplies(port, at, &next, parserMode, &state);
            if (result == 1) {
                if (*next != 0) port->status.replyLeftover = LmDuplicateAnsi(next);
                break;
            }
            if (result == 2 || next == at) break;
            at = next;
        }
        LmFree(joined);
        if (read == 0) break;
    }
    close_if_opened(port, opened);
    if ((state & 0x4) != 0) {
        port->jobFlags |= LM_JOB_PARSER_IN_JOB;
    } else {
        if ((state & 0x1) != 0) {
            port->jobFlags &= ~LM_JOB_PARSER_JOB_PENDING;
            port->jobFlags |= LM_JOB_PARSER_JOB_START;
        }
        port->jobFlags &= ~LM_JOB_PARSER_IN_JOB;
    }
    if ((state & 0x80000000u) != 0) port->jobFlags &= ~LM_JOB_PARSER_DEVICE_BUSY;
    port->status.replyCarriedFlag = (state & 0x40) != 0 ? 1 : 0;
    return TRUE;
}

BOOL ReadAllFromDevice(LmPortContext* port, BYTE** buffer, DWORD* size, DWORD* filled)
{
    if (!LmIsBidirectional(port)) return TRUE;
    bool opened = false;
    if (!open_for_reading(port, opened)) return FALSE;
    BYTE piece[1025];
    DWORD failed_in_a_row = 0;
    while (true) {
        const DWORD read = read_piece(port, piece, failed_in_a_row);
        if (read == 0) break;
        if (*filled + read > *size) {
            DWORD grown_size = *size + LM_READ_GROWTH;
            while (grown_size < *filled + read) grown_size += LM_READ_GROWTH;
            auto* grown = static_cast<BYTE*>(LmReAlloc(*buffer, grown_size));
            if (grown == nullptr) {
                close_if_opened(port, opened);
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return FALSE;
            }
            *buffer = grown;
            *size = grown_size;
        }
        std::memcpy(*buffer + *filled, piece, read);
        *filled += read;
    }
    close_if_opened(port, opened);
    return TRUE;
}
