// COsVersion's probe.
#include "setting_utility/shell/os_version.h"

// Sets the size GetVersionExW requires, then probes; failure zeroes the record.
COsVersion::COsVersion()
{
    info_.dwOSVersionInfoSize = sizeof info_;
    if (!GetVersionExW(&info_))
        info_ = OSVERSIONINFOW{};
}
