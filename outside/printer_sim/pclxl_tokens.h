// PCL XL tokens of the little-endian binding: one token cut from the front of the bytes
// at hand, or word that more bytes are needed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace printer_sim::pclxl {

// A data value. Scalars, pairs and boxes keep their elements (as numbers); arrays only
// their length, since no attribute of the subset is an array.
struct Value {
    std::uint8_t tag = 0;
    std::uint32_t count = 0;
    double number[4] = {0, 0, 0, 0};
};

enum class TokenKind : std::uint8_t {
    whitespace,
    value,
    attribute_id,
    embedded_data,  // the tag and its length only; the data follows
    op,
    universal_exit,
    illegal,        // a byte that is no tag of the format
};

struct Token {
    TokenKind kind = TokenKind::illegal;
    std::uint8_t tag = 0;
    Value value;
    std::uint16_t attribute = 0;
    std::uint32_t data_length = 0;
};

// Cuts one token from `bytes`: true with `token` and `used` set, false when the bytes end
// inside it.
bool next_token(const std::uint8_t* bytes, std::size_t size, Token& token, std::size_t& used);

// The shape part of a data type tag (kShapeScalar, kShapeXy, ...), 0 for no data type.
std::uint8_t value_shape(std::uint8_t tag);
// True for the unsigned integer element types (ubyte, uint16, uint32).
bool value_is_unsigned(std::uint8_t tag);

}  // namespace printer_sim::pclxl
