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

// Writes backwards from the end of a buffer, so each content precedes its length and tag.
class CPmsBerWriter {
public:
    CPmsBerWriter(unsigned char* base, std::size_t capacity) : base_(base), cursor_(capacity) {}

    bool put_byte(unsigned char byte);
    bool put_bytes(const unsigned char* data, std::size_t length);
    bool put_length(std::size_t length);
    // Tag and length in front of content written since `mark`.
    bool close(std::size_t mark, unsigned char tag);
    bool put_integer(std::int32_t value, unsigned char tag = BER_INTEGER);
    bool put_unsigned(std::uint64_t value, unsigned char tag);

    std::size_t position() const { return cursor_; }
    bool overflow() const { return overflow_; }

private:
    unsigned char* base_;
    std::size_t cursor_;
    bool overflow_ = false;
};

// Reads forwards within [cursor, end); nothing is ever read past the end.
class CPmsBerReader {
public:
    CPmsBerReader(const unsigned char* data, std::size_t size) : start_(data), cursor_(data), end_(data + size) {}

    bool get_byte(unsigned char* byte);
    bool peek_byte(unsigned char* byte) const;
    // A definite length of at most four length bytes that fits in what is left.
    bool get_length(std::size_t* length);
    // The same without the check against what is left.
    bool get_length_raw(std::size_t* length);
    // The tag must be `tag`; the length is checked against what is left.
    bool get_header(unsigned char tag, std::size_t* length);
    bool get_bytes(const unsigned char** data, std::size_t length);

    std::size_t left() const { return static_cast<std::size_t>(end_ - cursor_); }
    std::size_t consumed() const { return static_cast<std::size_t>(cursor_ - start_); }
    const unsigned char* cursor() const { return cursor_; }
    void cut_end(std::size_t keep_from_start) { end_ = start_ + keep_from_start; }
    bool at_end() const { return cursor_ >= end_; }

private:
    const unsigned char* start_;
    const unsigned char* cursor_;
    const unsigned char* end_;
    bool end_flag_ = false;
};
