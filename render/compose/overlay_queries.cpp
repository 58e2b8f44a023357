// The overlay queries over the two brackets of the JobState and the plan's overlay.
#include "render/compose/overlay_queries.h"

#include "render/pdev.h"

namespace {

// Tells which bracket the current marks belong to, from the two brackets of the job state and the
// overlay kinds of the plan. Without a PDEV the answers are 0.
bool plan_has_overlay(const JobPlan& plan)
{
    return plan.overlay_first_kind || plan.overlay_second_kind;
}

}  // namespace

int job_InOverlay(const PDEV* pdev)
{
    if (!pdev)
        return 0;
    const JobState& state = pdev->job.state;
    // The overlay bracket decides alone: without an overlay in the plan the answer is 0 even when
    // the text bracket is set too.
    if (state.overlay_bracket)
        return plan_has_overlay(pdev->job.plan) ? 1 : 0;
    return state.text_bracket ? 1 : 0;
}

int job_GetOverlayMode(const PDEV* pdev)
{
    if (!pdev)
        return 0;
    const JobState& state = pdev->job.state;
    const JobPlan& plan = pdev->job.plan;
    if (!state.overlay_bracket)
        return state.text_bracket ? 1 : 0;
    if (!plan_has_overlay(plan))
        return 0;
    return state.text_bracket || plan.overlay_first_kind ? 1 : 0;
}

LONG job_GetOverlayOption(const PDEV* pdev)
{
    if (!pdev || !pdev->job.state.overlay_bracket || !plan_has_overlay(pdev->job.plan))
        return 0;
    return pdev->job.plan.overlay_option;
}
