// Reading and writing the resource container.
#include "platform/win32/resource_table.h"

#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace win32 {

// Checks a resource container and gives a view into its bytes, finds entries in that view, and
// builds new containers from items. Parsing does all the bounds checks, so the find functions and
// the readers of an entry's data rely on a view that it accepted. The view and the entries found
// through it point into the caller's bytes and hold only as long as those do. Building writes the
// same layout that parsing reads: header, entries, data.
bool resource_table_parse(const BYTE* bytes, std::size_t size, ResourceTable& table)
{
    // Cleared first, so a refused container leaves an empty view in which nothing is found.
    table = {};
    if (bytes == nullptr || size < sizeof(ResourceTableHeader))
        return false;
    ResourceTableHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.magic, "XRS1", 4) != 0 || header.version != 1)
        return false;
    // Dividing the room left avoids an overflowing product: 56 bytes leave 40 after the header,
    // room for 2 entries, so a count of 3 is refused.
    if (header.count > (size - sizeof header) / sizeof(ResourceTableEntry))
        return false;
    // The entries are read in place through a typed pointer, so the container must start at an
    // aligned address.
    if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(ResourceTableEntry) != 0)
        return false;
    const auto* entries = reinterpret_cast<const ResourceTableEntry*>(bytes + sizeof header);
    // The offset is tested first so that the subtraction cannot wrap. In 100 bytes, an entry at 90
    // with size 20 fails because only 10 are left.
    for (DWORD i = 0; i < header.count; ++i)
        if (entries[i].offset > size || entries[i].size > size - entries[i].offset)
            return false;
    table = {bytes, size, entries, header.count};
    return true;
}

const ResourceTableEntry* resource_table_find(const ResourceTable& table, DWORD type, DWORD name)
{
    const ResourceTableEntry* any = nullptr;
    for (DWORD i = 0; i < table.count; ++i)
        if (table.entries[i].type == type && table.entries[i].name == name) {
            if (table.entries[i].language == 0)
                return &table.entries[i];
            // The first match in another language is kept while the scan goes on, as a neutral
            // entry may still follow.
            if (any == nullptr)
                any = &table.entries[i];
        }
    return any;
}

const ResourceTableEntry* resource_table_find_language(const ResourceTable& table, DWORD type, DWORD name,
                                                       DWORD language)
{
    for (DWORD i = 0; i < table.count; ++i)
        if (table.entries[i].type == type && table.entries[i].name == name && table.entries[i].language == language)
            return &table.entries[i];
    return nullptr;
}

ResourceItem resource_string_item(DWORD id, std::u16string_view text)
{
    ResourceItem item;
    item.type = kResourceTypeString;
    item.name = id;
    // The low byte goes first: 0x20AC is stored as AC 20.
    for (char16_t c : text) {
        item.data.push_back(static_cast<BYTE>(c & 0xFF));
        item.data.push_back(static_cast<BYTE>(c >> 8));
    }
    return item;
}

std::string resource_table_build(const std::vector<ResourceItem>& items)
{
    // The map keeps the last item for each key and orders the entries by type, name and language,
    // so the order of the input does not change the layout.
    std::map<std::tuple<DWORD, DWORD, DWORD>, const ResourceItem*> chosen;
    for (const ResourceItem& item : items)
        chosen[{item.type, item.name, item.language}] = &item;

    ResourceTableHeader header{{'X', 'R', 'S', '1'}, 1, static_cast<DWORD>(chosen.size()), 0};
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    std::string data;
    // Data starts behind all the entries: with two of them, at 16 + 2 * 20 = 56.
    DWORD offset = static_cast<DWORD>(sizeof header + chosen.size() * sizeof(ResourceTableEntry));
    for (const auto& [key, item] : chosen) {
        ResourceTableEntry entry{item->type, item->name, item->language, offset, static_cast<DWORD>(item->data.size())};
        out.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        data.append(reinterpret_cast<const char*>(item->data.data()), item->data.size());
        offset += static_cast<DWORD>(item->data.size());
        // Padding moves the next offset but is not counted in the entry's size: 6 bytes at 56 end
        // at 62, and the next item starts at 64.
        while (offset % 4 != 0) {  // keep every item's data aligned
            data.push_back(0);
            ++offset;
        }
    }
    return out + data;
}

}  // namespace win32
