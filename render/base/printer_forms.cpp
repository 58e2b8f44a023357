// Spooler form look-ups: every buffer they make is given back on every failure, and the
// caller's out pointer then stays empty.
#include "render/base/printer_forms.h"

#include <string_view>

#include "driver_core/printer_data/pd_fonts_forms.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"

namespace {

// Thousandths of a millimetre to tenths, rounded.
SHORT tenths(LONG microns)
{
    // Adding half the divisor rounds to the nearest tenth: 148050 gives 148100 / 100 = 1481, or
    // 148.1 mm. A SHORT holds up to 32767, about 3.27 m.
    return static_cast<SHORT>((microns + 50) / 100);
}

// The last four values are edge positions, not margin widths: right and bottom are measured from
// the form's origin like left and top.
void put_metrics(const FORM_INFO_1W& form, SHORT out[6])
{
    out[0] = tenths(form.Size.cx);
    out[1] = tenths(form.Size.cy);
    out[2] = tenths(form.ImageableArea.left);
    out[3] = tenths(form.ImageableArea.top);
    out[4] = tenths(form.ImageableArea.right);
    out[5] = tenths(form.ImageableArea.bottom);
}

}  // namespace

// Asks the spooler twice: first without a buffer to learn the size, then with one of that size.
// The last error of the first call tells an unknown name from a real failure. On PRN_DONE the
// caller owns the buffer.
int prn_GetFormByName(HANDLE printer, const WCHAR* name, FORM_INFO_1W** out)
{
    if (!out)
        return PRN_BAD_ARGUMENT;
    *out = nullptr;
    if (!printer || !name)
        return PRN_BAD_ARGUMENT;
    DWORD needed = 0;
    if (GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed))
        return PRN_SPOOLER_FAILED;  // a size query cannot succeed
    if (GetLastError() == ERROR_INVALID_FORM_NAME)
        return PRN_NOT_FOUND;
    // A size smaller than the fixed structure is refused, because callers read its fields
    // directly.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(FORM_INFO_1W))
        return PRN_SPOOLER_FAILED;
    auto* buffer = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
    if (!buffer)
        return PRN_BAD_ARGUMENT;
    if (!GetFormW(printer, const_cast<LPWSTR>(name), 1, reinterpret_cast<LPBYTE>(buffer), needed, &needed)) {
        GlobalFree(buffer);
        return PRN_SPOOLER_FAILED;
    }
    *out = buffer;
    return PRN_DONE;
}

// Copies one entry out of the full list so that the list can be freed here, while the returned
// block stands on its own.
int prn_GetFormByIndex(HANDLE printer, DWORD index, FormBlock** out)
{
    if (!out)
        return PRN_BAD_ARGUMENT;
    *out = nullptr;
    if (index == 0)
        return PRN_BAD_ARGUMENT;
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    const int listed = EnumPrinterForms(printer, &forms, &needed, &count);
    if (listed != 1)
        return listed == 10 ? PRN_BAD_ARGUMENT : PRN_SPOOLER_FAILED;
    int answer = PRN_NOT_FOUND;
    // An empty list counts as a spooler failure; an index past a filled list stays PRN_NOT_FOUND.
    if (count == 0) {
        answer = PRN_SPOOLER_FAILED;
    } else if (index <= count) {
        auto* block = static_cast<FormBlock*>(GlobalAlloc(GPTR, sizeof(FormBlock)));
        if (!block) {
            answer = PRN_BAD_ARGUMENT;
        } else {
            const FORM_INFO_1W& form = forms[index - 1];
            block->form = form;
            const WCHAR* name = form.pName ? form.pName : u"";
            // At most 31 characters are copied into the zeroed block, so the last one remains the
            // terminator.
            for (int i = 0; i < kFormBlockNameChars - 1 && name[i] != 0; ++i)
                block->name[i] = name[i];
            // The copied pName still points to the name in the spooler's list; it must be
            // redirected before that list is freed.
            block->form.pName = block->name;
            *out = block;
            answer = PRN_DONE;
        }
    }
    GlobalFree(forms);
    return answer;
}

// A given name wins and the index is then ignored. The looked-up buffer is freed here, and out is
// written only on PRN_DONE.
int prn_GetFormMetrics(HANDLE printer, const WCHAR* name, DWORD index, SHORT out[6])
{
    if (!out)
        return PRN_BAD_ARGUMENT;
    if (name) {
        FORM_INFO_1W* form = nullptr;
        const int found = prn_GetFormByName(printer, name, &form);
        if (found != PRN_DONE)
            return found;
        put_metrics(*form, out);
        GlobalFree(form);
        return PRN_DONE;
    }
    FormBlock* block = nullptr;
    const int found = prn_GetFormByIndex(printer, index, &block);
    if (found != PRN_DONE)
        return found;
    put_metrics(block->form, out);
    GlobalFree(block);
    return PRN_DONE;
}

// Uses the same enumeration as prn_GetFormByIndex, so the position fits that function while the
// list stays unchanged.
DWORD prn_FindFormIndex(HANDLE printer, const WCHAR* name)
{
    if (!name)
        return 0;
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    if (EnumPrinterForms(printer, &forms, &needed, &count) != 1)
        return 0;
    DWORD position = 0;
    // A user's form of the same name leaves position at 0, so the search goes on to a later
    // built-in one. The comparison is case-sensitive.
    for (DWORD i = 0; i < count && position == 0; ++i)
        if (forms[i].pName && std::u16string_view(forms[i].pName) == std::u16string_view(name))
            position = forms[i].Flags == FORM_BUILTIN ? i + 1 : 0;
    GlobalFree(forms);
    return position;
}
