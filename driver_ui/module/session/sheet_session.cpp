// CreateSheetSession and FreeSheetSession: the records of one open sheet, made from the
// printer's settings and the caller's DEVMODE, and freed with everything they hold.
#include "driver_ui/module/session/sheet_session.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/docmon/docmon.h"
#include "driver_core/job_header/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/printer_data/fax_tempfiles.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/stored_settings/dm_printer_default.h"
#include "driver_core/stored_settings/pd_docprop.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/common/favorite_state.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/module/paper_forms.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/tooltips/area_tips.h"
#include "driver_ui/sheet/tooltips/part_tips.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "settings_items/item_types.h"

namespace {

// Builds and frees the data behind one open sheet. CreateSheetSession gathers the printer's
// DEVMODE, settings block, names and extension in a SessionParts, which frees them on an early
// return. It then moves the names into a zeroed SheetState and has CreateSheetRecord join state
// and settings. FreeSheetSession goes the other way, through free_state and
// FreeSheetStateHoldings.
constexpr WORD kMergeFromCaller = 2;
constexpr WORD kModelKeyNameInfo = 30;
constexpr int kCustomSlots = 20;
constexpr WORD kDefaultSlotWidth = 2100;
constexpr WORD kDefaultSlotLength = 2970;

// What the creation made and has not handed on yet.
struct SessionParts {
    DddContext* context = nullptr;
    // One buffer for two things: the DEVMODE area comes first, and the extension starts at
    // kDevmodeAreaSize.
    std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBufferSize, 0);
    std::vector<BYTE> settings = std::vector<BYTE>(kSettingsBlockSize, 0);
    WCHAR* printer_name = nullptr;
    WCHAR* model_key_name = nullptr;
    void* extra = nullptr;
    DWORD extra_size = 0;
    // Frees what is still set. A pointer handed to another owner must be set to null first, or it
    // is freed twice.
    ~SessionParts()
    {
        if (context != nullptr)
            ddd_CloseContext(context);
        std::free(printer_name);
        std::free(model_key_name);
        std::free(extra);
    }
};

// The copy includes the terminator, so "ABC" takes 4 characters or 8 bytes. Null comes back for a
// null text as well as for a failed allocation; the caller frees the copy with std::free.
WCHAR* copy_text(const WCHAR* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t bytes = (std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy != nullptr)
        std::memcpy(copy, text, bytes);
    return copy;
}

// The custom paper slots take the sizes of the printer's forms of their names.
bool fill_custom_slots(HANDLE printer, BYTE* settings)
{
    for (int slot = 0; slot < kCustomSlots; ++slot) {
        WCHAR name[64] = {};
        if (!dm_CustomPaperName(slot, name, 64))
            return false;
        // The size in tenths of a millimetre that a slot keeps when its form is missing or cannot
        // be read.
        WORD width = kDefaultSlotWidth, length = kDefaultSlotLength;
        DWORD needed = 0;
        // Asks only for the size. The call fails for want of a buffer even when the form exists,
        // so needed is tested and not the return value.
        GetFormW(printer, name, 1, nullptr, 0, &needed);
        if (needed >= sizeof(FORM_INFO_1W)) {
            std::vector<BYTE> form(needed);
            if (GetFormW(printer, name, 1, form.data(), needed, &needed)) {
                const auto* info = reinterpret_cast<const FORM_INFO_1W*>(form.data());
                // Forms are in thousandths of a millimetre and slots in tenths: 210000 / 100 =
                // 2100. The division drops the rest, so 215960 gives 2159.
                width = static_cast<WORD>(info->Size.cx / 100);
                length = static_cast<WORD>(info->Size.cy / 100);
            }
        }
        // The setting ids of the slots are consecutive: slot 3 writes FUNC_SLOT_WIDTH_FIRST + 3
        // and FUNC_SLOT_LENGTH_FIRST + 3.
        if (!dm_WriteNumber(static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + slot), nullptr, settings, width) ||
            !dm_WriteNumber(static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + slot), nullptr, settings, length))
            return false;
    }
    return true;
}

// The document monitor serves the sheet when its client binds and the model asks for it.
int doc_monitor_wanted(DddContext* context)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // A model without this default, or with one of a type other than 1, counts as not asking for
    // the monitor.
    if (!GetSettingDefault(context, FUNC_DOCMON_SUPPORT, &type, &length, &value) || type != 1)
        return 0;
    return docmon_IsAvailable() && static_cast<DWORD>(value) != 0 ? 1 : 0;
}

// The extension and the extra block kept by the last sheet: from its file, else from the
// printer's place, else the model's default extension.
void read_back_extension(HANDLE printer, SessionParts& parts)
{
    BYTE* extension = parts.devmode.data() + kDevmodeAreaSize;
    const int place = dm_NumberOf(FUNC_DOCPROP_PER_USER, parts.devmode.data(), nullptr) == 1 ? DOCPROP_USER_KEY
                                                                                              : DOCPROP_PRINTER_DATA;
    fax_DeleteTempFiles(parts.context, nullptr, nullptr);
    std::u16string path = dm_TextOf(FUNC_DOCPROP_FILE, parts.devmode.data(), nullptr);
    if (!path.empty()) {
        // A path this driver did not make came with the caller's DEVMODE: it is not read.
        if (IsOwnDocPropFile(path.c_str()) &&
            LoadDocPropData(nullptr, parts.context, path.c_str(), DOCPROP_FILE, nullptr, extension, &parts.extra,
                            &parts.extra_size))
            return;
        // The path was refused or could not be loaded. It is cleared so that the sheet's DEVMODE
        // no longer names that file, and the search goes on with the printer's place.
        dm_WriteText(FUNC_DOCPROP_FILE, parts.devmode.data(), nullptr, u"");
    }
    if (LoadDocPropData(printer, parts.context, nullptr, place, nullptr, extension, &parts.extra, &parts.extra_size))
        return;
    GetDefaultExtension(parts.context, extension);
}

}  // namespace

// Empties the state without freeing it. The model, the printer name, the page handles and the
// model key name are left alone; free_state sees to those.
void FreeSheetStateHoldings(SheetState* state)
{
    if (state == nullptr)
        return;
    FreeSheetPortName(state);
    FreeTextPair(&state->pending_warnings);
    FreeBitmapEntries(state);
    FreeToolTipRecord(state);
    FreePreviewTipTexts(state);
    FreeSheetColorSample(state);
    FreePageTitles(state);
    FreeFavoriteState(state);
    FreeSheetFramework(state->framework);
    state->framework = nullptr;
    FreeFontNameList(state->fonts);
    state->fonts = nullptr;
    // The stamp editor's.
    FreeStyleFonts(state);
    std::free(state->stamp_opened_name);
    state->stamp_opened_name = nullptr;
    std::free(state->page_buffer);
    state->page_buffer = nullptr;
    // Goes by the address of each member, so that the GDI object is deleted and the member set to
    // null in one step.
    for (void** object : {&state->wizard_brush, &state->wizard_bold_font}) {
        if (*object != nullptr)
            DeleteObject(*object);
        *object = nullptr;
    }
}

namespace {

// Everything the state holds, then the state.
void free_state(SheetState* state)
{
    if (state == nullptr)
        return;
    // The form list hangs on the model context, so it is freed before the context is closed.
    if (state->model != nullptr) {
        dme_FreeFormList(state->model);
        ddd_CloseContext(state->model);
    }
    std::free(state->printer_name);
    std::free(state->page_handles);
    std::free(state->model_key_name);
    FreeSheetStateHoldings(state);
    std::free(state);
}

}  // namespace

// Returns null on any failure with everything made so far freed. The printer handle is only
// borrowed: the state keeps it, and freeing the session does not close it.
SheetRecord* CreateSheetSession(HANDLE printer, const DEVMODEW* in)
{
    SessionParts parts;
    parts.context = ddd_OpenContext(printer);
    if (parts.context == nullptr)
        return nullptr;
    BOOL converted = FALSE;
    PRINTER_INFO_2W* info = dm_ValidateForPrinter(printer, parts.context, parts.devmode.data(),
                                                  static_cast<DWORD>(kDevmodeAreaSize), &converted);
    if (info == nullptr)
        return nullptr;
    // The name lies in the block that info points to, so it is copied before GlobalFree.
    parts.printer_name = copy_text(info->pPrinterName);
    GlobalFree(info);
    if (parts.printer_name == nullptr || !LoadSettingsBlock(printer, parts.settings.data(), parts.context))
        return nullptr;
    // A caller's DEVMODE that fails validation is passed over and the printer's own settings
    // stand; only a failed merge ends the creation.
    if (in != nullptr && InvokeSettingHandler(parts.context, FUNC_DM_SIZE, in, nullptr, HANDLER_VALIDATE) &&
        !MergeDevmode(parts.context, parts.devmode.data(), in, parts.settings.data(), printer, kMergeFromCaller))
        return nullptr;
    // Must come before fill_custom_slots, which reads the forms back by name: a custom form just
    // added as 210000 x 297000 gives its slot 2100 x 2970. The result is not checked, so a form
    // that cannot be added does not stop the sheet.
    AddMissingForms(printer, parts.context);
    if (!fill_custom_slots(printer, parts.settings.data()))
        return nullptr;
    const int doc_monitor = doc_monitor_wanted(parts.context);
    if (ddd_GetInfoString(&parts.context->primary, kModelKeyNameInfo, 0, &parts.model_key_name) != DDD_OK ||
        parts.model_key_name == nullptr)
        return nullptr;

    // Zeroed, so free_state can take a state that is only partly filled.
    auto* state = static_cast<SheetState*>(std::calloc(1, sizeof(SheetState)));
    if (state == nullptr)
        return nullptr;
    state->printer = printer;
    state->doc_monitor = doc_monitor;
    state->printer_name = parts.printer_name;
    state->model_key_name = parts.model_key_name;
    // The state owns both names from here on; the nulls keep SessionParts from freeing them as
    // well.
    parts.printer_name = parts.model_key_name = nullptr;
    CacheSheetPortName(state);
    if (!CreateFavoriteState(state)) {
        // No record owns the state yet, so it is freed by hand; SessionParts still closes the
        // context.
        free_state(state);
        return nullptr;
    }
    // Works through parts.context, so it has to run before the context is closed below.
    read_back_extension(printer, parts);

    ddd_CloseContext(parts.context);
    parts.context = nullptr;
    // These pointers lead into parts, which is gone when this function returns, so they serve only
    // for the call that follows.
    SettingsCopy copy{parts.devmode.data(), parts.settings.data(), parts.extra_size, parts.extra};
    SheetRecord* record = CreateSheetRecord(nullptr, state, &copy, nullptr);
    if (record == nullptr)
        free_state(state);
    return record;
}

void FreeSheetSession(SheetRecord* record)
{
    if (record == nullptr)
        return;
    free_state(record->state);
    // Set to null so that FreeSheetRecord does not meet a pointer to the freed state.
    record->state = nullptr;
    FreeSheetRecord(&record);
}
