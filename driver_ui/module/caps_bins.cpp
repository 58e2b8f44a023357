// The tray queries of DrvDeviceCapabilities: the model's trays that the setting rules let a
// user choose with the printer's settings.
#include <algorithm>
#include <cstring>

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/module/device_caps.h"
#include "platform/win32/wide_string.h"

namespace {


// Rule states that take a tray off the list.
constexpr WORD kStateDisabled = 1;
constexpr WORD kStateHidden = 6;

// Whether the rules let the tray be chosen: its setting evaluated as if it were set to it.
// False in `failed` when the rules cannot be run.
bool tray_allowed(HANDLE printer, DddContext* context, void* devmode, void* settings, ChangeList* changes,
                  WORD func_id, const ModelOption& tray, bool& failed)
{
    alignas(8) BYTE value[16] = {};
    StoreValue(tray.value_type, value, static_cast<DWORD>(tray.value));
    if (rule_ApplySetting(RULE_MODE_SHEET, printer, context, devmode, settings, nullptr, func_id, tray.value_type,
                          value, changes, nullptr, 0) != RULE_OK) {
        failed = true;
        return false;
    }
    return changes->outcome != kStateDisabled && changes->outcome != kStateHidden;
}

}  // namespace

bool BuildBinList(HANDLE printer, DddContext* context, void* devmode, void* settings, std::vector<BinListEntry>& bins)
{
    bins.clear();
    std::vector<ModelOption> trays, input_trays;
    if (!ReadOptionItems(context, FUNC_DM_DEFAULT_SOURCE, trays) || !ReadOptionItems(context, FUNC_PAPER_SOURCE, input_trays))
        return false;
    ChangeList* changes = rule_CreateChangeList();
    if (changes == nullptr)
        return false;
    bool failed = false;
    for (const ModelOption& tray : trays) {
        // A tray the driver's own setting also offers is judged by that setting's rules.
        const bool own = std::any_of(input_trays.begin(), input_trays.end(),
                                     [&](const ModelOption& other) { return other.value == tray.value; });
        if (!tray_allowed(printer, context, devmode, settings, changes, own ? FUNC_PAPER_SOURCE : FUNC_DM_DEFAULT_SOURCE, tray, failed)) {
            if (failed)
                break;
            continue;
        }
        BinListEntry bin{};
        bin.value = static_cast<WORD>(tray.value);
        lstrcpynW(bin.name, tray.name.c_str(), CCH_BIN_NAME + 1);
        bins.push_back(bin);
    }
    rule_FreeChangeList(changes);
    if (failed)
        bins.clear();
    return !failed;
}

LONG CapsBins(const CapsQuery& query)
{
    if ((query.flags & (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS)) != (CAPS_MODEL | CAPS_DEVMODE | CAPS_SETTINGS))
        return CAPS_FAILED;
    std::vector<BinListEntry> bins;
    if (!BuildBinList(query.printer, query.context, query.devmode, query.settings, bins))
        return CAPS_FAILED;
    if (query.output != nullptr) {
        for (std::size_t i = 0; i < bins.size(); ++i) {
            if (query.index == DC_BINS) {
                static_cast<WORD*>(query.output)[i] = bins[i].value;
            } else {
                // A slot of 24 characters holds at most 23 and its terminator.
                WCHAR* slot = static_cast<WCHAR*>(query.output) + i * CCH_BIN_NAME;
                std::memset(slot, 0, CCH_BIN_NAME * sizeof(WCHAR));
                lstrcpynW(slot, bins[i].name, CCH_BIN_NAME);
            }
        }
    }
    return static_cast<LONG>(bins.size());
}
