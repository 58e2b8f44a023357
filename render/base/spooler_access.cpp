// The spooler wrappers over the spooler's printer and document functions.
#include "render/base/spooler_access.h"

#include <cstdlib>
#include <cstring>

#include "platform/spooler/winspool.h"

namespace {

// Sends raw bytes to a printer and frames them as a spooler job. spl_OpenRawJob opens a second
// handle to the same printer and starts a RAW document and a page on it; spl_Write then sends data
// through that handle, and spl_EndRawJob ends page and document and closes it. The caller's
// original printer handle stays open and remains the caller's.
constexpr DWORD kPrinterNameChars = 255;
constexpr DWORD kDocumentNameChars = 256;
// A writable array, because DOC_INFO_1W takes a non-const pointer.
WCHAR kRawDatatype[] = u"RAW";

// The printer's name as level 1 gives it, at most 255 characters; false when it cannot be read.
bool printer_name(HANDLE printer, WCHAR* name)
{
    DWORD needed = 0;
    // This call only asks for the size and is expected to fail; needed staying too small is what
    // shows a real error.
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_1W))
        return false;
    auto* info = static_cast<PRINTER_INFO_1W*>(std::calloc(1, needed));
    if (!info)
        return false;
    const bool read = GetPrinterW(printer, 1, reinterpret_cast<LPBYTE>(info), needed, &needed) && info->pName;
    if (read) {
        DWORD n = 0;
        while (n < kPrinterNameChars && info->pName[n])
            ++n;
        std::memcpy(name, info->pName, n * sizeof(WCHAR));
        name[n] = 0;
    }
    std::free(info);
    return read;
}

}  // namespace

bool spl_IsHandle(HANDLE printer)
{
    return printer != nullptr;
}

BOOL spl_Write(HANDLE printer, const BYTE* bytes, DWORD length, DWORD* out_written)
{
    if (out_written)
        *out_written = 0;
    if (!spl_IsHandle(printer) || (length > 0 && !bytes))
        return FALSE;
    DWORD sent = 0;
    // Strictly greater, so the last piece is left to the call below: exactly two pieces' worth of
    // data makes one pass here and one full final write.
    while (length - sent > kSpoolerPieceBytes) {
        DWORD written = 0;
        // A short write counts as a failure even when the call itself succeeds.
        if (!WritePrinter(printer, const_cast<BYTE*>(bytes + sent), kSpoolerPieceBytes, &written) ||
            written != kSpoolerPieceBytes)
            return FALSE;
        sent += written;
    }
    DWORD written = 0;
    // Runs for a length of 0 too, so an empty write still reaches the spooler and returns its
    // answer.
    const BOOL last = WritePrinter(printer, const_cast<BYTE*>(bytes + sent), length - sent, &written);
    if (out_written)
        *out_written = sent + written;
    return last;
}

HANDLE spl_OpenRawJob(HANDLE printer, const WCHAR* document_name)
{
    WCHAR name[kPrinterNameChars + 1];
    if (!spl_IsHandle(printer) || !printer_name(printer, name))
        return nullptr;
    HANDLE job = nullptr;
    if (!OpenPrinterW(name, &job, nullptr))
        return nullptr;
    // Zero-filled with one spare element, so a name cut at 256 characters stays terminated and a
    // missing one is empty.
    WCHAR document[kDocumentNameChars + 1] = {};
    for (DWORD n = 0; document_name && n < kDocumentNameChars && document_name[n]; ++n)
        document[n] = document_name[n];
    DOC_INFO_1W info{document, nullptr, kRawDatatype};
    if (StartDocPrinterW(job, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
        ClosePrinter(job);
        return nullptr;
    }
    // Each failure undoes just the steps already taken, in reverse order, so no handle or open
    // document is left behind.
    if (!StartPagePrinter(job)) {
        EndDocPrinter(job);
        ClosePrinter(job);
        return nullptr;
    }
    return job;
}

BOOL spl_EndRawJob(HANDLE job)
{
    // The three calls run before their results are combined; joined directly by &&, a failed page
    // end would leave the document open and the handle unclosed.
    const BOOL page = EndPagePrinter(job);
    const BOOL document = EndDocPrinter(job);
    const BOOL closed = ClosePrinter(job);
    return page && document && closed;
}
