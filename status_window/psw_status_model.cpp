// The status model: which state row "CurrentStatus" selects, the status, recovery and warning
// texts with the printer's error code, the toner rows and the colour-out flag.
#include <cstring>

#include "status_window/psw_context.h"
#include "platform/win32/wsprintf.h"

namespace {

constexpr int kStatusTextChars = 320;
// Size of the buffers that single strings are loaded into; a longer string arrives cut to 255
// characters and its terminator.
constexpr int kOtherTextChars = 256;
constexpr int kFormatChars = 1025;  // what wsprintfW may write

constexpr int kControlStatusText = 201;
constexpr int kControlRecoveryLabel = 121;
constexpr int kControlRecoveryText = 211;
constexpr int kControlWarningText = 131;
// First id of four consecutive controls, like kControlStateText and kControlGauge: a row from 0 to
// 3 is added, so cyan in row 1 has icon 431 and text 441.
constexpr int kControlStateIcon = 430;
constexpr int kControlStateText = 440;
constexpr int kControlGauge = 203;

// A detail of 0 or of all ones means there is none, and the error code is then shown alone.
constexpr DWORD kNoDetail = 0xFFFFFFFF;
constexpr DWORD kTextColourOutPrinting = 2132;
constexpr DWORD kTextNoSecondConfig = 2433;  // not among the strings: the line keeps its text
constexpr DWORD kTextSuppliesLow = 1579;
constexpr DWORD kTextColourOut = 1212;
constexpr DWORD kExtConfigSecond = 2;
constexpr WORD kCodePrinting = 24;
constexpr WORD kCodeHardwareError = 7;

// Bytes of "TonerRemain" and "ErrSupplies": 0 yellow, 1 magenta, 2 cyan, 3 black; the toner rows
// of the pages go black, cyan, magenta, yellow.
constexpr int kBlackByte = 3;
int row_of_byte(int byte)
{
    // Reverses the order: black, byte 3, lands in row 0 and yellow, byte 0, in row 3.
    return 3 - byte;
}

// An item that is null or too short reads as 0, so callers cannot tell a missing byte from a real
// zero.
BYTE item_byte(const StatusWindowContext* context, int index, std::size_t at)
{
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, index, &size);
    return bytes != nullptr && at < size ? bytes[at] : 0;
}

WORD item_word(const StatusWindowContext* context, int index, std::size_t at)
{
    std::size_t size = 0;
    const BYTE* bytes = ItemBytes(context, index, &size);
    WORD value = 0;
    // Both bytes must lie inside the item, or the result stays 0; the copy also allows offsets
    // that are not aligned for a WORD.
    if (bytes != nullptr && at + sizeof value <= size)
        std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

// Compares without regard to ASCII case; both strings must be terminated, since the terminator is
// what ends a match.
bool same_code(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b) {
        const WCHAR x = *a >= u'A' && *a <= u'Z' ? static_cast<WCHAR>(*a + 32) : *a;
        const WCHAR y = *b >= u'A' && *b <= u'Z' ? static_cast<WCHAR>(*b + 32) : *b;
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

void text(const StatusWindowContext* context, DWORD id, WCHAR* out, int capacity)
{
    LoadTextInLanguage(context->language, id, out, capacity);
}

// Shortens in place to capacity - 1 characters, so the buffer itself must hold at least capacity;
// with 320, the first 319 remain.
void cut(WCHAR* formatted, int capacity)
{
    if (std::char_traits<char16_t>::length(formatted) >= static_cast<std::size_t>(capacity))
        formatted[capacity - 1] = 0;
}

// The recovery string of a paper code fills its two "%s" with the paper of "ErrNoPaper2".
void paper_recovery(StatusWindowContext* context, const WCHAR* format, WCHAR* out)
{
    // Size code at bytes 2 and 3, type code at byte 4, feed flags at bytes 6 and 7. Only the low
    // two flag bits count, and the value 2 picks the long-edge name: size 37 gives text 4059
    // instead of 4009.
    ReadStatusItem(context, kItemErrNoPaper2);
    const WORD size_code = item_word(context, kItemErrNoPaper2, 2);
    const BYTE type_code = item_byte(context, kItemErrNoPaper2, 4);
    const bool long_edge = (item_word(context, kItemErrNoPaper2, 6) & 0x3) == 2;
    WCHAR size[kOtherTextChars], type[kOtherTextChars];
    text(context, PaperSizeText(size_code, long_edge), size, kOtherTextChars);
    text(context, PaperTypeText(type_code), type, kOtherTextChars);
    // The output needs room for kFormatChars, because wsprintfW is given no limit; the caller
    // shortens the result afterwards.
    wsprintfW(out, format, size, type);
}

bool paper_code(WORD code)
{
    return code == 14 || code == 15 || code == 19;
}

}  // namespace

// Uses the status code as an index, which works because each row of the table stands at the
// position of its own code. A code of 34 or more yields the fallback row.
const PSWStatusRow* CurrentStatusRow(const StatusWindowContext* context)
{
    return &kPSWStatusTable[context->status_code < kStatusRowCount ? context->status_code : kStatusNoStatus];
}

bool StatusIsError(const StatusWindowContext* context)
{
    return CurrentStatusRow(context)->category == kCategoryError;
}

// Walks the table from the top and stores the first row whose bit is set, so table order is
// priority: with 0x2000 and 0x8 both set in word 3, row 9 wins over row 24. "CurrentStatus" and
// the job counts must be up to date before the call, as neither is refreshed here.
WORD LookUpStatusRow(StatusWindowContext* context)
{
    WORD found = kStatusNoStatus;
    for (const PSWStatusRow& row : kPSWStatusTable) {
        // Rows without a mask, such as 0 and 33, can't match; 33 is reached only as the starting
        // value.
        if (row.word < 1 || row.word > 6 || row.mask == 0)
            continue;
        // Words are numbered from 1, so word 3 is read at byte offset 8.
        const DWORD word = ItemDword(context, kItemCurrentStatus, (row.word - 1) * sizeof(DWORD));
        if (!(word & row.mask))
            continue;
        // Deleting jobs is the user's state only while the user has some.
        if (row.word == 6 && (row.mask & 0x4) && context->jobs.own_total == 0)
            continue;
        found = static_cast<WORD>(row.code);
        break;
    }
    context->status_code = found;
    return found;
}

// Upper and lower 16 bits become decimal numbers of at least three digits: 0x005C038E gives
// "092-910". The spelling must match the codes in the sub-tables, which are compared as text. At
// most 11 characters and a terminator are written.
void FormatErrorCode(DWORD error, WCHAR* out)
{
    wsprintfW(out, u"%03d-%03d", static_cast<int>(error >> 16), static_cast<int>(error & 0xFFFF));
}

// Builds the texts from the status code, colour_out and supplies_warning, so LookUpStatusRow,
// ComputeColourOutFlag and ShowTonerStates have to run first for the texts to agree with the
// latest data.
void ShowStatusTexts(StatusWindowContext* context)
{
    ReadStatusItem(context, kItemErrHWError);
    ReadStatusItem(context, kItemErrHWErrorDetail);
    const DWORD error = ItemDword(context, kItemErrHWError);
    const DWORD detail = ItemDword(context, kItemErrHWErrorDetail);
    const bool has_detail = detail != 0 && detail != kNoDetail;
    WCHAR code[32];
    FormatErrorCode(error, code);
    // The recovery controls start hidden and come back at the end only if a text was produced;
    // otherwise the advice for an earlier state would stay visible.
    if (context->recovery_page != nullptr) {
        ShowWindow(GetDlgItem(context->recovery_page, kControlRecoveryLabel), SW_HIDE);
        ShowWindow(GetDlgItem(context->recovery_page, kControlRecoveryText), SW_HIDE);
    }
    const PSWStatusRow& row = *CurrentStatusRow(context);
    WCHAR status[kFormatChars] = {}, recovery[kFormatChars] = {};
    WCHAR loaded[kOtherTextChars];
    if (row.has_sub_table && row.sub_table != nullptr) {
        // The search has no count: it stops at the row with the empty code, which every sub-table
        // must therefore end with and which supplies the texts for an unlisted code.
        const ErrorCodeRow* entry = row.sub_table;
        while (entry->code[0] != 0 && !same_code(entry->code, code))
            ++entry;
        text(context, entry->status_text, loaded, kOtherTextChars);
        // The texts of every other code come without a recovery text, but for a real hardware error.
        bool recover = entry->code[0] != 0;
        if (entry->code[0] != 0) {
            // A listed code appends its detail in plain hex, so 0x1A gives "-1a"; the unlisted
            // branch below pads it to "-0x0000001A".
            if (has_detail)
                wsprintfW(status, u"%s\n%s-%x", loaded, code, detail);
            else
                wsprintfW(status, u"%s\n%s", loaded, code);
        } else {
            std::memcpy(status, loaded, sizeof loaded);
            const DWORD major = error >> 16, minor = error & 0xFFFF;
            // An unlisted hardware error still names its code when it is a real one.
            if (row.code == kCodeHardwareError && major != 0 && major != 255 && error < 0xFFFF0000 && minor != 0 &&
                minor != 255 && minor != 0xFFFF) {
                // Lets the last row's recovery text through as well; for error 0x000A01F4, shown
                // as "010-500", that is text 2007.
                recover = true;
                if (has_detail)
                    wsprintfW(status, u"%s\n%s-0x%08X", loaded, code, detail);
                else
                    wsprintfW(status, u"%s\n%s", loaded, code);
            }
        }
        // Listed codes may lack a recovery text too, as those of row 27 do.
        if (recover && entry->recovery_text != kNoRecoveryText) {
            text(context, entry->recovery_text, loaded, kOtherTextChars);
            // Only the paper rows' strings are used as formats; others are copied, so a percent
            // sign in them stays literal.
            if (paper_code(static_cast<WORD>(row.code)))
                paper_recovery(context, loaded, recovery);
            else
                std::memcpy(recovery, loaded, sizeof loaded);
        }
    } else {
        const DWORD id = row.code == kCodePrinting && context->colour_out ? kTextColourOutPrinting : row.text;
        text(context, id, status, kOtherTextChars);
        // A missing string empties the buffer, and the empty status is then not written to the
        // page below.
        ReadStatusItem(context, kItemPrinterExtConfig);
        if (ItemDword(context, kItemPrinterExtConfig) == kExtConfigSecond)
            text(context, kTextNoSecondConfig, status, kOtherTextChars);
    }
    cut(status, kStatusTextChars);
    cut(recovery, kOtherTextChars);

    // Unlike the status, the warning is written even when empty, which clears an earlier one.
    WCHAR warning[kOtherTextChars] = {};
    if (context->supplies_warning)
        text(context, context->status_code == kCodePrinting && context->colour_out ? kTextColourOut : kTextSuppliesLow,
             warning, kOtherTextChars);
    if (context->warning_page != nullptr)
        SetDlgItemTextW(context->warning_page, kControlWarningText, warning);
    if (status[0] != 0 && context->status_page != nullptr)
        SetDlgItemTextW(context->status_page, kControlStatusText, status);
    if (recovery[0] != 0 && context->recovery_page != nullptr) {
        SetDlgItemTextW(context->recovery_page, kControlRecoveryText, recovery);
        ShowWindow(GetDlgItem(context->recovery_page, kControlRecoveryLabel), SW_SHOWNA);
        ShowWindow(GetDlgItem(context->recovery_page, kControlRecoveryText), SW_SHOWNA);
    }
}

// Fills the toner rows of both pages from "ErrSupplies" and derives supplies_warning. Without all
// three pages it leaves the flag at 0 and draws nothing.
void ShowTonerStates(StatusWindowContext* context)
{
    context->supplies_warning = 0;
    if (context->status_page == nullptr || context->warning_page == nullptr || context->consumables_page == nullptr)
        return;
    for (int byte = 0; byte < 4; ++byte) {
        const SupplyState state = SupplyStateOf(item_byte(context, kItemErrSupplies, static_cast<std::size_t>(byte)));
        WCHAR label[kOtherTextChars];
        text(context, state.text, label, kOtherTextChars);
        for (HWND page : {context->status_page, context->consumables_page}) {
            SetDlgItemTextW(page, kControlStateText + row_of_byte(byte), label);
            // The control only borrows the icon, so the handles in state_icons must outlive both
            // pages.
            SendDlgItemMessageW(page, kControlStateIcon + row_of_byte(byte), STM_SETICON,
                                reinterpret_cast<WPARAM>(context->state_icons[state.icon]), 0);
        }
        // Set but not cleared inside the loop, so one toner with a warning is enough.
        if (state.warning)
            context->supplies_warning = 1;
    }
    if (IsWindowVisible(context->main)) {
        // Tab 1 is the consumables page; without a tab control the status page is repainted.
        const bool consumables = context->tab != nullptr && SendMessageW(context->tab, TCM_GETCURSEL, 0, 0) == 1;
        HWND page = consumables ? context->consumables_page : context->status_page;
        for (int i = 0; i < 4; ++i)
            InvalidateRect(GetDlgItem(page, kControlGauge + i), nullptr, TRUE);
    }
}

// The flag means that at least one colour is out while black is not. If both items are missing,
// all levels read as 0, black counts as out too, and the flag stays 0.
void ComputeColourOutFlag(StatusWindowContext* context)
{
    context->colour_out = 0;
    bool out[4];
    for (int byte = 0; byte < 4; ++byte) {
        const BYTE level = item_byte(context, kItemTonerRemain, static_cast<std::size_t>(byte));
        const BYTE state = item_byte(context, kItemErrSupplies, static_cast<std::size_t>(byte));
        // A level of 0 is enough for any toner. Otherwise black is out in every state except 0, 3
        // and 6, but a colour only in 10 or 17: state 2 counts for black and not for cyan.
        out[byte] = level == 0 || (byte == kBlackByte ? state != 0 && state != 3 && state != 6
                                                      : state == 10 || state == 17);
    }
    if ((out[0] || out[1] || out[2]) && !out[kBlackByte])
        context->colour_out = 1;
}

// Each output may be null and is then skipped. The table handed out is the module's own static
// data, so the caller must not free it or use it after the module is unloaded.
PSW_EXPORT int GetPSWStatusTable(HMODULE* module_out, const PSWStatusRow** table_out, int* count_out, int* fourth_out)
{
    if (module_out != nullptr)
        *module_out = StatusWindowModule();
    if (table_out != nullptr)
        *table_out = kPSWStatusTable;
    if (count_out != nullptr)
        *count_out = kStatusRowCount;
    if (fourth_out != nullptr)
        *fourth_out = 0;
    return 0;
}
