// Our own resource container ("XRS"): typed, numbered resources, read by modules and written by rescomp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// Layout, little-endian: the header, `count` entries, then the data of each entry.
// A string resource is type 6 named by its string id; its data is UTF-16LE without a
// terminator (one string per entry, unlike Windows' blocks of sixteen). Each entry has a
// language id; 0 is language-neutral, and one type and name may exist in several languages.
struct ResourceTableHeader {
    char magic[4];  // "XRS1"
    DWORD version;  // 1
    DWORD count;
    DWORD reserved;
};
struct ResourceTableEntry {
    DWORD type;
    DWORD name;
    DWORD language;
    DWORD offset;  // from the start of the container
    DWORD size;
};
static_assert(sizeof(ResourceTableHeader) == 16);
static_assert(sizeof(ResourceTableEntry) == 20);

namespace win32 {

constexpr DWORD kResourceTypeBitmap = 2;
constexpr DWORD kResourceTypeString = 6;

struct ResourceItem {
    DWORD type = 0;
    DWORD name = 0;
    std::vector<BYTE> data;
    DWORD language = 0;
};

// A checked view of a container held elsewhere.
struct ResourceTable {
    const BYTE* base = nullptr;
    std::size_t size = 0;
    const ResourceTableEntry* entries = nullptr;
    DWORD count = 0;
};

// False for anything that is not a whole, consistent container.
bool resource_table_parse(const BYTE* bytes, std::size_t size, ResourceTable& table);

// The entry of that type and name in any language (a neutral one first), or null.
const ResourceTableEntry* resource_table_find(const ResourceTable& table, DWORD type, DWORD name);
// The entry of that type and name in exactly that language, or null.
const ResourceTableEntry* resource_table_find_language(const ResourceTable& table, DWORD type, DWORD name,
                                                       DWORD language);

// A string resource of the text: UTF-16LE without a terminator, as a container holds it.
ResourceItem resource_string_item(DWORD id, std::u16string_view text);

// Builds a container; a later item of the same type, name and language replaces an earlier one.
std::string resource_table_build(const std::vector<ResourceItem>& items);

}  // namespace win32
