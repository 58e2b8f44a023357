// OpenPrinterW, ClosePrinter, GetPrinterW, SetPrinterW and EnumPrintersW over the printer store.
#include <map>
#include <mutex>

#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/record_packer.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// The open handles of the whole process. The lock guards the map and the counter together, so two
// threads opening at once cannot get the same value.
struct HandleTable {
    std::mutex lock;
    std::map<UINT_PTR, PrinterHandle> handles;
    // Values go 0x5000, 0x5008, 0x5010 and are not given out again after a close, so an old handle
    // is not taken for a newer one.
    UINT_PTR next = 0x5000;
};

// The table is made on first use and not destroyed at exit, so a handle closed by a late
// destructor still finds it.
HandleTable& handle_table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;
// What the spooler reports for every local printer at level 5.
constexpr DWORD kDeviceNotSelectedTimeoutMs = 15000;
constexpr DWORD kTransmissionRetryTimeoutMs = 45000;

// Each size must be that of the structure pack_printer copies for the level, as it sets both the
// room reserved and the spacing of the records. Levels 8 and 9 share one layout. The default
// serves level 2, since callers refuse unknown levels before they come here.
DWORD fixed_size(DWORD level)
{
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8:
    case 9: return sizeof(PRINTER_INFO_8W);
    default: return sizeof(PRINTER_INFO_2W);
    }
}

// A printer without a DEVMODE gets a null pointer, not an empty block.
DEVMODEW* pack_devmode(RecordPacker& packer, const PrinterRecord& p)
{
    return p.devmode.empty() ? nullptr
                             : static_cast<DEVMODEW*>(packer.blob(p.devmode.data(), static_cast<DWORD>(p.devmode.size())));
}

// A printer without a DEVMODE of its own gets its driver's default, kept from then on, as
// the spooler keeps it. Not while that driver is making one: it would ask itself again.
void give_default_devmode(PrinterRecord& printer)
{
    if (!printer.devmode.empty() || in_driver_devmode_call(printer.name))
        return;
    // An empty result means that the driver gave no default; the printer then stays without one,
    // and the next call that needs it asks again.
    std::vector<BYTE> made = driver_default_devmode(printer.name);
    if (made.empty())
        return;
    printer.devmode = std::move(made);
    // Kept when it can be; the caller gets the default either way.
    const DWORD error = GetLastError();
    store_put_printer(printer);
    // A failed save sets its own last error, which must not show through a call that goes on to
    // succeed.
    SetLastError(error);
}

// Packs one printer at `index` of the fixed part.
void pack_printer(RecordPacker& packer, DWORD level, DWORD index, const PrinterRecord& p)
{
    if (level == 1) {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // Name, driver and location joined by commas: "Laser", "PCL" and "Hall" give
        // "Laser,PCL,Hall". An empty location leaves the last comma standing.
        const std::u16string description = p.name + u"," + p.driver + u"," + p.location;
        info.pDescription = packer.text(description);
        info.pName = packer.text(p.name);
        info.pComment = packer.text(p.comment);
        // The structure is filled locally, then copied to its slot by byte offset: index 2 begins
        // at twice its size. Without a slot only the copy is left out; the texts have been handed
        // to the packer by then, before the caller reads needed().
        if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
        return;
    }
    if (level == 8 || level == 9) {
        PRINTER_INFO_8W info{pack_devmode(packer, p)};
        if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
        return;
    }
    if (level == 5) {
        PRINTER_INFO_5W info{};
        info.pPrinterName = packer.text(p.name);
        info.pPortName = packer.text(p.port);
        info.Attributes = p.attributes;
        info.DeviceNotSelectedTimeout = kDeviceNotSelectedTimeoutMs;
        info.TransmissionRetryTimeout = kTransmissionRetryTimeoutMs;
        if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
        return;
    }
    PRINTER_INFO_2W info{};
    info.pServerName = nullptr;
    info.pPrinterName = packer.text(p.name);
    info.pShareName = packer.text(p.share);
    info.pPortName = packer.text(p.port);
    info.pDriverName = packer.text(p.driver);
    info.pComment = packer.text(p.comment);
    info.pLocation = packer.text(p.location);
    info.pDevMode = pack_devmode(packer, p);
    info.pSepFile = packer.text(u"");
    info.pPrintProcessor = packer.text(p.print_processor);
    info.pDatatype = packer.text(p.datatype);
    info.pParameters = packer.text(p.parameters);
    info.Attributes = p.attributes;
    info.Priority = p.priority;
    info.DefaultPriority = p.default_priority;
    info.StartTime = p.start_time;
    info.UntilTime = p.until_time;
    info.Status = p.status;
    // The jobs are counted as the record is packed; the count is not part of the stored printer.
    info.cJobs = static_cast<DWORD>(store_jobs(p.name).size());
    if (LPBYTE at = packer.fixed(index * sizeof info)) std::memcpy(at, &info, sizeof info);
}

std::u16string text_or_empty(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

}  // namespace

// The caller gets a copy made under the lock, so it stays usable when another thread closes the
// handle meanwhile. Changes to the copy do not reach the table.
std::optional<PrinterHandle> printer_handle_lookup(HANDLE handle)
{
    HandleTable& table = handle_table();
    std::lock_guard<std::mutex> lock(table.lock);
    auto found = table.handles.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == table.handles.end()) return std::nullopt;
    return found->second;
}

}  // namespace spooler

using namespace spooler;

// The form of the name picks the kind of handle: none or an empty one is the server, the two Xcv
// prefixes are a port or a monitor, and anything else is looked up as a printer. The handle is
// entered in the table last, so a refused open leaves nothing behind and the caller's handle null.
extern "C" BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault)
{
    if (phPrinter == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    PrinterHandle record;
    record.access = pDefault != nullptr ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
    if (pDefault != nullptr && pDefault->pDevMode != nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(pDefault->pDevMode);
        // A DEVMODE is its public part followed by the driver's private bytes: with dmSize 220 and
        // dmDriverExtra 36, 256 bytes are copied. The handle so does not depend on the caller's
        // memory afterwards.
        record.devmode.assign(bytes, bytes + pDefault->pDevMode->dmSize + pDefault->pDevMode->dmDriverExtra);
    }
    const std::u16string name = text_or_empty(pPrinterName);
    static const std::u16string kXcvPort = u",XcvPort ";
    static const std::u16string kXcvMonitor = u",XcvMonitor ";
    if (name.empty()) {
        record.kind = PrinterHandleKind::server;
    } else if (name.compare(0, kXcvPort.size(), kXcvPort) == 0) {
        record.kind = PrinterHandleKind::xcv_port;
        // The prefix is 9 characters with its closing space, so ",XcvPort LPT1:" leaves "LPT1:".
        record.name = name.substr(kXcvPort.size());
        if (!store_find_port(record.name)) {
            SetLastError(ERROR_UNKNOWN_PORT);
            return FALSE;
        }
    } else if (name.compare(0, kXcvMonitor.size(), kXcvMonitor) == 0) {
        record.kind = PrinterHandleKind::xcv_monitor;
        record.name = name.substr(kXcvMonitor.size());
    } else {
        std::optional<PrinterRecord> printer = store_find_printer(name);
        if (!printer) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        // The lookup ignores case, so the store's spelling is kept: opening "laser" gives a handle
        // for "Laser".
        record.name = printer->name;
        if (!access_granted(record.access)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // The table is locked only after the store has been asked, so other handle calls do not wait
    // on the reading of its file.
    HandleTable& table = handle_table();
    std::lock_guard<std::mutex> lock(table.lock);
    const UINT_PTR value = table.next;
    table.next += 8;
    table.handles[value] = record;
    *phPrinter = reinterpret_cast<HANDLE>(value);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" BOOL ClosePrinter(HANDLE hPrinter)
{
    // A document the handle left open goes with its job.
    document_close_handle(hPrinter);
    // The lock is taken after document_close_handle has returned: it is not recursive, and a
    // handle lookup made under it would block for good.
    HandleTable& table = handle_table();
    std::lock_guard<std::mutex> lock(table.lock);
    // Nothing is erased for an unknown value, so closing the same handle twice fails the second
    // time.
    if (table.handles.erase(reinterpret_cast<UINT_PTR>(hPrinter)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::optional<PrinterHandle> handle = printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level != 1 && Level != 2 && Level != 5 && Level != 8 && Level != 9) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The handle holds just the name, so the record is read afresh; a printer deleted since the
    // open is reported here.
    std::optional<PrinterRecord> printer = store_find_printer(handle->name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Levels 1 and 5 carry no DEVMODE, so the driver is not asked to make one for them.
    if (Level != 1 && Level != 5)
        give_default_devmode(*printer);
    RecordPacker packer(pPrinter, cbBuf, fixed_size(Level));
    pack_printer(packer, Level, 0, *printer);
    // Written before the check for fit, because a caller with a short buffer needs this size for
    // its next try.
    if (pcbNeeded != nullptr) *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

// The changes are made to a copy of the printer's record, and store_put_printer alone makes them
// count. A return before it leaves the stored printer as it was.
extern "C" BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    std::optional<PrinterHandle> handle = printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::optional<PrinterRecord> printer = store_find_printer(handle->name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (Level == 0) {
        switch (Command) {
        case PRINTER_CONTROL_PAUSE: printer->status |= 0x1; break;
        // Only the lowest bit is cleared, the one the pause sets: a status of 0x3 becomes 0x2.
        case PRINTER_CONTROL_RESUME: printer->status &= ~0x1u; break;
        case PRINTER_CONTROL_PURGE:
            // A delete that fails with ERROR_INVALID_PARAMETER is passed over. Any other failure
            // ends the purge with its error, and the jobs deleted before it stay deleted.
            for (const JobRecord& job : store_jobs(printer->name))
                if (!store_delete_job(printer->name, job.id) && GetLastError() != ERROR_INVALID_PARAMETER)
                    return FALSE;
            // The printer's record has not changed, so there is nothing to save.
            return TRUE;
        case PRINTER_CONTROL_SET_STATUS:
            if (pPrinter == nullptr) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            std::memcpy(&printer->status, pPrinter, sizeof(DWORD));
            break;
        default: SetLastError(ERROR_INVALID_PRINTER_COMMAND); return FALSE;
        }
        return store_put_printer(*printer) ? TRUE : FALSE;
    }
    if ((Level != 2 && Level != 8 && Level != 9) || pPrinter == nullptr) {
        // A wrong level is reported ahead of a null record when both are the case.
        SetLastError(Level != 2 && Level != 8 && Level != 9 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Levels 8 and 9: the DEVMODE alone, which the printer keeps for every user.
    if (Level != 2) {
        PRINTER_INFO_8W info;
        std::memcpy(&info, pPrinter, sizeof info);
        if (info.pDevMode == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The result goes straight into the copied record, which is simply dropped when the
        // conversion fails.
        if (!driver_convert_devmode(printer->name, info.pDevMode, printer->devmode))
            return FALSE;
        return store_put_printer(*printer) ? TRUE : FALSE;
    }
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    // The printer keeps its name here; renaming is not offered.
    printer->port = text_or_empty(info.pPortName);
    printer->driver = text_or_empty(info.pDriverName);
    printer->share = text_or_empty(info.pShareName);
    printer->comment = text_or_empty(info.pComment);
    printer->location = text_or_empty(info.pLocation);
    // A null print processor or datatype keeps the present one, while a null port, driver, share,
    // comment, location or parameters text empties its field.
    if (info.pPrintProcessor != nullptr) printer->print_processor = info.pPrintProcessor;
    if (info.pDatatype != nullptr) printer->datatype = info.pDatatype;
    printer->parameters = text_or_empty(info.pParameters);
    // The driver brings a DEVMODE into its current form before the printer keeps it.
    std::vector<BYTE> devmode;
    if (info.pDevMode != nullptr && !driver_convert_devmode(printer->name, info.pDevMode, devmode))
        return FALSE;
    // A null DEVMODE keeps the one the printer has.
    if (info.pDevMode != nullptr)
        printer->devmode = std::move(devmode);
    printer->attributes = info.Attributes;
    printer->priority = info.Priority;
    printer->default_priority = info.DefaultPriority;
    printer->start_time = info.StartTime;
    printer->until_time = info.UntilTime;
    // A record read with GetPrinterW carries a status that may be out of date by now, so the
    // status is taken from it only on this command.
    if (Command == PRINTER_CONTROL_SET_STATUS) printer->status = info.Status;
    return store_put_printer(*printer) ? TRUE : FALSE;
}

extern "C" BOOL EnumPrintersW(DWORD Flags, LPWSTR, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                              LPDWORD pcReturned)
{
    if (pcbNeeded == nullptr || pcReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1 && Level != 2 && Level != 5) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<PrinterRecord> printers;
    // Without the local flag the list stays empty and no printer is returned.
    if ((Flags & PRINTER_ENUM_LOCAL) != 0) printers = store_printers();
    // The fixed part takes one record for each printer, side by side, so that the caller can read
    // the result as an array. The list is a copy, so its count cannot change between this line and
    // the packing.
    RecordPacker packer(pPrinterEnum, cbBuf, fixed_size(Level) * static_cast<DWORD>(printers.size()));
    for (size_t i = 0; i < printers.size(); ++i) pack_printer(packer, Level, static_cast<DWORD>(i), printers[i]);
    *pcbNeeded = packer.needed();
    // The count returned is still zero here, so a caller with a short buffer is not told of
    // records it did not get.
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(printers.size());
    return TRUE;
}
