// Blanking the secret items of an image before it goes where other users can read it.
#include <cstring>
#include <vector>

#include "driver_core/base/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

void dm_BlankSecretItems(BYTE* devmode_area, BYTE* extension, BYTE* settings_block)
{
    // Found in blank images of whole size, so that a part given alone is never reached past.
    std::vector<BYTE> image(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    for (WORD id : kSecretSettings) {
        ItemLocation at{};
        if (dma_FindItem(id, image.data(), block.data(), &at) != ITEM_DONE || !at.item || at.stored_width <= 0)
            continue;
        BYTE* base = at.area == AREA_DEVMODE ? devmode_area : at.area == AREA_EXTENSION ? extension : settings_block;
        if (base != nullptr)
            // The whole field, not just its first character.
            std::memset(base + at.item->offset, 0, static_cast<std::size_t>(at.stored_width));
    }
}
