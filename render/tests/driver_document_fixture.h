// Fixture of the tests that drive a document through the rendering module's driver functions:
// the road PDEV behind a surface, its page-mark state and frames ready, colour documents unless
// a test asks for another mode, and DrvEscape on the surface.
#pragma once

#include "render/compose/page_marks.h"
#include "render/frontend/drv_exports.h"
#include "render/frontend/paper_frames.h"
#include "render/tests/road_fixture.h"

namespace render_test {

class DriverDocument : public RoadDocument {
protected:
    static constexpr int kPaperRecordKind = 10;

    void SetUp() override
    {
        RoadDocument::SetUp();
        surface_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
        set(FUNC_COLOR_MODE, 2);
        ASSERT_EQ(esc_InitPageMarkState(pdev_), 0);
        ASSERT_EQ(pf_ResolveFrames(pdev_), 1);
    }
    // The frames resolved again from the settings; the records of the last resolution go first.
    void resolve_frames()
    {
        for (PaperFrame* frame : {&pdev_->frame_a, &pdev_->frame_b})
            if (frame->paper)
                ddd_FreeRecordByKind(&frame->paper, kPaperRecordKind);
        ASSERT_EQ(pf_ResolveFrames(pdev_), 1);
    }
    bool start_doc(const char16_t* name = u"sequence")
    {
        return DrvStartDoc(&surface_, const_cast<LPWSTR>(name), job_) != FALSE;
    }
    LONG escape(ULONG code, const void* in, ULONG in_size, void* out = nullptr, ULONG out_size = 0)
    {
        return static_cast<LONG>(DrvEscape(&surface_, code, in_size, const_cast<void*>(in), out_size, out));
    }
    SURFOBJ surface_{};
};

}  // namespace render_test
