// EnumPortsW, SetPortW level 3 and XcvDataW "IPAddress" over the port store.
#include <unistd.h>

#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/record_packer.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

using namespace spooler;

// Answers port queries and updates from the records of the port store, which is asked on each
// call; no state is kept here between calls. Listing packs the records into the caller's buffer, a
// status change rewrites one record, and the Xcv query goes from a handle to its port name and on
// to that port's address. Failures return FALSE with a last error, but the Xcv query reports what
// it learned about the port through a separate status.
extern "C" BOOL EnumPortsW(LPWSTR, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (pcbNeeded == nullptr || pcReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    if (Level != 1 && Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::vector<PortRecord> ports = store_ports();
    const DWORD record_size = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    // Record i lies at i * record_size, so the packer is given the size of the whole record array
    // before it takes any text.
    RecordPacker packer(pPort, cbBuf, record_size * static_cast<DWORD>(ports.size()));
    for (size_t i = 0; i < ports.size(); ++i) {
        if (Level == 1) {
            PORT_INFO_1W info{packer.text(ports[i].name)};
            // A null from fixed() skips only this copy. The loop goes on, so that needed() counts
            // the texts of the remaining ports too.
            if (LPBYTE at = packer.fixed(static_cast<DWORD>(i) * record_size)) std::memcpy(at, &info, sizeof info);
        } else {
            PORT_INFO_2W info{};
            info.pPortName = packer.text(ports[i].name);
            info.pMonitorName = packer.text(ports[i].monitor);
            info.pDescription = packer.text(ports[i].description);
            info.fPortType = ports[i].type;
            if (LPBYTE at = packer.fixed(static_cast<DWORD>(i) * record_size)) std::memcpy(at, &info, sizeof info);
        }
    }
    *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcReturned = static_cast<DWORD>(ports.size());
    return TRUE;
}

extern "C" BOOL SetPortW(LPWSTR, LPWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo)
{
    if (pPortName == nullptr || pPortInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwLevel != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The stored record is the starting point, so the fields outside the status group keep their
    // values when it is put back.
    std::optional<PortRecord> port = store_find_port(pPortName);
    if (!port) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return FALSE;
    }
    PORT_INFO_3W info;
    std::memcpy(&info, pPortInfo, sizeof info);
    port->status = info.dwStatus;
    // A null status text clears the one stored before.
    port->status_text = info.pszStatus != nullptr ? std::u16string(info.pszStatus) : std::u16string();
    port->severity = info.dwSeverity;
    return store_put_port(*port) ? TRUE : FALSE;
}

extern "C" BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE, DWORD, PBYTE pOutputData, DWORD cbOutputData,
                         PDWORD pcbOutputNeeded, PDWORD pdwStatus)
{
    std::optional<PrinterHandle> handle = printer_handle_lookup(hXcv);
    if (!handle || handle->kind != PrinterHandleKind::xcv_port) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (pszDataName == nullptr || pcbOutputNeeded == nullptr || pdwStatus == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::optional<PortRecord> port = store_find_port(handle->name);
    // From here on TRUE means only that the query was carried out; the caller must read *pdwStatus
    // to learn whether there is an answer.
    if (!port || lstrcmpW(pszDataName, u"IPAddress") != 0) {
        *pdwStatus = port ? ERROR_INVALID_PARAMETER : ERROR_UNKNOWN_PORT;
        return TRUE;
    }
    // A port the installer set up by host name keeps its address empty.
    std::u16string answer = port->address.empty() ? port->host_name : port->address;
    // Counted in bytes with the terminator: the host name "printer1" needs (8 + 1) * 2 = 18.
    const DWORD bytes = static_cast<DWORD>((answer.size() + 1) * sizeof(WCHAR));
    *pcbOutputNeeded = bytes;
    if (pOutputData == nullptr || cbOutputData < bytes) {
        *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
        return TRUE;
    }
    std::memcpy(pOutputData, answer.c_str(), bytes);
    *pdwStatus = ERROR_SUCCESS;
    return TRUE;
}
