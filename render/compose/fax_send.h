// A fax model's document: its fax mode read when a send list arrives, the cover sheet of a
// destination written between the engine's page start and its show page, and one spool job per
// destination when each gets its own cover sheet.
#pragma once

#include "platform/win32/types.h"

struct FaxDestination;

// How the sender measures the cover texts in the model's cover font: the front end's font code
// tables, which sit above the job composition and are handed to it at the document's start as
// the cover encoding is handed its width. `open` makes a measure over `length` bytes of font data
// (none when they hold no usable table), `width` answers a character code's advance in font
// units or -1 when the font has none, `close` frees the measure.
struct FaxFontMeasure {
    void* (*open)(const BYTE* data, DWORD length);
    LONG (*width)(void* measure, WORD code);
    void (*close)(void* measure);
};
struct FaxFields;
struct PDEV;

// The fax mode of the document's settings: cover-only (381), cover sheet (376) of a registered
// form (377) or the fixed cover file, destination count (380), one job per destination (379 of
// 0 for two or more destinations with a cover sheet and not cover-only), delayed sending (1800).
int fax_ReadModeFlags(PDEV* pdev);
// A fax model prints as a printer until a send list says otherwise.
void fax_ResetModeFlags(FaxFields* fax);
// The send list of a fax model's document (others: 1, nothing kept): the mode read from the
// settings and the list copied, or -1 for a block without its wide tag or shorter than the
// entries its count names, which leaves the document without a list and out of fax mode.
// The destination count is held to the list's entries.
int fax_LoadSendListFromEscape(PDEV* pdev, DWORD length, const void* record);
// Settings 376, 377, 379, 380, 381 and the texts 374 and 375 of the old settings image into the
// new one, when a reset replaces the PDEV before the document's job started.
int fax_CopySettings(BYTE* new_image, const BYTE* old_image, void* settings_block);
// Destination `index` of the send list with the list's subject and message; -1 without it.
int fax_GetDestination(const PDEV* pdev, WORD index, FaxDestination* out);
// At the start of a job per destination: the document's output paper and its paper kind, kept
// for the covers of every destination.
int fax_ComputeCoverPaper(PDEV* pdev);
// One cover sheet side of destination `destination`: its page on the cover's paper, the form
// record or the cover file, and the laid-out texts, each flushed into the channel before the
// page is shown so that it precedes the engine's page. A failure aborts the job.
int fax_EmitCoverSheet(PDEV* pdev, WORD destination);
// At the document's end, every page recorded: destination 0 in the document's own spool job,
// each further one in a raw spool job of its own, each with its header, cover sheet, all pages
// and trailer, and the document monitor run for each that went out. The job of a failed
// destination, and of every one after it, is aborted, never ended as complete; the loop still
// runs through all destinations. 0, or -1 when any destination failed.
int job_RunFaxDestinations(PDEV* pdev);
