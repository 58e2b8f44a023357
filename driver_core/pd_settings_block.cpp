// The printer's settings block: loaded from "PrinterData" or the model defaults, saved without personal values.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/ddd_context.h"
#include "driver_core/dm_migrate.h"
#include "driver_core/dm_settings.h"
#include "driver_core/dme_config.h"
#include "driver_core/pd_blob.h"
#include "driver_core/trace.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"
#include "settings_items/user_setting_info.h"

namespace {

WORD load16(const BYTE* p)
{
    // Copying the bytes lets p have any alignment.
    WORD v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

int load_defaults(BYTE* block, DddContext* context)
{
    return BuildDefaultDevmode(context, nullptr, block, u"DummyName");
}

// The per-user values of the block: the items a user's UserSettingInfo carries.
bool clear_personal_fields(BYTE* block)
{
    // Each table ends at an entry whose func_id is 0. Every field is read first because the read
    // reports the value type, which decides what kind of empty value is written back. A failure
    // can leave the block half cleared, so the caller has to keep a copy.
    for (const UserSettingField* group : {kUserSettingGroupA, kUserSettingGroupB}) {
        for (const UserSettingField* f = group; f->func_id != 0; ++f) {
            WORD type = 0;
            LONG length = 0;
            ULONG_PTR cell = 0;
            if (dm_GetValue(f->func_id, nullptr, block, &type, &length, &cell) != ITEM_DONE)
                return false;
            static const WCHAR kEmpty[1] = {0};
            const WCHAR* empty = kEmpty;
            ULONG_PTR zero = 0;
            // Text is passed as the address of a pointer, with a length of 2 bytes for the
            // terminator alone. Other types get a zero of the size that ValueTypeSize gives for
            // them.
            WORD code = type == VALUE_WTEXT ? dm_SetValue(f->func_id, nullptr, block, type, 2, &empty)
                                            : dm_SetValue(f->func_id, nullptr, block, type,
                                                          ValueTypeSize(nullptr, type, -1), &zero);
            // A font value that refuses the zero is tolerated and keeps its content; a refusal by
            // another type ends the clearing.
            if (code != ITEM_DONE && type != VALUE_LOGFONT)
                return false;
        }
    }
    return true;
}

std::vector<BYTE> printer_info(HANDLE printer)
{
    DWORD needed = 0;
    // The first call has no buffer and serves to learn the size. A size below the fixed structure
    // means that none was reported, and the result is empty.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return {};
    // The strings of the record lie in this same buffer behind the structure, so the vector must
    // outlive every pointer taken from it.
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return {};
    return buffer;
}

}  // namespace

// Fills block from the stored copy, a migrated copy or the model defaults, in that order of
// preference, and returns 0 when none of them works. The block must have room for
// kSettingsBlockSize bytes.
int LoadSettingsBlock(HANDLE printer, BYTE* block, DddContext* context)
{
    if (!printer || !block || !context)
        return 0;
    int result = 0;
    DWORD stored = 0;
    bool loaded = false;
    if (ReadIndexedBlob(printer, BLOB_PRINTER_DATA, nullptr, &stored)) {
        // The buffer is never smaller than a full block and starts as zeros. The copy of
        // kSettingsBlockSize bytes below therefore stays in bounds, and the tail missing from a
        // shorter stored block reads as zero.
        DWORD room = stored > kSettingsBlockSize ? stored : static_cast<DWORD>(kSettingsBlockSize);
        std::vector<BYTE> buffer(room, 0);
        DWORD size = room;
        if (ReadIndexedBlob(printer, BLOB_PRINTER_DATA, buffer.data(), &size)) {
            // The 16-bit word at byte 4 is the version; a block of the current version is copied
            // as it is.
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
    // Reached when nothing is stored, when the second read fails and when migration fails.
    if (!loaded)
        result = load_defaults(block, context);
    // Overrides come last so that they replace stored, migrated and default values alike. Their
    // outcome does not change the result.
    if (result && context->overrides)
        dme_ApplyOverrides(context->overrides, nullptr, block, 1);
    return result;
}

int SetRenderModuleData(HANDLE printer, DddContext* context)
{
    if (!printer || !context)
        return 0;
    // The name comes back as an allocated string, which has to live until the SetPrinterDataW call
    // and is freed at the end on every path below.
    WCHAR* file = nullptr;
    if (ddd_GetFileName(&context->primary, 2, &file) != DDD_OK || !file)
        return 0;
    std::vector<BYTE> info = printer_info(printer);
    int result = 0;
    if (!info.empty()) {
        const PRINTER_INFO_2W* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        std::u16string name = record->pPrinterName ? record->pPrinterName : u"";
        // The printer is opened a second time by name, since writing printer data needs
        // administrative access, which the caller's handle may not carry.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE full = nullptr;
        if (OpenPrinterW(name.data(), &full, &defaults)) {
            std::u16string value = u"SPLUserModePrinterDriver";
            // The size is in bytes and counts the terminator: a name of 10 characters gives 22.
            DWORD bytes = static_cast<DWORD>(2 * (lstrlenW(file) + 1));
            result = SetPrinterDataW(full, value.data(), REG_SZ, reinterpret_cast<LPBYTE>(file), bytes) ==
                     ERROR_SUCCESS;
            ClosePrinter(full);
        }
    }
    std::free(file);
    return result;
}

int SaveSettingsBlock(HANDLE printer, BYTE* block, DddContext* context, int store)
{
    if (!printer || !block || !context)
        return 0;
    // The module name is recorded even when store is 0, and a failure here does not stop the save.
    SetRenderModuleData(printer, context);
    if (!store)
        return 0;
    // The caller's block gets its own values back whatever happens to the write.
    std::vector<BYTE> personal(block, block + kSettingsBlockSize);
    // The write is skipped when clearing fails, so a block that still holds personal values is not
    // stored.
    int result = clear_personal_fields(block) &&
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
    // A null buffer with *size 0 asks for the size and succeeds; a null buffer with another size
    // fails. A real buffer smaller than the block also fails, and *size is left unchanged.
    if (size && !buffer) {
        if (*size == 0) {
            *size = static_cast<DWORD>(kSettingsBlockSize);
            result = 1;
        }
    } else if (size && *size >= kSettingsBlockSize) {
        // The context is opened for this one load and closed again whether or not the load
        // succeeds.
        DddContext* context = ddd_OpenContext(printer);
        if (context) {
            result = LoadSettingsBlock(printer, buffer, context);
            ddd_CloseContext(context);
        }
    }
    log_TraceOut(u"GetUpgradedPrinterData RetValue = %d", result);
    return result;
}
