// Icons as resources: an icon file's pictures become one resource of type RT_ICON each, and
// the icon itself a directory of type RT_GROUP_ICON that names them by number. rescomp writes
// them from an .ico file; LoadIconW reads them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/resource.h"
#include "platform/win32/resource_table.h"

inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);

#pragma pack(push, 2)
// The head of an icon file and of an icon directory resource.
struct ICONDIR {
    WORD idReserved;  // 0
    WORD idType;      // 1: icons
    WORD idCount;
};
// One picture in an icon file: its bytes at an offset of the file.
struct ICONDIRENTRY {
    BYTE bWidth;  // 0: 256
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    DWORD dwImageOffset;
};
// One picture in an icon directory resource: its bytes in the RT_ICON resource of the number.
struct GRPICONDIRENTRY {
    BYTE bWidth;
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    WORD nId;
};
#pragma pack(pop)
static_assert(sizeof(ICONDIR) == 6);
static_assert(sizeof(ICONDIRENTRY) == 16);
static_assert(sizeof(GRPICONDIRENTRY) == 14);

namespace win32 {

constexpr DWORD kResourceTypeIcon = 3;
constexpr DWORD kResourceTypeGroupIcon = 14;

// The resources of an icon file: its directory (type 14, named `id`) and a picture resource
// (type 3) for each of its pictures, numbered from `next_picture` on, which moves past them.
// False, with the reason, for a file that is not a whole icon file: another head, no pictures,
// a picture outside the file or too small to be one.
bool icon_file_resources(const std::vector<BYTE>& file, DWORD id, DWORD& next_picture, std::vector<ResourceItem>& out,
                         std::string& error);

}  // namespace win32
