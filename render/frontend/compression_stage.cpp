// The compression stage: the method table, the gray data turned into luminance for JPEG and
// back when JPEG does not help, and each coder's result turned into the stage's answer.
#include "render/frontend/compression_stage.h"

#include "render/frontend/colour_helpers.h"
#include "render/frontend/external_coder.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/jpeg_coder.h"
#include "render/frontend/line_coder_image.h"

namespace {

// Kind and depth must match as a pair: indexed colour at 8 bits goes to the line coder, at 1 bit
// to an external one.
struct KindDepth {
    LONG colour_kind;
    LONG bits;
};

// The colour kinds and depths each coder takes.
const KindDepth kLineCoderInputs[] = {{IMG_KIND_TRIPLETS, 24}, {IMG_KIND_GRAY, 8}, {IMG_KIND_INDEXED_COLOUR, 8},
                                      {IMG_KIND_INDEXED_GRAY, 8}};
const KindDepth kJpegInputs[] = {{IMG_KIND_TRIPLETS, 24}, {IMG_KIND_GRAY, 8}, {IMG_KIND_INDEXED_GRAY, 8}};
const KindDepth kExternalInputs[] = {{IMG_KIND_INDEXED_COLOUR, 1}, {IMG_KIND_INDEXED_GRAY, 1}};

template <size_t N>
bool takes(const KindDepth (&inputs)[N], const CompressRequest* r)
{
    for (const KindDepth& k : inputs)
        if (k.colour_kind == r->colour_kind && k.bits == r->bits)
            return true;
    return false;
}

int stage_answer(int coder_result)
{
    // The bit decides, not the number: IMG_READ_BACK_FAILED (0x1005) is a hard failure, while
    // IMG_TEMP_FILE_FAILED (5) merely leaves the image uncompressed.
    if (coder_result == IMG_COMPRESSED)
        return IMG_STAGE_COMPRESSED;
    return coder_result & IMG_HARD_FAILURE_BIT ? IMG_STAGE_HARD_FAILURE : IMG_STAGE_UNCOMPRESSED;
}

size_t pixel_count(const CompressRequest* r)
{
    // Widened before the multiplication, which would otherwise be done in 32 bits.
    return static_cast<size_t>(r->width) * r->height;
}

// Indexed gray data mapped through its palette of one-byte values; false (nothing changed) when
// an index lies past the palette or the data is shorter than the image.
bool map_gray_palette(CompressRequest* r, BYTE* data)
{
    const size_t pixels = pixel_count(r);
    if (!r->palette || pixels > r->data_size)
        return false;
    // All indices are checked before one is replaced, because mapping in place cannot be undone.
    for (size_t i = 0; i < pixels; ++i)
        if (data[i] >= r->entries)
            return false;
    for (size_t i = 0; i < pixels; ++i)
        data[i] = r->palette[data[i]];
    r->colour_kind = IMG_KIND_GRAY;
    return true;
}

int compress_jpeg(CompressRequest* r, BYTE* data)
{
    if (r->colour_kind == IMG_KIND_INDEXED_GRAY && !map_gray_palette(r, data))
        return IMG_STAGE_UNCOMPRESSED;
    // Remembered now because the coder gets a pointer to the colour kind, and the decision to
    // invert back must rest on the kind before coding.
    const bool gray = r->colour_kind == IMG_KIND_GRAY;
    const LONG rows = static_cast<LONG>(r->height);
    const LONG columns = static_cast<LONG>(r->width);
    if (gray) {
        // The inversion touches one byte per pixel, so data shorter than the image must be refused
        // first.
        if (pixel_count(r) > r->data_size)
            return IMG_STAGE_UNCOMPRESSED;
        // The image route's gray counts ink; the JPEG coder takes luminance.
        clr_InvertBytes(data, data, columns, rows);
    }
    const int result =
        img_JpegCode(r->spill, &r->colour_kind, r->width, r->height, &r->compression, &r->data_size, data);
    // A second inversion restores the ink values, as 255 - (255 - 200) = 200. After a hard failure
    // the data is lost, so nothing is turned back.
    if (result != IMG_COMPRESSED && !(result & IMG_HARD_FAILURE_BIT) && gray)
        clr_InvertBytes(data, data, columns, rows);
    return stage_answer(result);
}

}  // namespace

// A request can fall back to another coder. JPEG goes to the line coder when the kind, depth or
// ROP does not suit it, and to external method 7 for 1-bit indexed images: an 8-bit indexed colour
// image asking for JPEG gets the line coder. The line coder also falls back to method 7.
LONG img_ChooseMethod(const CompressRequest* r)
{
    if (!r || !r->has_data || r->data_size < kMinCompressBytes)
        return IMG_METHOD_NONE;
    const LONG m = r->method;
    if (m != IMG_METHOD_JPEG && m != IMG_METHOD_EXTERNAL_6 && m != IMG_METHOD_EXTERNAL_7 && m != IMG_METHOD_LINE_CODER)
        return IMG_METHOD_NONE;
    if (m == IMG_METHOD_LINE_CODER && takes(kLineCoderInputs, r))
        return IMG_METHOD_LINE_CODER;
    if (m == IMG_METHOD_JPEG) {
        if (takes(kJpegInputs, r) && r->rop_kind == kRopKindBinary && r->rop_value == kRopSourceCopy)
            return IMG_METHOD_JPEG;
        if (takes(kLineCoderInputs, r))
            return IMG_METHOD_LINE_CODER;
    }
    if ((m == IMG_METHOD_LINE_CODER || m == IMG_METHOD_JPEG || m == IMG_METHOD_EXTERNAL_7) && takes(kExternalInputs, r))
        return IMG_METHOD_EXTERNAL_7;
    // Method 6 has no fallback; an image it cannot take stays uncompressed.
    if (m == IMG_METHOD_EXTERNAL_6 && takes(kExternalInputs, r))
        return IMG_METHOD_EXTERNAL_6;
    return IMG_METHOD_NONE;
}

int img_Compress(CompressRequest* request, BYTE* data)
{
    const LONG method = img_ChooseMethod(request);
    // A null request also ends here, since img_ChooseMethod answers IMG_METHOD_NONE for it.
    if (method == IMG_METHOD_NONE || !data)
        return IMG_STAGE_UNCOMPRESSED;
    CompressRequest* r = request;
    switch (method) {
    case IMG_METHOD_LINE_CODER:
        return stage_answer(
            img_LineCode(r->spill, r->colour_kind, r->width, r->height, &r->compression, &r->data_size, data));
    case IMG_METHOD_JPEG:
        return compress_jpeg(r, data);
    // Left are the two external methods, told apart by the method number passed on.
    default:
        return stage_answer(
            img_ExternalCode(method, r->coder, r->width, r->height, &r->compression, &r->data_size, data));
    }
}
