// A page drawn through the graphics-state cache straight to the engine while its commands are
// recorded, then the recorded page replayed into the engine of a second job: the engine is
// called alike, and both jobs print the same page.
#include <cstring>
#include <string>
#include <vector>

#include "outside/printer_sim/pclxl_reader.h"
#include "render/device/graphics_state.h"
#include "render/tests/recording_fixture.h"

namespace {

using render_test::Recording;

const std::string kUel = "\x1b%-12345X";
const std::string kHeader = kUel + "@PJL JOB NAME=\"round trip\"\n@PJL ENTER LANGUAGE=PCLXL\n";
const std::string kStreamHeader = ") HP-PCL XL;2;0;TQVGL2-0.0.0\n";
const std::string kTrailer = kUel + "@PJL EOJ\n";

// 28.4 fixed point of whole device pixels.
constexpr LONG fx(LONG pixels)
{
    return pixels * 16;
}

class RoundTrip : public Recording {
protected:
    void TearDown() override
    {
        gs_Destroy(cache_);
        Recording::TearDown();
    }
    std::string block(const std::string& text) const
    {
        const HbJobBlockHead head{static_cast<DWORD>(text.size() + 8), static_cast<DWORD>(text.size())};
        return std::string(reinterpret_cast<const char*>(&head), sizeof head) + text;
    }
    int send_block(int kind, const std::string& text)
    {
        const std::string b = block(text);
        return gs_SendJobBlock(cache_, static_cast<DWORD>(b.size()), reinterpret_cast<const BYTE*>(b.data()), kind);
    }
    // The engine set up for the document, its job started and its header sent.
    void start_job()
    {
        set_up_engine();
        gs_Destroy(cache_);
        cache_ = gs_Create(pdev_, 1);
        ASSERT_NE(cache_, nullptr);
        ASSERT_EQ(gs_StartJob(cache_, 2, 1, 0, 1, 0), 0) << engine_calls();
        ASSERT_EQ(send_block(GS_JOB_HEADER, kHeader + kStreamHeader), 0) << engine_calls();
    }
    // The trailer, the job's end and the teardown; the spool job's bytes.
    std::string end_job()
    {
        EXPECT_EQ(send_block(GS_JOB_TRAILER, kTrailer), 0);
        EXPECT_EQ(gs_EndJob(cache_), 0);
        EXPECT_EQ(hbl_Teardown(channel()), 0);
        const DWORD job = job_;
        end_document();
        job_ = job;
        std::string bytes = spooled();
        job_ = 0;
        return bytes;
    }
    // Every kind of mark the cache sends, on an A4 page.
    void draw_page()
    {
        ASSERT_EQ(gs_StartPage(cache_, 2, 0, 2, 0, 0), 0) << engine_calls();
        const float axis[6] = {1, 0, 0, 1, 0, 0};
        ASSERT_EQ(gs_SetAxis(cache_, axis), 0);
        ASSERT_EQ(gs_InitClip(cache_), 0);
        ASSERT_EQ(gs_SetRectangleClip(cache_, 40, 40, 4900, 6950), 0);
        ASSERT_EQ(gs_SetPatternResolution(cache_, 1, 600), 0);

        // Filled rectangles: a whole one, one between pixels.
        const BYTE blue[3] = {0x20, 0x40, 0xC0}, gray[1] = {0x60}, red[3] = {0xFF, 0, 0}, white[3] = {0xFF, 0xFF, 0xFF};
        ASSERT_EQ(gs_SetRopMode(cache_, 1, 13), 0);
        ASSERT_EQ(gs_SetSolidColor(cache_, 2, 4, blue), 0);
        ASSERT_EQ(gs_SetDrawMode(cache_, 2), 0);
        ASSERT_EQ(gs_DrawRectangle(cache_, fx(600), fx(600), fx(1800), fx(1400)), 0) << engine_calls();
        ASSERT_EQ(gs_DrawRectangle(cache_, fx(2000) + 8, fx(600), fx(2400), fx(1000) + 4), 0);

        // Stroked paths: lines and curves, then a dash list.
        ASSERT_EQ(gs_SetSolidColor(cache_, 1, 3, gray), 0);
        ASSERT_EQ(gs_SetLineWidth(cache_, 12), 0);
        ASSERT_EQ(gs_SetLineCap(cache_, 2), 0);
        ASSERT_EQ(gs_SetLineJoin(cache_, 1), 0);
        ASSERT_EQ(gs_SetMiterLimit(cache_, 10), 0);
        ASSERT_EQ(gs_SetDrawMode(cache_, 1), 0);
        const LONG lines[6] = {fx(1200), fx(1600), fx(1200), fx(2400), fx(300), fx(2400)};
        const LONG curve[6] = {fx(400), fx(2600), fx(800), fx(2800) + 8, fx(1000), fx(2600)};
        ASSERT_EQ(gs_InitPath(cache_), 0);
        ASSERT_EQ(gs_MovePoint(cache_, fx(300), fx(1600)), 0);
        ASSERT_EQ(gs_AddLinePath(cache_, 3, lines), 0) << engine_calls();
        ASSERT_EQ(gs_AddBezierPath(cache_, 1, curve), 0) << engine_calls();
        ASSERT_EQ(gs_ClosePath(cache_), 0);
        ASSERT_EQ(gs_DrawPath(cache_), 0) << engine_calls();
        const float dashes[2] = {40, 20};
        ASSERT_EQ(gs_SetLineWidth(cache_, 6.5f), 0);
        ASSERT_EQ(gs_SetLineType(cache_, 6, 0, 2, dashes), 0) << engine_calls();
        const LONG dashed[2] = {fx(2600) + 2, fx(1600)};
        ASSERT_EQ(gs_InitPath(cache_), 0);
        ASSERT_EQ(gs_MovePoint(cache_, fx(1400), fx(1600) + 2), 0);
        ASSERT_EQ(gs_AddLinePath(cache_, 1, dashed), 0);
        ASSERT_EQ(gs_DrawPath(cache_), 0) << engine_calls();
        ASSERT_EQ(gs_SetLineType(cache_, 1, 0, 0, nullptr), 0);

        // Pattern fills: a hatch over white, the overlay mask, a raster tile.
        ASSERT_EQ(gs_SetDrawMode(cache_, 2), 0);
        ASSERT_EQ(gs_SetPatternBackground(cache_, 2, 4, 1, white), 0);
        ASSERT_EQ(gs_SetHatchPattern(cache_, 0, 0, 2, 4, 2, red), 0) << engine_calls();
        ASSERT_EQ(gs_DrawRectangleInt(cache_, 600, 3000, 1400, 3600), 0) << engine_calls();
        ASSERT_EQ(gs_SetOverlayPattern(cache_, 2, 0x00A000), 0) << engine_calls();
        ASSERT_EQ(gs_DrawRectangleInt(cache_, 1600, 3000, 2400, 3600), 0) << engine_calls();
        const BYTE tile[12] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0};
        ASSERT_EQ(gs_SetRasterPattern(cache_, 0, 0, 2, 4, 8, 2, 2, 1, sizeof tile, tile), 0) << engine_calls();
        ASSERT_EQ(gs_DrawRectangleInt(cache_, 2600, 3000, 3400, 3600), 0) << engine_calls();

        // Images: colour pixels in two runs; a mask without pixels, painted with the brush; an
        // image mask.
        ASSERT_EQ(gs_SetSolidColor(cache_, 2, 4, blue), 0);
        ASSERT_EQ(gs_SetRopMode(cache_, 2, 0xCC), 0);
        BYTE pixels[2][4][3];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[y][x][c] = static_cast<BYTE>(40 * x + 90 * y + 60 * c);
        const ImageCommandRecord image = colour_image(600, 4000, 1.0f / 200, 4, 2, sizeof pixels);
        ASSERT_EQ(gs_DrawImage(cache_, &image), 0);
        ASSERT_EQ(gs_SendImageData(cache_, &pixels[0][0][0], 7), 0);
        ASSERT_EQ(gs_SendImageData(cache_, &pixels[0][0][0] + 7, sizeof pixels - 7), 0) << engine_calls();
        ImageCommandRecord mask_only = colour_image(1600, 4000, 1.0f / 100, 8, 2, 0);
        mask_only.mask_presence = 2;
        mask_only.mask_length = 2;
        mask_only.image_presence = 1;
        const BYTE mask_rows[2] = {0xA5, 0x5A};
        ASSERT_EQ(gs_SetRopMode(cache_, 1, 13), 0);
        ASSERT_EQ(gs_DrawImage(cache_, &mask_only), 0);
        ASSERT_EQ(gs_SendImageData(cache_, mask_rows, sizeof mask_rows), 0) << engine_calls();
        const ImageMaskCommandRecord image_mask{2600, 4000, 8, 2, 0, {100, 0, 0, 100, 0, 0}, 2};
        ASSERT_EQ(gs_DrawImageMask(cache_, &image_mask), 0);
        ASSERT_EQ(gs_SendImageData(cache_, mask_rows, sizeof mask_rows), 0) << engine_calls();

        // A bitmap glyph of 16 by 16 pixels.
        std::vector<BYTE> glyph(sizeof(HbBitmapGlyphHead) + 32 + 2, 0);
        const HbBitmapGlyphHead head{HB_GLYPH_BITMAP, static_cast<DWORD>(glyph.size()), 0, -16, 16, 16, 2, 1};
        std::memcpy(glyph.data(), &head, sizeof head);
        for (int row = 0; row < 16; ++row)
            glyph[sizeof head + 2 * row] = glyph[sizeof head + 2 * row + 1] = static_cast<BYTE>(row % 3 ? 0xFF : 0x81);
        ASSERT_EQ(gs_DrawDataFont(cache_, 600, 5200, glyph.data()), 0) << engine_calls();
        ASSERT_EQ(gs_DrawDataFont(cache_, 700.5f, 5200, glyph.data()), 0) << engine_calls();

        ASSERT_EQ(gs_ShowPage(cache_), 0) << engine_calls();
        ASSERT_EQ(gs_EndPage(cache_), 0);
    }

    GraphicsStateCache* cache_ = nullptr;
};

printer_sim::PclxlResult decode(const std::string& spool)
{
    const std::size_t at = spool.find(kStreamHeader);
    return printer_sim::pclxl_decode(at == std::string::npos ? std::string() : spool.substr(at));
}

TEST_F(RoundTrip, AReplayedPageCallsTheEngineAsTheDrawnOneAndPrintsTheSame)
{
    // The first job: drawn straight to the engine, its commands copied into a file.
    start_job();
    set_a4_page();
    const std::u16string copy = u"c:\\page.cmd";
    ASSERT_EQ(chan_StartFileCopy(channel(), copy.c_str()), 0);
    const std::size_t drawn_from = engine_calls().size();
    draw_page();
    if (HasFatalFailure())
        return;
    const std::string drawn = calls_since(drawn_from);
    ASSERT_EQ(chan_EndFileCopy(channel()), 0);
    std::string first = end_job();

    // The second job: the recorded commands stored as a page and replayed.
    std::ifstream in(win32::native_path(copy), std::ios::binary);
    const std::string commands((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(commands.size(), 1000u);
    start_document();
    start_job();
    ASSERT_EQ(chan_BeginRecording(channel(), 0, kPageSlotBytes, 4), 0);
    ASSERT_EQ(chan_BeginPage(channel(), 0), 0);
    ASSERT_EQ(chan_Write(channel(), static_cast<DWORD>(commands.size()), commands.data()),
              static_cast<int>(commands.size()));
    ASSERT_EQ(chan_EndPage(channel()), 0);
    ASSERT_EQ(chan_OpenStoredPage(channel(), 0), 0);
    const std::size_t replayed_from = engine_calls().size();
    BYTE buffer[1024];
    ASSERT_EQ(cmd_Replay(channel(), sizeof buffer, buffer), 0) << calls_since(replayed_from);
    const std::string replayed = calls_since(replayed_from);
    ASSERT_EQ(chan_EndRecording(channel()), 0);
    const std::string second = end_job();

    EXPECT_EQ(replayed, drawn);
    EXPECT_EQ(drawn.find("note:"), std::string::npos) << "the engine refused nothing: " << drawn;

    // In mode 4 the channel's bytes go to the spooler as well as into the file: the commands,
    // fewer than its buffer holds, went out in one piece when the copy ended, after the page.
    const std::size_t copied = first.find(commands);
    ASSERT_NE(copied, std::string::npos);
    first.erase(copied, commands.size());
    EXPECT_EQ(second.find(commands.substr(0, 64)), std::string::npos) << "a replay writes no commands";

    const printer_sim::PclxlResult a = decode(first), b = decode(second);
    for (const printer_sim::PclxlResult* result : {&a, &b})
        for (const printer_sim::PclxlErrorRecord& error : result->errors)
            ADD_FAILURE() << printer_sim::pclxl_error_name(error.code) << " on page " << error.page << " at "
                          << error.offset << " op " << int(error.op) << " of " << (result == &a ? "the first" : "the second");
    ASSERT_EQ(a.pages.size(), 1u);
    ASSERT_EQ(b.pages.size(), 1u);
    EXPECT_EQ(a.pages[0].width, b.pages[0].width);
    EXPECT_EQ(a.pages[0].height, b.pages[0].height);
    EXPECT_TRUE(a.pages[0].pixels == b.pages[0].pixels) << "the two pages differ";
    std::size_t marked = 0;
    for (std::uint8_t value : a.pages[0].pixels)
        marked += value != 0xFF;
    EXPECT_GT(marked, 100000u) << "the page carries its marks";
}

}  // namespace
