// The print road of a photo through the colour library: its strips queued while the library is
// in use, converted in two passes with our printer's profile when the queue is flushed, drawn
// through the graphics-state cache into an engine job; the engine's page picture holds what
// LittleCMS makes of the photo with that profile, and the simulated printer decodes the page.
#include "outside/colour_library/vlx_lcms.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "outside/colour_library/vlx_library.h"
#include "outside/render_engine/testing/page_picture.h"
#include "platform/gdi/ddi/ddi_testing.h"
#include "platform/win32/global_memory.h"
#include "render/device/graphics_state.h"
#include "render/frontend/colour_context.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_queue.h"
#include "render/setting_ids.h"
#include "render/testing/photo_image.h"
#include "render/tests/cached_recording.h"
#include "render/tests/road_fixture.h"

namespace {

using namespace render_test;

// The photo: 256 x 192 pixels in four strips of 48 rows, 4 dots a pixel, at (600, 3000).
constexpr DWORD kPhotoWidth = 256, kPhotoHeight = 192, kStripRows = 48;
// At this scale the photo covers 1024 x 768 dots, from (600, 3000) up to but not including (1624,
// 3768).
constexpr int kDotsPerPixel = 4;
constexpr float kPhotoLeft = 600, kPhotoTop = 3000;

// LittleCMS's soft proof of blue-green-red pixels through a printer profile, as the colour
// library's contract names it: perceptual into the printer, relative colorimetric back.
std::vector<BYTE> proofed(const std::string& profile_path, const std::vector<BYTE>& pixels)
{
    // sRGB is both the input and the output of the transform, so the result can be compared
    // directly with the page picture's RGB values.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE printer = cmsOpenProfileFromFile(profile_path.c_str(), "r");
    // Sized and zeroed up front: if a profile or the transform cannot be made, the caller gets
    // black pixels, not an empty vector, and rgb_of stays in range.
    std::vector<BYTE> out(pixels.size());
    if (srgb && printer) {
        // Without cmsFLAGS_SOFTPROOFING LittleCMS ignores the printer profile and converts plainly
        // from sRGB to sRGB.
        cmsHTRANSFORM proof = cmsCreateProofingTransform(srgb, TYPE_BGR_8, srgb, TYPE_BGR_8, printer, INTENT_PERCEPTUAL,
                                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
        if (proof) {
            // The count is in pixels, not bytes: 147456 bytes make 49152 pixels.
            cmsDoTransform(proof, pixels.data(), out.data(), static_cast<cmsUInt32Number>(pixels.size() / 3));
            cmsDeleteTransform(proof);
        }
    }
    if (printer)
        cmsCloseProfile(printer);
    if (srgb)
        cmsCloseProfile(srgb);
    return out;
}

// Packs one blue-green-red triplet as 0xRRGGBB: bytes 10, 20, 30 give 0x1E140A. Rows follow each
// other without padding, so pixel (2, 1) starts at byte (256 + 2) * 3 = 774.
std::uint32_t rgb_of(const std::vector<BYTE>& triplets, DWORD x, DWORD y)
{
    const BYTE* p = &triplets[(static_cast<std::size_t>(y) * kPhotoWidth + x) * 3];
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

class PhotoRoad : public RoadDocument {
protected:
    void SetUp() override
    {
        pictures_ = win32::create_temporary_directory("colour_road_pages");
        ASSERT_FALSE(pictures_.empty());
        ::setenv("RENDER_ENGINE_PAGE_DIR", pictures_.c_str(), 1);
        // The page directory is in the environment before the base fixture sets anything up, so
        // whatever that starts can already see it.
        RoadDocument::SetUp();
    }
    void TearDown() override
    {
        // The queue and the colour context hang on pdev_, so both go before the base fixture's
        // teardown; the cleared pointer keeps a closed context from being reached there.
        img_DestroyQueue(pdev_);
        clr_CloseContext(pdev_->objects.colour);
        pdev_->objects.colour = nullptr;
        RoadDocument::TearDown();
        ::unsetenv("RENDER_ENGINE_PAGE_DIR");
        win32::remove_directory_tree(pictures_);
    }
    // The photo's strips queued as the image route queues them, and the queue flushed.
    void queue_photo(const std::vector<BYTE>& photo)
    {
        gdi::testing::TestClip page = gdi::testing::TestClip::trivial({0, 0, 4961, 7016});
        // The strips start at rows 0, 48, 96 and 144, which puts them at dots 3000, 3192, 3384 and
        // 3576 with no gap or overlap.
        for (DWORD top = 0; top < kPhotoHeight; top += kStripRows) {
            ASSERT_EQ(clr_BeginImage(pdev_->objects.colour, pdev_->objects.block_cache, pdev_, kPhotoWidth, kStripRows,
                                     24, 2, 0xCC, kBlitSeriesTag),
                      0);
            // Each strip must find the context in queueing mode, or the test would not be
            // exercising the queue.
            ASSERT_EQ(clr_QueueMode(pdev_->objects.colour), CLR_QUEUE_ON);
            const DWORD bytes = kPhotoWidth * kStripRows * 3;
            const ImageHeader header =
                render_test::strip_header(kPhotoLeft, kPhotoTop + static_cast<float>(top * kDotsPerPixel),
                                          1.0f / kDotsPerPixel, kPhotoWidth, kStripRows);
            // GHND memory is movable, so the handle has to be locked to get a pointer and is
            // unlocked before it is handed on. Once the strip is queued, the test no longer
            // touches or frees it.
            HANDLE data = GlobalAlloc(GHND, bytes);
            ASSERT_NE(data, nullptr);
            std::copy(photo.begin() + top * kPhotoWidth * 3, photo.begin() + (top + kStripRows) * kPhotoWidth * 3,
                      static_cast<BYTE*>(GlobalLock(data)));
            GlobalUnlock(data);
            // Right and bottom are exclusive: the second strip ends at 3192 + 192 = 3384, where
            // the third begins.
            const RECTL destination{static_cast<LONG>(kPhotoLeft), static_cast<LONG>(header.y),
                                    static_cast<LONG>(kPhotoLeft) + static_cast<LONG>(kPhotoWidth * kDotsPerPixel),
                                    static_cast<LONG>(header.y) + static_cast<LONG>(kStripRows * kDotsPerPixel)};
            ASSERT_EQ(img_Enqueue(pdev_, &destination, page.get(), &header, data), IMG_QUEUED);
        }
        // Counted before the flush, to show that all four strips were held back and none was drawn
        // early.
        ASSERT_EQ(pdev_->objects.block_cache->count, kPhotoHeight / kStripRows);
        ASSERT_EQ(img_FlushQueue(pdev_, 1), 0) << engine_calls();
    }

    std::string pictures_;
};

TEST_F(PhotoRoad, APhotoConvertedByTheColourLibraryReachesThePrinter)
{
    set(FUNC_COLOR_MATCHING, 2);
    set(FUNC_MATCHING_KIND, 0);
    set(FUNC_ADJUST_KINDS, 0);
    set(FUNC_COLOR_MODE, 2);
    set(FUNC_LIBRARY_MODE, VLX_MODE_PROOF_ONLY);
    ASSERT_EQ(clr_OpenContext(&pdev_->objects.colour, pdev_->settings_image, pdev_->settings_block, nullptr, printer_),
              0);
    // Without an engine the later comparison would say nothing about the library, so the test
    // stops here.
    ASSERT_NE(pdev_->objects.colour->engine, 0u) << "the library over the printer profile beside the model data";
    ASSERT_EQ(img_CreateQueue(pdev_), 0);

    start_job();
    GraphicsStateCache* cache = gs_Create(pdev_, 1);
    ASSERT_NE(cache, nullptr);
    pdev_->objects.graphics_state = cache;
    path_ResetClipState(pdev_);
    const std::vector<BYTE> photo = render_testing::photo_like_image(kPhotoWidth, kPhotoHeight, 3);
    // A failed ASSERT in the helper returns only from the helper, so the cache below is still
    // detached and destroyed.
    queue_photo(photo);
    // Detached before it is destroyed, so that end_job finds no dangling pointer in the device.
    pdev_->objects.graphics_state = nullptr;
    gs_Destroy(cache);
    end_job();

    // The engine's page holds LittleCMS's proof of every pixel.
    const std::vector<BYTE> expected =
        proofed(std::string(RENDER_BIN_DIR) + "/DVC52VLX.ICC", photo);
    // If the profile left the photo as it was, an unconverted page would pass the comparison too.
    ASSERT_NE(expected, photo) << "the profile changes the photo";
    engine_testing::Picture picture;
    ASSERT_TRUE(engine_testing::read_picture(pictures_ + "/page-0001.png", &picture));
    ASSERT_EQ(picture.width, 4961);
    int worst = 0;
    for (DWORD y = 0; y < kPhotoHeight; ++y)
        for (DWORD x = 0; x < kPhotoWidth; ++x) {
            // Samples inside the 4 x 4 block of each pixel, away from its edges: x = 0 reads dot
            // 602 and x = 255 reads dot 1622.
            const std::uint32_t got = picture.at(static_cast<int>(kPhotoLeft) + kDotsPerPixel * x + kDotsPerPixel / 2,
                                                 static_cast<int>(kPhotoTop) + kDotsPerPixel * y + kDotsPerPixel / 2);
            const std::uint32_t want = rgb_of(expected, x, y);
            // Red, green and blue are compared separately and the largest difference is kept, not
            // a sum: 0x102030 against 0x122130 counts as 2.
            for (int shift : {16, 8, 0})
                worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                                 static_cast<int>((want >> shift) & 0xFF)));
        }
    EXPECT_LE(worst, 2) << "the largest difference from LittleCMS's proof";

    // The printer decodes the page: the photo through the JPEG of its bands.
    std::vector<printer_sim::DecodedPage> pages;
    print_job(&pages);
    ASSERT_EQ(pages.size(), 1u);
    const printer_sim::DecodedPage& page = pages[0];
    ASSERT_EQ(page.colour, printer_sim::PageColour::rgb);
    ASSERT_EQ(page.width, 4961);
    int off = 0;
    // Every sixteenth pixel each way, starting at 8, gives 16 x 12 = 192 samples.
    for (DWORD y = 8; y < kPhotoHeight; y += 16)
        for (DWORD x = 8; x < kPhotoWidth; x += 16) {
            const int px = static_cast<int>(kPhotoLeft) + kDotsPerPixel * static_cast<int>(x) + kDotsPerPixel / 2;
            const int py = static_cast<int>(kPhotoTop) + kDotsPerPixel * static_cast<int>(y) + kDotsPerPixel / 2;
            // The reference is the engine's picture, not LittleCMS's proof, so this measures only
            // what happens between the engine's page and the printer's.
            if (!near(pixel(page, px, py), picture.at(px, py), 16))
                ++off;
        }
    // JPEG is lossy, so 4 of the 192 samples may fall outside the tolerance.
    EXPECT_LE(off, 4) << "samples the printer's page puts far from the engine's";
}

}  // namespace
