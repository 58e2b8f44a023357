// The font substitution table and the model's text lists, the printer's forms and its spooler records.
#include "driver_core/printer_data/pd_fonts_forms.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/printer_data/pd_blob.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Supplies the font substitution table, matches the printer's forms with the model's papers, and
// fetches spooler records. The table comes from the printer's stored blob when there is one, and
// is otherwise built from the model's records. Forms are numbered from 1 in the order the spooler
// lists them, and each lookup lists them afresh. Ownership follows the source: text lists come
// from malloc and are freed with std::free, while form arrays, form names and spooler records come
// from GlobalAlloc and need GlobalFree.
constexpr WORD kTextListKind = 11;

void append(std::vector<WCHAR>& list, const WCHAR* text)
{
    // The + 1 copies the text's own zero, which separates it from the next text.
    list.insert(list.end(), text, text + lstrlenW(text) + 1);
}

WCHAR* to_heap(const std::vector<WCHAR>& list)
{
    auto* out = static_cast<WCHAR*>(std::malloc(list.size() * sizeof(WCHAR)));
    if (out)
        std::memcpy(out, list.data(), list.size() * sizeof(WCHAR));
    return out;
}

// A record of the spooler through the two-call protocol; the first call must ask for room.
BYTE* spooler_record(bool (*call)(HANDLE, DWORD, BYTE*, DWORD, DWORD*), HANDLE printer, DWORD level)
{
    DWORD needed = 0;
    // Success without a buffer means there is nothing to fetch, so it gives null just as an
    // unexpected error does.
    if (call(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return nullptr;
    BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
    if (!buffer)
        return nullptr;
    // The record can grow between the two calls; the second then fails, and the caller gets null
    // rather than a partial record.
    if (!call(printer, level, buffer, needed, &needed)) {
        GlobalFree(buffer);
        return nullptr;
    }
    return buffer;
}

// Gives GetPrinterW the signature that spooler_record expects.
bool printer_call(HANDLE p, DWORD level, BYTE* b, DWORD n, DWORD* needed)
{
    return GetPrinterW(p, level, b, n, needed);
}

bool driver_call(HANDLE p, DWORD level, BYTE* b, DWORD n, DWORD* needed)
{
    // The null environment asks for the driver of the current platform.
    return GetPrinterDriverW(p, nullptr, level, b, n, needed);
}

}  // namespace

WCHAR* ddd_BuildStringList(DddContext* context)
{
    if (!context)
        return nullptr;
    std::vector<WCHAR> list;
    // Positions count from 1 until the model reports no further record. Any other error drops the
    // whole list, so a caller never gets a partial table.
    for (WORD position = 1;; ++position) {
        DddRecord* record = nullptr;
        WORD code = ddd_GetRecordByIndex(DDD_FULL, &context->primary, &context->base, kTextListKind, position, &record);
        if (code == DDD_ABSENT || (code == DDD_OK && !record))
            break;
        if (code != DDD_OK)
            return nullptr;
        const WCHAR* value = ddd_GetRecordText(record);
        // Each entry is paired with its record's text. A record with text V and entries A and B
        // adds A, V, B, V. A record without text adds nothing.
        for (WORD n = 1; value; ++n) {
            const WCHAR* entry = nullptr;
            if (ddd_GetStringListEntry(record, n, &entry) != DDD_OK || !entry)
                break;
            append(list, entry);
            append(list, value);
        }
        // Entry and text have been copied into the list by now, so the record can be released
        // before the next one is fetched.
        ddd_FreeRecordByKind(&record, kTextListKind);
    }
    // A model without text lists yields a list of this single zero, not null.
    list.push_back(0);
    return to_heap(list);
}

WCHAR* ReadFontSubTableBlob(HANDLE printer)
{
    DWORD size = 0;
    // The first call asks for the length only; less than one character can't be a list.
    if (!ReadIndexedBlob(printer, BLOB_FONT_SUB_TABLE, nullptr, &size) || size < sizeof(WCHAR))
        return nullptr;
    // Room for a final zero even when the stored list lacks one.
    std::vector<BYTE> bytes(size + 2 * sizeof(WCHAR), 0);
    // size still holds the stored length, not the larger buffer's, so the 4 extra bytes stay zero:
    // one character to close an open text and one to close the list.
    if (!ReadIndexedBlob(printer, BLOB_FONT_SUB_TABLE, bytes.data(), &size))
        return nullptr;
    auto* list = static_cast<WCHAR*>(std::malloc(bytes.size()));
    if (list)
        std::memcpy(list, bytes.data(), bytes.size());
    return list;
}

WCHAR* GetFontSubTable(HANDLE printer, DddContext* context)
{
    WCHAR* stored = ReadFontSubTableBlob(printer);
    // Both sources allocate with malloc, so the caller frees the result in the same way whichever
    // one it came from.
    return stored ? stored : ddd_BuildStringList(context);
}

int WriteFontSubTable(HANDLE printer, const WCHAR* list)
{
    // A null list has 0 bytes and is refused, while an empty list is its final zero, 2 bytes, and
    // is stored.
    DWORD bytes = StringListBytes(list);
    return bytes ? WriteIndexedBlob(printer, list, bytes, BLOB_FONT_SUB_TABLE) : 0;
}

int InitFontSubTable(HANDLE printer, DddContext* context)
{
    // A stored table is left as it is, so running this again doesn't replace it with the model's.
    if (WCHAR* stored = ReadFontSubTableBlob(printer)) {
        std::free(stored);
        return 1;
    }
    WCHAR* list = ddd_BuildStringList(context);
    int result = list ? WriteFontSubTable(printer, list) : 0;
    std::free(list);
    return result;
}

int EnumPrinterForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* count)
{
    if (!forms || !needed || !count)
        return 10;
    *forms = nullptr;
    *count = 0;
    // Success with no buffer means the printer has no forms, which is reported as 3 like a spooler
    // failure.
    if (EnumFormsW(printer, 1, nullptr, 0, needed, count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 3;
    auto* buffer = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, *needed));
    if (!buffer)
        return 10;
    // The names in the array point into this same block, so one GlobalFree releases everything and
    // no name may be used after it.
    if (!EnumFormsW(printer, 1, reinterpret_cast<LPBYTE>(buffer), *needed, needed, count)) {
        GlobalFree(buffer);
        return 3;
    }
    *forms = buffer;
    return 1;
}

int CopyFormName(HANDLE printer, int n, WCHAR** out)
{
    if (!out || n < 1)
        return 10;
    *out = nullptr;
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    int code = EnumPrinterForms(printer, &forms, &needed, &count);
    if (code != 1)
        return code == 10 ? 10 : 3;
    // n is at least 1 here, so the cast to unsigned is sound. With 5 forms, n = 6 returns 2.
    if (static_cast<DWORD>(n) > count) {
        GlobalFree(forms);
        return 2;
    }
    const WCHAR* name = forms[n - 1].pName ? forms[n - 1].pName : u"";
    // The name is copied with its zero before the array is freed, since pName points into the
    // array's block. A form without a name gives an empty text.
    std::size_t bytes = (static_cast<std::size_t>(lstrlenW(name)) + 1) * sizeof(WCHAR);
    *out = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
    if (*out)
        std::memcpy(*out, name, bytes);
    GlobalFree(forms);
    return *out ? 1 : 10;
}

WCHAR* GetFormName(HANDLE printer, int n)
{
    WCHAR* name = nullptr;
    return CopyFormName(printer, n, &name) == 1 ? name : nullptr;
}

bool IsBuiltinForm(HANDLE printer, int n)
{
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, count = 0;
    if (n < 1 || EnumPrinterForms(printer, &forms, &needed, &count) != 1)
        return false;
    // The range test must come first, as it guards the array access. A position past the end and a
    // failed listing both answer false.
    const bool built_in = static_cast<DWORD>(n) <= count && (forms[n - 1].Flags & FORM_BUILTIN) != 0;
    GlobalFree(forms);
    return built_in;
}

bool IsModelPaperOption(DddContext* context, WORD id)
{
    // The model lookup takes the value by address, so the id is put in a local variable.
    WORD value = id;
    return context && ddd_IsValueInModel(context, FUNC_DM_PAPER_SIZE, &value);
}

int MapFormToPaper(HANDLE printer, DddContext* context, int n, WORD* paper)
{
    if (!paper)
        return 10;
    *paper = 0;
    // For a built-in form its position serves as the paper id, provided the model offers that id.
    // Form 9 then gives paper 9 without comparing names.
    if (IsBuiltinForm(printer, n) && IsModelPaperOption(context, static_cast<WORD>(n))) {
        *paper = static_cast<WORD>(n);
        return 1;
    }
    // Other forms are matched by name. A position past the last form yields no name either, so it
    // ends as 10, not 2.
    WCHAR* name = GetFormName(printer, n);
    if (!name || !context) {
        if (name)
            GlobalFree(name);
        return 10;
    }
    int result = 2;
    for (WORD position = 1;; ++position) {
        WCHAR* option_name = nullptr;
        void* value = nullptr;
        WORD type = 0;
        // Walks the model's paper options from position 1; the first call that isn't DDD_OK ends
        // the search with result 2.
        if (ddd_GetSettingItemValue(&context->primary, &context->base, FUNC_DM_PAPER_SIZE, position, &option_name,
                                    &value, &type) != DDD_OK)
            break;
        // The names must match exactly, including upper and lower case.
        bool same = option_name && lstrcmpW(option_name, name) == 0;
        if (same && value)
            std::memcpy(paper, value, 2);
        // Each round owns its name and value, so both are freed before the loop can stop on a
        // match.
        std::free(option_name);
        std::free(value);
        if (same) {
            result = 1;
            break;
        }
    }
    GlobalFree(name);
    return result;
}

BYTE* GetPrinterInfo(HANDLE printer, DWORD level)
{
    // Strings in the returned record point into its own buffer, so keep the buffer until they are
    // no longer needed.
    return spooler_record(printer_call, printer, level);
}

BYTE* GetPrinterDriverInfo(HANDLE printer, DWORD level)
{
    return spooler_record(driver_call, printer, level);
}
