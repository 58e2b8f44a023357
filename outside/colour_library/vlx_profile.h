// The printer profile an engine is made from: the file read whole within a size cap, and the
// proofing transform LittleCMS builds from its bytes once it has checked them.
#pragma once

#include "outside/colour_library/vlx_lcms.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/types.h"

// Reads the regular file at a Windows path into `bytes`. False, with `reason`, for no path, a
// path that cannot be opened or is not a regular file, or a size outside what a profile can
// have (the header and tag count at least, kVlxMaxProfileBytes at most).
bool vlx_ReadProfileFile(const WCHAR* path, std::vector<BYTE>* bytes, std::string* reason);

// The transform of blue-green-red triplets from sRGB through the printer profile in `bytes`
// and back to sRGB, in `context`. Null, with `reason`, when LittleCMS refuses the bytes or
// they are not a printer (output-class) profile.
cmsHTRANSFORM vlx_BuildProofing(cmsContext context, const BYTE* bytes, std::size_t size, std::string* reason);
