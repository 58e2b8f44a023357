// Bounds-checked little-endian reads through a loaded image's cursor.
#include <cstring>

#include "driver_core/model/ddd_reader.h"
#include "platform/win32/byte_order.h"

// Reads bytes and small integers from an in-memory image at the image's own cursor, which all the
// reads share and move forward. Every read and skip passes this check first, so a refused one
// returns DDD_BAD and leaves the cursor where it was. The integer readers fetch their bytes
// through ddd_ReadBytes and then assemble the value.
static bool ddd_has(const DddImage* image, DWORD count)
{
    // Comparing count with the room left avoids the wrap that cursor + count could suffer. With
    // size 10 and cursor 8, a count of 2 passes and 3 fails.
    return image && image->data && image->cursor <= image->size && count <= image->size - image->cursor;
}

WORD ddd_Seek(DddImage* image, DWORD offset)
{
    if (!image || !image->data || offset > image->size)
        return DDD_BAD;
    image->cursor = offset;
    return DDD_OK;
}

WORD ddd_Skip(DddImage* image, DWORD count)
{
    if (!ddd_has(image, count))
        return DDD_BAD;
    image->cursor += count;
    return DDD_OK;
}

WORD ddd_ReadBytes(DddImage* image, void* out, DWORD count)
{
    if (!ddd_has(image, count))
        return DDD_BAD;
    if (count)
        std::memcpy(out, image->data + image->cursor, count);
    image->cursor += count;
    return DDD_OK;
}

// Hands out a pointer into the image itself, not a copy: it must not be freed and is good only
// while the image's data stays in place.
WORD ddd_ReadSpan(DddImage* image, DWORD count, const BYTE** out)
{
    if (!ddd_has(image, count))
        return DDD_BAD;
    *out = image->data + image->cursor;
    image->cursor += count;
    return DDD_OK;
}

WORD ddd_ReadU8(DddImage* image, BYTE* out)
{
    return ddd_ReadBytes(image, out, 1);
}

WORD ddd_ReadU16(DddImage* image, WORD* out)
{
    BYTE b[2];
    if (ddd_ReadBytes(image, b, 2) != DDD_OK)
        return DDD_BAD;
    *out = load16(b);
    return DDD_OK;
}

WORD ddd_ReadI16(DddImage* image, SHORT* out)
{
    WORD w;
    if (ddd_ReadU16(image, &w) != DDD_OK)
        return DDD_BAD;
    *out = static_cast<SHORT>(w);
    return DDD_OK;
}

WORD ddd_ReadU32(DddImage* image, DWORD* out)
{
    BYTE b[4];
    if (ddd_ReadBytes(image, b, 4) != DDD_OK)
        return DDD_BAD;
    *out = load32(b);
    return DDD_OK;
}
