// The conversion core of DrvConvertDevMode, and the migration of a favourite's whole DEVMODE.
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/last_error.h"
#include "settings_items/item_types.h"

namespace {

constexpr DWORD kExtensionBytes = kDevmodeBufferSize - kPublicDevmodeBytes;  // 3976
constexpr WORD kMinimumDriverExtra = 69;  // below it a DEVMODE has no private part of ours
constexpr WORD kMergeFromCaller = 2;
constexpr DWORD kOffsetDriverExtra = 70;

// A DEVMODE of the public fields alone, as an application or the spooler hands it: there is
// no private part to convert, but its public fields are the caller's settings.
bool public_part_only(DddContext* context, const void* in, DWORD in_bytes)
{
    // The length test comes first: it keeps the 16-bit read at offset 70 inside the input.
    return in_bytes >= kOffsetDriverExtra + 2 &&
           load16(static_cast<const BYTE*>(in) + kOffsetDriverExtra) < kMinimumDriverExtra &&
           InvokeSettingHandler(context, FUNC_DM_SIZE, in, nullptr, HANDLER_VALIDATE) != 0;
}

// The model's defaults with the public fields that the input's dmFields names merged in, as
// a document's DEVMODE without a sheet is made; false when the merge fails.
bool merge_public_part(const WCHAR* printer_name, DddContext* context, const void* in, void* out)
{
    // Works in buffers of its own and writes to out only after success, so a failed merge leaves
    // there what the migration wrote.
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    if (!BuildDefaultDevmode(context, devmode.data(), block.data(), printer_name))
        return false;
    std::u16string name = printer_name ? printer_name : u"";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    // A printer that can't be opened is no failure: the merge then goes on with the default
    // settings block. Once it is open, though, failing to load its stored block fails the merge.
    if (!name.empty() && !OpenPrinterW(name.data(), &printer, &defaults))
        printer = nullptr;
    bool merged = printer == nullptr || LoadSettingsBlock(printer, block.data(), context);
    merged = merged && MergeDevmode(context, devmode.data(), in, block.data(), printer, kMergeFromCaller) != 0;
    if (printer != nullptr)
        ClosePrinter(printer);
    if (merged)
        std::memcpy(out, devmode.data(), kPublicDevmodeBytes);
    return merged;
}


// Fills out with the public defaults in either case, but returns 3 only when the printer was
// opened, its settings block loaded and the paper selection fixed; otherwise -2.
int driver_default(const WCHAR* printer_name, DddContext* context, void* out)
{
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    BuildDefaultDevmode(context, devmode.data(), block.data(), printer_name);
    bool done = false;
    std::u16string name = printer_name ? printer_name : u"";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!name.empty() && OpenPrinterW(name.data(), &printer, &defaults)) {
        // The block has to be loaded first, because the paper selection is fixed against it.
        done = LoadSettingsBlock(printer, block.data(), context) &&
               FixPaperSelection(context, printer, devmode.data(), block.data());
        ClosePrinter(printer);
    }
    std::memcpy(out, devmode.data(), kPublicDevmodeBytes);
    return done ? 3 : -2;
}

}  // namespace

// Returns 1 for a converted or merged DEVMODE, 2 for a copied one, 3 for defaults, -1 when the
// buffer is too small and -2 on failure. Only the public part is counted in the size.
int dm_ConvertDevMode(const WCHAR* printer_name, DddContext* context, const void* in, DWORD in_bytes, void* out,
                      DWORD* size, DWORD mode)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -2;
    }
    if (!context)
        return -2;
    if (mode != CDM_CONVERT && mode != CDM_DRIVER_DEFAULT)
        return -2;
    // Comes before the pointer checks, so a caller can pass a size of 0 and no buffer to learn the
    // size needed.
    if (*size < kPublicDevmodeBytes) {
        *size = kPublicDevmodeBytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    *size = kPublicDevmodeBytes;
    if (mode == CDM_DRIVER_DEFAULT)
        return out ? driver_default(printer_name, context, out) : -2;
    if (!in || !out)
        return -2;
    // Runs before the merge, which replaces its public fields on success. If the merge fails, the
    // migrated defaults stay in out and the switch returns 3.
    const int migrated = dm_MigrateDevmode(in, in_bytes, out, printer_name, context);
    // The defaults stand in for a private part that is missing, never for the public one.
    if (migrated == MIGRATE_DEFAULTS && public_part_only(context, in, in_bytes) &&
        merge_public_part(printer_name, context, in, out))
        return 1;
    switch (migrated) {
    case MIGRATE_CONVERTED:
        return 1;
    case MIGRATE_COPIED:
        return 2;
    case MIGRATE_DEFAULTS:
        return 3;
    default:
        return -2;
    }
}

// dm_MigrateDevmode supplies the public part, and this adds the extension behind it, so the
// destination must hold kDevmodeBufferSize bytes. On failure no extension is written.
int dm_MigrateFavoriteImage(DddContext* context, const WCHAR* printer_name, const void* source, DWORD source_bytes,
                            void* destination)
{
    if (!context || !printer_name || !source || !destination)
        return MIGRATE_FAILED;
    auto* out = static_cast<BYTE*>(destination);
    const auto* src = static_cast<const BYTE*>(source);
    int code = dm_MigrateDevmode(source, source_bytes, destination, printer_name, context);
    if (code == MIGRATE_CONVERTED || code == MIGRATE_DEFAULTS) {
        std::vector<BYTE> defaults(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, defaults.data(), block.data(), printer_name);
        // The defaults go in first, so that a shorter extension copied over them leaves default
        // values in the remainder.
        std::memcpy(out + kPublicDevmodeBytes, defaults.data() + kPublicDevmodeBytes, kExtensionBytes);
        // 72 bytes cover the two sizes read at offsets 68 and 70.
        if (code == MIGRATE_CONVERTED && source_bytes >= 72) {
            // The favourite's own extension follows its public and private parts.
            DWORD start = static_cast<DWORD>(load16(src + 68)) + load16(src + 70);
            // Guards the unsigned subtraction below. With sizes of 220 and 1000 the extension
            // starts at 1220; a source of 1500 bytes then gives 280 bytes to copy, and the other
            // 3696 keep their defaults.
            if (start < source_bytes) {
                DWORD n = source_bytes - start < kExtensionBytes ? source_bytes - start : kExtensionBytes;
                std::memcpy(out + kPublicDevmodeBytes, src + start, n);
            }
            // Must follow the copy, which may have brought in the format number of the favourite's
            // old extension.
            dm_TakeDefault(context, out, block.data(), FUNC_EXTENSION_FORMAT);
        }
    } else if (code == MIGRATE_COPIED) {
        // A copied DEVMODE has its extension at the same offset as ours, so no start is worked
        // out. Whatever a short source doesn't reach stays zero, not default.
        std::memset(out + kPublicDevmodeBytes, 0, kExtensionBytes);
        if (source_bytes > kPublicDevmodeBytes) {
            DWORD n = source_bytes - kPublicDevmodeBytes;
            std::memcpy(out + kPublicDevmodeBytes, src + kPublicDevmodeBytes,
                        n < kExtensionBytes ? n : kExtensionBytes);
        }
    }
    return code;
}

// Takes the name and the context from an open printer handle, which stays the caller's. The
// context is opened here and must be closed here, after the migration that uses it.
int dm_MigrateFavoriteDevmode(HANDLE printer, const void* source, DWORD source_bytes, void* destination)
{
    std::u16string name = usr_PrinterName(printer);
    if (name.empty())
        return MIGRATE_FAILED;
    DddContext* context = ddd_OpenContext(printer);
    if (!context)
        return MIGRATE_FAILED;
    int code = dm_MigrateFavoriteImage(context, name.c_str(), source, source_bytes, destination);
    ddd_CloseContext(context);
    return code;
}
