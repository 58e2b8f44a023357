// The image queue with the colour library in use: the strips of a picture queued with their
// clips, the library's two passes over all of them when the queue is flushed, the strips drawn
// in order under their own clips (read as the commands the channel writes in its file mode),
// and every strip dropped when a call fails.
#include <string>
#include <vector>

#include "outside/colour_library/vlx_library.h"
#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/win32/global_memory.h"
#include "render/device/graphics_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/setting_ids.h"
#include "render/tests/cached_recording.h"

namespace {

using gdi::testing::TestClip;
using render_test::be16;

constexpr DWORD kWidth = 64;

// Every test starts with an open colour context, its library loaded, and an empty queue. The
// library in use keeps a text log of its calls and can be told to answer a given call differently,
// so the tests check the order of calls as well as what is drawn.
class QueuedStrips : public render_test::CachedRecording {
protected:
    void SetUp() override
    {
        CachedRecording::SetUp();
        // A failed assert in the base's SetUp leaves only that function, so without this check the
        // code below would go on with a device that may not be there.
        if (HasFatalFailure())
            return;
        set(FUNC_COLOR_MATCHING, 2);
        set(FUNC_MATCHING_KIND, 0);
        set(FUNC_ADJUST_KINDS, 0);
        set(FUNC_COLOR_MODE, 2);
        set(FUNC_LIBRARY_MODE, VLX_MODE_LEVELS_AND_PROOF);
        // The settings are passed in here, so they have to be set before the context is opened.
        ASSERT_EQ(clr_OpenContext(&pdev_->objects.colour, pdev_->settings_image, pdev_->settings_block, nullptr,
                                  printer_),
                  0);
        // A second pointer to the device's context and not an owner; TearDown closes the context
        // through the device and clears the pointer there.
        context_ = pdev_->objects.colour;
        ASSERT_NE(context_->engine, 0u) << "the library and its profile beside the model data";
        calls_ = win32::proc_as<decltype(calls_)>(GetProcAddress(context_->library, "colour_library_calls"));
        set_answer_ = win32::proc_as<decltype(set_answer_)>(GetProcAddress(context_->library, "colour_library_set_answer"));
        ASSERT_NE(calls_, nullptr);
        ASSERT_NE(set_answer_, nullptr);
        ASSERT_EQ(img_CreateQueue(pdev_), 0);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the queue goes before the colour context, and the context before
        // the device. The pointer is cleared so that nothing afterwards finds a closed context.
        img_DestroyQueue(pdev_);
        clr_CloseContext(pdev_->objects.colour);
        pdev_->objects.colour = nullptr;
        CachedRecording::TearDown();
    }
    BlitBlockCache* list() const { return pdev_->objects.block_cache; }
    // The image-series decision for an image of this size and depth.
    int begin(DWORD width, DWORD height, LONG bits = 24)
    {
        // Has to come before each strip is queued: it decides whether the strip goes on with the
        // current picture, and it can flush the strips of the picture before.
        return clr_BeginImage(context_, list(), pdev_, width, height, bits, 2, 0xCC, kBlitSeriesTag);
    }
    // Queues a strip of triplets under `clip` at row `top` of the page.
    void queue(const std::vector<BYTE>& pixels, DWORD height, LONG top, CLIPOBJ* clip)
    {
        const ImageHeader header = render_test::strip_header(100, static_cast<float>(top), 1, kWidth,
                                                             static_cast<WORD>(height));
        // GHND gives movable memory, so the pixels are reached by locking and the block is
        // unlocked before it is handed over. Once queued, the block is left to the queue; the test
        // does not free it.
        HANDLE data = GlobalAlloc(GHND, pixels.size());
        ASSERT_NE(data, nullptr);
        std::copy(pixels.begin(), pixels.end(), static_cast<BYTE*>(GlobalLock(data)));
        GlobalUnlock(data);
        // Right and bottom are exclusive: a strip of 10 rows at 100 covers x 100 to 163 and y 100
        // to 109.
        const RECTL destination{100, top, 100 + static_cast<LONG>(kWidth), top + static_cast<LONG>(height)};
        ASSERT_EQ(img_Enqueue(pdev_, &destination, clip, &header, data), IMG_QUEUED);
    }
    // A strip of a picture: every component differs from its neighbours and from other strips.
    static std::vector<BYTE> strip(DWORD height, int seed)
    {
        std::vector<BYTE> pixels(kWidth * height * 3);
        // Neighbours differ by 7 or 8, and i / 97 keeps the pattern from repeating every 256
        // bytes. The seed shifts the start: seed 1 begins at 61, seed 2 at 122. A strip can
        // therefore be found in the recorded output by searching for its bytes.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>((i * 7 + seed * 61 + i / 97) & 0xFF);
        return pixels;
    }
    std::string calls() const { return calls_(); }
    // Three strips of one picture, the third shorter, the last two under one clip.
    void queue_picture()
    {
        // The strips lie at rows 100, 110 and 120. The last is 5 rows high, which must not end the
        // series, since its width is the same.
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(begin(kWidth, heights_[i]), 0);
            ASSERT_EQ(clr_QueueMode(context_), CLR_QUEUE_ON);
            queue(strips_[i], heights_[i], 100 + 10 * i, i == 0 ? first_clip_.get() : second_clip_.get());
        }
        ASSERT_EQ(list()->count, 3u);
    }

    ColorContext* context_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*set_answer_)(const char*, int, long long) = nullptr;
    const DWORD heights_[3] = {10, 10, 5};
    const std::vector<BYTE> strips_[3] = {strip(10, 1), strip(10, 2), strip(5, 3)};
    // Both clips cut through the strips, which span x 100 to 164: this one ends at 150 and the
    // next begins at 120, so neither can be left out as having no effect.
    TestClip first_clip_ = TestClip::rect({0, 0, 150, 1000});
    TestClip second_clip_ = TestClip::rect({120, 0, 1000, 1000});
};

std::string bytes_of(const std::vector<BYTE>& pixels)
{
    // Built from iterators, so zero bytes among the pixels do not end the string.
    return std::string(pixels.begin(), pixels.end());
}

std::size_t count_of(const std::string& bytes, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(QueuedStrips, TheLibrarySeesEveryStripBeforeAnyIsConverted)
{
    queue_picture();
    // The log already holds the calls made while the context was opened, so only what follows this
    // mark is compared.
    const std::size_t before = calls().size();
    int flushed = -1;
    const std::string drawn = recorded([&] { flushed = img_FlushQueue(pdev_, 1); });
    EXPECT_EQ(flushed, 0);
    EXPECT_EQ(list()->count, 0u);
    // All three strips pass through CreateParam32 before the first ColorConvert32, because the
    // levels come from the whole picture. The levels are deleted last, after the final strip is
    // converted.
    EXPECT_EQ(calls().substr(before),
              "VLX_CreateParam_Begin32(#1,1) = 0\n"
              "VLX_CreateParam32(#1,64,10) = 0\nVLX_CreateParam32(#1,64,10) = 0\nVLX_CreateParam32(#1,64,5) = 0\n"
              "VLX_CreateParam_End32(#1) = 0\n"
              "VLX_ColorConvert32(#1,64,10) = 0\nVLX_ColorConvert32(#1,64,10) = 0\nVLX_ColorConvert32(#1,64,5) = 0\n"
              "VLX_DeleteParam32(#1) = 0\n");
    EXPECT_EQ(count_of(drawn, "Cq"), 3u);
    for (const std::vector<BYTE>& s : strips_)
        EXPECT_EQ(drawn.find(bytes_of(s)), std::string::npos) << "converted by the library";
}

TEST_F(QueuedStrips, NothingToChangeDrawsTheStripsAsTheFirstPassLeftThemInOrderUnderTheirClips)
{
    queue_picture();
    // The first call of End answers that there is nothing to change. The second pass must then be
    // left out, but the levels still have to be deleted.
    set_answer_("VLX_CreateParam_End32", 1, VLX_NOTHING_TO_CHANGE);
    const std::size_t before = calls().size();
    int flushed = -1;
    const std::string drawn = recorded([&] { flushed = img_FlushQueue(pdev_, 1); });
    EXPECT_EQ(flushed, 0);
    EXPECT_EQ(count_of(calls().substr(before), "VLX_ColorConvert32"), 0u);
    EXPECT_NE(calls().find("VLX_DeleteParam32"), std::string::npos);
    const std::size_t clip_1 = drawn.find("AB" + be16(0) + be16(0) + be16(150) + be16(1000));
    const std::size_t strip_1 = drawn.find(bytes_of(strips_[0]));
    const std::size_t clip_2 = drawn.find("AB" + be16(120) + be16(0) + be16(1000) + be16(1000));
    const std::size_t strip_2 = drawn.find(bytes_of(strips_[1]));
    const std::size_t strip_3 = drawn.find(bytes_of(strips_[2]));
    // One assert covers all five positions: npos is the largest value, so if any earlier search
    // had failed, its position could not be less than the next one in the chain below.
    ASSERT_NE(strip_3, std::string::npos);
    EXPECT_LT(clip_1, strip_1);
    EXPECT_LT(strip_1, clip_2);
    EXPECT_LT(clip_2, strip_2);
    EXPECT_LT(strip_2, strip_3);
    EXPECT_EQ(count_of(drawn, "AB"), 2u) << "the third strip's clip is the one already set";
}

TEST_F(QueuedStrips, AFailingCallDropsEveryStrip)
{
    for (const char* failing : {"VLX_CreateParam_Begin32", "VLX_CreateParam32", "VLX_CreateParam_End32",
                                "VLX_ColorConvert32"}) {
        queue_picture();
        // CreateParam32 fails at its second call, when one strip has already been through the
        // first pass; the others fail at their first. Every round queues a new picture, so the
        // queue must be usable again after each failure.
        set_answer_(failing, failing == std::string("VLX_CreateParam32") ? 2 : 1, -1);
        const std::size_t before = calls().size();
        int flushed = 0;
        const std::string drawn = recorded([&] { flushed = img_FlushQueue(pdev_, 1); });
        EXPECT_EQ(flushed, -1) << failing;
        EXPECT_EQ(list()->count, 0u) << failing;
        EXPECT_EQ(blk_First(list()), nullptr) << failing;
        EXPECT_EQ(count_of(drawn, "Cq"), 0u) << failing;
        // When Begin itself fails there are no levels to delete; after any later failure they must
        // be deleted exactly once.
        const bool begun = failing != std::string("VLX_CreateParam_Begin32");
        EXPECT_EQ(count_of(calls().substr(before), "VLX_DeleteParam32"), begun ? 1u : 0u)
            << failing << ": the picture's levels are dropped once begun";
    }
}

TEST_F(QueuedStrips, AnotherPictureStartsANewBatchAndOtherImagesStopQueueing)
{
    queue_picture();
    const std::size_t before = calls().size();
    int begun = -1;
    // Recorded because this call draws: a width of 32 instead of 64 ends the picture, and its
    // three strips are flushed from within.
    recorded([&] { begun = begin(32, 7); });
    ASSERT_EQ(begun, 0) << "a strip of another width";
    EXPECT_EQ(list()->count, 0u) << "the picture before went out";
    EXPECT_EQ(count_of(calls().substr(before), "VLX_ColorConvert32"), 3u);
    EXPECT_EQ(clr_QueueMode(context_), CLR_QUEUE_ON);
    EXPECT_EQ(list()->series.width_key, 32);
    EXPECT_EQ(list()->series.height_key, 7);
    ASSERT_EQ(begin(32, 9), 0) << "the same width goes on";
    EXPECT_EQ(list()->series.height_key, 0) << "the height that did not match is forgotten";
    EXPECT_EQ(clr_QueueMode(context_), CLR_QUEUE_ON);
    // Eight bits instead of 24 turn queueing off and clear the series tag, so the picture queued
    // next has to start a series of its own.
    ASSERT_EQ(begin(32, 7, 8), 0) << "an indexed image";
    EXPECT_EQ(clr_QueueMode(context_), CLR_QUEUE_OFF);
    EXPECT_EQ(list()->series.tag, 0);
    // Without the library the queue is converted without it.
    queue_picture();
    const std::size_t later = calls().size();
    int flushed = -1;
    recorded([&] { flushed = img_FlushQueue(pdev_, 0); });
    EXPECT_EQ(flushed, 0);
    // With 0 as the second argument the flush succeeds and empties the queue without a single call
    // to the library.
    EXPECT_EQ(calls().substr(later), "");
}

}  // namespace
