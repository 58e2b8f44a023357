// One page of drawing that uses every kind of mark the print road needs: a dashed stroked
// path, an ellipse filled under a rectangle clip, a hatched rectangle with a transparent
// background over a solid one, a 24-bit and an indexed gray image, a mask image and an
// outline glyph; and the dots that show each mark's colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/render_engine/tests/engine_fixture.h"

struct SceneSample {
    int x;
    int y;
    std::uint32_t colour;  // 0x00RRGGBB on a colour page
    const char* what;
};

// Draws the scene on the open page (600 dots per inch, at least A4 or Letter); every call
// must succeed.
void draw_scene(HbTable& hb, void* engine);

// The samples; on a gray page each colour is its luminance.
std::vector<SceneSample> scene_samples(bool gray);

// The rows of the page that hold image pixels, which the engine sends as JPEG.
constexpr int kSceneImageTop = 2000;
constexpr int kSceneImageBottom = 2400;

std::uint32_t gray_of(std::uint32_t colour);
