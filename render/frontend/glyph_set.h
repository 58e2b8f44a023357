// The module-wide glyph sets of the device fonts and their lock: the set of 256 characters that
// every font shares, and the Shift-JIS set read from the resource module on first use.
#pragma once

#include "platform/gdi/ddi/ddi.h"

// Creates the glyph-set lock and computes the shared set (the ANSI code page's first 256
// characters); true when the set was made. A set made before is replaced.
bool fnt_CreateSharedGlyphSet();
// Frees both sets and deletes the lock.
void fnt_DeleteSharedGlyphSet();
// The shared set, or null before it was made. The caller holds the lock while it reads it.
FD_GLYPHSET* fnt_SharedGlyphSet();
// The Shift-JIS set, made from resource type 260, name 6 of the resource module the first time
// it is asked for; null when the resource is missing or malformed. The caller holds the lock.
FD_GLYPHSET* fnt_ShiftJisGlyphSet();
// The Shift-JIS set of a resource's bytes (runs of characters and their glyph handles); null
// for bytes whose counts do not add up. Freed with EngFreeMem.
FD_GLYPHSET* fnt_GlyphSetFromResource(const BYTE* bytes, DWORD size);
void fnt_LockGlyphSets();
void fnt_UnlockGlyphSets();
