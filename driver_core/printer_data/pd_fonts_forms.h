// The font substitution table, the printer's forms tied to model papers, and spooler records.
#pragma once

#include "platform/win32/types.h"

struct DddContext;
struct FORM_INFO_1W;

// The model's text lists as pairs (entry, the record's text), ended by one more zero (std::free).
WCHAR* ddd_BuildStringList(DddContext* context);
WCHAR* ReadFontSubTableBlob(HANDLE printer);
// The stored table, else the model's; null when neither exists.
WCHAR* GetFontSubTable(HANDLE printer, DddContext* context);
int WriteFontSubTable(HANDLE printer, const WCHAR* list);
int InitFontSubTable(HANDLE printer, DddContext* context);

// 1 with a new array (GlobalFree), 3 when the spooler fails or has no forms, 10 no memory.
int EnumPrinterForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* count);
// 1 done (GlobalFree), 2 n past the last form, 3 no forms or spooler failure, 10 bad argument.
int CopyFormName(HANDLE printer, int n, WCHAR** out);
WCHAR* GetFormName(HANDLE printer, int n);
// Form n (from 1) of the printer is built in.
bool IsBuiltinForm(HANDLE printer, int n);
bool IsModelPaperOption(DddContext* context, WORD id);
// 1 found, 2 no model paper has the form's name, 10 no name or no model context.
int MapFormToPaper(HANDLE printer, DddContext* context, int n, WORD* paper);
// A spooler record in a new buffer (GlobalFree), or null.
BYTE* GetPrinterInfo(HANDLE printer, DWORD level);
BYTE* GetPrinterDriverInfo(HANDLE printer, DWORD level);
