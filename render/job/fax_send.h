// A fax model's document: its fax mode read when a send list arrives, the cover sheet of a
// destination written between the engine's page start and its show page, and one spool job per
// destination when each gets its own cover sheet.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// The fax mode of the document's settings: cover-only (381), cover sheet (376) of a registered
// form (377) or the fixed cover file, destination count (380), one job per destination (379 of
// 0 for two or more destinations with a cover sheet and not cover-only), delayed sending (1800).
int fax_ReadModeFlags(PDEV* pdev);
// One cover sheet side on the document's output paper: the form record or the cover file
// flushed into the channel before the page is shown, so that it precedes the engine's page.
// A failure aborts the job.
int fax_EmitCoverSheet(PDEV* pdev);
// At the document's end, every page recorded: destination 0 in the document's own spool job,
// each further one in a raw spool job of its own, each with its header, cover sheet, all pages
// and trailer. The job of a failed destination is aborted, never ended as complete; the loop
// still runs through all destinations. 0, or -1 when any destination failed.
int job_RunFaxDestinations(PDEV* pdev);
