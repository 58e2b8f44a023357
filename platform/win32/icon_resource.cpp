// Icon files split into the resources of an icon: its directory and one resource a picture.
#include "platform/win32/icon_resource.h"

#include <cstring>

namespace win32 {
namespace {

// A picture is a DIB (its header at least) or a PNG file.
constexpr DWORD kSmallestPicture = 40;
// Bounds the directory before its entries are read: at most 6 + 64 * 16 = 1030 bytes of the file.
constexpr DWORD kMaxPictures = 64;

template <typename T>
void append(std::vector<BYTE>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

// Copies each picture out of the file and rewrites its directory entry to carry a resource number
// where the file had an offset. `out` is untouched until every picture has passed, but
// `next_picture` may already have moved when a later picture is refused.
bool icon_file_resources(const std::vector<BYTE>& file, DWORD id, DWORD& next_picture, std::vector<ResourceItem>& out,
                         std::string& error)
{
    ICONDIR head;
    if (file.size() < sizeof head) {
        error = "not an icon file: too short";
        return false;
    }
    std::memcpy(&head, file.data(), sizeof head);
    if (head.idReserved != 0 || head.idType != 1) {
        error = "not an icon file: another head";
        return false;
    }
    if (head.idCount == 0 || head.idCount > kMaxPictures) {
        error = "an icon file of " + std::to_string(head.idCount) + " pictures";
        return false;
    }
    if (file.size() < sizeof head + head.idCount * sizeof(ICONDIRENTRY)) {
        error = "an icon file whose directory runs past its end";
        return false;
    }
    std::vector<BYTE> directory;
    // The resource keeps the file's 6-byte head, count included; with two pictures the directory
    // ends up 6 + 2 * 14 = 34 bytes long.
    append(directory, head);
    std::vector<ResourceItem> pictures;
    for (WORD i = 0; i < head.idCount; ++i) {
        ICONDIRENTRY entry;
        std::memcpy(&entry, file.data() + sizeof head + i * sizeof entry, sizeof entry);
        // The offset is checked before it is subtracted, so the unsigned difference cannot wrap.
        // In a file of 1000 bytes, an offset of 900 leaves 100, and a picture of 101 is refused.
        if (entry.dwBytesInRes < kSmallestPicture || entry.dwImageOffset > file.size() ||
            entry.dwBytesInRes > file.size() - entry.dwImageOffset) {
            error = "picture " + std::to_string(i + 1) + " of the icon file lies outside it";
            return false;
        }
        // The number is stored in a WORD below, where 65536 would be cut to 0.
        if (next_picture > 0xFFFF) {
            error = "more than 65535 icon pictures";
            return false;
        }
        const GRPICONDIRENTRY named{entry.bWidth,   entry.bHeight,   entry.bColorCount,   0,
                                    entry.wPlanes, entry.wBitCount, entry.dwBytesInRes, static_cast<WORD>(next_picture)};
        append(directory, named);
        ResourceItem picture;
        picture.type = kResourceTypeIcon;
        picture.name = next_picture++;
        picture.data.assign(file.begin() + entry.dwImageOffset, file.begin() + entry.dwImageOffset + entry.dwBytesInRes);
        pictures.push_back(std::move(picture));
    }
    for (ResourceItem& p : pictures) out.push_back(std::move(p));
    ResourceItem group;
    group.type = kResourceTypeGroupIcon;
    group.name = id;
    group.data = std::move(directory);
    out.push_back(std::move(group));
    return true;
}

}  // namespace win32
