// The front end's objects of a document: the graphics-state cache, the colour context, the
// image-state word, the image queue and the rotation buffer. DrvStartDoc opens them between the
// job's preparation and its start; DrvEndDoc, the disables and the PDEV's freeing release them.
#pragma once

#include "platform/win32/types.h"

struct PDEV;

// Opens, in this order, the graphics-state cache with `engine_value`, the colour context, the
// image-state word, the image queue and, with `rotation`, the rotation buffer into the PDEV's
// document objects. 0; -1 when one of them cannot be had (what was opened stays for
// doc_ReleaseObjects).
int doc_OpenObjects(PDEV* pdev, LONG engine_value, int rotation);
// Releases every document object the PDEV holds and clears its pointers; a second call finds
// nothing to release. 0.
int doc_ReleaseObjects(PDEV* pdev);
