// Colour packing, float truncation and the command writer.
#include "render/device/command_encoding.h"

#include <cmath>

#include "render/device/device_channel.h"

// Turns command operands into bytes and passes them to the device channel. The typed puts convert
// their value and end in raw, which does the writing and holds the sticky failure flag, so a chain
// of puts needs one check at its end.
DWORD cmd_SplitColour(BYTE kind, DWORD packed, BYTE out[3])
{
    if (kind == kColourGray) {
        out[0] = static_cast<BYTE>(packed & 0xFF);
        return 1;
    }
    if (kind != kColourRgb)
        return 0;
    out[0] = static_cast<BYTE>((packed >> 16) & 0xFF);
    out[1] = static_cast<BYTE>((packed >> 8) & 0xFF);
    out[2] = static_cast<BYTE>(packed & 0xFF);
    return 3;
}

DWORD cmd_PackColour(BYTE kind, const BYTE* bytes)
{
    // Kinds other than gray are read as three bytes, so the caller must have checked the kind.
    if (kind == kColourGray)
        return DWORD{bytes[0]} * 0x010101;
    return DWORD{bytes[0]} << 16 | DWORD{bytes[1]} << 8 | bytes[2];
}

LONG cmd_TruncateFloat(float value)
{
    if (std::isnan(value))
        return 0;
    // The constant rounds to 2147483648 as a float; the next float below it, 2147483520, still
    // fits a LONG.
    if (value >= 2147483647.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<LONG>(value);
}

CommandWriter& CommandWriter::opcode(Opcode op)
{
    const char* letters = kOpcodeTable[op].letters;
    const BYTE bytes[2] = {static_cast<BYTE>(letters[0]), static_cast<BYTE>(letters[1])};
    return raw(sizeof bytes, bytes);
}

CommandWriter& CommandWriter::byte(BYTE value)
{
    return raw(1, &value);
}

CommandWriter& CommandWriter::word(WORD value)
{
    BYTE bytes[2];
    store_be16(bytes, value);
    return raw(sizeof bytes, bytes);
}

CommandWriter& CommandWriter::dword(DWORD value)
{
    BYTE bytes[4];
    store_be32(bytes, value);
    return raw(sizeof bytes, bytes);
}

CommandWriter& CommandWriter::colour(BYTE kind, DWORD packed)
{
    BYTE bytes[3];
    const DWORD n = cmd_SplitColour(kind, packed, bytes);
    // An unknown kind fails the whole command, since a missing operand would shift those after it.
    if (n == 0)
        failed = true;
    return raw(n, bytes);
}

CommandWriter& CommandWriter::raw(DWORD length, const void* bytes)
{
    // A length of 0 writes nothing and is no failure.
    if (!failed && length && chan_Write(channel, length, bytes) < 0)
        failed = true;
    return *this;
}
