// The document's channel as the job composition uses it.
#include "render/compose/job_channel.h"

#include "driver_core/base/runtime_module.h"
#include "platform/spooler/winspool.h"
#include "render/device/device_channel.h"
#include "render/device/engine_binding.h"
#include "render/device/page_attributes.h"
#include "render/pdev.h"

namespace {

// The document's own spooler handle: the one the job was planned with, else the PDEV's.
HANDLE document_printer(const PDEV* pdev)
{
    // The close steps compare the channel's spooler handle with this result to tell the document's
    // own job from a second one, so the plan's printer has to stay the same from opening to
    // closing.
    return pdev->job.plan.printer ? pdev->job.plan.printer : pdev->printer;
}

}  // namespace

int job_CreateChannel(PDEV* pdev)
{
    if (!pdev)
        return -1;
    if (pdev->channel)
        job_DestroyChannel(pdev);
    pdev->job.state.page_store = 0;
    pdev->channel = chan_Create(GetResourceModule());
    return pdev->channel ? 0 : -1;
}

int job_DestroyChannel(PDEV* pdev)
{
    if (!pdev)
        return -1;
    pdev->job.state.page_store = 0;
    if (!pdev->channel)
        return 0;
    // The teardown works on the channel, so it has to come before chan_Destroy. The pointer is
    // cleared even when chan_Destroy fails, and a repeated call then returns 0.
    hbl_Teardown(pdev->channel);
    const int result = chan_Destroy(pdev->channel);
    pdev->channel = nullptr;
    return result;
}

int job_OpenChannel(PDEV* pdev)
{
    if (!pdev || !pdev->channel)
        return -1;
    pdev->job.state.page_store = 0;
    job_InitPageAttributes(&pdev->job.state.page_attributes, 0, 0, 0);
    return chan_OpenSpooler(pdev->channel, document_printer(pdev));
}

int job_CloseChannel(PDEV* pdev, int success)
{
    // A channel that is missing or not open counts as closed here, whereas job_CloseSpoolJob
    // returns -1 for it.
    if (!pdev || !pdev->channel || !chan_IsOpen(pdev->channel))
        return 0;
    DeviceChannel* channel = pdev->channel;
    if (channel->spooler == document_printer(pdev)) {
        chan_Close(channel);
        return 0;
    }
    if (success) {
        chan_EndSpoolJob(channel);
        return 0;
    }
    // The handle is copied first because AbortPrinter and ClosePrinter still need it after
    // chan_Close. The abort has to precede ClosePrinter, which ends the handle's life.
    HANDLE job = channel->spooler;
    chan_Close(channel);
    AbortPrinter(job);
    ClosePrinter(job);
    return 0;
}

int job_WriteChannel(PDEV* pdev, DWORD length, const void* bytes)
{
    // A missing channel and a job without JOB_STARTED give the same -1 as a failed write.
    if (!pdev || !pdev->channel || (pdev->job.state.flags & JOB_STARTED) == 0)
        return -1;
    return chan_Write(pdev->channel, length, bytes) < 0 ? -1 : 0;
}

int job_OpenSpoolJob(PDEV* pdev, const WCHAR* document_name)
{
    if (!pdev || !pdev->channel)
        return -1;
    return chan_OpenSpoolJob(pdev->channel, document_printer(pdev), document_name);
}

int job_CloseSpoolJob(PDEV* pdev)
{
    if (!pdev || !pdev->channel || !chan_IsOpen(pdev->channel))
        return -1;
    if (pdev->channel->spooler == document_printer(pdev))
        return chan_Close(pdev->channel);
    return chan_EndSpoolJob(pdev->channel);
}
