// Small ICC profiles made to order by the tests: a header of the chosen class and spaces, tags in
// order, each tag's data 4-byte aligned.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace icc_test {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void put_text(Bytes& b, const char* four)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(four[i]));
}

inline std::uint32_t s15(double v)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)));
}

// A curveType with the given entries (none: identity; one: a gamma in u8Fixed8).
inline Bytes curve(const std::vector<std::uint16_t>& entries)
{
    Bytes b;
    put_text(b, "curv");
    put32(b, 0);
    put32(b, static_cast<std::uint32_t>(entries.size()));
    for (std::uint16_t e : entries)
        put16(b, e);
    return b;
}

inline Bytes xyz(double x, double y, double z)
{
    Bytes b;
    put_text(b, "XYZ ");
    put32(b, 0);
    put32(b, s15(x));
    put32(b, s15(y));
    put32(b, s15(z));
    return b;
}

// A lookup table of three channels: input tables, a grid of points^3 nodes and output tables,
// each a function of a value in 0..1 (the grid of the three input coordinates) giving 0..1. A
// lut16 ("mft2") holds 16-bit values and says how many table entries it has; a lut8 ("mft1")
// holds bytes and tables of 256 entries.
template <typename In, typename Grid, typename Out>
Bytes lut(int entry_bytes, int points, int input_entries, int output_entries, In input, Grid grid, Out output)
{
    Bytes b;
    put_text(b, entry_bytes == 1 ? "mft1" : "mft2");
    put32(b, 0);
    b.push_back(3);
    b.push_back(3);
    b.push_back(static_cast<std::uint8_t>(points));
    b.push_back(0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (double m : identity)
        put32(b, s15(m));
    if (entry_bytes == 1) {
        input_entries = output_entries = 256;
    } else {
        put16(b, static_cast<std::uint16_t>(input_entries));
        put16(b, static_cast<std::uint16_t>(output_entries));
    }
    auto value = [&b, entry_bytes](double v) {
        const double top = entry_bytes == 1 ? 255 : 65535;
        const double scaled = v <= 0 ? 0 : v >= 1 ? top : v * top + 0.5;
        if (entry_bytes == 1)
            b.push_back(static_cast<std::uint8_t>(scaled));
        else
            put16(b, static_cast<std::uint16_t>(scaled));
    };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < input_entries; ++i)
            value(input(c, i / double(input_entries - 1)));
    for (int r = 0; r < points; ++r)
        for (int g = 0; g < points; ++g)
            for (int bl = 0; bl < points; ++bl) {
                double out[3];
                grid(r / double(points - 1), g / double(points - 1), bl / double(points - 1), out);
                for (double v : out)
                    value(v);
            }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < output_entries; ++i)
            value(output(c, i / double(output_entries - 1)));
    return b;
}

template <typename In, typename Grid, typename Out>
Bytes lut16(int points, int input_entries, int output_entries, In input, Grid grid, Out output)
{
    return lut(2, points, input_entries, output_entries, input, grid, output);
}

template <typename In, typename Grid, typename Out>
Bytes lut8(int points, In input, Grid grid, Out output)
{
    return lut(1, points, 256, 256, input, grid, output);
}

struct Profile {
    const char* profile_class = "mntr";
    const char* space = "RGB ";
    const char* pcs = "XYZ ";
    const char* signature = "acsp";
    std::vector<std::pair<std::string, Bytes>> tags;

    Profile& tag(const std::string& name, Bytes data)
    {
        tags.emplace_back(name, std::move(data));
        return *this;
    }
    Bytes bytes() const
    {
        Bytes b(128, 0);
        b[8] = 0x02;
        b[9] = 0x10;
        std::copy(profile_class, profile_class + 4, b.begin() + 12);
        std::copy(space, space + 4, b.begin() + 16);
        std::copy(pcs, pcs + 4, b.begin() + 20);
        std::copy(signature, signature + 4, b.begin() + 36);
        put32(b, static_cast<std::uint32_t>(tags.size()));
        std::uint32_t offset = static_cast<std::uint32_t>(b.size() + 12 * tags.size());
        Bytes data;
        for (const auto& [name, bytes] : tags) {
            put_text(b, name.c_str());
            put32(b, offset + static_cast<std::uint32_t>(data.size()));
            put32(b, static_cast<std::uint32_t>(bytes.size()));
            data.insert(data.end(), bytes.begin(), bytes.end());
            while (data.size() % 4)
                data.push_back(0);
        }
        b.insert(b.end(), data.begin(), data.end());
        const std::uint32_t size = static_cast<std::uint32_t>(b.size());
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
        return b;
    }
};

// A matrix/TRC monitor profile with the sRGB primaries (adapted to D50), a D65 white point and
// curves of the given gamma.
inline Profile srgb_like(std::uint16_t gamma_u8f8 = 0x0233)
{
    Profile p;
    p.tag("rXYZ", xyz(0.4361, 0.2225, 0.0139))
        .tag("gXYZ", xyz(0.3851, 0.7169, 0.0971))
        .tag("bXYZ", xyz(0.1431, 0.0606, 0.7141))
        .tag("wtpt", xyz(0.9505, 1.0, 1.089))
        .tag("rTRC", curve({gamma_u8f8}))
        .tag("gTRC", curve({gamma_u8f8}))
        .tag("bTRC", curve({gamma_u8f8}));
    return p;
}

inline void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace icc_test
