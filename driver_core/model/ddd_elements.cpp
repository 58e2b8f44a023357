// Elements, sub-lists and typed values: the building blocks of every model-data record.
#include "driver_core/model/ddd_elements.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_reader.h"

// Turns the bytes at an image's cursor into typed values, elements and lists, and frees them
// again. A list reader takes a count and calls the single-item reader for each item; elements and
// entries in turn read their values through ddd_ReadTypedValue. A value either owns its memory or
// points into the image, and its owned flag decides whether this function frees the data. Readers
// clear their output first, and the list readers release the finished items when a later one
// fails.
void ddd_FreeValue(DddValue* value)
{
    if (value->owned)
        std::free(const_cast<void*>(value->data));
    std::memset(value, 0, sizeof(*value));
}

// Types 1, 10 and 6 yield memory of their own; other types point straight into the image, so such
// a value must not outlive the image's data.
WORD ddd_ReadTypedValue(DddImage* image, DddValue* out)
{
    std::memset(out, 0, sizeof(*out));
    BYTE type = 0;
    WORD n = 0;
    if (ddd_ReadU8(image, &type) != DDD_OK || ddd_ReadU16(image, &n) != DDD_OK)
        return DDD_BAD;
    out->type = type;
    // No bytes follow, so the value keeps its type with null data and length 0.
    if (n == 0)
        return DDD_OK;
    if (type == 1 || type == 10) {
        // The stored length must match the type exactly: 1 byte for type 1, 4 for type 10. Both
        // are widened to a LONG, so a type 1 value reports length 4 although it took one byte in
        // the file.
        if ((type == 1 && n != 1) || (type == 10 && n != 4))
            return DDD_BAD;
        auto* word = static_cast<LONG*>(std::malloc(sizeof(LONG)));
        if (!word)
            return DDD_NO_MEMORY;
        if (type == 1) {
            BYTE b = 0;
            ddd_ReadU8(image, &b);
            *word = b ? 1 : 0;
        } else {
            DWORD v = 0;
            ddd_ReadU32(image, &v);
            *word = static_cast<LONG>(v);
        }
        out->data = word;
        out->length = 4;
        out->owned = 1;
        return DDD_OK;
    }
    if (type == 6) {
        DddText text{};
        WORD code = ddd_DecodeString(image, n, &text);
        if (code != DDD_OK)
            return code;
        out->data = text.text;
        out->length = text.bytes;
        out->owned = 1;
        return DDD_OK;
    }
    const BYTE* span = nullptr;
    if (ddd_ReadSpan(image, n, &span) != DDD_OK)
        return DDD_BAD;
    if (type == DDD_TYPE_TABLE && n < 2)
        return DDD_BAD;
    out->data = span;
    out->length = n;
    return DDD_OK;
}

// Unlike a plain value, an entry never points into the image: it holds its bytes inline or in
// memory of its own, so it can outlive the image.
WORD ddd_ReadTypedEntry(DddImage* image, DddTypedEntry* out)
{
    std::memset(out, 0, sizeof(*out));
    DddValue value{};
    WORD code = ddd_ReadTypedValue(image, &value);
    if (code != DDD_OK)
        return code;
    out->type = value.type;
    out->length = value.length;
    if (value.length == 0)
        return DDD_OK;  // a type without a value
    if (value.type == 6 || value.length > sizeof(out->inline_value)) {
        if (value.owned) {
            // Ownership moves to the entry, so the value must not be freed here as well.
            out->owned = const_cast<void*>(value.data);
            return DDD_OK;
        }
        // Long values (a 92-byte font) get a copy of their own: they do not fit inline.
        out->owned = std::malloc(value.length);
        if (!out->owned)
            return DDD_NO_MEMORY;
        std::memcpy(out->owned, value.data, value.length);
        return DDD_OK;
    }
    if (value.length)
        std::memcpy(out->inline_value, value.data, value.length);
    // The bytes are now inline, so the LONG allocated for type 1 or 10 is released; for a borrowed
    // span this only clears the value.
    ddd_FreeValue(&value);
    return DDD_OK;
}

const void* ddd_TypedEntryValue(const DddTypedEntry* entry)
{
    if (entry->owned)
        return entry->owned;
    return entry->length ? entry->inline_value : nullptr;
}

void ddd_FreeTypedEntries(DddTypedEntry* entries, WORD count)
{
    if (!entries)
        return;
    // Entries with inline values have a null owned pointer, which free ignores.
    for (WORD i = 0; i < count; ++i)
        std::free(entries[i].owned);
    std::free(entries);
}

WORD ddd_ReadTypedEntryList(DddImage* image, WORD* count, DddTypedEntry** out)
{
    *count = 0;
    *out = nullptr;
    DWORD length = 0;
    WORD c = 0;
    // The byte length is read only to get past it; the count alone drives the loop.
    if (ddd_ReadU32(image, &length) != DDD_OK || ddd_ReadU16(image, &c) != DDD_OK)
        return DDD_BAD;
    if (c == 0)
        return DDD_OK;
    auto* entries = static_cast<DddTypedEntry*>(std::calloc(c, sizeof(DddTypedEntry)));
    if (!entries)
        return DDD_NO_MEMORY;
    for (WORD i = 0; i < c; ++i) {
        WORD code = ddd_ReadTypedEntry(image, &entries[i]);
        if (code != DDD_OK) {
            // Entry i failed without keeping any memory, so only the i finished entries before it
            // are released.
            ddd_FreeTypedEntries(entries, i);
            return code;
        }
    }
    *count = c;
    *out = entries;
    return DDD_OK;
}

static WORD ddd_read_term(DddImage* image, DddElement* out)
{
    if (ddd_ReadI16(image, &out->first) != DDD_OK || ddd_ReadU8(image, &out->op) != DDD_OK ||
        ddd_ReadI16(image, &out->func_id) != DDD_OK)
        return DDD_BAD;
    WORD code = ddd_ReadTypedValue(image, &out->value);
    if (code != DDD_OK)
        return code;
    // A term holds at most one value, so the count is 0 or 1.
    out->value_count = out->value.length ? 1 : 0;
    return DDD_OK;
}

// Reads one element in the layout its kind selects. Kinds that can hold a typed value leave the
// switch by break to reach the cleanup at the end; the plain number kinds own nothing and return
// at once.
WORD ddd_ReadElement(DddImage* image, WORD kind, DddElement* out)
{
    std::memset(out, 0, sizeof(*out));
    out->kind = kind;
    out->image = image;
    WORD code = DDD_OK;
    switch (kind) {
    case DDD_ELEM_WORD:
        return ddd_ReadI16(image, &out->a);
    case DDD_ELEM_TERM:
        code = ddd_read_term(image, out);
        break;
    case DDD_ELEM_CONDITION:
        code = ddd_read_term(image, out);
        // The term may already own a value when the connector byte is missing, so this sets a code
        // and falls to the cleanup instead of returning.
        if (code == DDD_OK && ddd_ReadU8(image, &out->connector) != DDD_OK)
            code = DDD_BAD;
        break;
    case DDD_ELEM_TRIPLE:
    case DDD_ELEM_TRIPLE_B:
        if (ddd_ReadI16(image, &out->a) != DDD_OK || ddd_ReadI16(image, &out->b) != DDD_OK ||
            ddd_ReadI16(image, &out->c) != DDD_OK)
            return DDD_BAD;
        return DDD_OK;
    case DDD_ELEM_SIZE:
        if (ddd_ReadI16(image, &out->a) != DDD_OK || ddd_ReadI16(image, &out->b) != DDD_OK)
            return DDD_BAD;
        return DDD_OK;
    case DDD_ELEM_TEXT:
        return ddd_ReadText(image, &out->text);
    case DDD_ELEM_VALUE:
        code = ddd_ReadTypedValue(image, &out->value);
        break;
    default:
        return DDD_BAD;
    }
    if (code != DDD_OK)
        ddd_FreeElement(out);
    return code;
}

// Works for any kind because ddd_ReadElement zeroes the element first, leaving unused parts null.
// It leaves the freed parts null too, so a second call does no harm.
void ddd_FreeElement(DddElement* element)
{
    ddd_FreeValue(&element->value);
    std::free(element->text.text);
    element->text.text = nullptr;
    element->text.bytes = 0;
}

void ddd_FreeList(DddList* list)
{
    if (!list->items)
        return;
    for (WORD i = 0; i < list->count; ++i)
        ddd_FreeElement(&list->items[i]);
    std::free(list->items);
    list->items = nullptr;
    list->count = 0;
}

// The output stays empty unless the whole list was read, so a failed list needs no freeing by the
// caller.
WORD ddd_ReadSubList(DddImage* image, WORD element_kind, DddList* out)
{
    out->count = 0;
    out->items = nullptr;
    DWORD length = 0;
    WORD c = 0;
    if (ddd_ReadU32(image, &length) != DDD_OK || ddd_ReadU16(image, &c) != DDD_OK)
        return DDD_BAD;
    if (c == 0)
        return DDD_OK;
    // Every element takes at least two bytes: a count that the data cannot hold is malformed.
    if (static_cast<DWORD>(c) * 2 > image->size - image->cursor)
        return DDD_BAD;
    auto* items = static_cast<DddElement*>(std::calloc(c, sizeof(DddElement)));
    if (!items)
        return DDD_NO_MEMORY;
    for (WORD i = 0; i < c; ++i) {
        WORD code = ddd_ReadElement(image, element_kind, &items[i]);
        if (code != DDD_OK) {
            // A temporary list of just the i finished elements lets ddd_FreeList release them
            // together with the array.
            DddList partial{i, items};
            ddd_FreeList(&partial);
            return code;
        }
    }
    out->count = c;
    out->items = items;
    return DDD_OK;
}

WORD ddd_SkipSubList(DddImage* image)
{
    DWORD length = 0;
    if (ddd_ReadU32(image, &length) != DDD_OK)
        return DDD_BAD;
    // The stored length counts from just after itself and so covers the 2-byte count: a length of
    // 10 moves the cursor 14 bytes in all.
    return ddd_Skip(image, length);
}
