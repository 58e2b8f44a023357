// Readers and freers of the elements, sub-lists and typed values inside model-data records.
#pragma once

#include "driver_core/model/ddd_types.h"

WORD ddd_ReadElement(DddImage* image, WORD kind, DddElement* out);
WORD ddd_ReadSubList(DddImage* image, WORD element_kind, DddList* out);
// Skips a sub-list by its stored length.
WORD ddd_SkipSubList(DddImage* image);
WORD ddd_ReadTypedValue(DddImage* image, DddValue* out);
// A typed value held as a typed entry: strings and long values by owned pointer.
WORD ddd_ReadTypedEntry(DddImage* image, DddTypedEntry* out);
// A sub-list of element-527 typed values as typed entries.
WORD ddd_ReadTypedEntryList(DddImage* image, WORD* count, DddTypedEntry** out);

void ddd_FreeValue(DddValue* value);
void ddd_FreeElement(DddElement* element);
void ddd_FreeList(DddList* list);
void ddd_FreeTypedEntries(DddTypedEntry* entries, WORD count);
// The value an entry carries: its string, its owned copy or its inline bytes.
const void* ddd_TypedEntryValue(const DddTypedEntry* entry);
