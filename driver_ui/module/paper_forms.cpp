// AddMissingForms and AddPaperForm.
#include "driver_ui/module/paper_forms.h"

#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_paper.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Registers the model's papers with the spooler as printer forms. AddMissingForms walks the paper
// records by position, settles a name for each, and passes those the spooler does not know yet to
// AddPaperForm, which turns size and margins into a FORM_INFO_1W. Records hold tenths of a
// millimetre and forms thousandths, so each length read from a record is scaled on the way.
constexpr WORD kPaperKind = 10;
constexpr WORD kFreeSize = 256;
// A width of 2100 tenths becomes 2100 * 100 = 210000 thousandths.
constexpr LONG kThousandthsPerTenth = 100;
// A custom paper's form: the size of A4, until the user gives the slot one.
constexpr LONG kCustomFormWidth = 210000;
constexpr LONG kCustomFormLength = 297000;
constexpr int kFormNameChars = 64;

// Goes through WORD so that a length above 32767 is not taken as negative: a stored -25536 reads
// as 40000.
LONG tenths(SHORT value)
{
    return static_cast<LONG>(static_cast<WORD>(value));
}

// Whether the spooler knows a form of that name.
bool form_exists(HANDLE printer, const WCHAR* name)
{
    std::u16string wanted = name;
    DWORD needed = 0;
    // Asked without a buffer, the call fails for a form that exists too; ERROR_INSUFFICIENT_BUFFER
    // then means there is data to return. Any other error counts as no such form.
    if (GetFormW(printer, wanted.data(), 1, nullptr, 0, &needed))
        return true;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace

BOOL AddPaperForm(HANDLE printer, const DddRecord* paper, const WCHAR* name)
{
    DddPair size{}, left_bottom{}, right_top{};
    if (printer == nullptr || paper == nullptr || name == nullptr ||
        ddd_GetPaperMargins(paper, &left_bottom, &right_top) != DDD_OK)
        return FALSE;
    LONG width = kCustomFormWidth, length = kCustomFormLength;
    if (!dm_IsCustomPaper(paper->id)) {
        if (ddd_GetPaperSize(paper, &size) != DDD_OK)
            return FALSE;
        width = tenths(size.width) * kThousandthsPerTenth;
        length = tenths(size.height) * kThousandthsPerTenth;
    }
    const LONG left = tenths(left_bottom.width) * kThousandthsPerTenth;
    const LONG bottom = tenths(left_bottom.height) * kThousandthsPerTenth;
    const LONG right = tenths(right_top.width) * kThousandthsPerTenth;
    const LONG top = tenths(right_top.height) * kThousandthsPerTenth;
    std::u16string form_name = name;
    // The imageable area is given by its edges, not by margins: A4 with 50 tenths on each side
    // gives {5000, 5000, 205000, 292000}.
    FORM_INFO_1W form{FORM_PRINTER, form_name.data(), {width, length}, {left, top, width - right, length - bottom}};
    return AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));
}

BOOL AddMissingForms(HANDLE printer, DddContext* context)
{
    if (printer == nullptr || context == nullptr)
        return FALSE;
    BOOL result = TRUE;
    // Positions count from 1, and the first lookup that fails ends the walk.
    for (WORD position = 1;; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, &context->primary, &context->base, kPaperKind, position, &record) !=
            DDD_OK)
            break;
        const WORD code = record->id;
        WCHAR name[kFormNameChars] = {};
        bool named = false;
        if (dm_IsCustomPaper(code)) {
            named = MakeCustomPaperName(dm_CustomPaperSlot(code), name) != 0;
        } else if (const WCHAR* text = reinterpret_cast<DddPaperRecord*>(record)->name.text) {
            lstrcpynW(name, text, kFormNameChars);
            named = true;
        }
        // The order matters: the spooler is asked for the name only once one was made, and
        // AddPaperForm runs last. A failure is noted and the walk goes on.
        if (code != kFreeSize && !IsBuiltinForm(printer, code) && named && !form_exists(printer, name) &&
            !AddPaperForm(printer, record, name))
            result = FALSE;
        ddd_FreeRecordByKind(&record, kPaperKind);
    }
    return result;
}
