// The levels of a picture: how many of its components hold each value, gathered over all its
// strips, and the one mapping of component values that stretches them to the full range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

struct VlxLevels {
    std::uint64_t histogram[256];  // components of each value, over blue, green and red alike
    std::uint64_t count;           // components gathered
};

// Forgets everything gathered.
void vlx_ResetLevels(VlxLevels* levels);
// Adds `bytes` component values.
void vlx_GatherLevels(VlxLevels* levels, const BYTE* components, std::size_t bytes);
// The mapping for what was gathered: the darkest and lightest values (past the few outliers
// at each end) become 0 and 255, and the values between them spread evenly. False, with
// `table` the identity, when the picture needs no stretching.
bool vlx_ChooseLevels(const VlxLevels* levels, BYTE table[256]);
