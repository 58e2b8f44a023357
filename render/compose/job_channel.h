// The job composition's side of the device channel: the channel of the PDEV's document, created
// at the preparation, opened at the start, closed at the end and destroyed at the close, and the
// second raw spool jobs of further destinations.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Creates the document's channel with the resource module's texts (an old one is destroyed
// first); the page store is closed. 0 or -1.
int job_CreateChannel(PDEV* pdev);
// Destroys the channel, tearing down an engine still set up (a document that started no page
// or was aborted), so no engine stays loaded; the page store is closed. 0 or -1.
int job_DestroyChannel(PDEV* pdev);
// Opens the channel on the document's printer handle: page store closed, page attributes reset.
int job_OpenChannel(PDEV* pdev);
// Closes the channel. Its own document is left to GDI, which ends or aborts it; a second raw
// job the channel still holds is ended when the document succeeded and deleted when it failed,
// so its destination never prints a half job. Always 0.
int job_CloseChannel(PDEV* pdev, int success);
// Buffered write of the channel, only once the job has started: 0 or -1.
int job_WriteChannel(PDEV* pdev, DWORD length, const void* bytes);
// Opens a second raw spool job on the document's printer for a further destination.
int job_OpenSpoolJob(PDEV* pdev, const WCHAR* document_name);
// Closes the channel's current job: its own document is closed, a second job ended.
int job_CloseSpoolJob(PDEV* pdev);
