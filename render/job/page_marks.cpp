// Setting the page-mark state up.
#include "render/job/page_marks.h"

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "render/job/job_versions.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

constexpr WORD kInfoColourSupport = 5;  // 8-bit: 2 colour, 255 not known
constexpr DWORD kColourModel = 2;
constexpr DWORD kNotKnown = 255;

}  // namespace

int esc_InitPageMarkState(PDEV* pdev)
{
    if (!pdev || !pdev->model_primary)
        return -1;
    const DWORD colour = ddd_GetInfoValue(pdev->model_primary, kInfoColourSupport, 1, 0);
    // Tested before the state is touched, so an unknown model keeps whatever the page-mark state
    // held before.
    if (colour == kNotKnown)
        return -1;
    PageMarkState& state = pdev->escapes.page_marks;
    // Resets the whole state first, so members not assigned below keep nothing from an earlier
    // call.
    state = PageMarkState{};
    const void* image = pdev->settings_image;
    state.protocol_version = job_PageMarkVersion(job_ProtocolVersion(image, pdev->settings_block), image,
                                                 pdev->settings_block);
    // The read's result is not checked; the zero stands if it stores nothing.
    LONG duplex = 0;
    dm_ReadNumber(FUNC_OPTION_DUPLEX, image, pdev->settings_block, &duplex);
    state.duplex_support = static_cast<DWORD>(duplex);
    // Any value but 2 counts as no colour, so 1 gives 0.
    state.colour_support = colour == kColourModel ? 1 : 0;
    state.pages_per_sheet = state.layout = state.layout_values[0] = state.layout_values[1] = -1;
    // This duplex is the override, separate from duplex_support above.
    state.layout_third = state.duplex = -1;
    return 0;
}
