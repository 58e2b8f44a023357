// Setting the page-mark state up.
#include "render/compose/page_marks.h"

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "render/compose/job_versions.h"
#include "render/pdev.h"
#include "render/setting_ids.h"

namespace {

// Prepares a PDEV's page-mark state, and swaps the overrides held in it into the document's
// settings and back out. Initialisation leaves the overrides at -1, which means none; the swap
// saves the current values before it writes, and the restore depends on that saved set.
constexpr WORD kInfoColourSupport = 5;  // 8-bit: 2 colour, 255 not known
constexpr DWORD kColourModel = 2;
constexpr DWORD kNotKnown = 255;

// The settings the overrides replace, in the order of the saved values.
constexpr WORD kOverriddenSettings[7] = {FUNC_DM_DUPLEX,  FUNC_PAGES_PER_SHEET, FUNC_PAGE_ORDER, FUNC_NUP_ORIENTATION,
                                         FUNC_SPECIAL_LAYOUT, FUNC_POSTER_SIZE, FUNC_COLOR_MODE};

// The override of each saved setting, -1 when none.
void overrides_of(const PageMarkState& state, LONG out[7])
{
    // The order must match kOverriddenSettings, because the value at index i is written into the
    // setting at index i.
    out[0] = state.duplex;
    out[1] = state.pages_per_sheet;
    out[2] = state.layout;
    out[3] = state.layout_values[0];
    out[4] = state.layout_values[1];
    out[5] = state.layout_third;
    out[6] = state.colour_override ? 0 : -1;
}

}  // namespace

int esc_InitPageMarkState(PDEV* pdev)
{
    if (!pdev || !pdev->model_primary)
        return -1;
    const DWORD colour = ddd_GetInfoValue(pdev->model_primary, kInfoColourSupport, 1, 0);
    if (colour == kNotKnown)
        return -1;
    PageMarkState& state = pdev->escapes.page_marks;
    // This also drops a saved set, so it must not run between an override and its restore: the
    // document's own values would be lost.
    state = PageMarkState{};
    const void* image = pdev->settings_image;
    state.protocol_version = job_PageMarkVersion(job_ProtocolVersion(image, pdev->settings_block), image,
                                                 pdev->settings_block);
    LONG duplex = 0;
    dm_ReadNumber(FUNC_OPTION_DUPLEX, image, pdev->settings_block, &duplex);
    state.duplex_support = static_cast<DWORD>(duplex);
    state.colour_support = colour == kColourModel ? 1 : 0;
    // 0 would count as an override and be written into the setting, so "none" needs -1.
    state.pages_per_sheet = state.layout = state.layout_values[0] = state.layout_values[1] = -1;
    state.layout_third = state.duplex = -1;
    return 0;
}

void esc_OverrideSettings(void* devmode, void* settings_block, PageMarkState* state)
{
    if (!devmode || !state)
        return;
    // With 1 page per sheet overridden to 4, a second start would otherwise read the 4 and save it
    // as the document's own value.
    esc_RestoreSettings(devmode, settings_block, state);
    LONG overrides[7];
    overrides_of(*state, overrides);
    for (int i = 0; i < 7; ++i) {
        LONG value = 0;
        dm_ReadNumber(kOverriddenSettings[i], devmode, settings_block, &value);
        state->saved_values[i] = value;
    }
    state->saved = 1;
    for (int i = 0; i < 7; ++i)
        if (overrides[i] != -1)
            dm_WriteNumber(kOverriddenSettings[i], devmode, settings_block, overrides[i]);
}

void esc_RestoreSettings(void* devmode, void* settings_block, PageMarkState* state)
{
    if (!devmode || !state || !state->saved)
        return;
    for (int i = 0; i < 7; ++i)
        dm_WriteNumber(kOverriddenSettings[i], devmode, settings_block, state->saved_values[i]);
    // A second restore then does nothing, so old values cannot overwrite later changes.
    state->saved = 0;
}
