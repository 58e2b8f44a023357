// Bitmap files made to order, for the loader's tests, its fuzz seeds and the demo: every field
// of the file and header can be set, including values no sound file has.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace bmp_testing {

struct BmpSpec {
    WORD type = 0x4D42;
    DWORD header_size = 40;  // 40 or 12; other sizes write a 40-byte header with that size field
    LONG width = 1;
    LONG height = 1;
    WORD planes = 1;
    WORD bits = 24;
    DWORD compression = BI_RGB;
    DWORD size_image = 0;
    LONG x_pels_per_metre = 0;
    LONG y_pels_per_metre = 0;
    DWORD colours_used = 0;
    std::vector<RGBQUAD> table;  // written as RGBTRIPLE for a core header
    std::vector<DWORD> masks;    // written after the table
    std::vector<BYTE> pixels;    // written as given
    bool offset_bits = true;     // bfOffBits set to the pixels' place; false writes 0
};

// The file's bytes.
std::string bmp_file_bytes(const BmpSpec& spec);

// Padded row bytes of a row of `width` pixels of `bits`.
DWORD bmp_stride(LONG width, WORD bits);

// Writes the bytes to a POSIX path; true when all were written.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace bmp_testing
