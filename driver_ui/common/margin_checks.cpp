// CheckMarginFit, FindMisfitPapers and ResetPaperMargins over the settings core's margin store.
#include "driver_ui/common/margin_checks.h"

#include <cstdlib>

#include "driver_core/base/setting_ids.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/user_store/usr_store.h"

namespace {

constexpr LONG kPortrait = 1;
constexpr int kStoredPortrait = 1;
constexpr int kStoredLandscape = 2;
constexpr WORD kPaperKind = 10;

// The orientation the margin store takes: 1 portrait, 2 anything else. 0 when unreadable.
int orientation_of(const RuleContext* context)
{
    LONG orientation = 0;
    if (context == nullptr || !dm_ReadNumber(FUNC_DM_ORIENTATION, context->devmode, nullptr, &orientation))
        return 0;
    return orientation == kPortrait ? kStoredPortrait : kStoredLandscape;
}

// Whether the pair of sides across `dimension` (AXIS_WIDTH or AXIS_LENGTH) leaves room.
bool pair_fits(const LONG quad[4], int orientation, int dimension, LONG size)
{
    // Sides 0 and 2 lie across the width in portrait and across the length in landscape.
    const bool even_sides = (dimension == AXIS_WIDTH) == (orientation == kStoredPortrait);
    const int first = even_sides ? 0 : 1;
    // Added in 64 bits: no sum of two margins wraps into a fit.
    return static_cast<long long>(size) > static_cast<long long>(quad[first]) + quad[first + 2];
}

// The registry base of the user's margins (the model's key text), or none.
WCHAR* margin_key_base(DddContext* model)
{
    WCHAR* base = nullptr;
    if (model == nullptr || ddd_GetRegistryKeyName(&model->primary, 0, &base) != DDD_OK) {
        std::free(base);
        return nullptr;
    }
    return base;
}

}  // namespace

int CheckMarginFit(HANDLE printer, const RuleContext* context, WORD paper, int side, const LONG quad[4],
                   LONG new_size, const MarginArray* array, int per_user, int mode)
{
    const int orientation = orientation_of(context);
    if (orientation == 0)
        return 0;
    if (mode == MARGIN_EDIT) {
        LONG width = 0, length = 0;
        if (quad == nullptr || side < 0 || side > 4 || !rule_GetPaperSize(context, paper, &width, &length))
            return 0;
        // A side lies across the width or the length; the dimension of its pair.
        const bool even = side % 2 == 0;
        const int dimension = even == (orientation == kStoredPortrait) ? AXIS_WIDTH : AXIS_LENGTH;
        bool fits = pair_fits(quad, orientation, dimension, dimension == AXIS_WIDTH ? width : length);
        if (side == 4)
            fits = pair_fits(quad, orientation, AXIS_WIDTH, width) && pair_fits(quad, orientation, AXIS_LENGTH, length);
        return fits ? 1 : -1;
    }
    if (side != AXIS_WIDTH && side != AXIS_LENGTH)
        return 0;
    WCHAR* base = margin_key_base(context->ddd);
    if (base == nullptr)
        return 0;
    LONG stored[4] = {};
    mrg_GetMarginForPaper(printer, context->ddd, paper, stored, base, array, per_user, orientation);
    std::free(base);
    // The store's order taken to the sides of the quad.
    const LONG margins[4] = {stored[3], stored[0], stored[2], stored[1]};
    return pair_fits(margins, orientation, side, new_size) ? 1 : -1;
}

int FindMisfitPapers(HANDLE printer, void* devmode, void* settings, DddContext* model, int per_user,
                     WORD papers[kMisfitListSize])
{
    if (model == nullptr || papers == nullptr)
        return 0;
    WORD candidates[kMisfitListSize] = {};
    int count = 0;
    for (WORD position = 1; count < kMisfitListSize; ++position) {
        DddRecord* record = nullptr;
        const WORD code = ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, kPaperKind, position, &record);
        if (code == DDD_ABSENT)
            break;
        if (code != DDD_OK)
            return 0;
        if (dm_IsUserPaper(record->id))
            candidates[count++] = record->id;
        ddd_FreeRecordByKind(&record, kPaperKind);
    }
    const RuleContext context{model, devmode, settings};
    LONG sizes[kMisfitListSize][2] = {};
    for (int i = 0; i < count; ++i)
        if (!rule_GetPaperSize(&context, candidates[i], &sizes[i][0], &sizes[i][1]))
            return 0;
    for (int i = 0; i < kMisfitListSize; ++i)
        papers[i] = 0;
    MarginArray* array = mrg_LoadMarginArray(printer);
    if (array == nullptr)
        return 0;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        for (int axis : {AXIS_WIDTH, AXIS_LENGTH}) {
            const int fit = CheckMarginFit(printer, &context, candidates[i], axis, nullptr, sizes[i][axis], array,
                                           per_user, SIZE_EDIT);
            if (fit == 1)
                continue;
            result = fit;
            if (fit == -1)
                papers[i] = candidates[i];
            break;  // a paper that fails once is not checked again
        }
    }
    mrg_FreeMarginArray(array);
    return result;
}

int ResetPaperMargins(HANDLE printer, const RuleContext* context, int per_user, const WORD papers[kMisfitListSize])
{
    const int orientation = orientation_of(context);
    LONG defaults[4] = {};
    if (printer == nullptr || papers == nullptr || orientation == 0 || mrg_GetDefaultMargins(defaults, orientation) != 1)
        return 0;
    WCHAR* base = margin_key_base(context->ddd);
    if (base == nullptr)
        return 0;
    bool done = true;
    if (per_user) {
        for (int i = 0; done && i < kMisfitListSize; ++i)
            if (papers[i] != 0)
                done = mrg_WriteUserMargin(printer, context->ddd, base, papers[i], defaults, orientation) == 1;
    } else {
        // A margin array that cannot be loaded is a reset that was not made.
        MarginArray* array = mrg_LoadMarginArray(printer);
        done = array != nullptr;
        bool changed = false;
        for (int i = 0; done && i < kMisfitListSize; ++i) {
            if (papers[i] == 0)
                continue;
            done = mrg_PutMargin(array, papers[i], defaults, orientation) == 1;
            changed = true;
        }
        if (done && changed)
            done = mrg_SaveMarginArray(printer, array) == 1;
        mrg_FreeMarginArray(array);
    }
    std::free(base);
    const BYTE where = per_user ? 1 : 0;
    return done && dm_SetValue(kMarginsPerUser, context->devmode, context->settings, 8, 1, &where) == 0 ? 1 : 0;
}
