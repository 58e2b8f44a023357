// DrvDeviceCapabilities: the printer's settings read for the query, merged with the caller's
// DEVMODE, and the query handed to the handler of its DC_ index.
#include "driver_ui/module/device_caps.h"

#include <cstddef>
#include <cstring>

#include "driver_core/base/runtime_version.h"
#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/common/model_options.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/public_devmode.h"
#include "driver_ui/module/stored_data.h"  // the ids of the installed parts
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Settings the handlers read.

// Model info items.
constexpr WORD kInfoCopies = 4;
constexpr WORD kInfoColour = 5;
constexpr WORD kInfoPrintRate = 16;

// Answers without the model or the printer's settings.
constexpr LONG kFieldsWithoutModel = 0x1FF13;  // 130835
constexpr LONG kSpecVersionWithout = 0x500;    // 1280
constexpr LONG kDriverVersionWithout = 0x1007;  // 4103
constexpr LONG kSizeWithout = 220;
// Works out to 1356, so size and extra together give 1576, the same total as kDevmodeProperBytes.
constexpr LONG kDriverExtraWithout = 1576 - 220;
constexpr LONG kCopiesWithout = 999;
constexpr LONG kOrientationAngle = 90;

constexpr WORD kMergeForCaps = 16;
constexpr DWORD kDevmodeProperBytes = 1576;

// True only when every requested flag is set: asking for CAPS_DEVMODE | CAPS_SETTINGS (6) of a
// query with only CAPS_MODEL (1) is false.
bool has(const CapsQuery& query, WORD flags) { return (query.flags & flags) == flags; }

// Reads from the merged DEVMODE and settings, and gives the fallback when the item cannot be read.
// Handlers check the flags before calling it.
LONG read(const CapsQuery& query, WORD func_id, LONG otherwise)
{
    LONG value = 0;
    return dm_ReadNumber(func_id, query.devmode, query.settings, &value) ? value : otherwise;
}

// Falls back in steps: the merged DEVMODE's own field bits, then the bits the model supports, then
// a fixed set when no model could be opened.
LONG caps_fields(const CapsQuery& query)
{
    if (has(query, CAPS_DEVMODE))
        return read(query, FUNC_DM_FIELDS, CAPS_FAILED);
    if (!has(query, CAPS_MODEL))
        return kFieldsWithoutModel;
    DWORD fields = 0;
    return GetSupportedDmFields(query.context, &fields, 1) ? static_cast<LONG>(fields) : CAPS_FAILED;
}

// Without an output buffer the loop does not run and only the count is returned. An empty list is
// a failure, not a count of 0.
LONG caps_resolutions(const CapsQuery& query)
{
    std::vector<ModelOption> options;
    if (!has(query, CAPS_MODEL) || !ReadOptionItems(query.context, FUNC_DM_RESOLUTION, options) || options.empty())
        return CAPS_FAILED;
    for (std::size_t i = 0; query.output != nullptr && i < options.size(); ++i) {
        // One option packs both resolutions, the first in the low 16 bits and the second in the
        // high 16: 0x04B00258 gives 600 and 1200.
        const DWORD value = static_cast<DWORD>(options[i].value);
        const LONG pair[2] = {static_cast<LONG>(value & 0xFFFF), static_cast<LONG>(value >> 16)};
        // Each pair takes 8 bytes, so the third one starts at byte 16 of the caller's buffer.
        std::memcpy(static_cast<BYTE*>(query.output) + i * sizeof pair, pair, sizeof pair);
    }
    return static_cast<LONG>(options.size());
}

LONG caps_truetype(const CapsQuery&) { return DCTT_DOWNLOAD | DCTT_SUBDEV; }

LONG caps_version(const CapsQuery& query)
{
    return has(query, CAPS_DEVMODE) ? read(query, FUNC_DM_SPEC_VERSION, CAPS_FAILED) : kSpecVersionWithout;
}

LONG caps_driver(const CapsQuery& query)
{
    return has(query, CAPS_DEVMODE) ? read(query, FUNC_PRIVATE_VERSION, CAPS_FAILED) : kDriverVersionWithout;
}

LONG caps_size(const CapsQuery& query)
{
    return has(query, CAPS_DEVMODE) ? read(query, FUNC_DM_SIZE, CAPS_FAILED) : kSizeWithout;
}

LONG caps_extra(const CapsQuery& query)
{
    return has(query, CAPS_DEVMODE) ? read(query, FUNC_DM_DRIVER_EXTRA, CAPS_FAILED) : kDriverExtraWithout;
}

// Here the model alone is needed, so the answer does not depend on whether the printer's settings
// could be read.
LONG caps_copies(const CapsQuery& query)
{
    return has(query, CAPS_MODEL) ? static_cast<LONG>(ddd_GetInfoValue(&query.context->primary, kInfoCopies, 2, 0))
                                  : kCopiesWithout;
}

LONG caps_duplex(const CapsQuery& query)
{
    if (!has(query, CAPS_DEVMODE | CAPS_SETTINGS))
        return CAPS_FAILED;
    // A unit setting that cannot be read counts as no duplex unit and answers 0, while missing
    // settings answer CAPS_FAILED above.
    return read(query, FUNC_DUPLEX_UNIT, 0) == 1 ? 1 : 0;
}

LONG caps_orientation(const CapsQuery&) { return kOrientationAngle; }

LONG caps_file_dependencies(const CapsQuery& query)
{
    // Writes an empty string, which goes with the count of 0: the driver names no dependent files.
    if (query.output != nullptr)
        *static_cast<WCHAR*>(query.output) = 0;
    return 0;
}

LONG caps_colour_device(const CapsQuery& query)
{
    if (!has(query, CAPS_MODEL))
        return CAPS_FAILED;
    // Only the low byte tells the kind, so a value of 0x0112 is taken as 18 and answers 1. Kind 1
    // answers 0, and a kind other than 1, 2 or 18 is a failure.
    const DWORD kind = ddd_GetInfoValue(&query.context->primary, kInfoColour, 1, 0) & 0xFF;
    return kind == 1 ? 0 : kind == 2 || kind == 18 ? 1 : CAPS_FAILED;
}

// Answers with the names of all the model's paper options; it does not look at what the trays
// hold.
LONG caps_media_ready(const CapsQuery& query)
{
    std::vector<ModelOption> papers;
    if (!has(query, CAPS_MODEL) || !ReadOptionItems(query.context, FUNC_DM_PAPER_SIZE, papers) || papers.empty())
        return CAPS_FAILED;
    for (std::size_t i = 0; query.output != nullptr && i < papers.size(); ++i) {
        // Names are looked at only when they are to be written. An empty one ends the query with
        // CAPS_FAILED, and slots before it are already filled by then.
        if (papers[i].name.empty())
            return CAPS_FAILED;
        // Slots have a fixed width of 64 characters, so the third name starts at character 128
        // whatever the length of the others.
        WCHAR* slot = static_cast<WCHAR*>(query.output) + i * CCH_PAPER_NAME;
        std::memset(slot, 0, CCH_PAPER_NAME * sizeof(WCHAR));
        // Copies at most 63 characters and ends the slot with a zero, so a long name is cut rather
        // than running into the next slot.
        lstrcpynW(slot, papers[i].name.c_str(), CCH_PAPER_NAME);
    }
    return static_cast<LONG>(papers.size());
}

// Serves both DC_PRINTRATE and DC_PRINTRATEPPM with the same number, which fits because the unit
// reported is pages per minute. The mask keeps the rate between 0 and 65535, so it cannot be
// mistaken for CAPS_FAILED.
LONG caps_print_rate(const CapsQuery& query)
{
    return has(query, CAPS_MODEL)
               ? static_cast<LONG>(ddd_GetInfoValue(&query.context->primary, kInfoPrintRate, 2, 0) & 0xFFFF)
               : CAPS_FAILED;
}

LONG caps_print_rate_unit(const CapsQuery&) { return PRINTRATEUNIT_PPM; }

LONG caps_staple(const CapsQuery& query)
{
    if (!has(query, CAPS_MODEL | CAPS_SETTINGS))
        return CAPS_FAILED;
    // Both the installed stapler part and the stapling setting must be 1; a value that cannot be
    // read counts as 0.
    return read(query, FUNC_STAPLER_PART_A, 0) == 1 && read(query, FUNC_STAPLING, 0) == 1 ? 1 : 0;
}

LONG caps_collate(const CapsQuery&) { return IsXPOrLater() ? 1 : CAPS_FAILED; }

// In the order the driver has always searched them.
const CapsTableRow kDeviceCapsTable[] = {
    {DC_PAPERNAMES, CapsPapers},
    {DC_PAPERSIZE, CapsPapers},
    {DC_PAPERS, CapsPapers},
    {DC_BINS, CapsBins},
    {DC_BINNAMES, CapsBins},
    {DC_ENUMRESOLUTIONS, caps_resolutions},
    {DC_TRUETYPE, caps_truetype},
    {DC_VERSION, caps_version},
    {DC_DRIVER, caps_driver},
    {DC_SIZE, caps_size},
    {DC_EXTRA, caps_extra},
    {DC_FIELDS, caps_fields},
    {DC_COPIES, caps_copies},
    {DC_DUPLEX, caps_duplex},
    {DC_ORIENTATION, caps_orientation},
    {DC_FILEDEPENDENCIES, caps_file_dependencies},
    {DC_MINEXTENT, CapsExtent},
    {DC_MAXEXTENT, CapsExtent},
    {DC_COLORDEVICE, caps_colour_device},
    {DC_MEDIAREADY, caps_media_ready},
    {DC_PRINTRATE, caps_print_rate},
    {DC_PRINTRATEPPM, caps_print_rate},
    {DC_PRINTRATEUNIT, caps_print_rate_unit},
    {DC_STAPLE, caps_staple},
    {DC_COLLATE, caps_collate},
    {0, nullptr},
};

// The buffers and model context of one query, released with it.
struct CapsResources {
    DddContext* context = nullptr;
    void* devmode = nullptr;
    // Allocated at full size and zeroed, so the query always has a valid settings pointer, even
    // when nothing was loaded into it.
    std::vector<BYTE> settings = std::vector<BYTE>(kSettingsBlockSize, 0);
    // Covers every early return of read_settings. The query only borrows these pointers, so this
    // object must outlive the call of the handler.
    ~CapsResources()
    {
        if (devmode != nullptr)
            GlobalFree(devmode);
        if (context != nullptr)
            ddd_CloseContext(context);
    }
};

// The printer's settings merged with the caller's DEVMODE; the caller's paper fields are
// kept as asked, so that a custom size of the application is answered as asked.
WORD read_settings(HANDLE printer, const DEVMODEW* caller, CapsResources& r)
{
    // Ends as 0 without a model, 1 with the model only, or 7 when the settings were also read and
    // merged. A handler that finds CAPS_DEVMODE can therefore count on the context being open.
    WORD flags = 0;
    r.context = ddd_OpenContext(printer);
    if (r.context != nullptr)
        flags |= CAPS_MODEL;
    r.devmode = GlobalAlloc(GPTR, kDevmodeBufferSize);
    if (r.context == nullptr || r.devmode == nullptr)
        return flags;
    BOOL converted = FALSE;
    PRINTER_INFO_2W* info = dm_ValidateForPrinter(printer, r.context, r.devmode, kDevmodeProperBytes, &converted);
    if (info == nullptr)
        return flags;
    // The printer info only shows that validation succeeded; its contents are not needed.
    GlobalFree(info);
    // Loading comes first because the merge works on the loaded block. Without a caller's DEVMODE
    // the merge is skipped and loading alone sets both flags.
    if (LoadSettingsBlock(printer, r.settings.data(), r.context) &&
        (caller == nullptr || MergeDevmode(r.context, r.devmode, caller, r.settings.data(), printer, kMergeForCaps)))
        flags |= CAPS_DEVMODE | CAPS_SETTINGS;
    const DEVMODEW public_part = CopyPublicDevmode(caller);
    // dmPaperWidth lies behind the other two paper fields, so a dmSize that reaches its end, 84
    // bytes, covers all three. A shorter DEVMODE leaves the merged paper as it is.
    if (caller != nullptr && public_part.dmSize >= offsetof(DEVMODEW, dmPaperWidth) + sizeof(SHORT)) {
        const SHORT asked[3] = {public_part.dmPaperWidth, public_part.dmPaperLength, public_part.dmPaperSize};
        // Must stay in the same order as the values in asked, since the loop pairs them by
        // position.
        const WORD items[3] = {FUNC_DM_PAPER_WIDTH, FUNC_DM_PAPER_LENGTH, FUNC_DM_PAPER_SIZE};
        // Runs after the merge on purpose, as it overwrites whatever paper values the merge left.
        for (int i = 0; i < 3; ++i)
            dm_SetValue(items[i], r.devmode, nullptr, 2, 2, &asked[i]);
    }
    return flags;
}

}  // namespace

const CapsTableRow* DeviceCapsTable() { return kDeviceCapsTable; }

LONG CapsDispatch(const CapsQuery& query)
{
    // The row with a null handler ends the search, so the table must keep it last. If an index had
    // two rows, the first would answer.
    for (const CapsTableRow* row = kDeviceCapsTable; row->handler != nullptr; ++row)
        if (row->index == query.index)
            return row->handler(query);
    return CAPS_FAILED;
}

extern "C" DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR, WORD index, void* output, DEVMODEW* devmode)
{
    export_enter(u"DrvDeviceCapabilities");
    CapsResources resources;
    // A failure here does not end the query: handlers see the flags and give a fixed answer or
    // CAPS_FAILED on their own.
    const WORD flags = read_settings(printer, devmode, resources);
    // The initialisers follow the field order of CapsQuery and must be changed together with it.
    const CapsQuery query{printer, index, output, flags, resources.devmode, resources.settings.data(),
                          resources.context};
    const LONG result = CapsDispatch(query);
    export_leave(u"DrvDeviceCapabilities RetValue = 0x%08lX", result);
    // CAPS_FAILED becomes 0xFFFFFFFF here, the (DWORD)-1 the caller tests for.
    return static_cast<DWORD>(result);
}
