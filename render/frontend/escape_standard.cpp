// The standard escapes (SETCOPYCOUNT, GETTECHNOLOGY) and the answers of QUERYESCSUPPORT for
// every escape the module knows.
#include <cstring>

#include "driver_core/base/private_escape.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/last_error.h"
#include "render/frontend/escapes.h"
#include "render/setting_ids.h"

namespace {

// Answers the two standard escapes, passes the page-mark codes on to esc_PageMark, and tells a
// caller which escapes are supported. esc_Standard reports through `handled` whether the code was
// one of these, so its caller can try elsewhere. esc_QuerySupport goes through the same codes
// first and then the private table. The copy count and its support answer both depend on the job
// storage setting.
constexpr ULONG SETCOPYCOUNT = 17;
constexpr ULONG GETTECHNOLOGY = 20;
constexpr WORD kInfoMostCopies = 4;
constexpr char kTechnology[4] = {'K', 'V', 'R', '\0'};
constexpr ULONG kAllCopies = 999;
constexpr ULONG kPageMarkQueryAnswer = 4209;

// How QUERYESCSUPPORT answers a page-mark escape.
enum class PageMarkQuery { always, when_enabled, never };
struct PageMarkRow {
    ULONG escape;
    PageMarkQuery query;
};
// Serves both the support query and the dispatch in esc_Standard, so a row added here changes
// both. A `never` row is still dispatched.
static const PageMarkRow kPageMarkEscapes[] = {
    {4209, PageMarkQuery::always},       {4210, PageMarkQuery::when_enabled}, {4211, PageMarkQuery::when_enabled},
    {4212, PageMarkQuery::when_enabled}, {4213, PageMarkQuery::never},        {4214, PageMarkQuery::never},
    {4215, PageMarkQuery::never},        {4216, PageMarkQuery::when_enabled},
};

bool job_storage_on(const PDEV* pdev)
{
    LONG value = 0;
    dm_ReadNumber(FUNC_JOB_STORAGE, pdev->settings_image, pdev->settings_block, &value);
    return value != 0;
}

// Refused with -1 while job storage is on. Otherwise the request is capped at the model's limit
// and raised to at least 1: with a limit of 99, 150 gives 99 and 0 gives 1. A limit of 0 ignores
// the request and keeps the present count.
ULONG set_copy_count(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut)
{
    if (job_storage_on(pdev) || !pvIn || cjIn < sizeof(DWORD))
        return static_cast<ULONG>(-1);
    DWORD asked = 0;
    std::memcpy(&asked, pvIn, sizeof asked);
    const DWORD most = ddd_GetInfoValue(pdev->model_primary, kInfoMostCopies, 2, 0) & 0xFFFF;
    if (most != 0)
        pdev->copies = asked < most ? asked : most;
    if (pdev->copies == 0)
        pdev->copies = 1;
    // Answers the count in force, which may differ from the one asked.
    if (pvOut && cjOut >= sizeof(DWORD))
        std::memcpy(pvOut, &pdev->copies, sizeof(DWORD));
    // Keeps the settings in step with the PDEV's count.
    dm_WriteNumber(FUNC_DM_COPIES, pdev->settings_image, pdev->settings_block, static_cast<LONG>(pdev->copies));
    return 1;
}

ULONG get_technology(ULONG cjOut, void* pvOut, const void* pvIn)
{
    if (!pvIn)
        return static_cast<ULONG>(-1);
    if (!pvOut || cjOut < sizeof kTechnology) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::memcpy(pvOut, kTechnology, sizeof kTechnology);
    return 1;
}

}  // namespace

ULONG esc_QuerySupport(const PDEV* pdev, ULONG escape)
{
    // Without a PDEV the setting cannot be read, and the answer is the full count.
    if (escape == SETCOPYCOUNT)
        return pdev && job_storage_on(pdev) ? 0 : kAllCopies;
    if (escape == GETTECHNOLOGY)
        return kPageMarkQueryAnswer;
    for (const PageMarkRow& row : kPageMarkEscapes) {
        if (row.escape != escape)
            continue;
        switch (row.query) {
        case PageMarkQuery::always: return 1;
        // Only an `enabled` of exactly 1 counts, and a null PDEV answers 0.
        case PageMarkQuery::when_enabled: return pdev && pdev->escapes.page_marks.enabled == 1 ? 1 : 0;
        case PageMarkQuery::never: return 0;
        }
    }
    return prv_FindEscape(static_cast<int>(escape)) ? 1 : 0;
}

// `handled` starts true and is cleared only after both the switch and the table miss, so a 0 from
// esc_PageMark is not mistaken for an unknown code.
ULONG esc_Standard(PDEV* pdev, ULONG escape, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut, bool* handled)
{
    *handled = true;
    switch (escape) {
    case SETCOPYCOUNT: return set_copy_count(pdev, cjIn, pvIn, cjOut, pvOut);
    case GETTECHNOLOGY: return get_technology(cjOut, pvOut, pvIn);
    default: break;
    }
    for (const PageMarkRow& row : kPageMarkEscapes)
        if (row.escape == escape)
            return static_cast<ULONG>(esc_PageMark(pdev, escape, cjIn, pvIn, cjOut, pvOut));
    *handled = false;
    return 0;
}
