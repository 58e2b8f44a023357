// Preset favourites made from the model data, and reading a favourite back in this printer's
// current layout.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

// A favourite converted to this printer's current layout (5552 bytes) with its values; a
// preset favourite of another model makes the presets again. 1 done, 0 failed.
int fav_ReadFavorite(HANDLE printer, DddContext* context, const void* current_devmode, const void* current_block,
                     int number, void* devmode, WCHAR* name, WCHAR* comment, DWORD* flag, int capacity);
// Makes or refreshes the preset favourites of the model data and writes the order list.
int fav_CreatePresetFavorites(HANDLE printer, DddContext* context, const WCHAR* device_name, WORD* list,
                              int capacity);
