// The version resource block (VS_VERSIONINFO) as Windows lays it out: a tree of nodes, each
// {WORD length, WORD value length, WORD type, UTF-16 key, padding to 4, value, padding to 4,
// children}, with the fixed file information at the root and the "FileVersion" string under
// StringFileInfo and the translation table under VarFileInfo. rescomp builds it; the version
// functions walk it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD kResourceTypeVersion = 16;  // RT_VERSION
constexpr DWORD kVersionResourceName = 1;   // VS_VERSION_INFO
// The ELF section a code module carries its version block in, read without loading it.
constexpr const char* kVersionSectionName = ".xrs_version";

// What a module declares of its version.
struct VersionDeclaration {
    std::string file_version;  // the "FileVersion" string, e.g. "1.0.0.5" or "1, 0, 0, 5"
    WORD language = 0x0409;
    WORD code_page = 1200;
};

// The block of a declaration; the fixed information holds up to four numbers of the text.
std::vector<BYTE> version_block_build(const VersionDeclaration& declaration);

// A value found in a block: where its bytes start (from the block's start), how many bytes
// the block holds for it, the node's value length field and whether it is text (type 1).
struct VersionValue {
    std::size_t offset = 0;
    std::size_t bytes = 0;
    WORD value_length = 0;
    bool text = false;
};

// Finds a value by its path ("\\" the fixed information, "\\VarFileInfo\\Translation",
// "\\StringFileInfo\\040904B0\\FileVersion"), keys compared without regard to ASCII case.
// False for a missing path and for a block that is not whole and consistent.
bool version_block_find(const BYTE* block, std::size_t size, std::string_view path, VersionValue& found);
