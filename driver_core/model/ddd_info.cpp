// The info block of a model-data file: the item table and the walk to one item.
#include "driver_core/model/ddd_reader.h"

// {count, element size} per item; 0 means the file stores it.
const DddInfoItemShape ddd_info_items[DDD_INFO_ITEM_COUNT] = {
    {1, 4}, {1, 2}, {1, 4}, {0, 2}, {1, 2}, {1, 1}, {1, 4}, {1, 1}, {1, 4}, {1, 4}, {1, 2},
    {1, 4}, {1, 4}, {1, 0}, {0, 1}, {1, 4}, {1, 2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {1, 1}, {1, 2}, {1, 2}, {1, 4}, {0, 2}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    {1, 0}, {0, 2}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 4}, {1, 2}, {1, 2},
};

constexpr DWORD DDD_INFO_START = 224;

// A zero in the shape is replaced by a number read from the file. With {0, 2} and a stored count
// of 5, the count is read and then 10 bytes are skipped.
static WORD ddd_skip_item(DddImage* image, const DddInfoItemShape& shape)
{
    WORD count = shape.count;
    if (count == 0 && ddd_ReadU16(image, &count) != DDD_OK)
        return DDD_BAD;
    for (WORD i = 0; i < count; ++i) {
        WORD size = shape.element_size;
        if (size == 0 && ddd_ReadU16(image, &size) != DDD_OK)
            return DDD_BAD;
        if (ddd_Skip(image, size) != DDD_OK)
            return DDD_BAD;
    }
    return DDD_OK;
}

// Items have no stored offsets, so each search walks from the start. On success the cursor stands
// on the item's stored count if it has one, otherwise on its first element.
WORD ddd_FindInfoItem(DddImage* image, WORD item)
{
    if (!image || !image->loaded || item >= DDD_INFO_ITEM_COUNT)
        return DDD_BAD;
    if (ddd_Seek(image, DDD_INFO_START) != DDD_OK)
        return DDD_BAD;
    for (WORD i = 0; i < item; ++i)
        if (ddd_skip_item(image, ddd_info_items[i]) != DDD_OK)
            return DDD_BAD;
    return DDD_OK;
}

DWORD ddd_DirectoryStart(DddImage* image, WORD* code)
{
    DWORD length = 0;
    *code = ddd_Seek(image, DDD_INFO_START);
    if (*code == DDD_OK)
        *code = ddd_ReadU32(image, &length);
    if (*code != DDD_OK)
        return 0;
    // Checking the length against the image size first keeps the sum below from wrapping. The 228
    // is the info start plus the 4 bytes of the length itself.
    if (length > image->size) {
        *code = DDD_BAD;
        return 0;
    }
    return 228 + length;
}
