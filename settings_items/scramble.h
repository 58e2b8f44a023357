// Stored form of the scrambled text items: XOR with the system key, then base64.
#pragma once

#include <string>

#include "platform/win32/types.h"

// The one key of the system; every module that reads or writes these items uses it.
inline constexpr BYTE kScrambleKey[4] = {0x5A, 0xC3, 0x3C, 0xA5};

// XORs byte i with key[i mod 4]: 0, -1 missing pointer, -2 count or capacity <= 0,
// -3 output would exceed capacity (written tells how far it came).
int dma_ScrambleBytes(const BYTE* source, int count, BYTE* target, int* written, int capacity);

// Standard base64 with "=" padding, no NUL: 0, -1, -2 as above, -3 capacity too small.
int dma_Base64Encode(const BYTE* source, int count, char* target, int* written, int capacity);

// Decodes the stored form back to clear bytes, for the modules that use the items;
// false for text that is not base64.
bool dma_UnscrambleStoredText(const std::u16string& stored, std::string* clear);
