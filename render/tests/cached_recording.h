// Fixture of the tests of marks drawn through the graphics-state cache: the recording engine
// document with its engine set up and a cache in the PDEV, and the page's clip state fresh.
#pragma once

#include <algorithm>

#include "render/device/graphics_state.h"
#include "render/frontend/clip_state.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_header.h"
#include "render/tests/recording_fixture.h"

namespace render_test {

class CachedRecording : public Recording {
protected:
    void SetUp() override
    {
        Recording::SetUp();
        if (HasFatalFailure())
            return;
        set_up_engine();
        cache_ = gs_Create(pdev_, 1);
        ASSERT_NE(cache_, nullptr);
        pdev_->objects.graphics_state = cache_;
        path_ResetClipState(pdev_);
    }
    void TearDown() override
    {
        path_ResetClipState(pdev_);
        pdev_->objects.graphics_state = nullptr;
        gs_Destroy(cache_);
        Recording::TearDown();
    }

    GraphicsStateCache* cache_ = nullptr;
};

// The header of an uncompressed strip of width x height triplets at (x, y), `scale` source
// pixels a dot.
inline ImageHeader strip_header(float x, float y, float scale, WORD width, WORD height)
{
    ImageHeader header{};
    header.x = x;
    header.y = y;
    const float matrix[6] = {scale, 0, 0, scale, 0, 0};
    std::copy(matrix, matrix + 6, header.matrix);
    header.width = width;
    header.height = height;
    header.mask_presence = kImageAbsent;
    header.data_presence = kImagePresent;
    header.colour_kind = IMG_KIND_TRIPLETS;
    header.one = 1;
    header.bits = 8;
    header.compression = kImageUncompressed;
    header.data_size = static_cast<DWORD>(width) * height * 3;
    return header;
}

}  // namespace render_test
