// Freeing built model-data records by their kind.
#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_elements.h"
#include "driver_core/model/ddd_reader.h"

// Releases a built record in two steps: first the strings, lists and buffers it owns, then the
// record's own block. ddd_FreeRecordByKind settles the kind and passes the record to a switch that
// casts it to the matching layout, so a wrong kind would free the wrong fields. A value record can
// hold a blob record, which is released by calling ddd_FreeRecordByKind again. The helpers skip
// lists that were never filled.
static void ddd_free_strings(DddStringList* list)
{
    if (!list->texts)
        return;
    for (WORD i = 0; i < list->count; ++i)
        ddd_FreeText(&list->texts[i]);
    std::free(list->texts);
    list->texts = nullptr;
    list->count = 0;
}

// Frees only what the record points to, never the record's block. A record layout that gains an
// owned field needs a matching line here, or that memory leaks.
static void ddd_free_contents(DddRecord* record, WORD kind)
{
    switch (kind) {
    case DDD_KIND_HEADER: {
        auto* r = reinterpret_cast<DddHeaderRecord*>(record);
        ddd_FreeText(&r->description);
        ddd_FreeText(&r->version_text);
        ddd_FreeText(&r->model_name);
        ddd_FreeText(&r->base_name);
        break;
    }
    case 3: case 4: {
        auto* r = reinterpret_cast<DddSettingRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeList(&r->items);
        ddd_FreeList(&r->rules7);
        ddd_FreeList(&r->rules8);
        ddd_FreeText(&r->second_text);
        break;
    }
    case 5: case 6: {
        auto* r = reinterpret_cast<DddValueClassRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeList(&r->first_list);
        ddd_FreeList(&r->second_list);
        ddd_FreeText(&r->second_text);
        break;
    }
    case 7: case 8: {
        auto* r = reinterpret_cast<DddRuleRecord*>(record);
        ddd_FreeElement(&r->term);
        ddd_FreeText(&r->message);
        ddd_FreeList(&r->conditions);
        ddd_FreeList(&r->assignments);
        break;
    }
    case 9:
        ddd_FreeList(&reinterpret_cast<DddCondPictureRecord*>(record)->conditions);
        break;
    case 10:
        ddd_FreeText(&reinterpret_cast<DddPaperRecord*>(record)->name);
        break;
    case 11: {
        auto* r = reinterpret_cast<DddFontRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeText(&r->second_text);
        ddd_free_strings(&r->first_strings);
        ddd_free_strings(&r->second_strings);
        std::free(r->payload);
        ddd_FreeTypedEntries(r->entries, r->entry_count);
        break;
    }
    case 12:
        std::free(reinterpret_cast<DddPictureRecord*>(record)->bitmap);
        break;
    case 13: case 14: {
        auto* r = reinterpret_cast<DddOptionRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeList(&r->rules7);
        ddd_FreeList(&r->rules8);
        ddd_FreeValue(&r->value);
        break;
    }
    case 15: {
        auto* r = reinterpret_cast<DddPjlRecord*>(record);
        ddd_FreeList(&r->conditions);
        ddd_FreeText(&r->command);
        ddd_FreeText(&r->value);
        break;
    }
    case 16: {
        auto* r = reinterpret_cast<DddDataBlockRecord*>(record);
        ddd_FreeList(&r->conditions);
        std::free(r->data);
        break;
    }
    // Both kinds use the blob layout, so an icon copy from ddd_GetIconBlob and the kind 18 record
    // it was made from are freed the same way.
    case 18: case DDD_KIND_BLOB:
        std::free(reinterpret_cast<DddBlobRecord*>(record)->bytes);
        break;
    case 19: {
        auto* r = reinterpret_cast<DddChoiceRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeText(&r->second_text);
        break;
    }
    case 21: {
        auto* r = reinterpret_cast<DddPresetRecord*>(record);
        ddd_FreeText(&r->name);
        ddd_FreeTypedEntries(r->entries, r->count);
        break;
    }
    case 22: {
        auto* r = reinterpret_cast<DddStringTableRecord*>(record);
        ddd_FreeList(&r->strings);
        ddd_FreeTypedEntries(r->entries, r->entry_count);
        break;
    }
    case 23: {
        auto* r = reinterpret_cast<DddTriplesRecord*>(record);
        ddd_FreeList(&r->conditions);
        ddd_FreeList(&r->triples);
        break;
    }
    case DDD_KIND_VALUE_RECORD: {
        auto* r = reinterpret_cast<DddValueRecord*>(record);
        std::free(r->name);
        std::free(r->value);
        // The blob is a whole record with its own block and bytes, so a plain free would lose the
        // bytes. The call nulls only the local pointer, which is enough because the value record
        // itself goes next.
        if (r->blob) {
            DddRecord* blob = &r->blob->head;
            ddd_FreeRecordByKind(&blob, DDD_KIND_BLOB);
        }
        break;
    }
    // Here the block is a single DddElement rather than a file record, so its contents go through
    // the element's own cleanup.
    case DDD_ELEM_TERM:
        ddd_FreeElement(reinterpret_cast<DddElement*>(record));
        break;
    default:  // size ranges, data tables and unknown kinds own nothing
        break;
    }
}

// Returns false when there is nothing to free. Otherwise it frees the record and nulls the
// caller's pointer, so a repeated call through the same pointer is harmless; other copies of the
// pointer are left dangling.
bool ddd_FreeRecordByKind(DddRecord** record, int kind)
{
    if (!record || !*record)
        return false;
    // A negative kind means the one stored in the record; any other value overrides it.
    WORD k = kind < 0 ? (*record)->kind : static_cast<WORD>(kind);
    // The contents must go first, since their pointers are stored in the block freed next.
    ddd_free_contents(*record, k);
    std::free(*record);
    *record = nullptr;
    return true;
}
