// The check before every mark, until the page sequencing sets pages up itself: a mark is drawn
// on a page that is set up, or inside a bracket.
#include "render/job/job_sequence.h"
#include "render/job/overlay_queries.h"
#include "render/pdev.h"

int job_BeginMark(PDEV* pdev)
{
    if (!pdev || (pdev->job.state.flags & JOB_ABORTED))
        return -1;
    const DWORD flags = pdev->job.state.flags;
    if ((flags & JOB_DOCUMENT_OPEN) && (job_InOverlay(pdev) || (flags & JOB_PAGE_SET_UP)))
        return 0;
    pdev->flags |= FE_JOB_FAILED;
    return -1;
}
