// Fuzzes the ICC profile reader: any file is refused with the table left empty, or becomes a
// matrix or grid table that converts pixels; nothing is read or allocated past what the file holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "render/frontend/icc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz_drive_c_folder("fuzz_icc_profile", "icc") + "/in.icc";
    fuzz_write_file(path, std::string(reinterpret_cast<const char*>(data), size));
    ColourTable table;
    icc_InitTable(&table);
    const int result = icc_LoadProfile(&table, "c:\\icc\\in.icc");
    if (result != ICC_OK && table.mode != TABLE_NONE)
        __builtin_trap();
    if (result == ICC_OK && table.mode != TABLE_MATRIX && (table.mode != TABLE_GRID || !table.grid))
        __builtin_trap();
    BYTE pixels[3 * 256];
    for (int i = 0; i < 256; ++i)
        pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = static_cast<BYTE>(i);
    pixels[0] = 255, pixels[1] = 0, pixels[2] = 128;
    icc_ConvertRun(&table, pixels, pixels, 256);
    icc_FreeTable(&table);
    return 0;
}
