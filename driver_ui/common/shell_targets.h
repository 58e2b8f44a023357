// What the pages hand the shell to open when the text comes from the model data or the
// resource module (a button's file, the information picture's page): only a web address or a
// file of the driver's own directory, never a program, another protocol or a path elsewhere.
#pragma once

#include "platform/win32/types.h"

// An "http://" or "https://" address (any case) without spaces, quotes or control characters,
// or a file inside the driver directory: a drive path below it, or a relative name taken from
// it, without "." or ".." parts, device or network paths. 1 with what to open in `out` (within
// `capacity` characters), 0 for anything else (out empty).
int ResolveShellTarget(const WCHAR* target, WCHAR* out, int capacity);

// Opens the target with the shell's "open" verb (no owner window, empty parameters and
// directory, SW_SHOW) when ResolveShellTarget takes it: the shell's answer (above 32 for
// success), or 0 when the target is refused and nothing is opened.
INT_PTR OpenShellTarget(const WCHAR* target);
