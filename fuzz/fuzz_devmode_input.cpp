// Fuzzes a caller's DEVMODE: the header test, the job check and the merge into a default image.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "settings_items/item_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 72)
        return 0;
    WORD dm_size = 0, extra = 0;
    std::memcpy(&dm_size, data + 68, 2);
    std::memcpy(&extra, data + 70, 2);
    size_t claimed = size_t{dm_size} + extra;
    if (claimed < 72 || claimed > size)
        return 0;
    // Exactly the bytes the header claims, so that any read past them is caught.
    std::unique_ptr<BYTE[]> in(new BYTE[claimed]);
    std::memcpy(in.get(), data, claimed);
    std::vector<BYTE> out(kDevmodeBufferSize, 0), settings(kSettingsBlockSize, 0);
    BuildDefaultDevmode(nullptr, out.data(), settings.data(), u"Fuzz");
    IsDriverDevmode(nullptr, in.get(), settings.data());
    dm_CheckForQueryPrint(in.get());
    MergeDevmode(nullptr, out.data(), in.get(), settings.data(), nullptr, 2);
    MergeDevmode(nullptr, out.data(), in.get(), settings.data(), nullptr, 16);
    return 0;
}
