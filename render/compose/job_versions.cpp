// Protocol versions of the job composition.
#include "render/compose/job_versions.h"

#include "driver_core/settings/dm_settings.h"
#include "render/setting_ids.h"

// Turns the document's settings into protocol versions the job can use. A number outside the range
// is clamped to the nearer bound.
DWORD job_ProtocolVersion(const void* devmode, const void* settings_block)
{
    // Starts at 0, which the clamp lifts to 0x3000000; a negative number turns into a huge DWORD
    // and ends at 0x3010000.
    LONG asked = 0;
    dm_ReadNumber(FUNC_PROTOCOL_VERSION, devmode, settings_block, &asked);
    const DWORD version = static_cast<DWORD>(asked);
    return version > kProtocolVersionLast ? kProtocolVersionLast
           : version < kProtocolVersionFirst ? kProtocolVersionFirst
                                             : version;
}

DWORD job_PageMarkVersion(DWORD version, const void* devmode, const void* settings_block)
{
    LONG page_marks = 0;
    const bool on = dm_ReadNumber(FUNC_PAGE_MARK_PROTOCOL, devmode, settings_block, &page_marks) && page_marks != 0;
    return on && version >= kProtocolVersionFirst && version <= kProtocolVersionLast ? version : kProtocolVersionFirst;
}
