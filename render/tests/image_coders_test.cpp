// The compression stage and the coders behind it, over a spill table in memory that can fail as
// a temporary file can: the method table, images that never compress, the line coder in its
// buffer and through the file, JPEG of photo-like triplets and gray with the complement of ink
// and its undoing, a library error that ends only the image, files that cannot be opened,
// written or read back, and a picture of the decoded JPEG for a person to look at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "driver_core/base/runtime_locks.h"
#include "platform/win32/state_dir.h"
#include "render/base/temp_file.h"
#include "render/frontend/compression_stage.h"
#include "render/frontend/external_coder.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/image_spill_file.h"
#include "render/frontend/jpeg_coder.h"
#include "render/frontend/line_coder_image.h"
#include "render/testing/photo_image.h"
#include "render/tests/line_decoder.h"
#include "render/tests/memory_spill.h"

// After the platform's types: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

using render_testing::photo_like_image;
using render_test::MemorySpill;

// The image queue's temporary file as a spill table over memory, and a directory for pictures.
class Coders : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("image_coders");
        ASSERT_FALSE(dir_.empty());
        // The table keeps referring to memory_: switches changed on a MemorySpill after table()
        // still act on the coders, as the last test of failing files relies on. Both are members,
        // so they live as long as the requests that point at spill_.
        spill_ = memory_.table();
    }
    void TearDown() override { win32::remove_directory_tree(dir_); }
    // Fills in a plain source copy, so that the rop does not steer the choice of method, and
    // points the request at the fixture's spill table. Palette and coder stay null; a test that
    // needs them, or another table, sets them on the result. The size is taken as given and not
    // checked against width, height and bits.
    CompressRequest request(LONG method, LONG kind, LONG bits, DWORD width, DWORD height, DWORD size)
    {
        CompressRequest r{};
        r.has_data = 1;
        r.bits = bits;
        r.width = width;
        r.height = height;
        r.method = method;
        r.colour_kind = kind;
        r.data_size = size;
        r.compression = static_cast<BYTE>(IMG_METHOD_NONE);
        r.spill = &spill_;
        r.rop_kind = kRopKindBinary;
        r.rop_value = kRopSourceCopy;
        return r;
    }
    std::string dir_;
    MemorySpill memory_;
    ImageSpill spill_{};
};

// One image through the JPEG coder: its answer and what it left in the image's fields.
struct JpegRun {
    int result;
    // Goes in as the caller's kind and comes back as IMG_KIND_JPEG when the coder succeeds.
    LONG kind;
    // Starts at 1, so a test can tell whether the coder wrote its method here or left the field
    // alone.
    BYTE compression;
    // The length of the code after a success. The vector below keeps the length of the raw image,
    // so just its first `size` bytes are JPEG then.
    DWORD size;
    std::vector<BYTE> data;
};

// The coder works in place, so it gets a copy of the image inside the returned run; the caller's
// vector stays as the reference to compare with. The kind, size and compression are passed by
// address and read back from the run.
JpegRun jpeg_code(ImageSpill* spill, const std::vector<BYTE>& image, DWORD width, DWORD height,
                  LONG kind = IMG_KIND_TRIPLETS)
{
    JpegRun run{0, kind, 1, static_cast<DWORD>(image.size()), image};
    run.result = img_JpegCode(spill, &run.kind, width, height, &run.compression, &run.size, run.data.data());
    return run;
}

// Random bytes, or with `dots` only black and white.
std::vector<BYTE> noise_bytes(size_t count, unsigned seed, bool dots = false)
{
    // The standard fixes the sequence of this generator, so one seed gives the same bytes on every
    // platform, and a result such as "not smaller" does not change from run to run.
    std::mt19937 random(seed);
    std::vector<BYTE> bytes(count);
    for (BYTE& b : bytes)
        b = dots ? (random() & 1 ? 255 : 0) : static_cast<BYTE>(random());
    return bytes;
}

// Decodes JPEG bytes into rows of `components` bytes a pixel; empty when the data is no JPEG.
std::vector<BYTE> decode_jpeg(const BYTE* data, size_t size, int components, DWORD* width, DWORD* height)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the decompressor is created, because creation
    // itself reports its errors through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    std::vector<BYTE> pixels;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        // Reading the header sets the output colour space to a default, so the choice has to come
        // after it and before decompression starts. With one component the luminance comes out as
        // it was stored.
        cinfo.out_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
        jpeg_start_decompress(&cinfo);
        *width = cinfo.output_width;
        *height = cinfo.output_height;
        // The output dimensions are settled by jpeg_start_decompress, so the buffer cannot be
        // sized earlier.
        pixels.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * components;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// The peak signal-to-noise ratio in decibels, over the bytes of both images. Identical images give
// 99 instead of a division by zero. A mean squared error of 65.025 gives 10 * log10(65025 /
// 65.025) = 30, so a limit of 30 allows differences of about 8 levels on average (root mean
// square). The loop runs over the length of `a`, so `b` must be at least as long; the tests check
// the dimensions first.
double psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    double error = 0;
    for (size_t i = 0; i < a.size(); ++i)
        error += (a[i] - b[i]) * (a[i] - b[i]);
    return error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / error);
}

// The decoded triplets (blue, green, red, as the coder took them) as a PNG, where the demo
// pictures are when the tests run from the build tree, else in the test's directory.
std::string write_png(const std::vector<BYTE>& triplets, DWORD width, DWORD height, const std::string& fallback_dir)
{
    const char* bin = std::getenv("PACKAGE_BIN_DIR");
    std::string dir = bin ? std::string(bin) + "/../demo" : fallback_dir;
    // A demo directory that cannot be made is no error; the picture then goes to the fallback
    // directory.
    if (!win32::make_directories(dir))
        dir = fallback_dir;
    const std::string path = dir + "/jpeg_stage.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                                          static_cast<int>(height));
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards;
    // without the latter it may go on using what it had cached.
    cairo_surface_flush(surface);
    BYTE* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            const BYTE* in = &triplets[(static_cast<size_t>(y) * width + x) * 3];
            // The stride counts bytes and may be more than width * 4, so the row is found in bytes
            // first and the pixel in 32-bit units after the cast. RGB24 keeps red in bits 16 to 23
            // and blue in the lowest byte, hence in[2], the red of a blue-first triplet, goes to
            // the top.
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<size_t>(y) * stride) + x;
            *out = static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[0];
        }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? path : std::string();
}

// The image queue's own temporary file behind the spill table: made when the first coder needs
// it, then kept for the next image.
TEST(QueueFile, BothCodersWriteIntoTheQueuesTemporaryFileAndReadItBack)
{
    ASSERT_TRUE(rt_CreateLocks(RT_MODULE_RENDERING));
    const std::string state = win32::create_temporary_directory("image_queue_file");
    ASSERT_FALSE(state.empty());
    // Set before the temporary file is initialised, and replaced at the end before the tree is
    // removed, so that the setting does not go on naming a directory that is gone.
    win32::set_state_directory(state);
    TempFile file{};
    ASSERT_EQ(tmpf_Init(&file, 0, nullptr), 0);
    ImageSpill spill{};
    img_SpillOnTempFile(&spill, &file);

    const DWORD width = 320, height = 200;
    const std::vector<BYTE> image = photo_like_image(width, height, 3);
    const JpegRun on_file = jpeg_code(&spill, image, width, height);
    ASSERT_EQ(on_file.result, IMG_COMPRESSED);
    // The file was merely initialised above; the first coder run is what must have opened it, and
    // it has to stay open after the image is done.
    EXPECT_EQ(tmpf_IsOpen(&file), 1);
    // A copy of the name, since the struct's own field would show a new name if the next image
    // made another file.
    const std::u16string path = file.path;
    MemorySpill memory;
    ImageSpill in_memory = memory.table();
    const JpegRun in_ram = jpeg_code(&in_memory, image, width, height);
    ASSERT_EQ(in_ram.result, IMG_COMPRESSED);
    ASSERT_EQ(on_file.size, in_ram.size);
    // Both stores must give the same code byte for byte. The comparison stops at the coded size,
    // as what lies behind it in the buffers is no part of the result.
    EXPECT_EQ(std::vector<BYTE>(on_file.data.begin(), on_file.data.begin() + on_file.size),
              std::vector<BYTE>(in_ram.data.begin(), in_ram.data.begin() + in_ram.size));

    // 192000 equal bytes, which the line coder is sure to make smaller, so that it has to write to
    // the file and read back.
    std::vector<BYTE> flat(width * height * 3, 0x55);
    BYTE compression = 1;
    DWORD size = static_cast<DWORD>(flat.size());
    ASSERT_EQ(img_LineCodeThroughFile(&spill, IMG_KIND_TRIPLETS, width, height, &compression, &size, flat.data()),
              IMG_COMPRESSED);
    EXPECT_EQ(std::u16string(file.path), path) << "the same file serves the next image";
    std::vector<BYTE> decoded;
    ASSERT_TRUE(lc_test_Decode(flat.data(), size, width, height, 24, &decoded));
    // Compared with a fresh vector, because `flat` now holds the code in place of the image.
    EXPECT_EQ(decoded, std::vector<BYTE>(width * height * 3, 0x55));

    EXPECT_EQ(tmpf_Delete(&file), 0);
    win32::set_state_directory({});
    win32::remove_directory_tree(state);
}

TEST(CompressionMethod, TheTableChoosesByMethodKindDepthAndRop)
{
    // Each row gives what is asked for and what must be chosen. Some requests are kept (4 for kind
    // 4 at 24 bits), some fall back to another coder (4 becomes 8 with rop 0x66 or kind 11, and 7
    // at one bit), and some end at 1, uncompressed, such as 8 at four bits or 7 at 24 bits.
    struct Case {
        LONG method, kind, bits;
        LONG rop_value;
        LONG chosen;
    } const cases[] = {
        {8, 4, 24, 0xCC, 8},  {8, 3, 8, 0xCC, 8},   {8, 11, 8, 0xCC, 8}, {8, 10, 8, 0xCC, 8},
        {8, 11, 4, 0xCC, 1},  {8, 11, 1, 0xCC, 7},  {4, 4, 24, 0xCC, 4}, {4, 3, 8, 0xCC, 4},
        {4, 10, 8, 0xCC, 4},  {4, 11, 8, 0xCC, 8},  {4, 4, 24, 0x66, 8}, {4, 10, 1, 0xCC, 7},
        {7, 11, 1, 0xCC, 7},  {7, 4, 24, 0xCC, 1},  {6, 10, 1, 0xCC, 6}, {6, 11, 8, 0xCC, 1},
        {1, 4, 24, 0xCC, 1},  {5, 4, 24, 0xCC, 1},
    };
    for (const Case& c : cases) {
        CompressRequest r{};
        r.has_data = 1;
        r.method = c.method;
        r.colour_kind = c.kind;
        r.bits = c.bits;
        // Well above kMinCompressBytes, so the size does not decide any of these rows.
        r.data_size = 5000;
        r.rop_kind = kRopKindBinary;
        r.rop_value = c.rop_value;
        EXPECT_EQ(img_ChooseMethod(&r), c.chosen)
            << "method " << c.method << " kind " << c.kind << " bits " << c.bits << " rop " << c.rop_value;
    }
    CompressRequest r{};
    r.has_data = 1, r.method = 8, r.colour_kind = 3, r.bits = 8;
    // The limit is inclusive: 1023 bytes are left alone and 1024 go to the line coder. An image
    // without data is refused below even though its size is sufficient.
    r.data_size = kMinCompressBytes - 1;
    EXPECT_EQ(img_ChooseMethod(&r), IMG_METHOD_NONE) << "1023 bytes";
    r.data_size = kMinCompressBytes;
    EXPECT_EQ(img_ChooseMethod(&r), IMG_METHOD_LINE_CODER);
    r.has_data = 0;
    EXPECT_EQ(img_ChooseMethod(&r), IMG_METHOD_NONE);
}

TEST_F(Coders, MethodOneAndSmallImagesLeaveEveryImageAsItIs)
{
    // A flat image would compress very well, so if it stays as it was, that is due to the method
    // or the size and not to a coder that gained nothing. The last case has 341 triplets, 341 * 3
    // = 1023 bytes, one short of the limit.
    const std::vector<BYTE> flat(64 * 64 * 3, 0x80);
    struct Case {
        LONG method, kind, bits;
        DWORD width, height, size;
    } const cases[] = {
        {1, 4, 24, 64, 64, 64 * 64 * 3}, {1, 3, 8, 64, 64, 4096}, {1, 11, 8, 64, 64, 4096},
        {8, 3, 8, 1023, 1, 1023},        {4, 3, 8, 1023, 1, 1023}, {4, 4, 24, 341, 1, 1023},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> data = flat;
        CompressRequest r = request(c.method, c.kind, c.bits, c.width, c.height, c.size);
        EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_UNCOMPRESSED) << "method " << c.method << " size " << c.size;
        // The whole buffer is compared, also beyond the size in the request, so a stray write
        // behind the image would show too.
        EXPECT_EQ(data, flat);
        EXPECT_EQ(r.data_size, c.size);
        EXPECT_EQ(r.compression, IMG_METHOD_NONE);
    }
    EXPECT_EQ(memory_.opened, 0) << "no coder ran";
}

TEST_F(Coders, TheLineCoderCompressesInItsBufferAndThroughTheFileAlike)
{
    const DWORD width = 200, height = 60;
    const std::vector<BYTE> image = photo_like_image(width, height, 3);
    // 200 * 60 * 3 = 36000 bytes, of which the loop below flattens 18000, exactly the first 30
    // rows.
    std::vector<BYTE> flat_parts = image;
    for (size_t i = 0; i < flat_parts.size() / 2; ++i)
        flat_parts[i] = 0x40;  // the upper half flat, so the coder wins

    std::vector<BYTE> buffered = flat_parts;
    CompressRequest r = request(IMG_METHOD_LINE_CODER, IMG_KIND_TRIPLETS, 24, width, height,
                                static_cast<DWORD>(buffered.size()));
    ASSERT_EQ(img_Compress(&r, buffered.data()), IMG_STAGE_COMPRESSED);
    EXPECT_EQ(r.compression, IMG_METHOD_LINE_CODER);
    EXPECT_LT(r.data_size, flat_parts.size());
    std::vector<BYTE> decoded;
    ASSERT_TRUE(lc_test_Decode(buffered.data(), r.data_size, width, height, 24, &decoded));
    // The line coder loses nothing, so the decoded image must be equal, where the JPEG tests
    // accept a distance.
    EXPECT_EQ(decoded, flat_parts);

    std::vector<BYTE> spilled = flat_parts;
    DWORD size = static_cast<DWORD>(spilled.size());
    BYTE compression = 1;
    // Called directly and not through the stage, to force the way through the file. Size and code
    // must then match what the stage produced, so either way can be used for the same image.
    ASSERT_EQ(img_LineCodeThroughFile(&spill_, IMG_KIND_TRIPLETS, width, height, &compression, &size, spilled.data()),
              IMG_COMPRESSED);
    EXPECT_EQ(size, r.data_size);
    EXPECT_EQ(std::vector<BYTE>(spilled.begin(), spilled.begin() + size),
              std::vector<BYTE>(buffered.begin(), buffered.begin() + r.data_size));
    EXPECT_EQ(compression, IMG_METHOD_LINE_CODER);
}

TEST_F(Coders, ALineCodedImageThatIsNotSmallerStaysAsItWas)
{
    const std::vector<BYTE> noise = noise_bytes(64 * 32, 5);
    // Both ways must refuse alike and leave size and compression untouched: the caller goes on
    // with the raw image and describes it by these fields.
    for (bool through_file : {false, true}) {
        std::vector<BYTE> data = noise;
        DWORD size = static_cast<DWORD>(data.size());
        BYTE compression = 1;
        const int result = through_file
                               ? img_LineCodeThroughFile(&spill_, IMG_KIND_GRAY, 64, 32, &compression, &size, data.data())
                               : img_LineCode(&spill_, IMG_KIND_GRAY, 64, 32, &compression, &size, data.data());
        EXPECT_EQ(result, IMG_NOT_SMALLER) << through_file;
        EXPECT_EQ(data, noise);
        EXPECT_EQ(size, noise.size());
        EXPECT_EQ(compression, 1);
    }
}

TEST_F(Coders, APhotoLikeImageBecomesJpegThatDecodesWithinThirtyDecibels)
{
    const DWORD width = 640, height = 480;
    const std::vector<BYTE> image = photo_like_image(width, height, 3);
    const JpegRun run = jpeg_code(&spill_, image, width, height);
    ASSERT_EQ(run.result, IMG_COMPRESSED);
    EXPECT_EQ(run.kind, IMG_KIND_JPEG);
    EXPECT_EQ(run.compression, IMG_METHOD_JPEG);
    // The raw image has 640 * 480 * 3 = 921600 bytes, so the JPEG must stay under 230400.
    EXPECT_LT(run.size, image.size() / 4);
    // Zeros stay here if no header could be read, so the asserts on the dimensions stop the test
    // before psnr looks at an empty vector.
    DWORD w = 0, h = 0;
    const std::vector<BYTE> decoded = decode_jpeg(run.data.data(), run.size, 3, &w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_GE(psnr(decoded, image), 30.0);
    const std::string png = write_png(decoded, w, h, dir_);
    EXPECT_FALSE(png.empty());
    std::printf("the decoded JPEG: %s\n", png.c_str());
}

TEST_F(Coders, GrayInkIsComplementedForJpegAndBackWhenItDoesNotHelp)
{
    // A smooth gray image: JPEG keeps it, as luminance, the complement of its ink.
    const DWORD width = 256, height = 128;
    const std::vector<BYTE> ink = photo_like_image(width, height, 1);
    std::vector<BYTE> data = ink;
    CompressRequest r = request(IMG_METHOD_JPEG, IMG_KIND_GRAY, 8, width, height, static_cast<DWORD>(data.size()));
    ASSERT_EQ(img_Compress(&r, data.data()), IMG_STAGE_COMPRESSED);
    EXPECT_EQ(r.colour_kind, IMG_KIND_JPEG);
    EXPECT_EQ(r.compression, IMG_METHOD_JPEG);
    DWORD w = 0, h = 0;
    std::vector<BYTE> luminance = decode_jpeg(data.data(), r.data_size, 1, &w, &h);
    // An assert and not an expectation, because psnr below indexes both vectors by the length of
    // the first.
    ASSERT_EQ(luminance.size(), ink.size());
    // Ink 200 was stored as luminance 55, and 255 - 55 gives 200 again, up to the loss of JPEG.
    for (BYTE& v : luminance)
        v = static_cast<BYTE>(255 - v);
    EXPECT_GE(psnr(luminance, ink), 30.0);

    // Such noise does not get smaller: the complement is undone and the image is as it was.
    const std::vector<BYTE> noise = noise_bytes(32 * 32, 9, true);  // the smallest image the stage tries
    data = noise;
    // A new request, since the success above changed the kind, size and compression in the old
    // one.
    r = request(IMG_METHOD_JPEG, IMG_KIND_GRAY, 8, 32, 32, static_cast<DWORD>(data.size()));
    EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_UNCOMPRESSED);
    // Exact equality shows the undoing: the complement applied twice, 255 - (255 - v), gives back
    // v. A stage that forgot it would leave black and white swapped here.
    EXPECT_EQ(data, noise);
    EXPECT_EQ(r.colour_kind, IMG_KIND_GRAY);
    EXPECT_EQ(r.data_size, noise.size());
}

TEST_F(Coders, IndexedGrayIsMappedThroughItsPaletteBeforeJpeg)
{
    // A reversed palette: a mapped image differs from its indices for every index value, so a
    // missing mapping cannot go unnoticed.
    std::vector<BYTE> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<BYTE>(255 - i);
    // The image of `indices` (a square) through the stage with JPEG asked for and a palette of
    // the first `entries` entries.
    auto compress = [&](std::vector<BYTE>* data, DWORD entries) {
        // The images here are squares of one byte a pixel, so the side is the root of the size:
        // 4096 bytes make 64 x 64.
        const auto side = static_cast<DWORD>(std::sqrt(data->size()));
        CompressRequest r = request(IMG_METHOD_JPEG, IMG_KIND_INDEXED_GRAY, 8, side, side,
                                    static_cast<DWORD>(data->size()));
        r.palette = palette.data();
        r.entries = entries;
        r.palette_size = entries;
        const int answer = img_Compress(&r, data->data());
        // The request is returned with the answer because the stage reports through its fields:
        // the kind, the coded size and the compression.
        return std::make_pair(answer, r);
    };

    std::vector<BYTE> indices(64 * 64);
    // Each row is the same ramp from 0 to 126 in steps of 2, smooth enough for JPEG to gain on it.
    for (DWORD i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<BYTE>((i % 64) * 2);
    std::vector<BYTE> data = indices;
    auto [answer, r] = compress(&data, 256);
    ASSERT_EQ(answer, IMG_STAGE_COMPRESSED);
    DWORD w = 0, h = 0;
    const std::vector<BYTE> luminance = decode_jpeg(data.data(), r.data_size, 1, &w, &h);
    ASSERT_EQ(luminance.size(), indices.size());
    // ink = palette[index] = 255 - index, so luminance = 255 - ink = the index.
    EXPECT_GE(psnr(luminance, indices), 30.0);

    // When JPEG does not help (32 x 32 black and white dots), the image stays mapped and says so
    // by its colour kind.
    indices = noise_bytes(32 * 32, 4, true);
    data = indices;
    // Assigns to the two names bound above; the request is built afresh inside the lambda, so
    // nothing of the first run carries over.
    std::tie(answer, r) = compress(&data, 256);
    EXPECT_EQ(answer, IMG_STAGE_UNCOMPRESSED);
    EXPECT_EQ(r.colour_kind, IMG_KIND_GRAY);
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], palette[indices[i]]) << i;

    // An index past the palette leaves the image as it was.
    data = indices;
    // With 255 entries the last valid index is 254, while the dots contain 255. The data was reset
    // first, as the run before left it mapped. The kind must stay indexed here, since the bytes
    // still need the palette.
    std::tie(answer, r) = compress(&data, 255);
    EXPECT_EQ(answer, IMG_STAGE_UNCOMPRESSED);
    EXPECT_EQ(r.colour_kind, IMG_KIND_INDEXED_GRAY);
    EXPECT_EQ(data, indices);
}

TEST_F(Coders, ALibraryErrorEndsOnlyThisImage)
{
    // Wider than the library takes: its error exit comes back here with result 3.
    const std::vector<BYTE> wide(70000, 0x33);
    const JpegRun refused = jpeg_code(&spill_, wide, 70000, 1, IMG_KIND_GRAY);
    EXPECT_EQ(refused.result, IMG_NOT_SMALLER);
    EXPECT_EQ(refused.data, wide);
    EXPECT_EQ(refused.kind, IMG_KIND_GRAY);
    EXPECT_EQ(refused.size, wide.size());
    EXPECT_EQ(refused.compression, 1);

    // The coder works again afterwards.
    EXPECT_EQ(jpeg_code(&spill_, std::vector<BYTE>(64 * 64, 0x80), 64, 64, IMG_KIND_GRAY).result, IMG_COMPRESSED);
    // A missing spill table is a mistake of the caller and has its own answer, unlike the failures
    // of a table that is there.
    EXPECT_EQ(jpeg_code(nullptr, std::vector<BYTE>(64 * 64, 0x80), 64, 64, IMG_KIND_GRAY).result, IMG_BAD_ARGUMENTS);
}

TEST_F(Coders, AFileThatCannotBeOpenedOrWrittenLeavesTheImageAndOneReadShortLosesIt)
{
    const DWORD width = 128, height = 64;
    const std::vector<BYTE> image = photo_like_image(width, height, 3);
    struct Case {
        const char* what;
        bool open_fails;
        // How many bytes the table accepts before writing fails; the rows that must get past
        // writing have -1.
        long writable;
        // How many bytes short the read-back comes; 0 lets it succeed.
        DWORD missing_on_read;
        // The coders differ in the second row: when writing stops, JPEG answers as it does after a
        // library error, while the line coder names the file.
        int jpeg, line;  // the results of the JPEG coder and of the line coder through the file
    } const cases[] = {
        {"no file", true, -1, 0, IMG_TEMP_FILE_FAILED, IMG_TEMP_FILE_FAILED},
        {"a write that stops", false, 100, 0, IMG_NOT_SMALLER, IMG_TEMP_FILE_FAILED},
        {"a read back short", false, -1, 1, IMG_READ_BACK_FAILED, IMG_READ_BACK_FAILED},
    };
    for (const Case& c : cases) {
        for (bool jpeg : {true, false}) {
            MemorySpill memory;
            memory.open_fails = c.open_fails;
            memory.writable = c.writable;
            memory.missing_on_read = c.missing_on_read;
            ImageSpill spill = memory.table();
            std::vector<BYTE> data = image;
            // The line coder must win to reach the read-back, so it gets an image whose first half
            // is flat, here 12288 of 24576 bytes. JPEG gains on the picture as it is.
            if (!jpeg)
                std::fill(data.begin(), data.begin() + data.size() / 2, BYTE{0x40});
            const std::vector<BYTE> before = data;
            LONG kind = IMG_KIND_TRIPLETS;
            BYTE compression = 1;
            DWORD size = static_cast<DWORD>(data.size());
            const int result =
                jpeg ? img_JpegCode(&spill, &kind, width, height, &compression, &size, data.data())
                     : img_LineCodeThroughFile(&spill, kind, width, height, &compression, &size, data.data());
            EXPECT_EQ(result, jpeg ? c.jpeg : c.line) << c.what << (jpeg ? ", JPEG" : ", line coder");
            EXPECT_EQ(size, image.size()) << c.what;
            EXPECT_EQ(compression, 1) << c.what;
            // Once reading back has begun, the code may already have overwritten part of the
            // image, so nothing can be asked of the data then. Size and compression must be
            // unchanged even so.
            if (!(result & IMG_HARD_FAILURE_BIT)) {
                EXPECT_EQ(data, before) << c.what << ": only a failed read-back touches the data";
            }
        }
    }
    // Through the stage, a failed read-back is the one hard failure.
    MemorySpill memory;
    memory.missing_on_read = 1;
    ImageSpill spill = memory.table();
    std::vector<BYTE> data = image;
    CompressRequest r = request(IMG_METHOD_JPEG, IMG_KIND_TRIPLETS, 24, width, height, static_cast<DWORD>(data.size()));
    r.spill = &spill;
    EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_HARD_FAILURE);
    // The request and its table are used again with the switches changed. The image has to be
    // restored first, because the failed read-back may have spoiled it. A file that cannot be
    // opened is harmless to it, so the stage answers with an uncompressed image.
    memory.missing_on_read = 0;
    memory.open_fails = true;
    data = image;
    EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_UNCOMPRESSED);
}

TEST_F(Coders, OneBitImagesGoToTheExternalCoder)
{
    struct Counter {
        int begun = 0;
    } counter;
    // Callbacks without captures, so what they share travels through `user`, their first argument.
    // In each return the comma operator does the work first and then yields 0, the answer for
    // success.
    ImageCoder coder{};
    coder.user = &counter;
    coder.begin = [](void* u, LONG, DWORD, DWORD, DWORD) -> LONG { return ++static_cast<Counter*>(u)->begun, 0; };
    coder.encode = [](void*, const BYTE*, DWORD, DWORD* size) -> LONG { return *size = 10, 0; };
    // Writes a byte that differs from the 0xFF the image is filled with, so the test sees that the
    // fetched code landed in the image's own buffer.
    coder.fetch = [](void*, BYTE* out) -> LONG { return out[0] = 0xEE, 0; };
    coder.end = [](void*) -> LONG { return 0; };
    // 128 * 128 pixels at one bit take 2048 bytes, above the limit under which the stage tries no
    // coder.
    std::vector<BYTE> data(2048, 0xFF);
    CompressRequest r = request(IMG_METHOD_EXTERNAL_6, IMG_KIND_INDEXED_COLOUR, 1, 128, 128, 2048);
    r.coder = &coder;
    EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_COMPRESSED);
    EXPECT_EQ(r.compression, IMG_METHOD_EXTERNAL_6);
    EXPECT_EQ(r.data_size, 10u);
    EXPECT_EQ(data[0], 0xEE);
    r.coder = nullptr;
    // The first run left 10 here, which is below the minimum size. Without the reset the stage
    // would decline for that reason, and the missing coder would not be tested.
    r.data_size = 2048;
    EXPECT_EQ(img_Compress(&r, data.data()), IMG_STAGE_UNCOMPRESSED) << "no coder installed";
    EXPECT_EQ(counter.begun, 1);
}

}  // namespace
