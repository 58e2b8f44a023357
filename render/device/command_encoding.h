// The byte encodings of the recorded command stream: every multi-byte operand big-endian, a
// float as its bit pattern, a colour as one gray byte (kind 3) or three bytes (kind 4) of a
// packed 0x00RRGGBB value. The writer puts a command into the channel operand by operand; the
// replay reader decodes with the same loads.
#pragma once

#include <cstring>

#include "platform/win32/types.h"
#include "render/device/command_opcodes.h"

struct DeviceChannel;

constexpr BYTE kColourGray = 3;
constexpr BYTE kColourRgb = 4;

inline WORD load_be16(const BYTE* at)
{
    return static_cast<WORD>(at[0] << 8 | at[1]);
}

inline DWORD load_be32(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) << 24 | static_cast<DWORD>(at[1]) << 16 | static_cast<DWORD>(at[2]) << 8 | at[3];
}

inline void store_be16(BYTE* at, WORD value)
{
    at[0] = static_cast<BYTE>(value >> 8);
    at[1] = static_cast<BYTE>(value);
}

inline void store_be32(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (24 - 8 * i));
}

inline DWORD float_bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float bits_float(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The bytes a colour of `kind` takes: 1 for gray, 3 for RGB, 0 for any other kind.
inline DWORD cmd_ColourBytes(BYTE kind)
{
    return kind == kColourGray ? 1 : kind == kColourRgb ? 3 : 0;
}

// A packed colour as the bytes of its kind: the gray level, or R, G, B. The count, 0 for a
// kind without bytes.
DWORD cmd_SplitColour(BYTE kind, DWORD packed, BYTE out[3]);
// The bytes of a colour of `kind` packed: g × 0x010101, or R << 16 | G << 8 | B.
DWORD cmd_PackColour(BYTE kind, const BYTE* bytes);

// A float truncated toward zero, clamped into the range of a LONG (0 for a NaN), so that any
// recorded value converts.
LONG cmd_TruncateFloat(float value);

// One command written into the channel: each put is one chan_Write, and after the first that
// fails the rest write nothing and finish answers -1.
struct CommandWriter {
    DeviceChannel* channel;
    bool failed = false;

    explicit CommandWriter(DeviceChannel* to) : channel(to) {}
    // The opcode's two letters from the opcode table, the first as the high byte of the word.
    CommandWriter& opcode(Opcode op);
    CommandWriter& byte(BYTE value);
    CommandWriter& word(WORD value);
    // The low 16 bits of a signed coordinate.
    CommandWriter& coordinate(LONG value) { return word(static_cast<WORD>(value & 0xFFFF)); }
    CommandWriter& dword(DWORD value);
    CommandWriter& real(float value) { return dword(float_bits(value)); }
    CommandWriter& colour(BYTE kind, DWORD packed);
    CommandWriter& raw(DWORD length, const void* bytes);
    int finish() const { return failed ? -1 : 0; }
};
