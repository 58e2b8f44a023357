// The sheet record and its copies of the settings.
#include "driver_ui/sheet/sheet_record.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/keyed_list.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_states.h"

namespace {

// Manages the lifetime of a sheet record and moves settings between its three copies: current,
// initial and committed. CreateSheetRecord fills them through CopySettings, RestorePageSettings
// and CommitPageSettings copy among them later, and pages reach the current or initial buffers
// through their window. A copy counts as usable only when it has both its devmode and its settings
// block; the extra block is optional. An unusable committed copy means nothing has been committed,
// which is how the restore picks its source.
bool valid(const SettingsCopy* copy)
{
    return copy != nullptr && copy->devmode != nullptr && copy->settings != nullptr;
}

// Frees every node's data with `free_data`, then the list.
void destroy_with(KeyedList** list, void (*free_data)(void*))
{
    if (list == nullptr || *list == nullptr)
        return;
    // The items' data go first and the list last, because the walk needs the list's nodes. It
    // stops at the first null data.
    KeyedListNode* it = nullptr;
    for (void* data = KeyedListFirst(*list, &it); data != nullptr; data = KeyedListNext(it, &it))
        free_data(data);
    DestroyKeyedList(list);
}

void free_ctrl_state(void* data)
{
    FreeCtrlStateRecord(static_cast<CtrlState*>(data));
}

void free_setting_state(void* data)
{
    FreeSettingState(static_cast<SettingState*>(data));
}

void free_store_node(void* data)
{
    std::free(data);  // the node; its data are its user's
}

}  // namespace

int CopySettings(SettingsCopy* to, const SettingsCopy* from)
{
    if (to == nullptr || !valid(from))
        return 0;
    // Existing buffers are reused, so pointers handed out by GetPageSettings stay good across a
    // restore. The extra block, in contrast, is replaced by a new one on each copy.
    if (to->devmode == nullptr)
        to->devmode = std::malloc(kSheetDevmodeBytes);
    if (to->settings == nullptr)
        to->settings = std::malloc(kSheetSettingsBytes);
    // The new extra block is built aside before the target changes. If memory runs short, the
    // target keeps its old contents, and any buffer just made for it stays there for
    // FreeSettingsCopy.
    void* extra = nullptr;
    if (from->extra != nullptr && from->extra_size > 0) {
        extra = std::malloc(from->extra_size);
        if (extra != nullptr)
            std::memcpy(extra, from->extra, from->extra_size);
    }
    if (to->devmode == nullptr || to->settings == nullptr || (from->extra != nullptr && from->extra_size > 0 && extra == nullptr)) {
        std::free(extra);
        return 0;
    }
    // Fixed sizes are copied, so the source buffers must be at least this large.
    std::memcpy(to->devmode, from->devmode, kSheetDevmodeBytes);
    std::memcpy(to->settings, from->settings, kSheetSettingsBytes);
    std::free(to->extra);
    to->extra = extra;
    // A source without an extra block clears the target's too, so block and size stay in step.
    to->extra_size = extra != nullptr ? from->extra_size : 0;
    return 1;
}

void FreeSettingsCopy(SettingsCopy* copy)
{
    if (copy == nullptr)
        return;
    std::free(copy->devmode);
    std::free(copy->settings);
    std::free(copy->extra);
    *copy = SettingsCopy{};
}

SheetRecord* CreateSheetRecord(HWND sheet_window, SheetState* state, const SettingsCopy* settings,
                               const SettingsCopy* committed)
{
    if (!valid(settings))
        return nullptr;
    // Zeroed memory is what lets FreeSheetRecord take down a half-built record: whatever was not
    // reached is null and is skipped.
    auto* record = static_cast<SheetRecord*>(std::calloc(1, sizeof(SheetRecord)));
    if (record == nullptr)
        return nullptr;
    // The state is only pointed to; FreeSheetRecord does not free it.
    record->state = state;
    record->sheet_window = sheet_window;
    bool good = CopySettings(&record->current, settings) && CopySettings(&record->initial, settings);
    // Without a valid committed copy the record's own stays empty, and a later restore then uses
    // the initial settings.
    if (good && valid(committed))
        good = CopySettings(&record->committed, committed) != 0;
    for (int i = 0; good && i < kPageStoreCount; ++i)
        good = (record->page_stores[i] = CreateKeyedList()) != nullptr;
    if (good) {
        record->runtime = static_cast<SheetRuntime*>(std::calloc(1, sizeof(SheetRuntime)));
        good = record->runtime != nullptr && (record->runtime->ctrl_states = CreateKeyedList()) != nullptr &&
               (record->runtime->setting_states = CreateKeyedList()) != nullptr;
    }
    // This also sets `record` to null, so the return below reports the failure.
    if (!good)
        FreeSheetRecord(&record);
    return record;
}

void FreeSheetRecord(SheetRecord** record)
{
    if (record == nullptr || *record == nullptr)
        return;
    SheetRecord* r = *record;
    FreeSettingsCopy(&r->current);
    FreeSettingsCopy(&r->initial);
    FreeSettingsCopy(&r->committed);
    for (KeyedList*& store : r->page_stores)
        destroy_with(&store, free_store_node);
    // The runtime block may exist with one or both lists missing, after a failed creation;
    // destroy_with passes over a null list.
    if (r->runtime != nullptr) {
        destroy_with(&r->runtime->ctrl_states, free_ctrl_state);
        destroy_with(&r->runtime->setting_states, free_setting_state);
        std::free(r->runtime);
    }
    std::free(r);
    *record = nullptr;
}

int RestorePageSettings(SheetRecord* record, int use_initial)
{
    if (record == nullptr)
        return 0;
    // Asking for the committed settings before anything was committed quietly gives the initial
    // ones.
    const SettingsCopy* from = valid(&record->committed) && use_initial == 0 ? &record->committed : &record->initial;
    return CopySettings(&record->current, from);
}

int CommitPageSettings(SheetRecord* record)
{
    return record != nullptr ? CopySettings(&record->committed, &record->current) : 0;
}

int GetPageSettings(HWND page, void** devmode, void** settings)
{
    SheetRecord* record = GetPageData(page);
    if (record == nullptr || !valid(&record->current))
        return 0;
    // Either output may be null when the caller needs just one. The pointers lead into the record
    // itself, so writing through them changes the page's current settings, and they must not be
    // freed.
    if (devmode != nullptr)
        *devmode = record->current.devmode;
    if (settings != nullptr)
        *settings = record->current.settings;
    return 1;
}

int GetPageInitialSettings(HWND page, void** devmode, void** settings)
{
    SheetRecord* record = GetPageData(page);
    if (record == nullptr || !valid(&record->initial))
        return 0;
    if (devmode != nullptr)
        *devmode = record->initial.devmode;
    if (settings != nullptr)
        *settings = record->initial.settings;
    return 1;
}
