// Paper resolution against the printer's forms, custom paper names and the stamp font hook.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

constexpr SHORT DMPAPER_USER = 256;  // the free size

// The display name of custom slot 0-19 (MakeCustomPaperName) in a buffer of capacity
// characters; false for a slot outside 0-19 or a buffer too small.
bool dm_CustomPaperName(int slot, WCHAR* out, int capacity);

// The font of the first built-in stamp into a 92-byte record. The stamp store fills this in
// through dm_SetStampFontSource; until then the record is a zeroed font.
bool dm_GetStampFont(BYTE* font);
void dm_SetStampFontSource(bool (*source)(BYTE* font));

// A paper asked for or found: code, sizes in tenths of a millimetre, form name.
struct PaperRecord {
    SHORT code;
    SHORT width;
    SHORT length;
    WCHAR name[33];
};

// Spooler forms tied to model papers (sizes in 0.1 mm, within 10 either way round).
bool MatchFormBySize(DddContext* context, const void* devmode, const void* settings_block, HANDLE printer,
                     DWORD modes, const PaperRecord* paper, PaperRecord* out);
// mode 1 by name, mode 4 by the 1-based index given in paper->code.
bool FindFormByNameOrIndex(DddContext* context, const void* devmode, const void* settings_block, HANDLE printer,
                           int mode, const PaperRecord* paper, PaperRecord* out);

int ResolvePaper(DddContext* context, const void* devmode, const void* settings_block, HANDLE printer,
                 const PaperRecord* wanted, PaperRecord* found, DWORD fields, bool code_first);
int FixPaperDimensions(DddContext* context, void* out, void* in, void* settings_block, HANDLE printer, DWORD fields);
int FixPaperSelection(DddContext* context, HANDLE printer, void* devmode, void* settings_block);
int CopyPaperFromPrinterDefault(DddContext* context, void* devmode, void* settings_block, HANDLE printer);

// The slot of a custom paper code with its width, length and name items and display name.
bool FindCustomPaperSlot(WORD code, int type, WORD* width_id, WORD* length_id, WORD* name_id, WCHAR* name,
                         int capacity);
bool GetCustomPaperSlotSizes(const void* devmode, const void* settings_block, WORD* code, int type,
                             PaperRecord* paper);
