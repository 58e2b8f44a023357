// The device id check and the base64 status record of its "STS:" field.
#include <cstring>

#include "language_monitor/status/lm_device_id.h"
#include "platform/win32/byte_order.h"

namespace {

// Checks the end of a device id, finds a field's value in it and decodes the base64 status field
// into a fixed-size record. The decoder fills a local buffer first, then turns the listed fields
// from big-endian to host order in place, so byte offsets stay the same for the record readers.
constexpr std::size_t kMostTrailingSpaces = 256;

// The alphabet value of a character, -1 outside it; '=' counts as 0.
int base64_value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 0;
    return -1;
}

// Offsets of the 16- and 32-bit fields, stored big-endian by the device.
const DWORD kWordFields[] = {4, 6, 14, 16, 18, 20, 22, 26, 28, 30, 36, 42, 48, 50};
// An offset belongs in one of the two lists and only once, since a second conversion would swap
// the bytes back.
const DWORD kDwordFields[] = {0, 8, 32, 38, 44, 52};

}  // namespace

bool LmDeviceIdValid(const char* id, std::size_t length)
{
    std::size_t spaces = 0;
    while (length > 0 && id[length - 1] == ' ') {
        --length;
        if (++spaces > kMostTrailingSpaces) return false;
    }
    return length > 0 && id[length - 1] == ';';
}

int DecodeStatusRecord(const char* field, std::size_t available, BYTE record[LM_STATUS_RECORD_SIZE])
{
    std::size_t length = 0;
    while (length < available && field[length] != ';' && field[length] != '\0') ++length;
    if (length != LM_STATUS_FIELD_LENGTH) return 0;
    BYTE bytes[LM_STATUS_RECORD_SIZE] = {};
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < length) {
        // Characters outside the alphabet are skipped between groups of four; inside a group they
        // fail the whole record.
        if (base64_value(field[i]) < 0) {
            ++i;
            continue;
        }
        if (i + 4 > length) return 0;
        DWORD group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = base64_value(field[i + k]);
            if (v < 0) return 0;
            group = (group << 6) | static_cast<DWORD>(v);
        }
        i += 4;
        // Splits the 24 bits into three bytes, high byte first: "TWFu" has the values 19, 22, 5
        // and 46 and gives 0x4D, 0x61, 0x6E.
        for (int k = 2; k >= 0; --k) {
            if (out < LM_STATUS_RECORD_SIZE) bytes[out] = static_cast<BYTE>(group >> (8 * k));
            ++out;
        }
    }
    for (DWORD offset : kWordFields) {
        const WORD v = static_cast<WORD>((bytes[offset] << 8) | bytes[offset + 1]);
        std::memcpy(bytes + offset, &v, sizeof v);
    }
    for (DWORD offset : kDwordFields) {
        const DWORD v = (DWORD{bytes[offset]} << 24) | (DWORD{bytes[offset + 1]} << 16) |
                        (DWORD{bytes[offset + 2]} << 8) | bytes[offset + 3];
        // Copied as bytes because offset 38 is not a multiple of 4.
        std::memcpy(bytes + offset, &v, sizeof v);
    }
    // Reached only on success, so a failed decode leaves the caller's record untouched.
    std::memcpy(record, bytes, sizeof bytes);
    return 1;
}

DWORD LmRecordDword(const BYTE* record, DWORD offset) { return load32(record + offset); }

WORD LmRecordWord(const BYTE* record, DWORD offset) { return load16(record + offset); }

// Keys match as prefixes of a field, so a key must carry its own colon. For "A:1;B:2;" and the key
// "B:" the result points at the 2 with length 1. It points into the id and is not terminated
// there; without a match the length is not written.
const char* LmDeviceIdValue(const char* id, std::size_t length, const char* const* keys, std::size_t keyCount,
                            std::size_t* valueLength)
{
    const char* found = nullptr;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t end = pos;
        while (end < length && id[end] != ';') ++end;
        for (std::size_t k = 0; k < keyCount; ++k) {
            const std::size_t keyLength = std::strlen(keys[k]);
            if (end - pos >= keyLength && std::memcmp(id + pos, keys[k], keyLength) == 0) {
                found = id + pos + keyLength;
                *valueLength = end - pos - keyLength;
                // Ends only the key loop; a later field that matches replaces this one.
                break;
            }
        }
        pos = end + 1;
    }
    return found;
}
