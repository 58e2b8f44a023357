// Reading the settings of the previews through the sheet's rules.
#include "driver_ui/sheet/previews/preview_state.h"

#include <cstddef>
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

bool read_ok(int answer)
{
    return answer == PREVIEW_READ || answer == PREVIEW_KEPT;
}

// How a field of the layout preview is read.
enum class FieldRead {
    RULES,       // when the sheet's rules let the setting apply
    DIRECT,      // from the page's copy without asking the rules
    TEXT,        // a text of the page's copy, through the rules: its pointer is kept
    BOOKLET,     // the alternate booklet setting on models with flag 45, else the booklet setting
    ON_OFF_GROUP,  // the first of the group's settings that is on
};

struct PreviewField {
    FieldRead read;
    WORD func_id;
    std::size_t offset;  // of the field in LayoutPreviewState
    std::size_t size;
};

#define PREVIEW_FIELD(how, id, field) \
    {FieldRead::how, id, offsetof(LayoutPreviewState, field), sizeof(LayoutPreviewState::field)}

// The fields of the layout preview in the order they are read.
const PreviewField kLayoutPreviewFields[] = {
    PREVIEW_FIELD(RULES, FUNC_LAYOUT_MIRROR, layoutMirror),
    PREVIEW_FIELD(RULES, FUNC_DM_ORIENTATION, orientation),
    PREVIEW_FIELD(RULES, FUNC_DM_COLLATE, collate),
    PREVIEW_FIELD(RULES, FUNC_DM_DUPLEX, duplex),
    PREVIEW_FIELD(DIRECT, FUNC_COLOR_MODE, colourMode),
    PREVIEW_FIELD(RULES, FUNC_SLIP_SHEETS, slipSheets),
    PREVIEW_FIELD(RULES, FUNC_PAGES_PER_SHEET, pagesPerSheet),
    PREVIEW_FIELD(RULES, FUNC_PAGE_ORDER, pageOrder),
    PREVIEW_FIELD(RULES, FUNC_PAGE_BORDERS, pageBorders),
    PREVIEW_FIELD(DIRECT, FUNC_SPECIAL_LAYOUT, layoutKind),
    PREVIEW_FIELD(DIRECT, FUNC_POSTER_SIZE, posterSize),
    PREVIEW_FIELD(RULES, FUNC_POSTER_OVERLAP, posterOverlap),
    PREVIEW_FIELD(TEXT, FUNC_STAMP_NAME, stampName),
    PREVIEW_FIELD(RULES, FUNC_STAPLE, staple),
    PREVIEW_FIELD(RULES, FUNC_PUNCH, punch),
    PREVIEW_FIELD(RULES, FUNC_DM_PAPER_SIZE, paperSize),
    PREVIEW_FIELD(RULES, FUNC_BOOKLET_KIND, bookletKind),
    PREVIEW_FIELD(RULES, FUNC_BOOKLET_ALLOWED, bookletAllowed),
    PREVIEW_FIELD(RULES, FUNC_BINDING_EDGE, bindingEdge),
    PREVIEW_FIELD(RULES, FUNC_OUTPUT_OFFSET, outputOffset),
    PREVIEW_FIELD(DIRECT, FUNC_PUNCH_EDGE, punchEdge),
    PREVIEW_FIELD(BOOKLET, FUNC_BOOKLET, booklet),
    PREVIEW_FIELD(RULES, FUNC_COVER_SHEET, coverSheet),
    PREVIEW_FIELD(RULES, FUNC_COVER_PRINTING, coverPrinting),
    PREVIEW_FIELD(RULES, FUNC_FRONT_COVER, frontCover),
    PREVIEW_FIELD(RULES, FUNC_SEPARATOR_PAGES, separatorPages),
    PREVIEW_FIELD(RULES, FUNC_BACK_COVER, backCover),
    PREVIEW_FIELD(RULES, FUNC_INSERT_SHEETS, insertSheets),
    PREVIEW_FIELD(RULES, FUNC_STORAGE_CONFLICT_A, storageConflict),
    PREVIEW_FIELD(RULES, FUNC_SORT_MODE, sortMode),
    PREVIEW_FIELD(RULES, FUNC_FOLD, fold),
    PREVIEW_FIELD(RULES, FUNC_FOLD_SECOND, foldSecond),
    PREVIEW_FIELD(RULES, FUNC_FOLD_THIRD, foldThird),
    PREVIEW_FIELD(ON_OFF_GROUP, FUNC_ON_OFF_GROUP_FIRST, firstOnOffValue),
};
#undef PREVIEW_FIELD

// A number read into a field at the field's width.
void store_number(LayoutPreviewState* s, const PreviewField& f, LONG n)
{
    BYTE* at = reinterpret_cast<BYTE*>(s) + f.offset;
    switch (f.size) {
    case sizeof(BYTE): {
        const BYTE v = static_cast<BYTE>(n);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    case sizeof(WORD): {
        const WORD v = static_cast<WORD>(n);
        std::memcpy(at, &v, sizeof v);
        break;
    }
    default: std::memcpy(at, &n, sizeof n); break;
    }
}

// One number: read by `reader` when it applies, left at its default when it does not.
int read_number(int (*reader)(void*, HWND, WORD, void*), void* devmode, HWND page, WORD func_id, LONG* out)
{
    Cell cell;
    const int answer = reader(devmode, page, func_id, &cell);
    if (answer == PREVIEW_READ)
        *out = number_of(cell);
    return answer;
}

// Reads one field of the table into the state: the answer of its last read.
int read_field(const PreviewField& f, void* devmode, HWND page, LayoutPreviewState* s)
{
    switch (f.read) {
    case FieldRead::TEXT: {
        Cell text;
        const int got = ReadPreviewSetting(devmode, page, f.func_id, &text);
        if (got == PREVIEW_READ)
            std::memcpy(reinterpret_cast<BYTE*>(s) + f.offset, &text.bits, f.size);
        return got;
    }
    case FieldRead::BOOKLET: {
        DWORD flags[3] = {};
        if (GetSheetModelFlags(GetPageSheetState(page), flags) && ddd_TestModelFlag(flags, kAlternateBookletFlag)) {
            LONG alternate = 0;
            const int got = read_number(ReadPreviewSetting, devmode, page, FUNC_BOOKLET_ALTERNATE, &alternate);
            if (read_ok(got))
                store_number(s, f, alternate == kAlternateBookletOn ? 1 : 0);
            return got;
        }
        break;
    }
    case FieldRead::ON_OFF_GROUP: {
        int got = PREVIEW_READ;
        for (WORD id = FUNC_ON_OFF_GROUP_FIRST; id <= FUNC_ON_OFF_GROUP_LAST; ++id) {
            LONG on = 0;
            got = read_number(ReadPreviewSetting, devmode, page, id, &on);
            if (!read_ok(got) || on != 0) {
                if (read_ok(got))
                    store_number(s, f, on);
                break;
            }
        }
        return got;
    }
    default: break;
    }
    LONG n = 0;
    const int got = read_number(f.read == FieldRead::DIRECT ? ReadPreviewSettingDirect : ReadPreviewSetting, devmode,
                                page, f.func_id, &n);
    if (got == PREVIEW_READ)
        store_number(s, f, n);
    return got;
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
    s.coverPrinting = 2;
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
    // The first field that neither reads nor keeps its default stops all.
    int answer = PREVIEW_READ;
    for (const PreviewField& f : kLayoutPreviewFields) {
        const int got = read_field(f, devmode, page, &s);
        if (!read_ok(got)) {
            answer = got;
            break;
        }
    }
    s.collate = s.collate == 1 ? 1 : 0;
    const bool landscape = s.orientation != 1;
    const bool square_turn = s.pagesPerSheet == 1 || s.pagesPerSheet == 4 || s.pagesPerSheet == 16;
    s.sheetOrientation = (landscape && square_turn) || (!landscape && !square_turn) ? 2 : 1;
    *out = s;
    return answer;
}
