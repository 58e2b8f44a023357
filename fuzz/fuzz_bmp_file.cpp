// Fuzzes the bitmap file loader: any file either fails cleanly or loads, in colour and in
// grey, as a block that holds its header, its colour table and every row the header describes.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver_ui/common/bmp_loader.h"
#include "driver_ui/common/dib_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32/message_box.h"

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
    // A block shorter than it claims: asked of the sanitizer's shadow, since reading each of
    // up to 64 MiB through instrumented code took most of a run.
    if (__asan_region_is_poisoned(GlobalLock(block), size) != nullptr)
        __builtin_trap();
    GlobalUnlock(block);
    GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = fuzz_drive_c_folder("fuzz_bmp_file", "fuzz");
    fuzz_write_file(dir + "/in.bmp", std::string(reinterpret_cast<const char*>(data), size));
    const char16_t* path = u"c:\\fuzz\\in.bmp";
    check(LoadBmpFileForPrint(path));
    check(LoadPreviewBmpFile(path, nullptr, FALSE));
    check(LoadPreviewBmpFile(path, nullptr, TRUE));
    win32::message_box_take();
    return 0;
}
