// The printer's picture from the model data: every picture record whose conditions hold, drawn
// at its place; and the growing layer lists every preview is made of.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/setting_access.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_ui/sheet/previews/previews.h"
#include "driver_ui/sheet/previews/setting_ids.h"
#include "driver_ui/sheet/sheet_services.h"

namespace {

// Builds the stack of bitmaps for a picture control from the model's records of kind 9.
// BuildModelPreviewLayers walks the records by position, asks EvalPictureConditions whether the
// current settings show each one, and turns those that hold into bitmaps for AddPreviewLayer to
// append. EvalPictureConditions walks the and/or groups and hands single tests to
// EvalPreviewCondition, which looks a setting up in the condition's list of values. A layer list
// ends at an entry with a null bitmap, and its room count must travel with it from call to call.
constexpr int kFirstRoom = 10;
constexpr int kGrowth = 5;
// Entries that must be free beyond the terminator before an append. With room 10 the eighth layer
// still fits (10 - 7 - 1 = 2); the ninth finds 10 - 8 - 1 = 1 and grows the list to 15.
constexpr int kLeastFree = 2;
constexpr WORD kPictureKind = 9;

// Tests and links of the conditions.
constexpr BYTE kEqualsOne = 1;
constexpr BYTE kEqualsNone = 2;
// Matched against connector, while the two tests above are matched against op, so the shared value
// 2 does not clash. A connector other than 2, 3 or 4 acts as "and".
constexpr BYTE kOr = 2;
constexpr BYTE kEndOfGroup = 3;
constexpr BYTE kEndOfGroupToo = 4;

// Model info item 26 (the model flags) and the bit that leaves FuncID 4114 out of the pictures.
constexpr WORD kModelFlagsItem = 26;
constexpr DWORD kSkipOptionFlag = 0x100000;

// Answers of both evaluators. The errors are negative, so callers test for less than zero before
// they look at holds or fails.
constexpr int kHolds = 0;
constexpr int kFails = 1;
constexpr int kUnreadable = -1;
constexpr int kMissing = -2;

bool ends_group(BYTE link)
{
    return link == kEndOfGroup || link == kEndOfGroupToo;
}

// A setting's value as read, and a condition's value n, compared by the condition's type.
bool same_value(WORD type, const BYTE* wanted, WORD stride, const void* cell, WORD setting_type)
{
    // The condition's type picks the comparison; the setting's own type matters only for the whole
    // numbers, where it gives the width of the cell.
    switch (type) {
    case 1:
    case 4:
    case 5:
    case 10: {
        LONG a = 0, b = 0;
        // A value narrower than four bytes is widened by the zeros already in a; copying four
        // would take in bytes of the next value.
        std::memcpy(&a, wanted, stride >= 4 ? 4 : stride);
        std::memcpy(&b, cell, 4);
        // Rereads the cell at the setting's own width and sign: a SHORT of -5 has to compare as
        // -5, not as the 65531 its low 16 bits give unsigned.
        if (setting_type == 2 || setting_type == 3)
            b = setting_type == 2 ? *static_cast<const SHORT*>(cell) : *static_cast<const WORD*>(cell);
        else if (setting_type == 8)
            b = *static_cast<const BYTE*>(cell);
        // Type 1 compares truth only, so a wanted 1 matches a setting of 5; the other types need
        // the same number.
        return type == 1 ? (a != 0) == (b != 0) : a == b;
    }
    case 2:
    case 3: {
        WORD a = 0;
        std::memcpy(&a, wanted, 2);
        return a == *static_cast<const WORD*>(cell);
    }
    case 8:
        return wanted[0] == *static_cast<const BYTE*>(cell);
    case 6: {
        const WCHAR* text = nullptr;
        // For text the cell holds a pointer to the string, while the wanted text lies inline in
        // the table.
        std::memcpy(&text, cell, sizeof text);
        if (text == nullptr)
            return false;
        const auto* a = reinterpret_cast<const WCHAR*>(wanted);
        std::size_t i = 0;
        for (; a[i] != 0 && a[i] == text[i]; ++i) {
        }
        // The loop stops at the first difference or at the end of the wanted text, so equality
        // here means both ended together: "ab" against "abc" stops at 2 and compares 0 with 'c'.
        return a[i] == text[i];
    }
    default:
        return false;
    }
}

// Whether a condition takes part for the control: the options picture (1310) looks only at the
// device options, the others at all but 4114 on models that leave it out.
bool counts(DddContext* model, int ctrl_id, WORD func_id)
{
    if (ctrl_id == kOptionsPictureCtrl)
        return (func_id >= FUNC_DEVICE_OPTIONS_FIRST && func_id <= FUNC_DEVICE_OPTIONS_LAST) ||
               func_id == FUNC_OPTION_PANEL;
    return !(func_id == FUNC_OPTION_SKIPPED_BY_FLAG &&
             (ddd_GetInfoValue(&model->primary, kModelFlagsItem, 4, 0) & kSkipOptionFlag) != 0);
}

}  // namespace

WORD AddPreviewLayer(BitmapLayer** layers, int* room, HBITMAP bitmap, LONG x, LONG y)
{
    // The bitmap is handed over with the call: both failure paths delete it, so the caller must
    // not use or delete it afterwards, whatever the answer.
    if (layers == nullptr || room == nullptr || bitmap == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return PICTURE_BAD_ARGUMENT;
    }
    int used = 0;
    if (*layers != nullptr)
        while ((*layers)[used].bitmap != nullptr)
            ++used;
    if (*layers == nullptr || *room - used - 1 < kLeastFree) {
        const int grown = *layers == nullptr ? kFirstRoom : *room + kGrowth;
        // The old room is ignored when there is no list yet, so a caller may start with a null
        // list and room 0.
        auto* list = static_cast<BitmapLayer*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(grown) * sizeof(BitmapLayer)));
        // The old list and its room stay as they were, so the caller can still free the layers
        // gathered so far.
        if (list == nullptr) {
            DeleteObject(bitmap);
            return PICTURE_NO_MEMORY;
        }
        if (*layers != nullptr) {
            // Only the handles move to the new block, so the old one is freed without deleting its
            // bitmaps.
            std::memcpy(list, *layers, static_cast<std::size_t>(used) * sizeof(BitmapLayer));
            GlobalFree(*layers);
        }
        *layers = list;
        *room = grown;
    }
    (*layers)[used] = BitmapLayer{bitmap, x, y};
    (*layers)[used + 1] = BitmapLayer{};
    return PICTURE_OK;
}

int EvalPreviewCondition(DddContext* model, const void* devmode, const void* settings, DddElement* condition)
{
    if (model == nullptr || condition == nullptr)
        return kMissing;
    WORD type = 0;
    LONG length = 0;
    ULONGLONG cell = 0;
    // The setting is read before the table is loaded, so an unreadable setting is an error even
    // where the table would be missing too.
    if (dm_GetValue(static_cast<WORD>(condition->func_id), devmode, settings, &type, &length, &cell) != 0)
        return kUnreadable;
    // A table of values that cannot be loaded does not hide the picture.
    DddImage* image = condition->image != nullptr ? condition->image : &model->primary;
    if (ddd_LoadTableData(image, condition) != DDD_OK)
        return kHolds;
    const DddValue& values = condition->value;
    // Missing data counts as an empty list: the equals-one test then fails and the equals-none
    // test holds.
    const WORD count = values.data != nullptr ? condition->value_count : 0;
    const WORD stride = values.element_size != 0 ? values.element_size : static_cast<WORD>(values.length);
    bool found = false;
    for (WORD n = 0; n < count && !found; ++n) {
        const BYTE* wanted = static_cast<const BYTE*>(values.data) + static_cast<std::size_t>(n) * stride;
        found = same_value(values.type, wanted, stride, &cell, type);
    }
    if (condition->op == kEqualsOne)
        return found ? kHolds : kFails;
    if (condition->op == kEqualsNone)
        return found ? kFails : kHolds;
    // An unknown test hides the picture.
    return kFails;
}

// "Or" binds tighter than "and", and groups are alternatives. Take A or B, and C, end; D, end: if
// A holds, B is passed over unread and C decides; if C fails, the walk goes on at D. A single
// error ends the walk, but a condition passed over cannot raise one.
int EvalPictureConditions(DddContext* model, int ctrl_id, const void* devmode, const void* settings,
                          DddElement* conditions, WORD count)
{
    if (count == 0)
        return kHolds;
    if (conditions == nullptr)
        return kMissing;
    bool held = false;
    WORD i = 0;
    while (i < count) {
        DddElement& c = conditions[i];
        // A condition that does not count is taken as failed, not as absent: alone in a group, it
        // makes that group fail.
        int answer = kFails;
        if (counts(model, ctrl_id, static_cast<WORD>(c.func_id))) {
            answer = EvalPreviewCondition(model, devmode, settings, &c);
            if (answer < 0)
                return answer;
        }
        held = answer == kHolds;
        if (held) {
            if (ends_group(c.connector))
                return kHolds;
            if (c.connector == kOr) {
                // The rest of the or-chain is passed over, up to its last member.
                WORD j = static_cast<WORD>(i + 1);
                while (j < count && conditions[j].connector == kOr)
                    ++j;
                if (j >= count || ends_group(conditions[j].connector))
                    return kHolds;
                i = static_cast<WORD>(j + 1);
                continue;
            }
            ++i;
            continue;
        }
        if (c.connector == kOr) {
            ++i;  // the next alternative
            continue;
        }
        // The group failed: the walk goes on after its end. A group that never ends is the
        // last, so nothing after it can show the record.
        WORD end = i;
        while (end < count && !ends_group(conditions[end].connector))
            ++end;
        if (end >= count)
            return kFails;
        i = static_cast<WORD>(end + 1);
    }
    // Reached when the list runs out without an end mark after the last condition looked at; that
    // condition's result then decides.
    return held ? kHolds : kFails;
}

WORD BuildModelPreviewLayers(HINSTANCE module, HWND page, int ctrl_id, BitmapLayer** layers, HPALETTE* palette)
{
    if (layers == nullptr)
        return PICTURE_BAD_ARGUMENT;
    *layers = nullptr;
    SheetRecord* record = GetPageData(page);
    SheetState* state = GetPageSheetState(page);
    HWND control = GetDlgItem(page, ctrl_id);
    if (record == nullptr || state == nullptr || state->model == nullptr || control == nullptr)
        return PICTURE_BAD_ARGUMENT;
    DddContext* model = state->model;
    int room = 0;
    WORD answer = PICTURE_OK;
    // Positions start at 1 and run until the reader reports the record absent, which is the normal
    // end. Layers keep the order of the records.
    for (WORD position = 1;; ++position) {
        DddRecord* found = nullptr;
        const WORD code = ddd_GetRecordByIndex(DDD_FULL, &model->primary, &model->base, kPictureKind, position, &found);
        if (code == DDD_ABSENT)
            break;
        if (code != DDD_OK) {
            answer = PICTURE_MODEL_DATA;
            break;
        }
        auto* picture = reinterpret_cast<DddCondPictureRecord*>(found);
        const int shown = EvalPictureConditions(model, ctrl_id, record->current.devmode, record->current.settings,
                                                picture->conditions.items, picture->conditions.count);
        // One unreadable setting gives up the whole preview instead of leaving out a single
        // picture. The record is freed here because the loop is left before the common clean-up.
        if (shown < 0) {
            ddd_FreeRecordByKind(&found, kPictureKind);
            answer = shown == kUnreadable ? PICTURE_NO_SETTING : PICTURE_BAD_ARGUMENT;
            break;
        }
        SHORT x = 0, y = 0;
        BYTE* packed = nullptr;
        DWORD size = 0;
        if (shown == kHolds &&
            ddd_GetConditionalPicture(&model->primary, &model->base, found, &x, &y, &packed, &size) == DDD_OK) {
            HBITMAP bitmap = nullptr;
            // A picture that cannot be made is left out.
            if (CreateBitmapFromDib(module, control, packed, size, palette, &bitmap) == PICTURE_OK &&
                AddPreviewLayer(layers, &room, bitmap, static_cast<WORD>(x), static_cast<WORD>(y)) != PICTURE_OK)
                answer = PICTURE_NO_MEMORY;
        }
        // Runs for hidden records as well; packed is then still null, which free accepts.
        std::free(packed);
        ddd_FreeRecordByKind(&found, kPictureKind);
        if (answer != PICTURE_OK)
            break;
    }
    // A failure hands back no partial list, but a palette already made stays with the caller to
    // delete.
    if (answer != PICTURE_OK) {
        FreeGdiObjectArray(*layers);
        *layers = nullptr;
    }
    return answer;
}
