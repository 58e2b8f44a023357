// Document-property data (extension, TMB payload, fax block) in a file or the printer's data.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

constexpr int DOCPROP_PRINTER_DATA = 2;  // blobs "N_Dev" and "TMBInfo"
constexpr int DOCPROP_USER_KEY = 3;      // values "N_Dev" and "TMBInfo" of the user's key of the printer

// The DevmodeExtension (3976 bytes) of the model's default image.
int GetDefaultExtension(DddContext* context, BYTE* extension);
// With a file name, an existing file is overwritten (a missing one fails and is not made);
// otherwise the printer data or the user's key at the place. A fax block must be whole; its length is 32-bit.
int WriteDocPropData(HANDLE printer, DddContext* context, const WCHAR* file_name, int place, const BYTE* fax,
                     DWORD fax_length, const BYTE* extension, const BYTE* tmb, DWORD tmb_length);
// Fills the extension; hands out the fax block and the TMB payload (global heap) when asked.
// A file's extension must be of the current format; printer data of an older one starts
// from the model's defaults.
int ReadDocPropData(HANDLE printer, DddContext* context, const WCHAR* file_name, int place, BYTE** fax,
                    DWORD* fax_length, BYTE* extension, BYTE** tmb, DWORD* tmb_length);
