// Writing single status values, the printer status words and their publication.
#include <cstring>

#include "language_monitor/status/lm_status.h"

// Reads and writes rows of the port's status table by name, answering false, null or 0 while the
// table or the row is missing. A write runs under the channel lock and marks its row dirty only
// when the store answers 1. The reads take no lock, and the pointer LmStatusValue returns is the
// row's own data, so a caller that must not see a change in between holds the lock itself, as the
// bit update does.
bool LmWriteStatusValue(LmPortContext* port, const char* name, const void* bytes, DWORD size)
{
    if (port->status.statusVariables == nullptr) return false;
    EnterCriticalSection(port->channel.channelLock);
    bool changed = false;
    StatusVariable* row = LookupStatusVariable(name, port->status.statusVariables, port);
    if (row != nullptr) {
        // A negative row size sets no fixed length, and then four bytes are the least accepted;
        // input longer than the row needs also passes.
        const LONG expected = row->size >= 0 ? row->size : -1;
        const bool fits = expected < 0 ? size >= 4 : size >= static_cast<DWORD>(expected);
        if (fits && StoreStatusVariable(row, static_cast<const BYTE*>(bytes), (row->flags & LM_VAR_ALWAYS_STORE) != 0) == 1) {
            row->dirty = 1;
            changed = true;
        }
    }
    LeaveCriticalSection(port->channel.channelLock);
    return changed;
}

const BYTE* LmStatusValue(LmPortContext* port, const char* name)
{
    if (port->status.statusVariables == nullptr) return nullptr;
    StatusVariable* row = LookupStatusVariable(name, port->status.statusVariables, port);
    return row != nullptr ? row->data : nullptr;
}

DWORD LmStatusWord(LmPortContext* port, const char* name)
{
    const BYTE* data = LmStatusValue(port, name);
    DWORD value = 0;
    if (data != nullptr) std::memcpy(&value, data, sizeof value);
    return value;
}

namespace {

void update_bits(LmPortContext* port, const char* name, DWORD set, DWORD clear)
{
    if (port->status.statusVariables == nullptr) return;
    // The lock spans read and write, so a writer that takes it cannot slip in between; the inner
    // write enters it again, which a critical section allows its owner. Clearing comes first, so a
    // bit in both masks ends set: 6 with set 1 and clear 2 gives 5.
    EnterCriticalSection(port->channel.channelLock);
    const DWORD value = (LmStatusWord(port, name) & ~clear) | set;
    LmWriteStatusValue(port, name, &value, sizeof value);
    LeaveCriticalSection(port->channel.channelLock);
}

}  // namespace


void LmChangePrinterExtStatus(LmPortContext* port, DWORD set, DWORD clear)
{
    update_bits(port, "PrinterExtStatus", set, clear);
}

void LmSetPrinterStatus(LmPortContext* port, DWORD word0, DWORD word1, DWORD word2)
{
    const DWORD words[3] = {word0, word1, word2};
    LmWriteStatusValue(port, "PrinterStatus", words, sizeof words);
}

DWORD LmPrinterStatusWord(LmPortContext* port, int word)
{
    const BYTE* data = LmStatusValue(port, "PrinterStatus");
    DWORD value = 0;
    if (data != nullptr && word >= 0 && word < 3) std::memcpy(&value, data + 4 * word, sizeof value);
    return value;
}

void LmPublishStatus(LmPortContext* port) { PublishStatusVariables(port); }
