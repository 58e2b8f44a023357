// Layout of the FaxBlock ("DFAX001"): a 1442-byte header and 742-byte destination entries.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

constexpr std::size_t kFaxBlockHeaderSize = 1442;
constexpr std::size_t kFaxEntrySize = 742;
constexpr std::size_t kFaxCountOffset = 16;
constexpr std::size_t kFaxHeaderText1Offset = 18;
constexpr std::size_t kFaxHeaderText1Bytes = 82;    // 40 characters and NUL
constexpr std::size_t kFaxHeaderText2Offset = 100;
constexpr std::size_t kFaxHeaderText2Bytes = 1342;  // 670 characters and NUL
constexpr std::size_t kBlockTagBytes = 16;

// The wide tags of the three document-property blocks, 16 bytes each with the NUL.
inline constexpr char16_t kFaxBlockTag[8] = u"DFAX001";
inline constexpr char16_t kNdevBlockTag[8] = u"NDEV001";
inline constexpr char16_t kTmbBlockTag[8] = u"TMBINFO";

bool dma_HasBlockTag(const BYTE* block, const char16_t (&tag)[8]);
void dma_WriteBlockTag(BYTE* block, const char16_t (&tag)[8]);
