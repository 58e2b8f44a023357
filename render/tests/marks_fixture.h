// Fixture of the tests of marks drawn through the driver functions: the cache fixture with the
// document's image state and queue, its page set up, and a device surface of an A4 page at
// 600 dpi whose PDEV is the fixture's; what the marks send is read as the commands the channel
// writes in its file mode.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/win32/global_memory.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/tests/cached_recording.h"

namespace render_test {

class Marks : public CachedRecording {
protected:
    void SetUp() override
    {
        CachedRecording::SetUp();
        if (HasFatalFailure())
            return;
        pdev_->objects.image_state = img_AllocStateWord();
        ASSERT_NE(pdev_->objects.image_state, nullptr);
        ASSERT_EQ(img_CreateQueue(pdev_), 0);
        pdev_->job.state.flags = JOB_DOCUMENT_OPEN | JOB_STARTED | JOB_SHEET_BEGUN | JOB_PAGE_SET_UP;
        device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
        device_.iType = STYPE_DEVICE;
        device_.iBitmapFormat = BMF_24BPP;
        device_.sizlBitmap = SIZEL{4961, 7016};
    }
    void TearDown() override
    {
        img_DestroyQueue(pdev_);
        img_FreeStateWord(pdev_->objects.image_state);
        pdev_->objects.image_state = nullptr;
        CachedRecording::TearDown();
    }
    // The commands `draw` sends.
    template <typename Draw>
    std::string drawn(Draw draw)
    {
        return recorded(draw);
    }
    // Queues a 2 x 2 strip of triplets, as the colour library's batches wait.
    void queue_strip()
    {
        const ImageHeader header = strip_header(0, 0, 1, 2, 2);
        HANDLE data = GlobalAlloc(GHND, 12);
        ASSERT_NE(data, nullptr);
        gdi::testing::TestClip clip = gdi::testing::TestClip::trivial({0, 0, 4961, 7016});
        const RECTL destination{0, 0, 2, 2};
        ASSERT_EQ(img_Enqueue(pdev_, &destination, clip.get(), &header, data), IMG_QUEUED);
    }
    SURFOBJ* device() { return &device_; }

    SURFOBJ device_{};
};

// 28.4 fixed point of a whole pixel.
constexpr FIX fx(LONG pixels)
{
    return pixels * 16;
}

inline std::size_t count_of(const std::string& bytes, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace render_test
