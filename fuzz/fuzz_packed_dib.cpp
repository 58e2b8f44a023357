// Fuzzes the pictures made from packed DIBs (the model data's picture): any block either
// fails with its code or makes a bitmap of the header's size, sharing the palette the first
// 8-bit picture made, and nothing is left behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver_ui/sheet/bitmaps/bitmap_toolkit.h"
#include "platform/gdi/gdi_inspect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::size_t baseline = gdi::live_objects();
    // The picture's bytes in a block of their own, so a read past them is caught.
    std::vector<uint8_t> block(data, data + size);
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    const WORD answer =
        CreateBitmapFromDib(nullptr, nullptr, block.data(), static_cast<DWORD>(block.size()), &palette, &bitmap);
    if ((answer == PICTURE_OK) != (bitmap != nullptr))
        __builtin_trap();
    if (bitmap != nullptr) {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
        BITMAP shape{};
        const LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape || shape.bmWidth != header->biWidth ||
            shape.bmHeight != height)
            __builtin_trap();
        // A second picture of the same block keeps the palette of the first.
        HPALETTE first = palette;
        HBITMAP again = nullptr;
        if (CreateBitmapFromDib(nullptr, nullptr, block.data(), static_cast<DWORD>(block.size()), &palette, &again) !=
                PICTURE_OK ||
            palette != first)
            __builtin_trap();
        HBITMAP mirrored = MirrorBitmap(bitmap);
        if (mirrored == nullptr)
            __builtin_trap();
        DeleteObject(mirrored);
        DeleteObject(again);
        DeleteObject(bitmap);
    }
    if (palette != nullptr)
        DeleteObject(palette);
    if (gdi::live_objects() != baseline)
        __builtin_trap();
    return 0;
}
