// The form file of a form registration: the job's recorded stream copied into
// <folder>\<name>.wmq beside the spool job, the folder created level by level first.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Creates every missing level of `folder` ("\", "/" and the yen sign separate levels; a drive
// and a network server and share are never created). 0 when all exist (an empty folder too);
// when a level cannot be made the user is asked: OK gives -1, Cancel -2.
int job_EnsureFolderPath(PDEV* pdev, const WCHAR* folder);
// Opens the form file of settings 1829 and 338 as the channel's copy: 1 opened, 0 skipped after
// the user chose to print without it, -1 when the document is to fail.
int job_OpenFormFile(PDEV* pdev);
// Closes the form file.
int job_EndFormFile(PDEV* pdev);
