// PDEV creation, checks and freeing.
#include "render/frontend/pdev_access.h"

#include "driver_core/model/ddd_context.h"
#include "platform/win32/heap.h"
#include "platform/win32/last_error.h"
#include "render/frontend/document_objects.h"

namespace {

constexpr SIZE_T kInitialHeap = 8192;

void free_paper(PaperFrame& frame)
{
    if (frame.paper)
        ddd_FreeRecordByKind(&frame.paper, 10);
    frame.paper = nullptr;
}

}  // namespace

// The new PDEV is zeroed and so fails pdev_IsValid until pdev_Sign has been called on it.
PDEV* pdev_Create()
{
    HANDLE heap = HeapCreate(0, kInitialHeap, 0);
    if (!heap)
        return nullptr;
    // The PDEV lives in the heap whose handle it stores, so destroying that heap also frees the
    // PDEV.
    auto* pdev = static_cast<PDEV*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(PDEV)));
    if (!pdev) {
        HeapDestroy(heap);
        // HeapAlloc does not set the last error itself; setting it after HeapDestroy keeps that
        // call from overwriting it.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pdev->heap = heap;
    return pdev;
}

// The order matters: the document objects go first, while the rest of the PDEV is still intact,
// and the heap goes last because the PDEV itself lies in it. A null PDEV is ignored.
void pdev_Free(PDEV* pdev)
{
    if (!pdev)
        return;
    doc_ReleaseObjects(pdev);
    if (pdev->settings_block)
        HeapFree(pdev->heap, 0, pdev->settings_block);
    pdev->settings_block = nullptr;
    if (pdev->model)
        ddd_CloseContext(pdev->model);
    pdev->model = nullptr;
    pdev->model_primary = pdev->model_base = nullptr;
    free_paper(pdev->frame_b);
    free_paper(pdev->frame_a);
    pdev->signature = pdev->end_signature = 0;
    HeapDestroy(pdev->heap);
}

void pdev_Sign(PDEV* pdev)
{
    pdev->signature = kPdevSignature;
    pdev->end_signature = kPdevSignature;
}

bool pdev_IsValid(DHPDEV dhpdev)
{
    const auto* pdev = reinterpret_cast<const PDEV*>(dhpdev);
    return pdev && pdev->signature == kPdevSignature && pdev->end_signature == kPdevSignature;
}

PDEV* pdev_Checked(DHPDEV dhpdev)
{
    if (!pdev_IsValid(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<PDEV*>(dhpdev);
}

// The surface is tested here because its dhpdev must be read before pdev_Checked can judge the
// handle.
PDEV* pdev_OfSurface(SURFOBJ* pso)
{
    if (!pso) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return pdev_Checked(pso->dhpdev);
}
