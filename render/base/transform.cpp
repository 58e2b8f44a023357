// Transform algebra of the job composition.
#include "render/base/transform.h"

#include <cstring>

// Builds and combines the six-value transforms, as plain arithmetic without state. geo_Compose
// holds the full product; the geo_Pre functions change in place only the values that their simple
// left factor affects.
Transform geo_Identity()
{
    return Transform{{1, 0, 0, 1, 0, 0}};
}

Transform geo_Translate(float x, float y)
{
    return Transform{{1, 0, 0, 1, x, y}};
}

Transform geo_Compose(const Transform& a, const Transform& b)
{
    const float* A = a.m;
    const float* B = b.m;
    // Order matters: a shift by 10 in x, then doubling, gives m4 = 10 * 2 = 20; doubling first
    // gives 10.
    return Transform{{A[0] * B[0] + A[1] * B[2], A[0] * B[1] + A[1] * B[3], A[2] * B[0] + A[3] * B[2],
                      A[2] * B[1] + A[3] * B[3], A[4] * B[0] + A[5] * B[2] + B[4], A[4] * B[1] + A[5] * B[3] + B[5]}};
}

void geo_Multiply(Transform* m, const Transform& n)
{
    *m = geo_Compose(*m, n);
}

void geo_PreTranslate(Transform* t, float x, float y)
{
    t->m[4] += t->m[0] * x + t->m[2] * y;
    t->m[5] += t->m[1] * x + t->m[3] * y;
}

void geo_PreFlipY(Transform* t)
{
    t->m[2] = -t->m[2];
    t->m[3] = -t->m[3];
}

Transform geo_LoadTransform(const BYTE* block)
{
    Transform t{};
    // Copied bytewise, so the block needs no float alignment.
    std::memcpy(t.m, block, sizeof t.m);
    return t;
}

void geo_PixelCorrect(Transform* t)
{
    float* m = t->m;
    // The comparison is exact, so the slightest skew skips the correction; the -0 that
    // geo_PreFlipY can leave still equals 0.
    if (m[1] == 0 && m[2] == 0) {
        if (m[0] < 0 && m[3] < 0) {
            m[4] -= 1;
            m[5] -= 1;
        } else if (m[0] > 0 && m[3] < 0) {
            m[4] -= 1;
        } else if (m[0] < 0 && m[3] > 0) {
            m[5] -= 1;
        }
    } else if (m[0] == 0 && m[3] == 0) {
        if (m[1] > 0 && m[2] < 0) {
            m[4] -= 1;
        } else if (m[1] < 0 && m[2] > 0) {
            m[5] -= 1;
        } else if (m[1] > 0 && m[2] > 0) {
            m[4] -= 1;
            m[5] -= 1;
        }
    }
}
