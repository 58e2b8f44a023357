// Document and page sequencing: the life of one print job inside the PDEV. The front end calls
// these from its driver functions (preparation and start from DrvStartDoc, a check before every
// mark, the page step from DrvSendPage, the end, abort and close from DrvEndDoc and the disables,
// a note from DrvResetPDEV); the sequencer decides when the engine job starts (at the first mark
// of the document), when sheet sides begin and end, and in which order the job header, the pages
// and the job trailer reach the engine.
//
// States (JobState flags): idle -> open (0x1) -> job started (0x2) -> sheet side begun (0x4) ->
// page set up (0x8); carried over (0x40) after a reset; aborted (0x8000). A failure while a page
// is set up, the job starts or a page ends aborts the job, and every later call of the document
// answers -1 until it is closed.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// ---- Called by the front end ----------------------------------------------------------------

// First step of DrvStartDoc: the plan built from the settings, the placement and the job state
// cleared, the printer handle kept, the channel created. -1 when a step failed, and for plans
// that record their pages, which this module does not compose yet.
int job_PrepareDocument(PDEV* pdev, HANDLE printer);
// The engine value the front end makes the document's graphics-state cache with, between the
// two steps: the model's, or 0 for a stored job.
LONG job_EngineValue(const PDEV* pdev);
// Second step, once the front end opened its document objects: the temporary-file register's
// base, the state "open", the document name (at most 260 characters), the job-information
// comment, and the channel opened on the printer handle once everything before succeeded. 0 or -1.
int job_StartDocument(PDEV* pdev, const WCHAR* document_name, const WCHAR* second_name);
// Third step: the spooler job id kept, no document-monitor handle yet. Always 0.
int job_InitJobRecord(PDEV* pdev, DWORD job_id);
// True when the document is open and its job has started.
bool job_IsPageOpen(const PDEV* pdev);

// Before every mark: sets the page up on first use. 0 when the mark may be drawn (also 0,
// without a set-up, while an overlay or text bracket is open); -1 when the document is not open,
// was aborted or the page could not be set up. Every -1 but the aborted one marks the PDEV
// failed (FE_JOB_FAILED).
int job_BeginMark(PDEV* pdev);
// Sets the current page up: the job started at the document's first page, the sheet side begun,
// the page's axis. Refused (-1) when aborted, without a document or when the page already is.
// A failure aborts the job.
int job_SetUpPage(PDEV* pdev);
// The page step of DrvSendPage: a page never drawn on is dropped when the plan skips blank pages
// and set up (so printed blank) otherwise; the page is counted and its sheet side ended when full.
int job_SendPage(PDEV* pdev);
// Normal end: the pending page and sheet side ended, the trailer after at least one page, the
// channel closed with the end's success, the document monitor run, the document's resources
// released and the overridden settings put back. -1 without a document or after an abort; otherwise 0,
// or -1 when a step failed (every step is still taken).
int job_EndDocument(PDEV* pdev);
// Abort: nothing more is sent; the channel closed with failure, the document's resources released.
// The front end releases its document objects after the end, the abort and the close.
int job_AbortDocument(PDEV* pdev);
// Close: the state cleared and the channel destroyed (an engine still set up torn down with it),
// the document's resources released again. Harmless without a document. 0, or -1 when a release failed.
int job_CloseDocument(PDEV* pdev);
// After DrvResetPDEV moved the job state into `new_pdev`: -1 when the job is aborted or a page
// is set up; otherwise the next page set-up recomputes its paper from the new settings.
int job_NoteReset(PDEV* new_pdev, const PDEV* old_pdev);
// Opens or closes the overlay bracket (overlay_on) and the text bracket (text_on); the other
// bracket is closed. Refused (-1) unless document, job and sheet side are open, and for an
// overlay when the plan has none.
int job_SetOverlay(PDEV* pdev, int overlay_on, int text_on);
// A fax model's document that sends its cover sheet alone: its marks and pages are dropped.
bool job_SendsCoverAlone(const PDEV* pdev);

// ---- Inside the sequencer (exposed for the page frames and the tests) -----------------------

// Ends a sheet side: page frames when asked for, show and end page, the side counted.
int job_EndSheet(PDEV* pdev);
// The document's resources released: document-monitor handle, job texts,
// job-header table, fax send list, job-information comment, the caller data block of the
// private escapes and the document-state flag. Idempotent; 0, or -1 when a release failed.
int job_ReleaseDocumentResources(PDEV* pdev);
// The frames round the first `count` page slots of the sheet side, at 600 dpi a line 2 dots wide
// drawn 2 dots inside each slot.
int job_DrawPageFrames(PDEV* pdev, int count);
