// Reading an ICC profile (version 2 tag types) of an RGB monitor or scanner into a colour table:
// a matrix with input curves, or for a scanner's lookup table a 17 x 17 x 17 grid.
#pragma once

#include "platform/win32/types.h"
#include "render/frontend/colour_table.h"

// Results of icc_LoadProfile.
constexpr int ICC_OK = 0;
constexpr int ICC_CANNOT_OPEN = -2;
constexpr int ICC_READ_FAILED = -3;      // a read or seek failed, the file is too short, or a tag
                                         // lies outside it
constexpr int ICC_CLOSE_FAILED = -4;
constexpr int ICC_NOT_A_PROFILE = -5;    // no "acsp" signature
constexpr int ICC_NOT_ACCEPTED = -6;     // not RGB, or a class and connection space not taken
constexpr int ICC_NO_TABLE = -7;         // connection space neither XYZ nor Lab, or the tags for a
                                         // table missing or inconsistent with their own sizes
constexpr int ICC_NO_MEMORY = -8;

// Reads the profile at the ANSI path into the table (which icc_InitTable cleared, or which held
// a table before). The profile is outside input: every count and size in it is checked against
// the tag that holds it and the tag against the file before anything is read or allocated.
// ICC_OK, or one of the codes above with the table's mode TABLE_NONE.
int icc_LoadProfile(ColourTable* table, const char* path);
