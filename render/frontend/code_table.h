// The code table of a model font's data: a character code to its advance in font units. The
// front end's device fonts measure with it, and the fax sender measures its cover texts with it
// through the measure the front end hands it (render/compose/fax_send.h).
#pragma once

#include "platform/win32/types.h"

// The code table: a character code to its advance in font units, over the font data's copy.
struct FontCodeTable {
    const BYTE* data;        // the font data from its byte 6 on
    DWORD length;            // bytes behind `data`
    LONG usable;             // cleared by the first read past the end
    LONG fixed_pitch;
    WORD average_width;
    BYTE first;
    BYTE last;
    WORD width_table;        // offsets from `data`, their low 16 bits; 0 none
    WORD extended;
    DWORD names;             // the face name, then the family name (ANSI, each zero-terminated)
    LONG font_id;            // -1 when the id text is not hexadecimal
};

// Opens font data of `length` bytes as a code table; false when it is too short for its fixed
// part or its names.
bool fnt_OpenCodeTable(const BYTE* data, DWORD length, FontCodeTable* out);
// The advance of `code` in font units, or -1 (no entry, or the table is unusable).
LONG fnt_MapCode(FontCodeTable* table, WORD code);

// The code tables as the fax sender's measure, for the job composition's fax fields.
struct FaxFontMeasure;
extern const FaxFontMeasure kCodeTableMeasure;
