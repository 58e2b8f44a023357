// Image rotation by 90 degrees clockwise: column x of the input, read from the bottom row up,
// becomes row x of the output.
#include "render/frontend/image_rotation.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns images of 8, 16, 24 or 32 bits a pixel into a buffer that is reused from call to call.
// img_Rotate checks its arguments, works out the padded output size, grows the buffer when needed
// and picks the rotate_pixels loop for the pixel width. The result lies in that buffer, so the
// next rotation overwrites it. The limit here is the largest size the buffer's DWORD can record.
constexpr DWORD kMaxBufferBytes = 0xFFFFFFFF;

// Bytes a pixel for the depths that rotate, else 0.
int pixel_bytes(LONG bits)
{
    switch (bits) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// Input row y fills output column height - 1 - y from the top down. In an image 3 wide and 2 high,
// pixel (0, 1) lands in row 0, column 0, and pixel (2, 0) in row 2, column 1.
template <int N>
void rotate_pixels(const BYTE* data, LONG width, LONG height, size_t stride, BYTE* out, size_t out_row)
{
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = data + stride * static_cast<size_t>(y);
        BYTE* column = out + static_cast<size_t>(height - 1 - y) * N;
        for (LONG x = 0; x < width; ++x)
            std::memcpy(column + out_row * static_cast<size_t>(x), in + static_cast<size_t>(x) * N, N);
    }
}

}  // namespace

RotationBuffer* img_CreateRotationBuffer()
{
    return static_cast<RotationBuffer*>(std::calloc(1, sizeof(RotationBuffer)));
}

void img_FreeRotationBuffer(RotationBuffer* buffer)
{
    if (!buffer)
        return;
    std::free(buffer->data);
    std::free(buffer);
}

int img_Rotate(RotationBuffer* buffer, LONG width, LONG height, LONG stride, LONG bits, const BYTE* data,
               LONG alignment, BYTE** out)
{
    const int n = pixel_bytes(bits);
    // The row width is compared in 64 bits so that a large width cannot wrap. A negative stride
    // fails this test as well, so bottom-up rows are refused.
    if (!buffer || !data || !out || n == 0 || width <= 0 || height <= 0 || alignment <= 0 ||
        stride < static_cast<LONGLONG>(width) * n)
        return 1;
    // An output row holds height pixels: 5 pixels of 3 bytes make 15, which an alignment of 4
    // rounds up to 16.
    const ULONGLONG row = (static_cast<ULONGLONG>(height) * n + alignment - 1) / alignment * alignment;
    const ULONGLONG total = row * static_cast<ULONGLONG>(width);
    if (total > kMaxBufferBytes)
        return 1;
    if (buffer->size < total) {
        // A failed realloc leaves the old block valid, so the buffer keeps its data and size until
        // the new block is there.
        BYTE* grown = static_cast<BYTE*>(std::realloc(buffer->data, total));
        if (!grown)
            return 1;
        buffer->data = grown;
        buffer->size = static_cast<DWORD>(total);
    }
    // The copy loop does not write the padding at the row ends, which would otherwise hold bytes
    // of an earlier rotation.
    std::memset(buffer->data, 0, total);
    const size_t in_stride = static_cast<size_t>(stride);
    switch (n) {
    case 1:
        rotate_pixels<1>(data, width, height, in_stride, buffer->data, row);
        break;
    case 2:
        rotate_pixels<2>(data, width, height, in_stride, buffer->data, row);
        break;
    case 3:
        rotate_pixels<3>(data, width, height, in_stride, buffer->data, row);
        break;
    default:
        rotate_pixels<4>(data, width, height, in_stride, buffer->data, row);
        break;
    }
    *out = buffer->data;
    return 0;
}
