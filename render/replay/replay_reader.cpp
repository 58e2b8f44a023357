// The replay's operand readers over the stored page's current segment.
#include "render/replay/replay_reader.h"

#include <cstring>

#include "render/device/command_encoding.h"
#include "render/device/page_store.h"

namespace {

// The guard makes a position past `valid` count as nothing held; a plain subtraction on unsigned
// values would wrap to a huge count.
DWORD held(const CmdReader* reader)
{
    return reader->valid > reader->position ? reader->valid - reader->position : 0;
}

// Equal `valid` and `position` are what make `held` answer 0, so the next `fill` goes to the store
// without moving its position back.
void empty(CmdReader* reader)
{
    reader->valid = reader->capacity;
    reader->position = reader->capacity;
}

// Makes `need` bytes stand in the buffer: when it holds fewer, the store's read position
// moves back over the bytes not yet used and the buffer is filled again from there.
int fill(CmdReader* reader, DWORD need)
{
    const DWORD unused = held(reader);
    if (unused >= need)
        return 0;
    // The refill writes over the buffer from its start, so unused bytes must go back to the store
    // before it or they would be lost.
    if (unused && chan_UnreadBlockData(reader->channel, unused) != 0) {
        reader->end_state = READER_STORE_ERROR;
        empty(reader);
        return -1;
    }
    const int got = chan_ReadBlockData(reader->channel, reader->capacity, reader->buffer);
    if (got < 0) {
        reader->end_state = READER_STORE_ERROR;
        empty(reader);
        return -1;
    }
    reader->valid = static_cast<DWORD>(got);
    reader->position = 0;
    // A short read that still meets `need` is fine: `valid` is the count received, not the
    // capacity. Apart from `rdr_Init`, nothing here sets `end_state` back to `READER_OK`, so a
    // later successful read leaves it as it is.
    if (reader->valid < need) {
        reader->end_state = READER_NO_MORE_DATA;
        return -1;
    }
    return 0;
}

// Multi-byte operands, read byte by byte so that any capacity holds them.
int read_bytes(CmdReader* reader, BYTE* out, DWORD count)
{
    // A failure part way leaves the bytes already read consumed; the operand cannot be tried again
    // from its start.
    for (DWORD i = 0; i < count; ++i)
        if (rdr_Byte(reader, &out[i]) != 0)
            return -1;
    return 0;
}

}  // namespace

// The reader keeps both pointers and copies nothing, so the channel and the buffer must outlive
// it.
void rdr_Init(CmdReader* reader, DeviceChannel* channel, DWORD capacity, BYTE* buffer)
{
    *reader = CmdReader{buffer, 0, 0, channel, capacity, READER_OK};
    empty(reader);
}

int rdr_Byte(CmdReader* reader, BYTE* out)
{
    if (fill(reader, 1) != 0)
        return -1;
    *out = reader->buffer[reader->position++];
    return 0;
}

int rdr_Word(CmdReader* reader, WORD* out)
{
    BYTE bytes[2];
    if (read_bytes(reader, bytes, sizeof bytes) != 0)
        return -1;
    *out = load_be16(bytes);
    return 0;
}

// The cast to `SHORT` carries the sign: bytes FF FE give the word 0xFFFE, which becomes -2 and not
// 65534.
int rdr_Short(CmdReader* reader, LONG* out)
{
    WORD word;
    if (rdr_Word(reader, &word) != 0)
        return -1;
    *out = static_cast<SHORT>(word);
    return 0;
}

int rdr_Dword(CmdReader* reader, DWORD* out)
{
    BYTE bytes[4];
    if (read_bytes(reader, bytes, sizeof bytes) != 0)
        return -1;
    *out = load_be32(bytes);
    return 0;
}

int rdr_Float(CmdReader* reader, float* out)
{
    DWORD bits;
    if (rdr_Dword(reader, &bits) != 0)
        return -1;
    *out = bits_float(bits);
    return 0;
}

int rdr_Floats(CmdReader* reader, DWORD count, float* out)
{
    for (DWORD i = 0; i < count; ++i)
        if (rdr_Float(reader, &out[i]) != 0)
            return -1;
    return 0;
}

int rdr_Rgb(CmdReader* reader, DWORD* out)
{
    BYTE bytes[3];
    if (read_bytes(reader, bytes, sizeof bytes) != 0)
        return -1;
    *out = cmd_PackColour(kColourRgb, bytes);
    return 0;
}

int rdr_Gray(CmdReader* reader, DWORD* out)
{
    BYTE gray;
    if (rdr_Byte(reader, &gray) != 0)
        return -1;
    *out = cmd_PackColour(kColourGray, &gray);
    return 0;
}

int rdr_Colour(CmdReader* reader, BYTE kind, DWORD* out)
{
    if (kind == kColourGray)
        return rdr_Gray(reader, out);
    if (kind == kColourRgb)
        return rdr_Rgb(reader, out);
    return -1;
}

int rdr_Words(CmdReader* reader, DWORD count, WORD* out)
{
    for (DWORD i = 0; i < count; ++i)
        if (rdr_Word(reader, &out[i]) != 0)
            return -1;
    return 0;
}

// Reads the value in the normal way, then gives it back. With 10 bytes still buffered after the
// four, the store moves back 14.
int rdr_PeekDword(CmdReader* reader, DWORD* out)
{
    if (rdr_Dword(reader, out) != 0)
        return -1;
    // The four bytes may have come through more than one fill: the store moves back over them
    // and over what the buffer still holds, and the next read fills the buffer from there.
    if (chan_UnreadBlockData(reader->channel, held(reader) + 4) != 0) {
        reader->end_state = READER_STORE_ERROR;
        empty(reader);
        return -1;
    }
    // The store now stands at the peeked value, so the bytes still buffered would otherwise be
    // used first and then read a second time.
    empty(reader);
    return 0;
}

// Takes what the buffer holds, then goes on from the store, whose position is just past the
// buffered bytes. For a length of 100 with 30 held, 30 are copied and 70 come from the store. A
// length of 0 succeeds without touching the store.
int rdr_Raw(CmdReader* reader, DWORD length, void* destination)
{
    BYTE* into = static_cast<BYTE*>(destination);
    DWORD done = held(reader) < length ? held(reader) : length;
    if (into && done)
        std::memcpy(into, reader->buffer + reader->position, done);
    reader->position += done;
    if (done == length)
        return 0;
    // The rest comes from the store straight, past the buffer, which is empty afterwards.
    while (done < length) {
        const DWORD left = length - done;
        // Capped even with a destination, since one store read takes a 16-bit count; when
        // skipping, the buffer itself receives the piece and must hold it.
        const DWORD piece = left < reader->capacity ? left : reader->capacity;
        const int got = chan_ReadBlockData(reader->channel, piece, into ? into + done : reader->buffer);
        // Zero has to end the loop too, as `done` would never grow.
        if (got <= 0) {
            reader->end_state = got == 0 ? READER_NO_MORE_DATA : READER_STORE_ERROR;
            break;
        }
        done += static_cast<DWORD>(got);
    }
    empty(reader);
    return done == length ? 0 : -1;
}

// In the first byte, 0x80 says another byte follows, 0x40 is the sign and six bits are value;
// later bytes add seven bits each, highest first. C1 05 gives 1 << 7 | 5 = 133, negated to -133,
// with a count of 2.
int rdr_Var(CmdReader* reader, LONG* out)
{
    BYTE byte;
    if (rdr_Byte(reader, &byte) != 0)
        return -1;
    int count = 1;
    // Taken before the loop overwrites `byte`: in later bytes 0x40 belongs to the value.
    const bool negative = (byte & 0x40) != 0;
    DWORD magnitude = byte & 0x3F;
    while (byte & 0x80) {
        if (rdr_Byte(reader, &byte) != 0)
            return -1;
        ++count;
        magnitude = magnitude << 7 | (byte & 0x7F);
    }
    *out = static_cast<LONG>(negative ? 0u - magnitude : magnitude);
    return count;
}

int rdr_VarTriple(CmdReader* reader, SHORT out[3])
{
    for (int i = 0; i < 3; ++i) {
        LONG value;
        if (rdr_Var(reader, &value) < 0)
            return -1;
        // Only the low 16 bits stay, so 70000 becomes 4464.
        out[i] = static_cast<SHORT>(value & 0xFFFF);
    }
    return 0;
}

// Consumes nothing. The sum is made in 64 bits, so buffered and stored bytes together cannot wrap
// and a length beyond 32 bits compares correctly.
bool rdr_Expect(CmdReader* reader, unsigned long long length)
{
    if (held(reader) + static_cast<unsigned long long>(chan_BlockDataLeft(reader->channel)) >= length)
        return true;
    reader->end_state = READER_NO_MORE_DATA;
    return false;
}
