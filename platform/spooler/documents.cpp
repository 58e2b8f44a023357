// The application's side of a print job: StartDocPrinterW, StartPagePrinter,
// EndPagePrinter, WritePrinter, EndDocPrinter and AbortPrinter spool a document into a job
// of the store, one open document per printer handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// The only data type the spooler takes: the application's bytes go to the port unchanged.
constexpr char16_t kRawDatatype[] = u"RAW";

struct OpenDocument {
    std::u16string printer;
    DWORD job_id = 0;
    int fd = -1;  // the job's spool file, open for appending
    std::uint64_t size = 0;
    DWORD pages = 0;
    bool writes_fail = false;  // a test's: the spool file takes nothing
    // Why a write of the document lost bytes, 0 while none has: such a job is never queued.
    DWORD cut = 0;
};

// Every open document by its handle. The lock is held through each call, so a handle's
// document never closes under a write of another thread.
struct DocumentTable {
    std::mutex lock;
    std::map<UINT_PTR, OpenDocument> documents;
    int failing_document = 0;  // the n-th document from now whose writes fail, 0 none
};

DocumentTable& document_table()
{
    static DocumentTable* table = new DocumentTable;
    return *table;
}

UINT_PTR key_of(HANDLE handle) { return reinterpret_cast<UINT_PTR>(handle); }

bool is_printer_handle(HANDLE handle)
{
    std::optional<PrinterHandle> record = printer_handle_lookup(handle);
    return record && record->kind == PrinterHandleKind::printer;
}

DWORD fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

std::u16string text_or_empty(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

std::u16string user_name()
{
    WCHAR name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

std::u16string machine_name()
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? u"\\\\" + std::u16string(name) : std::u16string();
}

DWORD error_of_errno(int e) { return win32::state_write_error(e); }

// The open document of a printer handle; NULL with the last error set for another handle
// or a printer handle without one.
OpenDocument* document_of(DocumentTable& table, HANDLE handle)
{
    if (!is_printer_handle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto found = table.documents.find(key_of(handle));
    if (found == table.documents.end()) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return nullptr;
    }
    return &found->second;
}

// Publishes how far spooling got, so other processes see the pages and size grow.
bool publish_progress(const OpenDocument& doc, bool ended)
{
    const bool known = store_update_job(doc.printer, doc.job_id, [&](JobRecord& job) {
        job.total_pages = doc.pages;
        job.size = doc.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(doc.size);
        if (ended) {
            job.status &= ~JOB_STATUS_SPOOLING;
            job.holder_pid = 0;
            job.holder_start = 0;
        }
        return true;
    });
    // A job deleted meanwhile was cancelled; else the store says why it could not be written.
    if (!known && GetLastError() == ERROR_INVALID_PARAMETER) SetLastError(ERROR_PRINT_CANCELLED);
    return known;
}

void close_document(DocumentTable& table, HANDLE handle, bool delete_job)
{
    auto found = table.documents.find(key_of(handle));
    if (found == table.documents.end()) return;
    if (found->second.fd >= 0) ::close(found->second.fd);
    if (delete_job) store_delete_job(found->second.printer, found->second.job_id);
    table.documents.erase(found);
}

}  // namespace

void documents_fail_writes(int n)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.failing_document = n;
}

void document_close_handle(HANDLE handle)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    close_document(table, handle, true);
}

}  // namespace spooler

using namespace spooler;

extern "C" DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    std::optional<PrinterHandle> handle = printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != PrinterHandleKind::printer) return fail(ERROR_INVALID_HANDLE);
    if (Level != 1) return fail(ERROR_INVALID_LEVEL);
    if (pDocInfo == nullptr) return fail(ERROR_INVALID_PARAMETER);
    DOC_INFO_1W info;
    std::memcpy(&info, pDocInfo, sizeof info);
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.documents.count(key_of(hPrinter)) != 0) return fail(ERROR_INVALID_PRINTER_STATE);
    std::optional<PrinterRecord> printer = store_find_printer(handle->name);
    if (!printer) return fail(ERROR_INVALID_PRINTER_NAME);
    const std::u16string datatype = info.pDatatype != nullptr && info.pDatatype[0] != 0 ? info.pDatatype : printer->datatype;
    if (lstrcmpiW(datatype.c_str(), kRawDatatype) != 0) return fail(ERROR_INVALID_DATATYPE);
    // Output to a file of the application's choosing is not offered: the job goes to the port.
    if (info.pOutputFile != nullptr && info.pOutputFile[0] != 0) return fail(ERROR_NOT_SUPPORTED);

    JobRecord job;
    job.printer = printer->name;
    job.document = text_or_empty(info.pDocName);
    job.datatype = kRawDatatype;
    job.user = user_name();
    job.machine = machine_name();
    job.status = JOB_STATUS_SPOOLING;
    job.priority = 1;
    // The job prints with the DEVMODE its handle was opened with, else the printer's.
    job.devmode = !handle->devmode.empty() ? handle->devmode : printer->devmode;
    // Held by this process until it ends the document: should it die first, the spooler
    // host reclaims the job.
    job_hold(job);
    GetLocalTime(&job.submitted);
    const DWORD id = store_add_job(job);
    if (id == 0) return 0;
    OpenDocument doc;
    doc.printer = printer->name;
    doc.job_id = id;
    doc.fd = ::open(store_spool_file(id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (doc.fd < 0) {
        const DWORD error = error_of_errno(errno);
        store_delete_job(doc.printer, id);
        return fail(error);
    }
    if (table.failing_document > 0 && --table.failing_document == 0)
        doc.writes_fail = true;
    table.documents[key_of(hPrinter)] = doc;
    SetLastError(ERROR_SUCCESS);
    return id;
}

extern "C" BOOL StartPagePrinter(HANDLE hPrinter)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    OpenDocument* doc = document_of(table, hPrinter);
    if (doc == nullptr) return FALSE;
    ++doc->pages;
    return TRUE;
}

extern "C" BOOL EndPagePrinter(HANDLE hPrinter)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    OpenDocument* doc = document_of(table, hPrinter);
    return doc != nullptr && publish_progress(*doc, false);
}

extern "C" BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (pcWritten != nullptr) *pcWritten = 0;
    OpenDocument* doc = document_of(table, hPrinter);
    if (doc == nullptr) return FALSE;
    if (pcWritten == nullptr || (pBuf == nullptr && cbBuf != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (doc->writes_fail) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    if (doc->cut != 0) {
        SetLastError(doc->cut);
        return FALSE;
    }
    // A job deleted meanwhile (by another handle or process) has lost its spool file.
    struct stat st {};
    if (::fstat(doc->fd, &st) != 0 || st.st_nlink == 0) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(pBuf);
    DWORD done = 0;
    while (done < cbBuf) {
        const ssize_t n = ::write(doc->fd, bytes + done, cbBuf - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const DWORD error = n < 0 ? error_of_errno(errno) : ERROR_WRITE_FAULT;
            // The job has lost bytes: what it holds is given back at once, so that a full
            // disk has room again to delete or end the job and to spool the next.
            doc->cut = error;
            doc->size += done;
            if (::ftruncate(doc->fd, 0) == 0) doc->size = 0;
            *pcWritten = done;
            SetLastError(error);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    doc->size += done;
    *pcWritten = done;
    return TRUE;
}

extern "C" BOOL EndDocPrinter(HANDLE hPrinter)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    OpenDocument* doc = document_of(table, hPrinter);
    if (doc == nullptr) return FALSE;
    const bool closed = ::close(doc->fd) == 0;
    doc->fd = -1;
    if (!closed || doc->cut != 0) {
        // The bytes have not all reached the file: the job is not queued half written.
        const DWORD error = doc->cut != 0 ? doc->cut : ERROR_WRITE_FAULT;
        close_document(table, hPrinter, true);
        SetLastError(error);
        return FALSE;
    }
    // A job that cannot be queued is not left behind as spooling.
    const bool queued = publish_progress(*doc, true);
    const DWORD error = GetLastError();
    close_document(table, hPrinter, !queued);
    if (!queued) SetLastError(error);
    return queued ? TRUE : FALSE;
}

extern "C" BOOL AbortPrinter(HANDLE hPrinter)
{
    DocumentTable& table = document_table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (document_of(table, hPrinter) == nullptr) return FALSE;
    close_document(table, hPrinter, true);
    return TRUE;
}
