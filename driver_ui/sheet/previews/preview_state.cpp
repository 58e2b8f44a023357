// Reading the settings of the previews through the sheet's rules.
#include "driver_ui/sheet/previews/preview_state.h"

#include <cstring>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Outcomes of the rules under which a setting does not apply.
constexpr WORD kShownDisabled = 1;
constexpr WORD kHidden = 6;
constexpr WORD kNotApplicable = 7;
constexpr DWORD kAlternateBookletFlag = 0xFFFF0000u + 45;
constexpr LONG kAlternateBookletOn = 2;

struct Cell {
    ULONGLONG bits = 0;
};

// The page's settings block beside the given DevmodeBuffer.
void* settings_of(HWND page)
{
    SheetRecord* record = GetPageData(page);
    return record != nullptr ? record->current.settings : nullptr;
}

int read_cell(void* devmode, HWND page, WORD func_id, void* cell)
{
    WORD type = 0;
    LONG length = 0;
    ULONGLONG value = 0;
    if (dm_GetValue(func_id, devmode, settings_of(page), &type, &length, &value) != 0)
        return PREVIEW_UNREADABLE;
    std::memcpy(cell, &value, sizeof value);
    return PREVIEW_READ;
}

// What a read gives, at the width of the field it goes into.
LONG number_of(const Cell& cell)
{
    LONG n = 0;
    std::memcpy(&n, &cell.bits, sizeof n);
    return n;
}

// One field: read by `reader` when it applies, left at its default when it does not.
template <typename Field>
int field(int (*reader)(void*, HWND, WORD, void*), void* devmode, HWND page, WORD func_id, Field* out)
{
    Cell cell;
    const int answer = reader(devmode, page, func_id, &cell);
    if (answer == PREVIEW_READ)
        *out = static_cast<Field>(number_of(cell));
    return answer;
}

bool read_ok(int answer)
{
    return answer == PREVIEW_READ || answer == PREVIEW_KEPT;
}

}  // namespace

LayoutPreviewState DefaultLayoutPreviewState()
{
    LayoutPreviewState s{};
    s.orientation = 1;
    s.sheetOrientation = 1;
    s.duplex = 1;
    s.pagesPerSheet = 1;
    s.posterSize = 0x202;
    s.paperSize = 9;
    s.item458 = 2;
    return s;
}

int ReadPreviewSetting(void* devmode, HWND page, WORD func_id, void* cell)
{
    SheetState* state = GetPageSheetState(page);
    void* settings = settings_of(page);
    if (devmode == nullptr || cell == nullptr || state == nullptr || settings == nullptr)
        return PREVIEW_BAD_ARGUMENT;
    ChangeList* record = rule_CreateChangeList();
    const bool evaluated = record != nullptr && rule_ApplySetting(RULE_MODE_SHEET, state->printer, state->model,
                                                                  devmode, settings, nullptr, func_id, 0, nullptr,
                                                                  record, nullptr, 0) == RULE_OK;
    const WORD outcome = evaluated ? record->outcome : 0;
    rule_FreeChangeList(record);
    if (!evaluated || outcome == kShownDisabled || outcome == kHidden || outcome == kNotApplicable)
        return PREVIEW_KEPT;
    return read_cell(devmode, page, func_id, cell);
}

int ReadPreviewSettingDirect(void* devmode, HWND page, WORD func_id, void* cell)
{
    if (devmode == nullptr || cell == nullptr || settings_of(page) == nullptr)
        return PREVIEW_BAD_ARGUMENT;
    return read_cell(devmode, page, func_id, cell);
}

int ReadLayoutPreviewState(void* devmode, HWND page, LayoutPreviewState* out)
{
    if (out == nullptr || devmode == nullptr || GetPageSheetState(page) == nullptr)
        return PREVIEW_BAD_ARGUMENT;
    LayoutPreviewState s = DefaultLayoutPreviewState();
    const auto rules = ReadPreviewSetting;
    const auto direct = ReadPreviewSettingDirect;
    int answer = PREVIEW_READ;
    // Each step reads one field; the first that neither reads nor keeps its default stops all.
    auto step = [&](int got) {
        if (read_ok(answer) && !read_ok(got))
            answer = got;
        return read_ok(answer);
    };
    LONG collate = 0;
    if (step(field(rules, devmode, page, FUNC_LAYOUT_MIRROR, &s.item294)) &&
        step(field(rules, devmode, page, FUNC_DM_ORIENTATION, &s.orientation)) &&
        step(field(rules, devmode, page, FUNC_DM_COLLATE, &collate)) &&
        step(field(rules, devmode, page, FUNC_DM_DUPLEX, &s.duplex)) &&
        step(field(direct, devmode, page, FUNC_COLOR_MODE, &s.colourMode)) &&
        step(field(rules, devmode, page, FUNC_SLIP_SHEETS, &s.item1313)) &&
        step(field(rules, devmode, page, FUNC_PAGES_PER_SHEET, &s.pagesPerSheet)) &&
        step(field(rules, devmode, page, FUNC_PAGE_ORDER, &s.item264)) &&
        step(field(rules, devmode, page, FUNC_PAGE_BORDERS, &s.item1337)) &&
        step(field(direct, devmode, page, FUNC_SPECIAL_LAYOUT, &s.layoutKind)) &&
        step(field(direct, devmode, page, FUNC_POSTER_SIZE, &s.posterSize)) &&
        step(field(rules, devmode, page, FUNC_POSTER_OVERLAP, &s.item1285))) {
        Cell text;
        const int got = ReadPreviewSetting(devmode, page, FUNC_STAMP_NAME, &text);
        if (got == PREVIEW_READ)
            std::memcpy(&s.item297, &text.bits, sizeof s.item297);
        step(got);
    }
    if (read_ok(answer) && step(field(rules, devmode, page, FUNC_STAPLE, &s.item320)) &&
        step(field(rules, devmode, page, FUNC_PUNCH, &s.item341)) &&
        step(field(rules, devmode, page, FUNC_DM_PAPER_SIZE, &s.paperSize)) &&
        step(field(rules, devmode, page, FUNC_BOOKLET_KIND, &s.item322)) &&
        step(field(rules, devmode, page, FUNC_BOOKLET_ALLOWED, &s.item446)) &&
        step(field(rules, devmode, page, FUNC_BINDING_EDGE, &s.item437)) &&
        step(field(rules, devmode, page, FUNC_OUTPUT_OFFSET, &s.item441)) &&
        step(field(direct, devmode, page, FUNC_PUNCH_EDGE, &s.item445))) {
        SheetState* state = GetPageSheetState(page);
        DWORD flags[3] = {};
        if (GetSheetModelFlags(state, flags) && ddd_TestModelFlag(flags, kAlternateBookletFlag)) {
            LONG alternate = 0;
            if (step(field(rules, devmode, page, FUNC_BOOKLET_ALTERNATE, &alternate)))
                s.item1328 = alternate == kAlternateBookletOn ? 1 : 0;
        } else {
            step(field(rules, devmode, page, FUNC_BOOKLET, &s.item1328));
        }
    }
    if (read_ok(answer) && step(field(rules, devmode, page, FUNC_COVER_SHEET, &s.item332)) &&
        step(field(rules, devmode, page, FUNC_COVER_PRINTING, &s.item458)) &&
        step(field(rules, devmode, page, FUNC_FRONT_COVER, &s.item404)) &&
        step(field(rules, devmode, page, FUNC_SEPARATOR_PAGES, &s.item1340)) &&
        step(field(rules, devmode, page, FUNC_BACK_COVER, &s.item405)) &&
        step(field(rules, devmode, page, FUNC_INSERT_SHEETS, &s.item406)) &&
        step(field(rules, devmode, page, FUNC_STORAGE_CONFLICT_A, &s.item339)) &&
        step(field(rules, devmode, page, FUNC_SORT_MODE, &s.item1330)) &&
        step(field(rules, devmode, page, FUNC_FOLD, &s.item448)) &&
        step(field(rules, devmode, page, FUNC_FOLD_SECOND, &s.item449)) &&
        step(field(rules, devmode, page, FUNC_FOLD_THIRD, &s.item450))) {
        for (WORD id = FUNC_ON_OFF_GROUP_FIRST; id <= FUNC_ON_OFF_GROUP_LAST && s.firstSet129x == 0; ++id) {
            LONG on = 0;
            if (!step(field(rules, devmode, page, id, &on)))
                break;
            if (on != 0)
                s.firstSet129x = on;
        }
    }
    s.collate = collate == 1 ? 1 : 0;
    const bool landscape = s.orientation != 1;
    const bool square_turn = s.pagesPerSheet == 1 || s.pagesPerSheet == 4 || s.pagesPerSheet == 16;
    s.sheetOrientation = (landscape && square_turn) || (!landscape && !square_turn) ? 2 : 1;
    *out = s;
    return answer;
}
