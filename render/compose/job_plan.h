// The job plan and the sheet placement of a document: how its pages are composed (colour,
// duplex, pages per sheet, poster, booklet, covers and inserts, copies, order, overlays) and the
// settings from which the imposition places each page on a sheet side, both read from the
// document's settings at its preparation and again at its job start.
#pragma once

#include "platform/win32/types.h"
#include "render/job_records.h"

struct PDEV;

// Builds the plan from the DEVMODE, the settings block and the model's three flag words, one
// field after the other in a fixed order. Only the fields computed from the settings are
// written: the document names, the printer handles, the settings lock word and what the paper
// and tray decisions note stay as they were. 0, or -1 for a missing argument, a protocol version
// outside 0x3000000 to 0x3010000, or a setting whose value is outside its list (the plan is then
// left partly filled; nothing reads it before the next successful build).
int job_BuildPlan(JobPlan* plan, DWORD protocol_version, const void* devmode, const void* settings_block,
                  const DWORD model_flags[3]);
// Whether the document carries a stamp for the user-interface module to draw: a stamp name with
// its text, or with its picture when the text is empty.
bool job_StampIsSet(const void* devmode, const void* settings_block);
// Fills the placement settings of the sheet placement (classes A to E, duplex kind, scaling,
// the grid of pages per sheet, the N-up orientation, the poster grid, the booklet options); its
// paper records, tray and resolutions are left alone. 0, or -1 as job_BuildPlan.
int job_BuildPlacement(SheetPlacement* placement, const JobPlan* plan, const void* devmode,
                       const DWORD model_flags[3]);
// Sets the page colour kind of the job: 0 not known, 1 monochrome, 2 colour, 3 overridden. -1
// for another kind or without a PDEV.
int job_SetColourKind(PDEV* pdev, DWORD kind);
