// Fixture of the tests of marks drawn through the graphics-state cache: the recording engine
// document with its engine set up and a cache in the PDEV, and the page's clip state fresh.
#pragma once

#include "render/frontend/clip_state.h"
#include "render/frontend/graphics_state.h"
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

}  // namespace render_test
