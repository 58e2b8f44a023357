// What the favourites-file fuzz targets share: our printer with its store in the run's state
// directory, the driver's resources (the name and comment rules read their characters from
// them), the model's default settings as the sheet's, favourite 1 stored and the store as it
// then is put back before each run.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/pages/favorites/file/favorite_file.h"
#include "fuzz/fuzz_model.h"
#include "platform/win32/module.h"
#include "platform/win32/resource_table.h"
#include "settings_items/item_types.h"

// Our printer's list: two presets and the user's icon, and 23 more.
constexpr int kFuzzFavoriteCapacity = 26;

struct FuzzFavorites {
    const FuzzModelPrinter& model;
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> settings = std::vector<BYTE>(kSettingsBlockSize, 0);
    const FuzzStoredState* stored = nullptr;
    std::string folder;

    explicit FuzzFavorites(const char* prefix) : model(fuzz_model_printer(prefix))
    {
        for (int i = 0; i < rt_LockCount(); ++i)
            InitLock(i);
        // The driver module names the resource module beside it, as the driver directory holds them.
        const std::string driver = fuzz_drive_c_folder(prefix, "driver");
        fuzz_write_file(driver + "/dorvkzir.xrs", fuzz_read_file(std::string(FUZZ_MODEL_DIR) + "/dorvkzir.xrs"));
        fuzz_write_file(driver + "/dorvkziu.xrs",
                        win32::resource_table_build({win32::resource_string_item(RT_STR_RESOURCE_MODULE_NAME,
                                                                                 u"dorvkzir.xrs")}));
        HMODULE module = LoadLibraryExW(u"c:\\driver\\dorvkziu.xrs", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr)
            __builtin_trap();
        SetModuleHandle(module);
        LoadResourceModule();
        if (GetResourceInstance() == nullptr || !BuildDefaultDevmode(model.context, devmode.data(), settings.data(),
                                                                     model.name.c_str()))
            __builtin_trap();
        folder = fuzz_drive_c_folder(prefix, "favs");
        const WORD list[kFuzzFavoriteCapacity] = {1};
        const DWORD preset = 0;
        if (!fav_WriteFavorite(model.printer, model.context, 1, devmode.data(), u"Eco Printing", u"", &preset) ||
            !fav_WriteUserIndex(model.printer, model.context, list, kFuzzFavoriteCapacity))
            __builtin_trap();
        stored = new FuzzStoredState;
    }
    FavoriteFileSheet sheet() const
    {
        return {model.printer, model.context, devmode.data(), settings.data(), kFuzzFavoriteCapacity};
    }
};
