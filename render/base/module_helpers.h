// Small services of the rendering module beside the settings core: the paper region the
// user-interface module sends, the copy of a DEVMODE's extension, the release of a job's
// document-monitor client and the optional extension entry this package does not have.
#pragma once

#include "platform/win32/types.h"

// Stores 1 (letter region) or 2 (metric) under lock 7 as the region IsLetterRegion answers
// from then on: 1. Any other value changes nothing: 0.
int rt_SetPaperRegion(WORD region);
// Copies the 3976-byte DevmodeExtension (from byte 1576) of `source` over that of `destination`.
void dm_CopyPrivateArea(void* destination, const void* source);
// Releases a job's document-monitor client: 6 without one, 1 when the client reports the
// release done, 3 otherwise.
int docmon_ReleaseJob(INT_PTR client);
// The extension entry that never succeeds: -1 without a slot or record, -10 when the slot
// holds no handle, -7 for request kind 1, -9 for any other kind.
int ext_Unavailable3(void** slot, int request_kind, void* record);
