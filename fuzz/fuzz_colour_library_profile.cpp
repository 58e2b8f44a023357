// Fuzzes the colour library's profile: any file at the profile's path either is refused by
// VLX_LoadVLX32, leaving no engine, or makes an engine whose two passes over a small picture
// answer as the contract says. The last two bytes choose the mode and the picture's width.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "outside/colour_library/vlx_library.h"

namespace {

void run(const std::string& bytes, std::uint32_t choice)
{
    static const std::string folder = fuzz_drive_c_folder("fuzz_colour_library_profile", "driver");
    fuzz_write_file(folder + "/DVC52VLX.ICC", bytes);
    colour_library_reset();
    const ULONGLONG engine = VLX_LoadVLX32(u"c:\\driver\\DVC52VLX.ICC");
    if (engine == 0) {
        if (colour_library_engines() != 0)
            __builtin_trap();
        return;
    }
    const DWORD mode = 1 + choice % 3;
    const DWORD width = 1 + (choice / 3) % 97;
    const DWORD rows = 3;
    std::vector<BYTE> pixels(std::size_t{width} * rows * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i * 37 + i / 3);
    std::vector<BYTE> work(pixels.size());
    if (VLX_CreateParam_Begin32(engine, mode) != VLX_OK ||
        VLX_CreateParam32(engine, pixels.data(), width, 1) != VLX_OK ||
        VLX_CreateParam32(engine, pixels.data() + width * 3, width, rows - 1) != VLX_OK)
        __builtin_trap();
    const int end = VLX_CreateParam_End32(engine);
    if (end != VLX_OK && end != VLX_NOTHING_TO_CHANGE)
        __builtin_trap();
    if (end == VLX_OK && VLX_ColorConvert32(engine, pixels.data(), work.data(), width, rows) != VLX_OK)
        __builtin_trap();
    if (VLX_DeleteParam32(engine) != VLX_OK || VLX_FreeVLX32(engine) != VLX_OK || colour_library_engines() != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput input(data, size, 2);
    run(input.bytes, input.choice);
    return 0;
}
