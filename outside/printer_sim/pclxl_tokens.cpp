// Cutting PCL XL tokens of the little-endian binding from received bytes.
#include "outside/printer_sim/pclxl_tokens.h"

#include <cstring>

#include "outside/printer_sim/pclxl_format.h"
#include "platform/win32/byte_order.h"

namespace printer_sim::pclxl {
namespace {

// Bytes of one element, by the low three bits of a data type tag (6 and 7 are unused).
static const std::uint8_t kElementBytes[8] = {1, 2, 4, 2, 4, 4, 0, 0};

// Besides the blanks of a text, the zero byte passes between tokens too. The vertical tab and form
// feed fall inside 0x09 to 0x0d.
bool is_whitespace(std::uint8_t byte)
{
    return byte == 0x00 || (byte >= 0x09 && byte <= 0x0d) || byte == 0x20;
}

// A number of 1, 2 or 4 bytes, low byte first.
std::uint32_t load_le(const std::uint8_t* bytes, std::size_t count)
{
    // A count other than 4 or 2 reads one byte, so callers pass just 1, 2 or 4 and check
    // beforehand that these bytes are at hand.
    return count == 4 ? load32(bytes) : count == 2 ? load16(bytes) : bytes[0];
}

// A double holds each 32-bit integer and float exactly, so one number type serves all element
// types.
double element(const std::uint8_t* bytes, std::uint8_t type)
{
    switch (type) {
    case 0: return bytes[0];
    case 1: return static_cast<std::uint16_t>(load_le(bytes, 2));
    // The cast brings back the sign: the bytes FF FF give -1 here, but 65535 as the unsigned type
    // 1.
    case 2: return load_le(bytes, 4);
    case 3: return static_cast<std::int16_t>(load_le(bytes, 2));
    case 4: return static_cast<std::int32_t>(load_le(bytes, 4));
    default: {
        // The bits are assembled low byte first and then copied into the float, since a pointer
        // cast would break the aliasing and alignment rules. Types 6 and 7 don't arrive here,
        // because value_shape refuses their tags.
        const std::uint32_t bits = load_le(bytes, 4);
        float real;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    }
}

// A data value after its tag at bytes[0].
bool cut_value(const std::uint8_t* bytes, std::size_t size, Token& token, std::size_t& used)
{
    const std::uint8_t tag = bytes[0];
    const std::uint8_t type = tag & 0x07;
    const std::size_t element_bytes = kElementBytes[type];
    const std::uint8_t shape = value_shape(tag);
    token.kind = TokenKind::value;
    token.value = Value{};
    token.value.tag = tag;
    if (shape == kShapeArray) {
        // The length is a ubyte or uint16 value of its own.
        if (size < 2) return false;
        std::size_t length_bytes = 0;
        if (bytes[1] == kTagUbyte)
            length_bytes = 1;
        else if (bytes[1] == kTagUint16)
            length_bytes = 2;
        else {
            // Returning true means a verdict was reached, not that bytes ran short. Just the
            // array's tag is used up, so the next cut starts at the byte after it.
            token.kind = TokenKind::illegal;
            used = 1;
            return true;
        }
        if (size < 2 + length_bytes) return false;
        const std::uint32_t count = load_le(bytes + 2, length_bytes);
        // An array of three uint16 with a ubyte length takes 2 + 1 + 3 * 2 = 9 bytes. The count is
        // at most 65535, so the total stays within 262144 and can't overflow.
        const std::size_t total = 2 + length_bytes + count * element_bytes;
        // The elements are stepped over, yet they must be at hand as a whole before the token
        // counts as cut.
        if (size < total) return false;
        token.value.count = count;
        used = total;
        return true;
    }
    const std::size_t count = shape == kShapeScalar ? 1 : shape == kShapeXy ? 2 : 4;
    // A box of uint16 needs 1 + 4 * 2 = 9 bytes.
    if (size < 1 + count * element_bytes) return false;
    for (std::size_t i = 0; i < count; ++i) token.value.number[i] = element(bytes + 1 + i * element_bytes, type);
    token.value.count = static_cast<std::uint32_t>(count);
    used = 1 + count * element_bytes;
    return true;
}

}  // namespace

std::uint8_t value_shape(std::uint8_t tag)
{
    if ((tag & 0x07) > 5) return 0;
    const std::uint8_t shape = tag & 0xf8;
    if (shape == kShapeScalar || shape == kShapeArray || shape == kShapeXy || shape == kShapeBox) return shape;
    return 0;
}

// Looks at the element type alone, so it means something just for tags that value_shape accepts.
bool value_is_unsigned(std::uint8_t tag) { return (tag & 0x07) <= 2; }

// After false, token and used may be half set. The caller keeps the bytes and calls again from the
// same start once more have arrived.
bool next_token(const std::uint8_t* bytes, std::size_t size, Token& token, std::size_t& used)
{
    if (size == 0) return false;
    const std::uint8_t tag = bytes[0];
    token = Token{};
    token.tag = tag;
    used = 1;
    if (is_whitespace(tag)) {
        token.kind = TokenKind::whitespace;
        return true;
    }
    if (tag == 0x1b) {
        // Compares as much of the exit as is at hand. A matching beginning waits for more bytes,
        // while the first differing byte makes the ESC illegal at once.
        const std::size_t have = size < kUniversalExitBytes ? size : kUniversalExitBytes;
        if (std::memcmp(bytes, kUniversalExit, have) != 0) return true;  // illegal
        if (have < kUniversalExitBytes) return false;
        token.kind = TokenKind::universal_exit;
        used = kUniversalExitBytes;
        return true;
    }
    if (tag >= kFirstOperator && tag <= kLastOperator) {
        token.kind = TokenKind::op;
        return true;
    }
    if (value_shape(tag) != 0) return cut_value(bytes, size, token, used);
    if (tag == kTagAttributeUbyte || tag == kTagAttributeUint16) {
        const std::size_t id_bytes = tag == kTagAttributeUbyte ? 1 : 2;
        if (size < 1 + id_bytes) return false;
        token.kind = TokenKind::attribute_id;
        token.attribute = static_cast<std::uint16_t>(load_le(bytes + 1, id_bytes));
        used = 1 + id_bytes;
        return true;
    }
    if (tag == kTagDataLength || tag == kTagDataLengthByte) {
        const std::size_t length_bytes = tag == kTagDataLength ? 4 : 1;
        if (size < 1 + length_bytes) return false;
        token.kind = TokenKind::embedded_data;
        token.data_length = load_le(bytes + 1, length_bytes);
        // Covers the tag and length; the caller passes over the data_length bytes that follow.
        used = 1 + length_bytes;
        return true;
    }
    return true;  // illegal
}

}  // namespace printer_sim::pclxl
