// RefreshStoredPrinterData and WriteDsProperties.
#include "driver_ui/module/stored_data.h"

#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "settings_items/item_types.h"

namespace {

constexpr DWORD kModelFlagJobOwnerTool = 0xFFFF0000u + 43;
// The fax destination block: its header, each destination, and its entry count.
constexpr DWORD kFaxHeaderBytes = 1442;
constexpr DWORD kFaxEntryBytes = 742;
constexpr DWORD kFaxCountOffset = 16;

// The length the first block claims: its header and its entries, in 32 bits, so that 87
// destinations and more do not wrap. 0 when the count claims more than was read.
DWORD fax_block_size(const BYTE* fax, DWORD length)
{
    // Both count bytes, at offsets 16 and 17, must lie inside the data before they are read.
    if (fax == nullptr || length < kFaxCountOffset + 2)
        return 0;
    // The count is little-endian and read bytewise. Bytes 3 and 0 give 3 entries, so the size is
    // 1442 + 742 * 3 = 3668.
    const DWORD count = fax[kFaxCountOffset] | (DWORD{fax[kFaxCountOffset + 1]} << 8);
    const DWORD size = kFaxHeaderBytes + kFaxEntryBytes * count;
    // Extra bytes after the last entry are accepted and left out: of 4000 bytes read, 3668 are
    // written back.
    return size <= length ? size : 0;
}

// The document-property data read back and written again; the model's default extension
// stands in when none is stored.
bool rewrite_docprop(HANDLE printer, DddContext* context)
{
    std::vector<BYTE> extension(kExtensionAreaSize, 0);
    BYTE* fax = nullptr;
    BYTE* tmb = nullptr;
    DWORD fax_length = 0, tmb_length = 0;
    // The default extension is asked for only when the read fails; if that fails too, nothing is
    // written.
    if (!ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, &fax, &fax_length, extension.data(), &tmb,
                         &tmb_length) &&
        !GetDefaultExtension(context, extension.data()))
        return false;
    const DWORD fax_size = fax_block_size(fax, fax_length);
    // No fax block at all is fine and is written as null with size 0. A block whose count claims
    // more than was read makes `ok` false, and the && below then skips the write, leaving the
    // stored data as it was.
    bool ok = fax == nullptr || fax_size != 0;
    ok = ok && WriteDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, fax_size ? fax : nullptr, fax_size,
                                extension.data(), tmb, tmb_length);
    if (fax != nullptr)
        GlobalFree(fax);
    if (tmb != nullptr)
        GlobalFree(tmb);
    return ok;
}

bool write_ds_byte(HANDLE printer, const char16_t* name, BYTE value)
{
    return SetPrinterDataExW(printer, u"DsDriver", name, REG_BINARY, &value, 1) == ERROR_SUCCESS;
}

}  // namespace

// The steps run in order and the first failure returns at once, so what earlier steps stored stays
// stored.
BOOL RefreshStoredPrinterData(HANDLE printer, DddContext* context, int full)
{
    if (printer == nullptr || context == nullptr)
        return FALSE;
    if (full) {
        std::vector<BYTE> block(kSettingsBlockSize, 0);
        // The block is saved only after a successful load; otherwise the zeroed buffer would
        // replace the stored settings.
        if (!LoadSettingsBlock(printer, block.data(), context) || !SaveSettingsBlock(printer, block.data(), context, 1))
            return FALSE;
        if (!rewrite_docprop(printer, context))
            return FALSE;
        DWORD support = ddd_HasModelFlag(context, kModelFlagJobOwnerTool) ? 1 : 0;
        // A std::u16string supplies the writable name pointer that SetPrinterDataW's signature
        // asks for.
        std::u16string name = u"SupportJobOwnerTool";
        if (SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&support), sizeof support) !=
            ERROR_SUCCESS)
            return FALSE;
    }
    // Runs for both values of `full`, and its outcome does not affect the return value.
    InitFontSubTable(printer, context);
    return TRUE;
}

BOOL WriteDsProperties(HANDLE printer, const BYTE* settings_block)
{
    if (printer == nullptr || settings_block == nullptr)
        return FALSE;
    // Starts at 0 and the read's result is not tested, so a read that stores nothing publishes "no
    // duplex".
    LONG duplex = 0;
    dm_ReadNumber(FUNC_DUPLEX_UNIT, nullptr, settings_block, &duplex);
    const bool duplex_written = write_ds_byte(printer, u"printDuplexSupported", duplex ? 1 : 0);
    LONG part_c = 0;
    // This read is the one that can end the function, and it comes after the duplex byte was
    // written. FALSE can therefore mean that the first property is already updated.
    if (!dm_ReadNumber(FUNC_STAPLER_PART_C, nullptr, settings_block, &part_c))
        return FALSE;
    LONG stapling = 0, part_a = 0, part_b = 0;
    dm_ReadNumber(FUNC_STAPLING, nullptr, settings_block, &stapling);
    dm_ReadNumber(FUNC_STAPLER_PART_A, nullptr, settings_block, &part_a);
    dm_ReadNumber(FUNC_STAPLER_PART_B, nullptr, settings_block, &part_b);
    // Stapling must be offered and at least one part present: stapling 1 with parts 0, 0 and 2
    // publishes 1, while stapling 0 with part A set publishes 0.
    const bool staples = stapling == 1 && (part_a != 0 || part_b != 0 || part_c != 0);
    const bool stapling_written = write_ds_byte(printer, u"printStaplingSupported", staples ? 1 : 0);
    // Both results were kept in variables, so a failed duplex write does not stop the stapling
    // write.
    return duplex_written && stapling_written ? TRUE : FALSE;
}
