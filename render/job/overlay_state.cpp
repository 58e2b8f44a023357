// The overlay brackets as the marks see them.
#include "render/job/overlay_state.h"

#include "render/pdev.h"

int job_InOverlay(const PDEV* pdev)
{
    if (!pdev)
        return 0;
    const JobComposition& job = pdev->job;
    if (job.state.overlay_bracket)
        return job.plan.overlay_first_kind != 0 || job.plan.overlay_second_kind != 0 ? 1 : 0;
    return job.state.text_bracket ? 1 : 0;
}
