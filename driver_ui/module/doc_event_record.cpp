// The document-event records and their list under the document lock.
#include "driver_ui/module/doc_event_record.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/fax_destinations.h"
#include "driver_ui/common/activation.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"

namespace {

// Keeps one record per printer DC in a linked list keyed by printer handle. Creating links a
// record at the head, so finding and deleting meet the newest one when a handle occurs twice. The
// document lock guards the links and the opening of a record's model; the buffers are released
// outside it. A found record is used after the lock is given back, so it must not be deleted for
// the same printer while still in use.
DocEventRecord* g_records = nullptr;  // newest first, under the document lock

// Holds the lock for one scope, so the early returns inside the list walks release it too.
class DocumentLock {
public:
    DocumentLock() : lock_(rt_LockFor(RT_LOCK_DOCUMENTS)) { EnterLock(lock_); }
    ~DocumentLock() { LeaveLock(lock_); }

private:
    int lock_;
};

// A reference on this module by its own file name, so that it stays while the DC lives.
HMODULE reference_module()
{
    WCHAR path[1024] = {};
    HMODULE self = GetModuleHandleOfDriver();
    if (self == nullptr || GetModuleFileNameW(self, path, 1024) == 0)
        return nullptr;
    ModuleActivation activation;
    return LoadLibraryW(path);
}

// Takes the pointer by reference and nulls it, so releasing the same field twice does nothing the
// second time.
void free_block(BYTE*& block)
{
    if (block != nullptr)
        GlobalFree(block);
    block = nullptr;
}

}  // namespace

DocEventRecord* CreateDocEventRecord(HANDLE printer)
{
    // The zeroed memory matters: ClearDocEventRecord does not touch `model`, `handed` or
    // `docMonIds`, and the delete path frees whatever is not null there.
    auto* record = static_cast<DocEventRecord*>(std::calloc(1, sizeof(DocEventRecord)));
    if (record == nullptr)
        return nullptr;
    record->moduleRef = reference_module();
    // The resource module too stays loaded while the DC lives, so that each page event's
    // bracket only counts a reference instead of loading it.
    LoadResourceModule();
    // Both module loads come before this, so the lock covers just the filling and linking of the
    // record.
    DocumentLock lock;
    record->printer = printer;
    ClearDocEventRecord(record);
    record->next = g_records;
    g_records = record;
    return record;
}

DocEventRecord* FindDocEventRecord(HANDLE printer)
{
    DocumentLock lock;
    for (DocEventRecord* r = g_records; r != nullptr; r = r->next) {
        if (r->printer != printer)
            continue;
        // Opened under the lock, so two lookups cannot both open a context for one record. A null
        // result is tried again at the next lookup.
        if (r->model == nullptr)
            r->model = ddd_OpenContext(printer);
        return r;
    }
    return nullptr;
}

void DeleteDocEventRecord(HANDLE printer)
{
    DocEventRecord* found = nullptr;
    {
        DocumentLock lock;
        // `at` is the address of the link leading to the record, so the head and a later record
        // are unlinked by the same assignment.
        for (DocEventRecord** at = &g_records; *at != nullptr; at = &(*at)->next) {
            if ((*at)->printer == printer) {
                found = *at;
                *at = found->next;
                break;
            }
        }
    }
    if (found == nullptr)
        return;
    // The record is off the list by now and no lookup can reach it, so it is freed without the
    // lock.
    ReleaseDocEventBuffers(found);
    if (found->handed != nullptr)
        GlobalFree(found->handed);
    if (found->model != nullptr)
        ddd_CloseContext(found->model);
    // Copied out because the record is freed before the reference is given back.
    HMODULE reference = found->moduleRef;
    std::free(found);
    ReleaseResourceModule();
    // Last: the reference may be what keeps this code loaded.
    if (reference != nullptr)
        FreeLibrary(reference);
}

// Only resets the fields and frees nothing: on a record that owns buffers ReleaseDocEventBuffers
// must run first, or they are lost.
void ClearDocEventRecord(DocEventRecord* r)
{
    r->docEvents = r->faxActive = r->docState = r->keptJobWarned = 0;
    r->docName[0] = r->userName[0] = 0;
    r->jobTexts.present = 0;
    r->headerTable = nullptr;
    r->headerTableSize = 0;
    r->faxListSize = 0;
    r->faxList = nullptr;
    r->tempFile[0] = 0;
    r->pageMarkState = PrvPageMarkState{};
    r->frameKnown = false;
    std::memset(&r->identity, 0, sizeof r->identity);
    r->extFlags = r->extCount = r->extraSize = r->keptSize = r->idListSize = 0;
    r->extra = r->kept = r->idList = nullptr;
}

// Each pointer, size and file name is cleared as it is released, so a second call finds nothing
// left to free or delete.
void ReleaseDocEventBuffers(DocEventRecord* r)
{
    free_block(r->headerTable);
    r->headerTableSize = 0;
    free_block(r->docMonIds);
    fax_FreeBlock(r->faxList);
    r->faxList = nullptr;
    r->faxListSize = 0;
    if (r->tempFile[0] != 0) {
        DeleteFileW(r->tempFile);
        r->tempFile[0] = 0;
    }
    free_block(r->extra);
    r->extraSize = 0;
    free_block(r->kept);
    r->keptSize = 0;
    free_block(r->idList);
    r->idListSize = 0;
}

bool FaxesToDestinations(const DocEventRecord* r)
{
    // Strictly greater, since a block of exactly fax_BlockBytes(0) holds no destination.
    return r->faxActive != 0 && r->faxList != nullptr && r->faxListSize > fax_BlockBytes(0);
}

int DocEventRecordCount()
{
    DocumentLock lock;
    int n = 0;
    for (DocEventRecord* r = g_records; r != nullptr; r = r->next) ++n;
    return n;
}
