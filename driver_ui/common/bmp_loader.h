// The bitmap file loader: a ".bmp" file read into a packed DIB in one movable global block
// (a 40-byte header, the colour table, the masks of BI_BITFIELDS, then the pixel rows).
// The path may come from any application's settings, so every size is checked before it is
// allocated or read, and the block always holds every row its header describes.
#pragma once

#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"
#include "platform/win32/types.h"

// Loads for the pages in colour. A failure shows message 9364 (cannot open, not a bitmap) or
// 9363 (a bitmap this driver does not read) with caption 9365, owned by `owner` (may be
// null); a path that fails again is not reported again until another path has failed. The
// caller frees the block with GlobalFree.
HGLOBAL LoadBmpFile(LPCWSTR path, HWND owner);

// The stamp preview's load: as LoadBmpFile, in grey when `grey` is set. The loader's grey
// flag holds only for this load, under the loader's lock.
HGLOBAL LoadPreviewBmpFile(LPCWSTR path, HWND owner, BOOL grey);

// The stamp printing's load: always in colour and without message boxes, since printing
// must never wait for a user.
HGLOBAL LoadBmpFileForPrint(LPCWSTR path);

// Forgets the path of the last failure shown (tests start each case afresh).
void ResetBmpLoaderMessages();
