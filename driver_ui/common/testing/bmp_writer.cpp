// Writing bitmap files field by field.
#include "driver_ui/common/testing/bmp_writer.h"

#include <fstream>

namespace bmp_testing {

namespace {

// Builds a bitmap file in memory from a BmpSpec and writes it to disk. The header, colour table
// and masks are gathered first, because the file header in front of them needs their length for
// its size and pixel offset. Values go out low byte first through put16 and put32, unchecked, so a
// spec can describe a broken file.
void put16(std::string& out, WORD v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, DWORD v)
{
    put16(out, static_cast<WORD>(v & 0xFFFF));
    put16(out, static_cast<WORD>(v >> 16));
}

}  // namespace

DWORD bmp_stride(LONG width, WORD bits)
{
    // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, so 12 bytes.
    return static_cast<DWORD>((static_cast<unsigned long long>(bits) * width + 31) / 32 * 4);
}

std::string bmp_file_bytes(const BmpSpec& spec)
{
    const bool core = spec.header_size == 12;
    std::string body;
    put32(body, spec.header_size);
    if (core) {
        // A core header has 16-bit sides, so only the low half of each is written.
        put16(body, static_cast<WORD>(spec.width));
        put16(body, static_cast<WORD>(spec.height));
        put16(body, spec.planes);
        put16(body, spec.bits);
    } else {
        put32(body, static_cast<DWORD>(spec.width));
        put32(body, static_cast<DWORD>(spec.height));
        put16(body, spec.planes);
        put16(body, spec.bits);
        put32(body, spec.compression);
        put32(body, spec.size_image);
        put32(body, static_cast<DWORD>(spec.x_pels_per_metre));
        put32(body, static_cast<DWORD>(spec.y_pels_per_metre));
        put32(body, spec.colours_used);
        put32(body, 0);
        // A larger header size field is followed by that many header bytes, as newer files have.
        while (spec.header_size > 40 && body.size() < spec.header_size)
            body.push_back(0);
    }
    for (const RGBQUAD& q : spec.table) {
        body.push_back(static_cast<char>(q.rgbBlue));
        body.push_back(static_cast<char>(q.rgbGreen));
        body.push_back(static_cast<char>(q.rgbRed));
        if (!core)
            body.push_back(static_cast<char>(q.rgbReserved));
    }
    for (DWORD m : spec.masks)
        put32(body, m);
    std::string file;
    put16(file, spec.type);
    put32(file, static_cast<DWORD>(14 + body.size() + spec.pixels.size()));
    put32(file, 0);
    // Without table or masks this is 14 + 40 = 54.
    put32(file, spec.offset_bits ? static_cast<DWORD>(14 + body.size()) : 0);
    file += body;
    file.append(spec.pixels.begin(), spec.pixels.end());
    return file;
}

bool write_file(const std::string& path, const std::string& bytes)
{
    // If the open fails, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace bmp_testing
