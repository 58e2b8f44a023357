// DEVMODE migration: classification by header, the copy of shared parts and the fix-ups of changed settings.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/devmode.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

constexpr DWORD kPublicBytes = 220;
constexpr DWORD kPrivateBytes = 1356;
constexpr DWORD kPrivateAndExtensionBytes = 5356;  // private part, extension and trailer, as CreateDC gets them
constexpr WORD kMinimumDriverExtra = 69;
constexpr WORD kIntermediateFormat = 20483;
constexpr DWORD kModelNameChars = 32;
constexpr DWORD kOffsetSpecVersion = 64;
constexpr DWORD kOffsetDriverVersion = 66;
constexpr DWORD kOffsetSize = 68;
constexpr DWORD kOffsetDriverExtra = 70;

struct DevmodeHeader {
    WORD size;
    WORD spec_version;
    WORD driver_extra;
    WORD format;
    WORD version;
    std::u16string model;
};

// Pairs of a settings-block item and the DEVMODE item it moved to.
struct ItemPair {
    WORD from;
    WORD to;
};
const ItemPair kBlockToDevmode[] = {
    {5651, 456}, {5652, 457}, {5649, 1332}, {5648, 1333}, {5650, 1334}, {5653, 1859}, {5654, 1860},
};

// The header within the source's own bytes; false when it has no usable one.
bool read_header(const BYTE* source, DWORD bytes, DevmodeHeader* h)
{
    if (!source || bytes < kOffsetDriverExtra + 2)
        return false;
    h->spec_version = load16(source + kOffsetSpecVersion);
    h->size = load16(source + kOffsetSize);
    h->driver_extra = load16(source + kOffsetDriverExtra);
    if (h->driver_extra < kMinimumDriverExtra || static_cast<DWORD>(h->size) + 4 > bytes)
        return false;
    h->format = load16(source + h->size);
    h->version = load16(source + h->size + 2);
    h->model.clear();
    for (DWORD i = 0; i < kModelNameChars; ++i) {
        DWORD at = h->size + 4 + 2 * i;
        if (at + 2 > bytes)
            break;
        char16_t c = load16(source + at);
        if (!c)
            break;
        h->model.push_back(c);
    }
    return true;
}

struct Images {
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> block = std::vector<BYTE>(kSettingsBlockSize, 0);
};

// The model's defaults; false when they cannot be built.
bool build_defaults(DddContext* context, const WCHAR* printer_name, Images* images)
{
    BuildDefaultDevmode(context, images->devmode.data(), images->block.data(), printer_name);
    // A default that does not fit its item leaves the rest at the defaults already written;
    // only an image without its header counts as not built.
    return load16(images->devmode.data() + kOffsetSize) == kPublicBytes;
}

int use_defaults(DddContext* context, const WCHAR* printer_name, void* destination)
{
    Images images;
    if (!build_defaults(context, printer_name, &images))
        return MIGRATE_FAILED;
    std::memcpy(destination, images.devmode.data(), kPublicDevmodeBytes);
    return MIGRATE_DEFAULTS;
}

LONG family_of(DddContext* context)
{
    LONG id = dm_CurrentModelId(context);
    return id < 0 ? -1 : (id & 0xFFF0);
}

bool read_number(WORD id, const BYTE* devmode, const BYTE* block, LONG* out)
{
    return dm_ReadNumber(id, devmode, block, out);
}

bool bit(WORD id, const BYTE* devmode, const BYTE* block)
{
    LONG v = 0;
    return read_number(id, devmode, block, &v) && v != 0;
}

// The settings that moved from the printer's block into the extension. The printer's stored
// extension ("N_Dev") is where they live now: it is read (or the model's default taken), given
// the block's values and written back with its fax block, so that they are not lost with the
// working image. Writing the printer's data needs full access.
bool move_block_items(const WCHAR* printer_name, DddContext* context, BYTE* devmode)
{
    std::u16string name = printer_name ? printer_name : u"";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (name.empty() || !OpenPrinterW(name.data(), &printer, &defaults))
        return false;
    std::vector<BYTE> block(kSettingsBlockSize, 0);
    bool ok = LoadSettingsBlock(printer, block.data(), context) != 0;
    BYTE* extension = devmode + kPublicDevmodeBytes;  // the model's default until the stored one is read
    std::vector<BYTE> stored(kExtensionAreaSize, 0);
    BYTE* fax = nullptr;
    DWORD fax_length = 0;
    if (ok && ReadDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, &fax, &fax_length, stored.data(),
                              nullptr, nullptr))
        std::memcpy(extension, stored.data(), kExtensionAreaSize);
    for (const ItemPair& pair : kBlockToDevmode) {
        if (!ok)
            break;
        LONG value = 0;
        ok = read_number(pair.from, nullptr, block.data(), &value) &&
             dm_WriteNumber(pair.to, devmode, block.data(), value);
    }
    ok = ok && WriteDocPropData(printer, context, nullptr, DOCPROP_PRINTER_DATA, fax, fax_length, extension, nullptr,
                                0);
    if (fax)
        GlobalFree(fax);
    ClosePrinter(printer);
    return ok;
}

bool run_fixups(const DevmodeHeader& h, const BYTE* source, BYTE* work, BYTE* block, DddContext* context,
                const WCHAR* printer_name)
{
    const LONG family = family_of(context);
    if (family < 0 || (family == 0x20 && !dm_TakeDefault(context, work, block, FUNC_QUALITY_MODE)))
        return false;
    LONG stored = 0;
    if (!read_number(350, source, block, &stored))
        return false;
    if (stored == 0 && !dm_TakeDefault(context, work, block, 350))
        return false;
    if (h.format <= 20484) {
        LONG grey_bits = (bit(1308, source, block) ? 1 : 0) + (bit(1311, source, block) ? 2 : 0);
        LONG colour_bits = (bit(1306, source, block) ? 1 : 0) + (bit(1309, source, block) ? 2 : 0);
        if (!dm_WriteNumber(454, work, block, grey_bits) || !dm_WriteNumber(455, work, block, colour_bits))
            return false;
    }
    if (h.format < 20544 && ddd_HasModelFlag(context, 0xFFFF002D)) {
        LONG layout = 0;
        if (!read_number(FUNC_SPECIAL_LAYOUT, source, block, &layout))
            return false;
        if (layout == 2 && bit(FUNC_BOOKLET, source, block)) {
            if (!dm_WriteNumber(FUNC_BOOKLET, work, block, 0) || !dm_WriteNumber(FUNC_STAPLE, work, block, 11) ||
                !dm_WriteNumber(FUNC_FOLD, work, block, 5) || !dm_WriteNumber(FUNC_BOOKLET_ALTERNATE, work, block, 2))
                return false;
        } else if (layout != 2 && !dm_WriteNumber(FUNC_BOOKLET, work, block, 0)) {
            return false;
        }
    }
    LONG limit = family == 0x770 || family == 0x930 ? 4099 : family == 0x920 ? 8585 : -1;
    if (limit >= 0 && h.version <= limit && !dm_WriteNumber(1371, work, block, 1))
        return false;
    if (h.format <= 20484 && !move_block_items(printer_name, context, work))
        return false;
    return true;
}

int convert_devmode(const DevmodeHeader& h, const BYTE* source, DWORD source_bytes, void* destination,
                    DddContext* context, const WCHAR* printer_name)
{
    Images images;
    if (!build_defaults(context, printer_name, &images))
        return MIGRATE_FAILED;
    BYTE* work = images.devmode.data();
    std::vector<BYTE> defaults(work, work + kPublicDevmodeBytes);
    // The shared parts: the smaller public part, then the smaller private part, within the
    // bytes the source really holds; the current header is kept.
    BYTE header[6];  // dmDriverVersion, dmSize, dmDriverExtra
    std::memcpy(header, work + kOffsetDriverVersion, sizeof header);
    WORD format = load16(work + kPublicBytes), version = load16(work + kPublicBytes + 2);
    DWORD public_bytes = h.size < kPublicBytes ? h.size : kPublicBytes;
    DWORD private_bytes = h.driver_extra < kPrivateBytes ? h.driver_extra : kPrivateBytes;
    DWORD copied = 0;
    if (public_bytes <= source_bytes) {
        std::memcpy(work, source, public_bytes);
        copied = public_bytes;
        DWORD available = source_bytes > h.size ? source_bytes - h.size : 0;
        DWORD n = private_bytes < available ? private_bytes : available;
        std::memcpy(work + kPublicBytes, source + h.size, n);
        copied += n;
    }
    std::memcpy(work + kOffsetDriverVersion, header, sizeof header);
    store16(work + kPublicBytes, format);
    store16(work + kPublicBytes + 2, version);
    bool whole = copied == static_cast<DWORD>(h.size) + h.driver_extra;
    if (whole) {
        // The source read as a current image, zeros past its own bytes.
        std::vector<BYTE> source_image(kDevmodeBufferSize, 0);
        std::memcpy(source_image.data(), source,
                    source_bytes < kPublicDevmodeBytes ? source_bytes : kPublicDevmodeBytes);
        if (run_fixups(h, source_image.data(), work, images.block.data(), context, printer_name)) {
            std::memcpy(destination, work, kPublicDevmodeBytes);
            return MIGRATE_CONVERTED;
        }
    }
    std::memcpy(destination, defaults.data(), kPublicDevmodeBytes);
    return MIGRATE_DEFAULTS;
}

}  // namespace

LONG dm_CurrentModelId(DddContext* context)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    if (GetSettingDefault(context, FUNC_MODEL_ID, &type, &length, &value) == 1) {
        FreeSettingDefault(FUNC_MODEL_ID, value, type);
        return static_cast<LONG>(value & 0xFFFF);
    }
    // Model data without a default for the model id: the id its default block carries.
    Images images;
    if (!context || !build_defaults(context, u"DummyName", &images))
        return -1;
    LONG id = -1;
    return dm_ReadNumber(FUNC_MODEL_ID, nullptr, images.block.data(), &id) ? (id & 0xFFFF) : -1;
}

int dm_TakeDefault(DddContext* context, void* devmode, void* settings_block, WORD func_id)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    int code = GetSettingDefault(context, func_id, &type, &length, &value);
    if (code == 2)
        return 1;  // the model does not know the setting: nothing to take
    if (code != 1)
        return 0;
    bool written = dm_SetValueChecked(func_id, devmode, settings_block, length, type, &value);
    FreeSettingDefault(func_id, value, type);
    return written ? 1 : 0;
}

int dm_MigrateDevmode(const void* source, DWORD source_bytes, void* destination, const WCHAR* printer_name,
                      DddContext* context)
{
    if (!destination || !context)
        return MIGRATE_FAILED;
    const auto* src = static_cast<const BYTE*>(source);
    DevmodeHeader h;
    if (!read_header(src, source_bytes, &h))
        return use_defaults(context, printer_name, destination);
    WORD status = 0;
    WCHAR* model = ddd_GetModelName(context, &status);
    std::u16string current = model ? model : u"";
    std::free(model);
    if (current.size() > kModelNameChars)
        current.resize(kModelNameChars);
    if (h.size != kPublicBytes || h.spec_version != DM_SPECVERSION || current.empty() ||
        win32::wide_compare_nocase(h.model, current) != 0 || h.version > kCurrentVersion)
        return use_defaults(context, printer_name, destination);
    if (h.version == kCurrentVersion) {
        // A current image carries the whole private part (or, handed to CreateDC, the
        // extension behind it); one whose header claims another length is not one we wrote.
        if (h.format != kCurrentFormat || source_bytes < kPublicDevmodeBytes ||
            (h.driver_extra != kPrivateBytes && h.driver_extra != kPrivateAndExtensionBytes))
            return use_defaults(context, printer_name, destination);
        std::memcpy(destination, src, kPublicDevmodeBytes);
        // The copy holds 1576 bytes: its header says so, so that nobody reads past it.
        store16(static_cast<BYTE*>(destination) + kOffsetDriverExtra, static_cast<WORD>(kPrivateBytes));
        return MIGRATE_COPIED;
    }
    if (h.format >= kIntermediateFormat) {
        int code = convert_devmode(h, src, source_bytes, destination, context, printer_name);
        return code == MIGRATE_FAILED ? use_defaults(context, printer_name, destination) : code;
    }
    // The layouts of formats below 20483 are not known here: such an image is foreign.
    return use_defaults(context, printer_name, destination);
}
