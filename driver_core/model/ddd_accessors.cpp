// Field accessors of built model-data records. Version-gated fields are answered by the
// version of the file that holds the record, so a base file of another version reads right.
#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_reader.h"

// Reads fields out of model-data records through the common DddRecord pointer: a function checks
// the pointer and the kind number, then treats the record as the structure of that kind. Text
// getters answer null on a mismatch, the others DDD_BAD. Entry numbers count from one. Texts and
// payloads are returned as the record's own pointers, without a copy, while the picture accessor
// fetches a second record and passes its bitmap on. Version gates use the format version of the
// record's image; a record without an image counts as version 0 and fails them all.
static DWORD ddd_record_version(const DddRecord* record)
{
    return record->image ? record->image->format_version : 0;
}

const WCHAR* ddd_GetRecordText(const DddRecord* record)
{
    if (!record)
        return nullptr;
    // Kinds listed together share one structure. The kind must be tested before the cast, since
    // nothing else tells what the pointer refers to.
    switch (record->kind) {
    case 3: case 4: return reinterpret_cast<const DddSettingRecord*>(record)->name.text;
    case 5: case 6: return reinterpret_cast<const DddValueClassRecord*>(record)->name.text;
    case 10: return reinterpret_cast<const DddPaperRecord*>(record)->name.text;
    case 11: return reinterpret_cast<const DddFontRecord*>(record)->name.text;
    case 13: case 14: return reinterpret_cast<const DddOptionRecord*>(record)->name.text;
    default: return nullptr;
    }
}

WORD ddd_GetVersionedField(const DddRecord* record, WORD* out)
{
    if (!record || !out)
        return DDD_BAD;
    DWORD version = ddd_record_version(record);
    // Each kind has its own threshold. In a file of version 1024 a font record (kind 11) gives its
    // field, while a paper record (kind 10) gives DDD_BAD because it needs 1280.
    switch (record->kind) {
    case 10:
        if (version < 1280)
            return DDD_BAD;
        *out = reinterpret_cast<const DddPaperRecord*>(record)->flags;
        return DDD_OK;
    case 11:
        if (version < 256)
            return DDD_BAD;
        *out = reinterpret_cast<const DddFontRecord*>(record)->value7;
        return DDD_OK;
    case 15:
        if (version < 1280)
            return DDD_BAD;
        *out = reinterpret_cast<const DddPjlRecord*>(record)->flags;
        return DDD_OK;
    case 22:
        if (version < 4096)
            return DDD_BAD;
        *out = reinterpret_cast<const DddStringTableRecord*>(record)->field6;
        return DDD_OK;
    default:
        return DDD_BAD;
    }
}

WORD ddd_GetConditionalPicture(DddImage* primary, DddImage* base, const DddRecord* record, SHORT* first, SHORT* second,
                               BYTE** bitmap, DWORD* bitmap_size)
{
    if (!record || record->kind != 9 || !first || !second || !bitmap || !bitmap_size)
        return DDD_BAD;
    *bitmap = nullptr;
    *bitmap_size = 0;
    // The two numbers come from this record itself, so they are set even when the picture lookup
    // fails; the bitmap then stays null with size 0.
    auto* r = reinterpret_cast<const DddCondPictureRecord*>(record);
    *first = r->picture.a;
    *second = r->picture.b;
    DddRecord* found = nullptr;
    // The third number of the picture is the id of a kind 12 record, which is searched for with
    // both the primary and the base image.
    WORD code = ddd_GetRecordById(DDD_FULL, primary, base, 12, static_cast<WORD>(r->picture.c), 0, &found);
    if (code != DDD_OK)
        return code;
    auto* picture = reinterpret_cast<DddPictureRecord*>(found);
    *bitmap = picture->bitmap;  // handed over to the caller
    *bitmap_size = picture->bitmap_size;
    // The pointer is cleared before the record is freed, so that freeing it does not release the
    // bitmap the caller now owns.
    picture->bitmap = nullptr;
    ddd_FreeRecordByKind(&found, 12);
    return DDD_OK;
}

static const DddValueClassRecord* ddd_value_class(const DddRecord* record)
{
    // Kinds 5 and 6 share this layout; null covers both a missing record and a wrong kind, so
    // callers need one test.
    if (!record || (record->kind != 5 && record->kind != 6))
        return nullptr;
    return reinterpret_cast<const DddValueClassRecord*>(record);
}

static const DddPaperRecord* ddd_paper(const DddRecord* record)
{
    if (!record || record->kind != 10)
        return nullptr;
    return reinterpret_cast<const DddPaperRecord*>(record);
}

WORD ddd_GetValueClassPairA(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_value_class(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_a;
    return DDD_OK;
}

WORD ddd_GetValueClassPairB(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_value_class(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_b;
    return DDD_OK;
}

// Shared by both lists of a value class. With a count of 3, n = 3 reads items[2] and n = 4 gives
// DDD_ABSENT, so a caller can count up from 1 until that code appears. Zero is an error, as it
// would index before the first item.
static WORD ddd_list_word(const DddList& list, WORD n, SHORT* out)
{
    if (!out || n == 0)
        return DDD_BAD;
    if (n > list.count)
        return DDD_ABSENT;
    *out = list.items[n - 1].a;
    return DDD_OK;
}

// Reads the first list and ddd_GetValueClassValue the second. Each list has its own count, so one
// may end before the other.
WORD ddd_GetValueClassEntry(const DddRecord* record, WORD n, SHORT* out)
{
    auto* r = ddd_value_class(record);
    return r ? ddd_list_word(r->first_list, n, out) : DDD_BAD;
}

WORD ddd_GetValueClassValue(const DddRecord* record, WORD n, SHORT* out)
{
    auto* r = ddd_value_class(record);
    return r ? ddd_list_word(r->second_list, n, out) : DDD_BAD;
}

WORD ddd_GetPaperSize(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_paper(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_a;
    return DDD_OK;
}

WORD ddd_GetPaperPairB(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_paper(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_b;
    return DDD_OK;
}

WORD ddd_GetPaperMargins(const DddRecord* record, DddPair* left_bottom, DddPair* right_top)
{
    auto* r = ddd_paper(record);
    // All pointers are checked before the first write, so a failure leaves both outputs untouched.
    if (!r || !left_bottom || !right_top)
        return DDD_BAD;
    *left_bottom = r->margin_lb;
    *right_top = r->margin_rt;
    return DDD_OK;
}

WORD ddd_GetPaperPairC(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_paper(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_c;
    return DDD_OK;
}

WORD ddd_GetPaperPairD(const DddRecord* record, DddPair* out)
{
    auto* r = ddd_paper(record);
    if (!r || !out)
        return DDD_BAD;
    *out = r->pair_d;
    return DDD_OK;
}

WORD ddd_GetStringListEntry(const DddRecord* record, WORD n, const WCHAR** out)
{
    if (!record || record->kind != 11 || !out || n == 0)
        return DDD_BAD;
    auto* r = reinterpret_cast<const DddFontRecord*>(record);
    // A number past the end is DDD_ABSENT, distinct from the DDD_BAD of a wrong record or a zero
    // number.
    if (n > r->first_strings.count)
        return DDD_ABSENT;
    *out = r->first_strings.texts[n - 1].text;
    return DDD_OK;
}

WORD ddd_GetDeviceFontPayload(const DddRecord* record, const BYTE** payload, DWORD* size)
{
    if (!record || record->kind != 11 || !payload || !size)
        return DDD_BAD;
    // A font without a payload still gives DDD_OK, with a null pointer and size 0, so callers must
    // test the pointer and not just the code.
    auto* r = reinterpret_cast<const DddFontRecord*>(record);
    *payload = r->payload;
    *size = r->payload ? r->payload_size : 0;
    return DDD_OK;
}

// Gives kinds 11 and 22 one view of their typed entries, although the count and array sit in
// different structures. On false the outputs are left as they were.
static bool ddd_entries(const DddRecord* record, WORD* count, const DddTypedEntry** entries)
{
    if (!record)
        return false;
    if (record->kind == 11) {
        auto* r = reinterpret_cast<const DddFontRecord*>(record);
        *count = r->entry_count;
        *entries = r->entries;
        return true;
    }
    if (record->kind == 22) {
        auto* r = reinterpret_cast<const DddStringTableRecord*>(record);
        *count = r->entry_count;
        *entries = r->entries;
        return true;
    }
    return false;
}

WORD ddd_GetEntryCount(const DddRecord* record, WORD* out)
{
    const DddTypedEntry* entries = nullptr;
    // The caller's output serves directly as the count; the entries pointer is needed only for the
    // call.
    if (!out || !ddd_entries(record, out, &entries))
        return DDD_BAD;
    return DDD_OK;
}

WORD ddd_GetTypedEntry(const DddRecord* record, WORD n, DWORD* length, WORD* type, const void** value)
{
    WORD count = 0;
    const DddTypedEntry* entries = nullptr;
    // The order matters: ddd_entries fills count before n is compared with it. A number past the
    // end is DDD_BAD here, not DDD_ABSENT as in the preset accessor.
    if (!length || !type || !value || !ddd_entries(record, &count, &entries) || n == 0 || n > count)
        return DDD_BAD;
    const DddTypedEntry& e = entries[n - 1];
    *length = e.length;
    *type = e.type;
    *value = ddd_TypedEntryValue(&e);
    return DDD_OK;
}

const WCHAR* ddd_GetPjlCommandText(const DddRecord* record)
{
    // Null is the answer for a wrong record as well as for a record whose command text is null.
    if (!record || record->kind != 15)
        return nullptr;
    return reinterpret_cast<const DddPjlRecord*>(record)->command.text;
}

const WCHAR* ddd_GetPjlValueText(const DddRecord* record)
{
    if (!record || record->kind != 15)
        return nullptr;
    return reinterpret_cast<const DddPjlRecord*>(record)->value.text;
}

WORD ddd_GetNamedChoiceByte(const DddRecord* record, WORD* out)
{
    // This field needs format version 512; the byte is widened to a WORD on the way out.
    if (!record || record->kind != 19 || !out || ddd_record_version(record) < 512)
        return DDD_BAD;
    *out = reinterpret_cast<const DddChoiceRecord*>(record)->byte_value;
    return DDD_OK;
}

WORD ddd_GetPresetCount(const DddRecord* record, WORD* out)
{
    // Presets need format version 768, the same gate as in ddd_GetPresetEntry, so a count that can
    // be read goes with readable entries.
    if (!record || record->kind != 21 || !out || ddd_record_version(record) < 768)
        return DDD_BAD;
    *out = reinterpret_cast<const DddPresetRecord*>(record)->count;
    return DDD_OK;
}

WORD ddd_GetPresetEntry(const DddRecord* record, WORD n, SHORT* func_id, DWORD* length, WORD* type,
                        const void** value)
{
    if (!record || record->kind != 21 || !func_id || !length || !type || !value || n == 0 ||
        ddd_record_version(record) < 768)
        return DDD_BAD;
    auto* r = reinterpret_cast<const DddPresetRecord*>(record);
    // Past the end is DDD_ABSENT, which tells a finished walk over the entries from a bad call or
    // an older file.
    if (n > r->count)
        return DDD_ABSENT;
    // The entry carries the id of its setting along with the typed value, so the caller gets both
    // from one call.
    const DddTypedEntry& e = r->entries[n - 1];
    *func_id = e.func_id;
    *length = e.length;
    *type = e.type;
    *value = ddd_TypedEntryValue(&e);
    return DDD_OK;
}

WORD ddd_GetStringTableEntry(const DddRecord* record, WORD n, const WCHAR** out)
{
    if (!record || record->kind != 22 || !out || n == 0)
        return DDD_BAD;
    auto* r = reinterpret_cast<const DddStringTableRecord*>(record);
    // Unlike the font's string list, this table answers DDD_BAD for a number past its end, so
    // callers cannot tell the end from a wrong record by the code.
    if (n > r->strings.count)
        return DDD_BAD;
    *out = r->strings.items[n - 1].text.text;
    return DDD_OK;
}
