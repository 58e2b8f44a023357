// The model's papers registered as forms of the printer.
#pragma once

#include "platform/win32/types.h"

struct DddContext;
struct DddRecord;

// Every model paper but the free size (256) and those that are the printer's built-in forms
// becomes a printer form unless one of its name exists; custom paper codes take the slot's
// name. FALSE when any form could not be added; the others are added all the same.
BOOL AddMissingForms(HANDLE printer, DddContext* context);

// One paper as a FORM_PRINTER form: the record's size (a custom code: 210000 x 297000) and
// the imageable area inside its margins, in thousandths of a millimetre.
BOOL AddPaperForm(HANDLE printer, const DddRecord* paper, const WCHAR* name);
