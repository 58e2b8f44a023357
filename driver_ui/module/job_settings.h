// The DEVMODE a printer DC is made with, and the settings a job starts from: the printer's
// validated DEVMODE merged with the application's, prepared for the job, followed by the
// trailer of the paper, form database and colour enforcement that the rendering module reads.
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/win32/devmode.h"

struct DddContext;

// CREATEDCPRE and RESETDCPRE: a new kDcDevmodeBytes DEVMODE into *output (freed with
// FreeDcDevmode), 1; 1 with nothing handed out for an input already in that form; -1 when the
// printer has no record or model data, or the DEVMODE cannot be made.
int BuildCreateDcDevmode(HANDLE printer, const DEVMODEW* input, DEVMODEW** output);
void FreeDcDevmode(DEVMODEW* devmode);
// The printer's validated DEVMODE into `output` (a DevmodeBuffer), merged with the input and
// its monochrome request when there is one, and prepared for a job: 1, or -1.
int BuildJobDevmode(HANDLE printer, DddContext* model, BYTE* settings, const DEVMODEW* input, BYTE* output);
// An application's monochrome request carried over on Windows 8 and later: 1, or 0 when a
// write fails.
int CarryMonochromeRequest(const DEVMODEW* input, BYTE* output);
// Decides whether the job is stored (job storage stays on only when nothing conflicts) and
// what storage turns off itself.
void PrepareJobSettings(DddContext* model, BYTE* devmode, BYTE* settings);
// The paper trailer's paper and margins, when the DEVMODE asks for it and its form is one of
// the model's papers.
void BuildPaperTrailer(HANDLE printer, DddContext* model, const BYTE* devmode, DcDevmodeTrailer* trailer);
// The margins of a model paper (0.1 mm): the user's own when asked and stored, else the
// printer's, else 46 on each side; 0, or -1 without model data.
int GetPaperMargins(HANDLE printer, DddContext* model, WORD paper, BOOL per_user, WORD margins[4]);
