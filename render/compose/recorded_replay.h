// The pages recorded for a later replay, and their replay: a poster page as its tiles, the
// document in order (reverse, manual duplex's two passes, forward), booklets in folding order
// part by part, the whole document once a copy with its covers and back sheets, and a form
// registration's first page. The geometry is the imposition's; this only fixes the order of the
// visits and what comes between them.
#pragma once

#include "platform/win32/types.h"

struct BookletSlotParams;
struct JobPlan;
struct PDEV;
struct SheetPlacement;

// Replay pass flags of the job state.
constexpr DWORD REPLAY_PASS_FIRST = 0x1;    // manual duplex: the second sides
constexpr DWORD REPLAY_PASS_SECOND = 0x2;   // manual duplex: the first sides
constexpr DWORD REPLAY_PASS_COUNTING = 0x4; // the sheet sides counted, nothing sent
constexpr DWORD REPLAY_PASS_CANCELLED = 0x100;

// Recorded parts of a stored page, by the mode that records it.
constexpr DWORD RECORD_POSTER_PAGE = 0x26;
constexpr DWORD RECORD_BOOKLET_PAGE = 0x3e;
constexpr DWORD RECORD_DOCUMENT_PAGE = 0x6;
constexpr DWORD RECORD_COLOUR_PROBE = 0x4;

// Stored page `page` as the tiles of its poster, each a sheet side, the last first in reverse
// order; the cache's page state reset at the end.
int job_ReplayPosterPage(PDEV* pdev, WORD page);
// Stored pages `first` to `last` each as a sheet side (or poster tiles) in the plan's order.
int job_ReplayInOrder(PDEV* pdev, WORD first, WORD last);
// Manual duplex: the counting pass adds the page count to the side-2 counter, the first pass
// replays every second page from the last, the second every second page from the first.
int job_ManualDuplexOrder(PDEV* pdev, WORD first, WORD last);
// The recorded pages as booklets: by manual parts, by an automatic split, or as one. 0 when
// nothing is recorded.
int job_RunBooklet(PDEV* pdev);
// The booklet of stored pages `first` to `last`, two pages a sheet side.
int job_ReplayBookletSheets(PDEV* pdev, WORD first, WORD last);
// The slot parameters of a booklet page from a placement copy holding the page's paper.
int job_BookletSlotParameters(BookletSlotParams* out, const JobPlan* plan, const SheetPlacement* placement,
                              DWORD slot, DWORD turn, WORD page);
// A manually divided booklet that is not fully recorded: its part replayed and the recording
// ended once the part is complete. 0 while it is not.
int job_ReplayCompleteBookletPart(PDEV* pdev);
// The fully recorded document: per pass and copy, the covers and back sheets and the pages.
int job_ReplayRecordedPages(PDEV* pdev);
// A form registration's end: the form file opened (unless suppressed), the engine job with only
// the first recorded page, the file closed.
int job_FinishFormRegistration(PDEV* pdev);
