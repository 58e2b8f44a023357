// The document and page entries: DrvStartDoc prepares the document's job, opens the front end's
// document objects, starts the job and sets the engine up, DrvStartPage opens a page (its device page opens at the first mark),
// DrvSendPage draws the queued images out and ends the page, DrvEndDoc ends or aborts the job
// and releases the document objects.
// Also the teardown of a document still open when the surface or the PDEV goes.
#include "render/frontend/drv_documents.h"

#include "render/compose/job_sequence.h"
#include "render/device/engine_binding.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/code_table.h"
#include "render/frontend/document_objects.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/drv_trace.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/pdev_access.h"

namespace {

void trace_settings(const PDEV* pdev, DWORD category)
{
    log_DumpItems(category, u"<INPUT  DEVMODE>", pdev->settings_image, pdev->settings_block);
}

BOOL start_doc(SURFOBJ* pso, LPWSTR name, DWORD job_id)
{
    PDEV* pdev = pdev_OfSurface(pso);
    if (!pdev)
        return FALSE;
    trace_settings(pdev, LOG_CAT_START_DOC);
    pdev->flags |= FE_DOCUMENT_STARTED;
    if (pdev->flags & FE_CARRIED_OVER)
        return TRUE;
    pdev->job.fax.cover_measure = &kCodeTableMeasure;
    const bool started = job_PrepareDocument(pdev, pdev->printer) == 0 &&
                         doc_OpenObjects(pdev, job_EngineValue(pdev), 0) == 0 &&
                         job_StartDocument(pdev, name, nullptr) == 0 && job_InitJobRecord(pdev, job_id) == 0;
    pdev->flags &= ~(FE_PAGES_BEGUN | FE_PAGE_OPEN);
    if (!started || hbl_Setup(pdev) == -1) {
        pdev->flags |= FE_JOB_FAILED;
        return FALSE;
    }
    return TRUE;
}

BOOL start_page(SURFOBJ* pso)
{
    PDEV* pdev = pdev_OfSurface(pso);
    if (!pdev)
        return FALSE;
    trace_settings(pdev, LOG_CAT_START_PAGE);
    if (pdev->flags & FE_JOB_FAILED)
        return FALSE;
    if (pdev->flags & FE_PAGE_OPEN)
        return TRUE;
    if (!job_IsPageOpen(pdev))
        pdev->flags |= FE_PAGES_BEGUN;
    path_ResetClipState(pdev);
    pdev->flags |= FE_PAGE_OPEN;
    pdev->flags &= ~FE_CARRIED_OVER;
    return TRUE;
}

BOOL send_page(SURFOBJ* pso)
{
    PDEV* pdev = pdev_OfSurface(pso);
    if (!pdev)
        return FALSE;
    bool done = (pdev->job.state.flags & JOB_ABORTED) == 0;
    if (done && pdev->objects.image_queue && img_FlushQueue(pdev, 1) != 0)
        done = false;
    if (job_SendPage(pdev) != 0)
        done = false;
    pdev->flags &= ~FE_PAGE_OPEN;
    return done ? TRUE : FALSE;
}

// An aborted document lost pages: its end fails with the reason of the abort, so that GDI
// deletes the spool job instead of queuing what is left of it.
BOOL end_doc(SURFOBJ* pso, FLONG fl)
{
    PDEV* pdev = pdev_OfSurface(pso);
    if (!pdev)
        return FALSE;
    bool cut = (pdev->job.state.flags & JOB_ABORTED) != 0;
    if (fl & ED_ABORTDOC) {
        job_AbortDocument(pdev);
        doc_ReleaseObjects(pdev);
        // The engine holds the spool job that GDI is about to delete: it goes now, not when the
        // device context does.
        if (pdev->channel)
            hbl_Teardown(pdev->channel);
    } else {
        if (pdev->flags & FE_PAGES_BEGUN) {
            job_EndDocument(pdev);
            doc_ReleaseObjects(pdev);
            cut = cut || (pdev->job.state.flags & JOB_ABORTED) != 0;
            if (pdev->channel)
                hbl_Teardown(pdev->channel);
        }
        job_CloseDocument(pdev);
        doc_ReleaseObjects(pdev);
    }
    pdev->flags &= ~(FE_DOCUMENT_STARTED | FE_PAGES_BEGUN | FE_CARRIED_OVER);
    if (cut && !(fl & ED_ABORTDOC)) {
        SetLastError(pdev->job.record.abort_error);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void drv_CloseDocumentOf(PDEV* pdev)
{
    if (pdev->channel)
        hbl_Teardown(pdev->channel);
    job_CloseDocument(pdev);
    doc_ReleaseObjects(pdev);
}

DRV_EXPORT BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    return drv_Traced(u"DrvStartDoc", u"DrvStartDoc RetValue = %d", [&] { return start_doc(pso, pwszDocName, dwJobId); });
}

DRV_EXPORT BOOL DrvStartPage(SURFOBJ* pso)
{
    return drv_Traced(u"DrvStartPage", u"DrvStartPage RetValue = %d", [&] { return start_page(pso); });
}

DRV_EXPORT BOOL DrvSendPage(SURFOBJ* pso)
{
    return drv_Traced(u"DrvSendPage", u"DrvSendPage RetValue = %d", [&] { return send_page(pso); });
}

DRV_EXPORT BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl)
{
    return drv_Traced(u"DrvEndDoc", u"DrvEndDoc RetValue = %d", [&] { return end_doc(pso, fl); });
}
