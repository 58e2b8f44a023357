// CmdReader: the replay's view of the segment of a stored page being read, through a buffer of
// the caller's. A read that needs more than the buffer holds moves the store's read position
// back over the bytes not yet used and fills the buffer again from there; raw runs go from the
// store straight into their destination. Every read answers 0, or -1 with the end state saying
// why: -2 the segment has no more data, -1 the store failed.
#pragma once

#include "platform/win32/types.h"

struct DeviceChannel;

constexpr int READER_OK = 0;
constexpr int READER_STORE_ERROR = -1;
constexpr int READER_NO_MORE_DATA = -2;
constexpr DWORD kReaderLargestCapacity = 0xFFFF;  // the store read takes a 16-bit count

struct CmdReader {
    BYTE* buffer;
    DWORD valid;             // bytes of the buffer that hold data
    DWORD position;          // the next of them to use
    DeviceChannel* channel;
    DWORD capacity;          // what one store read asks for: the buffer's size
    int end_state;           // READER_*
};

// A reader of `capacity` bytes (1 to 65535) over `buffer`, empty so that the first read fills it.
void rdr_Init(CmdReader* reader, DeviceChannel* channel, DWORD capacity, BYTE* buffer);

int rdr_Byte(CmdReader* reader, BYTE* out);
int rdr_Word(CmdReader* reader, WORD* out);
// A word sign-extended: a 16-bit coordinate.
int rdr_Short(CmdReader* reader, LONG* out);
int rdr_Dword(CmdReader* reader, DWORD* out);
int rdr_Float(CmdReader* reader, float* out);
int rdr_Floats(CmdReader* reader, DWORD count, float* out);
// Three bytes R, G, B as 0x00RRGGBB, or one gray byte g as g × 0x010101.
int rdr_Rgb(CmdReader* reader, DWORD* out);
int rdr_Gray(CmdReader* reader, DWORD* out);
// The colour of `kind` (3 gray, 4 RGB) as its packed value; -1 for any other kind, the end
// state unchanged (the operand is invalid, the data is there).
int rdr_Colour(CmdReader* reader, BYTE kind, DWORD* out);
// `count` words, each into a 16-bit value.
int rdr_Words(CmdReader* reader, DWORD count, WORD* out);
// The next four bytes as a big-endian value, left to be read again.
int rdr_PeekDword(CmdReader* reader, DWORD* out);
// `length` bytes into `destination`, or skipped when it is null.
int rdr_Raw(CmdReader* reader, DWORD length, void* destination);
// A signed variable-length integer: the count of bytes it took, or -1.
int rdr_Var(CmdReader* reader, LONG* out);
// Three of them, each kept as 16 bits.
int rdr_VarTriple(CmdReader* reader, SHORT out[3]);

// Whether `length` more bytes are left in the segment (buffered or still in the store); when
// they are not, the end state becomes -2. Checked before a run is given a block of its size.
bool rdr_Expect(CmdReader* reader, unsigned long long length);
