// Base64 decoding and the obscured (scrambled and encoded) form of setting strings.
#pragma once

#include "platform/win32/types.h"

// The buffer size for encoding n bytes, terminator included; -10 for a negative n.
int Base64EncodedSize(int count);
// 0 and the bytes written; -1 a null pointer, -2 a length or capacity of 0 or less, -3 a
// capacity below 3 bytes for every started group of four characters, -4 a character
// outside the alphabet (nothing is written then either). White space is skipped.
int Base64Decode(const char* text, int length, BYTE* out, int* written, int capacity);
// The scrambler, then the encoder; their code, or -10 when memory is short.
int ScrambleAndEncode(const BYTE* bytes, int count, char* out, int* written, int capacity);
// The decoder, then the scrambler; their code, or -10 when memory is short.
int DecodeAndUnscramble(const char* text, int length, BYTE* out, int* written, int capacity);
// Direction 1 makes the stored form, any other direction the plain text back. 1 and a new
// global-heap string the caller frees; 0 for a null or empty text or any failure.
int TranscodeObscuredString(int direction, LPCWSTR text, WCHAR** out);
