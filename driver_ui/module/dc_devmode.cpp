// The DEVMODE of a printer DC and the job's settings it carries.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_version.h"
#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_input.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/module/doc_event_record.h"
#include "driver_ui/module/job_settings.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

constexpr DWORD kMaskOwnerFromSettings = 0x2000000;  // model flags: the owner comes from the settings
constexpr WORD kMonochrome = 1;
constexpr WORD kMinimumColourFields = 212;  // a DEVMODE holding dmColor
constexpr DWORD kTraceDocumentSettings = 0x30000;

LONG number(WORD func_id, const void* devmode, const void* settings)
{
    return dm_NumberOf(func_id, devmode, settings);
}

// A missing model or a model without overrides counts as not enforced, so callers may then change
// the setting.
bool enforced(const DddContext* model, WORD func_id)
{
    return model && model->overrides && dme_IsEnforced(func_id, model->overrides);
}

// What keeps a job from being stored on the printer.
bool storage_conflicts(DddContext* model, const BYTE* dm, const BYTE* sb)
{
    if (number(FUNC_JOB_TYPE, dm, sb) != 0 || number(FUNC_INSERT_SHEETS, dm, sb) == 1 ||
        number(FUNC_PROFILE_MODE, dm, sb) == 2 || number(FUNC_STORAGE_CONFLICT_B, dm, sb) == 1 ||
        number(FUNC_STORED_JOB, dm, sb) != 0 || number(FUNC_STORAGE_CONFLICT_A, dm, sb) != 0)
        return true;
    // The owner prompt stands in the way only on models with this flag; other models skip the
    // test.
    if (ddd_HasModelFlag(model, kMaskOwnerFromSettings) && number(FUNC_OWNER_PROMPT, dm, sb) != 0)
        return true;
    // Walks every id from FUNC_PRINT_USER to FUNC_PRINT_TIME, so an id inserted between the two
    // becomes a conflict as well. These are read from the DEVMODE alone, without the settings
    // block.
    for (WORD id = FUNC_PRINT_USER; id <= FUNC_PRINT_TIME; ++id)
        if (number(id, dm, nullptr) != 0)
            return true;
    return false;
}

// The application's DEVMODE as a whole DevmodeBuffer, for the trace, which reads every item.
std::vector<BYTE> whole_image(const DEVMODEW* input)
{
    // Starts zeroed, so a null input yields an image of zeros rather than an empty vector.
    std::vector<BYTE> image(kPrvDevmodeBytes, 0);
    if (input)
        dm_NormalizeInput(input, image.data(), nullptr);
    return image;
}

}  // namespace

// Looks for margins in up to three places: the user's own when per_user is set, then the printer's
// margin array, then the defaults. Because the defaults catch every miss, -1 is returned only for
// a null model or a null margins pointer.
int GetPaperMargins(HANDLE printer, DddContext* model, WORD paper, BOOL per_user, WORD margins[4])
{
    if (!model || !margins)
        return -1;
    LONG stored[4];
    bool found = false;
    if (per_user) {
        WCHAR* key = nullptr;
        // The key stays null when no name is found; the test on the next line then skips the
        // user's margins, and freeing null does nothing.
        ddd_GetRegistryKeyName(&model->primary, 0, &key);
        found = key && mrg_ReadUserMargin(printer, model, key, paper, stored) == 1;
        std::free(key);
    }
    if (!found) {
        MarginArray* array = mrg_LoadMarginArray(printer);
        found = array && mrg_GetMargin(array, paper, stored) == 1;
        mrg_FreeMarginArray(array);
    }
    if (!found)
        mrg_SetDefaultMargins(stored);
    // The stored order differs from the caller's: the last pair goes first. Stored values 10, 20,
    // 30, 40 come out as 30, 40, 10, 20.
    const int order[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) margins[i] = static_cast<WORD>(stored[order[i]]);
    return 0;
}

// Fills only the paper number, form and margins of the trailer. When the setting is off, or the
// form maps to no paper, the trailer is left untouched, so the caller must have initialised it.
void BuildPaperTrailer(HANDLE printer, DddContext* model, const BYTE* devmode, DcDevmodeTrailer* trailer)
{
    if (number(FUNC_PAPER_TRAILER, devmode, nullptr) == 0)
        return;
    const LONG form = number(FUNC_DM_PAPER_SIZE, devmode, nullptr);
    WORD paper = 0;
    WORD margins[4];
    // The mapping must come first, as it sets the paper number that the margin lookup uses.
    // Nothing is written to the trailer until both have succeeded.
    if (MapFormToPaper(printer, model, static_cast<int>(form), &paper) != 1 ||
        GetPaperMargins(printer, model, paper, number(FUNC_MARGINS_PER_USER, devmode, nullptr) != 0, margins) != 0)
        return;
    trailer->paperSize = static_cast<WORD>(form);
    trailer->paperNumber = paper;
    std::memcpy(trailer->margins, margins, sizeof margins);
}

// Settles job storage on the finished DEVMODE and settings. A conflict turns storage off;
// otherwise the settings that do not go with a stored job are cleared and storage stays on. Does
// nothing when storage was not asked for.
void PrepareJobSettings(DddContext* model, BYTE* dm, BYTE* sb)
{
    if (number(FUNC_JOB_STORAGE, dm, sb) == 0)
        return;
    const bool off = storage_conflicts(model, dm, sb);
    if (!off) {
        // An enforced value is left alone here, as with the job storage setting at the end.
        if (number(FUNC_STORAGE_CLEARED, dm, sb) == 1 && !enforced(model, FUNC_STORAGE_CLEARED))
            dm_WriteNumber(FUNC_STORAGE_CLEARED, dm, sb, 0);
        if (number(FUNC_DOCMON_SUPPORT, dm, sb) != 0 && number(FUNC_DOCUMENT_MONITOR, dm, sb) != 0)
            dm_WriteNumber(FUNC_DOCUMENT_MONITOR, dm, sb, 0);
        // The bitmap file is dropped only when there is no stamp text; with a text present both
        // stay.
        if (dm_TextOf(FUNC_STAMP_TEXT, dm, sb).empty() && !dm_TextOf(FUNC_STAMP_BITMAP_FILE, dm, sb).empty())
            dm_WriteText(FUNC_STAMP_BITMAP_FILE, dm, sb, u"");
    }
    // Any nonzero request is normalised to 1, and a conflict writes 0. An enforced setting keeps
    // its value even when a conflict was found.
    if (!enforced(model, FUNC_JOB_STORAGE))
        dm_WriteNumber(FUNC_JOB_STORAGE, dm, sb, off ? 0 : 1);
}

// Turns an application's plain monochrome request in dmColor into the driver's own colour mode.
// Returns 1 both when it was carried over and when there was nothing to carry; 0 means only that a
// write failed.
int CarryMonochromeRequest(const DEVMODEW* input, BYTE* output)
{
    if (!input || IsWin8OrLater() != 1 || number(FUNC_COLOR_MODE, output, nullptr) == 1)
        return 1;
    // dmSize is tested first, because a shorter DEVMODE may end before dmColor. The DM_COLOR bit
    // must be set too, or the value in dmColor was not given by the application.
    if (input->dmSize < kMinimumColourFields || !(input->dmFields & DM_COLOR) || input->dmColor != kMonochrome)
        return 1;
    if (!dm_WriteNumber(FUNC_COLOR_MODE, output, nullptr, 1))
        return 0;
    // dmColor itself is changed only when the grey-as-monochrome setting is 1; otherwise the
    // colour mode alone carries the request.
    if (number(FUNC_GREY_AS_MONOCHROME, output, nullptr) == 1 && !dm_WriteNumber(FUNC_DM_COLOR, output, nullptr, kMonochrome))
        return 0;
    return 1;
}

// Builds the job's DEVMODE in output, in a fixed order: the printer's own settings, the
// application's merged over them, the monochrome request, the resolution limit, then the job
// storage rules. Later steps read what earlier ones wrote, so the order matters. Returns 1, or -1
// when validation, the merge or the monochrome step fails.
int BuildJobDevmode(HANDLE printer, DddContext* model, BYTE* settings, const DEVMODEW* input, BYTE* output)
{
    BOOL converted = FALSE;
    PRINTER_INFO_2W* info = dm_ValidateForPrinter(printer, model, output, kPublicDevmodeBytes, &converted);
    if (!info)
        return -1;
    // Only the success of the call matters here; the printer info is not read, so it is released
    // at once.
    GlobalFree(info);
    // Without an input the printer's settings stand as they are.
    if (input) {
        if (MergeDevmodeTraced(model, output, const_cast<DEVMODEW*>(input), settings, printer, 2) <= 0 ||
            CarryMonochromeRequest(input, output) == 0)
            return -1;
    }
    // When this returns false, the job storage rules and the trace are skipped, but the result is
    // still 1.
    if (LimitResolution(output)) {
        PrepareJobSettings(model, output, settings);
        const std::vector<BYTE> image = whole_image(input);
        log_DumpItems(kTraceDocumentSettings, u"<INPUT  DEVMODE>", input ? image.data() : nullptr, settings);
        log_DumpItems(kTraceDocumentSettings, u"<OUTPUT DEVMODE>", output, settings);
    }
    return 1;
}

namespace {

// The fields that size the device and lay the page out: a DC's DEVMODE an application hands
// back passes as it is only when the checks every DEVMODE goes through keep them.
bool keeps_checked_fields(const DEVMODEW* input, const BYTE* checked)
{
    static const WORD kFields[] = {FUNC_DM_ORIENTATION, FUNC_DM_SCALE, FUNC_DM_PRINT_QUALITY, FUNC_DM_DUPLEX,
                                   FUNC_DM_Y_RESOLUTION};
    // Both sides are read without a settings block, so only values held in the two DEVMODEs are
    // compared. One difference is enough to refuse the input.
    for (WORD id : kFields)
        if (number(id, input, nullptr) != number(id, checked, nullptr))
            return false;
    return true;
}

}  // namespace

// Returns 1 in two cases: the input can be used as it is, and *output is not written, or a new
// DEVMODE is stored in *output for the caller to release with FreeDcDevmode. On -1 nothing is
// handed out. A null output is accepted only for an input that already has the DC form.
int BuildCreateDcDevmode(HANDLE printer, const DEVMODEW* input, DEVMODEW** output)
{
    bool dc_form = false;
    if (input) {
        // Adds dmSize and dmDriverExtra to get the size the input claims. The trailer is read only
        // when that equals kDcDevmodeBytes, and its own size field must then match as well.
        const DWORD claimed = static_cast<DWORD>(dm_GetEffectiveValue(input, nullptr, FUNC_DM_SIZE, VALUE_UINT16) +
                                                 dm_GetEffectiveValue(input, nullptr, FUNC_DM_DRIVER_EXTRA, VALUE_UINT16));
        DcDevmodeTrailer trailer;
        if (claimed == kDcDevmodeBytes) {
            std::memcpy(&trailer, reinterpret_cast<const BYTE*>(input) + kDcDevmodeTrailerAt, sizeof trailer);
            dc_form = trailer.trailerSize == sizeof(DcDevmodeTrailer);
        }
    }
    DocEventRecord* record = FindDocEventRecord(printer);
    if (!record || !record->model || (!output && !dc_form))
        return -1;
    // A zeroed working copy of the printer's settings, loaded anew for each call; it is discarded
    // on return.
    std::vector<BYTE> settings(kPrvSettingsBlockBytes, 0);
    if (!LoadSettingsBlock(printer, settings.data(), record->model))
        return -1;
    // GPTR zeroes the memory, so bytes that no step writes are zero. The block belongs to this
    // function until it is stored in *output, and each exit before that must free it.
    auto* made = static_cast<BYTE*>(GlobalAlloc(GPTR, kDcDevmodeBytes));
    if (!made)
        return -1;
    DcDevmodeTrailer trailer{};
    // Runs for a DC form too, since the comparison below needs the checked result.
    if (BuildJobDevmode(printer, record->model, settings.data(), input, made) != 1) {
        GlobalFree(made);
        return -1;
    }
    // A DC's own DEVMODE comes back as it is, unless the checks change what sizes the device:
    // then the checked one is handed out, as for any other DEVMODE.
    if (dc_form && (keeps_checked_fields(input, made) || !output)) {
        // The checked DEVMODE served only for the comparison. With a null output there is nowhere
        // to put it, so the input passes without the comparison deciding.
        GlobalFree(made);
        return 1;
    }
    // The trailer was zeroed above, so when no paper is found its paper fields stay 0 while the
    // form database and colour fields are still set.
    BuildPaperTrailer(printer, record->model, made, &trailer);
    trailer.formDb = static_cast<DWORD>(dme_GetFormDbSetting(record->model, settings.data()));
    trailer.colourEnforced = enforced(record->model, FUNC_COLOR_MODE) ? 1 : 0;
    trailer.trailerSize = sizeof(DcDevmodeTrailer);
    std::memcpy(made + kDcDevmodeTrailerAt, &trailer, sizeof trailer);
    // The extra size is raised to take in the trailer just copied; the DC form test at the top of
    // this function relies on this field when the DEVMODE comes back.
    if (!dm_WriteNumber(FUNC_DM_DRIVER_EXTRA, made, nullptr, kDcDevmodeDriverExtra)) {
        GlobalFree(made);
        return -1;
    }
    *output = reinterpret_cast<DEVMODEW*>(made);
    return 1;
}

void FreeDcDevmode(DEVMODEW* devmode)
{
    // Null is accepted, so a caller that was handed no DEVMODE may call this too.
    if (devmode)
        GlobalFree(devmode);
}
