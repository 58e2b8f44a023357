// Services the page handlers share with the control kinds: the changed list, conditions on a
// control's setting, paper sizes as text and value records.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/settings/units.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/common/value_formats.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "platform/win32/global_memory.h"

namespace {

// Gives page handlers four independent helpers: extending the context's list of changed settings,
// testing another control's current setting, formatting a paper size and copying a value record.
// Each reports success as 1 and failure as 0. The memory they make differs in kind: the changed
// list comes from malloc and belongs to the context, while a copied record comes from GlobalAlloc
// and belongs to the caller.
constexpr LONG kCompareValue = 1;
constexpr LONG kCopyableRecord = 2;

// Custom sizes shown rounded are rounded to whole tenths of an inch.
LONG round_to_tens(LONG value)
{
    // Rounds half up by integer division: 854 becomes 850 and 855 becomes 860.
    return (value + 5) / 10 * 10;
}

bool is_custom_size(WORD func_id)
{
    // Takes every FuncID between the two ends, so the slot ids must stay one unbroken range.
    return func_id >= FUNC_SLOT_WIDTH_FIRST && func_id <= FUNC_SLOT_LENGTH_LAST;
}

}  // namespace

// Builds a new list from the old FuncIDs and the added ones, keeping duplicates. If memory is
// short, the old list stays in place. A negative count adds nothing.
int AddChangedIds(MsgContext* context, const WORD* func_ids, int count)
{
    if (context == nullptr || (count > 0 && func_ids == nullptr))
        return 0;
    std::size_t old_count = 0;
    for (const WORD* id = MsgCtxGetChanged(context); id != nullptr && *id != 0; ++id)
        ++old_count;
    const std::size_t added = count > 0 ? static_cast<std::size_t>(count) : 0;
    auto* grown = static_cast<WORD*>(std::malloc((old_count + added + 1) * sizeof(WORD)));
    if (grown == nullptr)
        return 0;
    if (old_count > 0)
        std::memcpy(grown, MsgCtxGetChanged(context), old_count * sizeof(WORD));
    if (added > 0)
        std::memcpy(grown + old_count, func_ids, added * sizeof(WORD));
    grown[old_count + added] = 0;
    // The old list is freed only after its contents were copied, and must itself come from malloc.
    std::free(MsgCtxGetChanged(context));
    MsgCtxSetChanged(context, grown);
    return 1;
}

int EvalCtrlCondition(MsgContext* context, HWND page, const CtrlInfo*, const CtrlCondition* condition, int* result)
{
    if (context == nullptr || condition == nullptr || result == nullptr)
        return 0;
    const CtrlInfo* other = FindCtrlInfo(page, MsgCtxGetTab(context), condition->ctrl_id);
    if (other == nullptr)
        return 0;
    *result = 1;
    LinkState* link = CtrlCurLink(page, other);
    // A control without a current link leaves the condition fulfilled.
    if (link == nullptr)
        return 1;
    // A different setting decides at once; the values are compared only when the setting matches
    // and the condition asks for it.
    if (link->func_id != condition->func_id ||
        (condition->compare == kCompareValue && CompareValues(link->value_type, link->value, &condition->value) != 0))
        *result = 0;
    return 1;
}

int FormatPaperSize(HWND page, WORD func_id, LONG width, LONG length, int unit, LONG* decimals, WCHAR** text)
{
    if (decimals == nullptr || text == nullptr)
        return 0;
    *text = nullptr;
    if (unit == UNIT_INCH) {
        width = ClampAdjustValue(width, func_id);
        length = ClampAdjustValue(length, func_id);
        DWORD flags[2] = {0, 0};
        // Rounding needs all three: a custom size, available unit flags and a non-zero second
        // flag. It follows the clamping, so the clamped value is what gets rounded.
        if (is_custom_size(func_id) && GetUnitFlags(GetPageSheetState(page), flags) && flags[1] != 0) {
            width = round_to_tens(width);
            length = round_to_tens(length);
        }
    }
    int places = 0;
    GetDecimalPlaces(func_id, unit, &places);
    *decimals = places;
    return FormatRangeText(GetResourceInstance(), width, length, places, unit, text);
}

int CopyValueRecord(const ValueRecord* record, LONG value, ValueRecord** copy)
{
    if (copy == nullptr)
        return 0;
    *copy = nullptr;
    if (record == nullptr || record->kind != kCopyableRecord)
        return 0;
    auto* made = static_cast<ValueRecord*>(GlobalAlloc(GPTR, sizeof(ValueRecord)));
    if (made == nullptr)
        return 0;
    *made = *record;
    // Replaces the value after the whole record was copied, so the other fields keep their
    // contents and the source is untouched.
    made->value = value;
    *copy = made;
    return 1;
}
