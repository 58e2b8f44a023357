// The module-wide glyph set of 256 characters that the device fonts share, and its lock.
#pragma once

#include "platform/gdi/ddi/ddi.h"

// Creates the glyph-set lock and computes the set (the ANSI code page's first 256
// characters); true when the set was made. A set made before is replaced.
bool fnt_CreateSharedGlyphSet();
// Frees the set and deletes the lock.
void fnt_DeleteSharedGlyphSet();
// The set, or null before it was made. The caller holds the lock while it reads it.
FD_GLYPHSET* fnt_SharedGlyphSet();
void fnt_LockGlyphSets();
void fnt_UnlockGlyphSets();
