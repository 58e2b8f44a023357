// The printer's condition as the spooler's port status: the PortStatusTable rows in priority
// order, pushed with SetPortW under the machine-wide push mutex.
#include <cstring>
#include <iterator>

#include "language_monitor/status/lm_job_records.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/sync.h"

namespace {

// Translates three printer status words into the spooler's printer and port status through one
// table. The printer bits are gathered from all matching rows, while the port status and its
// severity come from the first match alone. A push adjusts the words for one binding, writes the
// port status under a named mutex and, on success, remembers the printer bits in the binding.
// Pushing to all bindings repeats this with the published "PrinterStatus" words.
struct PortStatusRow {
    DWORD masks[3];
    DWORD printerStatus;
    DWORD portStatus;
    DWORD severity;
};

constexpr DWORD UI = PRINTER_STATUS_USER_INTERVENTION;
constexpr DWORD P_UI = PORT_STATUS_USER_INTERVENTION;
constexpr DWORD ERR = PORT_STATUS_TYPE_ERROR;
constexpr DWORD WARN = PORT_STATUS_TYPE_WARNING;
constexpr DWORD INFO = PORT_STATUS_TYPE_INFO;

// Each macro fills one of the three masks, so a row tests a single word: W1(0x100) looks at bit
// 0x100 of the second word.
#define W0(bit) {bit, 0, 0}
#define W1(bit) {0, bit, 0}
#define W2(bit) {0, 0, bit}

// Row order decides the port status. With 0x10000 and 0x4000 both set in the third word, the paper
// jam row comes first and hides the toner row, while the printer bits receive both. A row whose
// port status is 0 still ends that search. A mask listed twice, such as W2(0x8000000), gives its
// port status from the earlier row and printer bits from both. The all-zero row stops the scans
// and must stay last.
static const PortStatusRow kPortStatusTable[] = {
    {W1(0x100), UI, 0, 0},
    {W1(0x200), PRINTER_STATUS_NOT_AVAILABLE, 0, 0},
    {W1(0x80), UI, P_UI, ERR},
    {W2(0x20), PRINTER_STATUS_INITIALIZING, 0, 0},
    {W0(0x80), UI, P_UI, ERR},
    {W2(0x8000), PRINTER_STATUS_DOOR_OPEN, PORT_STATUS_DOOR_OPEN, ERR},
    {W2(0x2000), UI, P_UI, ERR},
    {W0(0x8000), UI, P_UI, ERR},
    {W1(0x80000000), UI, P_UI, ERR},
    {W1(0x1000000), UI, P_UI, ERR},
    {W1(0x4), UI, P_UI, ERR},
    {W2(0x10000), PRINTER_STATUS_PAPER_JAM, PORT_STATUS_PAPER_JAM, ERR},
    {W2(0x1000000), PRINTER_STATUS_OUTPUT_BIN_FULL, P_UI, ERR},
    {W0(0x8), UI, P_UI, ERR},
    {W1(0x8), PRINTER_STATUS_PAPER_PROBLEM, PORT_STATUS_PAPER_PROBLEM, ERR},
    {W1(0x10), UI, P_UI, ERR},
    {W2(0x4000), PRINTER_STATUS_NO_TONER, PORT_STATUS_NO_TONER, WARN},
    {W2(0x40000), PRINTER_STATUS_PAPER_PROBLEM, PORT_STATUS_PAPER_PROBLEM, ERR},
    {W2(0x80000), UI, P_UI, WARN},
    {W2(0x100000), PRINTER_STATUS_OUT_OF_MEMORY, PORT_STATUS_OUT_OF_MEMORY, ERR},
    {W0(0x1000), UI, P_UI, ERR},
    {W2(0x200000), PRINTER_STATUS_OUT_OF_MEMORY, PORT_STATUS_OUT_OF_MEMORY, ERR},
    {W2(0x400000), PRINTER_STATUS_OUT_OF_MEMORY, PORT_STATUS_OUT_OF_MEMORY, ERR},
    {W0(0x2000), UI, P_UI, ERR},
    {W2(0x40000000), PRINTER_STATUS_PAPER_OUT, PORT_STATUS_PAPER_OUT, ERR},
    {W2(0x800000), PRINTER_STATUS_PAPER_OUT, PORT_STATUS_PAPER_OUT, ERR},
    {W2(0x4000000), PRINTER_STATUS_PAPER_PROBLEM, PORT_STATUS_PAPER_PROBLEM, ERR},
    {W0(0x10), UI, P_UI, ERR},
    {W0(0x20), UI, P_UI, ERR},
    {W0(0x100), UI, P_UI, WARN},
    {W2(0x8000000), UI, P_UI, ERR},
    {W2(0x20000), PRINTER_STATUS_TONER_LOW, PORT_STATUS_TONER_LOW, WARN},
    {W1(0x40000000), UI, PORT_STATUS_OFFLINE, ERR},
    {W2(0x80000), UI, P_UI, WARN},
    {W1(0x200000), UI, P_UI, WARN},
    {W0(0x200), UI, P_UI, WARN},
    {W0(0x4000), UI, P_UI, WARN},
    {W2(0x1000), PRINTER_STATUS_OFFLINE, PORT_STATUS_OFFLINE, ERR},
    {W2(0x100), 0, 0, 0},
    {W2(0x8000000), PRINTER_STATUS_BUSY, 0, 0},
    {W2(0x10000000), PRINTER_STATUS_BUSY, 0, 0},
    {W2(0x200), PRINTER_STATUS_BUSY, 0, 0},
    {W2(0x10), PRINTER_STATUS_WARMING_UP, PORT_STATUS_WARMING_UP, INFO},
    {W1(0x8000), PRINTER_STATUS_WARMING_UP, PORT_STATUS_WARMING_UP, INFO},
    {W2(0x8), PRINTER_STATUS_PRINTING, 0, 0},
    {W1(0x4000), UI, P_UI, WARN},
    {W2(0x2), PRINTER_STATUS_TONER_LOW, PORT_STATUS_TONER_LOW, WARN},
    {W1(0x800000), UI, P_UI, WARN},
    {W1(0x1000000), 0, 0, WARN},
    {W1(0x20000), UI, P_UI, WARN},
    {W2(0x800), UI, P_UI, WARN},
    {W2(0x4), 0, 0, 0},
    {W2(0x40), 0, 0, 0},
    {W2(0x1), 0, 0, 0},
    {W1(0x10000), 0, 0, 0},
    {{0, 0, 0}, 0, 0, 0},
};

// The count includes the closing all-zero row, so it changes with each row added or removed.
static_assert(std::size(kPortStatusTable) == 56);

bool row_meets(const PortStatusRow& row, const DWORD words[3])
{
    return (row.masks[0] & words[0]) != 0 || (row.masks[1] & words[1]) != 0 || (row.masks[2] & words[2]) != 0;
}

bool at_end(const PortStatusRow& row) { return row.masks[0] == 0 && row.masks[1] == 0 && row.masks[2] == 0; }

bool models_meet(const LmPrinterBinding* binding, const LmPortContext* port)
{
    // One shared model bit is enough; a missing binding or a mask of 0 meets nothing.
    return binding != nullptr && (binding->modelMask & port->status.modelMask) != 0;
}

}  // namespace

DWORD PortStatusPrinterBits(const DWORD words[3])
{
    DWORD bits = 0;
    for (const PortStatusRow* row = kPortStatusTable; !at_end(*row); ++row)
        if (row_meets(*row, words)) bits |= row->printerStatus;
    return bits;
}

BOOL WritePortStatus(LmPortContext* port, const DWORD* words)
{
    DWORD status = 0, severity = 0;
    // Only the first binding is compared with the port's models. When it does not fit, or there is
    // none, status and severity stay 0 and that cleared state is still written.
    if (models_meet(port->printers.bindings, port)) {
        for (const PortStatusRow* row = kPortStatusTable; !at_end(*row); ++row) {
            if (row_meets(*row, words)) {
                status = row->portStatus;
                severity = row->severity;
                break;
            }
        }
    }
    // Recorded before the call, so it holds the severity last tried even if SetPortW fails.
    port->status.lastPortStatusSeverity = static_cast<LONG>(severity);
    PORT_INFO_3W info{};
    info.dwStatus = status;
    info.pszStatus = nullptr;
    info.dwSeverity = severity;
    return SetPortW(nullptr, port->portName, 3, reinterpret_cast<LPBYTE>(&info));
}

int PushPortStatus(LmPortContext* port, LmPrinterBinding* binding, const DWORD* given)
{
    if (binding == nullptr || binding->printerHandle == nullptr || binding->manager == nullptr) return 0;
    DWORD words[3] = {0, 0, 0};
    // Without given words all three stay 0, so no row matches and the push clears the port status.
    if (given != nullptr) std::memcpy(words, given, sizeof words);
    const bool supply_state = port->status.supplyStateFlag != 0;
    // With the supply state flag off, the toner bits become general warnings, and the whole third
    // word is replaced: 0x20008 turns into 0x800 and loses its 0x8. The 0x20002 test comes first,
    // so it decides when 0x4000 is set as well.
    if ((words[2] & 0x20002) != 0 && !supply_state)
        words[2] = 0x800;
    else if ((words[2] & 0x4000) != 0 && !supply_state)
        words[2] = 0x80000;
    // This turns the table's paper problem row into its paper out row, again replacing the whole
    // word.
    if ((words[2] & 0x4000000) != 0 && port->status.manualTrayEmptyIdle) words[2] = 0x800000;
    DWORD bits = PortStatusPrinterBits(words);
    // A binding whose model does not fit the port gets "not available" in place of the table's
    // bits, unless the second word has one of the 0xF00 bits. The words written to the port are
    // unaffected.
    if (given != nullptr && (words[1] & 0xF00) == 0 && !models_meet(binding, port)) bits = PRINTER_STATUS_NOT_AVAILABLE;
    HANDLE push_lock = CreateMutexW(nullptr, FALSE, u"WPJLMON:OpenPrinterMutex");
    if (push_lock == nullptr) return 0;
    BOOL written = FALSE;
    // The zero timeout means that a push does not wait its turn: while another holds the mutex,
    // this one is skipped and 0 is returned.
    if (WaitForSingleObject(push_lock, 0) == WAIT_OBJECT_0) {
        written = WritePortStatus(port, words);
        // Under the push lock: the poller, the watchers and the closer all push.
        if (written) binding->lastPrinterStatus = bits;
        ReleaseMutex(push_lock);
    }
    CloseHandle(push_lock);
    return written ? 1 : 0;
}

int PushPortStatusAll(LmPortContext* port)
{
    const BYTE* data = LmStatusValue(port, "PrinterStatus");
    if (data == nullptr) return 0;
    DWORD words[3];
    std::memcpy(words, data, sizeof words);
    // One failed push makes the result 0, but the remaining bindings are still tried. With no
    // bindings at all the result is 1.
    int result = 1;
    for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next)
        if (PushPortStatus(port, b, words) == 0) result = 0;
    return result;
}
