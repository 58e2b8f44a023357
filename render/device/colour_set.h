// The colour set of a page: the distinct colours its marks use, up to a limit of at most 15, for
// the page-mark escapes that ask how many colours a page holds. The set is the page's
// PageAttributeRecord, which job_InitPageAttributes starts: the analyse flag says whether it is
// active, the option is its mode.
#pragma once

#include "platform/win32/types.h"
#include "render/job_records.h"

// The colour set keeps the 76-byte layout it has in the PDEV.
static_assert(sizeof(PageAttributeRecord) == 76);

constexpr DWORD kColourWhite = 0xFFFFFF;
constexpr DWORD kColourBlack = 0x000000;

// Modes: which colours the set does not count.
constexpr DWORD COLOUR_SET_SKIP_WHITE = 0;
constexpr DWORD COLOUR_SET_SKIP_WHITE_BLACK = 1;
constexpr DWORD COLOUR_SET_GRAY_AS_BLACK = 2;  // white skipped, every gray counted as black

// Adds one colour, (first byte << 16) | (second byte << 8) | third byte of its triplet. An
// inactive set takes nothing; a colour already held is not added again; a colour past the
// limit makes the set inactive for the rest of the page. 0, or -1 for an unknown mode.
int img_AddColor(PageAttributeRecord* set, DWORD colour);

// Adds every colour of an image, row by row (packed rows of 1, 4, 8 or 24 bits a pixel),
// stopping once the set is inactive. With `colour` the pixels are triplets, or indices into a
// palette of triplets; without it a byte (a pixel, or a palette entry) is a gray value v,
// counted as v x 0x010101. 1- and 4-bit images need a palette. 0, or -1 for a depth or index
// the image cannot have, or an unknown mode.
int img_AddImageColors(PageAttributeRecord* set, const BYTE* data, LONG width, LONG height, LONG bits, bool colour,
                       const BYTE* palette, DWORD palette_entries);

// The colours of a second replayed page added to the first's, so that a sheet side's colour
// covers both: `count` colours in turn, stopping once the set is inactive; 0 or -1.
int img_AddColorsToSet(PageAttributeRecord* set, const DWORD* colours, DWORD count);
