// The six-value transforms of the job composition: the engine axis, the stored axis blocks and
// the placement of pages on a sheet. A point (x, y) maps to (m0 x + m2 y + m4, m1 x + m3 y + m5);
// in a product A × B, A is applied first.
#pragma once

#include "platform/win32/types.h"

struct Transform {
    float m[6];
};
static_assert(sizeof(Transform) == 24);

Transform geo_Identity();
Transform geo_Translate(float x, float y);
// A × B: A first, then B.
Transform geo_Compose(const Transform& a, const Transform& b);
// M = M × N.
void geo_Multiply(Transform* m, const Transform& n);
// T = translate(x, y) × T.
void geo_PreTranslate(Transform* t, float x, float y);
// T = (flip of y) × T.
void geo_PreFlipY(Transform* t);
// Six floats from a 24-byte block, in their stored order.
Transform geo_LoadTransform(const BYTE* block);
// The one-dot correction of an axis-aligned or quarter-turned transform, so that a mirrored axis
// lands on the same dots as an upright one: with m1 = m2 = 0, m0 < 0 and m3 < 0 take one off m4
// and m5, m0 > 0 and m3 < 0 off m4, m0 < 0 and m3 > 0 off m5; with m0 = m3 = 0, m1 > 0 and m2 < 0
// take one off m4, m1 < 0 and m2 > 0 off m5, both positive off both. Any other is left alone.
void geo_PixelCorrect(Transform* t);
