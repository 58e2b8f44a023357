// The slots of the custom paper sizes: built from the model, the printer's forms and the
// settings; the forms written back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_reader.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_ui/pages/custom_paper/custom_paper.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

// Keeps the custom sizes as a linked list of kCustomPaperSlotCount slots. BuildCustomPaperSlots
// allocates the list for the caller, who gives it back through FreeCustomPaperSlots. Slots count
// in 0.1 mm and the spooler's forms in 0.001 mm, so read_form divides by 100 and WriteSlotForm
// multiplies by 100. MayEditPrinterForms tells beforehand whether the user has the rights to
// change the printer.
constexpr WORD kPaperKind = 10;
constexpr WORD kFreeSize = 256;
constexpr LONG kThousandthsPerTenth = 100;

struct PaperRange {
    WORD code;
    DddPair low;
    DddPair high;
};

// The model's papers that describe a size range (both dimensions free), without the free size;
// and the free size's range.
void model_ranges(DddContext* model, PaperRange* ranges, int* count, PaperRange* free_size)
{
    *count = 0;
    *free_size = {};
    if (model == nullptr)
        return;
    // Positions count from 1, and the loop ends at the first lookup that fails, so the number of
    // papers need not be known.
    for (WORD position = 1;; ++position) {
        DddRecord* record = nullptr;
        if (ddd_GetRecordByIndex(DDD_SHORT, &model->primary, &model->base, kPaperKind, position, &record) != DDD_OK)
            break;
        PaperRange range{record->id, {}, {}};
        const bool sized = ddd_GetPaperSize(record, &range.low) == DDD_OK &&
                           ddd_GetPaperPairB(record, &range.high) == DDD_OK;
        // A paper fixed in either dimension is left out: 1000 x 1480 up to 1000 x 2000 fails on
        // the equal widths. Ranges beyond kCustomPaperSlotCount are dropped, which keeps the
        // writes inside the caller's array.
        if (sized && range.low.width != range.high.width && range.low.height != range.high.height) {
            if (range.code == kFreeSize)
                *free_size = range;
            else if (*count < kCustomPaperSlotCount)
                ranges[(*count)++] = range;
        }
        ddd_FreeRecordByKind(&record, kPaperKind);
    }
}

// Reads the signed field as unsigned: 40000 arrives as -25536 and comes back as 40000, where a
// direct cast would give a negative limit.
LONG tenths(SHORT value)
{
    return static_cast<LONG>(static_cast<WORD>(value));
}

// The size of the printer's form in 0.1 mm: 1, or 0 when it cannot be read.
int read_form(HANDLE printer, const WCHAR* name, WORD* width, WORD* length)
{
    if (printer == nullptr)
        return 0;
    std::u16string form_name = name;
    DWORD needed = 0;
    // Called without a buffer to learn the byte count. A form that cannot be found leaves `needed`
    // too small for the structure, and the function gives up.
    GetFormW(printer, form_name.data(), 1, nullptr, 0, &needed);
    if (needed < sizeof(FORM_INFO_1W))
        return 0;
    auto* buffer = static_cast<BYTE*>(std::calloc(1, needed));
    int done = 0;
    if (buffer != nullptr && GetFormW(printer, form_name.data(), 1, buffer, needed, &needed)) {
        const auto* form = reinterpret_cast<const FORM_INFO_1W*>(buffer);
        const LONG w = form->Size.cx / kThousandthsPerTenth;
        const LONG l = form->Size.cy / kThousandthsPerTenth;
        // Checked as LONG before the narrowing: 6553600 thousandths give 65536 tenths, which a
        // WORD would keep as 0. The division above drops the rest, so 215950 reads as 2159.
        if (w > 0 && l > 0 && w <= 0xFFFF && l <= 0xFFFF) {
            *width = static_cast<WORD>(w);
            *length = static_cast<WORD>(l);
            done = 1;
        }
    }
    std::free(buffer);
    return done;
}

}  // namespace

CustomPaperSlot* CustomPaperSlotAt(CustomPaperSlot* slots, int index)
{
    // An index past the end stops at the null link and gives nullptr; a negative one skips the
    // loop and is caught by the return.
    for (int i = 0; slots != nullptr && i < index; ++i)
        slots = slots->next;
    return index >= 0 ? slots : nullptr;
}

void FreeCustomPaperSlots(CustomPaperSlot** slots)
{
    if (slots == nullptr)
        return;
    for (CustomPaperSlot* slot = *slots; slot != nullptr;) {
        CustomPaperSlot* next = slot->next;
        std::free(slot);
        slot = next;
    }
    *slots = nullptr;
}

int BuildCustomPaperSlots(SheetState* state, const void* settings, CustomPaperSlot** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (state == nullptr || settings == nullptr)
        return 0;
    PaperRange ranges[kCustomPaperSlotCount] = {};
    int range_count = 0;
    PaperRange free_size{};
    model_ranges(state->model, ranges, &range_count, &free_size);
    // The ranges are those of the last range paper; a model with none gives the free size's.
    const PaperRange& limits = range_count > 0 ? ranges[range_count - 1] : free_size;
    CustomPaperSlot* last = nullptr;
    for (int i = 0; i < kCustomPaperSlotCount; ++i) {
        auto* slot = static_cast<CustomPaperSlot*>(std::calloc(1, sizeof(CustomPaperSlot)));
        // The earlier slots already hang on *out, so they are all freed and *out is null again:
        // the caller gets the whole list or nothing.
        if (slot == nullptr) {
            FreeCustomPaperSlots(out);
            return 0;
        }
        (last != nullptr ? last->next : *out) = slot;
        last = slot;
        MakeCustomPaperName(i, slot->form_name);
        // A model without range papers of its own: the slot's own paper code.
        slot->paper_code = i < range_count ? ranges[i].code : static_cast<WORD>(dm_CustomPaperCode(i));
        // Every slot gets the same limits, whatever its paper code: with three ranges, slot 0 has
        // the code of ranges[0] but the sizes of ranges[2].
        slot->min_width = tenths(limits.low.width);
        slot->min_length = tenths(limits.low.height);
        slot->max_width = tenths(limits.high.width);
        slot->max_length = tenths(limits.high.height);
        if (!read_form(state->printer, slot->form_name, &slot->width, &slot->length)) {
            slot->width = kMissingFormWidth;
            slot->length = kMissingFormLength;
        }
        std::u16string name;
        // copy() writes no terminator; stopping at kSlotUserNameChars - 1 leaves a zero from
        // calloc to end the text.
        if (dm_ReadText(static_cast<WORD>(FUNC_SLOT_NAME_FIRST + i), nullptr, settings, &name))
            name.copy(slot->user_name, kSlotUserNameChars - 1);
    }
    return 1;
}

int MayEditPrinterForms(const WCHAR* printer_name)
{
    if (printer_name == nullptr)
        return 0;
    std::u16string name = printer_name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // The rights are checked when the handle is opened, so the open itself is the answer and the
    // handle is closed at once.
    if (!OpenPrinterW(name.data(), &printer, &defaults))
        return 0;
    ClosePrinter(printer);
    return 1;
}

int WriteSlotForm(HANDLE printer, const CustomPaperSlot* slot)
{
    if (printer == nullptr || slot == nullptr)
        return 0;
    std::u16string name = slot->form_name;
    // 210.0 mm is held as 2100 and becomes 210000; the largest WORD gives 6553500, which fits a
    // LONG.
    const LONG width = static_cast<LONG>(slot->width) * kThousandthsPerTenth;
    const LONG length = static_cast<LONG>(slot->length) * kThousandthsPerTenth;
    FORM_INFO_1W form{FORM_PRINTER, name.data(), {width, length}, {0, 0, width, length}};
    // Tries to change an existing form first. A failure other than an unknown name, such as
    // missing rights, does not go on to AddFormW and returns 0.
    if (SetFormW(printer, name.data(), 1, reinterpret_cast<LPBYTE>(&form)))
        return 1;
    // A slot whose form is missing gets one.
    return GetLastError() == ERROR_INVALID_FORM_NAME && AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)) ? 1
                                                                                                            : 0;
}
