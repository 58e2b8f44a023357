// A DIB header of a test with its colour table (or masks) behind it; an indexed picture's table
// lists only the colours given.
#pragma once

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_testing {

struct DibInfo {
    std::vector<BYTE> bytes;
    const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
};

inline DibInfo dib_info(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB,
                        const std::vector<DWORD>& table = {})
{
    const DWORD used = bits <= 8 ? static_cast<DWORD>(table.size()) : 0;
    BITMAPINFOHEADER h{sizeof h, width, height, 1, bits, compression, 0, 0, 0, used, 0};
    DibInfo out;
    out.bytes.resize(sizeof h + table.size() * 4);
    std::memcpy(out.bytes.data(), &h, sizeof h);
    if (!table.empty())
        std::memcpy(out.bytes.data() + sizeof h, table.data(), table.size() * 4);
    return out;
}

}  // namespace gdi_testing
