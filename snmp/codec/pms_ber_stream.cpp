// The BER writer and reader: tags, definite lengths, integers of the fewest bytes.
#include "snmp/codec/pms_ber_stream.h"

#include <cstring>

bool CPmsBerWriter::put_byte(unsigned char byte)
{
    if (overflow_ || cursor_ == 0) {
        overflow_ = true;
        return false;
    }
    base_[--cursor_] = byte;
    return true;
}

bool CPmsBerWriter::put_bytes(const unsigned char* data, std::size_t length)
{
    if (overflow_ || length > cursor_) {
        overflow_ = true;
        return false;
    }
    cursor_ -= length;
    if (length)
        std::memcpy(base_ + cursor_, data, length);
    return true;
}

bool CPmsBerWriter::put_length(std::size_t length)
{
    if (length < 0x80)
        return put_byte(static_cast<unsigned char>(length));
    unsigned char count = 0;
    for (std::size_t rest = length; rest != 0; rest >>= 8) {
        if (!put_byte(static_cast<unsigned char>(rest)))
            return false;
        ++count;
    }
    return put_byte(static_cast<unsigned char>(0x80 | count));
}

bool CPmsBerWriter::close(std::size_t mark, unsigned char tag)
{
    if (overflow_)
        return false;
    return put_length(mark - cursor_) && put_byte(tag);
}

bool CPmsBerWriter::put_integer(std::int32_t value, unsigned char tag)
{
    std::size_t mark = cursor_;
    std::int64_t v = value;
    // Bytes from the least significant until the rest is pure sign extension.
    do {
        if (!put_byte(static_cast<unsigned char>(v & 0xFF)))
            return false;
        v >>= 8;
    } while (!((v == 0 && !(base_[cursor_] & 0x80)) || (v == -1 && (base_[cursor_] & 0x80))));
    return close(mark, tag);
}

bool CPmsBerWriter::put_unsigned(std::uint64_t value, unsigned char tag)
{
    std::size_t mark = cursor_;
    do {
        if (!put_byte(static_cast<unsigned char>(value & 0xFF)))
            return false;
        value >>= 8;
    } while (value != 0);
    if ((base_[cursor_] & 0x80) && !put_byte(0))
        return false;
    return close(mark, tag);
}

bool CPmsBerReader::get_byte(unsigned char* byte)
{
    if (cursor_ >= end_) {
        end_flag_ = true;
        return false;
    }
    *byte = *cursor_++;
    return true;
}

bool CPmsBerReader::peek_byte(unsigned char* byte) const
{
    if (cursor_ >= end_)
        return false;
    *byte = *cursor_;
    return true;
}

bool CPmsBerReader::get_length(std::size_t* length)
{
    return get_length_raw(length) && *length <= left();
}

bool CPmsBerReader::get_length_raw(std::size_t* length)
{
    unsigned char first = 0;
    if (!get_byte(&first))
        return false;
    if (first < 0x80) {
        *length = first;
    } else {
        // Indefinite (0x80) and lengths of more than four bytes are refused: no SNMP
        // datagram needs them, and a wider length could wrap the bounds checks.
        unsigned count = first & 0x7F;
        if (count == 0 || count > 4)
            return false;
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i) {
            unsigned char byte = 0;
            if (!get_byte(&byte))
                return false;
            value = (value << 8) | byte;
        }
        *length = value;
    }
    return true;
}

bool CPmsBerReader::get_header(unsigned char tag, std::size_t* length)
{
    unsigned char found = 0;
    if (!get_byte(&found) || found != tag)
        return false;
    return get_length(length);
}

bool CPmsBerReader::get_bytes(const unsigned char** data, std::size_t length)
{
    if (length > left()) {
        end_flag_ = true;
        return false;
    }
    *data = cursor_;
    cursor_ += length;
    return true;
}
