// Fuzzes the model configuration file: the model section's overrides and switches, its
// comment, and the "DME" sections of the DEVMODE merge, with what the settings core asks
// of each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver_core/model/dme_config.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32/devmode.h"

namespace {

constexpr char16_t kModelName[] = u"QX-M470 Colour Laser";
constexpr char16_t kConfigPath[] = u"c:\\driver\\DVCBASE.cfg";

void ask_overrides(const OverrideSet* set)
{
    for (WORD i = 0; i < set->item_count; ++i) {
        const WORD id = set->items[i].func_id;
        WORD flags = 0;
        if (!dme_FindOverride(id, set, &flags))
            __builtin_trap();  // a setting the set holds is found in it
        dme_IsEnforced(id, set);
        ULONG_PTR cell = 0;
        for (WORD type : {WORD(2), WORD(3), WORD(4), WORD(8)})
            dme_GetOverrideValue(id, set, &cell, type);
    }
}

void ask_merge(const DmeRecord* record, std::uint32_t choice)
{
    dme_GetFormDbValue(record);
    dme_IsFormDbMode(record);
    for (const DmeItem& item : record->items) {
        LONG mapped = 0;
        for (WORD p = 0; p < item.pair_count; ++p)
            dme_MapValue(&item, item.pairs[p].key, &mapped);
        dme_MapValue(&item, static_cast<LONG>(choice), &mapped);
    }
    SHORT value = 0;
    for (int index = 1; index <= 4; ++index)
        dme_GetMerge(record, index, &value);
    dme_GetItemMode(record, 2, &value);
    dme_GetItemMode(record, 5, &value);
    DWORD fields = 0;
    dme_AdjustFields(record, choice, static_cast<LONG>(choice & 0xFF), &fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = fuzz_drive_c_folder("fuzz_model_config", "driver");
    const FuzzInput input(data, size, 2);
    fuzz_write_file(dir + "/DVCBASE.cfg", input.bytes);

    if (OverrideSet* set = dme_LoadOverrideSet(kModelName, kConfigPath)) {
        ask_overrides(set);
        dme_FreeOverrideSet(set);
    }
    std::free(dme_GetComment(kModelName, kConfigPath));
    // The model data names the section; the choice picks one near those models use.
    if (DmeRecord* record = dme_LoadDme(kConfigPath, static_cast<int>(input.choice % 4))) {
        ask_merge(record, input.choice);
        dme_FreeDme(record);
    }
    return 0;
}
