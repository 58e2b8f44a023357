// The tab lists of the sheets and the page list built from them.
#include "driver_ui/module/tab_lists.h"

#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/module/tab_records.h"
#include "driver_ui/sheet/sheet_model.h"
#include "platform/win32/message_box.h"

namespace {

// Must match the id of the fax records in tab_records.cpp, since CopyWndInfoList and
// SelectTabVariant both recognise the tab by it.
constexpr int kFaxTabId = 52;
// Class 3 shares the alternate lists with class 4 but fails this test, so it gets five document
// tabs where class 4 gets six.
constexpr int kFaxModelClass = 4;
constexpr DWORD kDeviceOptionsMask = 0x2000000;
constexpr DWORD kFaxVariantFlag = 0xFFFF0000u + 41;

// The tab lists by sheet kind; the alternate ones serve models of class 3 and 4.
const WndInfo* const kDocumentTabList[] = {&kTabMain, &kTabPaper, &kTabQuality, &kTabOther, &kTabStamp};
const WndInfo* const kAlternateDocumentTabList[] = {&kTabMain, &kTabQuality, &kTabPaper, &kTabOther, &kTabStamp,
                                                     &kTabFax};
const WndInfo* const kDeviceTabList[] = {&kTabDevice, &kTabInstalledOptions};
// Holds the same tabs as kDeviceTabList, so `alternate` makes no difference to the device sheet
// here.
const WndInfo* const kAlternateDeviceTabList[] = {&kTabDevice, &kTabInstalledOptions};

// Takes the array by reference so that N is deduced; a plain pointer would not compile, and the
// count cannot drift from the list.
template <std::size_t N>
constexpr int count_of(const WndInfo* const (&)[N])
{
    return static_cast<int>(N);
}

// The page's dialog id wins; the record's own id serves records without a page.
int tab_id(const WndInfo* tab)
{
    return tab->page_info != nullptr ? tab->page_info->head.dialog_id : static_cast<int>(tab->id);
}

// The tab list of the sheet, with the model class and its alternate flag.
bool tab_list(int sheet_kind, SheetState* state, int model_class, int* count, const WndInfo** list, int* alternate)
{
    *alternate = state != nullptr && state->model != nullptr ? ddd_IsModelClass34(&state->model->primary) : 0;
    // CountPages and BuildPageList both get their tabs through this call, which keeps the size of
    // the array and its contents in step.
    return local_SetWndInfoList(sheet_kind, model_class, *alternate, count, list) != 0;
}

}  // namespace

// A null pointer argument returns 0 without touching the count. Slots after the last copied tab
// are left as they were.
int CopyWndInfoList(const WndInfo* const* tabs, int tab_count, int with_fax, int* count, const WndInfo** list)
{
    if (tabs == nullptr || count == nullptr || list == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < tab_count; ++i) {
        // Skipped before the limit is tested, so a dropped fax tab uses no slot: 21 entries
        // including it still fit in 20.
        if (tab_id(tabs[i]) == kFaxTabId && !with_fax)
            continue;
        if (n == kMaxTabs) {
            MessageBoxW(nullptr, u"Tab's number is too large.\n", u"local_SetWndInfoList error!", MB_OK);
            *count = kMaxTabs;
            return 0;
        }
        list[n++] = tabs[i];
    }
    *count = n;
    return 1;
}

// An unknown sheet kind returns 0 and leaves the count and list untouched, which is why the
// callers here start with zeroed ones.
int local_SetWndInfoList(int sheet_kind, int model_class, int alternate, int* count, const WndInfo** list)
{
    const bool with_fax = model_class == kFaxModelClass;
    switch (sheet_kind) {
    case SHEET_DEVICE:
        return alternate ? CopyWndInfoList(kAlternateDeviceTabList, count_of(kAlternateDeviceTabList), with_fax, count, list)
                         : CopyWndInfoList(kDeviceTabList, count_of(kDeviceTabList), with_fax, count, list);
    case SHEET_DOCUMENT:
        return alternate ? CopyWndInfoList(kAlternateDocumentTabList, count_of(kAlternateDocumentTabList), with_fax,
                                           count, list)
                         : CopyWndInfoList(kDocumentTabList, count_of(kDocumentTabList), with_fax, count, list);
    default:
        return 0;
    }
}

// Chooses by the dialog id of the tab's page, so records without a page come back unchanged.
// `alternate`, the devmode and the settings matter only to the main tab; the others depend on the
// model in `state`.
const WndInfo* SelectTabVariant(int alternate, const void* devmode, const void* settings, const WndInfo* tab,
                                SheetState* state)
{
    if (tab == nullptr || tab->page_info == nullptr)
        return tab;
    switch (tab->page_info->head.dialog_id) {
    case 1:
        switch (GetMainTabVariant(alternate, devmode, settings, state)) {
        case 2: return &kTabMainVariant2;
        case 3: return &kTabMainVariant3;
        default: return tab;
        }
    case 3:
        // `state` is tested first because its model is read here.
        return state != nullptr && GetModelUnitKind(state->model) == UNIT_MM ? &kTabQualityMetric : tab;
    case 5:
        return SheetHasModelFlag(state, kDeviceOptionsMask) ? &kTabDeviceOptions : tab;
    case kFaxTabId:
        return SheetHasModelFlag(state, kFaxVariantFlag) ? &kTabFaxVariant : tab;
    default:
        return tab;
    }
}

// First of two passes: this one sizes the array, BuildPageList fills it. For the plain document
// sheet the five tabs give 16 + 6 + 4 + 3 + 6 = 35 entries.
const WndInfo** CountPages(const void* devmode, const void* settings, int sheet_kind, SheetState* state, int* count,
                           int model_class)
{
    if (count == nullptr)
        return nullptr;
    *count = 0;
    const WndInfo* tabs[kMaxTabs] = {};
    int tab_count = 0, alternate = 0;
    if (!tab_list(sheet_kind, state, model_class, &tab_count, tabs, &alternate))
        return nullptr;
    int n = 0;
    for (int i = 0; i < tab_count; ++i) {
        const WndInfo* variant = SelectTabVariant(alternate, devmode, settings, tabs[i], state);
        // Counts the sub-dialogs of the variant, not of the listed tab: the metric quality tab has
        // none and adds 1 where the normal one adds 4.
        n += 1 + (variant->page_info != nullptr ? static_cast<int>(variant->page_info->sub_dialog_count) : 0);
    }
    // The extra slot stays null after the last entry and keeps the request above zero bytes when
    // there are no pages.
    auto* pages = static_cast<const WndInfo**>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(WndInfo*)));
    // The count stays 0 when the allocation fails, so it never promises entries that do not exist.
    if (pages != nullptr)
        *count = n;
    return pages;
}

// `pages` must come from CountPages called with the same arguments. The size is not checked here,
// and a devmode or setting changed in between could select a variant with more sub-dialogs than
// were counted.
int BuildPageList(const void* devmode, const void* settings, int sheet_kind, SheetState* state,
                  const WndInfo** pages, int model_class)
{
    if (pages == nullptr)
        return 0;
    const WndInfo* tabs[kMaxTabs] = {};
    int tab_count = 0, alternate = 0;
    if (!tab_list(sheet_kind, state, model_class, &tab_count, tabs, &alternate))
        return 0;
    int n = 0;
    for (int i = 0; i < tab_count; ++i) {
        const WndInfo* variant = SelectTabVariant(alternate, devmode, settings, tabs[i], state);
        // The tab goes in before its sub-dialogs, so each group is contiguous and in the order of
        // its table.
        pages[n++] = variant;
        const PageInfo* info = variant->page_info;
        // Goes one level deep: a sub-dialog's own page record is not followed. A tab without a
        // page adds only itself.
        for (DWORD j = 0; info != nullptr && j < info->sub_dialog_count; ++j)
            pages[n++] = info->sub_dialogs[j];
    }
    return 1;
}
