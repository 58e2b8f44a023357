// The sequencer's steps shared by its document and its page halves (render/compose/job_document.cpp
// and render/compose/job_pages.cpp).
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Ends the set-up page: counted, its sheet side ended when full. A failure aborts the job.
int job_EndPage(PDEV* pdev);
// At the document's end: the pending back side of the last front completed when it is printed.
int job_CompleteBackSideAtEnd(PDEV* pdev);
// After the last page of a document that sent pages: the back sheet, the trailer and the end of
// the engine job.
int job_FinishDocumentJob(PDEV* pdev);
// Runs the document monitor of the job when it holds a handle: 0, or -1 unless it succeeded.
int job_RunDocumentMonitor(PDEV* pdev);
// Plans whose pages are recorded and replayed: poster, booklet, reverse order, manual duplex,
// copies the driver collates, form registration, automatic colour decided per sheet side, and a
// fax sent with one job per destination.
bool job_PlanRecordsPages(const PDEV* pdev);
// A blank sheet side from `tray`: started, shown only in manual duplex, ended.
int job_EmitBlankPage(PDEV* pdev, SHORT tray);
// The cache's page reset, after forgetting what it sent when forced or asked for by setting 339.
int job_ResetPageGraphics(PDEV* pdev, bool force);
// The graphics modes of the plan (settings 1293 and 1294) and the stroke adjustment.
int job_ApplyGraphicsMode(PDEV* pdev);
// The engine job of a destination: start-job, its job header, the pattern resolution.
int job_StartEngineJob(PDEV* pdev, WORD destination);
// The job-information comment filled, the trailer sent, the engine job ended.
int job_FinishEngineJob(PDEV* pdev);
