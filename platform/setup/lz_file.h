// The LZ functions: files opened for reading give their expanded bytes when they are in the
// "SZDD" format that COMPRESS.EXE writes (decoded by libmspack), and their own bytes
// otherwise; files opened with OF_CREATE receive what LZCopy writes.
#pragma once

#include "platform/win32/types.h"

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[128];
};
using LPOFSTRUCT = OFSTRUCT*;
static_assert(sizeof(OFSTRUCT) == 136);

constexpr WORD OF_READ = 0x0000;
constexpr WORD OF_WRITE = 0x0001;
constexpr WORD OF_READWRITE = 0x0002;
constexpr WORD OF_CREATE = 0x1000;

constexpr INT LZERROR_BADINHANDLE = -1;
constexpr INT LZERROR_BADOUTHANDLE = -2;
constexpr INT LZERROR_READ = -3;
constexpr INT LZERROR_WRITE = -4;
constexpr INT LZERROR_GLOBALLOC = -5;
constexpr INT LZERROR_GLOBLOCK = -6;
constexpr INT LZERROR_BADVALUE = -7;
constexpr INT LZERROR_UNKNOWNALG = -8;

extern "C" {
// A handle from 0x400 up, or LZERROR_BADINHANDLE when the file cannot be opened (the error
// in nErrCode, the path in szPathName). OF_CREATE creates or empties the file for writing.
INT LZOpenFileA(LPSTR file_name, LPOFSTRUCT of, WORD style);
// Writes the source's expanded bytes to the target: the bytes written, or an LZERROR_ code
// (LZERROR_READ for a damaged compressed file, whose target then holds no complete copy).
LONG LZCopy(INT source, INT target);
void LZClose(INT file);
}
