// Our printer's stored settings asking for the job's entries at each document's start: in the
// entry dialog (no entry component is installed), with the personal entries. Kept as a sheet
// keeps them: the printer's block and the user's own and shared records.
#pragma once

#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/winspool.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace render_testing {

// Ask for the entries, in the entry dialog rather than a component, with the personal entries.
constexpr WORD kRoadAskEntries = 5203, kRoadUseComponent = 5186, kRoadPersonalEntries = 5164;

// False when a step fails.
inline bool road_ask_for_entries(const std::u16string& queue)
{
    std::u16string name = queue;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer, &all))
        return false;
    DddContext* model = ddd_OpenContext(printer);
    std::vector<BYTE> block(kSettingsBlockSize, 0);
    bool done = model != nullptr && LoadSettingsBlock(printer, block.data(), model) == 1;
    for (WORD item : {kRoadAskEntries, kRoadUseComponent, kRoadPersonalEntries}) {
        WORD type = 0, area = 0;
        LONG length = 0, one = 1;
        ULONG_PTR cell = 0;
        done = done && dma_GetValue(item, nullptr, block.data(), &type, &length, &cell, &area) == 0 &&
               dma_SetValue(item, nullptr, block.data(), type, length, &one) == 0;
    }
    BYTE info[kUserSettingInfoSize] = {};
    done = done && SaveSettingsBlock(printer, block.data(), model, 1) == 1 &&
           usr_BuildUserSettingInfo(model, block.data(), info) &&
           usr_SaveUserSettingInfo(printer, model, info, USI_SAVE_WHOLE) &&
           usr_SaveUserSettingInfo(printer, model, info, USI_SAVE_SHARED);
    if (model != nullptr)
        ddd_CloseContext(model);
    ClosePrinter(printer);
    return done;
}

}  // namespace render_testing
