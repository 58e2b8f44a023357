// The coders' spill table over the image queue's TempFile.
#pragma once

#include "render/frontend/image_spill.h"

struct TempFile;

// Fills `spill` so that the coders write into and read back from `file`, which is made when a
// coder first needs it.
void img_SpillOnTempFile(ImageSpill* spill, TempFile* file);
