// The custom paper sizes dialog: its procedure, the slot list, the size edits with their
// up-downs and units, the user's names, and the buttons.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/settings/units.h"
#include "driver_core/stored_settings/pd_settings_block.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/common/margin_checks.h"
#include "driver_ui/common/number_rules.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/common/size_text.h"
#include "driver_ui/common/value_text.h"
#include "driver_ui/pages/custom_paper/custom_paper.h"
#include "driver_ui/pages/user_size/size_messages.h"
#include "driver_ui/pages/user_size/unit_labels.h"
#include "driver_ui/sheet/msg_dispatch.h"
#include "driver_ui/sheet/page_margins.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// The same tab number goes to RunFrameworkPage and to the context that size_fits builds, so both
// must name this dialog alike.
constexpr int kCustomPaperTab = 24;
constexpr int kMessageCaption = 265;
constexpr int kSeparatorString = 9241;
constexpr int kWidthKey = 9214, kLengthKey = 9213, kLabelSuffix = 466;
constexpr int kSizeEditChars = 20;
constexpr int kTypedChars = 33;
constexpr int kLineChars = 160;
constexpr int kLabelChars = 128;
// A list box takes its tab stops in dialog template units, not pixels, so they follow the dialog's
// font.
constexpr int kListTabStops[] = {70, 120};
constexpr WORD kNameCheckFlags = 514;
// SetUnitLabels gets no count, so the zero closes this array. kSizeCtrls below has none because it
// is walked by a range-for; a zero there would be taken for a control.
const int kUnitLabels[] = {kWidthUnit, kLengthUnit, 0};
const int kSizeCtrls[] = {kWidthEdit, kWidthSpin, kWidthRange, kWidthUnit,
                          kLengthEdit, kLengthSpin, kLengthRange, kLengthUnit};

enum Side { WIDTH = 0, LENGTH = 1 };

// The sheet is looked up from the window each time, so helpers need only the dialog handle. The
// result can be null, and callers that use it directly test for that.
SheetState* sheet_of(HWND dialog)
{
    return GetPageSheetState(dialog);
}

// Null before the list is built or when the window has no sheet. The command and scroll handlers
// test for it before touching a slot.
CustomPaperSlot* slots_of(HWND dialog)
{
    SheetState* sheet = sheet_of(dialog);
    return sheet != nullptr ? sheet->custom_paper_slots : nullptr;
}

// Formatting and parsing both take the character from here, so a size that the dialog writes into
// an edit reads back the same way. An absent or empty string gives a full stop.
WCHAR separator()
{
    WCHAR text[4] = {};
    return LoadStringW(GetResourceInstance(), kSeparatorString, text, 4) > 0 && text[0] != 0 ? text[0] : u'.';
}

// With no line selected the first slot is meant. The line number serves directly as the slot
// index, which holds only while the list box keeps the order in which fill_list adds the lines; a
// sorted list would break it.
int selected_slot(HWND dialog)
{
    const LRESULT line = SendDlgItemMessageW(dialog, kSlotList, LB_GETCURSEL, 0, 0);
    return line == LB_ERR ? 0 : static_cast<int>(line);
}

// False also when the unit flags cannot be had, so the limits then stay as converted.
bool rounds_to_tens(HWND dialog)
{
    DWORD flags[2] = {0, 0};
    return GetUnitFlags(sheet_of(dialog), flags) && flags[1] != 0;
}

// Rounds to the nearest ten, halves upwards: 824 gives 829 / 10 * 10 = 820, and 825 gives 830. The
// integer division does the cutting, so this is meant for values of zero and above.
LONG round_tens(LONG value)
{
    return (value + 5) / 10 * 10;
}

// A length in 0.1 mm as the edits show it, and back.
LONG to_unit(LONG tenths, int unit)
{
    // Millimetre values pass unchanged, since the edit then counts in the same 0.1 mm as the slot;
    // only inches are converted.
    return unit == SIZE_UNIT_INCH ? MmToInch(tenths) : tenths;
}

LONG from_unit(LONG value, int unit)
{
    return unit == SIZE_UNIT_INCH ? InchToMm(value) : value;
}

// The slot's range of one side in the edit unit.
void range_in_unit(HWND dialog, const CustomPaperSlot* slot, int side, int unit, LONG* low, LONG* high)
{
    *low = to_unit(side == WIDTH ? slot->min_width : slot->min_length, unit);
    *high = to_unit(side == WIDTH ? slot->max_width : slot->max_length, unit);
    // Rounding can move a limit slightly outside the slot's true range. Whoever converts a value
    // checked against these limits back to 0.1 mm must therefore clamp it again to the slot's own
    // minimum and maximum, as accept_side and CustomPaperScroll do.
    if (unit == SIZE_UNIT_INCH && rounds_to_tens(dialog)) {
        *low = round_tens(*low);
        *high = round_tens(*high);
    }
}

std::u16string size_text(LONG value, int unit)
{
    WCHAR text[kSizeEditChars + 1] = {};
    FormatSizeText(value, text, kSizeEditChars + 1, unit, separator());
    return text;
}

void show_side(HWND dialog, const CustomPaperSlot* first, const CustomPaperSlot* slot, int side)
{
    LONG value = to_unit(side == WIDTH ? slot->width : slot->length, first->unit);
    // In inches the limits may be rounded while the stored size is not, so a size at the very edge
    // could show outside the range printed beside it. Clamping keeps the two in agreement. Only
    // the text is affected; the slot keeps its value. In millimetres the stored size is shown as
    // it is.
    if (first->unit == SIZE_UNIT_INCH) {
        LONG low = 0, high = 0;
        range_in_unit(dialog, slot, side, first->unit, &low, &high);
        value = value < low ? low : value > high ? high : value;
    }
    SetDlgItemTextW(dialog, side == WIDTH ? kWidthEdit : kLengthEdit, size_text(value, first->unit).c_str());
}

// The first slot stands for the whole list here, as the limits are the same for every slot. It has
// to run again whenever the unit changes, because the limits are written out in that unit.
void show_ranges(HWND dialog, const CustomPaperSlot* first)
{
    for (int side : {WIDTH, LENGTH}) {
        LONG low = 0, high = 0;
        range_in_unit(dialog, first, side, first->unit, &low, &high);
        const std::u16string value = u" (" + size_text(low, first->unit) + u"-" + size_text(high, first->unit) + u")";
        WCHAR label[kLabelChars] = {};
        // If the label cannot be composed, the control keeps the text it had.
        if (ResourceValueText(GetResourceInstance(), label, kLabelChars, side == WIDTH ? kWidthString : kLengthString,
                              side == WIDTH ? kWidthKey : kLengthKey, kLabelSuffix, value.c_str()))
            SetDlgItemTextW(dialog, side == WIDTH ? kWidthRange : kLengthRange, label);
    }
    SetUnitLabels(dialog, first->unit, kUnitLabels);
}

// The list lines take their unit from the sheet's flags and not from the dialog's millimetre and
// inch buttons. Both fields are brought to 0 or 1, and both are 0 when the flags are unknown.
SlotLineUnit line_unit(HWND dialog)
{
    DWORD flags[2] = {0, 0};
    const bool known = GetUnitFlags(sheet_of(dialog), flags) != 0;
    return SlotLineUnit{known && flags[0] != 0 ? 1 : 0, known && flags[1] != 0 ? 1 : 0};
}

// The list filled again, keeping its top line and selection.
void fill_list(HWND dialog, CustomPaperSlot* slots)
{
    HWND list = GetDlgItem(dialog, kSlotList);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT chosen = SendMessageW(list, LB_GETCURSEL, 0, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const SlotLineUnit unit = line_unit(dialog);
    for (CustomPaperSlot* slot = slots; slot != nullptr; slot = slot->next) {
        WCHAR line[kLineChars] = {};
        FormatSlotLine(GetResourceInstance(), slot->form_name, slot->width, slot->length, slot->user_name, unit, line,
                       kLineChars);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    SendMessageW(list, LB_SETTOPINDEX, top == LB_ERR ? 0 : static_cast<WPARAM>(top), 0);
    // Selecting a line by message sends no LBN_SELCHANGE, so the edits are not refreshed from
    // here; a caller that moves to another slot has to call show_slot itself.
    SendMessageW(list, LB_SETCURSEL, chosen == LB_ERR ? 0 : static_cast<WPARAM>(chosen), 0);
}

void enable_name(HWND dialog, bool enabled)
{
    EnableWindow(GetDlgItem(dialog, kNameLabel), enabled ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, kNameEdit), enabled ? TRUE : FALSE);
}

void show_slot(HWND dialog, CustomPaperSlot* slots)
{
    CustomPaperSlot* slot = CustomPaperSlotAt(slots, selected_slot(dialog));
    if (slot == nullptr)
        return;
    show_side(dialog, slots, slot, WIDTH);
    show_side(dialog, slots, slot, LENGTH);
    // There is no separate flag for a name of the user's own: an empty user_name means none.
    // Clearing the first character is thus enough to switch it off.
    const bool named = slot->user_name[0] != 0;
    CheckDlgButton(dialog, kOwnNameCheck, named ? BST_CHECKED : BST_UNCHECKED);
    // Setting the text makes the edit send EN_CHANGE, which runs take_typed_name for the selected
    // slot. The selection must therefore already be on the slot being shown, or its name would go
    // into another one.
    SetDlgItemTextW(dialog, kNameEdit, named ? slot->user_name : u"");
    // A stored name is the administrators' to change.
    enable_name(dialog, named && IsUserAdmin());
}

// The size check of the framework for the slot's paper: 1 when the size fits its margins.
bool size_fits(HWND dialog, const CustomPaperSlot* slot, int side, LONG tenths)
{
    // SetPaperMargin works on a message context, so a temporary one is made up as if a command had
    // come from this dialog, and is released again before returning. When the memory cannot be had
    // the size counts as not fitting.
    auto* context = static_cast<MsgContext*>(std::calloc(1, sizeof(MsgContext)));
    if (context == nullptr)
        return false;
    InitMsgContext(context, WM_COMMAND, dialog, GetParent(dialog), kCustomPaperTab, WINDOW_SUB_DIALOG);
    const LONG no_quad[4] = {0, 0, 0, 0};
    const int fits = SetPaperMargin(context, no_quad, slot->paper_code, side == WIDTH ? AXIS_WIDTH : AXIS_LENGTH,
                                    tenths, SIZE_EDIT);
    FreeMsgContext(context);
    return fits != -1;
}

void warn(HWND dialog, int message_id, const WCHAR* text = nullptr)
{
    // A text composed by the caller is announced with TEXT_GIVEN in place of the message number;
    // without one the resource string of that number is shown.
    ShowResourceMessage(dialog, kMessageCaption, nullptr, MB_OK | MB_ICONWARNING, text != nullptr ? TEXT_GIVEN : message_id,
                        text);
}

void warn_range(HWND dialog, const CustomPaperSlot* first, const CustomPaperSlot* slot, int side)
{
    LONG low = 0, high = 0;
    range_in_unit(dialog, slot, side, first->unit, &low, &high);
    WCHAR what[kLabelChars] = {};
    LoadStringW(GetResourceInstance(), side == WIDTH ? kWidthString : kLengthString, what, kLabelChars);
    const std::u16string low_text = size_text(low, first->unit), high_text = size_text(high, first->unit);
    WCHAR* text = nullptr;
    // The composed text belongs to this function and is freed below. If it cannot be made, the
    // message goes out by its number, without the limits filled in; text is then still null, which
    // GlobalFree accepts.
    if (LoadFormatString(nullptr, &text, 0, kRangeMessage, what, low_text.c_str(), high_text.c_str()))
        warn(dialog, kRangeMessage, text);
    else
        warn(dialog, kRangeMessage);
    GlobalFree(text);
}

// Accepts the typed width or length of the selected slot: 1 when taken, 0 when refused (the
// stored value is shown again and the edit has the focus).
int accept_side(HWND dialog, CustomPaperSlot* first, int side)
{
    CustomPaperSlot* slot = CustomPaperSlotAt(first, selected_slot(dialog));
    // Without the right to change forms the size edits are disabled, and 1 is returned so that
    // nothing holds up the rest of the dialog.
    if (slot == nullptr || !first->may_edit_forms)
        return 1;
    const int edit = side == WIDTH ? kWidthEdit : kLengthEdit;
    WCHAR typed[kTypedChars] = {};
    GetDlgItemTextW(dialog, edit, typed, kTypedChars);
    const LONG value = ParseSizeText(typed, first->unit, separator());
    LONG low = 0, high = 0;
    range_in_unit(dialog, slot, side, first->unit, &low, &high);
    int refusal = 0;
    LONG tenths = 0;
    // The check runs in the edit's unit against the same limits that the label shows, so a value
    // the user reads as allowed is not refused for a rounding difference. A negative result counts
    // as out of range.
    if (value < 0 || value < low || value > high) {
        refusal = kRangeMessage;
    } else {
        tenths = from_unit(value, first->unit);
        const LONG min = side == WIDTH ? slot->min_width : slot->min_length;
        const LONG max = side == WIDTH ? slot->max_width : slot->max_length;
        // A value at a rounded inch limit can land just beyond the true one once converted, so it
        // is pulled back to the slot's range in 0.1 mm before it is checked further or stored.
        tenths = tenths < min ? min : tenths > max ? max : tenths;
        // The width may not pass a valid length, nor the length fall below a valid width.
        const LONG other = side == WIDTH ? slot->length : slot->width;
        const LONG other_min = side == WIDTH ? slot->min_length : slot->min_width;
        const LONG other_max = side == WIDTH ? slot->max_length : slot->max_width;
        // With a valid length of 2970, a width of 3000 is refused since 2970 < 3000, while 2970
        // itself passes: equal sides are allowed. A length outside its own range is left out of
        // the comparison, so a slot that holds such a value can still have its other side
        // corrected first.
        const bool other_valid = other >= other_min && other <= other_max;
        if (other_valid && (side == WIDTH ? other < tenths : other > tenths))
            refusal = side == WIDTH ? kWidthAboveLengthMessage : kLengthBelowWidthMessage;
        else if (!size_fits(dialog, slot, side, tenths))
            refusal = kSizeRefusedMessage;
    }
    if (refusal != 0) {
        // The message box and the SetFocus below move the focus, and each EN_KILLFOCUS on the way
        // would start another check and another message inside this one. The mark holds those
        // checks off until the focus has settled.
        first->skip_focus_check = 1;
        if (refusal == kRangeMessage)
            warn_range(dialog, first, slot, side);
        else if (refusal == kWidthAboveLengthMessage)
            ShowWidthAboveLengthMessage(dialog);
        else if (refusal == kLengthBelowWidthMessage)
            ShowLengthBelowWidthMessage(dialog);
        else
            warn(dialog, refusal);
        show_side(dialog, first, slot, side);
        SetFocus(GetDlgItem(dialog, edit));
        first->skip_focus_check = 0;
        // This has to come last. Rewriting the edit and moving the focus send commands of their
        // own, and CustomPaperCommand clears just_refused on every command except the click on OK.
        first->just_refused = 1;
        return 0;
    }
    (side == WIDTH ? slot->width : slot->length) = static_cast<WORD>(tenths);
    // The edit is rewritten from the stored value, so a clamped or loosely typed size appears as
    // it was really taken.
    show_side(dialog, first, slot, side);
    fill_list(dialog, first);
    return 1;
}

// The name typed, kept to its ANSI limit.
void take_typed_name(HWND dialog, CustomPaperSlot* first)
{
    CustomPaperSlot* slot = CustomPaperSlotAt(first, selected_slot(dialog));
    if (slot == nullptr)
        return;
    WCHAR* text = nullptr;
    // The text comes back in memory that is freed here after the copy. On a failure the slot keeps
    // the name it had.
    if (GetDlgTextLimited(dialog, kNameEdit, kSlotUserNameBytes, slot->user_name, &text, DLG_TEXT_EDIT) >= 0 &&
        text != nullptr) {
        lstrcpynW(slot->user_name, text, kSlotUserNameChars);
        GlobalFree(text);
    }
}

// The name's characters: 1 when they pass, else the refusal, the last change undone.
int accept_name(HWND dialog, CustomPaperSlot* first)
{
    CustomPaperSlot* slot = CustomPaperSlotAt(first, selected_slot(dialog));
    // With the box unchecked there is no name to judge, so whatever the edit holds passes.
    if (slot == nullptr || IsDlgButtonChecked(dialog, kOwnNameCheck) != BST_CHECKED)
        return 1;
    WCHAR typed[kSlotUserNameChars] = {};
    GetDlgItemTextW(dialog, kNameEdit, typed, kSlotUserNameChars);
    if (ValidateTextChars(typed, kNameSingleByteRanges, kNameDoubleByteRanges, nullptr, nullptr, kNameCheckFlags, 0))
        return 1;
    WCHAR what[kLabelChars] = {};
    LoadStringW(GetResourceInstance(), kPaperNameString, what, kLabelChars);
    WCHAR* text = nullptr;
    first->skip_focus_check = 1;
    if (LoadFormatString(nullptr, &text, 0, kNameRefusedMessage, what, 0, kSlotUserNameBytes, kSlotUserNameBytes, 7))
        warn(dialog, kNameRefusedMessage, text);
    else
        warn(dialog, kNameRefusedMessage);
    GlobalFree(text);
    first->skip_focus_check = 0;
    // take_typed_name has already stored the name as it was typed, refused characters included.
    // Undoing the edit alone would not be enough, so the text left after the undo is copied to the
    // slot too, provided it has 1 to 14 ANSI bytes.
    SendDlgItemMessageW(dialog, kNameEdit, EM_UNDO, 0, 0);
    WCHAR undone[kSlotUserNameChars] = {};
    GetDlgItemTextW(dialog, kNameEdit, undone, kSlotUserNameChars);
    const int bytes = AnsiByteCount(undone);
    if (bytes >= 1 && bytes <= kSlotUserNameBytes)
        lstrcpynW(slot->user_name, undone, kSlotUserNameChars);
    SetFocus(GetDlgItem(dialog, kNameEdit));
    // Set after the undo and the focus change, whose commands would clear it again.
    first->just_refused = 1;
    return 0;
}

// What the focused edit holds is accepted before OK goes on.
int accept_focused(HWND dialog, CustomPaperSlot* first)
{
    // OK can arrive while an edit still has the focus, for instance from the keyboard. No
    // EN_KILLFOCUS has then checked the edit, so the check is made here. Any other control with
    // the focus has nothing waiting.
    HWND focus = GetFocus();
    if (focus == GetDlgItem(dialog, kWidthEdit))
        return accept_side(dialog, first, WIDTH);
    if (focus == GetDlgItem(dialog, kLengthEdit))
        return accept_side(dialog, first, LENGTH);
    if (focus == GetDlgItem(dialog, kNameEdit))
        return accept_name(dialog, first);
    return 1;
}

// The list is freed before the dialog ends, so callers must not use a slot pointer after this.
// CustomPaperDestroy frees the same field again when the window goes, which is why the address of
// the sheet's pointer is passed and not the list itself.
void end_dialog(HWND dialog, INT_PTR result)
{
    SheetState* sheet = sheet_of(dialog);
    if (sheet != nullptr)
        FreeCustomPaperSlots(&sheet->custom_paper_slots);
    EndDialog(dialog, result);
}

// The sizes (with the permission) and the names into the sheet's settings and the printer's
// block, the forms first. 1, or 0 at the first failure.
int save_slots(HWND dialog, CustomPaperSlot* slots)
{
    SheetState* sheet = sheet_of(dialog);
    SheetRecord* record = GetPageData(dialog);
    if (sheet == nullptr || record == nullptr)
        return 0;
    void* devmode = record->current.devmode;
    void* settings = record->current.settings;
    // Here the sizes are left alone and the names go only to the sheet's own settings; neither the
    // forms nor the printer's block is written.
    if (!slots->may_edit_forms) {
        // Without the right to change the printer the names reach its settings with the sheet.
        int i = 0;
        for (CustomPaperSlot* slot = slots; slot != nullptr; slot = slot->next, ++i)
            if (!dm_WriteText(static_cast<WORD>(FUNC_SLOT_NAME_FIRST + i), devmode, settings, slot->user_name))
                return 0;
        return 1;
    }
    // OpenPrinterW takes a pointer to characters it may write to, so it gets a local copy of the
    // name.
    std::u16string name = sheet->printer_name != nullptr ? sheet->printer_name : u"";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults))
        return 0;
    // From here each step runs only while done is still 1, and every path reaches the free and the
    // close below. Earlier steps are not taken back after a failure; a later OK goes through all
    // the slots again from the first.
    int done = 1;
    for (CustomPaperSlot* slot = slots; done && slot != nullptr; slot = slot->next)
        done = WriteSlotForm(printer, slot);
    BYTE* block = static_cast<BYTE*>(std::calloc(1, kSheetSettingsBytes));
    // The printer's block is loaded first so that saving it changes only the slots' items and
    // keeps the rest.
    if (done && (block == nullptr || !LoadSettingsBlock(printer, block, sheet->model)))
        done = 0;
    int i = 0;
    for (CustomPaperSlot* slot = slots; done && slot != nullptr; slot = slot->next, ++i) {
        const WORD width = static_cast<WORD>(FUNC_SLOT_WIDTH_FIRST + i);
        const WORD length = static_cast<WORD>(FUNC_SLOT_LENGTH_FIRST + i);
        const WORD user_name = static_cast<WORD>(FUNC_SLOT_NAME_FIRST + i);
        // Every item is written twice: with the devmode into the sheet's settings, which the open
        // pages use, and without one into the block for the printer. The items are numbered by
        // position, so the third slot (i = 2) uses each first number plus 2, and the list must
        // stay in slot order.
        done = dm_WriteNumber(width, devmode, settings, slot->width) && dm_WriteNumber(width, nullptr, block, slot->width) &&
               dm_WriteNumber(length, devmode, settings, slot->length) &&
               dm_WriteNumber(length, nullptr, block, slot->length) &&
               dm_WriteText(user_name, devmode, settings, slot->user_name) &&
               dm_WriteText(user_name, nullptr, block, slot->user_name);
    }
    if (done && !SaveSettingsBlock(printer, block, sheet->model, 1))
        done = 0;
    std::free(block);
    ClosePrinter(printer);
    return done;
}

void press_ok(HWND dialog, CustomPaperSlot* slots)
{
    // The click on OK took the focus from an edit whose value was refused: that was its answer.
    if (slots->just_refused || !accept_focused(dialog, slots)) {
        // The mark stops one OK only. The next click finds it cleared and checks the values anew.
        slots->just_refused = 0;
        return;
    }
    // A write that fails is said so; the dialog stays open with the user's values.
    if (!save_slots(dialog, slots)) {
        warn(dialog, kSizesNotSavedMessage);
        return;
    }
    end_dialog(dialog, kCustomPaperOk);
}

// Only the working slots change here; the printer and the sheet's settings stay as they are until
// OK. Names always return to the form names, sizes only for a user who may change forms, and then
// to 2100 by 2970, that is 210 by 297 mm.
void press_defaults(HWND dialog, CustomPaperSlot* slots)
{
    for (CustomPaperSlot* slot = slots; slot != nullptr; slot = slot->next) {
        lstrcpynW(slot->user_name, slot->form_name, kSlotUserNameChars);
        if (slots->may_edit_forms) {
            slot->width = kMissingFormWidth;
            slot->length = kMissingFormLength;
        }
    }
    // The unit must be set before show_slot and show_ranges, which write their texts in it.
    slots->unit = GetLocaleMeasure(sheet_of(dialog)) == 1 ? SIZE_UNIT_INCH : SIZE_UNIT_MM;
    CheckRadioButton(dialog, kMillimetreRadio, kInchRadio, slots->unit == SIZE_UNIT_INCH ? kInchRadio : kMillimetreRadio);
    SendDlgItemMessageW(dialog, kSlotList, LB_SETCURSEL, 0, 0);
    fill_list(dialog, slots);
    SendDlgItemMessageW(dialog, kSlotList, LB_SETCURSEL, 0, 0);
    show_slot(dialog, slots);
    show_ranges(dialog, slots);
    // CustomPaperScroll finds the direction of a step by comparing with these positions, so they
    // are reset together with the controls. Resetting one without the other could turn the next
    // step the wrong way.
    slots->last_width_position = slots->last_length_position = 0;
    SendDlgItemMessageW(dialog, kWidthSpin, UDM_SETPOS, 0, 0);
    SendDlgItemMessageW(dialog, kLengthSpin, UDM_SETPOS, 0, 0);
}

}  // namespace

INT_PTR CustomPaperDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The framework calls these four handlers for their messages. Three of them find their slots
    // through the window's sheet; CustomPaperInit gets the sheet from lparam, as it is the one
    // that builds the list.
    return RunFrameworkPage(window, message, wparam, lparam, kCustomPaperTab, WINDOW_SUB_DIALOG,
                            {{SLOT_COMMAND, CustomPaperCommand},
                             {SLOT_INIT_DIALOG, CustomPaperInit},
                             {SLOT_VSCROLL, CustomPaperScroll},
                             {SLOT_DESTROY, CustomPaperDestroy}});
}

LONG_PTR CustomPaperInit(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    auto* record = reinterpret_cast<SheetRecord*>(lparam);
    SheetState* sheet = record != nullptr ? record->state : nullptr;
    if (sheet == nullptr) {
        EndDialog(window, -1);
        return 0;
    }
    // A list left in the sheet state from an earlier opening is released before the pointer is
    // overwritten.
    FreeCustomPaperSlots(&sheet->custom_paper_slots);
    if (!BuildCustomPaperSlots(sheet, record->current.settings, &sheet->custom_paper_slots)) {
        // -1 tells the caller that the dialog never opened, as distinct from the button numbers
        // that end_dialog returns.
        EndDialog(window, -1);
        return 0;
    }
    CustomPaperSlot* slots = sheet->custom_paper_slots;
    // The shared fields live in the first slot and must be filled before the helpers below, which
    // read the unit and the permission from it.
    slots->unit = GetLocaleMeasure(sheet) == 1 ? SIZE_UNIT_INCH : SIZE_UNIT_MM;
    slots->may_edit_forms = MayEditPrinterForms(sheet->printer_name);
    SendDlgItemMessageW(window, kSlotList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kListTabStops));
    // The framework's own initialisation goes before the filling, whose helpers look the sheet up
    // from the window and not from record. Its answer is kept and returned as the result of the
    // message.
    const LONG_PTR answer = OnSubDialogInitActivate(window, message, wparam, lparam, tab_id, args);
    fill_list(window, slots);
    show_ranges(window, slots);
    CheckRadioButton(window, kMillimetreRadio, kInchRadio, slots->unit == SIZE_UNIT_INCH ? kInchRadio : kMillimetreRadio);
    if (!slots->may_edit_forms)
        for (int id : kSizeCtrls)
            EnableWindow(GetDlgItem(window, id), FALSE);
    SendDlgItemMessageW(window, kWidthEdit, EM_LIMITTEXT, kSizeEditChars, 0);
    SendDlgItemMessageW(window, kLengthEdit, EM_LIMITTEXT, kSizeEditChars, 0);
    // This limit counts characters, while the name is limited in ANSI bytes: 14 double-byte
    // characters would take 28. The byte limit is kept by take_typed_name.
    SendDlgItemMessageW(window, kNameEdit, EM_LIMITTEXT, kSlotUserNameBytes, 0);
    SendDlgItemMessageW(window, kSlotList, LB_SETCURSEL, 0, 0);
    show_slot(window, slots);
    return answer;
}

LONG_PTR CustomPaperCommand(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int tab_id, SlotArgs* args)
{
    CustomPaperSlot* slots = slots_of(window);
    if (message != WM_COMMAND || slots == nullptr)
        return OnCtrlMessage(window, message, wparam, lparam, tab_id, args);
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    // A refusal on leaving an edit may be followed at once by the click on OK that caused it, and
    // only that click should be swallowed. Any other command in between means the user has gone
    // on, so the mark is dropped.
    if (!(id == kCustomPaperOk && code == BN_CLICKED))
        slots->just_refused = 0;
    switch (id) {
    case kSlotList:
        if (code == LBN_SELCHANGE)
            show_slot(window, slots);
        return 0;
    case kWidthEdit:
    case kLengthEdit:
        if (code == EN_KILLFOCUS && !slots->skip_focus_check)
            accept_side(window, slots, id == kWidthEdit ? WIDTH : LENGTH);
        return 0;
    case kNameEdit:
        // The name is stored at each change, but its characters are checked only when the edit
        // loses the focus or OK is pressed. The list line is renewed once the name has passed.
        if (code == EN_CHANGE)
            take_typed_name(window, slots);
        else if (code == EN_KILLFOCUS && !slots->skip_focus_check && accept_name(window, slots))
            fill_list(window, slots);
        return 0;
    case kOwnNameCheck:
        if (code == BN_CLICKED) {
            CustomPaperSlot* slot = CustomPaperSlotAt(slots, selected_slot(window));
            const bool on = IsDlgButtonChecked(window, kOwnNameCheck) == BST_CHECKED;
            // Unchecking discards the name, so checking the box again starts from an empty edit.
            // The slot must be cleared before the list is filled, or its line would still show the
            // old name.
            if (slot != nullptr && !on)
                slot->user_name[0] = 0;
            SetDlgItemTextW(window, kNameEdit, on && slot != nullptr ? slot->user_name : u"");
            enable_name(window, on);
            fill_list(window, slots);
        }
        return 0;
    case kMillimetreRadio:
    case kInchRadio:
        if (code == BN_CLICKED) {
            slots->unit = id == kInchRadio ? SIZE_UNIT_INCH : SIZE_UNIT_MM;
            // Slots keep 0.1 mm whatever the unit, so a change only rewrites the texts. The list
            // is not filled again, as its lines do not follow this choice.
            show_ranges(window, slots);
            show_slot(window, slots);
        }
        return 0;
    case kCustomPaperDefaults:
        if (code == BN_CLICKED)
            press_defaults(window, slots);
        return 0;
    case kCustomPaperOk:
        if (code == BN_CLICKED)
            press_ok(window, slots);
        return 0;
    case kCustomPaperCancel:
    case IDCANCEL:
        // Leaving this way drops the working slots and with them all changes. The return value is
        // the number of the command, so the caller can tell it from OK.
        end_dialog(window, id);
        return 0;
    default:
        return OnCtrlMessage(window, message, wparam, lparam, tab_id, args);
    }
}

// An up-down sends SB_THUMBPOSITION for each step, many of them while the button is held, and then
// SB_ENDSCROLL. The steps change the slot and its edit; the list is filled just once, at the end,
// when the next click may also warn again.
LONG_PTR CustomPaperScroll(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int, SlotArgs*)
{
    CustomPaperSlot* slots = slots_of(window);
    if (message != WM_VSCROLL || slots == nullptr || !slots->may_edit_forms)
        return 0;
    const int side = reinterpret_cast<HWND>(lparam) == GetDlgItem(window, kLengthSpin) ? LENGTH : WIDTH;
    CustomPaperSlot* slot = CustomPaperSlotAt(slots, selected_slot(window));
    if (slot == nullptr)
        return 0;
    if (LOWORD(wparam) == SB_ENDSCROLL) {
        slots->warned = 0;
        fill_list(window, slots);
        return 0;
    }
    if (LOWORD(wparam) != SB_THUMBPOSITION)
        return 0;
    const WORD position = HIWORD(wparam);
    WORD& last = side == WIDTH ? slots->last_width_position : slots->last_length_position;
    // The control's position serves only for the direction. A position that has risen or stayed
    // the same lowers the size: from 3 to 4 takes one off, from 3 to 2 adds one. Position 0 always
    // counts as up, so repeated steps there go on enlarging.
    const bool down = position != 0 && position >= last;
    // Remembered before any refusal below, so that the next step is compared with the control's
    // real position even if this one is not taken.
    last = position;
    WORD& stored = side == WIDTH ? slot->width : slot->length;
    LONG low = 0, high = 0;
    range_in_unit(window, slot, side, slots->unit, &low, &high);
    // A step is one unit of the edit, not of the slot: 2100 goes to 2099 or 2101 in millimetres,
    // while in inches the converted value moves by one and is converted back.
    LONG value = to_unit(stored, slots->unit) + (down ? -1 : 1);
    value = value < low ? low : value > high ? high : value;
    LONG tenths = from_unit(value, slots->unit);
    const LONG min = side == WIDTH ? slot->min_width : slot->min_length;
    const LONG max = side == WIDTH ? slot->max_width : slot->max_length;
    tenths = tenths < min ? min : tenths > max ? max : tenths;
    // A refused step leaves the slot and the edit as they were.
    if (!size_fits(window, slot, side, tenths)) {
        if (!slots->warned) {
            slots->warned = 1;
            warn(window, kSizeRefusedMessage);
        }
        return 0;
    }
    const LONG other = side == WIDTH ? slot->length : slot->width;
    if (side == WIDTH ? tenths > other : tenths < other) {
        // One warning for the click, however many steps its notifications make.
        if (!slots->warned) {
            slots->warned = 1;
            if (side == WIDTH)
                ShowWidthAboveLengthMessage(window);
            else
                ShowLengthBelowWidthMessage(window);
        }
        return 0;
    }
    // stored refers to the slot's own field, so this assignment is what changes the slot.
    stored = static_cast<WORD>(tenths);
    show_side(window, slots, slot, side);
    return 0;
}

// Catches a window that is closed without going through end_dialog, which would otherwise leave
// the list in the sheet state.
LONG_PTR CustomPaperDestroy(HWND window, UINT, WPARAM, LPARAM, int, SlotArgs*)
{
    SheetState* sheet = sheet_of(window);
    if (sheet != nullptr)
        FreeCustomPaperSlots(&sheet->custom_paper_slots);
    return 0;
}

namespace {

// Pairs of a control and its help number, closed by a pair of zeros; new pairs go before those.
// Controls that belong together share a number: the width's edit, up-down, range and unit (1010,
// 1029, 1275, 1278) all lead to 4210.
const int kCustomPaperHelp[] = {1286, 4200, 1273, 4200, 1010, 4210, 1029, 4210, 1275, 4210, 1278, 4210,
                                1011, 4220, 1030, 4220, 1276, 4220, 1279, 4220, 1565, 42010, 1566, 42020,
                                1564, 42000, 1014, 4230, 1274, 4230, 1204, 4230, 1304, 1190, 1306, 4250,
                                1305, 4260, 1320, 4205, 1341, 7777, 0,    0};
constexpr DWORD kCustomPaperHelpId = 4200;

}  // namespace

const CtrlTable kCustomPaperTable = {nullptr, 0, kCustomPaperHelpId, kCustomPaperHelp, nullptr, 0};
