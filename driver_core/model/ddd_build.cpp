// Builders of the typed model-data records, one per record kind, in file field order.
#include <cstdlib>
#include <cstring>

#include "driver_core/base/trace.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_reader.h"
#include "platform/win32/byte_order.h"

namespace {

// Turns the bytes at an image's cursor into one heap-allocated, typed record. ddd_BuildRecord
// sizes and zeroes the record by kind, reads the common length and id, and build_kind passes it to
// the builder for that kind. The builders share a BuildContext and the image cursor, so fields
// must be read or skipped in exact file order. A failure returns its code at once and leaves the
// half-filled record to ddd_BuildRecord, which frees it; this works because fields not reached yet
// are still zero.
struct BuildContext {
    int mode;
    DddImage* image;    // the image the record is read from
    DddImage* primary;  // the directory that size records are looked up in
    DddImage* base;
    DWORD version;      // data-format version of the file that holds the record
    DWORD end;          // offset past the record by its stored length, 0 when that is unusable
};

// Leaves the enclosing function with the failing code, so whatever was allocated before must
// already hang on the record or it leaks. The do-while form makes the macro one statement, which
// lets it follow an if without braces.
#define DDD_TRY(expr)                \
    do {                             \
        WORD try_code_ = (expr);     \
        if (try_code_ != DDD_OK)     \
            return try_code_;        \
    } while (0)

WORD read_byte(DddImage* image, WORD* out)
{
    BYTE b = 0;
    DDD_TRY(ddd_ReadU8(image, &b));
    *out = b;
    return DDD_OK;
}

// Copies the two pairs of a size record (kind 17); the caller's cursor is kept.
WORD size_pairs(BuildContext& c, WORD id, DddPair* a, DddPair* b)
{
    // The lookup may read from this same image and move its cursor while the caller is still in
    // the middle of its own record. The cursor is put back before the code is checked, so it holds
    // on failure too.
    DWORD saved = c.image->cursor;
    DddRecord* found = nullptr;
    WORD code = ddd_GetRecordById(DDD_FULL, c.primary, c.base, 17, id, 0, &found);
    c.image->cursor = saved;
    if (code != DDD_OK)
        return code;
    auto* range = reinterpret_cast<DddSizeRangeRecord*>(found);
    *a = range->pair_a;
    *b = range->pair_b;
    ddd_FreeRecordByKind(&found, 17);
    return DDD_OK;
}

// Gives the record its own malloc copy of the next n bytes. For n of 0 it succeeds without
// touching out, which therefore stays null in a zeroed record.
WORD copy_bytes(DddImage* image, DWORD n, BYTE** out)
{
    const BYTE* span = nullptr;
    DDD_TRY(ddd_ReadSpan(image, n, &span));
    if (n == 0)
        return DDD_OK;
    *out = static_cast<BYTE*>(std::malloc(n));
    if (!*out)
        return DDD_NO_MEMORY;
    std::memcpy(*out, span, n);
    return DDD_OK;
}

// Kinds 3 and 4. second_text exists from data-format version 1024 on and stays zero for older
// files; list_kind stays 0 when no byte is left before c.end.
WORD build_setting(BuildContext& c, DddSettingRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(read_byte(c.image, &r->value_type));
    DDD_TRY(ddd_ReadU16(c.image, &r->default_position));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_WORD, &r->size_range));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->items));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->rules7));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->rules8));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_WORD, &r->icon));
    if (c.version >= 1024)
        DDD_TRY(ddd_ReadText(c.image, &r->second_text));
    // A byte after the known fields names the option list's kind; readers that do not know it
    // never look past the fields above.
    if (c.end != 0 && c.image->cursor < c.end)
        DDD_TRY(read_byte(c.image, &r->list_kind));
    return DDD_OK;
}

// Kinds 13 and 14. Outside DDD_FULL the size range and both rule lists stay zero, yet target,
// value and icon are filled in either mode, so a short option can still be resolved to its target.
WORD build_option(BuildContext& c, DddOptionRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(ddd_ReadU16(c.image, &r->target_kind));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_WORD, &r->target));
    if (c.mode == DDD_FULL) {
        DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_WORD, &r->size_range));
        DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->rules7));
        DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->rules8));
    } else {
        // These skips must consume exactly what the full branch reads, 2 bytes for one word
        // element and then two lists, because the value and icon follow in the file.
        DDD_TRY(ddd_Skip(c.image, 2));
        DDD_TRY(ddd_SkipSubList(c.image));
        DDD_TRY(ddd_SkipSubList(c.image));
    }
    DDD_TRY(ddd_ReadTypedValue(c.image, &r->value));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_WORD, &r->icon));
    return DDD_OK;
}

// Kinds 5 and 6. The file stores only the id of a size record; its pairs are copied in here, and a
// failed lookup fails the whole record. A version 512 file carries byte6 but not second_text, a
// version 1024 file has both.
WORD build_value_class(BuildContext& c, DddValueClassRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(ddd_ReadU16(c.image, &r->size_id));
    DDD_TRY(size_pairs(c, r->size_id, &r->pair_a, &r->pair_b));
    DDD_TRY(ddd_ReadU16(c.image, &r->value));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->first_list));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_WORD, &r->second_list));
    if (c.version >= 512)
        DDD_TRY(read_byte(c.image, &r->byte6));
    if (c.version >= 1024)
        DDD_TRY(ddd_ReadText(c.image, &r->second_text));
    return DDD_OK;
}

WORD build_rule(BuildContext& c, DddRuleRecord* r)
{
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_TERM, &r->term));
    DDD_TRY(ddd_ReadU16(c.image, &r->flags));
    DDD_TRY(ddd_ReadText(c.image, &r->message));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_CONDITION, &r->conditions));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_TERM, &r->assignments));
    return DDD_OK;
}

WORD build_cond_picture(BuildContext& c, DddCondPictureRecord* r)
{
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_CONDITION, &r->conditions));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_TRIPLE, &r->picture));
    return DDD_OK;
}

// Kind 10. Three size ids are mandatory and must resolve through size_pairs; only size4_id may be
// 0, which leaves pair_e and pair_f zero. Lookups happen in the middle of the record, relying on
// size_pairs to keep the cursor.
WORD build_paper(BuildContext& c, DddPaperRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(read_byte(c.image, &r->byte2));
    DDD_TRY(ddd_ReadU16(c.image, &r->size_id));
    DDD_TRY(size_pairs(c, r->size_id, &r->pair_a, &r->pair_b));
    DDD_TRY(ddd_ReadU16(c.image, &r->size3_id));
    DDD_TRY(size_pairs(c, r->size3_id, &r->pair_c, &r->pair_d));
    DDD_TRY(ddd_ReadU16(c.image, &r->margin_id));
    DDD_TRY(size_pairs(c, r->margin_id, &r->margin_lb, &r->margin_rt));
    DDD_TRY(ddd_ReadU16(c.image, &r->field6));
    DDD_TRY(ddd_ReadU16(c.image, &r->field7));
    if (c.version >= 512) {
        DDD_TRY(read_byte(c.image, &r->byte8));
        DDD_TRY(ddd_ReadU16(c.image, &r->size4_id));
        if (r->size4_id)
            DDD_TRY(size_pairs(c, r->size4_id, &r->pair_e, &r->pair_f));
    }
    if (c.version >= 1280)
        DDD_TRY(ddd_ReadU16(c.image, &r->flags));
    return DDD_OK;
}

// {u16 count, count u16 lengths, count strings}.
WORD read_string_list(DddImage* image, DddStringList* out)
{
    WORD count = 0;
    DDD_TRY(ddd_ReadU16(image, &count));
    if (count == 0)
        return DDD_OK;
    const BYTE* lengths = nullptr;
    // All lengths come before the first string, so they are taken as one span while the cursor
    // moves on to the texts. With count 3 the span is 6 bytes, and entry 2 has its length at
    // offset 4.
    DDD_TRY(ddd_ReadSpan(image, 2u * count, &lengths));
    out->texts = static_cast<DddText*>(std::calloc(count, sizeof(DddText)));
    if (!out->texts)
        return DDD_NO_MEMORY;
    // Set before the strings are decoded: the array is zeroed, so after a failure the entries not
    // reached are just empty texts.
    out->count = count;
    for (WORD i = 0; i < count; ++i) {
        WORD n = load16(lengths + 2 * i);
        if (n)
            DDD_TRY(ddd_DecodeString(image, n, &out->texts[i]));
    }
    return DDD_OK;
}

// Kind 11. The payload is copied in DDD_FULL only; otherwise it is skipped and payload_size stays
// 0, so the size never promises bytes that are absent.
WORD build_font(BuildContext& c, DddFontRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(ddd_ReadText(c.image, &r->second_text));
    DDD_TRY(read_string_list(c.image, &r->first_strings));
    DDD_TRY(read_string_list(c.image, &r->second_strings));
    WORD skipped = 0;
    DDD_TRY(ddd_ReadU16(c.image, &skipped));
    DDD_TRY(ddd_Skip(c.image, skipped));
    DWORD payload = 0;
    DDD_TRY(ddd_ReadU32(c.image, &payload));
    if (c.mode == DDD_FULL) {
        DDD_TRY(copy_bytes(c.image, payload, &r->payload));
        r->payload_size = payload;
    } else {
        DDD_TRY(ddd_Skip(c.image, payload));
    }
    DDD_TRY(ddd_ReadU16(c.image, &r->value7));
    if (c.version >= 1024) {
        WORD count = 0;
        DDD_TRY(ddd_ReadU16(c.image, &count));
        if (count) {
            r->entries = static_cast<DddTypedEntry*>(std::calloc(count, sizeof(DddTypedEntry)));
            if (!r->entries)
                return DDD_NO_MEMORY;
            for (WORD i = 0; i < count; ++i) {
                DDD_TRY(ddd_ReadTypedEntry(c.image, &r->entries[i]));
                // Counts only entries read in full, so entry_count still fits the record when a
                // later entry fails.
                r->entry_count = static_cast<WORD>(i + 1);
            }
        }
    }
    return DDD_OK;
}

// Size of the Windows BITMAPFILEHEADER, which is dropped so that the kept bytes start at the
// bitmap info header.
constexpr DWORD BITMAP_FILE_HEADER = 14;

WORD build_picture(BuildContext& c, DddPictureRecord* r)
{
    DDD_TRY(read_byte(c.image, &r->picture_kind));
    DDD_TRY(ddd_ReadU16(c.image, &r->attr1));
    DDD_TRY(ddd_ReadU16(c.image, &r->attr2));
    WORD skipped = 0;
    DDD_TRY(ddd_ReadU16(c.image, &skipped));
    DDD_TRY(ddd_Skip(c.image, skipped));
    // A short picture ends here with kind and attributes only, so its kind is not checked and the
    // cursor is left before the bitmap size.
    if (c.mode != DDD_FULL)
        return DDD_OK;
    if (r->picture_kind != 1 && r->picture_kind != 2)
        return DDD_BAD;
    DWORD size = 0;
    DDD_TRY(ddd_ReadU32(c.image, &size));
    // Guards the subtraction below: a size of 10 would wrap to a huge unsigned count. Exactly 14
    // passes and gives a null bitmap of size 0.
    if (size < BITMAP_FILE_HEADER)
        return DDD_BAD;
    DDD_TRY(ddd_Skip(c.image, BITMAP_FILE_HEADER));
    DDD_TRY(copy_bytes(c.image, size - BITMAP_FILE_HEADER, &r->bitmap));
    r->bitmap_size = size - BITMAP_FILE_HEADER;
    return DDD_OK;
}

WORD build_pjl(BuildContext& c, DddPjlRecord* r)
{
    DDD_TRY(ddd_ReadU16(c.image, &r->func_id));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_CONDITION, &r->conditions));
    DDD_TRY(ddd_ReadText(c.image, &r->command));
    DDD_TRY(ddd_ReadText(c.image, &r->value));
    if (c.version >= 1280)
        DDD_TRY(ddd_ReadU16(c.image, &r->flags));
    return DDD_OK;
}

WORD build_data_block(BuildContext& c, DddDataBlockRecord* r)
{
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_CONDITION, &r->conditions));
    DDD_TRY(read_byte(c.image, &r->byte2));
    DDD_TRY(read_byte(c.image, &r->byte3));
    WORD n = 0;
    DDD_TRY(ddd_ReadU16(c.image, &n));
    DDD_TRY(copy_bytes(c.image, n, &r->data));
    r->data_size = n;
    return DDD_OK;
}

WORD build_size_range(BuildContext& c, DddSizeRangeRecord* r)
{
    DddElement a{}, b{};
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_SIZE, &a));
    DDD_TRY(ddd_ReadElement(c.image, DDD_ELEM_SIZE, &b));
    r->pair_a = {a.a, a.b};
    r->pair_b = {b.a, b.b};
    return DDD_OK;
}

WORD build_icon(BuildContext& c, DddBlobRecord* r)
{
    WORD n = 0;
    DDD_TRY(ddd_ReadU16(c.image, &n));
    DDD_TRY(copy_bytes(c.image, n, &r->bytes));
    r->size = n;
    return DDD_OK;
}

// Kind 19. Files below version 512 are refused outright rather than read with missing fields.
WORD build_choice(BuildContext& c, DddChoiceRecord* r)
{
    if (c.version < 512)
        return DDD_BAD;
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(read_byte(c.image, &r->byte_value));
    if (c.version >= 1024)
        DDD_TRY(ddd_ReadText(c.image, &r->second_text));
    return DDD_OK;
}

// Kind 20. elements is not copied but points into the image, so it must not be used after the
// image is released.
WORD build_table(BuildContext& c, DddTableRecord* r)
{
    DDD_TRY(ddd_ReadU16(c.image, &r->field1));
    DDD_TRY(read_byte(c.image, &r->element_type));
    DDD_TRY(ddd_ReadU16(c.image, &r->element_size));
    DDD_TRY(ddd_Skip(c.image, 4));
    DDD_TRY(ddd_ReadU16(c.image, &r->count));
    // The cast keeps the product in unsigned 32 bits: 65535 times 65535 is 4294836225, which still
    // fits, whereas int arithmetic would overflow.
    DDD_TRY(ddd_ReadSpan(c.image, static_cast<DWORD>(r->count) * r->element_size, &r->elements));
    return DDD_OK;
}

WORD build_preset(BuildContext& c, DddPresetRecord* r)
{
    DDD_TRY(ddd_ReadText(c.image, &r->name));
    DDD_TRY(ddd_Skip(c.image, 4));
    WORD count = 0;
    DDD_TRY(ddd_ReadU16(c.image, &count));
    if (count == 0)
        return DDD_OK;
    r->entries = static_cast<DddTypedEntry*>(std::calloc(count, sizeof(DddTypedEntry)));
    if (!r->entries)
        return DDD_NO_MEMORY;
    for (WORD i = 0; i < count; ++i) {
        SHORT func_id = 0;
        DDD_TRY(ddd_ReadI16(c.image, &func_id));
        DDD_TRY(ddd_ReadTypedEntry(c.image, &r->entries[i]));
        // func_id comes first in the file but is stored last, so nothing the entry reader writes
        // to the struct can replace it.
        r->entries[i].func_id = func_id;
        r->count = static_cast<WORD>(i + 1);
    }
    return DDD_OK;
}

WORD build_string_table(BuildContext& c, DddStringTableRecord* r)
{
    DDD_TRY(ddd_ReadU16(c.image, &r->field1));
    DDD_TRY(ddd_ReadU16(c.image, &r->field2));
    DDD_TRY(read_byte(c.image, &r->value_type));
    DDD_TRY(ddd_ReadU16(c.image, &r->value_length));
    // Type 1 values count as four bytes whatever length the file gives; the stored length is still
    // read to keep the cursor in step.
    if (r->value_type == 1)
        r->value_length = 4;
    DDD_TRY(read_byte(c.image, &r->byte5));
    DDD_TRY(ddd_ReadU16(c.image, &r->field6));
    DDD_TRY(ddd_ReadU16(c.image, &r->field7));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_TEXT, &r->strings));
    DDD_TRY(ddd_ReadTypedEntryList(c.image, &r->entry_count, &r->entries));
    return DDD_OK;
}

WORD build_triples(BuildContext& c, DddTriplesRecord* r)
{
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_CONDITION, &r->conditions));
    DDD_TRY(ddd_ReadSubList(c.image, DDD_ELEM_TRIPLE_B, &r->triples));
    return DDD_OK;
}

// Zero means an unknown kind, which ddd_BuildRecord rejects before allocating. The kinds and types
// here must match build_kind case by case: a builder casts the block to its own type and would
// write past a smaller one.
size_t record_size(WORD kind)
{
    switch (kind) {
    case 3: case 4: return sizeof(DddSettingRecord);
    case 5: case 6: return sizeof(DddValueClassRecord);
    case 7: case 8: return sizeof(DddRuleRecord);
    case 9: return sizeof(DddCondPictureRecord);
    case 10: return sizeof(DddPaperRecord);
    case 11: return sizeof(DddFontRecord);
    case 12: return sizeof(DddPictureRecord);
    case 13: case 14: return sizeof(DddOptionRecord);
    case 15: return sizeof(DddPjlRecord);
    case 16: return sizeof(DddDataBlockRecord);
    case 17: return sizeof(DddSizeRangeRecord);
    case 18: return sizeof(DddBlobRecord);
    case 19: return sizeof(DddChoiceRecord);
    case 20: return sizeof(DddTableRecord);
    case 21: return sizeof(DddPresetRecord);
    case 22: return sizeof(DddStringTableRecord);
    case 23: return sizeof(DddTriplesRecord);
    default: return 0;
    }
}

WORD build_kind(BuildContext& c, WORD kind, DddRecord* record)
{
    switch (kind) {
    case 3: case 4: return build_setting(c, reinterpret_cast<DddSettingRecord*>(record));
    case 5: case 6: return build_value_class(c, reinterpret_cast<DddValueClassRecord*>(record));
    case 7: case 8: return build_rule(c, reinterpret_cast<DddRuleRecord*>(record));
    case 9: return build_cond_picture(c, reinterpret_cast<DddCondPictureRecord*>(record));
    case 10: return build_paper(c, reinterpret_cast<DddPaperRecord*>(record));
    case 11: return build_font(c, reinterpret_cast<DddFontRecord*>(record));
    case 12: return build_picture(c, reinterpret_cast<DddPictureRecord*>(record));
    case 13: case 14: return build_option(c, reinterpret_cast<DddOptionRecord*>(record));
    case 15: return build_pjl(c, reinterpret_cast<DddPjlRecord*>(record));
    case 16: return build_data_block(c, reinterpret_cast<DddDataBlockRecord*>(record));
    case 17: return build_size_range(c, reinterpret_cast<DddSizeRangeRecord*>(record));
    case 18: return build_icon(c, reinterpret_cast<DddBlobRecord*>(record));
    case 19: return build_choice(c, reinterpret_cast<DddChoiceRecord*>(record));
    case 20: return build_table(c, reinterpret_cast<DddTableRecord*>(record));
    case 21: return build_preset(c, reinterpret_cast<DddPresetRecord*>(record));
    case 22: return build_string_table(c, reinterpret_cast<DddStringTableRecord*>(record));
    case 23: return build_triples(c, reinterpret_cast<DddTriplesRecord*>(record));
    default: return DDD_BAD;
    }
}

}  // namespace

// Expects the cursor on the record's length field. On success the caller owns the record in out
// and frees it with ddd_FreeRecordByKind; on failure out holds null. The cursor is not put back in
// either case.
WORD ddd_BuildRecord(int mode, DddImage* image, DddImage* primary, DddImage* base, WORD kind, DddRecord** out)
{
    if (!out)
        return DDD_BAD;
    *out = nullptr;
    size_t size = record_size(kind);
    if (!image || !image->loaded || size == 0)
        return DDD_BAD;
    auto* record = static_cast<DddRecord*>(std::calloc(1, size));
    if (!record)
        return DDD_NO_MEMORY;
    record->kind = kind;
    record->image = image;
    record->source = image->source;
    DWORD start = image->cursor;
    DWORD length = 0;
    WORD code = ddd_ReadU32(image, &length);
    if (code == DDD_OK)
        code = ddd_ReadU16(image, &record->id);
    if (code == DDD_OK) {
        // The length counts from start, so less than 6 cannot cover its own 4 bytes and the 2 of
        // the id. Comparing with the rest of the image avoids overflow in start + length: with
        // start 100 and size 120, a length of 40 exceeds 20 and end becomes 0. The record is still
        // built then, only without its optional trailing byte.
        const bool length_usable = length >= 6 && length <= image->size - start;
        BuildContext c{mode, image, primary, base, image->format_version, length_usable ? start + length : 0};
        code = build_kind(c, kind, record);
    }
    if (code != DDD_OK) {
        log_Print(u"ddd_BuildRecord: kind %d at offset %u cannot be built (%d)", kind, start, code);
        ddd_FreeRecordByKind(&record, kind);
        return code;
    }
    *out = record;
    return DDD_OK;
}
