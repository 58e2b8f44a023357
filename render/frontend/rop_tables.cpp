// The raster-operation tables: the ROP3 of each binary raster code, and back.
#include "render/frontend/rop_tables.h"

namespace {

// The pattern-and-destination ROP3 of binary codes 1 to 16 (R2_WHITE, 16, at index 0).
constexpr BYTE kMixRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// The binary code of one ROP3 byte: its place in the table above, R2_WHITE for 0xFF.
DWORD binary_code(BYTE rop3)
{
    if (rop3 == 0xFF)
        return 16;
    for (DWORD code = 1; code < 16; ++code)
        if (kMixRop3[code] == rop3)
            return code;
    return kBinaryCopyPen;
}

}  // namespace

ROP4 rop_MixToRop4(MIX mix)
{
    return static_cast<ROP4>(kMixRop3[(mix >> 8) & 15]) << 8 | kMixRop3[mix & 15];
}

DWORD rop_Rop4ToR2(ROP4 rop4)
{
    return binary_code(static_cast<BYTE>(rop4 >> 8)) << 8 | binary_code(static_cast<BYTE>(rop4));
}
