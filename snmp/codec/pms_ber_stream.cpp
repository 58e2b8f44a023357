// The BER writer: tags, definite lengths, integers of the fewest bytes, identifiers.
#include "snmp/codec/pms_ber_stream.h"

#include <cstring>

// Puts BER elements into a buffer from the end towards the start, with the bytes inside each
// element in normal order. A write works out its full size, claims that many bytes and fills them,
// so an element is written whole or not at all. Constructed elements need two steps: the caller
// writes the content, then close() puts tag and length in front. After one failed claim the
// overflow flag makes all later writes fail, so callers may check it once at the end.
bool CPmsBerWriter::put_byte(unsigned char byte)
{
    unsigned char* at = claim(1);
    if (!at)
        return false;
    *at = byte;
    return true;
}

bool CPmsBerWriter::put_bytes(const unsigned char* data, std::size_t length)
{
    unsigned char* at = claim(length);
    if (!at)
        return false;
    // The pointer may be null when the length is 0, and memcpy must not be given a null pointer
    // even then.
    if (length)
        std::memcpy(at, data, length);
    return true;
}

namespace {

// Bytes of a definite length: one below 128, else 0x80 plus the count and the big-endian bytes.
unsigned length_size(std::size_t length)
{
    unsigned size = 1;
    if (length >= 0x80)
        for (std::size_t rest = length; rest != 0; rest >>= 8)
            ++size;
    return size;
}

// The size must be the result of length_size for the same length, as the first byte is derived
// from it.
void write_length(unsigned char* at, std::size_t length, unsigned size)
{
    if (size == 1) {
        at[0] = static_cast<unsigned char>(length);
        return;
    }
    at[0] = static_cast<unsigned char>(0x80 | (size - 1));
    for (unsigned i = size - 1; i > 0; --i, length >>= 8)
        at[i] = static_cast<unsigned char>(length);
}

}  // namespace

bool CPmsBerWriter::put_header(unsigned char tag, std::size_t length)
{
    const unsigned size = length_size(length);
    // Tag and length are claimed together, so running out of room cannot leave a length without
    // its tag.
    unsigned char* at = claim(1 + size);
    if (!at)
        return false;
    at[0] = tag;
    write_length(at + 1, length, size);
    return true;
}

bool CPmsBerWriter::put_length(std::size_t length)
{
    const unsigned size = length_size(length);
    unsigned char* at = claim(size);
    if (!at)
        return false;
    write_length(at, length, size);
    return true;
}

bool CPmsBerWriter::close(std::size_t mark, unsigned char tag)
{
    // A failed write leaves the cursor unmoved, so after an overflow the distance to the mark
    // would be a wrong length.
    if (overflow_)
        return false;
    // The cursor only falls, so the difference is the content size: mark 100 and cursor 88 give
    // length 12, and the cursor ends at 86.
    return put_header(tag, mark - cursor_);
}

bool CPmsBerWriter::put_integer(std::int32_t value, unsigned char tag)
{
    // The fewest bytes of two's complement: drop leading bytes that only repeat the sign.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    unsigned n = 4;
    // The byte after the top one must keep the same sign. 128 stops at 00 80, since a lone 80
    // would read as -128, while -1 shrinks to FF.
    while (n > 1) {
        const unsigned top = (bits >> (8 * (n - 1))) & 0xFF;
        const unsigned next_sign = (bits >> (8 * (n - 2) + 7)) & 1;
        if (!((top == 0x00 && next_sign == 0) || (top == 0xFF && next_sign == 1)))
            break;
        --n;
    }
    unsigned char* at = claim(2 + n);
    if (!at)
        return false;
    at[0] = tag;
    at[1] = static_cast<unsigned char>(n);
    for (unsigned i = 0; i < n; ++i)
        at[2 + i] = static_cast<unsigned char>(bits >> (8 * (n - 1 - i)));
    return true;
}

bool CPmsBerWriter::put_unsigned(std::uint64_t value, unsigned char tag)
{
    // Zero still takes one byte. The test n < 8 comes first because shifting a 64-bit value by 64
    // is undefined.
    unsigned n = 1;
    while (n < 8 && (value >> (8 * n)) != 0)
        ++n;
    // A leading zero byte keeps a set top bit from reading as a sign.
    const bool pad = (value >> (8 * (n - 1))) & 0x80;
    // At most 9, for a 64-bit value with its top bit set, so the length always fits in one byte.
    // The value 0x80 becomes 02 00 80.
    const unsigned length = n + (pad ? 1 : 0);
    unsigned char* at = claim(2 + length);
    if (!at)
        return false;
    at[0] = tag;
    at[1] = static_cast<unsigned char>(length);
    unsigned char* out = at + 2;
    if (pad)
        *out++ = 0;
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
    return true;
}

namespace {

// Bytes of one sub-identifier in base 128.
inline unsigned base128_length(std::uint64_t id)
{
    if (id < 0x80)
        return 1;
    unsigned n = 2;
    while (id >>= 7, id >= 0x80)
        ++n;
    return n;
}

}  // namespace

bool CPmsBerWriter::put_oid(const std::uint32_t* ids, std::size_t count)
{
    // The first two sub-identifiers are joined into 40 times the first plus the second.
    std::size_t length = 0;
    // This first pass only measures, so that the whole element can be claimed at once. The sum is
    // 64 bits wide because 40 times a 32-bit number can overflow 32 bits.
    if (count >= 2) {
        length = base128_length(40ull * ids[0] + ids[1]);
        for (std::size_t i = 2; i < count; ++i)
            length += base128_length(ids[i]);
    }
    if (length > 0xFFFF) {
        overflow_ = true;  // no datagram holds such an identifier
        return false;
    }
    const unsigned header = 1 + length_size(length);
    unsigned char* at = claim(header + length);
    if (!at)
        return false;
    at[0] = BER_OID;
    write_length(at + 1, length, header - 1);
    unsigned char* out = at + header;
    for (std::size_t i = count >= 2 ? 1 : count; i < count; ++i) {
        std::uint64_t id = i == 1 ? 40ull * ids[0] + ids[1] : ids[i];
        if (id < 0x80) {
            *out++ = static_cast<unsigned char>(id);
            continue;
        }
        const unsigned n = base128_length(id);
        // Groups of seven bits are filled from the last byte back, and every byte but the last has
        // its top bit set: 311 becomes 82 37.
        out[n - 1] = static_cast<unsigned char>(id & 0x7F);
        for (unsigned k = n - 1; k > 0; --k) {
            id >>= 7;
            out[k - 1] = static_cast<unsigned char>(0x80 | (id & 0x7F));
        }
        out += n;
    }
    return true;
}

