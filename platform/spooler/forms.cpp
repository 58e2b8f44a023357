// Form functions of the spooler (level 1): the built-in forms and those that users add. Forms
// are the machine's, so only a handle that may administer its printer adds, changes or
// deletes them.
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/record_packer.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

// The check for calls that only read forms: the handle must be open and stand for a printer, but
// its access rights do not matter.
bool check_handle(HANDLE hPrinter)
{
    std::optional<spooler::PrinterHandle> handle = spooler::printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != spooler::PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// A handle that may change the machine's forms; false with the error set.
bool check_administer(HANDLE hPrinter)
{
    std::optional<spooler::PrinterHandle> handle = spooler::printer_handle_lookup(hPrinter);
    if (!handle || handle->kind != spooler::PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The handle's kind is tested first, so a handle that is no printer's reports
    // ERROR_INVALID_HANDLE and not a lack of rights. Access is a bit mask, and other rights may be
    // set beside this one.
    if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// A level-1 record a caller may store: a name and a size.
const FORM_INFO_1W* valid_form(DWORD level, LPBYTE form)
{
    // The level comes before the cast, since the bytes have the FORM_INFO_1W layout only at level
    // 1. The result points into the caller's own record and is good only during the call.
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    auto* info = reinterpret_cast<const FORM_INFO_1W*>(form);
    if (!info || !info->pName || !info->pName[0] || info->Size.cx <= 0 || info->Size.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return info;
}

// Builds the record locally and copies it into slot `index` of the fixed part: 40 bytes each, so
// index 2 starts at byte 80. The text is packed even when there is no room for the slot, and the
// copy is then skipped.
void pack_form(spooler::RecordPacker& packer, DWORD index, const spooler::FormRecord& form)
{
    FORM_INFO_1W info{};
    info.Flags = form.flags;
    info.pName = packer.text(form.name);
    info.Size = form.size;
    info.ImageableArea = form.imageable;
    if (LPBYTE fixed = packer.fixed(index * sizeof(FORM_INFO_1W)))
        std::memcpy(fixed, &info, sizeof info);
}

}  // namespace

// Adding a name that an earlier call added replaces that form; a built-in name fails in the store
// with ERROR_FILE_EXISTS.
extern "C" BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    if (!check_administer(hPrinter))
        return FALSE;
    const FORM_INFO_1W* info = valid_form(Level, pForm);
    if (info == nullptr)
        return FALSE;
    // A driver's forms stay marked as the printer's; no caller can add a built-in one.
    const DWORD flags = info->Flags == FORM_PRINTER ? FORM_PRINTER : FORM_USER;
    spooler::FormRecord form{info->pName, flags, info->Size, info->ImageableArea};
    return spooler::store_put_form(form) ? TRUE : FALSE;
}

// The form is chosen by pFormName. The record's own pName is not used, yet valid_form still
// requires it to be non-empty.
extern "C" BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    if (!check_administer(hPrinter))
        return FALSE;
    const FORM_INFO_1W* info = valid_form(Level, pForm);
    if (info == nullptr)
        return FALSE;
    std::optional<spooler::FormRecord> form = pFormName ? spooler::store_find_form(pFormName) : std::nullopt;
    if (!form) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    // Refused here because store_put_form would report ERROR_FILE_EXISTS for a built-in name
    // instead.
    if (form->flags == FORM_BUILTIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The form keeps its name and its kind; only its size and area change.
    form->size = info->Size;
    form->imageable = info->ImageableArea;
    // The stored name is unchanged, so this replaces the form in place; if saving fails, the old
    // size and area remain.
    return spooler::store_put_form(*form) ? TRUE : FALSE;
}

extern "C" BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName)
{
    if (!check_administer(hPrinter))
        return FALSE;
    // Tested before the call, which builds a string from the pointer and cannot do so from null.
    if (!pFormName) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    return spooler::store_delete_form(pFormName) ? TRUE : FALSE;
}

extern "C" BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!check_handle(hPrinter))
        return FALSE;
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::optional<spooler::FormRecord> form = pFormName ? spooler::store_find_form(pFormName) : std::nullopt;
    if (!form) {
        SetLastError(ERROR_INVALID_FORM_NAME);
        return FALSE;
    }
    spooler::RecordPacker packer(pForm, cbBuf, sizeof(FORM_INFO_1W));
    pack_form(packer, 0, *form);
    // Set before the fit is tested, so a caller whose buffer is too small learns the size to retry
    // with.
    if (pcbNeeded)
        *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                           LPDWORD pcReturned)
{
    // Zeroed before any check, so each failure below leaves a count of 0.
    if (pcReturned)
        *pcReturned = 0;
    if (!check_handle(hPrinter))
        return FALSE;
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<spooler::FormRecord> forms = spooler::store_forms();
    // The fixed records of all forms are reserved ahead of the texts. With only the 41 built-in
    // forms that is 41 * 40 = 1640 bytes, names not included.
    spooler::RecordPacker packer(pForm, cbBuf, static_cast<DWORD>(sizeof(FORM_INFO_1W) * forms.size()));
    for (size_t i = 0; i < forms.size(); ++i)
        pack_form(packer, static_cast<DWORD>(i), forms[i]);
    if (pcbNeeded)
        *pcbNeeded = packer.needed();
    if (!packer.fitted()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The count is given only when everything fitted; a short buffer reports the needed size and
    // no forms.
    if (pcReturned)
        *pcReturned = static_cast<DWORD>(forms.size());
    return TRUE;
}
