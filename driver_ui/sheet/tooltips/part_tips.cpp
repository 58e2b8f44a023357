// The printer-picture tooltips: the model's parts, their rectangles and their texts.
#include "driver_ui/sheet/tooltips/part_tips.h"

#include <cstdlib>
#include <string>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/msg_context.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/sheet_framework.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/tooltips/tip_tools.h"
#include "driver_ui/sheet/tray_texts.h"

// Gives the parts of the printer picture tooltips that name what each part holds. The model's tray
// records are turned into a mask of parts, which CreateToolTips keeps in a record of the sheet
// state and RegisterToolTips uses to add one tool per part, still without text. Each time the
// picture is shown, UpdatePreviewToolTips walks this table again, places the tools of installed
// parts and writes their texts. The walks stop at the row whose part id is 0, so that row has to
// stay last.
const PrinterPartTip PrinterPartTipTable[] = {
    {1, 0x1, 4609, 4609, 0},       {3, 0x2, 4610, 4610, 1},       {2, 0x4, 4611, 4611, 2},
    {257, 0x8, 4612, 4612, 3},     {261, 0x10, 4614, 4614, 4},    {262, 0x20, 4615, 4615, 5},
    {11, 0x40, 4616, 4097, 6},     {265, 0x80, 4617, 4617, 7},    {266, 0x100, 4618, 4618, 8},
    {267, 0x200, 4619, 4619, 9},   {4, 0x800, 4613, 4613, 10},    {272, 0x1000, 4621, 4621, 11},
    {271, 0x2000, 4622, 4621, 12}, {0, 0, 0, 0, 0},
};

namespace {

constexpr WORD kTrayKind = 5;
constexpr WORD kSizeRangeKind = 17;
// This is a part id, while the next constant is a value of the paper source setting. That both are
// 4 does not make them interchangeable.
constexpr WORD kManualFeedPart = 4;
constexpr LONG kManualFeedSource = 4;
constexpr DWORD kFeedByDirectionFlag = 0x80000000;

// Which bit each tray code of the model's tray records gives (272 and 271 give none).
struct PartBit {
    WORD code;
    DWORD mask;
};
// The bits have to agree with the masks in PrinterPartTipTable. They do not follow the codes: 2
// gives 0x4 and 3 gives 0x2 in both tables.
const PartBit kPartBits[] = {
    {1, 0x1}, {2, 0x4}, {3, 0x2}, {4, 0x800}, {11, 0x40}, {257, 0x8},
    {261, 0x10}, {262, 0x20}, {265, 0x80}, {266, 0x100}, {267, 0x200},
};

ToolTipRecord* record_of(HWND dialog)
{
    SheetState* state = GetPageSheetState(dialog);
    return state != nullptr ? GetToolTipRecord(state) : nullptr;
}

// Reads from the context's settings at the time of the call. False when the context has no
// settings or the number cannot be read.
bool read_number(const MsgContext* context, WORD func_id, LONG* value)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    return MsgCtxGetSettings(context, &devmode, &settings) && dm_ReadNumber(func_id, devmode, settings, value);
}

// The rectangle an option names (its size-range record: left and top, right and bottom).
bool option_rect(DddContext* model, DddRecord* option, RECT* rect)
{
    const auto* o = reinterpret_cast<const DddOptionRecord*>(option);
    // Only options of kinds 13 and 14 are read as DddOptionRecord. The null test comes first
    // because the kind is read through the same pointer, and a size range of 0 names no record.
    if (o == nullptr || (option->kind != 13 && option->kind != 14) || o->size_range.a == 0)
        return false;
    DddRecord* range = nullptr;
    if (ddd_GetRecordById(DDD_FULL, &model->primary, &model->base, kSizeRangeKind,
                          static_cast<WORD>(o->size_range.a), 0, &range) != DDD_OK)
        return false;
    // The two pairs hold corners and not sizes, whatever their fields are called: pair_a is left
    // and top, pair_b right and bottom. They are copied out before the record is freed.
    const auto* r = reinterpret_cast<const DddSizeRangeRecord*>(range);
    *rect = RECT{r->pair_a.width, r->pair_a.height, r->pair_b.width, r->pair_b.height};
    ddd_FreeRecordByKind(&range, kSizeRangeKind);
    return true;
}

// The part's rectangle of the picture: the one the rectangle setting's current option names,
// else the first any of its options names.
bool part_rect(MsgContext* context, DddContext* model, WORD func_id, RECT* rect)
{
    LONG value = 0;
    if (!read_number(context, func_id, &value))
        return false;
    DddRecord* option = nullptr;
    bool found = false;
    if (ddd_GetSettingValueRecord(DDD_FULL, &model->primary, &model->base, func_id, &value, nullptr, &option,
                                  nullptr) == DDD_OK) {
        found = option_rect(model, option, rect);
        // Freed whether or not the option named a rectangle, before the pointer is used again by
        // the loop.
        ddd_FreeRecordByKind(&option, -1);
    }
    // Runs only when the current option gave nothing. Positions start at 1, and the first that
    // cannot be read ends the search without a rectangle.
    for (WORD position = 1; !found; ++position) {
        WORD kind = 0;
        if (ddd_GetSettingItem(DDD_FULL, &model->primary, &model->base, func_id, position, &kind, &option) != DDD_OK)
            break;
        found = option_rect(model, option, rect);
        ddd_FreeRecordByKind(&option, -1);
    }
    return found;
}

// The manual feed's text: the paper source's option of that source.
bool manual_feed_text(MsgContext* context, WCHAR* out)
{
    OptionList* list = nullptr;
    if (GetOptionList(MsgCtxGetWindow(context), GetResourceInstance(), MsgCtxGetModel(context), FUNC_PAPER_SOURCE, nullptr,
                      &list) != 0)
        return false;
    // The value is passed by address, together with the list's value type that says how to compare
    // it.
    const ULONG_PTR source = kManualFeedSource;
    const LONG index = FindOptionIndex(list, &source, list->value_type);
    const WCHAR* name = index >= 0 ? OptionList_GetName(list, index) : nullptr;
    // The name belongs to the list, so it is copied before the list is released.
    if (name != nullptr)
        CopyTipText(out, kPartTipChars, name);
    // Every successful GetOptionList needs its release, so this runs without a name too.
    ReleaseOptionList(MsgCtxGetWindow(context), FUNC_PAPER_SOURCE);
    return name != nullptr;
}

}  // namespace

// Collects the bits of all tray records until a position cannot be read. Trays 1, 2 and 265 give
// 0x1 | 0x4 | 0x80 = 0x85. Codes without a bit are passed over, and a code met twice changes
// nothing.
DWORD GetModelPartMask(DddContext* model)
{
    if (model == nullptr)
        return 0;
    DWORD mask = 0;
    for (WORD position = 1;; ++position) {
        DddRecord* tray = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, kTrayKind, position, &tray) != DDD_OK)
            break;
        for (const PartBit& bit : kPartBits)
            if (bit.code == tray->id)
                mask |= bit.mask;
        ddd_FreeRecordByKind(&tray, kTrayKind);
    }
    return mask;
}

int CreateToolTips(HWND dialog)
{
    SheetState* state = GetPageSheetState(dialog);
    if (state == nullptr)
        return 0;
    // The record is made once for the sheet, and a later call is content with the one it finds.
    if (GetToolTipRecord(state) != nullptr)
        return 1;
    // The tooltip window is not made here. It has to be in the sheet state already, otherwise no
    // record is made and the later steps do nothing.
    HWND tips = GetSheetWindow(state, WINDOW_MAIN_PAGE);
    const DWORD mask = GetModelPartMask(state->model);
    if (tips == nullptr || mask == 0)
        return 0;
    auto* record = static_cast<ToolTipRecord*>(std::calloc(1, sizeof(ToolTipRecord)));
    if (record == nullptr)
        return 0;
    record->tips = tips;
    record->part_mask = mask;
    // From here on the sheet state owns the record, and FreeToolTipRecord gives it back.
    SetToolTipRecord(state, record);
    return 1;
}

int RegisterToolTips(HWND dialog)
{
    ToolTipRecord* record = record_of(dialog);
    if (record == nullptr)
        return 0;
    int all = 1;
    for (const PrinterPartTip* row = PrinterPartTipTable; row->part_id != 0; ++row)
        if ((record->part_mask & row->mask) != 0)
            all &= AddToolTip(dialog, record->tips, row->part_id, TTF_SUBCLASS, u"") ? 1 : 0;
    return all;
}

// Finds the tray's entry for the value of the first setting and turns its feed value into a mode.
// In modes 2 and 3 ComposePartTipText names the current options, in mode 1 the first option of the
// first setting.
int GetPartTipMode(MsgContext* context, DddContext* model, WORD part_id, LONG first, LONG second, int* mode)
{
    if (model == nullptr || mode == nullptr)
        return 0;
    *mode = 1;
    DddRecord* tray = nullptr;
    if (ddd_GetSettingValueRecord(DDD_FULL, &model->primary, &model->base, FUNC_SOURCE_CLASSES, &part_id, nullptr,
                                  &tray, nullptr) != DDD_OK)
        return 0;
    SheetState* state = context != nullptr ? GetPageSheetState(MsgCtxGetWindow(context)) : nullptr;
    DWORD flags[3] = {};
    // The context may be null here. Without a sheet state or its flags the direction plays no
    // part.
    const bool by_direction = state != nullptr && GetSheetModelFlags(state, flags) &&
                              (flags[0] & kFeedByDirectionFlag) != 0;
    for (WORD n = 1;; ++n) {
        SHORT key = 0, feed = 0;
        // Running out of entries is no error: the mode stays 1 and the result is still 1.
        if (ddd_GetValueClassEntry(tray, n, &key) != DDD_OK)
            break;
        // Both sides are cut to 16 bits without sign, since the key is a SHORT and the setting a
        // LONG. A key of -1 thus matches 65535.
        if (static_cast<WORD>(key) != static_cast<WORD>(first))
            continue;
        if (ddd_GetValueClassValue(tray, n, &feed) != DDD_OK)
            break;
        switch (feed) {
        case 3: *mode = 2; break;
        case 0: *mode = 3; break;
        // The one case that needs the second setting: mode 2 when the flag is set and the second
        // value is 2, otherwise 1.
        case 1: *mode = by_direction && second == 2 ? 2 : 1; break;
        case 2: *mode = 2; break;  // with or without the flag
        default: break;
        }
        // Leaves the loop and not just the switch, so the first matching entry decides.
        break;
    }
    ddd_FreeRecordByKind(&tray, kTrayKind);
    return 1;
}

int ComposePartTipText(MsgContext* context, DddContext* model, WORD part_id, WORD first_id, WORD second_id,
                       WCHAR* out)
{
    LONG first = 0, second = 0;
    int mode = 1;
    // The order matters: both numbers must have been read before GetPartTipMode can use them.
    if (out == nullptr || !read_number(context, first_id, &first) || !read_number(context, second_id, &second) ||
        !GetPartTipMode(context, model, part_id, first, second, &mode))
        return 0;
    if (mode == 2 || mode == 3) {
        const WCHAR* paper = nullptr;
        const WCHAR* feed = nullptr;
        if (!CtxGetCurOption(context, first_id, &paper) || !CtxGetCurOption(context, second_id, &feed))
            return 0;
        // The two names are joined with nothing in between, so any space has to come from the
        // names themselves.
        const std::u16string text = std::u16string(paper) + feed;
        CopyTipText(out, kPartTipChars, text.c_str());
        return 1;
    }
    DddValueRecord* option = nullptr;
    WORD status = 0;
    // Position 1 is the first option, whatever the current value is.
    if (!ddd_GetOptionItem(model, first_id, 1, &option, &status))
        return 0;
    CopyTipText(out, kPartTipChars, option->name);
    ddd_FreeValueRecord(option);
    return 1;
}

int UpdatePreviewToolTips(MsgContext* context, HWND dialog)
{
    SheetState* state = GetPageSheetState(dialog);
    ToolTipRecord* record = state != nullptr ? GetToolTipRecord(state) : nullptr;
    void* devmode = nullptr;
    void* settings = nullptr;
    if (record == nullptr || state->model == nullptr || !MsgCtxGetSettings(context, &devmode, &settings))
        return 0;
    RECT picture{};
    // The parts' rectangles count from the corner of the picture, the tools' from the dialog, so
    // the picture's place is needed for every row.
    if (!GetCtrlRectInDialog(dialog, kPrinterPictureCtrl, &picture))
        return 0;
    for (const PrinterPartTip* row = PrinterPartTipTable; row->part_id != 0; ++row) {
        if ((record->part_mask & row->mask) == 0)
            continue;
        LONG installed = 0;
        if (!read_number(context, row->installed_func_id, &installed))
            return 0;
        // Each row writes into a buffer of its own in the record, chosen by its slot.
        WCHAR* text = record->texts[row->slot];
        RECT rect{};
        if (installed != 0) {
            if (!part_rect(context, state->model, row->rect_func_id, &rect))
                return 0;
            // For a picture at (20, 30) the part rectangle (5, 6, 45, 26) becomes (25, 36, 65,
            // 56).
            rect = RECT{rect.left + picture.left, rect.top + picture.top, rect.right + picture.left,
                        rect.bottom + picture.top};
            WORD linked[3] = {};
            // Manual feed takes its text straight from the paper source list. The other parts
            // first need the two settings linked to them.
            const bool composed =
                row->part_id == kManualFeedPart
                    ? manual_feed_text(context, text)
                    : GetLinkedFuncIds(row->part_id, linked) &&
                          ComposePartTipText(context, state->model, row->part_id, linked[0], linked[1], text);
            // The first failure ends the update. Rows already done keep their new place and text,
            // later rows are left as they were.
            if (!composed || !SetToolRect(dialog, record->tips, row->part_id, TTF_SUBCLASS, &rect) ||
                !UpdateToolTipText(dialog, record->tips, row->part_id, TTF_SUBCLASS, text))
                return 0;
        } else if (!SetToolRect(dialog, record->tips, row->part_id, TTF_SUBCLASS, &rect)) {
            return 0;
        }
    }
    return 1;
}

void FreeToolTipRecord(SheetState* state)
{
    if (state == nullptr)
        return;
    std::free(GetToolTipRecord(state));
    // Without this a later CreateToolTips would take the freed record for a live one and return 1.
    SetToolTipRecord(state, nullptr);
}

LONG_PTR PrinterPictureItemHandler(MsgContext* context, UINT message, WPARAM wparam, LPARAM lparam,
                                   const CtrlInfo* ctrl, void* descriptor)
{
    // The preview's own handling comes first and for every message, even when the tooltips then
    // have nothing to do.
    PreviewItemHandler(context, message, wparam, lparam, ctrl, descriptor);
    if (context == nullptr || ctrl == nullptr)
        return 0;
    if (message == WM_INITDIALOG) {
        // The tools are added only once a record exists. A model without known parts has none, and
        // its picture simply stays without tips.
        if (CreateToolTips(MsgCtxGetWindow(context)))
            RegisterToolTips(MsgCtxGetWindow(context));
    } else if (IsShowMessage(message, lparam)) {
        // The texts follow the settings only at this point, when the page is shown. The result is
        // dropped, since a failed update must not keep the picture from showing.
        UpdatePreviewToolTips(context, MsgCtxGetWindow(context));
    }
    return 0;
}
