// Code 3: the tab's settings back to their defaults. The rules then run over every setting;
// settings of other tabs that no longer agree go back to their own defaults too, and the user
// is shown those and may decline the whole change.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/base/runtime_module.h"
#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/buttons/button_actions.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Settings of the device range are the printer's options: the conflict pass leaves them.
constexpr WORD kDeviceFirst = 4097;
constexpr WORD kDeviceLast = 4368;
// The pass restarts once for every setting whose value changed others; a model whose rules
// never settle is a failure.
constexpr int kMaxConflictRounds = 1000;
constexpr int kShowDeclined = 8;
constexpr int kShowAccepted = 0;
constexpr int kItemDone = 0;

// 1 when the setting's values in the two settings differ, 0 when equal, -1 when either
// cannot be read or compared.
int values_differ(WORD func_id, const void* devmode, const void* settings, const void* other_devmode,
                  const void* other_settings)
{
    WORD type = 0, other_type = 0;
    LONG length = 0, other_length = 0;
    ULONG_PTR value = 0, other = 0;
    if (dm_GetValue(func_id, devmode, settings, &type, &length, &value) != kItemDone ||
        dm_GetValue(func_id, other_devmode, other_settings, &other_type, &other_length, &other) != kItemDone ||
        type != other_type)
        return -1;
    // Texts come back as pointers into their buffers: compared by what they hold.
    return SameSettingValue(type, &value, &other) ? 0 : 1;
}

bool in_list(const WORD* list, int count, WORD func_id)
{
    for (int i = 0; list != nullptr && (count < 0 ? list[i] != 0 : i < count); ++i)
        if (list[i] == func_id)
            return true;
    return false;
}

// Whether the model data names the setting: only such settings are the user's to be shown.
bool has_display_name(DddContext* model, WORD func_id)
{
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    WORD status = 0;
    const bool named = ddd_GetSettingRecord(model, func_id, nullptr, nullptr, &name, &record, &status) &&
                       name != nullptr && name[0] != 0;
    if (record != nullptr)
        ddd_FreeRecord(record);
    return named;
}

// The settings the rules moved in one round of the pass: the setting it restarted on and
// every setting of the descriptor groups whose value differs from the round's snapshot.
std::vector<WORD> moved_settings(WORD restart, const void* devmode, const void* settings, const SettingsCopy& before)
{
    std::vector<WORD> moved{restart};
    for (int group = 0; group < kSettingGroupCount; ++group) {
        const SettingDescriptor* descriptors = nullptr;
        WORD count = 0;
        if (!GetSettingGroup(group, &descriptors, &count, nullptr))
            continue;
        for (WORD i = 0; i < count; ++i) {
            const WORD func_id = descriptors[i].func_id;
            if (func_id != restart &&
                values_differ(func_id, devmode, settings, before.devmode, before.settings) == 1)
                moved.push_back(func_id);
        }
    }
    return moved;
}

// The conflict pass over the settings as the tab's defaults left them (`defaults`): while the
// rules restart, each setting they moved outside the device range is set to its handler
// default, and those the model names that then differ from the defaults' settings are added
// to `others`.
// False on any failure.
bool resolve_conflicts(MsgContext* context, SheetState* state, void* devmode, void* settings,
                       const SettingsCopy& defaults, std::vector<WORD>* others)
{
    TrackedItem tracked[kTrackedItems] = {};
    WORD last_restart = 0;
    SettingsCopy before{};
    bool ok = false;
    const SettingsCopy now{devmode, settings, 0, nullptr};
    for (int round = 0; round < kMaxConflictRounds; ++round) {
        if (!CopySettings(&before, &now))
            break;
        const int answer = ResolveDriverDefaults(GetResourceInstance(), state->printer, MsgCtxGetModel(context),
                                                 devmode, settings, nullptr, MsgCtxGetWindow(context), tracked,
                                                 &last_restart);
        if (answer == 1) {
            ok = true;
            break;
        }
        if (answer != 2)
            break;
        bool failed = false;
        for (WORD func_id : moved_settings(last_restart, devmode, settings, before)) {
            if (func_id >= kDeviceFirst && func_id <= kDeviceLast)
                continue;
            const int differ = ApplySettingDefault(MsgCtxGetModel(context), devmode, func_id, settings)
                                   ? values_differ(func_id, devmode, settings, defaults.devmode, defaults.settings)
                                   : -1;
            if (differ < 0) {
                failed = true;
                break;
            }
            if (differ == 1 && has_display_name(MsgCtxGetModel(context), func_id) &&
                !in_list(others->data(), static_cast<int>(others->size()), func_id))
                others->push_back(func_id);
        }
        if (failed)
            break;
    }
    FreeSettingsCopy(&before);
    return ok;
}

}  // namespace

int DropChangedEqual(WORD* list, int* count, const WORD* page_ids, const void* devmode, const void* settings,
                     const SettingsCopy* copy)
{
    if (list == nullptr || count == nullptr || copy == nullptr)
        return 0;
    int kept = 0;
    for (int i = 0; i < *count; ++i) {
        const WORD func_id = list[i];
        if (in_list(page_ids, -1, func_id)) {
            const int differ = values_differ(func_id, devmode, settings, copy->devmode, copy->settings);
            if (differ < 0)
                return 0;
            if (differ == 0)
                continue;
        }
        list[kept++] = func_id;
    }
    *count = kept;
    return 1;
}

void RestoreTabDefaults(MsgContext* context)
{
    MsgCtxSetActionResult(context, 0);
    HWND page = MsgCtxGetWindow(context);
    SheetState* state = GetPageSheetState(page);
    SettingsCopy* current = MsgCtxGetSettingsCopy(context);
    void* devmode = nullptr;
    void* settings = nullptr;
    if (state == nullptr || current == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return;
    ResetSheetUnit(state);
    SettingsCopy backup{};
    if (!CopySettings(&backup, current))
        return;
    int result = 0;
    int page_count = 0;
    WORD* page_ids = nullptr;
    std::vector<WORD> others;
    SettingsCopy defaults{};
    if (ResetPageToDefaults(context, devmode, settings, &page_count, &page_ids) && CopySettings(&defaults, current) &&
        resolve_conflicts(context, state, devmode, settings, defaults, &others) &&
        rule_ReapplyLinkedRules(MsgCtxGetModel(context), devmode, settings) != 0) {
        if (others.empty()) {
            result = ACTION_DONE;
        } else {
            int count = static_cast<int>(others.size());
            if (DropChangedEqual(others.data(), &count, page_ids, devmode, settings, &defaults)) {
                others.resize(static_cast<std::size_t>(count));
                others.push_back(0);
                const RuleContext rules{MsgCtxGetModel(context), devmode, settings};
                const int answer = rule_ShowItemMessage(page, GetResourceInstance(), &rules, others.data());
                others.pop_back();
                result = answer == kShowAccepted ? ACTION_DONE : answer == kShowDeclined ? ACTION_DECLINED : 0;
            }
        }
    }
    if (result != ACTION_DONE)
        CopySettings(current, &backup);
    // The page shows the settings again: those set on it, then the others, once accepted.
    WORD* changed = nullptr;
    if (result == ACTION_DONE && page_count > 0) {
        changed = static_cast<WORD*>(std::calloc(static_cast<std::size_t>(page_count) + others.size() + 1, sizeof(WORD)));
        if (changed != nullptr) {
            std::memcpy(changed, page_ids, static_cast<std::size_t>(page_count) * sizeof(WORD));
            if (!others.empty())
                std::memcpy(changed + page_count, others.data(), others.size() * sizeof(WORD));
        }
    }
    MsgCtxSetRefresh(context, 1, changed, MsgCtxGetCtrl(context));
    std::free(page_ids);
    FreeSettingsCopy(&defaults);
    FreeSettingsCopy(&backup);
    MsgCtxSetActionResult(context, result);
}
