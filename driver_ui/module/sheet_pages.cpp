// The property-page records of a sheet's tabs.
#include "driver_ui/module/sheet_pages.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// A copy of the model data's display name of the setting, or null.
WCHAR* setting_name(DddContext* model, WORD func_id)
{
    const WCHAR* name = nullptr;
    DddRecord* record = nullptr;
    WORD status = 0;
    WCHAR* copy = nullptr;
    // The name is copied before the record is freed, so the result does not depend on the record's
    // lifetime.
    if (ddd_GetSettingRecord(model, func_id, nullptr, nullptr, &name, &record, &status) && name != nullptr) {
        const std::size_t n = std::char_traits<WCHAR>::length(name) + 1;
        copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
        if (copy != nullptr)
            std::memcpy(copy, name, n * sizeof(WCHAR));
    }
    // A record may have been handed out even when no name was found, so it is freed on both paths.
    if (record != nullptr)
        ddd_FreeRecord(record);
    return copy;
}

}  // namespace

PROPSHEETPAGEW* BuildPropSheetPages(const WndInfo* const* pages, SheetState* state, int count, int* page_count)
{
    // The count is 0 until the records are complete, so a failed call never leaves a stale number.
    if (page_count != nullptr)
        *page_count = 0;
    if (pages == nullptr || page_count == nullptr || count < 0)
        return nullptr;
    // This count sizes both the records and the title slots, so its test must stay the same as the
    // one in the filling loop.
    int tabs = 0;
    for (int i = 0; i < count; ++i)
        tabs += pages[i] != nullptr && pages[i]->page_info != nullptr;
    // The one record more keeps the allocation from being empty with no tabs, so null always means
    // failure.
    auto* records = static_cast<PROPSHEETPAGEW*>(std::calloc(static_cast<std::size_t>(tabs) + 1, sizeof(PROPSHEETPAGEW)));
    if (records == nullptr || (state != nullptr && !AllocPageTitles(state, tabs))) {
        std::free(records);
        return nullptr;
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (pages[i] == nullptr || pages[i]->page_info == nullptr)
            continue;
        const PageInfoHead& head = pages[i]->page_info->head;
        PROPSHEETPAGEW& record = records[n];
        record.dwSize = sizeof(PROPSHEETPAGEW);
        record.dwFlags = PSP_HASHELP;
        record.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(head.template_id));
        record.pfnDlgProc = head.dialog_proc;
        // A string resource wins over a title from the model data; with neither, PSP_USETITLE
        // stays clear.
        if (head.title_id != kNoControl) {
            record.dwFlags |= PSP_USETITLE;
            record.pszTitle = MAKEINTRESOURCEW(static_cast<WORD>(head.title_id));
        } else if (head.title_func_id != 0 && state != nullptr) {
            // A title from the model data, or none of its own when the name cannot be read.
            WCHAR* title = setting_name(state->model, static_cast<WORD>(head.title_func_id));
            if (title != nullptr) {
                // The state keeps the title and the record only points to it, so the title must
                // live as long as the records are used.
                state->page_titles[n] = title;
                record.dwFlags |= PSP_USETITLE;
                record.pszTitle = title;
            }
        }
        // Skipped entries take no index: a tab, a null and a second tab fill records 0 and 1.
        ++n;
    }
    *page_count = n;
    return records;
}
