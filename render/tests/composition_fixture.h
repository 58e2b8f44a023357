// Fixture of the job composition's tests that reach the engine: the engine document of the
// binding's tests with the engine set up, the graphics-state cache and the job-information
// comment of the document, and a job that has started.
#pragma once

#include <cstring>
#include <string>

#include "render/compose/job_info_comment.h"
#include "render/compose/job_versions.h"
#include "render/device/graphics_state.h"
#include "render/tests/engine_fixture.h"

namespace render_test {

class Composition : public EngineDocument {
protected:
    void SetUp() override
    {
        EngineDocument::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(hbl_Setup(pdev_), 0) << engine_calls();
        pdev_->objects.graphics_state = gs_Create(pdev_, 0);
        ASSERT_NE(pdev_->objects.graphics_state, nullptr);
        ASSERT_EQ(jic_Reset(pdev_), 0);
        std::memcpy(pdev_->job.job_image, pdev_->settings_image, sizeof pdev_->job.job_image);
        pdev_->job.plan.protocol_version = kProtocolVersionFirst;
        pdev_->job.plan.copies = 1;
        pdev_->job.state.flags = JOB_DOCUMENT_OPEN | JOB_STARTED;
    }
    void TearDown() override
    {
        if (pdev_) {
            gs_Destroy(pdev_->objects.graphics_state);
            pdev_->objects.graphics_state = nullptr;
            jic_Destroy(pdev_);
            if (channel())
                hbl_Teardown(channel());
        }
        EngineDocument::TearDown();
    }
    // The payload of a job block as text.
    static std::string payload(const BYTE* block)
    {
        DWORD total = 0, length = 0;
        std::memcpy(&total, block, 4);
        std::memcpy(&length, block + 4, 4);
        EXPECT_EQ(total, length + 8);
        return std::string(reinterpret_cast<const char*>(block + 8), length);
    }
};

}  // namespace render_test
