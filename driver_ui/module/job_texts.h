// The texts of a job's header and footer marks (user, user and host, document, date, time),
// as the rendering module keeps them, measured and cut in the ANSI code page.
#pragma once

#include "driver_core/base/private_escape.h"

struct DddContext;

// The name in the ANSI code page cut to `bytes` bytes, a double-byte character never split,
// back as wide text into `out` (capacity characters).
void CutAnsiText(const WCHAR* text, int bytes, WCHAR* out, int capacity);

// Fills the texts of the items the DEVMODE turns on; 1.
int BuildJobTexts(JobTexts* texts, const BYTE* devmode, const BYTE* settings, const WCHAR* user_name,
                  const WCHAR* document_name, DddContext* model);
