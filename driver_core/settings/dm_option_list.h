// The list of selectable values of one setting that a property page shows.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;
struct SettingDescriptor;

struct OptionItem {
    ULONG_PTR value;  // texts: an allocated wide text
    WCHAR* name;      // allocated
    HANDLE icon;      // HICON, owned by the list
    HANDLE palette;   // HPALETTE of a 256-colour icon, owned by the list
};

struct OptionList {
    WORD func_id;
    WCHAR* name;  // the setting's display name, allocated
    WORD kind;    // 0 while not built
    WORD value_type;
    LONG count;   // -1 while not built
    OptionItem* items;
};

OptionList* OptionList_New();
// Header of a list (kind, count, name) from the descriptor's handler or the model data.
bool OptionList_Fill(DddContext* context, WORD func_id, void* data, OptionList* list,
                     const SettingDescriptor* descriptor, const void* value, const void* caller_data);
WORD OptionList_GetKind(const OptionList* list);
void OptionList_SetKind(OptionList* list, WORD kind);
LONG OptionList_GetCount(const OptionList* list);
const OptionItem* OptionList_GetItem(const OptionList* list, LONG index);
const OptionItem* OptionList_GetItemAt(const OptionList* list, LONG index);
const WCHAR* OptionList_GetName(const OptionList* list, LONG index);
HANDLE OptionList_GetIcon(const OptionList* list, LONG index);
HANDLE OptionList_GetExtra(const OptionList* list, LONG index);
// The first item whose name begins with text; -1 when none.
LONG OptionList_FindName(const OptionList* list, const WCHAR* text);
// Sizes the item array for count items (all zero); false when memory is short.
bool OptionList_AllocItems(OptionList* list, LONG count);
// Whether the list takes any value between its first two items (kinds 4 and 6) instead of a
// choice among its items.
bool OptionList_IsFreeValue(const OptionList* list);
// Whether the items' values are allocated texts: a list of text options. The items of a free
// value's list are its bounds, numbers also for a text setting.
bool OptionList_HoldsTexts(const OptionList* list);
// Frees the names, text values, icons and palettes of the items, and the list.
void OptionList_Free(OptionList* list);

// The icon of a list item from a packed DIB of size bytes (a core or an info header; the
// stored height covers the image and its mask below it, rows bottom-up). A 256-colour image
// also gives its palette, realised on a display DC; other images give none. False, with
// nothing made, for a DIB that does not fit its size or cannot be decoded.
bool CreateIconFromDib(HINSTANCE module, const BYTE* dib, DWORD size, HICON* out_icon, HPALETTE* out_palette);

// The unit paper sizes are shown in.
constexpr int PAPER_UNIT_MM = 0;
constexpr int PAPER_UNIT_INCH_HUNDREDTHS = 1;
constexpr int PAPER_UNIT_INCH_TENTHS = 2;

// The display name of a paper with its size (tenths of a millimetre): the option name,
// resource text 2009 and the size in format 703 (millimetres) or 9247 (inches, with the
// separator of text 9241). Without resources " (w x l mm)" or " (w x l in)". std::free; null
// for another unit.
WCHAR* FormatPaperSizeText(HINSTANCE resources, const WCHAR* name, LONG width, LONG length,
                           int unit = PAPER_UNIT_MM);
// Values, names and icons for every item of a built header; paper lists get the sizes of the
// free size, of the trays' own sizes and of the custom slots. False on failure.
bool OptionList_AddDisplay(DddContext* context, OptionList* list, HINSTANCE resources, const void* devmode,
                           const void* settings_block, const void* caller_data, int unit = PAPER_UNIT_MM);
bool OptionList_AddCustomPaperSizes(OptionList* list, HINSTANCE resources, const void* devmode,
                                    const void* settings_block, int unit = PAPER_UNIT_MM);
// The free-size item (value 256) shows the size of items 1863 and 1864.
bool AppendCustomSizeToList(OptionList* list, HINSTANCE resources, const void* devmode, const void* settings_block,
                            int unit = PAPER_UNIT_MM);
// In a tray's paper list, the item of value 275 shows the tray's own width and length.
bool AppendTraySizeToList(OptionList* list, HINSTANCE resources, const void* devmode, const void* settings_block,
                          int unit = PAPER_UNIT_MM);
