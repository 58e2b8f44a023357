// Error values re-derived from the status words, and the device values' reset values.
#include <cstring>

#include <cstring>
#include <iterator>

#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_status.h"

namespace {

// Brings the error and device values back in line with the three PrinterStatus words.
// ResetErrorValues clears the values whose error bits are not set, and ResetDeviceValues puts the
// device's values to their unknown state while it does not answer. Both rely on LmDeviceAnswering,
// so the words, LM_JOB_DEVICE_ERROR and the model mask must be current before they run. Both
// change the rows under channelLock and publish after leaving it.
struct ErrorBitRow {
    const char* name;
    DWORD masks[3];
};

// One matching bit in one word is enough to keep a value. Bit 0x00040000 of word 2, for example,
// keeps both ErrPaperSizeError and ErrNoPaper2, whose mask 0x04840000 contains it.
static const ErrorBitRow kErrorBitTable[] = {
    {"ErrPaperJam", {0, 0x8, 0x01010000}},
    {"ErrJamZone", {0, 0x8, 0x01010000}},
    {"ErrPaperSizeError", {0, 0, 0x00040000}},
    {"ErrNoPaper2", {0, 0, 0x04840000}},
    {"ErrCoverOpen", {0, 0, 0x00008000}},
    {"ErrHWError", {0, 0x80, 0}},
    {"ErrHWErrorDetail", {0, 0x80, 0}},
    {"ErrSupplies", {0, 0x80000000, 0x00026002}},
    {"ErrSupplies2", {0, 0x80000000, 0x00026002}},
    {"ErrBinError", {0, 0x40004010, 0}},
    {"ErrPeriodicChange", {0, 0, 0x00080800}},
    {"ErrConsumables", {0, 0, 0x00080800}},
};

// Values that come straight from the device record while the device answers.
static const char* const kDeviceErrorValues[] = {"ErrSupplies",   "ErrSupplies2", "ErrPeriodicChange",
                                                 "ErrConsumables", "ErrHWError",   "ErrHWErrorDetail"};
// Values that read "no answer" while the device does not answer.
static const char* const kUnansweredErrorValues[] = {"ErrCoverOpen", "ErrSupplies", "ErrSupplies2"};

bool listed(const char* name, const char* const* names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(name, names[i]) == 0) return true;
    return false;
}

void status_words(LmPortContext* port, DWORD words[3])
{
    for (int i = 0; i < 3; ++i) words[i] = LmPrinterStatusWord(port, i);
}

}  // namespace

bool LmDeviceAnswering(LmPortContext* port)
{
    // The 0x100 bit is tested beside the flag because no_answer writes that word for a local port,
    // and resets the values, before it raises the flag.
    return (port->jobFlags & LM_JOB_DEVICE_ERROR) == 0 && (LmPrinterStatusWord(port, 1) & 0x100) == 0 &&
           (port->status.modelMask & LM_SUPPORTED_MODEL) != 0;
}

void ResetErrorValues(LmPortContext* port, bool announce)
{
    if (port->status.statusVariables == nullptr) return;
    EnterCriticalSection(port->channel.channelLock);
    const bool answering = LmDeviceAnswering(port);
    DWORD words[3];
    status_words(port, words);
    // With `announce` set the values are published even if nothing below changes.
    bool changed = announce;
    static const BYTE kNoPaperNoError[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (const ErrorBitRow& e : kErrorBitTable) {
        StatusVariable* row = FindStatusVariable(e.name, port->status.statusVariables, port, true);
        if (row == nullptr) continue;
        // These values come from the device's record, so the status words must not overwrite them
        // while it answers.
        if (answering && listed(e.name, kDeviceErrorValues, std::size(kDeviceErrorValues))) continue;
        const bool tied = (words[0] & e.masks[0]) != 0 || (words[1] & e.masks[1]) != 0 || (words[2] & e.masks[2]) != 0;
        // ErrCoverOpen is left alone here even without its bit; this function resets it just when
        // the device does not answer.
        if (!tied && std::strcmp(e.name, "ErrCoverOpen") != 0) {
            // A cleared row is marked for publishing only if `changed` is already true, by
            // `announce` or by an earlier row.
            if (StoreStatusVariable(row, kNoPaperNoError, false) == 1 && changed) row->dirty = 1;
        }
        if (answering) continue;
        if (listed(e.name, kUnansweredErrorValues, std::size(kUnansweredErrorValues))) {
            const DWORD none = 0xFFFFFFFF;
            std::memcpy(row->data, &none, sizeof none);
            row->dirty = 1;
            changed = true;
        }
    }
    LeaveCriticalSection(port->channel.channelLock);
    if (changed) PublishStatusVariables(port);
}

void ResetDeviceValues(LmPortContext* port, bool announce)
{
    if (port->status.statusVariables == nullptr) return;
    bool changed = announce;
    EnterCriticalSection(port->channel.channelLock);
    // An answering device keeps its values; `announce` then leads to a publish alone.
    if (!LmDeviceAnswering(port)) {
        const DWORD none = 0xFFFFFFFF;
        for (const char* name : {"IconState", "TonerRemain", "DrumRemain", "CRURemain"}) {
            if (StatusVariable* row = FindStatusVariable(name, port->status.statusVariables, port, true)) {
                StoreStatusVariable(row, reinterpret_cast<const BYTE*>(&none), true);
                row->dirty = 1;
            }
        }
        static const BYTE kZeros[260] = {};
        for (const char* name : {"PrinterDisplay", "PrinterDisplay2"}) {
            if (StatusVariable* row = FindStatusVariable(name, port->status.statusVariables, port, true)) {
                StoreStatusVariable(row, kZeros, true);
                row->dirty = 1;
            }
        }
        // A 4-byte count and six 12-byte entries, 76 bytes in all. Each entry holds id, class and
        // paper as words at 0, 2 and 4 and the state at 6; the other bytes stay zero.
        BYTE trays[4 + 6 * 12] = {};
        const DWORD count = 6;
        std::memcpy(trays, &count, 4);
        for (int i = 0; i < 6; ++i) {
            BYTE* entry = trays + 4 + 12 * i;
            // Entry 0 has 2001 as id and class, paper 0xFFFF and state -1. Entries 1 to 5 have
            // their index as id, class 3, paper 9 and state -7, stored as 0xF9.
            const WORD id = i == 0 ? 2001 : static_cast<WORD>(i);
            const WORD tray_class = i == 0 ? 2001 : 3;
            const WORD paper = i == 0 ? 0xFFFF : 9;
            const signed char state = i == 0 ? -1 : -7;
            std::memcpy(entry, &id, 2);
            std::memcpy(entry + 2, &tray_class, 2);
            std::memcpy(entry + 4, &paper, 2);
            entry[6] = static_cast<BYTE>(state);
        }
        if (StatusVariable* row = LookupStatusVariable("PrinterBinConfig", port->status.statusVariables, port)) {
            StoreStatusVariable(row, trays, true);
            row->dirty = 1;
        }
        changed = true;
    }
    LeaveCriticalSection(port->channel.channelLock);
    if (changed) PublishStatusVariables(port);
}
