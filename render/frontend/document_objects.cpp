// The front end's objects of one document, opened at its start and released at its clean-up.
#include "render/frontend/document_objects.h"

#include "driver_core/base/runtime_module.h"
#include "render/device/graphics_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/frontend/image_rotation.h"
#include "render/pdev.h"

int doc_OpenObjects(PDEV* pdev, LONG engine_value, int rotation)
{
    if (!pdev)
        return -1;
    DocumentObjects& objects = pdev->objects;
    objects.graphics_state = gs_Create(pdev, engine_value);
    if (!objects.graphics_state)
        return -1;
    // Zero means success here, unlike the creators that return a pointer. The steps already done
    // are not undone on failure; doc_ReleaseObjects does that.
    if (clr_OpenContext(&objects.colour, pdev->settings_image, pdev->settings_block, GetResourceModule(),
                        pdev->printer) != 0)
        return -1;
    objects.image_state = img_AllocStateWord();
    if (!objects.image_state || img_CreateQueue(pdev) != 0)
        return -1;
    // Only this buffer is optional; without rotation its pointer is left as it was.
    if (rotation) {
        objects.rotation_buffer = img_CreateRotationBuffer();
        if (!objects.rotation_buffer)
            return -1;
    }
    return 0;
}

// Each pointer is tested before its release and cleared after it, so a set that was only partly
// opened is handled too. The graphics state, opened first, goes last.
int doc_ReleaseObjects(PDEV* pdev)
{
    if (!pdev)
        return -1;
    DocumentObjects& objects = pdev->objects;
    if (objects.colour)
        clr_CloseContext(objects.colour);
    objects.colour = nullptr;
    if (objects.image_state)
        img_FreeStateWord(objects.image_state);
    objects.image_state = nullptr;
    // The queue is destroyed through the PDEV rather than its own pointer, so the pointer is
    // cleared only after the call.
    if (objects.image_queue)
        img_DestroyQueue(pdev);
    objects.image_queue = nullptr;
    if (objects.rotation_buffer)
        img_FreeRotationBuffer(objects.rotation_buffer);
    objects.rotation_buffer = nullptr;
    if (objects.graphics_state)
        gs_Destroy(objects.graphics_state);
    objects.graphics_state = nullptr;
    return 0;
}
