// Fuzzes the bitmap file loader: any file either fails cleanly or loads, in colour and in
// grey, as a block that holds its header, its colour table and every row the header describes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "driver_ui/pages/bmp_loader.h"
#include "driver_ui/pages/dib_format.h"
#include "platform/win32/message_box.h"
#include "platform/win32/state_dir.h"

namespace {

void check(HGLOBAL block)
{
    if (block == nullptr)
        return;
    BITMAPINFOHEADER header;
    if (!ReadDibHeader(block, &header))
        __builtin_trap();
    DibLayout layout;
    if (!DibDescribe(&header, &layout) || DibColorTableSize(block) != layout.table_bytes)
        __builtin_trap();
    const SIZE_T size = GlobalSize(block);
    if (size < sizeof header + layout.table_bytes + layout.image_bytes)
        __builtin_trap();
    // Read every byte, so that a block shorter than it claims shows up under the sanitizer.
    const auto* bytes = static_cast<const volatile BYTE*>(GlobalLock(block));
    unsigned sum = 0;
    for (SIZE_T i = 0; i < size; ++i)
        sum += bytes[i];
    (void)sum;
    GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        std::string d = win32::create_temporary_directory("fuzz_bmp_file");
        win32::set_state_directory(d);
        win32::make_directories(d + "/drives/c");
        return d;
    }();
    std::ofstream(dir + "/drives/c/in.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const char16_t* path = u"c:\\in.bmp";
    check(LoadBmpFileForPrint(path));
    check(LoadPreviewBmpFile(path, nullptr, FALSE));
    check(LoadPreviewBmpFile(path, nullptr, TRUE));
    win32::message_box_take();
    return 0;
}
