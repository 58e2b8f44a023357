// CPmsBerWriter and CPmsBerReader: the byte-level halves of the BER codec.
#pragma once

#include <cstddef>
#include <cstdint>

// BER tags of SNMP.
constexpr unsigned char BER_INTEGER = 0x02;
constexpr unsigned char BER_OCTET_STRING = 0x04;
constexpr unsigned char BER_NULL = 0x05;
constexpr unsigned char BER_OID = 0x06;
constexpr unsigned char BER_SEQUENCE = 0x30;
constexpr unsigned char BER_IP_ADDRESS = 0x40;
constexpr unsigned char BER_TIME_TICKS = 0x43;
constexpr unsigned char BER_COUNTER64 = 0x46;
constexpr unsigned char BER_PDU_BASE = 0xA0;
constexpr unsigned char BER_V2_TRAP = 0xA7;

// Writes backwards from the end of a buffer, so each content precedes its length and tag. Every
// write first claims its bytes; a claim that would pass the start of the buffer sets the
// overflow flag and writes nothing, now or later.
class CPmsBerWriter {
public:
    CPmsBerWriter(unsigned char* base, std::size_t capacity) : base_(base), cursor_(capacity) {}

    // The n bytes in front of what is written, to be filled by the caller; null on overflow.
    unsigned char* claim(std::size_t n)
    {
        if (overflow_ || n > cursor_) {
            overflow_ = true;
            return nullptr;
        }
        cursor_ -= n;
        return base_ + cursor_;
    }
    bool put_byte(unsigned char byte);
    bool put_bytes(const unsigned char* data, std::size_t length);
    bool put_length(std::size_t length);
    // Tag and length in front of content written since `mark`.
    bool close(std::size_t mark, unsigned char tag);
    bool put_integer(std::int32_t value, unsigned char tag = BER_INTEGER);
    bool put_unsigned(std::uint64_t value, unsigned char tag);
    // An OBJECT IDENTIFIER of at least two sub-identifiers, or of none (length 0).
    bool put_oid(const std::uint32_t* ids, std::size_t count);

    std::size_t position() const { return cursor_; }
    bool overflow() const { return overflow_; }

private:
    // Tag and definite length of a content of `length` bytes.
    bool put_header(unsigned char tag, std::size_t length);

    unsigned char* base_;
    std::size_t cursor_;
    bool overflow_ = false;
};

// Reads forwards within [cursor, end); nothing is ever read past the end. The small readers are
// inline: a decoder calls them several times for every varbind.
class CPmsBerReader {
public:
    CPmsBerReader(const unsigned char* data, std::size_t size) : start_(data), cursor_(data), end_(data + size) {}

    bool get_byte(unsigned char* byte)
    {
        if (cursor_ >= end_)
            return false;
        *byte = *cursor_++;
        return true;
    }
    bool peek_byte(unsigned char* byte) const
    {
        if (cursor_ >= end_)
            return false;
        *byte = *cursor_;
        return true;
    }
    // A definite length of at most four length bytes that fits in what is left.
    bool get_length(std::size_t* length) { return get_length_raw(length) && *length <= left(); }
    // The same without the check against what is left. Indefinite lengths (0x80) and lengths of
    // more than four bytes are refused: no SNMP datagram needs them, and a wider length could
    // wrap the bounds checks.
    bool get_length_raw(std::size_t* length)
    {
        unsigned char first = 0;
        if (!get_byte(&first))
            return false;
        if (first < 0x80) {
            *length = first;
            return true;
        }
        const unsigned count = first & 0x7F;
        if (count == 0 || count > 4 || left() < count)
            return false;
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i)
            value = (value << 8) | *cursor_++;
        *length = value;
        return true;
    }
    // The tag must be `tag`; the length is checked against what is left.
    bool get_header(unsigned char tag, std::size_t* length)
    {
        unsigned char found = 0;
        return get_byte(&found) && found == tag && get_length(length);
    }
    bool get_bytes(const unsigned char** data, std::size_t length)
    {
        if (length > left())
            return false;
        *data = cursor_;
        cursor_ += length;
        return true;
    }

    std::size_t left() const { return static_cast<std::size_t>(end_ - cursor_); }
    std::size_t consumed() const { return static_cast<std::size_t>(cursor_ - start_); }
    const unsigned char* cursor() const { return cursor_; }
    void cut_end(std::size_t keep_from_start) { end_ = start_ + keep_from_start; }
    bool at_end() const { return cursor_ >= end_; }

private:
    const unsigned char* start_;
    const unsigned char* cursor_;
    const unsigned char* end_;
};
