// A PDEV's settings read through the settings core.
#include "render/base/pdev_settings.h"

#include "driver_core/settings/dm_settings.h"

// Reads a PDEV's settings by passing its image and block to the settings core; a failed number
// read gives 0, just like a stored 0.
LONG pdev_Number(const PDEV* pdev, WORD func_id)
{
    LONG value = 0;
    if (!dm_ReadNumber(func_id, pdev->settings_image, pdev->settings_block, &value))
        return 0;
    return value;
}

SHORT pdev_Short(const PDEV* pdev, WORD func_id)
{
    // Values beyond 16 bits wrap: 40000 comes back as -25536.
    return static_cast<SHORT>(pdev_Number(pdev, func_id));
}

const WCHAR* pdev_Text(const PDEV* pdev, WORD func_id)
{
    return reinterpret_cast<const WCHAR*>(
        dm_GetValueOfType(pdev->settings_image, pdev->settings_block, func_id, VALUE_WTEXT));
}
