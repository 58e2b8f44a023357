// The printer's answer about its installed options, trays and address written into the page's
// settings. The answer comes from outside: only device options of the expected type and size
// reach the settings.
#include <cstdlib>
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/pages/device_options/device_options.h"
#include "driver_ui/pages/shared/page_handlers.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/ui.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

// Asks the printer for its installed options, trays and address and writes the answer into the
// page's settings. GetPrinterInformation collects the names, user papers and port, runs the query
// and passes the result to ApplyDeviceAnswer. That function writes some entries directly and
// others through the setting rules, and both ways pass IsDeviceOptionEntry first. The answer must
// stay allocated until its texts have been written and shown.
struct IdRange {
    WORD first;
    WORD last;
};

// The installed options, the trays' papers, feeds, media and names, and the printer's address,
// community and SNMP version.
const IdRange kAnswerRanges[] = {{4097, 4368}, {6145, 6420}, {8208, 8214}};

constexpr int kNameChars = 64;

// Both ends of a range belong to it: 4097 and 4368 pass, while 4369 and 4609 do not.
bool in_answer_ranges(WORD func_id)
{
    for (const IdRange& range : kAnswerRanges)
        if (func_id >= range.first && func_id <= range.last)
            return true;
    return false;
}

// Writes the entry as it is; skipped entries count as written.
void write_directly(const SettingEntry& entry, void* devmode, void* settings)
{
    if (!IsDeviceOptionEntry(&entry, devmode, settings))
        return;
    dm_SetValueChecked(entry.func_id, devmode, settings, entry.value_size, entry.value_type, entry.value);
}

// Through the change path, so that the setting rules run for each.
void write_through_rules(MsgContext* context, const CtrlInfo* row, const SettingEntry& entry, void* devmode,
                         void* settings)
{
    if (!IsDeviceOptionEntry(&entry, devmode, settings))
        return;
    // The change path expects a link, so one is built from the entry; the fields not set here stay
    // zero.
    LinkState link{};
    link.func_id = entry.func_id;
    link.value_type = entry.value_type;
    link.value_size = entry.value_size;
    WORD* changed = nullptr;
    // The call may hand back an allocated list of changed settings. It is not needed here but has
    // to be released; free accepts the null left when there is none.
    ApplyCtrlValue(context, row, &link, entry.value_type, entry.value, &changed);
    std::free(changed);
}

// For a text, the entry's value bytes hold a pointer to the characters. It is copied out with
// memcpy, so the bytes need no particular alignment. Returns null for an empty entry or another
// type; use the result before the answer is released.
const WCHAR* entry_text(const SettingEntry& entry)
{
    if (entry.func_id == 0 || entry.value_type != VALUE_WTEXT)
        return nullptr;
    const WCHAR* text = nullptr;
    std::memcpy(&text, entry.value, sizeof text);
    return text;
}

}  // namespace

int IsDeviceOptionEntry(const SettingEntry* entry, const void* devmode, const void* settings)
{
    if (entry == nullptr || entry->func_id == 0 || !in_answer_ranges(entry->func_id))
        return 0;
    WORD type = 0;
    LONG size = 0;
    alignas(8) BYTE cell[8] = {};
    // The setting's present value supplies the expected type and size; the value read into cell is
    // not used. A setting that cannot be read refuses the entry.
    if (dm_GetValue(entry->func_id, devmode, settings, &type, &size, cell) != ITEM_DONE || type != entry->value_type)
        return 0;
    if (type == VALUE_WTEXT) {
        // A text's size is its characters and terminator; the setting checks its own limit.
        const WCHAR* text = entry_text(*entry);
        // The stated size must match the text exactly, in bytes: "Tray" needs (4 + 1) * 2 = 10.
        return text != nullptr && entry->value_size == static_cast<LONG>((lstrlenW(text) + 1) * sizeof(WCHAR)) ? 1 : 0;
    }
    return size == entry->value_size ? 1 : 0;
}

// Returns 0 only when there is no answer or no settings. Entries that are refused or fail to be
// written are passed over and do not change the result.
int ApplyDeviceAnswer(MsgContext* context, const CtrlInfo* row, const DeviceQuery* answer)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (answer == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    const SheetState* state = GetPageSheetState(MsgCtxGetWindow(context));
    write_directly(answer->address, devmode, settings);
    // Community and SNMP version are written only for models that have those entries.
    if (SheetHasModelFlag(state, kFlagCommunityEntry))
        write_directly(answer->community, devmode, settings);
    if (SheetHasModelFlag(state, kFlagSnmpVersionEntry))
        write_directly(answer->snmp_version, devmode, settings);
    // The order matters: list_a and the trays run the setting rules, which may change other
    // settings, and list_b is written directly after them, so its values stand. A null list is
    // skipped whatever its count says.
    for (DWORD i = 0; answer->list_a != nullptr && i < answer->list_a_count; ++i)
        write_through_rules(context, row, answer->list_a[i], devmode, settings);
    for (DWORD i = 0; answer->trays != nullptr && i < answer->tray_count; ++i)
        write_through_rules(context, row, answer->trays[i], devmode, settings);
    for (DWORD i = 0; answer->list_b != nullptr && i < answer->list_b_count; ++i)
        write_directly(answer->list_b[i], devmode, settings);
    return 1;
}

int GetPrinterInformation(MsgContext* context, const CtrlInfo* row)
{
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    // Cleared before the query, so an old address does not remain on screen when the printer gives
    // none.
    SetDlgItemTextW(page, kAddressEdit, u"");
    std::u16string model_name, device_name;
    dm_ReadText(FUNC_MODEL_NAME, devmode, settings, &model_name);
    dm_ReadText(FUNC_DEVICE_NAME, devmode, settings, &device_name);
    // The user-defined papers, which the trays may hold.
    UserFormSize forms[kUserFormSlots] = {};
    int count = 0;
    for (int slot = 1; slot <= kUserFormSlots; ++slot) {
        int n = slot;
        // Filled slots are packed together: with only slots 1 and 3 in use, they land in forms[0]
        // and forms[1] and count is 2. The call gets a copy of the slot number because it takes a
        // pointer, and the loop must not be disturbed.
        if (GetUserFormSlot(&n, settings, &forms[count].code, &forms[count].width, &forms[count].length, nullptr))
            ++count;
    }
    // Has to come before the query, which reads state->port_name.
    CacheSheetPortName(state);
    DeviceQuery* answer = nullptr;
    const int result = QueryDeviceInfo(page, state->model, state->port_name, model_name.c_str(), device_name.c_str(),
                                       count, forms, &answer);
    if (!result || answer == nullptr) {
        FreeDeviceQuery(answer);
        return 0;
    }
    ApplyDeviceAnswer(context, row, answer);
    if (const WCHAR* address = entry_text(answer->address))
        SetDlgItemTextW(page, kAddressEdit, address);
    // Runs after the answer is in the settings, so the paper lists are rebuilt from the new
    // values.
    ReloadTrayPapers(page);
    FreeDeviceQuery(answer);
    return 1;
}
