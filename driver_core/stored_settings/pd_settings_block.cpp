// The printer's settings block: loaded from "PrinterData" or the model defaults, saved without personal values.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"
#include "settings_items/user_setting_info.h"

namespace {

// Only the settings block is built; the null stands for the devmode image, which is not wanted
// here.
int load_defaults(BYTE* block, DddContext* context)
{
    return BuildDefaultDevmode(context, nullptr, block, u"DummyName");
}


// From this format on, merge_user_values takes the personal values from the user's store and does
// not build a store record from the block.
constexpr WORD kFirstUserFormat = 16389;
// A model with this flag makes clear_personal_fields pass 1 as name_empty.
constexpr DWORD kEmptyUserNameFlag = 0x2000000;

// The per-user values of the block replaced by a blank record's.
bool clear_personal_fields(DddContext* context, BYTE* block)
{
    // The record is first turned into a cleared one and then applied to the block. If either step
    // fails, SaveSettingsBlock does not write.
    std::vector<BYTE> blank(kUserSettingInfoSize, 0);
    int name_empty = ddd_HasModelFlag(context, kEmptyUserNameFlag) ? 1 : 0;
    return usr_ClearPersonalFields(name_empty, blank.data()) && usr_ApplyUserSettingInfo(block, blank.data(), 0);
}

// Puts the current user's own values into a stored block (and, for blocks older than the
// user store, moves the block's values to the user's store once).
void merge_user_values(HANDLE printer, DddContext* context, BYTE* stored)
{
    // The format is the word at offset 2; the version that LoadSettingsBlock compares is the word
    // at offset 4.
    WORD format = load16(stored + 2);
    BYTE* info = GetPrinterInfo(printer, 2);
    HANDLE handle = printer, own = nullptr;
    bool may_write = true;
    if (info) {
        const PRINTER_INFO_2W* record = reinterpret_cast<const PRINTER_INFO_2W*>(info);
        std::u16string name = record->pPrinterName ? record->pPrinterName : u"";
        // The printer is opened again by name with full access, because the store may need
        // writing. When access is denied, the caller's handle stays in use and no new ID is
        // created; other failures also keep that handle but leave may_write set.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (OpenPrinterW(name.data(), &own, &defaults))
            handle = own;
        else if (GetLastError() == ERROR_ACCESS_DENIED)
            may_write = false;
        GlobalFree(info);
    }
    LONG flag = 0;
    // The format is tested first, so the account mode is not read from a block of another layout.
    // Only a mode of exactly 1 selects the whole record.
    bool personal = format == kCurrentFormat && dm_ReadNumber(FUNC_ACCOUNT_MODE, nullptr, stored, &flag) && flag == 1;
    std::vector<BYTE> record(kUserSettingInfoSize, 0);
    BYTE id[kPrnidBytes] = {};
    // There are three cases. A block of format 16389 or later takes the user's values from the
    // store. An older one does so only if an ID and a record exist. Otherwise its own values are
    // built into a record and saved, and the block stays as it is.
    if (format >= kFirstUserFormat) {
        // An ID is created only when none can be read and writing is allowed.
        if (may_write && !usr_ReadPRNID(handle, id))
            usr_EnsurePRNID(handle, id);
        if (usr_LoadUserSettingInfo(handle, context, record.data(), personal ? USI_SAVE_WHOLE : USI_SAVE_SHARED, 0))
            usr_ApplyUserSettingInfo(stored, record.data(), 0);
    } else if (usr_ReadPRNID(handle, id) && usr_HasUserSettingInfo(handle, context)) {
        if (usr_LoadUserSettingInfo(handle, context, record.data(), USI_SAVE_WHOLE, 1))
            usr_ApplyUserSettingInfo(stored, record.data(), 0);
    } else if (usr_BuildUserSettingInfo(context, stored, record.data())) {
        usr_SaveUserSettingInfo(handle, context, record.data(), USI_SAVE_WHOLE);
    }
    // Only the handle opened here is closed; the caller's stays open.
    if (own)
        ClosePrinter(own);
}


}  // namespace

int LoadSettingsBlock(HANDLE printer, BYTE* block, DddContext* context)
{
    if (!printer || !block || !context)
        return 0;
    int result = 0;
    DWORD stored = 0;
    bool loaded = false;
    // This first call has no buffer and only asks for the stored size.
    if (ReadIndexedBlob(printer, BLOB_PRINTER_DATA, nullptr, &stored)) {
        // The buffer is never smaller than a full block, so a shorter blob is followed by zeros
        // and the copy below stays inside it.
        DWORD room = stored > kSettingsBlockSize ? stored : static_cast<DWORD>(kSettingsBlockSize);
        std::vector<BYTE> buffer(room, 0);
        DWORD size = room;
        if (ReadIndexedBlob(printer, BLOB_PRINTER_DATA, buffer.data(), &size)) {
            // The user's values go in before the version is looked at, so a migration carries them
            // along.
            merge_user_values(printer, context, buffer.data());
            if (load16(buffer.data() + 4) == kCurrentVersion) {
                std::memcpy(block, buffer.data(), kSettingsBlockSize);
                loaded = true;
            } else {
                // Another version is migrated; a block that cannot be gives way to the defaults.
                loaded = dm_MigrateSettingsBlock(buffer.data(), size, block, context) != MIGRATE_FAILED;
            }
            result = loaded ? 1 : 0;
        }
    }
    // A missing blob, a failed read and a failed migration all end here, so the call fails only if
    // the defaults cannot be built either.
    if (!loaded)
        result = load_defaults(block, context);
    // The overrides come last and so apply to stored, migrated and default values alike.
    if (result && context->overrides)
        dme_ApplyOverrides(context->overrides, nullptr, block, 1);
    return result;
}

int SetRenderModuleData(HANDLE printer, DddContext* context)
{
    if (!printer || !context)
        return 0;
    // The name is released with std::free, while the printer info below goes back through
    // GlobalFree.
    WCHAR* file = nullptr;
    if (ddd_GetFileName(&context->primary, 2, &file) != DDD_OK || !file)
        return 0;
    BYTE* info = GetPrinterInfo(printer, 2);
    int result = 0;
    if (info) {
        const PRINTER_INFO_2W* record = reinterpret_cast<const PRINTER_INFO_2W*>(info);
        std::u16string name = record->pPrinterName ? record->pPrinterName : u"";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE full = nullptr;
        // Setting printer data needs administrative access, so the value is written through a
        // handle opened for it and not through the caller's.
        if (OpenPrinterW(name.data(), &full, &defaults)) {
            std::u16string value = u"SPLUserModePrinterDriver";
            // The size is in bytes and includes the terminator: a name of 10 characters gives 2 *
            // 11 = 22.
            DWORD bytes = static_cast<DWORD>(2 * (lstrlenW(file) + 1));
            result = SetPrinterDataW(full, value.data(), REG_SZ, reinterpret_cast<LPBYTE>(file), bytes) ==
                     ERROR_SUCCESS;
            ClosePrinter(full);
        }
        GlobalFree(info);
    }
    std::free(file);
    return result;
}

int SaveSettingsBlock(HANDLE printer, BYTE* block, DddContext* context, int store)
{
    if (!printer || !block || !context)
        return 0;
    // The module name is written even when store is 0, and its result is ignored. With store 0 the
    // call then returns 0.
    SetRenderModuleData(printer, context);
    if (!store)
        return 0;
    // The caller's block gets its own values back whatever happens to the write.
    std::vector<BYTE> personal(block, block + kSettingsBlockSize);
    // The write happens only after the personal values were cleared, so they do not reach the
    // printer data.
    int result = clear_personal_fields(context, block) &&
                 WriteIndexedBlob(printer, block, static_cast<DWORD>(kSettingsBlockSize), BLOB_PRINTER_DATA);
    std::memcpy(block, personal.data(), kSettingsBlockSize);
    return result;
}

int NoUpgradeNeeded(HANDLE)
{
    return 0;
}

extern "C" BOOL GetUpgradedPrinterData(HANDLE printer, BYTE* buffer, DWORD* size)
{
    log_TraceIn(u"GetUpgradedPrinterData");
    int result = 0;
    // The caller first passes no buffer and a size of 0 to learn the size, then calls again with a
    // buffer of at least that size. No buffer with another size, or a buffer that is too small,
    // gives 0.
    if (size && !buffer) {
        if (*size == 0) {
            *size = static_cast<DWORD>(kSettingsBlockSize);
            result = 1;
        }
    } else if (size && *size >= kSettingsBlockSize) {
        // The context lives for this one call and must be closed whether or not loading succeeds.
        DddContext* context = ddd_OpenContext(printer);
        if (context) {
            result = LoadSettingsBlock(printer, buffer, context);
            ddd_CloseContext(context);
        }
    }
    log_TraceOut(u"GetUpgradedPrinterData RetValue = %d", result);
    return result;
}
