// The line coder over a whole image: every line into one work buffer the size of the image, or
// when that cannot be had, line by line through the image queue's temporary file and read back.
#include "render/frontend/line_coder_image.h"

#include <cstdlib>
#include <cstring>

#include "render/frontend/compression_stage.h"
#include "render/frontend/image_analysis.h"
#include "render/frontend/line_coder.h"
#include "render/frontend/image_spill.h"

namespace {

struct ImageShape {
    int bits;
    size_t row_bytes;
};

// The coder's depth and the rows of an image; false when the data cannot hold the image.
bool shape_of(LONG colour_kind, DWORD width, DWORD height, DWORD size, ImageShape* shape)
{
    shape->bits = colour_kind == IMG_KIND_TRIPLETS ? 24 : 8;
    shape->row_bytes = static_cast<size_t>(width) * (shape->bits / 8);
    return width > 0 && height > 0 && static_cast<ULONGLONG>(shape->row_bytes) * height <= size;
}

// Appends what the coder answered (`count` bytes, or -1 when it failed) to the file: the result
// so far, IMG_NOT_SMALLER once the file holds as much as the image.
int append(ImageSpill* spill, DWORD* written, const BYTE* bytes, LONG count, DWORD image_size)
{
    if (count < 0)
        return IMG_NOT_SMALLER;
    if (count > 0 && spill->write_at(spill->file, *written, bytes, static_cast<DWORD>(count)) != count)
        return IMG_TEMP_FILE_FAILED;
    *written += static_cast<DWORD>(count);
    return *written >= image_size ? IMG_NOT_SMALLER : IMG_COMPRESSED;
}

}  // namespace

int img_LineCode(ImageSpill* spill, LONG colour_kind, DWORD width, DWORD height, BYTE* compression, DWORD* size,
                 BYTE* data)
{
    ImageShape shape;
    if (!compression || !size || !data || !shape_of(colour_kind, width, height, *size, &shape))
        return IMG_BAD_ARGUMENTS;
    BYTE* work = static_cast<BYTE*>(std::malloc(*size));
    if (!work)
        return img_LineCodeThroughFile(spill, colour_kind, width, height, compression, size, data);
    LineCoder* coder = lc_Create(width, height, shape.bits);
    if (!coder) {
        std::free(work);
        return IMG_NO_CODER;
    }
    DWORD written = 0;
    for (DWORD y = 0; y < height; ++y) {
        const LONG n = lc_CodeLine(coder, data + shape.row_bytes * y, work + written, *size - written);
        if (n < 0) {
            lc_Finish(coder, nullptr, 0);
            std::free(work);
            return IMG_NOT_SMALLER;
        }
        written += static_cast<DWORD>(n);
    }
    const LONG end = lc_Finish(coder, work + written, *size - written);
    if (end < 0 || written + static_cast<DWORD>(end) >= *size) {
        std::free(work);
        return IMG_NOT_SMALLER;
    }
    written += static_cast<DWORD>(end);
    std::memcpy(data, work, written);
    std::free(work);
    *size = written;
    *compression = static_cast<BYTE>(IMG_METHOD_LINE_CODER);
    return IMG_COMPRESSED;
}

int img_LineCodeThroughFile(ImageSpill* spill, LONG colour_kind, DWORD width, DWORD height, BYTE* compression,
                            DWORD* size, BYTE* data)
{
    ImageShape shape;
    if (!spill || !compression || !size || !data || !shape_of(colour_kind, width, height, *size, &shape))
        return IMG_BAD_ARGUMENTS;
    LineCoder* coder = lc_Create(width, height, shape.bits);
    if (!coder)
        return IMG_NO_CODER;
    // Two input lines hold any coded line; the end may need more for a long pending run.
    DWORD capacity = static_cast<DWORD>(2 * shape.row_bytes);
    BYTE* lines = static_cast<BYTE*>(std::malloc(capacity));
    if (!lines) {
        lc_Finish(coder, nullptr, 0);
        return IMG_NO_MEMORY;
    }
    if (spill->open(spill->file) != 0) {
        lc_Finish(coder, nullptr, 0);
        std::free(lines);
        return IMG_TEMP_FILE_FAILED;
    }
    int result = IMG_COMPRESSED;
    DWORD written = 0;
    for (DWORD y = 0; y < height && result == IMG_COMPRESSED; ++y)
        result = append(spill, &written, lines, lc_CodeLine(coder, data + shape.row_bytes * y, lines, capacity), *size);
    if (result != IMG_COMPRESSED) {
        lc_Finish(coder, nullptr, 0);
        std::free(lines);
        return result;
    }
    const DWORD bound = lc_FinishBound(coder);
    if (bound > capacity) {
        BYTE* grown = static_cast<BYTE*>(std::realloc(lines, bound));
        if (!grown) {
            lc_Finish(coder, nullptr, 0);
            std::free(lines);
            return IMG_NO_MEMORY;
        }
        lines = grown;
        capacity = bound;
    }
    result = append(spill, &written, lines, lc_Finish(coder, lines, capacity), *size);
    std::free(lines);
    if (result != IMG_COMPRESSED)
        return result;
    if (spill->read_at(spill->file, 0, data, written) != static_cast<int>(written))
        return IMG_READ_BACK_FAILED;
    *size = written;
    *compression = static_cast<BYTE>(IMG_METHOD_LINE_CODER);
    return IMG_COMPRESSED;
}
